#include "bank/core/resulthistory.h"

#include "bank/core/recordformat.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/files/customerfacts.h"
#include "masters/files/masterfiles.h"
#include "workspace/set/bankcalendar.h"
#include "workspace/set/transferdataset.h"

#include <algorithm>

namespace kelbrin {
namespace {

bool allDigits(std::string_view v) { return !v.empty() && IsDigits(v); }

std::string fieldOf(std::string_view record, const RecordField& f) { return ResultFieldText(f.of(record)); }

// The customer number without the zeros the request file put before one of
// digits.
std::string customNoOf(std::string_view record)
{
    return std::string(CustomerNumberKey(fieldOf(record, dat::CustomNo)));
}

// The amount as a number without its leading zeros; the text as it stands
// when it is no number.
std::string amountOf(std::string_view record)
{
    const std::string text = fieldOf(record, dat::Amount);
    return allDigits(text) ? StripLeadingZeros(text) : text;
}

// The floppy file name of the company master's first record with the
// requester code; empty when there is none or the master cannot be read.
std::string floppyFileName(const std::string& iraiCode)
{
    try {
        for (const CompanyRecord& c : ReadCompanyRecords(CompanyMasterPath()))
            if (!iraiCode.empty() && c.IraiCode == iraiCode)
                return c.FileName;
    } catch (const Error&) {
        // Unreadable: the request command asks for the name.
    }
    return std::string();
}

} // namespace

std::optional<QDate> ResultWithdrawalDay(const ResultHeader& header, const QDate& recordedOn)
{
    const std::optional<MonthDay> md =
        ParseMonthDay(QString::fromLatin1(header.Month), QString::fromLatin1(header.Day));
    if (!md)
        return std::nullopt;
    // The next occurrence from the day after the same day a year before is
    // the last one on or before the day of recording.
    return NextOccurrence(*md, recordedOn.addYears(-1).addDays(1)).date;
}

std::string ResultFieldText(std::string_view field)
{
    std::string out(field);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

ResultHistoryRows ResultHistoryRecords(const ResultFile& file, const std::vector<QDate>& days)
{
    ResultHistoryRows out;
    out.records.reserve(file.RowCount());
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
        const ResultGroup& group = file.groups[g];
        const std::string date =
            (g < days.size() ? days[g] : QDate()).toString(QStringLiteral("yyyyMMdd")).toStdString();
        const std::string irai = ResultFieldText(group.header.IraiCode);
        for (std::size_t i = group.firstRow; i < group.firstRow + group.rowCount; ++i) {
            const std::string_view r = file.Record(i);
            HistoryRecord h;
            h.Date = date;
            h.IraiCode = irai;
            h.CustomNo = customNoOf(r);
            h.AccountName = fieldOf(r, dat::AccountName);
            h.Amount = amountOf(r);
            if (!allDigits(h.Amount) || h.Amount.size() > dat::Amount.width) {
                out.records.clear();
                const QString where = file.groups.size() > 1 ? QStringLiteral("グループ%1の").arg(g + 1) : QString();
                out.problem = QStringLiteral("%1#%2の金額が数字ではないため履歴に記録できません")
                                  .arg(where)
                                  .arg(i - group.firstRow + 1);
                return out;
            }
            // A code that is no visible character is kept as one: a failure
            // without a reason, as the window shows it.
            const char code = r[dat::Result.offset];
            h.Result = std::string(1, code > ' ' && code <= '~' ? code : '?');
            h.BankCode = fieldOf(r, dat::BankCode);
            h.ShitenCode = fieldOf(r, dat::ShitenCode);
            h.Account = fieldOf(r, dat::Account);
            out.records.push_back(std::move(h));
        }
    }
    return out;
}

std::vector<HistoryCustomer> ResultCustomers(const ResultFile& file)
{
    std::vector<HistoryCustomer> out;
    out.reserve(file.RowCount());
    for (std::size_t i = 0; i < file.RowCount(); ++i) {
        const std::string_view r = file.Record(i);
        out.push_back(
            {customNoOf(r), fieldOf(r, dat::BankCode), fieldOf(r, dat::ShitenCode), fieldOf(r, dat::Account)});
    }
    return out;
}

RedebitCounts CountRedebitRows(const ResultFile& file, std::optional<std::size_t> group)
{
    RedebitCounts c;
    std::size_t from = 0, to = file.RowCount();
    if (group && *group < file.groups.size()) {
        from = file.groups[*group].firstRow;
        to = from + file.groups[*group].rowCount;
    }
    for (std::size_t i = from; i < to; ++i) {
        if (!file.Failed(i))
            continue;
        ++c.failed;
        if (file.Code(i) == '1')
            ++c.insufficient;
    }
    return c;
}

bool GroupsShareRequester(const ResultFile& file)
{
    // The requester code and the company account: positions 5-14 and 59-103.
    const auto key = [](const ResultGroup& g) {
        const std::string_view r = g.headerRecord;
        return std::string(hdr::IraiCode.of(r)) + std::string(r.substr(hdr::BankCode.offset, 4)) +
               std::string(hdr::ShitenCode.of(r)) + std::string(hdr::Shubetsu.of(r)) + std::string(hdr::Account.of(r));
    };
    for (const ResultGroup& g : file.groups)
        if (key(g) != key(file.groups.front()))
            return false;
    return true;
}

QString RedebitDataText() { return QStringLiteral("再振替データ"); }

int BuildRedebitSet(const ResultFile& file, RedebitRows rows, TransferDataSet& set, std::optional<std::size_t> group,
                    const std::vector<bool>& leaveOut)
{
    // A new set, changed until it is saved: nothing to measure against.
    set.MarkExtracted();
    set.ClearWorkspace();
    set.MonthText.clear();
    set.DayText.clear();

    const std::size_t headerGroup = group.value_or(0);
    if (headerGroup < file.groups.size()) {
        const std::string& header = file.groups[headerGroup].headerRecord;
        set.IraiCode = fieldOf(header, hdr::IraiCode);
        set.IraiName = fieldOf(header, hdr::IraiName);
        TStrColGrid& h = set.HeaderStrColGrid;
        h.SetCell(hcBank, 1, fieldOf(header, hdr::Bank));
        h.SetCell(hcShiten, 1, fieldOf(header, hdr::Shiten));
        h.SetCell(hcBankCode, 1, fieldOf(header, hdr::BankCode));
        h.SetCell(hcShitenCode, 1, fieldOf(header, hdr::ShitenCode));
        h.SetCell(hcShubetsu, 1, HeaderAccountTypeText(header[hdr::Shubetsu.offset]));
        h.SetCell(hcAccount, 1, fieldOf(header, hdr::Account));
        h.SetCell(hcFileName, 1, floppyFileName(set.IraiCode));
    }

    const std::string markText[] = {NewMarkText(NewMark::None), NewMarkText(NewMark::New),
                                    NewMarkText(NewMark::Changed)};
    TStrColGrid& g = set.DataStrColGrid;
    g.BeginUpdate();
    int n = 0;
    std::size_t from = 0, to = file.RowCount();
    if (group && *group < file.groups.size()) {
        from = file.groups[*group].firstRow;
        to = from + file.groups[*group].rowCount;
    }
    for (std::size_t i = from; i < to; ++i) {
        const std::string_view r = file.Record(i);
        if (!file.Failed(i) || (rows == RedebitRows::InsufficientFunds && r[dat::Result.offset] != '1'))
            continue;
        if (i < leaveOut.size() && leaveOut[i])
            continue;
        ++n;
        if (n > 1)
            g.SetRowCount(n + 1);
        g.SetCell(dcDataNo, n, "#" + std::to_string(n));
        g.SetCell(dcCustomNo, n, customNoOf(r));
        g.SetCell(dcAccountName, n, fieldOf(r, dat::AccountName));
        g.SetCell(dcShubetsu, n, DataAccountTypeText(r[dat::Shubetsu.offset]));
        g.SetCell(dcAccount, n, fieldOf(r, dat::Account));
        g.SetCell(dcSeikyuu, n, amountOf(r));
        g.SetCell(dcBankCode, n, fieldOf(r, dat::BankCode));
        g.SetCell(dcShitenCode, n, fieldOf(r, dat::ShitenCode));
        g.SetCell(dcBank, n, fieldOf(r, dat::Bank));
        g.SetCell(dcShiten, n, fieldOf(r, dat::Shiten));
        // The request's new-customer code comes back as it was sent: a
        // first debit that failed is still a first debit.
        const char shinki = r[dat::Shinki.offset];
        g.SetCell(dcShinki, n, markText[shinki == '1' ? 1 : shinki == '2' ? 2 : 0]);
    }
    g.EndUpdate();
    set.RecalcTotals();
    // As after an extraction: the amount column current with its own text.
    g.PlaceCurrentCell(dcSeikyuu, g.FixedRows());
    g.EnteredText = g.Cell(g.Col(), g.Row());
    if (set.OnShowDetailRow)
        set.OnShowDetailRow(g.Row());
    set.SetStatus(RedebitDataText(), ChangedText());
    return n;
}

} // namespace kelbrin
