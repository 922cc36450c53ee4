#include "workspace/set/setchanges.h"

#include "foundation/format.h"
#include "workspace/set/transferdataset.h"

#include <string_view>

namespace kelbrin {
namespace {

// A field and a NUL after it, which no field holds.
void AppendField(std::string& out, std::string_view text)
{
    out += text;
    out += '\0';
}

// A detail row's key: its record, the amount without its commas (as
// leaving the cell stores it). Most records have no comma at all.
std::string_view RowKey(std::string_view record, std::string& scratch)
{
    if (record.find(',') == std::string_view::npos)
        return record;
    // The amount is the field after the fifth line end.
    std::size_t at = 0;
    for (int f = 0; f < dcSeikyuu; ++f) {
        const std::size_t end = record.find("\r\n", at);
        if (end == std::string_view::npos)
            return record;
        at = end + 2;
    }
    const std::size_t end = record.find("\r\n", at);
    const std::string_view amount =
        record.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (amount.find(',') == std::string_view::npos)
        return record;
    scratch.assign(record.substr(0, at));
    for (char ch : amount)
        if (ch != ',')
            scratch += ch;
    scratch.append(record.substr(at + amount.size()));
    return scratch;
}

} // namespace

std::string SetChanges::headerKey(const TransferDataSet& set) const
{
    std::string key;
    AppendField(key, set.IraiCode);
    AppendField(key, set.IraiName);
    // The company account; the hidden columns 6-11 are only copies made when saving.
    for (int c : {int(hcBank), int(hcShiten), int(hcBankCode), int(hcShitenCode), int(hcShubetsu), int(hcAccount),
                  int(hcFileName)})
        AppendField(key, set.HeaderStrColGrid.CellText(c, 1));
    // The date as a slot stores it: "3" and "03" are the same month.
    AppendField(key, TwoDigitText(set.MonthText));
    AppendField(key, TwoDigitText(set.DayText));
    return key;
}

SetChanges::SetChanges() : rows_(&RowKey) { }

namespace {

int DetailCount(const TStrColGrid& details) { return details.RowCount() - details.FixedRows(); }

} // namespace

void SetChanges::Reset(const TransferDataSet& set)
{
    // Rows compared with just now and untouched since are that state already.
    const bool fresh = known_ && rows_.Fresh();
    known_ = true;
    header_ = headerKey(set);
    if (!fresh)
        rows_.Reset(set.DataStrColGrid, DetailCount(set.DataStrColGrid));
}

void SetChanges::Forget()
{
    known_ = false;
    header_.clear();
    rows_.Clear();
}

bool SetChanges::HeaderDiffers(const TransferDataSet& set) const { return !known_ || headerKey(set) != header_; }

void SetChanges::RowEdited(const TStrColGrid& details, int row)
{
    if (known_)
        rows_.RowEdited(details, row, DetailCount(details));
}

void SetChanges::Rescan(const TStrColGrid& details)
{
    if (known_)
        rows_.Rescan(details, DetailCount(details));
}

} // namespace kelbrin
