#include "bank/core/requestfile.h"

#include "workspace/set/transferdataset.h"

#include "foundation/format.h"
#include "foundation/textrules.h"
#include "masters/files/customerfacts.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace kelbrin {
namespace {

// The fields are written straight into the file's bytes: a record is a
// stretch of 120 spaces there, its kind first.

// The values passed the field check, so each fits its field; should one
// not, it is cut to the field rather than run into the next.

// Writes text left-aligned into its field; the rest stays spaces.
void putText(char* record, RecordField f, std::string_view text)
{
    if (!text.empty())
        std::memcpy(record + f.offset, text.data(), std::min(text.size(), f.width));
}

// Writes a digit string right-aligned, the rest of the field zeros.
void putDigits(char* record, RecordField f, std::string_view digits)
{
    if (digits.size() > f.width)
        digits.remove_prefix(digits.size() - f.width);
    std::memset(record + f.offset, '0', f.width - digits.size());
    if (!digits.empty())
        std::memcpy(record + f.offset + (f.width - digits.size()), digits.data(), digits.size());
}

void putNumber(char* record, RecordField f, std::int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    putDigits(record, f, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// The records of the file, each a stretch of 120 spaces with its kind
// first, made from the set's values.
void putHeader(char* header, const TransferDataSet& set)
{
    const TStrColGrid& h = set.HeaderStrColGrid;
    putText(header, hdr::DataType, "91");
    putText(header, hdr::CodeKind, "0");
    putDigits(header, hdr::IraiCode, set.IraiCode);
    putText(header, hdr::IraiName, set.IraiName);
    putDigits(header, hdr::Month, set.MonthText.toStdString());
    putDigits(header, hdr::Day, set.DayText.toStdString());
    putDigits(header, hdr::BankCode, h.CellText(hcBankCode, 1));
    putText(header, hdr::Bank, h.CellText(hcBank, 1));
    putDigits(header, hdr::ShitenCode, h.CellText(hcShitenCode, 1));
    putText(header, hdr::Shiten, h.CellText(hcShiten, 1));
    header[hdr::Shubetsu.offset] = HeaderAccountTypeCode(h.CellText(hcShubetsu, 1));
    putDigits(header, hdr::Account, h.CellText(hcAccount, 1));
}

void putData(char* r, const std::vector<std::string_view>& row, std::int32_t amount)
{
    putDigits(r, dat::BankCode, row[dcBankCode]);
    putText(r, dat::Bank, row[dcBank]);
    putDigits(r, dat::ShitenCode, row[dcShitenCode]);
    putText(r, dat::Shiten, row[dcShiten]);
    r[dat::Shubetsu.offset] = DataAccountTypeCode(row[dcShubetsu]);
    putDigits(r, dat::Account, row[dcAccount]);
    putText(r, dat::AccountName, row[dcAccountName]);
    putNumber(r, dat::Amount, amount);
    // 新規 "1" (a first debit), 変更 "2" (a changed account), else "0".
    r[dat::Shinki.offset] = NewMarkCode(NewMarkOfText(row[dcShinki]));
    const std::string_view customNo = row[dcCustomNo];
    if (!customNo.empty() && IsDigits(customNo))
        putDigits(r, dat::CustomNo, customNo);
    else
        putText(r, dat::CustomNo, customNo);
    r[dat::Result.offset] = '0';
}

void putTrailer(char* r, std::int64_t count, std::int64_t amount)
{
    putNumber(r, trl::Count, count);
    putNumber(r, trl::Amount, amount);
    putNumber(r, trl::DoneCount, 0);
    putNumber(r, trl::DoneAmount, 0);
    putNumber(r, trl::FailCount, 0);
    putNumber(r, trl::FailAmount, 0);
}

// The file's bytes, record by record.
class RecordSink {
public:
    RecordSink(std::string& out, LineBreaks breaks, std::size_t capacity)
        : out_(out), step_(kRecordLength + (breaks == LineBreaks::CrLf ? 2 : 0))
    {
        out_.assign(capacity * step_, ' ');
    }
    // The next record, blank but for its kind.
    char* next(char kind)
    {
        char* r = out_.data() + used_;
        if (step_ > kRecordLength) {
            r[kRecordLength] = '\r';
            r[kRecordLength + 1] = '\n';
        }
        r[0] = kind;
        used_ += step_;
        return r;
    }
    std::size_t left() const { return (out_.size() - used_) / step_; }
    std::string_view made() const { return std::string_view(out_).substr(0, used_); }
    // The records made stay; the room left over goes.
    void finish() { out_.resize(used_); }
    // The records made are gone; the room stays blank.
    void restart()
    {
        std::memset(out_.data(), ' ', used_);
        used_ = 0;
    }

private:
    std::string& out_;
    std::size_t step_;
    std::size_t used_ = 0;
};

} // namespace

RequestFileContent BuildRequestFile(const TransferDataSet& set, LineBreaks breaks)
{
    const TStrColGrid& d = set.DataStrColGrid;

    RequestFileContent out;
    // Header, at most one record a row, trailer and end.
    RecordSink sink(out.bytes, breaks, static_cast<std::size_t>(d.RowCount() - d.FixedRows() + 3));
    char* header = sink.next(kHeaderKind);

    // The data records are made as the field check passes their rows: each
    // row it hands over has every value checked to fit its field, so nothing
    // is ever cut. When the check finds a problem, all that is thrown away.
    const std::optional<OutputProblem> problem =
        CheckForOutput(set, [&](int, const std::vector<std::string_view>& row, std::int32_t amount) {
            putData(sink.next(kDataKind), row, amount);
            ++out.count;
            out.amount += amount;
        });
    if (problem) {
        RequestFileContent refused;
        refused.refused = problem;
        return refused;
    }

    // The requester, the date and the company account passed the check too.
    putHeader(header, set);
    putTrailer(sink.next(kTrailerKind), out.count, out.amount);
    sink.next(kEndKind);
    sink.finish();
    return out;
}

bool WriteCheckedRequestFile(const TransferDataSet& set, LineBreaks breaks,
                             const std::function<bool(std::string_view part)>& write)
{
    // Parts of a few thousand records: the file is never held whole.
    constexpr std::size_t kPartRecords = 4096;
    std::string part;
    RecordSink sink(part, breaks, kPartRecords);
    putHeader(sink.next(kHeaderKind), set);
    const TStrColGrid& d = set.DataStrColGrid;
    std::vector<std::string_view> row;
    std::int64_t count = 0, amount = 0;
    for (int r = d.FixedRows(); r < d.RowCount(); ++r) {
        d.RowTexts(r, row);
        const std::int32_t a = ReadAmount(row[dcSeikyuu]);
        if (a <= 0)
            continue; // not payable, not written
        putData(sink.next(kDataKind), row, a);
        ++count;
        amount += a;
        if (sink.left() == 0) {
            if (!write(sink.made()))
                return false;
            sink.restart();
        }
    }
    // The trailer and the end record.
    if (sink.left() < 2) {
        if (!write(sink.made()))
            return false;
        sink.restart();
    }
    putTrailer(sink.next(kTrailerKind), count, amount);
    sink.next(kEndKind);
    return write(sink.made());
}

} // namespace kelbrin
