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

void SetChanges::Reset(const TransferDataSet& set)
{
    known_ = true;
    header_ = headerKey(set);
    const TStrColGrid& d = set.DataStrColGrid;
    const int count = d.RowCount() - d.FixedRows();
    rows_.clear();
    offsets_.assign(1, 0);
    for (int i = 0; i < count; ++i) {
        AppendRowKey(d, d.FixedRows() + i, rows_);
        offsets_.push_back(rows_.size());
    }
    rowDiffers_.assign(std::size_t(count), false);
    differing_ = 0;
    countDiffers_ = false;
}

void SetChanges::Forget()
{
    known_ = false;
    header_.clear();
    std::string().swap(rows_);
    std::vector<std::size_t>().swap(offsets_);
    std::vector<bool>().swap(rowDiffers_);
    differing_ = 0;
    countDiffers_ = false;
}

bool SetChanges::HeaderDiffers(const TransferDataSet& set) const { return !known_ || headerKey(set) != header_; }

bool SetChanges::rowDiffers(const TStrColGrid& details, int index) const
{
    const std::string_view saved(rows_.data() + offsets_[std::size_t(index)],
                                 offsets_[std::size_t(index) + 1] - offsets_[std::size_t(index)]);
    std::string key;
    AppendRowKey(details, details.FixedRows() + index, key);
    return key != saved;
}

void SetChanges::setDiffers(std::size_t index, bool differs)
{
    if (rowDiffers_[index] == differs)
        return;
    rowDiffers_[index] = differs;
    if (differs)
        ++differing_;
    else
        --differing_;
}

void SetChanges::RowEdited(const TStrColGrid& details, int row)
{
    if (!known_)
        return;
    const int count = details.RowCount() - details.FixedRows();
    countDiffers_ = std::size_t(count) != rowDiffers_.size();
    const int index = row - details.FixedRows();
    if (index < 0 || std::size_t(index) >= rowDiffers_.size() || index >= count)
        return;
    setDiffers(std::size_t(index), rowDiffers(details, index));
}

void SetChanges::Rescan(const TStrColGrid& details)
{
    if (!known_)
        return;
    const int count = details.RowCount() - details.FixedRows();
    countDiffers_ = std::size_t(count) != rowDiffers_.size();
    for (std::size_t i = 0; i < rowDiffers_.size(); ++i)
        setDiffers(i, int(i) < count && rowDiffers(details, int(i)));
}

} // namespace kelbrin
