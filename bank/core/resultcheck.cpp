#include "bank/core/resultcheck.h"

#include "foundation/format.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"

#include <charconv>

namespace kelbrin {
namespace {

std::optional<std::int64_t> number(std::string_view text)
{
    if (text.empty() || !IsDigits(text))
        return std::nullopt;
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

QString yen(std::int64_t v) { return QString::fromStdString(FormatThousands(v)) + QStringLiteral("円"); }
QString count(std::int64_t v) { return QString::number(v) + QStringLiteral("件"); }

// A number of the header (month, day) without its leading zero; the field
// as it stands when it is none.
QString headerNumber(const std::string& field)
{
    if (const std::optional<std::int64_t> n = number(field))
        return QString::number(*n);
    return sjis::toUnicode(field);
}

} // namespace

ResultRowTotals CountGroupRows(const ResultFile& file, std::size_t group)
{
    ResultRowTotals t;
    if (group >= file.groups.size())
        return t;
    const ResultGroup& g = file.groups[group];
    for (std::size_t i = g.firstRow; i < g.firstRow + g.rowCount; ++i) {
        const std::optional<std::int64_t> amount = number(dat::Amount.of(file.Record(i)));
        if (!amount && !t.badAmountRow)
            t.badAmountRow = i;
        const std::int64_t a = amount.value_or(0);
        ++t.count;
        t.amount += a;
        if (file.Failed(i)) {
            ++t.failCount;
            t.failAmount += a;
        } else {
            ++t.doneCount;
            t.doneAmount += a;
        }
    }
    return t;
}

QStringList TotalsDifferences(const ResultFile& file, std::size_t group)
{
    QStringList out;
    if (group >= file.groups.size() || !file.groups[group].totals)
        return out;
    const ResultGroup& g = file.groups[group];
    const std::array<std::string, 6>& bank = *g.totals;
    const ResultRowTotals rows = CountGroupRows(file, group);
    struct Item {
        const char16_t* name;
        bool isCount;
        std::int64_t counted;
    };
    const Item items[] = {
        {u"合計件数", true, rows.count},         {u"合計金額", false, rows.amount},
        {u"振替済件数", true, rows.doneCount},   {u"振替済金額", false, rows.doneAmount},
        {u"振替不可件数", true, rows.failCount}, {u"振替不可金額", false, rows.failAmount},
    };
    // The bank's transferred and failed totals of a request file are zeros
    // by the layout: only its count and amount say anything.
    const std::size_t compared = g.answered ? 6 : 2;
    for (std::size_t i = 0; i < compared; ++i) {
        const Item& it = items[i];
        const QString name = QString::fromUtf16(it.name);
        const std::optional<std::int64_t> b = number(bank[i]);
        if (!b) {
            out << QStringLiteral("%1が数字ではありません").arg(name);
            continue;
        }
        if (*b != it.counted)
            out << QStringLiteral("%1 %2（明細 %3）")
                       .arg(name, it.isCount ? count(*b) : yen(*b), it.isCount ? count(it.counted) : yen(it.counted));
    }
    if (rows.badAmountRow)
        out << QStringLiteral("#%1の金額が数字ではありません").arg(*rows.badAmountRow - g.firstRow + 1);
    return out;
}

QString GroupTotalsText(const ResultFile& file, std::size_t group)
{
    if (group >= file.groups.size())
        return {};
    if (!file.groups[group].totals)
        return QStringLiteral("銀行の合計がありません（トレーラレコードがありません）");
    const QStringList d = TotalsDifferences(file, group);
    if (d.isEmpty())
        return {};
    return QStringLiteral("銀行の合計と明細が一致しません: ") + d.join(QStringLiteral("、"));
}

bool ResultAnswered(const ResultFile& file)
{
    for (const ResultGroup& g : file.groups)
        if (!g.answered)
            return false;
    return true;
}

QString NoResultsText() { return QStringLiteral("振替結果が入っていません。銀行が処理する前の口座振替データです"); }

QString GroupCountText(std::size_t groups)
{
    return QStringLiteral("このファイルには%1グループの振替結果があります").arg(groups);
}

QString NoEndRecordText()
{
    return QStringLiteral("エンドレコードがありません。ファイルが途中までしかない可能性があります");
}

QStringList ResultNotices(const ResultFile& file)
{
    QStringList out;
    if (file.problem == ResultProblem::NotTransferFile || file.problem == ResultProblem::OtherEncoding)
        return out;
    const std::size_t n = file.groups.size();
    if (n > 1)
        out << GroupCountText(n);
    for (std::size_t g = 0; g < n; ++g) {
        const QString before = n > 1 ? QStringLiteral("グループ%1: ").arg(g + 1) : QString();
        if (!file.groups[g].answered)
            out << before + NoResultsText();
        const QString totals = GroupTotalsText(file, g);
        if (!totals.isEmpty())
            out << before + totals;
    }
    // A damaged file is told by its box; one that could not be read to its
    // end too.
    if (n > 0 && !file.endRead && file.problem == ResultProblem::None)
        out << NoEndRecordText();
    return out;
}

QString ResultGroupCaption(const ResultFile& file, std::size_t group)
{
    if (group >= file.groups.size())
        return {};
    const ResultHeader& h = file.groups[group].header;
    return QStringLiteral("グループ%1: %2 %3 %4月%5日")
        .arg(group + 1)
        .arg(sjis::toUnicode(h.IraiCode), sjis::toUnicode(h.IraiName).trimmed(), headerNumber(h.Month),
             headerNumber(h.Day));
}

} // namespace kelbrin
