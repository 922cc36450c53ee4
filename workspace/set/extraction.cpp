#include "workspace/set/extraction.h"

#include "foundation/datafile.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/files/customerfacts.h"
#include "masters/files/masterfiles.h"
#include "workspace/set/transferdataset.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace kelbrin {
namespace {

// Closes a reader on every way out.
struct ReaderGuard {
    RecordReader& reader;
    ~ReaderGuard() { CloseRecords(reader); }
};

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

namespace {

// Copies a text and a CR LF after it.
inline char* putField(char* to, std::string_view text)
{
    if (!text.empty())
        std::memcpy(to, text.data(), text.size());
    to += text.size();
    *to++ = '\r';
    *to++ = '\n';
    return to;
}

} // namespace

ExtractionReport ExtractTransferData(TransferDataSet& set, int groupTag, int month, int day)
{
    ExtractionReport report;
    // A new set, changed until it is saved: nothing to measure against.
    set.MarkExtracted();
    set.MonthText = QString::number(month);
    set.DayText = QString::number(day);
    set.ClearWorkspace();

    std::int64_t count = 0;
    std::int64_t sum = 0;
    int n = 0; // customers extracted
    TStrColGrid& g = set.DataStrColGrid;
    // The detail rows as records of the detail file (data number first),
    // made as the master is read and taken by the grid as they are: no text
    // of a row is copied again, and a row's colour is one mark for the row.
    std::string rows;
    std::vector<bool> payable;
    bool filled = false;
    auto fill = [&] {
        if (filled)
            return;
        filled = true;
        if (n == 0) {
            // Without a customer the one empty row is no payable row either.
            set.ColorRow(g.FixedRows(), false);
            return;
        }
        g.BeginUpdate();
        g.LoadFromOwnedBytes(std::move(rows), true);
        for (int i = 0; i < n; ++i)
            g.SetRowColor(g.FixedRows() + i, dcCustomNo, kDetailColumns - 1,
                          payable[std::size_t(i)] ? clWhite : clAqua);
        g.EndUpdate();
    };
    // Run on every way out, also when a record cannot be read: the totals
    // describe the rows on display, the fill is no edit (the amount column is
    // current with its own text) and the assistant shows the current row.
    auto finish = [&] {
        fill();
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

        // The customers of the group, numbered in master order, each read
        // in place.
        RecordReader reader;
        if (OpenRecords(reader, kCustomerMasterName)) {
            ReaderGuard guard{reader};
            const std::string markText[] = {NewMarkText(NewMark::None), NewMarkText(NewMark::New),
                                            NewMarkText(NewMark::Changed)};
            struct stat st;
            if (::fstat(reader.fd, &st) == 0)
                rows.reserve(std::size_t(st.st_size)); // about what the rows take
            std::string_view f[CustomerRecord::kFieldCount];
            std::vector<FactProblem> problems;
            std::size_t record = 0;
            // A record is at most kMaxReaderRecord bytes; its row adds its
            // data number, the new-customer text, the sum with a carried
            // amount and the line ends of fields it lacks.
            char row[kMaxReaderRecord + 160];
            ReadRecordTexts(reader, [&](std::string_view text) {
                ++record;
                const int fields = SplitFieldsInPlace(text, CustomerRecord::kFieldCount, f);
                for (int i = fields; i < CustomerRecord::kFieldCount; ++i)
                    f[i] = std::string_view();
                if (groupTag > 0 && f[groupTag].empty())
                    return;
                CustomerFacts facts;
                if (fields > kPlainCustomerFields) {
                    problems.clear();
                    facts = ReadCustomerFacts(f + kPlainCustomerFields, &problems);
                    for (const FactProblem& p : problems) {
                        if (report.factProblems.size() < kMaxFactProblems)
                            report.factProblems.push_back(CustomerPlace(record, f[ufCustomNo]) + QStringLiteral(": ") +
                                                          p.message);
                        ++report.factProblemCount;
                    }
                }
                if (facts.stopped) {
                    ++report.stopped;
                    return;
                }
                if (!facts.BilledIn(month)) {
                    ++report.notThisMonth;
                    return;
                }
                if (facts.NeedsCheck()) {
                    CheckedCustomer& c = report.needsCheck.emplace_back();
                    c.record = record;
                    c.CustomNo = f[ufCustomNo];
                    c.AccountName = f[ufAccountName];
                    c.Shubetsu = f[ufShubetsu];
                    c.Account = f[ufAccount];
                    c.Seikyuu = f[ufSeikyuu];
                    c.BankCode = f[ufBankCode];
                    c.ShitenCode = f[ufShitenCode];
                    c.Bank = f[ufBank];
                    c.Shiten = f[ufShiten];
                    c.code = facts.checkCode;
                    c.date = facts.checkDate;
                    return;
                }
                ++n;
                char* p = row;
                *p++ = '#';
                p = std::to_chars(p, row + sizeof row, n).ptr;
                *p++ = '\r';
                *p++ = '\n';
                for (int c : {int(ufCustomNo), int(ufAccountName), int(ufShubetsu), int(ufAccount)})
                    p = putField(p, f[c]);
                // The amount, with what is carried over added to it: a
                // customer with nothing else to pay pays that.
                std::int64_t amount = ReadAmount(f[ufSeikyuu]);
                if (facts.carry > 0) {
                    // An amount that is no number counts as 0, as in the set;
                    // one too large stays too large with the carry added.
                    std::int64_t own = 0;
                    const std::string_view s = f[ufSeikyuu];
                    if (!s.empty() && s.size() <= 18 && IsDigits(s))
                        std::from_chars(s.data(), s.data() + s.size(), own);
                    amount = own + facts.carry;
                    p = std::to_chars(p, row + sizeof row, amount).ptr;
                    *p++ = '\r';
                    *p++ = '\n';
                    ++report.carried;
                    report.carriedAmount += facts.carry;
                } else {
                    p = putField(p, f[ufSeikyuu]);
                }
                for (int c : {int(ufBankCode), int(ufShitenCode), int(ufBank), int(ufShiten)})
                    p = putField(p, f[c]);
                p = putField(p, markText[int(facts.newMark)]);
                if (facts.carry > 0) {
                    p = std::to_chars(p, row + sizeof row, facts.carry).ptr;
                    *p++ = '\r';
                    *p++ = '\n';
                } else {
                    p = putField(p, std::string_view());
                }
                *p++ = '\0';
                rows.append(row, std::size_t(p - row));
                const bool isPayable = amount > 0 && amount <= 2147483647;
                payable.push_back(isPayable);
                if (isPayable) {
                    ++count;
                    sum += amount;
                }
            });
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return report;
}

} // namespace kelbrin
