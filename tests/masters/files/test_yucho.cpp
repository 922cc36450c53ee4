// Japan Post Bank 記号・番号 into bank, branch, type and account. The accepted
// lengths of 番号:
// - 記号 "1…" (通常貯金): 2 to 8 digits, the last one "1"; the last digit is
//   dropped, so one digit would leave no account number.
// - 記号 "0…" (振替口座): 1 to 7 digits, all of them the account number.
// 記号 is always five digits.
#include "masters/files/yucho.h"

#include "foundation/sjis.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelbrin;

namespace {

// The converted account is compared as Shift-JIS bytes, so expected texts written as UTF-16
// literals go through this first.
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

// A few branches of bank 9900 as the shipped table names them.
std::optional<std::string> branches(std::string_view code)
{
    // The transparent comparator std::less<> lets find() take the string_view as it is, without
    // building a std::string for the lookup. Code 028 is left out on purpose: the case with 記号
    // 10280 needs a branch that cannot be found.
    static const std::map<std::string, std::string, std::less<>> names = {
        {"018", sj(u"ｾﾞﾛｲﾁﾊﾁ")}, {"019", sj(u"ｾﾞﾛｲﾁｷﾕｳ")}, {"408", sj(u"ﾖﾝｾﾞﾛﾊﾁ")}, {"999", sj(u"ｷﾕｳｷﾕｳｷﾕｳ")}};
    const auto it = names.find(code);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

} // namespace

TEST(Yucho, ConversionCases)
{
    // One row serves both outcomes. An accepted row fills the four account columns and leaves the
    // message empty; a refused row has nullptr in those four and fills the field and message.
    struct Case {
        const char* name;
        const char* kigou;
        const char* bangou;
        // Filled: branch code, branch name, type, account; refused: the field and the message.
        const char* shitenCode;
        // This pointer alone decides which half of the loop runs: non-null means the conversion
        // must succeed, null means it must be refused.
        const char16_t* shiten;
        const char16_t* shubetsu;
        const char* account;
        // Accepted rows carry K here just to fill the column; the loop does not compare the field
        // for them.
        YuchoField field;
        const char16_t* message;
    };
    const YuchoField K = YuchoField::Kigou, B = YuchoField::Bangou;
    // The expected branch code is the second and third digits of 記号 followed by 8 for 通常 or 9 for
    // 振替: 14080 gives 40 and 8, so 408, and 00190 gives 01 and 9, so 019. The account is padded
    // with zeros on the left to seven digits: 123451 loses its last 1 and becomes 0012345.
    const Case cases[] = {
        {"通常, 8 digits", "10180", "12345671", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通", "1234567", K, u""},
        {"通常, shorter 番号 padded", "14080", "123451", "408", u"ﾖﾝｾﾞﾛﾊﾁ", u"普通", "0012345", K, u""},
        {"通常, shortest 番号", "10180", "21", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通", "0000002", K, u""},
        {"通常, the 4th and 5th digit play no part", "10199", "99999991", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通", "9999999", K, u""},
        {"振替, 7 digits", "00190", "1234567", "019", u"ｾﾞﾛｲﾁｷﾕｳ", u"当座", "1234567", K, u""},
        {"振替, short 番号 padded", "09990", "42", "999", u"ｷﾕｳｷﾕｳｷﾕｳ", u"当座", "0000042", K, u""},
        {"振替, one digit", "00120", "5", "019", u"ｾﾞﾛｲﾁｷﾕｳ", u"当座", "0000005", K, u""},
        {"通常, wrong last digit", "10180", "12345678", nullptr, nullptr, nullptr, nullptr, B,
         u"通常貯金の番号は最後の数字が「1」です。番号を確かめてください"},
        {"通常, 9 digits", "10180", "123456781", nullptr, nullptr, nullptr, nullptr, B,
         u"通常貯金の番号は数字2～8桁で入力してください"},
        {"通常, 1 digit leaves no account", "10180", "1", nullptr, nullptr, nullptr, nullptr, B,
         u"通常貯金の番号は数字2～8桁で入力してください"},
        {"振替, 8 digits", "00190", "12345678", nullptr, nullptr, nullptr, nullptr, B,
         u"振替口座の番号は数字7桁以内で入力してください"},
        {"記号 starting with 2", "20180", "12345671", nullptr, nullptr, nullptr, nullptr, K,
         u"記号は「1」（通常貯金）か「0」（振替口座）で始まります。記号を確かめてください"},
        {"branch not in the table", "10280", "12345671", nullptr, nullptr, nullptr, nullptr, K,
         u"ゆうちょ銀行の支店ｺｰﾄﾞ028が銀行ｺｰﾄﾞ表にありません"},
        {"記号 of 4 digits", "1018", "12345671", nullptr, nullptr, nullptr, nullptr, K, u"記号は数字5桁で入力してください"},
        {"記号 of 6 digits", "101800", "12345671", nullptr, nullptr, nullptr, nullptr, K,
         u"記号は数字5桁で入力してください"},
        {"記号 with a letter", "1018A", "12345671", nullptr, nullptr, nullptr, nullptr, K,
         u"記号は数字5桁で入力してください"},
        {"記号 with a hyphen", "1-180", "12345671", nullptr, nullptr, nullptr, nullptr, K,
         u"記号は数字5桁で入力してください"},
        {"empty 記号", "", "12345671", nullptr, nullptr, nullptr, nullptr, K, u"記号を入力してください"},
        {"empty 番号", "10180", "", nullptr, nullptr, nullptr, nullptr, B, u"番号を入力してください"},
        {"番号 with a blank", "10180", "1234 671", nullptr, nullptr, nullptr, nullptr, B,
         u"番号は数字で入力してください"},
        {"番号 in full-width digits (bytes)", "10180", "\x82\x50\x82\x51", nullptr, nullptr, nullptr, nullptr, B,
         u"番号は数字で入力してください"},
    };
    for (const Case& c : cases) {
        const YuchoConversion got = ConvertYucho(c.kigou, c.bangou, branches);
        if (c.shiten) {
            // ASSERT rather than EXPECT, because the next check dereferences the optional. A
            // failure here ends the test, so the rows after it are not run.
            ASSERT_TRUE(got.account) << c.name << ": " << got.message.toStdString();
            EXPECT_EQ(*got.account, (YuchoAccount{sj(u"ﾕｳﾁﾖ"), "9900", sj(c.shiten), c.shitenCode, sj(c.shubetsu),
                                                  c.account}))
                << c.name;
            EXPECT_TRUE(got.message.isEmpty()) << c.name;
        } else {
            EXPECT_FALSE(got.account) << c.name;
            // The field tells which of the two inputs is to blame, so it is checked apart from the
            // wording of the message.
            EXPECT_EQ(got.field, c.field) << c.name;
            EXPECT_EQ(got.message, QString::fromUtf16(c.message)) << c.name;
        }
    }
}

TEST(Yucho, WithoutATableEveryBranchIsMissing)
{
    // The same pair converts in the first case above, so the null lookup is the sole reason for
    // the refusal. It must give the ordinary message for a missing branch, with the code 018
    // already worked out.
    const YuchoConversion got = ConvertYucho("10180", "12345671", nullptr);
    EXPECT_FALSE(got.account);
    EXPECT_EQ(got.message, QStringLiteral("ゆうちょ銀行の支店ｺｰﾄﾞ018が銀行ｺｰﾄﾞ表にありません"));
}
