#include "bank/core/requestfile.h"

#include "workspace/set/transferdataset.h"

#include "foundation/textrules.h"

#include <charconv>
#include <cstring>

namespace kelbrin {
namespace {

// Writes text left-aligned into its field; the rest stays spaces.
void putText(std::string& record, RecordField f, std::string_view text)
{
    std::memcpy(record.data() + f.offset, text.data(), text.size());
}

// Writes a digit string right-aligned, the rest of the field zeros.
void putDigits(std::string& record, RecordField f, std::string_view digits)
{
    std::memset(record.data() + f.offset, '0', f.width - digits.size());
    std::memcpy(record.data() + f.offset + (f.width - digits.size()), digits.data(), digits.size());
}

void putNumber(std::string& record, RecordField f, std::int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    putDigits(record, f, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void endRecord(std::string& out, const std::string& record, LineBreaks breaks)
{
    out += record;
    if (breaks == LineBreaks::CrLf)
        out += "\r\n";
}

std::string blankRecord(char kind)
{
    std::string r(kRecordLength, ' ');
    r[0] = kind;
    return r;
}

} // namespace

ERequestRefused::ERequestRefused(const OutputProblem& problem) : Error(problem.message), problem_(problem) {}

RequestFileContent BuildRequestFile(const TransferDataSet& set, LineBreaks breaks)
{
    // Every value is checked to fit its field before a byte is produced; the
    // steps below rely on that and never cut anything.
    if (const std::optional<OutputProblem> p = CheckForOutput(set))
        throw ERequestRefused(*p);

    const TStrColGrid& h = set.HeaderStrColGrid;
    const TStrColGrid& d = set.DataStrColGrid;
    const int first = d.FixedRows();
    const int last = d.RowCount() - 1;

    RequestFileContent out;
    out.bytes.reserve(static_cast<std::size_t>(last - first + 4) * (kRecordLength + 2));

    std::string r = blankRecord(kHeaderKind);
    putText(r, hdr::DataType, "91");
    putText(r, hdr::CodeKind, "0");
    putDigits(r, hdr::IraiCode, set.IraiCode);
    putText(r, hdr::IraiName, set.IraiName);
    putDigits(r, hdr::Month, set.MonthText.toStdString());
    putDigits(r, hdr::Day, set.DayText.toStdString());
    putDigits(r, hdr::BankCode, h.CellText(hcBankCode, 1));
    putText(r, hdr::Bank, h.CellText(hcBank, 1));
    putDigits(r, hdr::ShitenCode, h.CellText(hcShitenCode, 1));
    putText(r, hdr::Shiten, h.CellText(hcShiten, 1));
    r[hdr::Shubetsu.offset] = HeaderAccountTypeCode(h.CellText(hcShubetsu, 1));
    putDigits(r, hdr::Account, h.CellText(hcAccount, 1));
    endRecord(out.bytes, r, breaks);

    for (int row = first; row <= last; ++row) {
        const std::string_view amountText = d.CellText(dcSeikyuu, row);
        if (!IsPayableAmount(amountText))
            continue;
        std::int64_t amount = 0;
        std::from_chars(amountText.data(), amountText.data() + amountText.size(), amount);
        r.assign(kRecordLength, ' ');
        r[0] = kDataKind;
        putDigits(r, dat::BankCode, d.CellText(dcBankCode, row));
        putText(r, dat::Bank, d.CellText(dcBank, row));
        putDigits(r, dat::ShitenCode, d.CellText(dcShitenCode, row));
        putText(r, dat::Shiten, d.CellText(dcShiten, row));
        r[dat::Shubetsu.offset] = DataAccountTypeCode(d.CellText(dcShubetsu, row));
        putDigits(r, dat::Account, d.CellText(dcAccount, row));
        putText(r, dat::AccountName, d.CellText(dcAccountName, row));
        putNumber(r, dat::Amount, amount);
        r[dat::Shinki.offset] = '0';
        const std::string_view customNo = d.CellText(dcCustomNo, row);
        if (!customNo.empty() && IsDigits(customNo))
            putDigits(r, dat::CustomNo, customNo);
        else
            putText(r, dat::CustomNo, customNo);
        r[dat::Result.offset] = '0';
        endRecord(out.bytes, r, breaks);
        ++out.count;
        out.amount += amount;
    }

    r = blankRecord(kTrailerKind);
    putNumber(r, trl::Count, out.count);
    putNumber(r, trl::Amount, out.amount);
    putNumber(r, trl::DoneCount, 0);
    putNumber(r, trl::DoneAmount, 0);
    putNumber(r, trl::FailCount, 0);
    putNumber(r, trl::FailAmount, 0);
    endRecord(out.bytes, r, breaks);

    endRecord(out.bytes, blankRecord(kEndKind), breaks);
    return out;
}

} // namespace kelbrin
