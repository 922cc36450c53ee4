#include "foundation/accounttypes.h"
#include "foundation/sjis.h"

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }
} // namespace

// The one table: each type's code, name and whether the company's own
// account may be of it, in the order of the editors' lists; the lookups by
// name and by code agree with it, and a name or code outside it has none.
TEST(AccountTypes, TheTableAndItsLookups)
{
    struct Case {
        char code;
        const char16_t* name;
        bool company;
    };
    const Case cases[] = {
        {'1', u"普通", true},        {'2', u"当座", true},   {'3', u"納税準備", false},
        {'4', u"従業員預り", false}, {'9', u"その他", true},
    };
    ASSERT_EQ(AccountTypes().size(), std::size(cases));
    QStringList customer, company;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const AccountType& t = AccountTypes()[i];
        EXPECT_EQ(t.code, c.code);
        EXPECT_EQ(t.name, QString::fromUtf16(c.name));
        EXPECT_EQ(t.text, sj(c.name));
        EXPECT_EQ(t.company, c.company) << c.code;
        EXPECT_EQ(FindAccountType(sj(c.name)), &t);
        EXPECT_EQ(FindAccountType(c.code), &t);
        EXPECT_EQ(DataAccountTypeText(c.code), sj(c.name));
        EXPECT_EQ(DataAccountTypeCode(sj(c.name)), c.code);
        EXPECT_EQ(HeaderAccountTypeText(c.code), c.company ? sj(c.name) : std::string());
        EXPECT_EQ(HeaderAccountTypeCode(sj(c.name)), c.company ? c.code : '\0');
        customer.push_back(QString::fromUtf16(c.name));
        if (c.company)
            company.push_back(QString::fromUtf16(c.name));
    }
    EXPECT_EQ(AccountTypeNames(AccountOwner::Customer), customer);
    EXPECT_EQ(AccountTypeNames(AccountOwner::Company), company);
    EXPECT_EQ(AccountTypeText(atFutsu), sj(u"普通"));
    EXPECT_EQ(AccountTypeText(atTouza), sj(u"当座"));
    for (const char16_t* other : {u"", u"貯蓄", u"普通 ", u"ふつう"}) {
        EXPECT_EQ(FindAccountType(sj(other)), nullptr);
        EXPECT_EQ(DataAccountTypeCode(sj(other)), '\0');
    }
    for (char other : {'0', '5', '8', ' ', 'A', '\0'}) {
        EXPECT_EQ(FindAccountType(other), nullptr);
        EXPECT_TRUE(DataAccountTypeText(other).empty());
    }
}
