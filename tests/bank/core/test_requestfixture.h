#pragma once
// A request set the bank would take as it stands, for the tests of the
// request file and the result reader.
#include "foundation/sjis.h"
#include "workspace/set/transferdataset.h"

#include <QString>
#include <string>
#include <vector>

namespace kelbrin::test {

inline std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

// Requester "1234567890" "ｶ)ﾃｽﾄｼﾖｳｼﾞ", date 4/27, company account at bank 0123
// branch 456, 普通 7654321, floppy file name FD000001; one detail row per
// amount (an empty text leaves the amount empty), customer numbers "1", "2", …
inline void FillRequestSet(TransferDataSet& set, const std::vector<std::string>& amounts)
{
    set.IraiCode = "1234567890";
    set.IraiName = sj(u"ｶ)ﾃｽﾄｼﾖｳｼﾞ");
    set.MonthText = QStringLiteral("4");
    set.DayText = QStringLiteral("27");
    TStrColGrid& h = set.HeaderStrColGrid;
    h.SetCell(hcBank, 1, sj(u"ﾃｽﾄｷﾞﾝｺｳ"));
    h.SetCell(hcShiten, 1, sj(u"ﾎﾝﾃﾝ"));
    h.SetCell(hcBankCode, 1, "0123");
    h.SetCell(hcShitenCode, 1, "456");
    h.SetCell(hcShubetsu, 1, sj(u"普通"));
    h.SetCell(hcAccount, 1, "7654321");
    h.SetCell(hcFileName, 1, "FD000001");

    TStrColGrid& d = set.DataStrColGrid;
    const int rows = static_cast<int>(amounts.size());
    d.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        d.SetCell(dcCustomNo, r, std::to_string(r));
        d.SetCell(dcAccountName, r, sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"));
        d.SetCell(dcShubetsu, r, sj(u"普通"));
        d.SetCell(dcAccount, r, std::to_string(1000000 + r));
        d.SetCell(dcSeikyuu, r, amounts[static_cast<std::size_t>(r - 1)]);
        d.SetCell(dcBankCode, r, "0001");
        d.SetCell(dcShitenCode, r, "001");
        d.SetCell(dcBank, r, sj(u"ﾐｽﾞﾎ"));
        d.SetCell(dcShiten, r, sj(u"ﾄｳｷﾖｳ"));
        d.SetCell(dcShinki, r, sj(u"その他"));
    }
    set.RecalcTotals();
}

} // namespace kelbrin::test
