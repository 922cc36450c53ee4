/*
 * Checks the NUL-closed record files kept beside the executable or in a chosen data folder: how
 * paths are formed, how records are encoded and read back, and how a file is created or replaced
 * whole. Tests that write files do so in a ProgramDir folder, where one bare name such as "Custom"
 * serves both to plant raw bytes and to open them again. Reading goes through OpenRecords, then
 * ReadNextRecord until it answers false, then CloseRecords. After a refused or failed replace, the
 * tests look at the old content or the folder listing, so a leftover temporary file shows up.
 */
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "guards.h"
#include "testdir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {
using Fields = std::vector<std::string>;

// A file that cannot be opened for reading, missing or empty, gives an empty list, so callers
// assert the count before they index. A read error is not caught here and ends the calling test.
std::vector<Fields> readAll(const std::string& name)
{
    std::vector<Fields> records;
    RecordReader reader;
    if (!OpenRecords(reader, name))
        return records;
    Fields fields;
    // The one buffer is refilled by each read; push_back copies it, so earlier records are not
    // overwritten.
    while (ReadNextRecord(reader, fields))
        records.push_back(fields);
    CloseRecords(reader);
    return records;
}
} // namespace

TEST(DataFile, PathsAreBesideTheExecutable)
{
    {
        // The block ends the replaced path before the last check below, which is about the real
        // one. The space in the folder name must come through unchanged.
        kelbrin::test::ExecutablePathGuard exe("/opt/kel brin/Tovane");
        EXPECT_EQ(ExecutableDirectory(), "/opt/kel brin/");
        EXPECT_EQ(DataFilePath("Regist"), "/opt/kel brin/Regist.dat");
        EXPECT_EQ(DataFilePath("Header01"), "/opt/kel brin/Header01.dat");
    }
    // Where the test program lives differs from machine to machine, so only the leading slash of
    // its real path can be checked.
    EXPECT_EQ(ExecutablePath().front(), '/');
}

// Another data folder (the package's installation): the data files, and
// nothing else, move there.
TEST(DataFile, ADataFolderSetTakesThePlaceOfTheExecutablesDirectory)
{
    kelbrin::test::ExecutablePathGuard exe("/opt/kel brin/Tovane");
    // Given without a closing slash; DataDirectory is expected to add it, since DataFilePath puts
    // the file name straight behind.
    SetDataDirectory("/home/u/.local/share/Kelbrin");
    EXPECT_EQ(DataDirectory(), "/home/u/.local/share/Kelbrin/");
    EXPECT_EQ(DataFilePath("Regist"), "/home/u/.local/share/Kelbrin/Regist.dat");
    EXPECT_EQ(ExecutableDirectory(), "/opt/kel brin/");
    // An empty folder takes the setting back. The setting outlives this test, so leaving it in
    // place would send the data files of later tests in the same process elsewhere.
    SetDataDirectory({});
    EXPECT_EQ(DataDirectory(), "/opt/kel brin/");
    EXPECT_EQ(DataFilePath("Regist"), "/opt/kel brin/Regist.dat");
}

// A file put whole where there is none: never over one that is there (a
// file, a folder, a link to nothing), and a failure said, leaving nothing.
TEST(DataFile, CreateFileWholeNeverTakesTheNameOfWhatIsThere)
{
    ProgramDir dir;
    const std::string path = dir.path("BankCode.dat");
    // The length is given because the content ends in a NUL, which a plain C string would lose: 3
    // + 3 + 1 = 7 bytes.
    const std::string content("A\r\nB\r\n\0", 7);
    EXPECT_TRUE(CreateFileWhole(path, content));
    EXPECT_EQ(ReadBytes(path), content);
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A new file gets the ordinary rights under the user's mask: with a mask of 022, 0666 becomes
    // 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

    // A name already taken is an answer of false, not an exception; the exception is kept for real
    // failures, as with the path below a plain file further down.
    EXPECT_FALSE(CreateFileWhole(path, "other"));
    EXPECT_EQ(ReadBytes(path), content);
    std::filesystem::create_directory(dir.path("Holiday.dat"));
    EXPECT_FALSE(CreateFileWhole(dir.path("Holiday.dat"), "x"));
    // A check that follows links would find nothing at this name. The link itself must count as
    // taken, and the file it points to must not come into being.
    std::filesystem::create_symlink(dir.path("nowhere"), dir.path("Link.dat"));
    EXPECT_FALSE(CreateFileWhole(dir.path("Link.dat"), "x"));
    EXPECT_FALSE(FileExists(dir.path("nowhere")));

    // "file" is a plain file, so no path can exist below it and the creation has to fail.
    WriteBytes(dir.path("file"), "x");
    EXPECT_THROW(CreateFileWhole(dir.path("file") + "/BankCode.dat", content), EInOutError);
    const auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(dir.root()))
            n.push_back(e.path().filename().string());
        // The directory iterator gives names in no fixed order. Sorted by bytes, capitals come
        // before small letters, which is why "file" is last in the expected list.
        std::sort(n.begin(), n.end());
        return n;
    };
    // The iterator also reports dot-files, so a hidden temporary file left by any of the calls
    // above would make the lists differ.
    EXPECT_EQ(names(), std::vector<std::string>({"BankCode.dat", "Holiday.dat", "Link.dat", "file"}));
}

TEST(DataFile, EnsureCreatesEmptyAndNeverChangesAnExistingFile)
{
    ProgramDir dir;
    // The returned value is the full path, although the caller passes only the bare name.
    EXPECT_EQ(EnsureDataFile("Save"), dir.data("Save"));
    EXPECT_TRUE(FileExists(dir.data("Save")));
    EXPECT_EQ(ReadBytes(dir.data("Save")), "");
    WriteBytes(dir.data("Save"), std::string("A\r\n\0", 4));
    EnsureDataFile("Save");
    EXPECT_EQ(ReadBytes(dir.data("Save")), std::string("A\r\n\0", 4));
}

TEST(DataFile, EnsureReportsTheBareNameWhenItCannotCreate)
{
    // The folder does not exist, so the file cannot be created in it.
    kelbrin::test::ExecutablePathGuard exe("/nonexistent-dir-for-kelbrin/Tovane");
    try {
        EnsureDataFile("Save");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        // The message carries the name as passed in, without folder or extension, and the whole
        // text is compared.
        EXPECT_EQ(std::string(e.what()), "Saveが作成できません Code=-1");
    }
}

TEST(DataFile, DeleteOfAMissingFileDoesNothing)
{
    ProgramDir dir;
    // The answer tells whether a file was removed: false with nothing there, true after
    // EnsureDataFile has made one.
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
    // CR LF is one line end, and a lone CR or LF is one as well. A line end closes a field and
    // does not open another, so "\n" is one empty field while "" is none. Text after the last line
    // end still counts: "A" gives one field.
    const Case cases[] = {
        {"#1\r\nA\r\n\r\n", {"#1", "A", ""}}, {"\r\n\r\n\r\n", {"", "", ""}}, {"", {}},     {"A", {"A"}},
        {"A\rB\nC\r\n", {"A", "B", "C"}},     {"A\n\nB", {"A", "", "B"}},     {"\n", {""}},
    };
    // Starts with more fields than any case yields and is carried from case to case, so
    // SplitFields must drop what the vector held before.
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
    // Each field is followed by CR LF, an empty one too, and the record by one NUL: 4 + 3 + 2 + 1
    // = 10 bytes.
    EXPECT_EQ(out, std::string("\x23\x31\x0D\x0A\x41\x0D\x0A\x0D\x0A\x00", 10));
    // AppendRecord adds to the end of the string, so the first record has to go before the next
    // exact comparison.
    out.clear();
    AppendRecord(out, {"A", "", "B"});
    EXPECT_EQ(out, std::string("A\r\n\r\nB\r\n\0", 9));
}

TEST(DataFile, ReaderVisitsEveryRecordOnceInOrder)
{
    ProgramDir dir;
    // Four closed records and a tail without a NUL. The second is a NUL directly after a NUL: no
    // fields, yet a record. It differs from the third, which has three empty fields.
    static const char bytes[] = "#1\r\nA\r\n\r\n\0\0\r\n\r\n\r\n\0X\r\n\0tail";
    // The - 1 drops the NUL the compiler adds to the literal. With it, "tail" would be closed and
    // count as a fifth record.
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
    // An empty file is refused like a missing one. The reader can be opened again after a refusal,
    // without CloseRecords in between.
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
    // With CR LF, 598 characters make 600 bytes and 1,022 make 1,024. The first two together
    // exceed 1,024 but each fits, so the limit must be counted per record and not over what is
    // buffered.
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
    // A good record first: opening succeeds and this one is delivered; the error comes only when
    // the reader reaches the long one.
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
    // Field lengths run from 0 to 36 over and over, so block ends fall at varied places within
    // records. The file comes to about 569,000 bytes.
    for (int i = 0; i < 20000; ++i)
        AppendRecord(data, {"#" + std::to_string(i + 1), std::string(size_t(i % 37), 'z')});
    WriteBytes(dir.data("Custom"), data);
    const auto records = readAll("Custom");
    ASSERT_EQ(records.size(), 20000u);
    // Samples from the start, the middle and the end: index 12345 must hold "#12346" and 12345 %
    // 37 = 24 letters.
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
    // Hidden is needed to count dot-files. The one entry is Regist.dat itself.
    EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(DataFile, FailedReplaceLeavesTheOldFileAndReportsIt)
{
    ProgramDir dir;
    // A directory cannot be replaced by a file: the rename fails.
    const std::string path = dir.path("Occupied.dat");
    // The folder is given content so that the check covers one that is in use.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path + "/inner")));
    EXPECT_THROW(ReplaceFileAtomically(path, "data"), EInOutError);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).isDir());
    // Only files are counted, and the folder in the way is not one, so 0 means the temporary file
    // was removed after the failed rename.
    EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // A missing directory fails before anything is written.
    EXPECT_THROW(ReplaceFileAtomically(dir.path("missing/Regist.dat"), "data"), EInOutError);
}

TEST(DataFile, AnUnterminatedTailIsNoRecordWhereverTheReadsEnd)
{
    // Records fill the file up to `tailStart`; then come bytes without a NUL.
    // Such a tail is no record, however long, and wherever the reader's block
    // reads happen to end inside or before it. The same bytes closed by a NUL
    // are a record over the limit: an error.
    struct Case {
        // Total length of the closed records, and so the offset of the first tail byte.
        size_t tailStart;
        size_t tailLength;
    };
    // The offsets are set around byte 65,536. With 65536 - 1025 and 1100, 1,025 tail bytes lie
    // before it and 75 after. Each tail is longer than 1,024 bytes, which is what makes every one
    // an error once it is closed. The last case has no record before the tail.
    const Case cases[] = {
        {65536 - 1500, 3000},   {65536 - 1025, 1100}, {65536 - 1024, 2000}, {65536 - 10, 5000},
        {65536 - 2000, 200000}, {100, 1025},          {100, 70000},         {0, 65536 * 2},
    };
    ProgramDir dir;
    for (const Case& c : cases) {
        std::string data;
        size_t records = 0;
        while (data.size() < c.tailStart) {
            const size_t room = c.tailStart - data.size();
            // Each record of n field bytes takes n + 3 bytes; the last one
            // fills the room exactly.
            const size_t n = room >= 606 ? 600 : room - 3;
            AppendRecord(data, {std::string(n, 'r')});
            ++records;
        }
        const std::string tail(c.tailLength, 't');
        WriteBytes(dir.data("Custom"), data + tail);
        size_t read = 0;
        RecordReader reader;
        // A refused open leaves the count at 0, which is still right for the case that has only a
        // tail.
        if (OpenRecords(reader, "Custom")) {
            Fields f;
            try {
                while (ReadNextRecord(reader, f))
                    ++read;
                // Asking again at the end must go on answering false.
                EXPECT_FALSE(ReadNextRecord(reader, f)) << "tail at " << c.tailStart;
            } catch (const EInOutError& e) {
                ADD_FAILURE() << "tail at " << c.tailStart << " of " << c.tailLength << ": " << e.what();
            }
            CloseRecords(reader);
        }
        EXPECT_EQ(read, records) << "tail at " << c.tailStart << " of " << c.tailLength;

        // One more byte turns the ignored tail into a record over the limit.
        WriteBytes(dir.data("Custom"), data + tail + std::string(1, '\0'));
        ASSERT_TRUE(OpenRecords(reader, "Custom"));
        Fields f;
        size_t before = 0;
        bool threw = false;
        try {
            while (ReadNextRecord(reader, f))
                ++before;
        } catch (const EInOutError&) {
            threw = true;
        }
        CloseRecords(reader);
        EXPECT_TRUE(threw) << "closed record at " << c.tailStart << " of " << c.tailLength;
        // The error must not swallow good records: all those before the long one have been handed
        // out by then.
        EXPECT_EQ(before, records) << "closed record at " << c.tailStart;
    }
}

// ReadRecordTexts hands over the texts of the records ReadNextRecord reads,
// read in blocks of 1 MiB: the same records, whether a record or an
// unterminated tail falls across a block's end, and the same error for a
// record over the limit, after the same records; also when some records were
// read one by one first.
TEST(DataFile, RecordTextsAreTheRecordsTheReaderReads)
{
    struct Case {
        size_t tailStart;
        size_t tailLength;
        bool closed; // the tail ends with a NUL: a record over the limit unless short
    };
    const size_t block = size_t(1) << 20;
    // The closed tail of 20 characters is short enough to be a record; 1,024 is just at the limit
    // and 1,025 one over. An unclosed tail is no error at any length.
    const Case cases[] = {
        {block - 1500, 3000, false}, {block - 1025, 1100, true},  {block - 10, 5000, false},
        {block - 10, 20, true},      {block + 700, 0, false},     {100, 2 * block, false},
        {block * 2 - 3, 1024, true}, {block * 2 - 3, 1025, true},
    };
    ProgramDir dir;
    for (const Case& c : cases) {
        std::string data;
        for (int i = 0; data.size() < c.tailStart; ++i) {
            const size_t room = c.tailStart - data.size();
            const size_t n = room >= 406 ? 1 + size_t(i * 37) % 400 : room - 3;
            // The split may leave the first field empty: n = 1 gives "" and "b".
            AppendRecord(data, {std::string(n / 2, 'a'), std::string(n - n / 2, 'b')});
        }
        data += std::string(c.tailLength, 't');
        if (c.closed)
            data += '\0';
        WriteBytes(dir.data("Custom"), data);
        // With 0 everything comes through ReadRecordTexts; with 3 it has to carry on from where
        // the single reads stopped.
        for (const int first : {0, 3}) {
            const std::string at = "tail at " + std::to_string(c.tailStart) + " of " + std::to_string(c.tailLength) +
                                   (c.closed ? " closed" : "") + ", " + std::to_string(first) + " read first";
            // The first pass, reading one by one, sets the expected records and error; the second
            // must match it.
            std::vector<Fields> expected, got;
            bool expectedError = false, gotError = false;
            RecordReader reader;
            ASSERT_TRUE(OpenRecords(reader, "Custom"));
            Fields f;
            try {
                while (ReadNextRecord(reader, f))
                    expected.push_back(f);
            } catch (const EInOutError&) {
                expectedError = true;
            }
            CloseRecords(reader);
            ASSERT_TRUE(OpenRecords(reader, "Custom"));
            try {
                // The count is tested first, as one more ReadNextRecord would take a record that
                // got then never receives.
                for (int i = 0; i < first && ReadNextRecord(reader, f); ++i)
                    got.push_back(f);
                // The text is only a view, so it is split into strings of its own inside the
                // callback instead of being kept.
                ReadRecordTexts(reader, [&](std::string_view text) { SplitFields(text, got.emplace_back()); });
                EXPECT_FALSE(ReadNextRecord(reader, f)) << at; // at the end
            } catch (const EInOutError&) {
                gotError = true;
            }
            CloseRecords(reader);
            EXPECT_EQ(gotError, expectedError) << at;
            EXPECT_EQ(got.size(), expected.size()) << at;
            // Compared as a plain truth value, so a mismatch does not print the records
            // themselves.
            EXPECT_TRUE(got == expected) << at;
        }
    }
}

TEST(DataFile, AFileMadeReadOnlyIsNotReplaced)
{
    // No write permission bit on the file: the user made it read-only. Root
    // may write anyway; the program must not.
    ProgramDir dir;
    const std::string path = dir.data("Custom");
    // None of these modes has a write bit for owner, group or others: 0550 & 0222 is 0.
    for (const mode_t mode : {0444, 0400, 0000, 0550}) {
        // The file must be writable again here, which the chmod to 0644 at the end of each round
        // sees to.
        WriteBytes(path, "kept");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        try {
            ReplaceFileAtomically(path, "new content");
            ADD_FAILURE() << "no error for mode " << std::oct << mode;
        } catch (const EInOutError& e) {
            // This message names the full path, unlike the one from EnsureDataFile.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadBytes(path), "kept") << std::oct << mode;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 1);
        ::chmod(path.c_str(), 0644);
    }
    // One write bit is enough.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    // 0604 & 0222 leaves 0200, the owner's write bit.
    ReplaceFileAtomically(path, "written");
    EXPECT_EQ(ReadBytes(path), "written");
}

TEST(DataFile, ASymbolicLinkStaysALinkAndItsTargetIsReplaced)
{
    // The master lives elsewhere (a shared folder); beside the program stands
    // a link to it, absolute or relative, possibly through a second link.
    ProgramDir dir;
    const std::string shared = dir.path("shared");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(shared)));
    const std::string target = shared + "/Custom.dat";
    struct Case {
        const char* name;
        // A relative text is resolved from the folder the link stands in. The first pair is the
        // link at the data file's own name.
        std::vector<std::pair<std::string, std::string>> links; // link path, link text
    };
    const Case cases[] = {
        {"absolute", {{dir.data("Custom"), target}}},
        {"relative", {{dir.data("Custom"), "shared/Custom.dat"}}},
        {"chain", {{dir.data("Custom"), "Middle.dat"}, {dir.data("Middle"), "shared/./Custom.dat"}}},
    };
    for (const Case& c : cases) {
        // create_symlink fails on a name that is taken; remove does nothing when there is none.
        for (const auto& [link, text] : c.links) {
            std::filesystem::remove(link);
            std::filesystem::create_symlink(text, link);
        }
        WriteBytes(target, "old");
        ::chmod(target.c_str(), 0640);
        ReplaceFileAtomically(dir.data("Custom"), std::string("A\r\n\0", 4));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.data("Custom"))) << c.name;
        // read_symlink gives the stored text unresolved, so a relative link rewritten as an
        // absolute one would be noticed.
        EXPECT_EQ(std::filesystem::read_symlink(dir.data("Custom")).string(), c.links.front().second) << c.name;
        EXPECT_EQ(ReadBytes(target), std::string("A\r\n\0", 4)) << c.name;
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << c.name;
        // The temporary file went into the target's folder and is gone.
        EXPECT_EQ(QDir(QString::fromStdString(shared)).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name;
        for (const auto& [link, text] : c.links)
            std::filesystem::remove(link);
    }
    // A link to a file that is not there yet: the file is made there.
    std::filesystem::remove(target);
    std::filesystem::create_symlink(target, dir.data("Group"));
    // The path returned is the link's, not that of the file it leads to.
    EXPECT_EQ(EnsureDataFile("Group"), dir.data("Group"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.data("Group")));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_TRUE(std::filesystem::exists(target));
    ReplaceFileAtomically(dir.data("Group"), "G");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.data("Group")));
    EXPECT_EQ(ReadBytes(target), "G");
    // A link whose target is read-only: refused, target unchanged.
    ::chmod(target.c_str(), 0444);
    // The write bits that count are those of the target, not of the link.
    EXPECT_THROW(ReplaceFileAtomically(dir.data("Group"), "H"), EInOutError);
    EXPECT_EQ(ReadBytes(target), "G");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.data("Group")));
}

TEST(DataFile, AWriteThatFailsPartWayKeepsEveryByteOfTheOldFile)
{
    // The size limit stops the new content part-way, as a full disk would.
    ProgramDir dir;
    const std::string path = dir.data("Custom");
    std::string old;
    for (int i = 0; i < 40; ++i)
        AppendRecord(old, {"#" + std::to_string(i + 1), "OLD"});
    WriteBytes(path, old);
    const std::string content(64 * 1024, 'n');
    {
        // The old file has 431 bytes and the new content 65,536, so only the new one meets the
        // limit of 4,096. The block lifts the limit before the checks.
        kelbrin::test::FileSizeLimitGuard limit(4096);
        EXPECT_THROW(ReplaceFileAtomically(path, content), EInOutError);
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(DataFile, AFieldWithALineBreakOrNulIsNeverWritten)
{
    struct Case {
        std::string field;
    };
    const Case cases[] = {{"A\rB"}, {"A\nB"}, {std::string("A\0B", 3)}, {"\r\n"}, {std::string(1, '\0')}, {"AB\n"}};
    for (const Case& c : cases) {
        std::string out = "kept";
        try {
            // The last argument is the record's number, used for the message; the bad field comes
            // third, after two good ones.
            AppendRecord(out, {"#1", "ok", c.field}, 4);
            ADD_FAILURE() << "written: " << testing::PrintToString(c.field);
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), "4 件目のレコードの 3 番目の項目に改行文字または NUL 文字が含まれています")
                << testing::PrintToString(c.field);
        }
        // Nothing of the record may remain, not even the good fields before the bad one.
        EXPECT_EQ(out, "kept") << testing::PrintToString(c.field);
        EXPECT_FALSE(IsWritableField(c.field));
    }
    // A tab and bytes above 0x7F are no obstacle.
    EXPECT_TRUE(IsWritableField("A B\t\x81\x40"));
}

// Content written while it is made: replaced only when the writer finishes;
// a writer that stops or throws leaves the old file and no temporary file.
TEST(DataFile, AStreamedReplaceTakesEffectOnlyWhenTheWriterFinishes)
{
    struct Case {
        const char* name;
        bool stop;  // the writer answers false after a first part
        bool raise; // the writer throws after a first part
        // Both the answer expected from ReplaceFileStreamed and whether the new content is in
        // place.
        bool replaced;
    };
    const Case cases[] = {
        {"finished", false, false, true},
        {"stopped half-way", true, false, false},
        {"failed half-way", false, true, false},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the file count at the end down to that case alone.
        ProgramDir dir;
        const std::string path = dir.path("list.pdf");
        WriteBytes(path, "older list");
        auto write = [&](int fd) {
            // This part is already written when the writer stops or throws, so the old file
            // survives only if fd belongs to another file.
            EXPECT_EQ(::write(fd, "first ", 6), 6);
            if (c.raise)
                throw EInOutError(std::string("the writer failed"));
            if (c.stop)
                return false;
            EXPECT_EQ(::write(fd, "second", 6), 6);
            return true;
        };
        if (c.raise) {
            EXPECT_THROW(ReplaceFileStreamed(path, write), EInOutError) << c.name;
        } else {
            EXPECT_EQ(ReplaceFileStreamed(path, write), c.replaced) << c.name;
        }
        EXPECT_EQ(ReadBytes(path), c.replaced ? "first second" : "older list") << c.name;
        EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name;
    }
}
