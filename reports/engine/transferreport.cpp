#include "reports/engine/transferreport.h"

#include "foundation/format.h"
#include "foundation/sjis.h"
#include "reports/engine/listbands.h"
#include "reports/engine/rowsource.h"
#include "workspace/set/bankcalendar.h"
#include "workspace/set/transferdataset.h"

namespace kelbrin {

namespace {

QString text(std::string_view bytes) { return sjis::toUnicode(bytes); }

Band titleBand(const TransferReportTitle& v)
{
    Band b;
    b.height = 104;
    const int h = kTitleBandFontHeight;
    const TextAlign c = TextAlign::Center;
    const double captions = 46;
    const double values = 70;
    b.texts = {
        FixedText(QStringLiteral("口座振替データ"), 34, 4, 190, kTitleFontHeight, TextAlign::Left, true),
        FixedText(QStringLiteral("依頼人お名前："), 230, 12, 115, h),
        FixedText(v.name, 345, 12, 208, h),
        FixedText(v.printedAt, 552, 12, 190, h, TextAlign::Right),
        // The names take 15 half-width characters (120 units); the room
        // left goes to the weekday after the date.
        FixedText(QStringLiteral("銀行名"), 26, captions, 129, h),
        FixedText(QStringLiteral("支店名"), 154, captions, 129, h),
        FixedText(QStringLiteral("種目"), 282, captions, 73, h),
        FixedText(QStringLiteral("口座番号"), 354, captions, 89, h),
        FixedText(QStringLiteral("合計件数"), 442, captions, 73, h),
        FixedText(QStringLiteral("合計金額"), 514, captions, 121, h),
        FixedText(QStringLiteral("お指定日"), 634, captions, 103, h),
        FixedText(v.bankName, 26, values, 129, h),
        FixedText(v.shitenName, 154, values, 129, h),
        FixedText(v.shubetsu, 282, values, 73, h, c),
        FixedText(v.account, 354, values, 89, h, c),
        FixedText(v.number, 442, values, 73, h, c),
        FixedText(v.total, 514, values, 121, h, c),
        FixedText(v.month, 634, values, 20, h, c),
        FixedText(QStringLiteral("月"), 654, values, 16, h),
        FixedText(v.day, 670, values, 20, h, c),
        FixedText(QStringLiteral("日"), 690, values, 16, h),
        FixedText(v.weekday, 706, values, 32, h),
    };
    b.boxes = {{QRectF(23, 42, 716, 52), 1}};
    b.lines = {{QPointF(16, 100), QPointF(16 + 729, 100), 2}};
    return b;
}

} // namespace

QString SpinValueText(const QString& t)
{
    const QString s = t.trimmed();
    if (s.isEmpty())
        return {};
    bool ok = false;
    const int n = s.toInt(&ok);
    return QString::number(ok ? n : 1);
}

TransferReportTitle TransferReportTitleOf(const TransferDataSet& set, const QDateTime& printedAt)
{
    const TStrColGrid& header = set.HeaderStrColGrid;
    const TStrColGrid& totals = set.TotalStrColGrid;
    TransferReportTitle v;
    v.name = text(set.IraiName);
    v.bankName = text(header.CellText(hcBank, 1));
    v.shitenName = text(header.CellText(hcShiten, 1));
    v.shubetsu = text(header.CellText(hcShubetsu, 1));
    v.account = text(header.CellText(hcAccount, 1));
    v.number = text(totals.CellText(tcCount, 1));
    v.total = text(FormatAmountText(totals.CellText(tcAmount, 1)));
    v.month = SpinValueText(set.MonthText);
    v.day = SpinValueText(set.DayText);
    // The weekday of the day the month and day stand for, from the day of
    // printing; none when they are no date (or a 29 February the year lacks).
    if (const std::optional<MonthDay> md = ParseMonthDay(set.MonthText, set.DayText)) {
        const WithdrawalDay w = NextOccurrence(*md, printedAt.date());
        if (!w.leapDayMissing)
            v.weekday = QStringLiteral("(%1)").arg(WeekdayText(w.date));
    }
    v.printedAt = PrintedAtText(printedAt);
    return v;
}

BandedReport TransferReport(const TransferDataSet& set, const QDateTime& printedAt)
{
    BandedReport r;
    r.title = QStringLiteral("口座振替データ");
    r.pageHeader = EmptyPageHeader();
    r.titleBand = titleBand(TransferReportTitleOf(set, printedAt));
    r.columnHeader = ColumnHeaderBand(511, 73);
    r.detail = DetailBand(511);
    r.pageFooter = PageFooterBand();
    r.detailFieldCount = kListFields;

    const TStrColGrid& grid = set.DataStrColGrid;
    SetRowSource(
        r, grid.FixedRows(), [&grid] { return grid.RowCount(); },
        [&grid](int row) { return IsPayableAmount(grid.CellText(dcSeikyuu, row)); },
        [&grid](int row, std::vector<QString>& v) {
            v[lfCustomNo] = text(grid.CellText(dcCustomNo, row));
            v[lfAccountName] = text(grid.CellText(dcAccountName, row));
            v[lfBankName] = text(grid.CellText(dcBank, row));
            v[lfShitenName] = text(grid.CellText(dcShiten, row));
            v[lfShubetsu] = text(grid.CellText(dcShubetsu, row));
            v[lfAccount] = text(grid.CellText(dcAccount, row));
            v[lfSeikyuu] = text(FormatAmountText(grid.CellText(dcSeikyuu, row)));
        });
    return r;
}

QString TransferPreviewCaption() { return QStringLiteral("口座振替データの印刷プレビュー"); }
QString TransferProgressCaption() { return QStringLiteral("口座振替データの印刷中"); }

} // namespace kelbrin
