#include "bank/core/requestwriter.h"

#include "bank/core/requestfile.h"
#include "foundation/settings.h"
#include "foundation/textrules.h"
#include "masters/files/companycheck.h"
#include "workspace/set/transferdataset.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

bool writeAll(int fd, std::string_view bytes)
{
    // In pieces of 1 MiB, so that the disk can start before the flush.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), std::size_t(1) << 20));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

RequestWriteOutcome fail(RequestWriteOutcome out, RequestWrite result, int err)
{
    out.result = result;
    out.systemError = reason(err);
    return out;
}

} // namespace

bool IsRequestFileName(std::string_view name)
{
    return IsFloppyFileName(name);
}

namespace {

// Writes the file made by `make` (which hands its bytes to the writer it is
// given, in parts, and says whether all went out) as the set's request file
// into root.
RequestWriteOutcome writeInto(const std::optional<std::string>& root, const TransferDataSet& set,
                              const std::function<bool(const std::function<bool(std::string_view)>&)>& make)
{
    RequestWriteOutcome out;
    const std::string name(set.HeaderStrColGrid.CellText(hcFileName, 1));
    if (!IsRequestFileName(name)) {
        out.result = RequestWrite::BadFileName;
        return out;
    }
    if (!root) {
        out.result = RequestWrite::NoMedium;
        return out;
    }
    const std::string folder = root->empty() || root->back() != '/' ? *root + "/" : *root;
    out.path = folder + name;

    struct stat st {};
    if (::stat(root->c_str(), &st) != 0)
        return fail(out, errno == ENOENT ? RequestWrite::NoMedium : RequestWrite::Failed, errno);
    if (!S_ISDIR(st.st_mode))
        return fail(out, RequestWrite::Failed, ENOTDIR);
    struct statvfs vfs {};
    if (::statvfs(root->c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        return fail(out, RequestWrite::ReadOnly, EROFS);

    std::string temp = folder + "kelbrin-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(out, classify(errno), errno);
    const auto discard = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(out, classify(err), err);
    };
    if (!make([fd](std::string_view part) { return writeAll(fd, part); }) || ::fsync(fd) != 0)
        return discard(errno);
    // As any new file: readable by all unless the umask says otherwise. A
    // floppy's file system may not keep modes; that is no failure.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(out, classify(err), err);
    }
    if (::rename(temp.c_str(), out.path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(out, classify(err), err);
    }
    const int dirFd = ::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const int rc = ::fsync(dirFd);
        const int err = errno;
        ::close(dirFd);
        // Some file systems cannot flush a folder (EINVAL); the file itself is.
        if (rc != 0 && err != EINVAL)
            return fail(out, RequestWrite::Failed, err);
    }
    out.result = RequestWrite::Written;
    return out;
}

} // namespace

RequestWriteOutcome WriteRequestFile(const std::optional<std::string>& root, const TransferDataSet& set,
                                     LineBreaks breaks)
{
    if (!IsRequestFileName(set.HeaderStrColGrid.CellText(hcFileName, 1))) {
        RequestWriteOutcome out;
        out.result = RequestWrite::BadFileName;
        return out;
    }
    // Everything is built and checked before the medium is touched.
    RequestFileContent content;
    try {
        content = BuildRequestFile(set, breaks);
    } catch (const ERequestRefused& e) {
        RequestWriteOutcome out;
        out.result = RequestWrite::Refused;
        out.problem = e.problem();
        return out;
    }
    return writeInto(root, set, [&](const std::function<bool(std::string_view)>& write) {
        return write(content.bytes);
    });
}

RequestWriteOutcome WriteCheckedRequestFile(const std::optional<std::string>& root, const TransferDataSet& set,
                                            LineBreaks breaks)
{
    return writeInto(root, set, [&](const std::function<bool(std::string_view)>& write) {
        return WriteCheckedRequestFile(set, breaks, write);
    });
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

QString NoFloppyText() { return QStringLiteral("フロッピーが入っていないか別のフロッピーです"); }
QString FloppyReadOnlyText() { return QStringLiteral("フロッピーが書込み禁止になっています"); }
QString FloppyWriteFailedText() { return QStringLiteral("フロッピーに書込みできませんでした"); }
QString FloppyWrittenText() { return QStringLiteral("口座振替フロッピーを作成しました"); }
QString FloppyFileNameText() { return CompanyFieldMessage(ccFileName, ceMissing); }

RequestWriteMessage MessageForRequestWrite(const RequestWriteOutcome& outcome, bool isFolder,
                                           const std::string& folder)
{
    const QString where = QStringLiteral("\r") + QString::fromStdString(folder);
    switch (outcome.result) {
    case RequestWrite::Written:
        return {false, isFolder ? QStringLiteral("口座振替ファイルを作成しました\r") + QString::fromStdString(outcome.path)
                                : FloppyWrittenText()};
    case RequestWrite::BadFileName:
        return {true, FloppyFileNameText()};
    case RequestWrite::Refused:
        return {true, outcome.problem ? outcome.problem->message : FloppyWriteFailedText()};
    case RequestWrite::NoMedium:
        return {true, isFolder ? QStringLiteral("フロッピーの代わりに使うフォルダがありません") + where : NoFloppyText()};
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
