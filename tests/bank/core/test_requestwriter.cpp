#include "bank/core/requestwriter.h"

#include "bank/core/requestfile.h"
#include "tests/bank/core/test_requestfixture.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelbrin;
using kelbrin::test::FillRequestSet;
using kelbrin::test::readBytes;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;
namespace fs = std::filesystem;

namespace {

std::set<std::string> entries(const std::string& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

// Runs the write in a child process as the unprivileged user 65534, for whom
// permission bits count, and returns its result.
RequestWrite writeAsNobody(const std::string& root, const TransferDataSet& set)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        ::_exit(static_cast<int>(WriteRequestFile(root, set).result));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) >= 100)
        throw std::runtime_error("child failed");
    return static_cast<RequestWrite>(WEXITSTATUS(status));
}

// Runs the write in a child process that has its own view of the mounts,
// onto a small file system mounted read-only at `dir`, as a write-protected
// floppy is. Holds an older file of the name. -1 when the system lets the
// child make no such mount.
int writeOntoReadOnlyMount(const std::string& dir, const TransferDataSet& set)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            ::_exit(100);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("floppy", dir.c_str(), "tmpfs", 0, "size=1457664") != 0)
            ::_exit(100);
        writeBytes(dir + "/FD000001", "old");
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(100);
        const RequestWriteOutcome out = WriteRequestFile(dir, set);
        const bool kept = readBytes(dir + "/FD000001") == "old" && entries(dir).size() == 1;
        ::_exit(kept ? static_cast<int>(out.result) : 99);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(RequestWriter, AWriteProtectedMediumIsReadOnly)
{
    TempDir mountPoint;
    TransferDataSet set;
    FillRequestSet(set, {"1000"});
    const int result = writeOntoReadOnlyMount(mountPoint.path(), set);
    if (result < 0)
        GTEST_SKIP() << "no mount of our own here";
    EXPECT_NE(result, 99) << "the medium was changed";
    EXPECT_EQ(result, static_cast<int>(RequestWrite::ReadOnly));
    EXPECT_TRUE(entries(mountPoint.path()).empty()); // the mount was the child's alone
}

TEST(RequestWriter, WritesTheRecordsUnderTheFloppyFileNameAndNothingElse)
{
    TempDir medium;
    writeBytes(medium.file("FD000001"), std::string(5000, 'x')); // an older, longer file of that name
    writeBytes(medium.file("FD000002"), "second");
    writeBytes(medium.file("MEMO.TXT"), "memo");
    TransferDataSet set;
    FillRequestSet(set, {"1000", "", "2500"});

    const RequestWriteOutcome out = WriteRequestFile(medium.path(), set);
    ASSERT_EQ(out.result, RequestWrite::Written) << out.systemError;
    EXPECT_EQ(out.path, medium.file("FD000001"));
    EXPECT_EQ(readBytes(medium.file("FD000001")), BuildRequestFile(set).bytes); // replaced whole
    EXPECT_EQ(readBytes(medium.file("FD000002")), "second");
    EXPECT_EQ(readBytes(medium.file("MEMO.TXT")), "memo");
    EXPECT_EQ(entries(medium.path()), (std::set<std::string>{"FD000001", "FD000002", "MEMO.TXT"}));
    // Written as any new file: the set's data is for others in the same group too.
    struct stat st { };
    ASSERT_EQ(::stat(medium.file("FD000001").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IRUSR, 0u);
}

TEST(RequestWriter, TheFileNameIsCheckedAgainBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        {"FD000001", true},  {"FD0001", true},    {"fd1234", true},     {"FDABCDEF", true},
        {"FD", false},       {"FD00001", true},   {"FD0000001", false}, {"AB000001", true},
        {"FD00/001", false}, {"FD..0001", false}, {"", false},          {"FD0000\x01", false},
    };
    for (const Case& c : cases) {
        TempDir medium;
        TransferDataSet set;
        FillRequestSet(set, {"1000"});
        set.HeaderStrColGrid.SetCell(hcFileName, 1, c.name);
        const RequestWriteOutcome out = WriteRequestFile(medium.path(), set);
        if (c.ok) {
            EXPECT_EQ(out.result, RequestWrite::Written) << c.name;
        } else {
            EXPECT_EQ(out.result, RequestWrite::BadFileName) << c.name;
            EXPECT_TRUE(entries(medium.path()).empty()) << c.name;
            const RequestWriteMessage m = MessageForRequestWrite(out, false, {});
            EXPECT_TRUE(m.isError);
            EXPECT_EQ(m.text, QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です"));
        }
    }
}

TEST(RequestWriter, FailuresOfTheMediumLeaveItAsItWas)
{
    struct Case {
        const char* name;
        // Prepares the medium folder; returns the root to write into.
        std::function<std::optional<std::string>(TempDir&)> prepare;
        RequestWrite expected;
        const char16_t* floppyText;
    };
    const Case cases[] = {
        {"no floppy", [](TempDir&) { return std::optional<std::string>(); }, RequestWrite::NoMedium,
         u"フロッピーが入っていないか別のフロッピーです"},
        {"the folder is not there", [](TempDir& d) { return std::optional<std::string>(d.file("gone")); },
         RequestWrite::NoMedium, u"フロッピーが入っていないか別のフロッピーです"},
        {"a file where the folder should be",
         [](TempDir& d) {
             writeBytes(d.file("plain"), "x");
             return std::optional<std::string>(d.file("plain"));
         },
         RequestWrite::Failed, u"フロッピーに書込みできませんでした"},
        {"a path through a file",
         [](TempDir& d) {
             writeBytes(d.file("plain"), "x");
             return std::optional<std::string>(d.file("plain/sub"));
         },
         RequestWrite::Failed, u"フロッピーに書込みできませんでした"},
        {"a folder of the file's name",
         [](TempDir& d) {
             fs::create_directory(d.file("FD000001"));
             writeBytes(d.file("FD000001/inside"), "kept");
             return std::optional<std::string>(d.path());
         },
         RequestWrite::Failed, u"フロッピーに書込みできませんでした"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::optional<std::string> root = c.prepare(dir);
        const std::set<std::string> before = entries(dir.path());
        TransferDataSet set;
        FillRequestSet(set, {"1000", "2000"});
        const RequestWriteOutcome out = WriteRequestFile(root, set);
        EXPECT_EQ(out.result, c.expected) << c.name;
        EXPECT_EQ(entries(dir.path()), before) << c.name; // no temporary file left
        const RequestWriteMessage m = MessageForRequestWrite(out, false, {});
        EXPECT_TRUE(m.isError) << c.name;
        EXPECT_EQ(m.text, QString::fromUtf16(c.floppyText)) << c.name;
    }
}

TEST(RequestWriter, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    TempDir medium;
    writeBytes(medium.file("FD000001"), "old");
    TransferDataSet set;
    FillRequestSet(set, {"1000", "2000", "3000"});
    RequestWriteOutcome out;
    {
        test::FileSizeLimitGuard full(300); // the file needs 6 × 122 bytes
        out = WriteRequestFile(medium.path(), set);
    }
    EXPECT_EQ(out.result, RequestWrite::Failed);
    EXPECT_FALSE(out.systemError.empty());
    EXPECT_EQ(readBytes(medium.file("FD000001")), "old");
    EXPECT_EQ(entries(medium.path()), (std::set<std::string>{"FD000001"}));
    EXPECT_EQ(MessageForRequestWrite(out, false, {}).text, QStringLiteral("フロッピーに書込みできませんでした"));
}

// The floppy command checks the set before it asks for the floppy; the file
// is then made as it is written, a few thousand records at a time. It is the
// file the checked build makes, in either form, for sets that end just
// before, at and after the end of a part; a write that fails in a later part
// leaves the old file and nothing else.
TEST(RequestWriter, ACheckedSetIsWrittenInPartsAsTheSameFile)
{
    for (const int rows : {1, 4093, 4094, 4095, 4096, 4097, 9000}) {
        TransferDataSet set;
        std::vector<std::string> amounts;
        for (int r = 0; r < rows; ++r)
            amounts.push_back(r % 5 == 4 ? std::string() : std::to_string(100 + r)); // every fifth not payable
        FillRequestSet(set, amounts);
        for (const LineBreaks breaks : {LineBreaks::CrLf, LineBreaks::Omitted}) {
            TempDir medium;
            const RequestWriteOutcome out = WriteCheckedRequestFile(medium.path(), set, breaks);
            ASSERT_EQ(out.result, RequestWrite::Written) << rows << " " << out.systemError;
            EXPECT_EQ(readBytes(medium.file("FD000001")), BuildRequestFile(set, breaks).bytes) << rows;
            EXPECT_EQ(entries(medium.path()), (std::set<std::string>{"FD000001"}));
        }
    }
    TransferDataSet set;
    FillRequestSet(set, std::vector<std::string>(9000, "1000"));
    TempDir medium;
    writeBytes(medium.file("FD000001"), "old");
    RequestWriteOutcome out;
    {
        test::FileSizeLimitGuard full(600000); // the file needs 9,003 × 122 bytes
        out = WriteCheckedRequestFile(medium.path(), set);
    }
    EXPECT_EQ(out.result, RequestWrite::Failed);
    EXPECT_EQ(readBytes(medium.file("FD000001")), "old");
    EXPECT_EQ(entries(medium.path()), (std::set<std::string>{"FD000001"}));
}

TEST(RequestWriter, AFolderTheUserMayNotWriteIsReadOnly)
{
    TempDir medium;
    ASSERT_EQ(::chmod(medium.path().c_str(), 0755), 0); // root's; others may only read
    writeBytes(medium.file("FD000001"), "old");
    TransferDataSet set;
    FillRequestSet(set, {"1000"});
    EXPECT_EQ(writeAsNobody(medium.path(), set), RequestWrite::ReadOnly);
    EXPECT_EQ(readBytes(medium.file("FD000001")), "old");
    EXPECT_EQ(entries(medium.path()), (std::set<std::string>{"FD000001"}));

    RequestWriteOutcome out;
    out.result = RequestWrite::ReadOnly;
    EXPECT_EQ(MessageForRequestWrite(out, false, {}).text, QStringLiteral("フロッピーが書込み禁止になっています"));
    // The same folder opened to everyone is written by that user too.
    ASSERT_EQ(::chmod(medium.path().c_str(), 0777), 0);
    EXPECT_EQ(writeAsNobody(medium.path(), set), RequestWrite::Written);
    EXPECT_EQ(readBytes(medium.file("FD000001")), BuildRequestFile(set).bytes);
}

TEST(RequestWriter, ASetThatFailsTheFieldCheckWritesNothing)
{
    TempDir medium;
    TransferDataSet set;
    FillRequestSet(set, {"1000"});
    set.DataStrColGrid.SetCell(dcAccountName, 1, std::string(31, 'A'));
    const RequestWriteOutcome out = WriteRequestFile(medium.path(), set);
    EXPECT_EQ(out.result, RequestWrite::Refused);
    ASSERT_TRUE(out.problem.has_value());
    EXPECT_EQ(out.problem->step, osDetailValue);
    EXPECT_EQ(MessageForRequestWrite(out, false, {}).text, out.problem->message);
    EXPECT_TRUE(entries(medium.path()).empty());
}

TEST(RequestWriter, MessagesSpeakOfTheFolderThatStandsForTheFloppy)
{
    struct Case {
        RequestWrite result;
        bool isError;
        QString floppy;
        QString folder;
    };
    const QString dir = QStringLiteral("/srv/振替");
    const Case cases[] = {
        {RequestWrite::Written, false, QStringLiteral("口座振替フロッピーを作成しました"),
         QStringLiteral("口座振替ファイルを作成しました\r/srv/振替/FD000001")},
        {RequestWrite::NoMedium, true, QStringLiteral("フロッピーが入っていないか別のフロッピーです"),
         QStringLiteral("フロッピーの代わりに使うフォルダがありません\r") + dir},
        {RequestWrite::ReadOnly, true, QStringLiteral("フロッピーが書込み禁止になっています"),
         QStringLiteral("フロッピーの代わりに使うフォルダが書込み禁止になっています\r") + dir},
        {RequestWrite::Failed, true, QStringLiteral("フロッピーに書込みできませんでした"),
         QStringLiteral("フロッピーの代わりに使うフォルダに書込みできませんでした\r") + dir},
    };
    for (const Case& c : cases) {
        RequestWriteOutcome out;
        out.result = c.result;
        out.path = "/srv/振替/FD000001";
        const RequestWriteMessage f = MessageForRequestWrite(out, false, {});
        const RequestWriteMessage d = MessageForRequestWrite(out, true, "/srv/振替");
        EXPECT_EQ(f.isError, c.isError) << int(c.result);
        EXPECT_EQ(f.text, c.floppy) << int(c.result);
        EXPECT_EQ(d.isError, c.isError) << int(c.result);
        EXPECT_EQ(d.text, c.folder) << int(c.result);
    }
}
