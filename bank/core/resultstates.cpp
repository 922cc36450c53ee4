/*
 * Works out which customers of the master each recorded result row belongs to, and rewrites the
 * master with those rows applied. PlanResultStates pairs record numbers with row indexes and picks
 * the rows whose amount may be carried over; WriteResultStates then walks the master a second time
 * and takes the pairs off in step with the records. The pairs are bare positions, so a plan holds
 * only for the very master bytes and rows it was made from. CarriedRows makes its own plan and
 * uses the same stepping to look at the carry fields.
 */
#include "bank/core/resultstates.h"

#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "masters/files/customerfacts.h"

#include <cstring>
#include <unordered_map>

namespace kelbrin {

namespace {

// Calls f(index, text) for each NUL-closed record of the master; bytes after
// the last NUL are no record.
template <class F>
void forEachRecord(std::string_view bytes, F&& f)
{
    std::size_t start = 0;
    std::size_t index = 0;
    while (start < bytes.size()) {
        const void* nul = std::memchr(bytes.data() + start, '\0', bytes.size() - start);
        // An empty master, or one without any NUL, ends here or before the loop, and f is never
        // called.
        if (!nul)
            return;
        const std::size_t end = std::size_t(static_cast<const char*>(nul) - bytes.data());
        const std::string_view text = bytes.substr(start, end - start);
        // The length is checked before f sees the record, but f has already run for the records in
        // front of it. The message counts from 1.
        if (text.size() > TStrColGrid::kMaxRecordLength)
            throw EInOutError("請求先マスタの" + std::to_string(index + 1) + "件目のレコードが長すぎます");
        f(index++, text);
        start = end + 1;
    }
}

// The separators keep the parts from running together: bank "12" with branch "3" and bank "1" with
// branch "23" would otherwise give the same key.
std::string accountKey(std::string_view bank, std::string_view branch, std::string_view account)
{
    std::string key;
    key.reserve(bank.size() + branch.size() + account.size() + 2);
    key.append(bank).push_back('\x1f');
    key.append(branch).push_back('\x1f');
    key.append(account);
    return key;
}

// The rows of a result by what finds them.
struct RowIndex {
    std::unordered_map<std::string, std::vector<std::size_t>> byNumber;
    std::unordered_map<std::string, std::vector<std::size_t>> byAccount;

    explicit RowIndex(const std::vector<HistoryRecord>& rows)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const HistoryRecord& r = rows[i];
            // A row with a number goes into both maps, because a customer without a number is
            // looked up by account even when the row carries one.
            if (!r.CustomNo.empty())
                byNumber[std::string(CustomerNumberKey(r.CustomNo))].push_back(i);
            byAccount[accountKey(r.BankCode, r.ShitenCode, r.Account)].push_back(i);
        }
    }
    // The rows of a customer, as the history finds them.
    const std::vector<std::size_t>* of(const std::string_view* f) const
    {
        // A number decides alone: when no row has it, the account is not tried. The pointer
        // returned leads into the map and lives as long as this index.
        if (!f[ufCustomNo].empty()) {
            const auto it = byNumber.find(std::string(CustomerNumberKey(f[ufCustomNo])));
            return it == byNumber.end() ? nullptr : &it->second;
        }
        // Without this, a customer with a blank account part would match rows that are blank in
        // the same place.
        if (f[ufBankCode].empty() || f[ufShitenCode].empty() || f[ufAccount].empty())
            return nullptr;
        const auto it = byAccount.find(accountKey(f[ufBankCode], f[ufShitenCode], f[ufAccount]));
        return it == byAccount.end() ? nullptr : &it->second;
    }
};

bool sameAccount(const std::string_view* f, const HistoryRecord& r)
{
    return f[ufBankCode] == r.BankCode && f[ufShitenCode] == r.ShitenCode && f[ufAccount] == r.Account;
}

// Copies the run of fields starting at kPlainCustomerFields, so fact i is field
// kPlainCustomerFields + i.
FactFields factViews(const std::string_view* f)
{
    FactFields facts;
    for (int i = 0; i < kFactFieldCount; ++i)
        facts[std::size_t(i)] = std::string(f[kPlainCustomerFields + i]);
    return facts;
}

} // namespace

// Works in two passes: whether a customer may keep a row depends on how many others claim it,
// which is known only after the whole master is read. The first pass collects candidates and
// counts them per row, the second one chooses.
ResultStatePlan PlanResultStates(std::string_view master, const std::vector<HistoryRecord>& rows)
{
    ResultStatePlan plan;
    const RowIndex index(rows);
    struct Candidate {
        std::size_t record, row;
        bool sameAccount, canCarry;
        std::int32_t carried;
    };
    std::vector<Candidate> candidates;
    std::vector<std::size_t> perRow(rows.size(), 0), sameAccountPerRow(rows.size(), 0);
    std::string_view f[CustomerRecord::kFieldCount];
    forEachRecord(master, [&](std::size_t record, std::string_view text) {
        plan.records = record + 1;
        const int n = SplitFieldsInPlace(text, CustomerRecord::kFieldCount, f);
        // f is reused for each record, so a record with few fields would otherwise still show the
        // tail of the one before it.
        for (int i = n; i < CustomerRecord::kFieldCount; ++i)
            f[i] = std::string_view();
        const std::vector<std::size_t>* of = index.of(f);
        if (!of)
            return;
        const FactFields facts = factViews(f);
        const std::int32_t carried = ParseCarry(FactField(facts, ufCarry)).value_or(0);
        for (std::size_t row : *of) {
            const bool same = sameAccount(f, rows[row]);
            candidates.push_back({record, row, same, CanCarry(facts, rows[row].Date), carried});
            ++perRow[row];
            sameAccountPerRow[row] += same;
        }
    });
    // A row of a number several customers share goes to those of them with
    // its account, where there are such.
    std::vector<std::size_t> taken(rows.size(), 0);
    // -1 means no customer able to carry has been seen yet; 0 is a real answer, one who carries
    // nothing.
    std::vector<std::int32_t> firstCarried(rows.size(), -1);
    std::vector<bool> carriable(rows.size(), false);
    for (const Candidate& c : candidates) {
        // Example: two customers share a number and the row has the first one's account. perRow is
        // 2 and sameAccountPerRow 1, so the second is dropped. Had neither the account, the count
        // would be 0 and both would stay.
        if (perRow[c.row] > 1 && sameAccountPerRow[c.row] > 0 && !c.sameAccount)
            continue;
        // Candidates were gathered in record order, so the matches come out ascending by record,
        // which the stepping in WriteResultStates and CarriedRows relies on.
        plan.matches.emplace_back(c.record, c.row);
        ++taken[c.row];
        if (c.canCarry) {
            carriable[c.row] = true;
            if (firstCarried[c.row] < 0)
                firstCarried[c.row] = c.carried;
        }
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (taken[row] == 0) {
            ++plan.unmatchedRows;
            continue;
        }
        // An amount that does not parse counts as 0 and so makes no offer.
        if (rows[row].Result == "1" && carriable[row] && ParseCarry(rows[row].Amount).value_or(0) > 0)
            plan.offers.push_back({row, taken[row], std::max<std::int32_t>(0, firstCarried[row])});
    }
    return plan;
}

void WriteResultStates(std::string_view master, const ResultStatePlan& plan, const std::vector<HistoryRecord>& rows,
                       const std::vector<bool>& accepted, ResultStateCounts& counts,
                       const std::function<void(std::string_view part)>& write)
{
    // Offers are turned into a flag per row, the form the match loop needs. An offer beyond the
    // end of accepted counts as declined.
    std::vector<bool> carryRow(rows.size(), false);
    for (std::size_t k = 0; k < plan.offers.size(); ++k)
        if (k < accepted.size() && accepted[k])
            carryRow[plan.offers[k].row] = true;

    constexpr std::size_t kPart = 1 << 20;
    std::string part;
    part.reserve(kPart + 4096);
    std::vector<std::string> fields;
    std::size_t next = 0; // the first match not yet applied
    forEachRecord(master, [&](std::size_t record, std::string_view text) {
        bool changed = false;
        // Both sides ascend by record, so one index is enough; a match left behind here would
        // block all later ones.
        if (next < plan.matches.size() && plan.matches[next].first == record) {
            SplitFields(text, fields);
            FactFields facts = FactFieldsOf(fields);
            ResultEffect all;
            // The same facts pass through all rows of the customer, so a later row builds on what
            // an earlier one left. The effects are or-ed so that a customer counts once per kind,
            // however many rows had it.
            for (; next < plan.matches.size() && plan.matches[next].first == record; ++next) {
                const HistoryRecord& r = rows[plan.matches[next].second];
                const ResultEffect e =
                    ApplyResultRow(facts, r.Date, r.Result, r.Amount, carryRow[plan.matches[next].second]);
                all.newCleared |= e.newCleared;
                all.carryCleared |= e.carryCleared;
                all.carried |= e.carried;
                all.checkMarked |= e.checkMarked;
            }
            // Compared with the fields as read: a customer whose facts end up as they began is
            // copied unchanged and enters none of the counts.
            if (facts != FactFieldsOf(fields)) {
                PutFactFields(fields, facts);
                AppendRecord(part, fields, record + 1);
                changed = true;
                ++counts.customers;
                counts.newCleared += all.newCleared;
                counts.carryCleared += all.carryCleared;
                counts.carried += all.carried;
                counts.checkMarked += all.checkMarked;
            }
        }
        if (!changed) {
            part.append(text);
            part.push_back('\0');
        }
        // Tested only after a whole record, so a part never ends inside one and may run somewhat
        // over kPart. The buffer is cleared after the call, so write must use or copy the bytes
        // before it returns.
        if (part.size() >= kPart) {
            write(part);
            part.clear();
        }
    });
    if (!part.empty())
        write(part);
}

std::string ResultStatesBytes(std::string_view master, const ResultStatePlan& plan,
                              const std::vector<HistoryRecord>& rows, const std::vector<bool>& accepted,
                              ResultStateCounts& counts)
{
    std::string out;
    out.reserve(master.size());
    WriteResultStates(master, plan, rows, accepted, counts, [&](std::string_view part) { out.append(part); });
    return out;
}

// One matching customer is enough to set a row. The carry date must equal the row's date, so an
// amount carried from another day does not count.
std::vector<bool> CarriedRows(std::string_view master, const std::vector<HistoryRecord>& rows)
{
    std::vector<bool> carried(rows.size(), false);
    const ResultStatePlan plan = PlanResultStates(master, rows);
    std::size_t next = 0;
    std::string_view f[CustomerRecord::kFieldCount];
    forEachRecord(master, [&](std::size_t record, std::string_view text) {
        if (next >= plan.matches.size() || plan.matches[next].first != record)
            return;
        const int n = SplitFieldsInPlace(text, CustomerRecord::kFieldCount, f);
        for (int i = n; i < CustomerRecord::kFieldCount; ++i)
            f[i] = std::string_view();
        const bool carries = ParseCarry(f[ufCarry]).value_or(0) > 0;
        for (; next < plan.matches.size() && plan.matches[next].first == record; ++next) {
            const std::size_t row = plan.matches[next].second;
            if (carries && f[ufCarryDate] == rows[row].Date)
                carried[row] = true;
        }
    });
    return carried;
}

} // namespace kelbrin
