#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "testdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {
using Fields = std::vector<std::string>;

std::vector<Fields> readAll(const std::string& name)
{
    std::vector<Fields> records;
    RecordReader reader;
    if (!OpenRecords(reader, name))
        return records;
    Fields fields;
    while (ReadNextRecord(reader, fields))
        records.push_back(fields);
    CloseRecords(reader);
    return records;
}
} // namespace

TEST(DataFile, PathsAreBesideTheExecutable)
{
    SetExecutablePathOverride("/opt/kel brin/Tovane");
    EXPECT_EQ(ExecutableDirectory(), "/opt/kel brin/");
    EXPECT_EQ(DataFilePath("Regist"), "/opt/kel brin/Regist.dat");
    EXPECT_EQ(DataFilePath("Header01"), "/opt/kel brin/Header01.dat");
    SetExecutablePathOverride("");
    EXPECT_EQ(ExecutablePath().front(), '/');
}

TEST(DataFile, EnsureCreatesEmptyAndNeverChangesAnExistingFile)
{
    ProgramDir dir;
    EXPECT_EQ(EnsureDataFile("Save"), dir.data("Save"));
    EXPECT_TRUE(FileExists(dir.data("Save")));
    EXPECT_EQ(ReadBytes(dir.data("Save")), "");
    WriteBytes(dir.data("Save"), std::string("A\r\n\0", 4));
    EnsureDataFile("Save");
    EXPECT_EQ(ReadBytes(dir.data("Save")), std::string("A\r\n\0", 4));
}

TEST(DataFile, EnsureReportsTheBareNameWhenItCannotCreate)
{
    SetExecutablePathOverride("/nonexistent-dir-for-kelbrin/Tovane");
    try {
        EnsureDataFile("Save");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Saveが作成できません Code=-1");
    }
    SetExecutablePathOverride("");
}

TEST(DataFile, DeleteOfAMissingFileDoesNothing)
{
    ProgramDir dir;
    EXPECT_FALSE(DeleteDataFile("Detail01"));
    EnsureDataFile("Detail01");
    EXPECT_TRUE(DeleteDataFile("Detail01"));
    EXPECT_FALSE(FileExists(dir.data("Detail01")));
}

TEST(DataFile, SplitFieldsAtEveryKindOfLineEnd)
{
    struct Case {
        std::string record;
        Fields fields;
    };
    const Case cases[] = {
        {"#1\r\nA\r\n\r\n", {"#1", "A", ""}},
        {"\r\n\r\n\r\n", {"", "", ""}},
        {"", {}},
        {"A", {"A"}},
        {"A\rB\nC\r\n", {"A", "B", "C"}},
        {"A\n\nB", {"A", "", "B"}},
        {"\n", {""}},
    };
    Fields out{"stale", "values", "here", "and", "more"};
    for (const Case& c : cases) {
        SplitFields(c.record, out);
        EXPECT_EQ(out, c.fields);
    }
}

TEST(DataFile, RecordEncodingIsByteExact)
{
    std::string out;
    AppendRecord(out, {"#1", "A", ""});
    EXPECT_EQ(out, std::string("\x23\x31\x0D\x0A\x41\x0D\x0A\x0D\x0A\x00", 10));
    out.clear();
    AppendRecord(out, {"A", "", "B"});
    EXPECT_EQ(out, std::string("A\r\n\r\nB\r\n\0", 9));
}

TEST(DataFile, ReaderVisitsEveryRecordOnceInOrder)
{
    ProgramDir dir;
    static const char bytes[] = "#1\r\nA\r\n\r\n\0\0\r\n\r\n\r\n\0X\r\n\0tail";
    WriteBytes(dir.data("Custom"), std::string(bytes, sizeof bytes - 1));
    const auto records = readAll("Custom");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], (Fields{"#1", "A", ""}));
    EXPECT_EQ(records[1], Fields{});
    EXPECT_EQ(records[2], (Fields{"", "", ""}));
    EXPECT_EQ(records[3], Fields{"X"});
}

TEST(DataFile, ReaderOpenFailsQuietlyOnMissingAndEmptyFiles)
{
    ProgramDir dir;
    RecordReader reader;
    EXPECT_FALSE(OpenRecords(reader, "Custom"));
    WriteBytes(dir.data("Custom"), "");
    EXPECT_FALSE(OpenRecords(reader, "Custom"));
    WriteBytes(dir.data("Custom"), std::string("A\r\n\0", 4));
    ASSERT_TRUE(OpenRecords(reader, "Custom"));
    Fields f;
    EXPECT_TRUE(ReadNextRecord(reader, f));
    EXPECT_FALSE(ReadNextRecord(reader, f));
    CloseRecords(reader);
}

TEST(DataFile, LongRecordsUpToTheLimitAreReadOneAfterTheOther)
{
    ProgramDir dir;
    const std::string a(598, 'a'), b(598, 'b'), c(1022, 'c');
    std::string data;
    AppendRecord(data, {a});
    AppendRecord(data, {b});
    AppendRecord(data, {c}); // 1,024 bytes before the NUL
    WriteBytes(dir.data("Custom"), data);
    const auto records = readAll("Custom");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], Fields{a});
    EXPECT_EQ(records[1], Fields{b});
    EXPECT_EQ(records[2], Fields{c});
}

TEST(DataFile, ARecordOverTheLimitIsAFileError)
{
    ProgramDir dir;
    std::string data;
    AppendRecord(data, {"ok"});
    AppendRecord(data, {std::string(1023, 'x')}); // 1,025 bytes before the NUL
    WriteBytes(dir.data("Custom"), data);
    RecordReader reader;
    ASSERT_TRUE(OpenRecords(reader, "Custom"));
    Fields f;
    EXPECT_TRUE(ReadNextRecord(reader, f));
    EXPECT_THROW(ReadNextRecord(reader, f), EInOutError);
    CloseRecords(reader);
}

TEST(DataFile, ManyRecordsAcrossReadBlocks)
{
    ProgramDir dir;
    std::string data;
    for (int i = 0; i < 20000; ++i)
        AppendRecord(data, {"#" + std::to_string(i + 1), std::string(size_t(i % 37), 'z')});
    WriteBytes(dir.data("Custom"), data);
    const auto records = readAll("Custom");
    ASSERT_EQ(records.size(), 20000u);
    for (int i : {0, 4095, 12345, 19999}) {
        EXPECT_EQ(records[size_t(i)][0], "#" + std::to_string(i + 1));
        EXPECT_EQ(records[size_t(i)][1].size(), size_t(i % 37));
    }
}

TEST(DataFile, AtomicReplaceKeepsPermissionsAndLeavesNoTemporaryFile)
{
    ProgramDir dir;
    const std::string path = dir.data("Regist");
    WriteBytes(path, "old");
    ::chmod(path.c_str(), 0640);
    ReplaceFileAtomically(path, "new content");
    EXPECT_EQ(ReadBytes(path), "new content");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(DataFile, FailedReplaceLeavesTheOldFileAndReportsIt)
{
    ProgramDir dir;
    // A directory cannot be replaced by a file: the rename fails.
    const std::string path = dir.path("Occupied.dat");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path + "/inner")));
    EXPECT_THROW(ReplaceFileAtomically(path, "data"), EInOutError);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
    EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // A missing directory fails before anything is written.
    EXPECT_THROW(ReplaceFileAtomically(dir.path("missing/Regist.dat"), "data"), EInOutError);
}
