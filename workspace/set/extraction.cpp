#include "workspace/set/extraction.h"

#include "foundation/datafile.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "workspace/set/transferdataset.h"

#include <optional>

namespace kelbrin {
namespace {

// Closes a reader on every way out.
struct ReaderGuard {
    RecordReader& reader;
    ~ReaderGuard() { CloseRecords(reader); }
};

const std::string& field(const std::vector<std::string>& fields, int i)
{
    static const std::string empty;
    return i < int(fields.size()) ? fields[size_t(i)] : empty;
}

// The company record for a new set, read with the record reader: the first
// record, or the first one after it that carries the preferred mark. A file
// that is missing, empty or cannot be opened (no permission, a directory of
// that name) gives none.
std::optional<CompanyRecord> readCompanyRecord()
{
    RecordReader reader;
    if (!OpenRecords(reader, kCompanyMasterName))
        return std::nullopt;
    ReaderGuard guard{reader};
    std::vector<CompanyRecord> read;
    std::vector<std::string> fields;
    while (ReadNextRecord(reader, fields)) {
        read.push_back(CompanyRecord::FromFields(fields));
        if (!read.back().DefaultMark.empty())
            break;
    }
    return ChooseCompanyRecord(read);
}

} // namespace

void ExtractTransferData(TransferDataSet& set, int groupTag, int month, int day)
{
    // A new set, changed until it is saved: nothing to measure against.
    set.MarkExtracted();
    set.MonthText = QString::number(month);
    set.DayText = QString::number(day);
    set.ClearWorkspace();

    std::int64_t count = 0;
    std::int64_t sum = 0;
    int n = 0; // customers extracted
    TStrColGrid& g = set.DataStrColGrid;
    // Run on every way out, also when a record cannot be read: the totals
    // describe the rows on display, the fill is no edit (the amount column is
    // current with its own text) and the assistant shows the current row.
    auto finish = [&] {
        // Without a customer the one empty row is no payable row either.
        if (n == 0)
            set.ColorRow(g.FixedRows(), false);
        g.PlaceCurrentCell(dcSeikyuu, g.Row());
        g.EnteredText = g.Cell(g.Col(), g.Row());
        set.SetTotals(count, sum);
        if (set.OnShowDetailRow)
            set.OnShowDetailRow(g.Row());
        set.NotifyState();
    };

    try {
        // The company: the preferred record, or the first one. A missing,
        // empty or unreadable master leaves the requester and the company
        // account empty.
        if (const auto c = readCompanyRecord()) {
            set.IraiCode = c->IraiCode;
            set.IraiName = c->IraiName;
            TStrColGrid& h = set.HeaderStrColGrid;
            h.SetCell(hcBank, 1, c->Bank);
            h.SetCell(hcShiten, 1, c->Shiten);
            h.SetCell(hcBankCode, 1, c->BankCode);
            h.SetCell(hcShitenCode, 1, c->ShitenCode);
            h.SetCell(hcShubetsu, 1, c->Shubetsu);
            h.SetCell(hcAccount, 1, c->Account);
            h.SetCell(hcFileName, 1, c->FileName);
        }

        // The customers of the group, numbered in master order.
        RecordReader reader;
        if (OpenRecords(reader, kCustomerMasterName)) {
            ReaderGuard guard{reader};
            const std::string other = sjis::fromUnicode(QStringLiteral("その他"));
            std::vector<std::string> r;
            g.BeginUpdate();
            struct EndUpdate {
                TStrColGrid& g;
                ~EndUpdate() { g.EndUpdate(); }
            } endUpdate{g};
            while (ReadNextRecord(reader, r)) {
                if (groupTag > 0 && field(r, groupTag).empty())
                    continue;
                ++n;
                if (n > 1)
                    g.SetRowCount(n + 1);
                g.SetCell(dcDataNo, n, "#" + std::to_string(n));
                g.SetCell(dcCustomNo, n, field(r, ufCustomNo));
                g.SetCell(dcAccountName, n, field(r, ufAccountName));
                g.SetCell(dcShubetsu, n, field(r, ufShubetsu));
                g.SetCell(dcAccount, n, field(r, ufAccount));
                g.SetCell(dcSeikyuu, n, field(r, ufSeikyuu));
                g.SetCell(dcBankCode, n, field(r, ufBankCode));
                g.SetCell(dcShitenCode, n, field(r, ufShitenCode));
                g.SetCell(dcBank, n, field(r, ufBank));
                g.SetCell(dcShiten, n, field(r, ufShiten));
                g.SetCell(dcShinki, n, other);
                const std::int32_t amount = ReadAmount(field(r, ufSeikyuu));
                const TColor color = amount > 0 ? clWhite : clAqua;
                for (int c = dcCustomNo; c < kDetailColumns; ++c)
                    g.SetCellColor(c, n, color);
                if (amount > 0) {
                    ++count;
                    sum += amount;
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace kelbrin
