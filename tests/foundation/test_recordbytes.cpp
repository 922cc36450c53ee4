#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/mappedfile.h"
#include "foundation/recordbytes.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::WriteBytes;

namespace {

struct Visited {
    std::size_t number;
    std::string text;
    bool withFields;
    std::vector<std::string> fields;
};

std::vector<Visited> walk(std::string_view bytes, RecordBytesWalk& result)
{
    std::vector<Visited> out;
    std::string_view f[3];
    result = ForEachRecordInBytes(bytes, f, [&](std::size_t n, std::string_view text, bool split) {
        Visited v{n, std::string(text), split, {}};
        if (split)
            for (int i = 0; i < 3; ++i)
                v.fields.emplace_back(f[i]);
        out.push_back(std::move(v));
    });
    return out;
}

} // namespace

// Each record is handed over with its number and its text; one of exactly
// three fields each closed by CR LF also with its fields, as
// SplitFieldsInPlace splits them; any other without. The same wherever the
// record stands against the 64-byte blocks, and the walk ends after the last
// NUL whatever follows.
TEST(RecordBytes, RecordsAndTheirFieldsWhereverTheyStand)
{
    struct Case {
        const char* name;
        std::string record; // without its NUL
        bool withFields;
    };
    const Case cases[] = {
        {"three CR LF fields", "ab\r\ncd\r\nef\r\n", true},
        {"empty fields", "\r\n\r\n\r\n", true},
        {"two fields", "ab\r\ncd\r\n", false},
        {"four fields", "a\r\nb\r\nc\r\nd\r\n", false},
        {"a lone LF", "ab\ncd\r\nef\r\n", false},
        {"a lone CR", "ab\r\ncd\ref\r\n", false},
        {"CR CR LF", "ab\r\r\ncd\r\n", false},
        {"last field unended", "ab\r\ncd\r\nef", false},
        {"bytes after the third", "ab\r\ncd\r\nef\r\ng", false},
        {"empty record", "", false},
    };
    for (const Case& c : cases) {
        for (std::size_t lead = 0; lead < 140; ++lead) {
            // A record of `lead` bytes in one field before, so that the case
            // falls on every place of a block.
            const std::string before = std::string(lead, 'x') + "\r\n";
            const std::string bytes = before + '\0' + c.record + '\0' + "tail";
            RecordBytesWalk result;
            const std::vector<Visited> v = walk(bytes, result);
            ASSERT_EQ(v.size(), 2u) << c.name << " " << lead;
            EXPECT_EQ(result.records, 2u);
            EXPECT_EQ(result.end, bytes.size() - 4) << c.name << " " << lead;
            EXPECT_EQ(v[0].number, 1u);
            EXPECT_EQ(v[0].text, before);
            EXPECT_FALSE(v[0].withFields);
            EXPECT_EQ(v[1].number, 2u);
            EXPECT_EQ(v[1].text, c.record) << c.name;
            ASSERT_EQ(v[1].withFields, c.withFields) << c.name << " " << lead;
            if (c.withFields) {
                std::string_view split[3];
                ASSERT_EQ(SplitFieldsInPlace(c.record, 3, split), 3);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(v[1].fields[std::size_t(i)], split[i]) << c.name << " " << i;
            }
        }
    }
    RecordBytesWalk result;
    EXPECT_TRUE(walk("", result).empty());
    EXPECT_EQ(result.records, 0u);
    EXPECT_EQ(result.end, 0u);
    EXPECT_TRUE(walk("no NUL\r\n", result).empty());
    EXPECT_EQ(result.end, 0u);
}

// A file's bytes mapped: a missing file has none, an empty one none, a file
// its bytes; a folder where the file is expected is an input/output error.
TEST(MappedFile, BytesOfAFileOrTheReasonItHasNone)
{
    ProgramDir dir;
    EXPECT_TRUE(MappedFile(dir.path("missing")).bytes().empty());
    WriteBytes(dir.path("empty"), "");
    EXPECT_TRUE(MappedFile(dir.path("empty")).bytes().empty());
    const std::string bytes = std::string("a\r\n\0", 4) + std::string(100000, 'b');
    WriteBytes(dir.path("file"), bytes);
    EXPECT_EQ(MappedFile(dir.path("file")).bytes(), bytes);
    std::filesystem::create_directory(dir.path("folder"));
    EXPECT_THROW(MappedFile{dir.path("folder")}, EInOutError);
}
