/*
 * Checks the CSV writer and reader against each other and against fixed bytes, together with the
 * Japanese messages given when a text is refused. Fields are CP932 bytes on both sides:
 * AppendCsvRecord builds the text in CP932, EncodeCsv turns it into the chosen encoding, and
 * ReadCsv brings such bytes back to CP932 fields, with the line each record starts on. Refusals
 * come as ECsvError, whose line counts from 1.
 */
#include "foundation/csv.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using namespace std::string_literals;

namespace {

// Both helpers start from a UTF-16 literal, so the bytes do not hang on the compiler's character
// set for plain strings: 普 is 95 81 from sj and E6 99 AE from u8.
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }
std::string u8(const char16_t* s) { return QString::fromUtf16(s).toStdString(); }

std::string Record(const std::vector<std::string_view>& fields)
{
    std::string out;
    AppendCsvRecord(out, fields);
    return out;
}

std::vector<std::vector<std::string>> Fields(const std::vector<CsvRecord>& records)
{
    std::vector<std::vector<std::string>> out;
    for (const CsvRecord& r : records)
        out.push_back(r.fields);
    return out;
}

// The line and message of the reader's error, or an empty message when it read.
std::pair<std::size_t, QString> ErrorOf(std::string_view bytes, CsvEncoding encoding)
{
    try {
        ReadCsv(bytes, encoding);
    } catch (const ECsvError& e) {
        return {e.line(), e.message()};
    }
    return {0, QString()};
}

} // namespace

TEST(Csv, WriterQuotesOnlyWhereNeeded)
{
    struct Case {
        std::vector<std::string_view> fields;
        std::string expected;
    };
    // The cases hold string_views into these three strings, which must therefore outlive the
    // table. None needs quotes: 表 ends in the byte of an ASCII backslash, and the kana have a
    // space only inside.
    const std::string kanji = sj(u"普通"); // 0x95 0x81 0x92 0xCA
    const std::string kana = sj(u"ﾔﾏﾀﾞ ﾀﾛｳ");
    const std::string table = sj(u"表"); // trail byte 0x5C
    const Case cases[] = {
        {{"a", "b", ""}, "a,b,\r\n"},
        {{""}, "\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},
        {{"lf\nonly"}, "\"lf\nonly\"\r\n"},
        {{" lead"}, "\" lead\"\r\n"},
        {{"trail "}, "\"trail \"\r\n"},
        {{"in side"}, "in side\r\n"},
        {{kanji, kana, table}, kanji + "," + kana + "," + table + "\r\n"},
    };
    for (const Case& c : cases) {
        const std::string got = Record(c.fields);
        EXPECT_EQ(got, c.expected) << c.expected;
    }
}

// Covers the fields that need quotes, a lone CR among them, and the rows that are easy to lose:
// one empty field is written as an empty line and reads back as one empty field, two are written
// as a single comma.
TEST(Csv, WhatTheWriterWritesTheReaderReadsBack)
{
    const std::vector<std::vector<std::string>> table = {
        {"#1", "A1", sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"), sj(u"普通"), "1234567", "", sj(u"表示")},
        {"a,b", "say \"hi\"", "two\r\nlines", "lf\nonly", "cr\ronly", " lead", "trail ", ""},
        {""},
        {"", ""},
        {"\"", ",", "\"\""},
    };
    std::string cp932;
    for (const auto& row : table)
        AppendCsvRecord(cp932, std::vector<std::string_view>(row.begin(), row.end()));
    for (CsvEncoding encoding : {CsvEncoding::ShiftJis, CsvEncoding::Utf8, CsvEncoding::Utf8WithBom}) {
        const std::string bytes = EncodeCsv(cp932, encoding);
        EXPECT_EQ(Fields(ReadCsv(bytes, encoding)), table) << int(encoding);
    }
    EXPECT_EQ(EncodeCsv(cp932, CsvEncoding::ShiftJis), cp932);
    EXPECT_EQ(EncodeCsv(sj(u"普通,ｱ\r\n"), CsvEncoding::Utf8), u8(u"普通,ｱ\r\n"));
    EXPECT_EQ(EncodeCsv(sj(u"普通\r\n"), CsvEncoding::Utf8WithBom), "\xEF\xBB\xBF" + u8(u"普通\r\n"));
}

TEST(Csv, ReaderCases)
{
    struct Case {
        const char* name;
        std::string bytes;
        CsvEncoding encoding;
        std::vector<std::vector<std::string>> fields;
        std::vector<std::size_t> lines;
    };
    const Case cases[] = {
        {"empty text", "", CsvEncoding::ShiftJis, {}, {}},
        {"CR LF", "a,b\r\nc,d\r\n", CsvEncoding::ShiftJis, {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"LF", "a,b\nc,d\n", CsvEncoding::ShiftJis, {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"CR", "a,b\rc,d\r", CsvEncoding::ShiftJis, {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"no final line end", "a,b\r\nc,d", CsvEncoding::ShiftJis, {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"empty fields", ",,\r\n", CsvEncoding::ShiftJis, {{"", "", ""}}, {1}},
        {"empty line", "a\r\n\r\nb\r\n", CsvEncoding::ShiftJis, {{"a"}, {""}, {"b"}}, {1, 2, 3}},
        {"quoted comma and quote",
         "\"a,b\",\"say \"\"hi\"\"\"\r\n",
         CsvEncoding::ShiftJis,
         {{"a,b", "say \"hi\""}},
         {1}},
        {"line breaks in quotes count as lines",
         "\"x\r\ny\nz\",1\r\nnext\r\n",
         CsvEncoding::ShiftJis,
         {{"x\r\ny\nz", "1"}, {"next"}},
         {1, 4}},
        {"quoted empty and last", "\"\",\"\"", CsvEncoding::ShiftJis, {{"", ""}}, {1}},
        {"spaces kept", " a , b \r\n", CsvEncoding::ShiftJis, {{" a ", " b "}}, {1}},
        {"Shift-JIS", sj(u"普通,ﾔﾏﾀﾞ,表\r\n"), CsvEncoding::ShiftJis, {{sj(u"普通"), sj(u"ﾔﾏﾀﾞ"), sj(u"表")}}, {1}},
        {"UTF-8", u8(u"普通,ﾔﾏﾀﾞ\r\n"), CsvEncoding::Utf8, {{sj(u"普通"), sj(u"ﾔﾏﾀﾞ")}}, {1}},
        {"UTF-8 with BOM chosen as UTF-8",
         "\xEF\xBB\xBF" + u8(u"普通,1\r\n"),
         CsvEncoding::Utf8,
         {{sj(u"普通"), "1"}},
         {1}},
        {"UTF-8 without BOM chosen with BOM", u8(u"普通,1"), CsvEncoding::Utf8WithBom, {{sj(u"普通"), "1"}}, {1}},
        {"ASCII in either", "A,1\r\n", CsvEncoding::Utf8, {{"A", "1"}}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<CsvRecord> records;
        // A refusal is reported under the case's name and skips the comparisons, which would only
        // repeat it; the later cases still run.
        try {
            records = ReadCsv(c.bytes, c.encoding);
        } catch (const ECsvError& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            continue;
        }
        EXPECT_EQ(Fields(records), c.fields) << c.name;
        std::vector<std::size_t> lines;
        for (const CsvRecord& r : records)
            lines.push_back(r.line);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(Csv, TextNotInTheChosenEncodingIsRefusedNamingItsLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        CsvEncoding encoding;
        std::size_t line;
        QString message;
    };
    const QString notUtf8 = QStringLiteral("にUTF-8の文字として読めないバイトがあります。"
                                           "Shift-JISのファイルなら、文字コードに「Shift-JIS」を選んでください。");
    const QString isUtf8 = QStringLiteral(
        "にUTF-8の文字があります。このファイルはUTF-8で書かれています。文字コードに「UTF-8」を選んでください。");
    const QString notSjis = QStringLiteral("にShift-JISの文字として読めないバイトがあります。"
                                           "ファイルの文字コードを確かめて、選び直してください。");
    // The s suffix on the NUL case keeps the bytes from the NUL on; a plain literal would become a
    // string that ends at B. The BOM literal is split before A, which would otherwise be read as
    // another hex digit of \xBF.
    const Case cases[] = {
        {"Shift-JIS read as UTF-8", "A,1\r\nB,2\r\n" + sj(u"ﾔﾏﾀﾞ ﾀﾛｳ,普通") + "\r\n", CsvEncoding::Utf8, 3, notUtf8},
        {"Shift-JIS kanji read as UTF-8 with BOM", "\"x\ny\"\r\n" + sj(u"普通"), CsvEncoding::Utf8WithBom, 3, notUtf8},
        {"UTF-8 read as Shift-JIS", "A,1\r\n" + u8(u"ﾔﾏﾀﾞ,普通") + "\r\n", CsvEncoding::ShiftJis, 2, isUtf8},
        {"UTF-8 with BOM read as Shift-JIS",
         "\xEF\xBB\xBF"
         "A,1\r\n",
         CsvEncoding::ShiftJis, 1,
         QStringLiteral("はUTF-8の印（BOM）で始まっています。このファイルはUTF-8で書かれています。"
                        "文字コードに「UTF-8」を選んでください。")},
        {"lead byte at the end", "A\r\nB\x82", CsvEncoding::ShiftJis, 2, notSjis},
        {"lead byte before a line end", "A\x82\r\nB", CsvEncoding::ShiftJis, 1, notSjis},
        {"byte CP932 does not define", "A\nB\n\xFF", CsvEncoding::ShiftJis, 3, notSjis},
        {"overlong UTF-8", "A\r\n\xC0\xAF", CsvEncoding::Utf8, 2, notUtf8},
        {"UTF-8 surrogate", "\xED\xA0\x80", CsvEncoding::Utf8, 1, notUtf8},
        {"cut UTF-8",
         "A\r"
         "\xE6\x99",
         CsvEncoding::Utf8, 2, notUtf8},
        {"character Shift-JIS cannot hold", "A\n" + u8(u"ok,🙂"), CsvEncoding::Utf8, 2,
         QStringLiteral("の「🙂」(U+1F642) はShift-JISで扱えない文字のため読み込めません。")},
        {"NUL byte", "A\r\nB\0C"s, CsvEncoding::ShiftJis, 2,
         QStringLiteral("に文字でないバイト（NUL）があります。CSVファイルを選んだか確かめてください。")},
    };
    for (const Case& c : cases) {
        const auto [line, message] = ErrorOf(c.bytes, c.encoding);
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(message, QStringLiteral("CSVファイルの%1行目").arg(c.line) + c.message) << c.name;
    }
}

// An unclosed quote is named by the line where it opens, 2, although the field runs on to the end
// of the text. Text after a closing quote is named by its own line, 3, although the record began
// on 2.
TEST(Csv, QuotesOutOfPlaceAreRefusedNamingTheirLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t line;
        QString tail;
    };
    const Case cases[] = {
        {"quote never closed", "a\r\nb,\"open\r\nmore\r\n", 2,
         QStringLiteral("で始まる「\"」が閉じられていません。項目を囲む「\"」を確かめてください。")},
        {"text after the closing quote", "a\r\n\"x\ny\"z,1\r\n", 3,
         QStringLiteral(
             "で、「\"」で閉じた項目の後に「,」でない文字があります。項目の中の「\"」は2つ重ねてください。")},
        {"quote inside an unquoted field", "a\r\nb\r\n12\"3\r\n", 3,
         QStringLiteral(
             "で、「\"」で囲まない項目の中に「\"」があります。項目を「\"」で囲み、中の「\"」は2つ重ねてください。")},
    };
    for (const Case& c : cases) {
        const auto [line, message] = ErrorOf(c.bytes, CsvEncoding::ShiftJis);
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(message, QStringLiteral("CSVファイルの%1行目").arg(c.line) + c.tail) << c.name;
    }
}

TEST(Csv, RecordsBeforeAQuoteErrorAreHandedOutAndTheCallerCanStop)
{
    std::vector<std::size_t> seen;
    EXPECT_THROW(ReadCsv("a\r\nb\r\n\"c", CsvEncoding::ShiftJis, [&](const CsvRecord& r) { seen.push_back(r.line); }),
                 ECsvError);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
    seen.clear();
    // A type unrelated to ECsvError shows that what the callback throws comes out of ReadCsv as it
    // is, and that the third record is then not handed out.
    struct Stop { };
    EXPECT_THROW(ReadCsv("a\nb\nc\n", CsvEncoding::ShiftJis,
                         [&](const CsvRecord& r) {
                             seen.push_back(r.line);
                             if (seen.size() == 2)
                                 throw Stop{};
                         }),
                 Stop);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
}

// EncodeCsv passes Shift-JIS through untouched, bad bytes included, but refuses to make UTF-8 from
// them rather than put in a replacement character. The line is 3 because the break inside the
// quotes counts.
TEST(Csv, BytesThatAreNoCp932CharacterHaveNoUtf8FormAndAreNotReplaced)
{
    const std::string text = "a,b\r\n\"x\ny\",\x82\r\n"; // a lead byte without its second byte, line 3
    EXPECT_EQ(EncodeCsv(text, CsvEncoding::ShiftJis), text);
    for (CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::Utf8WithBom}) {
        try {
            EncodeCsv(text, encoding);
            ADD_FAILURE() << "encoded " << int(encoding);
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.line(), 3u);
            EXPECT_EQ(
                e.message(),
                QStringLiteral("CSVファイルの3行目にShift-JISの文字でないバイトがあるため、UTF-8では書き出せません。"
                               "文字コードに「Shift-JIS」を選ぶと、そのまま書き出せます。"));
        }
    }
}
