#include "bank/core/requestwriter.h"

#include "bank/core/requestfile.h"
#include "foundation/durablefile.h"
#include "foundation/settings.h"
#include "foundation/textrules.h"
#include "masters/files/companycheck.h"
#include "workspace/set/transferdataset.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace kelbrin {
namespace {

std::string reason(int err) { return std::strerror(err); }

// A failure to create or write in the folder: read-only when the system
// says the medium or the folder may not be written.
RequestWrite classify(int err)
{
    switch (err) {
    case EROFS:
    case EACCES:
    case EPERM:
        return RequestWrite::ReadOnly;
    default:
        return RequestWrite::Failed;
    }
}

RequestWriteOutcome fail(RequestWriteOutcome out, RequestWrite result, int err)
{
    out.result = result;
    out.systemError = reason(err);
    return out;
}

} // namespace

bool IsRequestFileName(std::string_view name) { return IsFloppyFileName(name); }

namespace {

// The bytes of a request file: `make` hands them in parts to the writer it
// is given and says whether all went out.
using RequestBytes = std::function<bool(const std::function<bool(std::string_view)>&)>;

// Puts the bytes `make` gives at out.path in `folder` (which ends with "/"),
// durably (WriteFileDurably): a temporary file there, written, flushed,
// renamed over the target, the folder flushed. The temporary file's name
// does not begin with "FD", so the result reader never takes it.
RequestWriteOutcome replaceInFolder(RequestWriteOutcome out, const std::string& folder, const RequestBytes& make)
{
    const std::string dir = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    struct stat st { };
    if (::stat(dir.c_str(), &st) != 0)
        return fail(out, errno == ENOENT ? RequestWrite::NoMedium : RequestWrite::Failed, errno);
    if (!S_ISDIR(st.st_mode))
        return fail(out, RequestWrite::Failed, ENOTDIR);
    struct statvfs vfs { };
    if (::statvfs(dir.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        return fail(out, RequestWrite::ReadOnly, EROFS);

    DurableWrite how;
    how.temporaryPrefix = "kelbrin-";
    // As any new file: readable by all unless the umask says otherwise. A
    // floppy's file system may not keep modes; that is no failure.
    how.mode = NewFileMode();
    how.modeMayFail = true;
    const DurableResult result = WriteFileDurably(
        out.path, how, [&make](int fd) { return make([fd](std::string_view part) { return WriteAll(fd, part); }); });
    if (!result.done())
        return fail(out, classify(result.error), result.error);
    // Some file systems cannot flush a folder (EINVAL); the file itself is.
    if (result.folderError != 0 && result.folderError != EINVAL)
        return fail(out, RequestWrite::Failed, result.folderError);
    out.result = RequestWrite::Written;
    return out;
}

// The request file's bytes, or the refusal of the field check in out.
std::optional<RequestFileContent> buildChecked(RequestWriteOutcome& out, const TransferDataSet& set, LineBreaks breaks)
{
    RequestFileContent content = BuildRequestFile(set, breaks);
    if (content.refused) {
        out.result = RequestWrite::Refused;
        out.problem = std::move(content.refused);
        return std::nullopt;
    }
    return content;
}

} // namespace

namespace {

// The set's request file into root under its floppy file name.
RequestWriteOutcome writeIntoRoot(RequestWriteOutcome out, const std::optional<std::string>& root,
                                  const TransferDataSet& set, const RequestBytes& make)
{
    if (!root) {
        out.result = RequestWrite::NoMedium;
        return out;
    }
    const std::string folder = root->empty() || root->back() != '/' ? *root + "/" : *root;
    out.path = folder + std::string(set.HeaderStrColGrid.CellText(hcFileName, 1));
    return replaceInFolder(std::move(out), folder, make);
}

// The set's request file at a path the user chose.
RequestWriteOutcome writeAtPath(RequestWriteOutcome out, const std::string& path, const RequestBytes& make)
{
    out.path = path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return fail(out, RequestWrite::Failed, slash == std::string::npos ? ENOENT : EISDIR);
    return replaceInFolder(std::move(out), path.substr(0, slash + 1), make);
}

RequestBytes builtBytes(const RequestFileContent& content)
{
    return [&content](const std::function<bool(std::string_view)>& write) { return write(content.bytes); };
}

RequestBytes checkedBytes(const TransferDataSet& set, LineBreaks breaks)
{
    return [&set, breaks](const std::function<bool(std::string_view)>& write) {
        return WriteCheckedRequestFile(set, breaks, write);
    };
}

} // namespace

RequestWriteOutcome WriteRequestFile(const std::optional<std::string>& root, const TransferDataSet& set,
                                     LineBreaks breaks)
{
    RequestWriteOutcome out;
    if (!IsRequestFileName(set.HeaderStrColGrid.CellText(hcFileName, 1))) {
        out.result = RequestWrite::BadFileName;
        return out;
    }
    // Everything is built and checked before the medium is touched.
    const std::optional<RequestFileContent> content = buildChecked(out, set, breaks);
    if (!content)
        return out;
    return writeIntoRoot(std::move(out), root, set, builtBytes(*content));
}

RequestWriteOutcome WriteCheckedRequestFile(const std::optional<std::string>& root, const TransferDataSet& set,
                                            LineBreaks breaks)
{
    // The field check passed the floppy file name too (IsFloppyFileName).
    return writeIntoRoot(RequestWriteOutcome{}, root, set, checkedBytes(set, breaks));
}

RequestWriteOutcome WriteRequestFileAs(const std::string& path, const TransferDataSet& set, LineBreaks breaks)
{
    RequestWriteOutcome out;
    const std::optional<RequestFileContent> content = buildChecked(out, set, breaks);
    if (!content) {
        out.path = path;
        return out;
    }
    return writeAtPath(std::move(out), path, builtBytes(*content));
}

RequestWriteOutcome WriteCheckedRequestFileAs(const std::string& path, const TransferDataSet& set, LineBreaks breaks)
{
    return writeAtPath(RequestWriteOutcome{}, path, checkedBytes(set, breaks));
}

LineBreaks ChosenLineBreaks()
{
    return ReadBool(setting::kFloppy, setting::kNoLineBreaks, setting::kNoLineBreaksDefault) ? LineBreaks::Omitted
                                                                                             : LineBreaks::CrLf;
}

void SetChosenLineBreaks(LineBreaks breaks)
{
    WriteBool(setting::kFloppy, setting::kNoLineBreaks, breaks == LineBreaks::Omitted);
}

RequestWriteMessage MessageForRequestSaveAs(const RequestWriteOutcome& outcome)
{
    const QString file = QFile::decodeName(outcome.path.c_str());
    const QString folder = QFileInfo(file).absolutePath();
    const QString why = outcome.systemError.empty()
                            ? QString()
                            : QStringLiteral("（%1）").arg(QString::fromLocal8Bit(outcome.systemError.c_str()));
    switch (outcome.result) {
    case RequestWrite::Written:
        return {false, QStringLiteral("口座振替ファイルを作成しました\r") + file};
    case RequestWrite::BadFileName:
    case RequestWrite::Refused:
        return {true,
                outcome.problem ? outcome.problem->message : QStringLiteral("口座振替ファイルを作成できませんでした")};
    case RequestWrite::NoMedium:
        return {true, QStringLiteral("保存先のフォルダがありません\r") + folder};
    case RequestWrite::ReadOnly:
        return {true, QStringLiteral("保存先のフォルダに書き込めません（書込み禁止）\r") + folder};
    case RequestWrite::Failed:
        break;
    }
    return {true, QStringLiteral("口座振替ファイルを保存できませんでした%1\r").arg(why) + file};
}

QString NoFloppyText() { return QStringLiteral("フロッピーが入っていないか別のフロッピーです"); }
QString FloppyReadOnlyText() { return QStringLiteral("フロッピーが書込み禁止になっています"); }
QString FloppyWriteFailedText() { return QStringLiteral("フロッピーに書込みできませんでした"); }
QString FloppyWrittenText() { return QStringLiteral("口座振替フロッピーを作成しました"); }
QString FloppyFileNameText() { return CompanyFieldMessage(ccFileName, ceMissing); }

RequestWriteMessage MessageForRequestWrite(const RequestWriteOutcome& outcome, bool isFolder, const std::string& folder)
{
    const QString where = QStringLiteral("\r") + QString::fromStdString(folder);
    switch (outcome.result) {
    case RequestWrite::Written:
        return {false, isFolder
                           ? QStringLiteral("口座振替ファイルを作成しました\r") + QString::fromStdString(outcome.path)
                           : FloppyWrittenText()};
    case RequestWrite::BadFileName:
        return {true, FloppyFileNameText()};
    case RequestWrite::Refused:
        return {true, outcome.problem ? outcome.problem->message : FloppyWriteFailedText()};
    case RequestWrite::NoMedium:
        return {true,
                isFolder ? QStringLiteral("フロッピーの代わりに使うフォルダがありません") + where : NoFloppyText()};
    case RequestWrite::ReadOnly:
        return {true, isFolder ? QStringLiteral("フロッピーの代わりに使うフォルダが書込み禁止になっています") + where
                               : FloppyReadOnlyText()};
    case RequestWrite::Failed:
        break;
    }
    return {true, isFolder ? QStringLiteral("フロッピーの代わりに使うフォルダに書込みできませんでした") + where
                           : FloppyWriteFailedText()};
}

} // namespace kelbrin
