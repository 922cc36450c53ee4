// Japan Post Bank 記号・番号 into bank, branch, type and account. The accepted
// lengths of 番号:
// - 記号 "1…" (通常貯金): 2 to 8 digits, the last one "1"; the last digit is
//   dropped, so one digit would leave no account number.
// - 記号 "0…" (振替口座): 1 to 6 digits, all of them the account number.
// 記号 is always five digits, its 4th the check digit of 記号 and 番号: one
// that disagrees still converts, and says so.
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
    static const std::map<std::string, std::string, std::less<>> names = {
        {"018", sj(u"ｾﾞﾛｲﾁﾊﾁ")}, {"019", sj(u"ｾﾞﾛｲﾁｷﾕｳ")}, {"059", sj(u"ｾﾞﾛｺﾞｷﾕｳ")},
        {"408", sj(u"ﾖﾝｾﾞﾛﾊﾁ")}, {"518", sj(u"ｺﾞｲﾁﾊﾁ")},   {"999", sj(u"ｷﾕｳｷﾕｳｷﾕｳ")}};
    const auto it = names.find(code);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

} // namespace

TEST(Yucho, ConversionCases)
{
    struct Case {
        const char* name;
        const char* kigou;
        const char* bangou;
        // Filled: branch code, branch name, type, account and whether the
        // check digit agrees; refused: the field and the message.
        const char* shitenCode;
        const char16_t* shiten;
        const char16_t* shubetsu;
        const char* account;
        bool agrees;
        YuchoField field;
        const char16_t* message;
    };
    const YuchoField K = YuchoField::Kigou, B = YuchoField::Bangou;
    const bool agrees = true, disagrees = false, none = false;
    const Case cases[] = {
        // The accounts of the debit forms of four customers.
        {"通常 14030", "14030", "12345671", "408", u"ﾖﾝｾﾞﾛﾊﾁ", u"普通", "1234567", agrees, K, u""},
        {"通常 15150", "15150", "21111111", "518", u"ｺﾞｲﾁﾊﾁ", u"普通", "2111111", agrees, K, u""},
        {"振替 00580", "00580", "654321", "059", u"ｾﾞﾛｺﾞｷﾕｳ", u"当座", "0654321", agrees, K, u""},
        {"振替 00160", "00160", "100001", "019", u"ｾﾞﾛｲﾁｷﾕｳ", u"当座", "0100001", agrees, K, u""},
        {"通常, 8 digits", "10130", "12345671", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通", "1234567", agrees, K, u""},
        {"通常, a check digit that disagrees still converts", "10180", "12345671", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通",
         "1234567", disagrees, K, u""},
        {"通常, shorter 番号 padded", "14070", "123451", "408", u"ﾖﾝｾﾞﾛﾊﾁ", u"普通", "0012345", agrees, K, u""},
        {"通常, shortest 番号", "10180", "21", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通", "0000002", agrees, K, u""},
        {"通常, the 5th digit plays no part in the branch", "10109", "99999991", "018", u"ｾﾞﾛｲﾁﾊﾁ", u"普通", "9999999",
         agrees, K, u""},
        {"振替, 6 digits", "00110", "123456", "019", u"ｾﾞﾛｲﾁｷﾕｳ", u"当座", "0123456", agrees, K, u""},
        {"振替, short 番号 padded", "09960", "42", "999", u"ｷﾕｳｷﾕｳｷﾕｳ", u"当座", "0000042", agrees, K, u""},
        {"振替, one digit", "00170", "5", "019", u"ｾﾞﾛｲﾁｷﾕｳ", u"当座", "0000005", agrees, K, u""},
        {"振替, a check digit that disagrees", "00190", "5", "019", u"ｾﾞﾛｲﾁｷﾕｳ", u"当座", "0000005", disagrees, K, u""},
        {"通常, wrong last digit", "10180", "12345678", nullptr, nullptr, nullptr, nullptr, none, B,
         u"通常貯金の番号は最後の数字が「1」です。番号を確かめてください"},
        {"通常, 9 digits", "10180", "123456781", nullptr, nullptr, nullptr, nullptr, none, B,
         u"通常貯金の番号は数字2～8桁で入力してください"},
        {"通常, 1 digit leaves no account", "10180", "1", nullptr, nullptr, nullptr, nullptr, none, B,
         u"通常貯金の番号は数字2～8桁で入力してください"},
        {"振替, 7 digits", "00190", "1234567", nullptr, nullptr, nullptr, nullptr, none, B,
         u"振替口座の番号は数字6桁以内で入力してください"},
        {"振替, its own check digit typed before 番号", "00160", "0100001", nullptr, nullptr, nullptr, nullptr, none, B,
         u"振替口座の番号は数字6桁以内で入力してください"},
        {"振替, 8 digits", "00190", "12345678", nullptr, nullptr, nullptr, nullptr, none, B,
         u"振替口座の番号は数字6桁以内で入力してください"},
        {"記号 starting with 2", "20180", "12345671", nullptr, nullptr, nullptr, nullptr, none, K,
         u"記号は「1」（通常貯金）か「0」（振替口座）で始まります。記号を確かめてください"},
        {"branch not in the table", "10280", "12345671", nullptr, nullptr, nullptr, nullptr, none, K,
         u"ゆうちょ銀行の支店ｺｰﾄﾞ028が銀行ｺｰﾄﾞ表にありません"},
        {"記号 of 4 digits", "1018", "12345671", nullptr, nullptr, nullptr, nullptr, none, K,
         u"記号は数字5桁で入力してください"},
        {"記号 of 6 digits", "101800", "12345671", nullptr, nullptr, nullptr, nullptr, none, K,
         u"記号は数字5桁で入力してください"},
        {"記号 with a letter", "1018A", "12345671", nullptr, nullptr, nullptr, nullptr, none, K,
         u"記号は数字5桁で入力してください"},
        {"記号 with a hyphen", "1-180", "12345671", nullptr, nullptr, nullptr, nullptr, none, K,
         u"記号は数字5桁で入力してください"},
        {"empty 記号", "", "12345671", nullptr, nullptr, nullptr, nullptr, none, K, u"記号を入力してください"},
        {"empty 番号", "10180", "", nullptr, nullptr, nullptr, nullptr, none, B, u"番号を入力してください"},
        {"番号 with a blank", "10180", "1234 671", nullptr, nullptr, nullptr, nullptr, none, B,
         u"番号は数字で入力してください"},
        {"番号 in full-width digits (bytes)", "10180", "\x82\x50\x82\x51", nullptr, nullptr, nullptr, nullptr, none, B,
         u"番号は数字で入力してください"},
    };
    for (const Case& c : cases) {
        const YuchoConversion got = ConvertYucho(c.kigou, c.bangou, branches);
        if (c.shiten) {
            ASSERT_TRUE(got.account) << c.name << ": " << got.message.toStdString();
            EXPECT_EQ(*got.account,
                      (YuchoAccount{sj(u"ﾕｳﾁﾖ"), "9900", sj(c.shiten), c.shitenCode, sj(c.shubetsu), c.account}))
                << c.name;
            EXPECT_TRUE(got.message.isEmpty()) << c.name;
            EXPECT_EQ(got.checkDigitAgrees, c.agrees) << c.name;
        } else {
            EXPECT_FALSE(got.account) << c.name;
            EXPECT_EQ(got.field, c.field) << c.name;
            EXPECT_EQ(got.message, QString::fromUtf16(c.message)) << c.name;
        }
    }
}

TEST(Yucho, CheckDigit)
{
    struct Case {
        const char* kigou;
        const char* bangou;
        int digit;
    };
    const Case cases[] = {{"14030", "12345671", 3},
                          {"15150", "21111111", 5},
                          {"00580", "654321", 8},
                          {"00160", "100001", 6},
                          // The 4th digit of 記号 plays no part; 番号 counts right-aligned to 8.
                          {"14090", "12345671", 3},
                          {"00160", "00100001", 6},
                          // 0 + 3 × 9 + 2 × 9 (counts 9) + 0 … + 1 × 9 = 45: a weight of 3 counts whole.
                          {"09900", "9", 5},
                          // Input that is no 記号・番号.
                          {"1403", "12345671", -1},
                          {"14030", "", -1},
                          {"14030", "123456781", -1},
                          {"1403A", "12345671", -1},
                          {"14030", "1234567x", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(YuchoCheckDigit(c.kigou, c.bangou), c.digit) << c.kigou << " " << c.bangou;
}

// Whatever single digit of 記号 or 番号 is typed wrong, the check digit
// disagrees: the question comes for every such slip.
TEST(Yucho, EverySingleMistypedDigitDisagrees)
{
    const std::pair<std::string, std::string> accounts[] = {
        {"14030", "12345671"}, {"15150", "21111111"}, {"00580", "654321"}, {"00160", "100001"}};
    for (const auto& [kigou, bangou] : accounts) {
        ASSERT_EQ(YuchoCheckDigit(kigou, bangou), kigou[3] - '0') << kigou;
        for (int part = 0; part < 2; ++part) {
            const std::string& typed = part == 0 ? kigou : bangou;
            for (std::size_t at = 0; at < typed.size(); ++at) {
                for (char d = '0'; d <= '9'; ++d) {
                    if (d == typed[at])
                        continue;
                    std::string k = kigou, b = bangou;
                    (part == 0 ? k : b)[at] = d;
                    EXPECT_NE(YuchoCheckDigit(k, b), k[3] - '0') << k << " " << b;
                }
            }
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
