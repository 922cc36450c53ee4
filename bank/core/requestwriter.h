#pragma once
// Writing the request file onto the medium the bank receives: the floppy's
// root folder, or the folder that stands for it.
//
// The file goes in whole or not at all: the content is checked before the
// medium is touched (and built first, unless it was checked already), then
// written to a temporary file in the same
// folder (whose name does not begin with "FD", so the result reader never
// takes it), every write checked, flushed to the disk, renamed over the
// target and the folder flushed too. Only the file of that name is replaced;
// nothing else on the medium is touched, and nothing is left behind after a
// failure. One file per call: a second copy is made by calling again.
#include "bank/core/requestfile.h"
#include "workspace/set/outputcheck.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

class TransferDataSet;

enum class RequestWrite {
    Written,     // the file is on the medium
    BadFileName, // the set's floppy file name cannot name the file; nothing written
    Refused,     // a value does not fit its field (problem); nothing written
    NoMedium,    // no floppy, or the folder standing for it is not there
    ReadOnly,    // the medium or folder does not let us write
    Failed,      // any other failure, a full disk included
};

struct RequestWriteOutcome {
    RequestWrite result = RequestWrite::Failed;
    std::string path;                     // the file written, or that would have been
    std::optional<OutputProblem> problem; // for Refused
    std::string systemError;              // the system's reason for NoMedium, ReadOnly or Failed
};

// The floppy file name can name the request file: six to eight printable
// characters without a meaning in a path. It is checked again here because a
// save slot or a master written elsewhere may hold anything. The "FD" prefix
// is usual but not required: stored masters may hold other names.
bool IsRequestFileName(std::string_view name);

// Writes the set's request file into root (nothing: no medium) under the
// set's floppy file name, each record followed by `breaks`. Never throws for
// a failure of the medium.
RequestWriteOutcome WriteRequestFile(const std::optional<std::string>& root, const TransferDataSet& set,
                                     LineBreaks breaks = LineBreaks::CrLf);
// The same for a set that has passed the field check (CheckForOutput found
// no problem) and not changed since: the floppy command checks before it
// asks for the floppy, and the file is then made as it is written, in parts,
// without checking again, the floppy file name included (never Refused nor
// BadFileName).
RequestWriteOutcome WriteCheckedRequestFile(const std::optional<std::string>& root, const TransferDataSet& set,
                                            LineBreaks breaks = LineBreaks::CrLf);

// The form the floppy command writes, kept in the settings file (Options
// menu "改行なしで作成"; off, CR LF, unless set). Reading never fails;
// setting throws EInOutError naming the settings file.
LineBreaks ChosenLineBreaks();
void SetChosenLineBreaks(LineBreaks breaks);

// What the user is told after a write: an error box for every failure, an
// information box for success. With a folder in place of the floppy, the
// texts speak of that folder and name it on a second line.
struct RequestWriteMessage {
    bool isError = true;
    QString text;
};
RequestWriteMessage MessageForRequestWrite(const RequestWriteOutcome& outcome, bool isFolder,
                                           const std::string& folder);

// Writes the set's request file to a path the user chose (any name, in any
// folder: a file for a bank's upload page), each record followed by
// `breaks`, in the same way: built and checked first, then replaced whole
// through a temporary file in that folder. NoMedium when the folder is not
// there; never BadFileName.
RequestWriteOutcome WriteRequestFileAs(const std::string& path, const TransferDataSet& set,
                                       LineBreaks breaks = LineBreaks::CrLf);
// The same for a set that has passed the field check and not changed since
// (as WriteCheckedRequestFile).
RequestWriteOutcome WriteCheckedRequestFileAs(const std::string& path, const TransferDataSet& set,
                                              LineBreaks breaks = LineBreaks::CrLf);
// What the user is told after such a write; the texts name the file or its
// folder on a second line.
RequestWriteMessage MessageForRequestSaveAs(const RequestWriteOutcome& outcome);

// The texts.
QString NoFloppyText();          // "フロッピーが入っていないか別のフロッピーです"
QString FloppyReadOnlyText();    // "フロッピーが書込み禁止になっています"
QString FloppyWriteFailedText(); // "フロッピーに書込みできませんでした"
QString FloppyWrittenText();     // "口座振替フロッピーを作成しました"
QString FloppyFileNameText();    // the two-line floppy file name message

} // namespace kelbrin
