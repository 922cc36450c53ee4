#include "reports/engine/resultreport.h"

#include "bank/core/resultcheck.h"
#include "bank/core/resulthistory.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/files/history.h"
#include "reports/engine/listbands.h"

#include <vector>

namespace kelbrin {

namespace {

QString text(std::string_view bytes) { return sjis::toUnicode(bytes); }
QString field(std::string_view bytes) { return sjis::toUnicode(ResultFieldText(bytes)); }

// A number of the header (month, day) without its leading zero; the field
// as it stands when it is none.
QString headerNumber(const std::string& f)
{
    if (!f.empty() && IsDigits(f))
        return QString::number(f.find_first_not_of('0') == std::string::npos ? 0 : std::stoll(f));
    return field(f);
}

// A count and an amount of the trailer as the bank wrote them: numbers with
// separators, anything else as it stands.
QString bankPair(const std::string& count, const std::string& amount)
{
    return field(count) + QStringLiteral("件 ") + text(FormatAmountText(ResultFieldText(amount))) +
           QStringLiteral("円");
}

QString countedPair(std::int64_t count, std::int64_t amount)
{
    return QString::number(count) + QStringLiteral("件 ") + QString::fromStdString(FormatThousands(amount)) +
           QStringLiteral("円");
}

// One line of the list: a row of the file, or a line about a group.
struct Line {
    enum Kind { Heading, BankTotals, Counted, Note, Row, Blank } kind;
    std::size_t group = 0;
    std::size_t row = 0; // Row: the row of the file
    QString note;        // Note: its text
};

Line lineOf(Line::Kind kind, std::size_t group, std::size_t row = 0, QString note = {})
{
    return Line{kind, group, row, std::move(note)};
}

std::vector<Line> linesOf(const ResultFile& file, ResultListRows which)
{
    std::vector<Line> out;
    for (std::size_t g = 0; g < file.GroupCount(); ++g) {
        const ResultGroup& group = file.groups[g];
        if (g > 0)
            out.push_back(lineOf(Line::Blank, g));
        out.push_back(lineOf(Line::Heading, g));
        out.push_back(lineOf(Line::BankTotals, g));
        out.push_back(lineOf(Line::Counted, g));
        if (!group.answered)
            out.push_back(lineOf(Line::Note, g, 0, NoResultsText()));
        if (const QString totals = GroupTotalsText(file, g); !totals.isEmpty())
            out.push_back(lineOf(Line::Note, g, 0, totals));
        const std::size_t before = out.size();
        const std::size_t end = group.firstRow + group.rowCount;
        // The failed rows first, each kind in the file's order.
        for (std::size_t i = group.firstRow; i < end; ++i)
            if (file.Failed(i))
                out.push_back(lineOf(Line::Row, g, i));
        if (which == ResultListRows::FailedFirst) {
            for (std::size_t i = group.firstRow; i < end; ++i)
                if (!file.Failed(i))
                    out.push_back(lineOf(Line::Row, g, i));
        }
        if (out.size() == before)
            out.push_back(lineOf(Line::Note, g, 0,
                                 which == ResultListRows::FailedOnly ? QStringLiteral("振替不可の明細はありません")
                                                                     : QStringLiteral("明細はありません")));
    }
    return out;
}

void fillLine(const ResultFile& file, const Line& line, std::vector<QString>& v)
{
    const ResultGroup& g = file.groups[line.group];
    const bool several = file.GroupCount() > 1;
    switch (line.kind) {
    case Line::Heading: {
        const ResultHeader& h = g.header;
        QString s = several ? QStringLiteral("グループ%1　").arg(line.group + 1) : QString();
        s += QStringLiteral("依頼人ｺｰﾄﾞ %1　%2　お引落指定日 %3月%4日　ご入金口座 %5 %6 %7 %8")
                 .arg(field(h.IraiCode), field(h.IraiName), headerNumber(h.Month), headerNumber(h.Day), field(h.Bank),
                      field(h.Shiten), text(h.Shubetsu), field(h.Account));
        v[rfHeading] = s;
        return;
    }
    case Line::BankTotals:
        if (!g.totals) {
            v[rfNote] = QStringLiteral("銀行の合計　なし（トレーラレコードがありません）");
            return;
        }
        v[rfNote] = QStringLiteral("銀行の合計　%1　振替済 %2　振替不可 %3")
                        .arg(bankPair((*g.totals)[0], (*g.totals)[1]), bankPair((*g.totals)[2], (*g.totals)[3]),
                             bankPair((*g.totals)[4], (*g.totals)[5]));
        return;
    case Line::Counted: {
        const ResultRowTotals t = CountGroupRows(file, line.group);
        const bool agrees = g.totals && TotalsDifferences(file, line.group).isEmpty();
        v[rfNote] =
            QStringLiteral("明細の集計　%1　振替済 %2　振替不可 %3　%4")
                .arg(countedPair(t.count, t.amount), countedPair(t.doneCount, t.doneAmount),
                     countedPair(t.failCount, t.failAmount),
                     agrees ? QStringLiteral("（銀行の合計と一致）") : QStringLiteral("（銀行の合計と不一致）"));
        return;
    }
    case Line::Note:
        v[rfNote] = line.note;
        return;
    case Line::Blank:
        return;
    case Line::Row:
        break;
    }
    const std::string_view r = file.Record(line.row);
    const char code = r[dat::Result.offset];
    v[rfDataNo] = QStringLiteral("#%1").arg(line.row - g.firstRow + 1);
    // The customer number as the company knows it, without the zeros the
    // request file put before one of digits.
    v[rfCustomNo] = text(CustomerNumberKey(ResultFieldText(dat::CustomNo.of(r))));
    v[rfAccountName] = field(dat::AccountName.of(r));
    v[rfAccount] = QStringLiteral("%1-%2 %3 %4")
                       .arg(field(dat::BankCode.of(r)), field(dat::ShitenCode.of(r)),
                            text(DataAccountTypeText(r[dat::Shubetsu.offset])), field(dat::Account.of(r)));
    v[rfAmount] = text(FormatAmountText(ResultFieldText(dat::Amount.of(r))));
    if (!g.answered)
        v[rfResult] = text(NoResultText());
    else if (!file.Failed(line.row))
        v[rfResult] = QStringLiteral("振替済");
    else {
        v[rfResult] = text(ResultShownText(code));
        v[rfNextStep] = text(ResultNextStepText(code));
    }
}

Band titleBand(const QString& fileName, const QString& rows, const QString& summary, const QString& printedAt)
{
    Band b;
    b.height = 72;
    const int h = kTitleBandFontHeight;
    b.texts = {
        FixedText(QStringLiteral("口座振替結果"), 34, 4, 190, kTitleFontHeight, TextAlign::Left, true),
        FixedText(QStringLiteral("ファイル：") + fileName, 230, 12, 320, h),
        FixedText(printedAt, 552, 12, 190, h, TextAlign::Right),
        FixedText(QStringLiteral("印刷する明細：") + rows, 34, 42, 300, kListFontHeight),
        FixedText(summary, 340, 42, 402, kListFontHeight, TextAlign::Right),
    };
    b.lines = {{QPointF(16, 66), QPointF(16 + 729, 66), 2}};
    return b;
}

// The columns: (left, width) of each field of a row.
constexpr ListColumn kColumns[] = {
    {u"番号", 8, 40, TextAlign::Center},      {u"顧客番号", 50, 86, TextAlign::Left},
    {u"預金者名", 140, 150, TextAlign::Left}, {u"口座", 294, 140, TextAlign::Left},
    {u"ご請求額", 438, 70, TextAlign::Right}, {u"振替結果", 514, 84, TextAlign::Left},
    {u"対応", 600, 146, TextAlign::Left},
};

Band columnHeader()
{
    Band b = ListColumnHeaderBand(kColumns);
    b.lines = {{QPointF(8, kColumnHeaderHeight - 2), QPointF(746, kColumnHeaderHeight - 2), 1}};
    return b;
}

Band detailBand()
{
    // The seven fields of a row, one in each column.
    static_assert(std::size(kColumns) == rfNextStep + 1);
    Band b = ListDetailBand(kColumns);
    BandText heading = FieldText(rfHeading, 8, 2, 738, kListFontHeight);
    heading.bold = true;
    b.texts.push_back(heading);
    b.texts.push_back(FieldText(rfNote, 24, 2, 722, kListFontHeight));
    return b;
}

} // namespace

QString ResultListRowsText(ResultListRows rows)
{
    return rows == ResultListRows::FailedOnly ? QStringLiteral("振替不可のみ") : QStringLiteral("振替不可を先に全件");
}

BandedReport ResultReport(std::shared_ptr<const ResultFile> file, ResultListRows rows, const QString& fileName,
                          const QDateTime& printedAt)
{
    std::size_t failed = 0;
    for (std::size_t i = 0; i < file->RowCount(); ++i)
        failed += file->Failed(i) ? 1 : 0;
    const QString summary =
        (file->GroupCount() > 1 ? QStringLiteral("%1グループ　").arg(file->GroupCount()) : QString()) +
        QStringLiteral("明細 %1件（振替不可 %2件）").arg(file->RowCount()).arg(failed);

    BandedReport r;
    r.title = QStringLiteral("口座振替結果");
    r.pageHeader = EmptyPageHeader();
    r.titleBand = titleBand(fileName, ResultListRowsText(rows), summary, PrintedAtText(printedAt));
    r.columnHeader = columnHeader();
    r.detail = detailBand();
    r.pageFooter = PageFooterBand();
    r.detailFieldCount = kResultListFields;

    auto lines = std::make_shared<const std::vector<Line>>(linesOf(*file, rows));
    auto cursor = std::make_shared<std::size_t>(0);
    r.BeforePrint = [cursor] { *cursor = 0; };
    r.NeedData = [cursor, lines, file](std::vector<QString>& v) {
        if (*cursor >= lines->size())
            return false;
        fillLine(*file, (*lines)[(*cursor)++], v);
        return true;
    };
    return r;
}

QString ResultPreviewCaption() { return QStringLiteral("口座振替結果の印刷プレビュー"); }
QString ResultProgressCaption() { return QStringLiteral("口座振替結果の印刷中"); }

} // namespace kelbrin
