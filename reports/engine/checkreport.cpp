#include "reports/engine/checkreport.h"

#include "foundation/format.h"
#include "foundation/sjis.h"
#include "masters/files/customerfacts.h"
#include "reports/engine/listbands.h"
#include "reports/engine/rowsource.h"

namespace kelbrin {

namespace {

QString text(std::string_view bytes) { return sjis::toUnicode(bytes); }

// Across the page's 745 units, as the other lists use it.
constexpr ListColumn kColumns[kCheckListFields] = {
    {u"No.", 16, 40, TextAlign::Right},
    {u"顧客番号", 60, 84, TextAlign::Left},
    {u"預金者名", 148, 170, TextAlign::Left},
    {u"銀行・支店", 322, 70, TextAlign::Center},
    {u"種目・口座番号", 396, 110, TextAlign::Center},
    {u"ご請求額", 510, 76, TextAlign::Right},
    {u"結果", 596, 74, TextAlign::Left},
    {u"振替日", 670, 72, TextAlign::Center},
};

Band titleBand(std::size_t count, int month, int day, const QDateTime& printedAt)
{
    Band b;
    b.height = 72;
    const int h = kTitleBandFontHeight;
    b.texts = {
        FixedText(QStringLiteral("要確認の請求先"), 34, 4, 220, kTitleFontHeight, TextAlign::Left, true),
        FixedText(PrintedAtText(printedAt), 552, 12, 190, h, TextAlign::Right),
        FixedText(QStringLiteral("お引落指定日 %1月%2日の抽出から外した請求先 %3件").arg(month).arg(day).arg(count), 34,
                  40, 700, h),
    };
    b.lines = {{QPointF(16, 68), QPointF(16 + 729, 68), 2}};
    return b;
}

Band columnHeader() { return ListColumnHeaderBand(kColumns); }

Band detail() { return ListDetailBand(kColumns); }

} // namespace

BandedReport CheckListReport(std::shared_ptr<const std::vector<CheckedCustomer>> customers, int month, int day,
                             const QDateTime& printedAt)
{
    BandedReport r;
    r.title = QStringLiteral("要確認の請求先");
    r.pageHeader = EmptyPageHeader();
    r.titleBand = titleBand(customers->size(), month, day, printedAt);
    r.columnHeader = columnHeader();
    r.detail = detail();
    r.pageFooter = PageFooterBand();
    r.detailFieldCount = kCheckListFields;
    SetRowSource(
        r, 0, [customers] { return int(customers->size()); }, [](int) { return true; },
        [customers](int row, std::vector<QString>& v) {
            const CheckedCustomer& c = (*customers)[std::size_t(row)];
            v[kfRecord] = QString::number(c.record);
            v[kfCustomNo] = text(c.CustomNo);
            v[kfAccountName] = text(c.AccountName);
            v[kfBank] = text(c.BankCode) + u'-' + text(c.ShitenCode);
            v[kfAccount] = text(c.Shubetsu) + u' ' + text(c.Account);
            v[kfSeikyuu] = text(FormatAmountText(c.Seikyuu));
            v[kfReason] = CheckReasonText(c.code);
            v[kfDate] = c.date ? FactDateText(c.date) : QString();
        });
    return r;
}

QString CheckListPreviewCaption() { return QStringLiteral("要確認の請求先の印刷プレビュー"); }
QString CheckListProgressCaption() { return QStringLiteral("要確認の請求先の印刷中"); }

} // namespace kelbrin
