#pragma once
// The company master the tests that write request files start from.
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"

#include <QString>

namespace kelbrin::testing {

// A company master whose first slot holds the test company
// ("1234567890", "ｶ)ﾃｽﾄｼﾖｳｼﾞ", a current account at bank 0005 branch 123,
// floppy file "FD0001").
inline CompanyMaster sampleCompany()
{
    CompanyMaster company;
    company[0].IraiCode = "1234567890";
    company[0].IraiName = sjis::fromUnicode(QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ"));
    company[0].Bank = sjis::fromUnicode(QStringLiteral("ﾐﾂﾋﾞｼ"));
    company[0].Shiten = sjis::fromUnicode(QStringLiteral("ｼﾝｼﾞﾕｸ"));
    company[0].Shubetsu = sjis::fromUnicode(QStringLiteral("当座"));
    company[0].Account = "7654321";
    company[0].FileName = "FD0001";
    company[0].BankCode = "0005";
    company[0].ShitenCode = "123";
    return company;
}

} // namespace kelbrin::testing
