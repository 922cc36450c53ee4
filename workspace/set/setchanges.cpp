#include "workspace/set/setchanges.h"

#include "workspace/set/saveslots.h"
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

// A detail row's texts; the amount without its commas.
void AppendRowKey(const TStrColGrid& details, int row, std::string& out)
{
    std::vector<std::string_view> texts;
    details.RowTexts(row, texts);
    for (int c = 0; c < int(texts.size()); ++c) {
        if (c != dcSeikyuu) {
            AppendField(out, texts[std::size_t(c)]);
            continue;
        }
        for (char ch : texts[std::size_t(c)])
            if (ch != ',')
                out += ch;
        out += '\0';
    }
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

SetChanges::SetChanges() : rows_(&AppendRowKey) {}

namespace {

int DetailCount(const TStrColGrid& details) { return details.RowCount() - details.FixedRows(); }

} // namespace

void SetChanges::Reset(const TransferDataSet& set)
{
    known_ = true;
    header_ = headerKey(set);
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
