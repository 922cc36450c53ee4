#pragma once
// The confirmation before the request file is made ("フロッピー作成の確認"),
// and the command that shows it, writes the file and marks the set as no
// longer unsaved.
#include "bank/core/requestfile.h"
#include "bank/core/requestwriter.h"
#include "controls/sizableform.h"

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;
class TPanelEx;
class TransferDataSet;

class TFloppyForm : public TSizableForm {
    Q_OBJECT
public:
    // set: the request set on display, written by "はい(&Y)". Where it goes
    // and in which form are taken from the settings when the dialog is made:
    // with a folder in place of the floppy the dialog names that folder, and
    // it says whether the records are written with line breaks or without.
    explicit TFloppyForm(TransferDataSet& set, QWidget* parent = nullptr);

    TLabelEx* TitleLabel = nullptr;
    TLabelEx* InsertLabel = nullptr; // the floppy to put in, or the folder written to
    TLabelEx* ReadyLabel = nullptr;
    TLabelEx* FormLabel = nullptr; // with or without line breaks
    TPanelEx* NotePanel = nullptr;
    TLabelEx* TwoDisksLabel = nullptr;
    TLabelEx* OverwriteLabel = nullptr;
    TColorBitBtn* StartBitBtn = nullptr;
    TColorBitBtn* SaveAsBitBtn = nullptr; // "名前を付けて保存(&A)…"
    TColorBitBtn* StopBitBtn = nullptr;

    // Writes the request file onto the floppy (or the folder standing for
    // it). Success closes the dialog with mrYes. No medium, a read-only
    // medium or a failed write shows its error box and keeps the dialog open,
    // so the user can put in another disk and press "はい" again; a set that
    // cannot be written at all (file name, a value that does not fit) shows
    // its box and closes the dialog with mrAbort.
    void StartBitBtnClick();
    // Writes the same file under a name and into a folder the user chooses
    // (for a bank's upload page), in the same form. The chooser starts with
    // the company's floppy file name, in the folder of the last such file;
    // an existing file is replaced only when the user says so. Success
    // closes the dialog with mrYes as "はい" does; a failed write shows its
    // box and keeps the dialog open.
    void SaveAsBitBtnClick();

    // The information text shown after a successful write.
    QString WrittenText() const { return writtenText_; }

    LineBreaks Breaks() const { return breaks_; }

    // The set passed the field check just before the dialog (and cannot
    // change while it is shown): the file is made as it is written, without
    // checking it again.
    void SetChecked(bool checked) { checked_ = checked; }

private:
    // After a write: success closes the dialog with mrYes; a set that
    // cannot be written shows its box and closes it with mrAbort; a failure
    // of the medium shows its box and keeps the dialog open.
    void FinishWrite(RequestWrite result, const RequestWriteMessage& message);

    TransferDataSet& set_;
    LineBreaks breaks_ = LineBreaks::CrLf;
    bool checked_ = false;
    QString writtenText_;
};

// The line of the confirmation that says which form will be written.
QString RequestFormText(LineBreaks breaks);

// The floppy command after the set was brought up to date and validated:
// the confirmation, the write, the information box, and then the set counts
// as saved (both change flags false, "変更" gone; where it came from stays).
// True when the file was written; a declined or failed write changes nothing.
// `checked`: the caller has just run the field check on the set (the main
// window's command does), so the write does not run it again.
bool RunFloppyCommand(QWidget* parent, TransferDataSet& set, bool checked = false);

} // namespace kelbrin
