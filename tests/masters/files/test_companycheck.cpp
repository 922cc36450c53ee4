// The search for the company slot that holds a request set's data.
#include "masters/files/companycheck.h"

#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

// The code and floppy name are the only inputs; the other text is fixed Shift-JIS bytes, so two
// records built here differ only where the caller makes them differ.
CompanyRecord slot(const char* code, const char* file)
{
    CompanyRecord r;
    r.IraiCode = code;
    r.IraiName = "\xB6)\xC3\xBD\xC4"; // ｶ)ﾃｽﾄ
    r.Bank = "\xD0\xC2\xCB\xDE\xBC";  // ﾐﾂﾋﾞｼ
    r.Shiten = "\xBC\xDD\xBC\xDE\xD5\xB8";
    r.Shubetsu = "\x93\x96\x8D\xC0"; // 当座
    r.Account = "7654321";
    r.BankCode = "0005";
    r.ShitenCode = "123";
    r.FileName = file;
    return r;
}

} // namespace

TEST(CompanySlot, TheFirstSlotWithTheSameDataWhateverItsMark)
{
    CompanyMaster m;
    m[0] = slot("1111111111", "FD0001");
    // Same data as the next slot except for the floppy name, so that name alone decides between
    // results 2 and 3.
    m[1] = slot("2222222222", "");
    m[2] = slot("2222222222", "FD0002");
    m[3] = slot("3333333333", "FD0003");
    // The searched record carries no mark, so comparing marks would skip this slot and give 5
    // instead of 4.
    m[3].DefaultMark = std::string(kDefaultMark);
    m[4] = slot("3333333333", "FD0003");

    struct Case {
        const char* what;
        CompanyRecord current;
        // Slot number counted from 1, so m[1] is 2; 0 means no slot matches.
        int expected;
    };
    CompanyRecord otherAccount = slot("1111111111", "FD0001");
    otherAccount.Account = "7654320";
    CompanyRecord otherBranch = slot("1111111111", "FD0001");
    // Guards against trimming before the comparison.
    otherBranch.Shiten += " ";
    const Case cases[] = {
        {"same data", slot("1111111111", "FD0001"), 1},
        {"FD matches a slot without a floppy name", slot("2222222222", "FD"), 2},
        {"the slot's own floppy name", slot("2222222222", "FD0002"), 3},
        {"an empty floppy name matches only an empty one", slot("2222222222", ""), 2},
        {"the mark is not compared, the first slot wins", slot("3333333333", "FD0003"), 4},
        {"another account number", otherAccount, 0},
        {"a trailing space", otherBranch, 0},
        {"FD does not match another name", slot("1111111111", "FD"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCompanySlot(m, c.current), c.expected) << c.what;
}
