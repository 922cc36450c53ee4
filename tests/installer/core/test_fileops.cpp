// The installer's file operations over real files: whole copies with mode and
// time, nothing half written on failure, masks, per-file reports.
#include "installer/core/fileops.h"
#include "installer/core/szdd.h"
#include "guards.h"
#include "tempdir.h"

#include <gtest/gtest.h>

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
    struct stat st {};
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

struct Collected {
    std::vector<std::string> texts;
    ErrorReporter reporter() { return [this](const std::string& t) { texts.push_back(t); }; }
};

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
    } cases[] = {
        {"source missing", true, false, false},
        {"source is a folder", false, true, false},
        {"disk full part-way", false, false, true},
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
        {
            std::unique_ptr<FileSizeLimitGuard> limit;
            if (c.diskFull)
                limit = std::make_unique<FileSizeLimitGuard>(100000);
            ok = CopyOneFile(src, dst);
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(readBytes(dst), "the old master") << c.name;
        std::vector<std::string> expected = {"new.dat"};
        if (!c.sourceMissing)
            expected.insert(expected.begin(), "Custom.dat");
        EXPECT_EQ(namesIn(dir.path()), expected) << c.name << ": no temporary file may stay";
    }
}

TEST(CopyOneFile, ADestinationThatCannotBeMadeFails)
{
    TempDir dir;
    writeBytes(dir.file("src"), "abc");
    writeBytes(dir.file("file"), "x");
    fs::create_directory(dir.file("folder"));
    EXPECT_FALSE(CopyOneFile(dir.file("src"), dir.file("file/dst"))) << "path through a regular file";
    EXPECT_FALSE(CopyOneFile(dir.file("src"), dir.file("folder"))) << "a folder where the file goes";
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    EXPECT_FALSE(CopyOneFile(dir.file("src"), dir.file("missing/dst"))) << "missing folder";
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
        {"Custom.dat", "*.dat", true},
        {"REGIST.DAT", "*.dat", true},
        {"Custom.dat.bak", "*.dat", false},
        {".hidden.dat", "*.dat", false},
        {"Save.old", "*.old", true},
        {"Tovane.ini", "Tovane.*", true},
        {"Tovane.exe", "Tovane.*", true},
        {"Tovane", "Tovane.*", false},
        {"Tovane", "Tovane", true},
        {"tovane", "Tovane", true},
        {"Tovane2", "Tovane", false},
        {"Header01.dat", "Header??.dat", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " against " << c.mask;
}

TEST(CopyFiles, CopiesMatchesAndReportsEachFailureAndGoesOn)
{
    TempDir from, to;
    const std::string src = from.path() + "/", dst = to.path() + "/";
    writeBytes(src + "BankCode.dat", "bank");
    writeBytes(src + "Custom.dat", "customers");
    writeBytes(src + "Regist.dat", "company");
    writeBytes(src + "notes.txt", "not carried");
    fs::create_directory(dst + "Custom.dat"); // a folder where the file goes

    Collected got;
    EXPECT_FALSE(CopyFiles(src, "*.dat", dst, got.reporter()));
    EXPECT_EQ(got.texts, (std::vector<std::string>{src + "Custom.datファイルを" + dst + "Custom.datへコピーできません"}));
    EXPECT_EQ(readBytes(dst + "BankCode.dat"), "bank");
    EXPECT_EQ(readBytes(dst + "Regist.dat"), "company");
    EXPECT_FALSE(fs::exists(dst + "notes.txt"));

    Collected none;
    EXPECT_TRUE(CopyFiles(src, "*.old", dst, none.reporter()));
    EXPECT_TRUE(none.texts.empty());
    EXPECT_TRUE(CopyFiles(src + "missing/", "*.dat", dst, none.reporter()));
    EXPECT_TRUE(none.texts.empty());
}

TEST(DeleteFiles, DeletesMatchesAndReportsEachFileLeft)
{
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeBytes(d + "Custom.dat", "c");
    writeBytes(d + "Regist.dat", "r");
    fs::create_directory(d + "backup.dat"); // cannot be deleted as a file
    writeBytes(d + "keep.txt", "k");

    Collected got;
    DeleteFiles(d, "*.dat", got.reporter());
    EXPECT_EQ(got.texts, (std::vector<std::string>{"backup.datファイルが削除できません"}));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"backup.dat", "keep.txt"}));

    Collected none;
    DeleteFiles(d, "*.old", none.reporter());
    EXPECT_TRUE(none.texts.empty());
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
