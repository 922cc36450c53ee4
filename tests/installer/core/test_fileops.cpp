// The installer's file operations over real files: whole copies with mode and
// time, nothing half written on failure and the system's reason, masks,
// folders made and tried, typed folders.
#include "installer/core/fileops.h"
#include "installer/core/szdd.h"
#include "guards.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using namespace kelbrin;
using namespace kelbrin::install;
using namespace kelbrin::test;
namespace fs = std::filesystem;

namespace {

struct stat statOf(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("stat " + path);
    return st;
}

void setTimes(const std::string& path, time_t seconds, long nanoseconds)
{
    const struct timespec t[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), t, 0) != 0)
        throw std::runtime_error("utimensat " + path);
}

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string bytesOf(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

} // namespace

TEST(CopyOneFile, CopiesBytesModeAndModificationTime)
{
    struct Case {
        const char* name;
        std::size_t size;
        mode_t mode;
        bool destExists;
    } cases[] = {
        {"empty file", 0, 0644, false},
        {"one block of 2049", 2049, 0644, false},
        {"many blocks", 200000, 0600, false},
        {"read-only source gives a read-only copy", 10, 0444, false},
        {"executable program", 5000, 0755, false},
        {"over an existing file", 3000, 0640, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string src = dir.file("src.dat"), dst = dir.file("dst.dat");
        writeBytes(src, bytesOf(c.size));
        ::chmod(src.c_str(), c.mode);
        setTimes(src, 1'000'000'000, 123456789);
        if (c.destExists)
            writeBytes(dst, std::string(100000, 'o'));
        ASSERT_TRUE(CopyOneFile(src, dst)) << c.name;
        EXPECT_EQ(readBytes(dst), bytesOf(c.size)) << c.name;
        const struct stat st = statOf(dst);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000) << c.name;
        EXPECT_EQ(st.st_mtim.tv_nsec, 123456789) << c.name;
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"dst.dat", "src.dat"})) << c.name;
    }
}

TEST(CopyOneFile, AFailedCopyLeavesTheDestinationAsItWas)
{
    struct Case {
        const char* name;
        bool sourceMissing;
        bool sourceIsDirectory;
        bool diskFull;
        int error;
    } cases[] = {
        {"source missing", true, false, false, ENOENT},
        {"source is a folder", false, true, false, EISDIR},
        {"disk full part-way", false, false, true, EFBIG},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string src = dir.file("Custom.dat"), dst = dir.file("new.dat");
        if (c.sourceIsDirectory)
            fs::create_directory(src);
        else if (!c.sourceMissing)
            writeBytes(src, bytesOf(300000));
        writeBytes(dst, "the old master");
        bool ok;
        int error = 0;
        {
            std::unique_ptr<FileSizeLimitGuard> limit;
            if (c.diskFull)
                limit = std::make_unique<FileSizeLimitGuard>(100000);
            ok = CopyOneFile(src, dst, &error);
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << std::strerror(error);
        EXPECT_EQ(readBytes(dst), "the old master") << c.name;
        std::vector<std::string> expected = {"new.dat"};
        if (!c.sourceMissing)
            expected.insert(expected.begin(), "Custom.dat");
        EXPECT_EQ(namesIn(dir.path()), expected) << c.name << ": no temporary file may stay";
    }
}

TEST(CopyOneFile, ADestinationThatCannotBeMadeFailsWithTheReason)
{
    TempDir dir;
    writeBytes(dir.file("src"), "abc");
    writeBytes(dir.file("file"), "x");
    fs::create_directory(dir.file("folder"));
    struct Case {
        const char* name;
        std::string dest;
        int error;
    } cases[] = {
        {"path through a regular file", dir.file("file/dst"), ENOTDIR},
        {"a folder where the file goes", dir.file("folder"), EISDIR},
        {"missing folder", dir.file("missing/dst"), ENOENT},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(CopyOneFile(dir.file("src"), c.dest, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << std::strerror(error);
        error = 0;
        EXPECT_FALSE(WriteFileLike(c.dest, "bytes", dir.file("src"), &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << std::strerror(error);
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
}

TEST(WriteFileLike, WritesTheBytesWithTheModeAndTimeOfAnotherFile)
{
    TempDir dir;
    writeBytes(dir.file("Tovane.ex_"), "compressed");
    ::chmod(dir.file("Tovane.ex_").c_str(), 0751);
    setTimes(dir.file("Tovane.ex_"), 1'100'000'000, 7);
    writeBytes(dir.file("Tovane"), "old program");
    ASSERT_TRUE(WriteFileLike(dir.file("Tovane"), "new program", dir.file("Tovane.ex_")));
    EXPECT_EQ(readBytes(dir.file("Tovane")), "new program");
    EXPECT_EQ(statOf(dir.file("Tovane")).st_mode & 07777, 0751u);
    EXPECT_EQ(statOf(dir.file("Tovane")).st_mtim.tv_sec, 1'100'000'000);
    int error = 0;
    EXPECT_FALSE(WriteFileLike(dir.file("x"), "b", dir.file("missing"), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fs::exists(dir.file("x")));
}

TEST(ExpandCopyFile, ExpandsCompressedAndCopiesPlainFiles)
{
    const std::string program = bytesOf(50000) + std::string(3000, ' ') + bytesOf(4000);
    struct Case {
        const char* name;
        std::string source;
    } cases[] = {
        {"compressed", szdd::Compress(program, 'e')},
        {"not compressed", program},
        {"empty, not compressed", ""},
        {"compressed empty", szdd::Compress("", 't')},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string src = dir.file("Tovane.ex_"), dst = dir.file("Tovane");
        writeBytes(src, c.source);
        ::chmod(src.c_str(), 0751);
        setTimes(src, 1'200'000'000, 5);
        ASSERT_TRUE(ExpandCopyFile(src, dst)) << c.name;
        const std::string expected = szdd::IsCompressed(c.source) ? szdd::Expand(c.source) : c.source;
        EXPECT_EQ(readBytes(dst), expected) << c.name;
        EXPECT_EQ(statOf(dst).st_mode & 07777, 0751u) << c.name;
        EXPECT_EQ(statOf(dst).st_mtim.tv_sec, 1'200'000'000) << c.name;
    }
}

TEST(ExpandCopyFile, ABrokenOrUnwritableExpansionLeavesNothing)
{
    const std::string packed = szdd::Compress(bytesOf(40000), 'e');
    struct Case {
        const char* name;
        std::string source;
        bool sourceMissing;
        bool destExists;
        bool diskFull;
    } cases[] = {
        {"truncated stream", packed.substr(0, packed.size() / 2), false, false, false},
        {"truncated stream over an old program", packed.substr(0, packed.size() - 1), false, true, false},
        {"header cut", packed.substr(0, 11), false, false, false},
        {"source missing", "", true, false, false},
        {"disk full", packed, false, true, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string src = dir.file("Tovane.ex_"), dst = dir.file("Tovane");
        if (!c.sourceMissing)
            writeBytes(src, c.source);
        if (c.destExists)
            writeBytes(dst, "old program");
        bool ok;
        {
            std::unique_ptr<FileSizeLimitGuard> limit;
            if (c.diskFull)
                limit = std::make_unique<FileSizeLimitGuard>(20000);
            ok = ExpandCopyFile(src, dst);
        }
        EXPECT_FALSE(ok) << c.name;
        if (c.destExists)
            EXPECT_EQ(readBytes(dst), "old program") << c.name;
        else
            EXPECT_FALSE(fs::exists(dst)) << c.name;
        EXPECT_EQ(namesIn(dir.path()).size(), std::size_t(c.sourceMissing ? 0 : 1) + (c.destExists ? 1 : 0))
            << c.name << ": no temporary file may stay";
    }
}

TEST(FileMasks, MatchLikeTheCarryOverNeedsThem)
{
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"Custom.dat", "*.dat", true},    {"REGIST.DAT", "*.dat", true}, {"Custom.dat.bak", "*.dat", false},
        {".hidden.dat", "*.dat", false},  {"Save.old", "*.old", true},   {"Tovane.ini", "Tovane.*", true},
        {"Tovane.exe", "Tovane.*", true}, {"Tovane", "Tovane.*", false}, {"Tovane", "Tovane", true},
        {"tovane", "Tovane", true},       {"Tovane2", "Tovane", false},  {"Header01.dat", "Header??.dat", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
}

TEST(MakeDirectoryPath, MakesEveryMissingLevelSilently)
{
    TempDir dir;
    MakeDirectoryPath(dir.file("A/B/C/"));
    EXPECT_TRUE(fs::is_directory(dir.file("A/B/C")));
    MakeDirectoryPath(dir.file("A/B/C")); // exists: nothing happens
    writeBytes(dir.file("file"), "x");
    MakeDirectoryPath(dir.file("file/D/E")); // fails without a word
    EXPECT_FALSE(fs::exists(dir.file("file/D")));
    MakeDirectoryPath("");
    MakeDirectoryPath("/");
}

TEST(MakeDirectoryPath, NotesTheFoldersItMadeAndWhyOneCouldNotBeMade)
{
    TempDir dir;
    int error = 0;
    EXPECT_EQ(MakeDirectoryPathNoting(dir.file("A/B/C/"), &error),
              (std::vector<std::string>{dir.file("A"), dir.file("A/B"), dir.file("A/B/C")}));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(MakeDirectoryPathNoting(dir.file("A/B")).empty()) << "there already";
    EXPECT_EQ(MakeDirectoryPathNoting(dir.file("A/X/Y"), &error),
              (std::vector<std::string>{dir.file("A/X"), dir.file("A/X/Y")}));
    writeBytes(dir.file("file"), "x");
    EXPECT_TRUE(MakeDirectoryPathNoting(dir.file("file/D"), &error).empty());
    EXPECT_EQ(error, ENOTDIR);

    EXPECT_TRUE(CanWriteInto(dir.file("A/B/C")));
    EXPECT_TRUE(fs::is_empty(dir.file("A/B/C"))) << "the probe leaves nothing";
    EXPECT_FALSE(CanWriteInto(dir.file("file"), &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_FALSE(CanWriteInto(dir.file("missing"), &error));
    EXPECT_EQ(error, ENOENT);
}

TEST(TypedFolders, TildeIsTheHomeFolderAndAMissingFolderOpensAtItsParent)
{
    struct Case {
        const char* typed;
        std::string expanded;
    } cases[] = {
        {"~", "/home/u/"},
        {"~/Kelbrin", "/home/u/Kelbrin"},
        {"~//a/", "/home/u//a/"},
        {"~root/Kelbrin", "/root/Kelbrin"},
        {"~nosuchuser-kelbrin/x", "~nosuchuser-kelbrin/x"},
        {"/opt/~/x", "/opt/~/x"},
        {"rel/~", "rel/~"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandHome(c.typed, "/home/u/"), c.expanded) << c.typed;

    TempDir dir;
    fs::create_directories(dir.file("a/b"));
    writeBytes(dir.file("a/file"), "x");
    EXPECT_EQ(NearestExistingFolder(dir.file("a/b")), dir.file("a/b"));
    EXPECT_EQ(NearestExistingFolder(dir.file("a/b/c/d/")), dir.file("a/b"));
    EXPECT_EQ(NearestExistingFolder(dir.file("a/file/x")), dir.file("a"));
    EXPECT_EQ(NearestExistingFolder("/nonexistent-kelbrin/x"), "/");
}

TEST(SameDirectory, SameFileOrSameNormalisedPath)
{
    TempDir dir;
    fs::create_directories(dir.file("a/b"));
    fs::create_directory_symlink(dir.file("a"), dir.file("link"));
    struct Case {
        const char* name;
        std::string x, y;
        bool same;
    } cases[] = {
        {"identical", dir.file("a"), dir.file("a"), true},
        {"trailing slashes", dir.file("a///"), dir.file("a"), true},
        {"through a symbolic link", dir.file("link/"), dir.file("a"), true},
        {"dot-dot", dir.file("a/b/.."), dir.file("a"), true},
        {"different folders", dir.file("a/b"), dir.file("a"), false},
        {"neither exists, same path", dir.file("x/y/"), dir.file("x//y"), true},
        {"one exists", dir.file("a/c"), dir.file("a/b"), false},
        {"missing below a link", dir.file("link/new"), dir.file("a/new/"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameDirectory(c.x, c.y), c.same) << c.name;
}
