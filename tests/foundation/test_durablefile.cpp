// The durable write every file writer shares: what it leaves behind when it
// succeeds, and that every failure leaves the target as it was with no
// temporary file beside it. The writers' own rules are tested with them
// (test_datafile, the installer's test_fileops, the request writer's tests).
#include "foundation/durablefile.h"
#include "guards.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kelbrin;
using kelbrin::test::readBytes;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;

namespace {

// The names in a folder, dot-files included.
std::vector<std::string> names(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::function<bool(int)> bytes(std::string_view text)
{
    return [text](int fd) { return WriteAll(fd, text); };
}

// The name fd has in the file system.
std::string nameOf(int fd)
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

} // namespace

TEST(DurableFile, ReplacesTheFileWithTheModeAndTimesAskedFor)
{
    TempDir dir;
    const std::string path = dir.file("Custom.dat");
    writeBytes(path, "old");
    DurableWrite how;
    how.mode = 0640;
    how.modified = timespec{1000000000, 5};
    std::string temporary;
    const DurableResult r = WriteFileDurably(path, how, [&](int fd) {
        temporary = nameOf(fd);
        return WriteAll(fd, "new bytes");
    });
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.folderError, 0);
    EXPECT_EQ(readBytes(path), "new bytes");
    struct stat st { };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 5);
    // The bytes went to a file of its own beside the target, which took the name.
    EXPECT_EQ(temporary.rfind(dir.path() + "/.Custom.dat.", 0), 0u) << temporary;
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Custom.dat"});
}

TEST(DurableFile, TheTemporaryFileTakesTheNameItIsGiven)
{
    TempDir dir;
    DurableWrite how;
    how.temporaryPrefix = "kelbrin-";
    std::string temporary;
    ASSERT_TRUE(WriteFileDurably(dir.file("FD123456"), how, [&](int fd) {
                    temporary = nameOf(fd);
                    return true;
                }).done());
    EXPECT_EQ(temporary.rfind(dir.path() + "/kelbrin-", 0), 0u) << temporary;
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"FD123456"});
}

// Each way of failing: the step it names, its error number, the old file
// whole, nothing left beside it.
TEST(DurableFile, EveryFailureLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        const char* what;
        std::function<std::string(const TempDir&)> target; // makes the target, gives its path
        std::function<bool(int)> write;
        DurableStep step;
        int error;
    };
    const auto oldFile = [](const TempDir& d) {
        writeBytes(d.file("Custom.dat"), "old");
        return d.file("Custom.dat");
    };
    const Case cases[] = {
        {"the writer stops", oldFile, [](int) { return false; }, DurableStep::Write, 0},
        {"the writer fails with a reason", oldFile,
         [](int) {
             errno = ENOSPC;
             return false;
         },
         DurableStep::Write, ENOSPC},
        {"the folder is not there", [](const TempDir& d) { return d.file("gone/Custom.dat"); }, bytes("new"),
         DurableStep::Create, ENOENT},
        {"a folder stands at the name",
         [](const TempDir& d) {
             std::filesystem::create_directories(d.file("Custom.dat/inner"));
             return d.file("Custom.dat");
         },
         bytes("new"), DurableStep::Rename, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = c.target(dir);
        const auto before = names(dir.path());
        const DurableResult r = WriteFileDurably(path, DurableWrite{}, c.write);
        EXPECT_EQ(r.failed, c.step);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(names(dir.path()), before);
        if (std::filesystem::is_regular_file(path)) {
            EXPECT_EQ(readBytes(path), "old");
        }
    }
}

TEST(DurableFile, AWriteStoppedPartWayByAFullDiskKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("Custom.dat");
    writeBytes(path, "old");
    const std::string content(3 << 20, 'n'); // more than one piece of 1 MiB
    DurableResult r;
    {
        kelbrin::test::FileSizeLimitGuard limit(1 << 20);
        r = WriteFileDurably(path, DurableWrite{}, bytes(content));
    }
    EXPECT_EQ(r.failed, DurableStep::Write);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(readBytes(path), "old");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Custom.dat"});
}

TEST(DurableFile, AnExceptionFromTheWriterIsPassedOnAndLeavesNothing)
{
    TempDir dir;
    const std::string path = dir.file("Custom.dat");
    writeBytes(path, "old");
    EXPECT_THROW(WriteFileDurably(path, DurableWrite{},
                                  [](int fd) -> bool {
                                      WriteAll(fd, "half");
                                      throw std::runtime_error("stopped");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(readBytes(path), "old");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Custom.dat"});
}

TEST(DurableFile, ANewFileNeverTakesTheNameOfWhatIsThere)
{
    TempDir dir;
    DurableWrite how;
    how.onlyNew = true;
    writeBytes(dir.file("there"), "old");
    ASSERT_EQ(::symlink("nowhere", dir.file("link").c_str()), 0); // a link to nothing is there too
    for (const char* name : {"there", "link"}) {
        SCOPED_TRACE(name);
        const DurableResult r = WriteFileDurably(dir.file(name), how, bytes("new"));
        EXPECT_EQ(r.failed, DurableStep::Rename);
        EXPECT_EQ(r.error, EEXIST);
    }
    EXPECT_EQ(readBytes(dir.file("there")), "old");
    ASSERT_TRUE(WriteFileDurably(dir.file("fresh"), how, bytes("new")).done());
    EXPECT_EQ(readBytes(dir.file("fresh")), "new");
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"fresh", "link", "there"}));
}

TEST(DurableFile, WriteAllWritesEveryPieceOrSaysWhy)
{
    TempDir dir;
    const std::string content = std::string(2 << 20, 'a') + "tail"; // three pieces
    ASSERT_TRUE(WriteFileDurably(dir.file("big"), DurableWrite{}, bytes(content)).done());
    EXPECT_EQ(readBytes(dir.file("big")), content);

    writeBytes(dir.file("readonly"), "x");
    const int fd = ::open(dir.file("readonly").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(WriteAll(fd, "y"));
    EXPECT_EQ(errno, EBADF);
    ::close(fd);
}

// A file another writer made by name takes the target's name whole, or the
// target stays as it was and the file where it was written.
TEST(DurableFile, AFileWrittenByNameIsPutInPlaceOrLeftWhereItIs)
{
    TempDir dir;
    writeBytes(dir.file("list.pdf"), "old");
    writeBytes(dir.file("list.pdf.~printing"), "new");
    EXPECT_EQ(PutInPlaceDurably(dir.file("list.pdf.~printing"), dir.file("list.pdf")), 0);
    EXPECT_EQ(readBytes(dir.file("list.pdf")), "new");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"list.pdf"});

    std::filesystem::create_directories(dir.file("folder.pdf/inner"));
    writeBytes(dir.file("folder.pdf.~printing"), "new");
    EXPECT_EQ(PutInPlaceDurably(dir.file("folder.pdf.~printing"), dir.file("folder.pdf")), EISDIR);
    EXPECT_EQ(readBytes(dir.file("folder.pdf.~printing")), "new");
    EXPECT_EQ(PutInPlaceDurably(dir.file("gone.~printing"), dir.file("gone.pdf")), ENOENT);
}
