// The manifest of the distribution set: its lines, and each compressed file
// checked against it (a flipped bit anywhere is caught).
#include "installer/core/manifest.h"
#include "installer/core/szdd.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using namespace kelbrin::install;
using namespace kelbrin::test;

namespace {

const std::string kHash(64, 'a');

} // namespace

TEST(Manifest, Sha256OfKnownTexts)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Manifest, LinesAreReadOrRefusedByLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<ManifestEntry> entries; // when read
        const char* error;                  // when refused
    } cases[] = {
        {"two lines with a comment",
         "# c\n" + kHash + " 12 Tovane.ex_\n\n" + std::string(64, 'B') + " 0 BankCode.da_\n",
         {{kHash, 12, "Tovane.ex_"}, {std::string(64, 'b'), 0, "BankCode.da_"}},
         nullptr},
        {"CR LF and no last line break",
         kHash + " 7 a b.da_\r\n" + kHash + " 1 c",
         {{kHash, 7, "a b.da_"}, {kHash, 1, "c"}},
         nullptr},
        {"a short hash", std::string(63, 'a') + " 1 x\n", {}, "1行目が読めません"},
        {"not hex", std::string(63, 'a') + "g 1 x\n", {}, "1行目が読めません"},
        {"no size", "# c\n" + kHash + "  x\n", {}, "2行目が読めません"},
        {"a size with a sign", kHash + " -1 x\n", {}, "1行目が読めません"},
        {"a size too big", kHash + " 99999999999999999999 x\n", {}, "1行目が読めません"},
        {"no name", kHash + " 1 \n", {}, "1行目が読めません"},
        {"a name with a folder", kHash + " 1 ../x\n", {}, "1行目が読めません"},
        // Written back, "x\r" would come back as "x": another file.
        {"a name ending in CR before CR LF", kHash + " 1 x\n" + kHash + " 2 x\r\r\n", {}, "2行目が読めません"},
        {"a name with a tab", kHash + " 1 a\tb\n", {}, "1行目が読めません"},
        {"a name twice", kHash + " 1 x\n" + kHash + " 2 x\n", {}, "xが二度書かれています"},
    };
    for (const Case& c : cases) {
        if (c.error) {
            try {
                ParseManifest(c.text);
                ADD_FAILURE() << c.name << ": read";
            } catch (const EManifestError& e) {
                EXPECT_STREQ(e.what(), c.error) << c.name;
            }
        } else {
            EXPECT_EQ(ParseManifest(c.text), c.entries) << c.name;
        }
    }
}

TEST(Manifest, WrittenLinesReadBackAndAnEntryIsReplacedByName)
{
    std::vector<ManifestEntry> entries = {DescribeExpanded("Tovane.ex_", "program"),
                                          DescribeExpanded("BankCode.da_", "table")};
    EXPECT_EQ(ParseManifest(ManifestText(entries)), entries);
    entries = WithEntry(entries, DescribeExpanded("Tovane.ex_", "new program"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], DescribeExpanded("Tovane.ex_", "new program"));
    EXPECT_EQ(entries[0].size, 11u);
    EXPECT_EQ(WithEntry(entries, DescribeExpanded("Other.da_", "")).size(), 3u);
}

TEST(Manifest, EachFileIsCheckedAgainstItsLine)
{
    const std::string program = std::string("\x7F"
                                            "ELF",
                                            4) +
                                std::string(3000, 'x') + "end";
    const std::string packed = szdd::Compress(program, 'e');
    const auto flipped = [&](std::size_t at, char bit) {
        std::string b = packed;
        b[at] = char(b[at] ^ bit);
        return b;
    };
    const std::vector<ManifestEntry> manifest = {DescribeExpanded("Tovane.ex_", program)};
    struct Case {
        const char* name;
        std::string file;     // the bytes of Tovane.ex_ ("" for none)
        const char* fileName; // asked for
        std::string problem;  // "" when sound
    } cases[] = {
        {"sound", packed, "Tovane.ex_", ""},
        {"a flipped magic bit", flipped(1, 0x02), "Tovane.ex_",
         "展開した大きさが" + std::to_string(packed.size()) + "バイトで、" + std::to_string(program.size()) +
             "バイトではありません"},
        {"a flipped literal byte", flipped(15, 0x01), "Tovane.ex_", "内容がSHA-256と合いません"},
        {"a flipped size in the header", flipped(10, 0x01), "Tovane.ex_", "展開できません"},
        {"cut short", packed.substr(0, packed.size() - 3), "Tovane.ex_", "展開できません"},
        {"missing", "", "Tovane.ex_", "読めません (No such file or directory)"},
        {"not in the manifest", packed, "Other.ex_", "Kelbrin.sha256に載っていません"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string source = dir.path() + "/";
        if (!c.file.empty()) {
            writeBytes(source + "Tovane.ex_", c.file);
            writeBytes(source + "Other.ex_", c.file);
        }
        const VerifiedFile v = ExpandVerified(source, c.fileName, manifest);
        if (c.problem.empty()) {
            EXPECT_FALSE(v.problem) << c.name << ": " << v.problem->reason;
            EXPECT_EQ(v.bytes, program) << c.name;
        } else {
            ASSERT_TRUE(v.problem) << c.name;
            EXPECT_EQ(v.problem->file, source + c.fileName) << c.name;
            EXPECT_EQ(v.problem->reason, c.problem) << c.name;
            EXPECT_TRUE(v.bytes.empty()) << c.name;
        }
    }
}

TEST(Manifest, ReadBesideTheCompressedFiles)
{
    TempDir dir;
    const std::string source = dir.path() + "/";
    ManifestRead none = ReadManifest(source);
    ASSERT_TRUE(none.problem);
    EXPECT_EQ(none.problem->file, source + "Kelbrin.sha256");
    writeBytes(source + "Kelbrin.sha256", ManifestText({DescribeExpanded("a_", "x")}));
    const ManifestRead read = ReadManifest(source);
    EXPECT_FALSE(read.problem);
    EXPECT_EQ(read.entries, std::vector<ManifestEntry>{DescribeExpanded("a_", "x")});
}
