#include "reports/engine/customerreport.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "reports/engine/listbands.h"
#include "reports/engine/rowsource.h"

namespace kelbrin {

namespace {

QString text(std::string_view bytes) { return sjis::toUnicode(bytes); }

Band titleBand(const QString& group, const QString& printedAt)
{
    Band b;
    b.height = 48;
    const int h = kTitleBandFontHeight;
    b.texts = {
        FixedText(QStringLiteral("請求先マスタ"), 58, 4, 200, kTitleFontHeight, TextAlign::Left, true),
        FixedText(QStringLiteral("グループ："), 273, 12, 87, h),
        FixedText(group, 360, 12, 57, h),
        FixedText(QStringLiteral("登録数："), 417, 12, 64, h),
        // The customers listed: the report's lines, known once they are counted.
        LineCountText(481, 12, 45, h),
        FixedText(printedAt, 528, 12, 190, h, TextAlign::Right),
    };
    b.lines = {{QPointF(32, 44), QPointF(32 + 697, 44), 2}};
    return b;
}

} // namespace

QString GroupCaption(int group)
{
    return group == 0 ? QStringLiteral("全て") : QStringLiteral("#") + QString::number(group);
}

bool IsListedCustomer(const TStrColGrid& customers, int row, int group)
{
    if (IsRowBlank(customers, row))
        return false;
    return group == 0 || !customers.CellText(clFirstGroup - 1 + group, row).empty();
}

int CountCustomers(const TStrColGrid& customers, int group)
{
    int count = 0;
    for (int row = customers.FixedRows(); row < customers.RowCount(); ++row)
        count += IsListedCustomer(customers, row, group) ? 1 : 0;
    return count;
}

BandedReport CustomerReport(const TStrColGrid& grid, int group, const QDateTime& printedAt)
{
    BandedReport r;
    r.title = QStringLiteral("請求先マスタ");
    r.pageHeader = EmptyPageHeader();
    r.titleBand = titleBand(GroupCaption(group), PrintedAtText(printedAt));
    r.columnHeader = ColumnHeaderBand(512, 65);
    r.detail = DetailBand(512);
    r.pageFooter = PageFooterBand();
    r.detailFieldCount = kListFields;

    SetRowSource(
        r, grid.FixedRows(), [&grid] { return grid.RowCount(); },
        [&grid, group](int row) { return IsListedCustomer(grid, row, group); },
        [&grid](int row, std::vector<QString>& v) {
            v[lfCustomNo] = text(grid.CellText(clCustomNo, row));
            v[lfAccountName] = text(grid.CellText(clAccountName, row));
            v[lfBankName] = text(grid.CellText(clBank, row));
            v[lfShitenName] = text(grid.CellText(clShiten, row));
            v[lfShubetsu] = text(grid.CellText(clShubetsu, row));
            v[lfAccount] = text(grid.CellText(clAccount, row));
            // A text that is no number shows as it is (never a previous line's amount).
            v[lfSeikyuu] = text(FormatAmountText(grid.CellText(clSeikyuu, row)));
        });
    return r;
}

QString CustomerPreviewCaption() { return QStringLiteral("請求先マスタの印刷プレビュー"); }
QString CustomerProgressCaption() { return QStringLiteral("請求先マスタの印刷中"); }

} // namespace kelbrin
