#pragma once
// Request sets and customer lists for the report tests, and readers of the
// page model: the lines of a page, the texts of a column.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "reports/engine/bandedreport.h"
#include "reports/engine/pagemodel.h"
#include "reports/engine/transferreport.h"
#include "workspace/set/transferdataset.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace kelbrin::test {

inline std::string cp932(const QString& s) { return sjis::fromUnicode(s); }

// One detail row of a request set: customer number and amount; the other
// columns follow from the number.
struct DetailRow {
    QString customNo;
    QString amount;
};

inline void fillDetailRow(TransferDataSet& set, int row, const DetailRow& d)
{
    TStrColGrid& g = set.DataStrColGrid;
    g.SetCell(dcDataNo, row, "#" + std::to_string(row));
    g.SetCell(dcCustomNo, row, cp932(d.customNo));
    g.SetCell(dcAccountName, row, cp932(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ ") + d.customNo));
    g.SetCell(dcShubetsu, row, cp932(QStringLiteral("普通")));
    g.SetCell(dcAccount, row, "12345" + std::to_string(row % 100));
    g.SetCell(dcSeikyuu, row, cp932(d.amount));
    g.SetCell(dcBankCode, row, "0001");
    g.SetCell(dcShitenCode, row, "001");
    g.SetCell(dcBank, row, cp932(QStringLiteral("ﾐｽﾞﾎ")));
    g.SetCell(dcShiten, row, cp932(QStringLiteral("ﾎﾝﾃﾝ")));
}

// A request set with the company account, the date and the given rows; the
// totals computed as the main window does.
inline std::unique_ptr<TransferDataSet> makeSet(const std::vector<DetailRow>& rows, const QString& month = "4",
                                                const QString& day = "27")
{
    auto set = std::make_unique<TransferDataSet>();
    set->IraiCode = "1234567890";
    set->IraiName = cp932(QStringLiteral("ｶ)ｹﾙﾌﾞﾘﾝｼｮｳｼﾞ"));
    set->MonthText = month;
    set->DayText = day;
    TStrColGrid& h = set->HeaderStrColGrid;
    h.SetCell(hcBank, 1, cp932(QStringLiteral("ﾐﾂﾋﾞｼ")));
    h.SetCell(hcShiten, 1, cp932(QStringLiteral("ｼﾝｼﾞｭｸ")));
    h.SetCell(hcBankCode, 1, "0005");
    h.SetCell(hcShitenCode, 1, "123");
    h.SetCell(hcShubetsu, 1, cp932(QStringLiteral("普通")));
    h.SetCell(hcAccount, 1, "7654321");
    set->DataStrColGrid.SetRowCount(int(std::max<size_t>(rows.size(), 1)) + 1);
    for (size_t i = 0; i < rows.size(); ++i)
        fillDetailRow(*set, int(i) + 1, rows[i]);
    set->RecalcTotals();
    return set;
}

// n payable rows "C0001" ... with amounts 1000 + i.
inline std::vector<DetailRow> payableRows(int n)
{
    std::vector<DetailRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(1000 + i)});
    return rows;
}

// A request set whose list takes exactly `pages` A4 pages (at least 2).
inline std::unique_ptr<TransferDataSet> setOfPages(int pages)
{
    const auto probe = makeSet(payableRows(1));
    const LinesPerPage per = DetailLinesPerPage(TransferReport(*probe, QDateTime()), DefaultPrintableSize());
    return makeSet(payableRows(per.first + (pages - 2) * per.later + 1));
}

// A customer of the editor's list.
struct Customer {
    QString customNo;
    QString amount;
    std::vector<int> groups;
    QString name = QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ");
};

// The editor's list: column i holds field i, one customer per row, and the
// empty entry row after the last customer.
inline std::unique_ptr<TStrColGrid> makeCustomerList(const std::vector<Customer>& customers, bool entryRow = true)
{
    auto g =
        std::make_unique<TStrColGrid>(CustomerRecord::kFieldCount, int(customers.size()) + (entryRow ? 2 : 1), 1, 1);
    for (size_t i = 0; i < customers.size(); ++i) {
        const Customer& c = customers[i];
        CustomerRecord r;
        r.DataNo = "#" + std::to_string(i + 1);
        r.CustomNo = cp932(c.customNo);
        r.AccountName = cp932(c.name);
        r.Shubetsu = cp932(QStringLiteral("当座"));
        r.Account = "0012345";
        r.Seikyuu = cp932(c.amount);
        r.Bank = cp932(QStringLiteral("ﾘｿﾅ"));
        r.BankCode = "0010";
        r.Shiten = cp932(QStringLiteral("ｳﾒﾀﾞ"));
        r.ShitenCode = "456";
        for (int n : c.groups)
            r.SetMember(n, true);
        CustomerRecordToGrid(*g, int(i) + 1, r);
    }
    if (entryRow)
        g->SetCell(0, int(customers.size()) + 1, "#" + std::to_string(customers.size() + 1));
    return g;
}

// A report of n lines with the given band heights (the page header 10) that
// answers nothing but NeedData; each line shows its number at x 100.
inline BandedReport numberedReport(int n, double title, double header, double detail, double footer)
{
    BandedReport r;
    r.pageHeader.height = 10;
    r.titleBand.height = title;
    r.titleBand.texts = {FixedText(QStringLiteral("T"), 0, 0, 50, 10)};
    r.columnHeader.height = header;
    r.columnHeader.texts = {FixedText(QStringLiteral("H"), 0, 0, 50, 10)};
    r.detail.height = detail;
    r.detail.texts = {FieldText(0, 100, 0, 50, 10)};
    r.pageFooter.height = footer;
    r.pageFooter.texts = {PageNumberText(QStringLiteral("P"), 0, 0, 50, 10, TextAlign::Right)};
    r.detailFieldCount = 1;
    auto next = std::make_shared<int>(0);
    r.BeforePrint = [next] { *next = 0; };
    r.NeedData = [next, n](std::vector<QString>& v) {
        if (*next >= n)
            return false;
        v[0] = QString::number(++*next);
        return true;
    };
    return r;
}

// ---- Reading the page model ---------------------------------------------------

// The texts of a page whose box starts at x, top to bottom.
inline QStringList textsAt(const ReportPage& page, double x)
{
    std::vector<const ReportText*> found;
    for (const ReportText& t : page.texts)
        if (qFuzzyCompare(t.rect.left() + 1, x + 1))
            found.push_back(&t);
    std::stable_sort(found.begin(), found.end(),
                     [](const ReportText* a, const ReportText* b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (const ReportText* t : found)
        out << t->text;
    return out;
}

inline const ReportText* findText(const ReportPage& page, const QString& text)
{
    for (const ReportText& t : page.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// The last text of a page with that text (a detail line's, where the title
// band shows the same text).
inline const ReportText* findLastText(const ReportPage& page, const QString& text)
{
    for (auto it = page.texts.rbegin(); it != page.texts.rend(); ++it)
        if (it->text == text)
            return &*it;
    return nullptr;
}

// The detail lines' customer numbers (column at 48, below the column header).
inline QStringList customerNumbers(const ReportPage& page)
{
    QStringList numbers = textsAt(page, 48);
    numbers.removeAll(QStringLiteral("顧客番号"));
    return numbers;
}

inline QStringList allCustomerNumbers(const PageModel& model)
{
    QStringList out;
    for (const ReportPage& p : model.pages)
        out << customerNumbers(p);
    return out;
}

// Where the text's glyphs land: its advance placed in its box by its
// alignment (a text wider than its box is narrowed to the box).
inline QRectF inkRect(const ReportText& t)
{
    QFont f(ReportFontFamily());
    f.setPixelSize(t.fontHeight);
    f.setBold(t.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    const double w = std::min(QFontMetricsF(f).horizontalAdvance(t.text), t.rect.width());
    double left = t.rect.left();
    if (t.align == TextAlign::Center)
        left += (t.rect.width() - w) / 2;
    else if (t.align == TextAlign::Right)
        left = t.rect.right() - w;
    return QRectF(left, t.rect.top(), w, t.fontHeight);
}

} // namespace kelbrin::test
