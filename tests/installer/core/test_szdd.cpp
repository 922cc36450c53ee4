// The compressed files: our expander against files of Debian's mscompress,
// our compressor against Debian's msexpand, and broken streams refused.
#include "installer/core/szdd.h"
#include "tempdir.h"
#include "tooling.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kelbrin;
using namespace kelbrin::test;

namespace {

std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Text of words and numbers, like a program's strings and data files.
std::string wordText(std::size_t n, unsigned seed)
{
    static const char* words[] = {"Kelbrin", "口座振替", "Custom", "dat", "0123",   "  ",
                                  "\r\n",    "\0\0\0",   "Tovane", "の",  "ｲﾝｽﾄｰﾙ", "bank"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % std::size(words)];
        s += std::to_string(rng() % 1000);
    }
    s.resize(n);
    return s;
}

struct Case {
    const char* name;
    std::string bytes;
};

std::vector<Case> cases()
{
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"short text", "hello hello hello world\n"},
        {"spaces the ring starts with", std::string(5000, ' ')},
        {"spaces then text", std::string(20, ' ') + "abc" + std::string(40, ' ')},
        {"one run", std::string(70000, 'a')},
        {"block of 2049", wordText(2049, 1)},
        {"random bytes", randomBytes(100000, 2)},
        {"words", wordText(300000, 3)},
        {"repeat beyond the ring",
         [] {
             std::string unit = randomBytes(4095, 4);
             return unit + unit + unit + randomBytes(10, 5) + unit;
         }()},
    };
}

class SzddTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveTool("mscompress") || !haveTool("msexpand"))
            GTEST_FAIL() << "mscompress and msexpand are needed (Debian package mscompress; ./build.sh installs it)";
    }
    TempDir dir;
};

} // namespace

TEST_F(SzddTools, FilesOfMscompressExpandByteIdentical)
{
    int index = 0;
    for (const Case& c : cases()) {
        ++index;
        // Debian's mscompress writes wrong bytes for files under 16 bytes
        // (its msexpand then gives them back wrong as well): nothing to compare.
        if (c.bytes.size() < 16)
            continue;
        const std::string plain = dir.file("in" + std::to_string(index) + ".bin");
        writeBytes(plain, c.bytes);
        ASSERT_EQ(runShell("mscompress " + shellQuote(plain)), 0) << c.name;
        const std::string packed = readBytes(plain + "_");
        ASSERT_TRUE(szdd::IsCompressed(packed)) << c.name;
        try {
            EXPECT_EQ(szdd::Expand(packed), c.bytes) << c.name;
        } catch (const szdd::ESzddError& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
        }
    }
}

TEST_F(SzddTools, OurFilesExpandByteIdenticalWithMsexpand)
{
    for (const Case& c : cases()) {
        const std::string packed = dir.file("out.bi_");
        const std::string expanded = dir.file("expanded.bin");
        const std::string ours = szdd::Compress(c.bytes, 'n');
        writeBytes(packed, ours);
        ASSERT_EQ(runShell("msexpand < " + shellQuote(packed) + " > " + shellQuote(expanded)), 0) << c.name;
        EXPECT_EQ(readBytes(expanded), c.bytes) << c.name;
        EXPECT_EQ(szdd::Expand(ours), c.bytes) << c.name;
    }
}

TEST(Szdd, HeaderHoldsModeLastCharacterAndSize)
{
    const std::string packed = szdd::Compress(std::string(300, 'z'), 'e');
    ASSERT_GE(packed.size(), szdd::kHeaderSize);
    EXPECT_EQ(packed.substr(0, 8), std::string("SZDD\x88\xF0\x27\x33", 8));
    EXPECT_EQ(packed[8], 'A');
    EXPECT_EQ(packed[9], 'e');
    EXPECT_EQ(packed.substr(10, 4), std::string("\x2C\x01\x00\x00", 4));
    EXPECT_LT(packed.size(), 60u); // a run is matched, not copied
}

TEST(Szdd, BytesWithoutTheMagicAreNotCompressed)
{
    for (const char* s : {"", "SZDD", "SZDD\x88\xF0\x27", "MZ\x90\x00 program", "szdd\x88\xF0\x27\x33"})
        EXPECT_FALSE(szdd::IsCompressed(s)) << s;
}

TEST(Szdd, EveryCutOfAStreamIsRefused)
{
    const std::string plain = wordText(5000, 7);
    const std::string packed = szdd::Compress(plain, 't');
    // Every prefix short of the whole stream either ends inside an item or
    // makes fewer bytes than the header says.
    for (std::size_t cut = 8; cut < packed.size(); ++cut)
        EXPECT_THROW(szdd::Expand(packed.substr(0, cut)), szdd::ESzddError) << "cut at " << cut;
    EXPECT_EQ(szdd::Expand(packed), plain);
}

TEST(Szdd, InconsistentStreamsAreRefused)
{
    const std::string plain = "abcabcabcabcabcabc and more text";
    const std::string good = szdd::Compress(plain, 't');
    auto withSize = [&](std::uint32_t size) {
        std::string s = good;
        for (int k = 0; k < 4; ++k)
            s[10 + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
        return s;
    };
    struct Bad {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"size one less than the stream makes", withSize(std::uint32_t(plain.size() - 1))},
        {"size one more than the stream makes", withSize(std::uint32_t(plain.size() + 1))},
        {"size of 4 GiB - 1", withSize(0xFFFFFFFFu)},
        {"mode other than A",
         [&] {
             std::string s = good;
             s[8] = 'B';
             return s;
         }()},
        {"trailing item after the end", good + std::string("\x01x", 2)},
        {"match cut after its first byte", std::string("SZDD\x88\xF0\x27\x33"
                                                       "A\0\x03\0\0\0"
                                                       "\x00\xF0",
                                                       16)},
    };
    for (const Bad& b : bad)
        EXPECT_THROW(szdd::Expand(b.bytes), szdd::ESzddError) << b.name;
}

TEST(Szdd, MatchesReadTheRingAsPreFilledWithSpaces)
{
    // A match at ring position 0 before anything was written reads the
    // spaces the ring starts with; one at 4080 reads the first byte written.
    const std::string stream = std::string("SZDD\x88\xF0\x27\x33"
                                           "A\0\x08\0\0\0",
                                           14) +
                               std::string("\x01"
                                           "a"
                                           "\x00\x00"
                                           "\xF0\xF1",
                                           6);
    EXPECT_EQ(szdd::Expand(stream), "a   a   ");
}
