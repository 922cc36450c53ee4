#include "bank/core/bankcodetable.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/collate.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"

#include <QString>

#include <algorithm>

namespace kelbrin {

void SetUpBankCodeGrid(TStrColGrid& grid)
{
    grid.SetColCount(4);
    grid.SetFixedCols(0);
    grid.SetFixedRows(1);
    grid.SetRowCount(2);
    grid.SetColTitles({sjis::fromUnicode(QStringLiteral("銀行名")), sjis::fromUnicode(QStringLiteral("銀行ｺｰﾄﾞ")),
                       sjis::fromUnicode(QStringLiteral("支店名")), sjis::fromUnicode(QStringLiteral("支店ｺｰﾄﾞ"))});
    grid.SetOptions(grid.Options() | goRowSelect);
    grid.PlaceCurrentCell(0, 1);
}

BankCodeEntry BankCodeEntryAt(const TStrColGrid& grid, int row)
{
    if (row < grid.FixedRows() || row >= grid.RowCount())
        return {};
    return {std::string(grid.CellText(bcBank, row)), std::string(grid.CellText(bcBankCode, row)),
            std::string(grid.CellText(bcShiten, row)), std::string(grid.CellText(bcShitenCode, row))};
}

std::optional<BankCodeEntry> FindBankBranch(const TStrColGrid& grid, std::string_view bankCode,
                                            std::string_view shitenCode)
{
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
        if (grid.CellText(bcBankCode, r) != bankCode || grid.CellText(bcShitenCode, r) != shitenCode)
            continue;
        BankCodeEntry e = BankCodeEntryAt(grid, r);
        if (IsLearnableBankCode(e))
            return e;
    }
    return std::nullopt;
}

bool IsLearnableBankCode(const BankCodeEntry& e)
{
    if (e.Bank.empty() || e.BankCode.empty() || e.Shiten.empty() || e.ShitenCode.empty())
        return false;
    return IsBankText(e.Bank) && IsDigits(e.BankCode) && IsBankText(e.Shiten) && IsDigits(e.ShitenCode);
}

namespace {

bool RowHolds(const TStrColGrid& g, int row, const BankCodeEntry& e)
{
    return g.CellText(bcBank, row) == e.Bank && g.CellText(bcBankCode, row) == e.BankCode &&
           g.CellText(bcShiten, row) == e.Shiten && g.CellText(bcShitenCode, row) == e.ShitenCode;
}

void PutEntry(TStrColGrid& g, int row, const BankCodeEntry& e)
{
    g.SetCell(bcBank, row, e.Bank);
    g.SetCell(bcBankCode, row, e.BankCode);
    g.SetCell(bcShiten, row, e.Shiten);
    g.SetCell(bcShitenCode, row, e.ShitenCode);
}

} // namespace

bool LearnBankCode(TStrColGrid& g, const BankCodeEntry& e)
{
    if (!IsLearnableBankCode(e))
        return false;
    for (int row = g.FixedRows(); row < g.RowCount(); ++row)
        if (RowHolds(g, row, e))
            return false;
    const int first = g.FixedRows();
    if (g.RowCount() == first + 1 && g.IsRowEmpty(first)) {
        PutEntry(g, first, e);
        g.EnteredText = g.Cell(g.Col(), g.Row());
        return true;
    }
    const int row = g.AddRow();
    PutEntry(g, row, e);
    g.EnteredText = g.Cell(g.Col(), g.Row());
    return true;
}

bool DeleteBankCodeRow(TStrColGrid& g, int row)
{
    if (row < g.FixedRows() || row >= g.RowCount())
        return false;
    if (g.RowCount() - g.FixedRows() > 1) {
        g.DeleteRow(row);
        return true;
    }
    if (g.IsRowEmpty(row))
        return false;
    ClearRow(g, row);
    g.EnteredText = g.Cell(g.Col(), g.Row());
    return true;
}

void SortBankCodes(TStrColGrid& g, BankCodeOrder order)
{
    if (order == BankCodeOrder::Code)
        g.SortRows({bcBankCode, bcShitenCode});
    else
        g.SortRows({bcBank, bcShiten});
}

namespace {

// A byte that stands for one character on its own (ASCII or half-width
// katakana), as opposed to the lead byte of a double-byte character.
bool IsSingleByteChar(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

// For the quick test of the first character: single-byte characters that
// the collation (at the strength that ignores letter case) takes as one and
// the same give the same value here. Characters whose weight may depend on
// their neighbours or that may weigh nothing (control bytes, the long-vowel
// mark, the voicing marks) give 0: they always get the full comparison.
unsigned char FirstCharClass(unsigned char b)
{
    if (b < 0x20 || b == 0x7F || b == 0xB0 || b == 0xDE || b == 0xDF)
        return 0;
    if (b >= 'a' && b <= 'z')
        return static_cast<unsigned char>(b - 'a' + 'A');
    // Small half-width kana weigh as their large forms.
    switch (b) {
    case 0xA7:
        return 0xB1; // ｧ ｱ
    case 0xA8:
        return 0xB2; // ｨ ｲ
    case 0xA9:
        return 0xB3; // ｩ ｳ
    case 0xAA:
        return 0xB4; // ｪ ｴ
    case 0xAB:
        return 0xB5; // ｫ ｵ
    case 0xAC:
        return 0xD4; // ｬ ﾔ
    case 0xAD:
        return 0xD5; // ｭ ﾕ
    case 0xAE:
        return 0xD6; // ｮ ﾖ
    case 0xAF:
        return 0xC2; // ｯ ﾂ
    default:
        return b;
    }
}

bool StartsWithDigits(const TStrColGrid& g, int row, std::string_view typed)
{
    const std::string_view bank = g.CellText(bcBankCode, row);
    if (typed.size() <= bank.size())
        return bank.substr(0, typed.size()) == typed;
    if (bank != typed.substr(0, bank.size()))
        return false;
    const std::string_view rest = typed.substr(bank.size());
    const std::string_view shiten = g.CellText(bcShitenCode, row);
    return shiten.size() >= rest.size() && shiten.substr(0, rest.size()) == rest;
}

bool StartsWithName(const TStrColGrid& g, int row, std::string_view typed, std::string& buffer)
{
    const std::string_view bank = g.CellText(bcBank, row);
    const std::string_view shiten = g.CellText(bcShiten, row);
    if (bank.size() + shiten.size() < typed.size())
        return false;
    const char first = bank.empty() ? shiten.front() : bank.front();
    const auto a = static_cast<unsigned char>(typed.front());
    const auto b = static_cast<unsigned char>(first);
    if (IsSingleByteChar(a) && IsSingleByteChar(b)) {
        const unsigned char ca = FirstCharClass(a);
        const unsigned char cb = FirstCharClass(b);
        if (ca != 0 && cb != 0 && ca != cb)
            return false;
    }
    std::string_view prefix;
    if (typed.size() <= bank.size()) {
        prefix = bank.substr(0, typed.size());
    } else {
        buffer.assign(bank);
        buffer.append(shiten.substr(0, typed.size() - bank.size()));
        prefix = buffer;
    }
    return CompareText(typed, prefix) == 0;
}

} // namespace

bool BankCodeRowMatches(const TStrColGrid& g, int row, std::string_view typed)
{
    if (typed.empty() || row < g.FixedRows() || row >= g.RowCount())
        return false;
    if (IsDigits(typed))
        return StartsWithDigits(g, row, typed);
    std::string buffer;
    return StartsWithName(g, row, typed, buffer);
}

int FindBankCode(const TStrColGrid& g, std::string_view typed, int from, int step)
{
    if (typed.empty() || step == 0)
        return -1;
    step = step > 0 ? 1 : -1;
    const bool digits = IsDigits(typed);
    std::string buffer;
    // A start beyond the data rows begins at the nearest one in the direction
    // of the search; one behind them finds nothing.
    if (step > 0)
        from = std::max(from, g.FixedRows());
    else
        from = std::min(from, g.RowCount() - 1);
    for (int row = from; row >= g.FixedRows() && row < g.RowCount(); row += step) {
        if (digits ? StartsWithDigits(g, row, typed) : StartsWithName(g, row, typed, buffer))
            return row;
    }
    return -1;
}

// ---------------------------------------------------------------------------

namespace {

// The table without entries: one empty row.
void EmptyTable(TStrColGrid& g)
{
    g.SetRowCount(g.FixedRows() + 1);
    ClearRow(g, g.FixedRows());
    g.PlaceCurrentCell(0, g.FixedRows());
}

} // namespace

void BankCodeTable::Load()
{
    changed_ = false;
    const std::string path = DataFilePath(kBankCodeFileName);
    createError_.clear();
    try {
        EnsureDataFile(kBankCodeFileName);
    } catch (const Error& e) {
        createError_ = e.what();
    }
    if (!createError_.empty() && !FileExists(path)) {
        EmptyTable(grid_);
        state_ = State::NotCreated;
        return;
    }
    try {
        grid_.LoadFromFile(path, true);
        state_ = State::Loaded;
    } catch (const Error&) {
        // Something is there that cannot be read (a directory, a record over
        // the limit, a read error): the table starts empty and the file is
        // left alone, whatever this run learns.
        EmptyTable(grid_);
        state_ = State::Unreadable;
    }
}

bool BankCodeTable::Learn(const BankCodeEntry& entry)
{
    const bool learned = LearnBankCode(grid_, entry);
    changed_ = changed_ || learned;
    return learned;
}

bool BankCodeTable::DeleteRow(int row)
{
    const bool deleted = DeleteBankCodeRow(grid_, row);
    changed_ = changed_ || deleted;
    return deleted;
}

void BankCodeTable::Sort(BankCodeOrder order)
{
    SortBankCodes(grid_, order);
    changed_ = true;
}

bool BankCodeTable::Save()
{
    if (!changed_ || !Writable())
        return false;
    try {
        const std::string path = EnsureDataFile(kBankCodeFileName);
        grid_.SaveToFile(path, true);
    } catch (const Error& e) {
        throw EInOutError(std::string(kBankCodeSaveError) + "\r" + e.what());
    }
    changed_ = false;
    return true;
}

} // namespace kelbrin
