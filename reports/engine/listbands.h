#pragma once
// The bands the two customer lists share: the empty page header, the column
// header of the seven columns, the detail band that shows them and the page
// footer with the page number. The band heights are chosen so that an A4
// page holds 45 lines under the request list's title and 50 on later pages.
#include "reports/engine/bandedreport.h"

#include <span>

namespace kelbrin {

// Fields of a detail line.
enum ListField : int {
    lfCustomNo = 0,
    lfAccountName,
    lfBankName,
    lfShitenName,
    lfShubetsu,
    lfAccount,
    lfSeikyuu,
    kListFields,
};

inline constexpr double kPageHeaderHeight = 20;
inline constexpr double kColumnHeaderHeight = 24;
inline constexpr double kDetailHeight = 20;
inline constexpr double kPageFooterHeight = 24;
inline constexpr int kTitleFontHeight = 24;
inline constexpr int kTitleBandFontHeight = 16;
inline constexpr int kListFontHeight = 13;

Band EmptyPageHeader();
// The account-type column is 73 units wide at 511 in the request list and
// 65 at 512 in the customer list's header, 73 at 512 in its lines.
Band ColumnHeaderBand(double shubetsuLeft, double shubetsuWidth);
Band DetailBand(double shubetsuLeft);
Band PageFooterBand();

// The printing date and time as the title band shows it: "2026/04/05 9:05:07".
QString PrintedAtText(const class QDateTime& t);

// A column of a table list (the check list, the result list): its title,
// where it stands across the page and how its field is aligned.
struct ListColumn {
    const char16_t* title;
    double left, width;
    TextAlign align;
};
// The column header of such a list: each title centred over its column.
Band ListColumnHeaderBand(std::span<const ListColumn> columns);
// Its detail band: field k in column k.
Band ListDetailBand(std::span<const ListColumn> columns);

} // namespace kelbrin
