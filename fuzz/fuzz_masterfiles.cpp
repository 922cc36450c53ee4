// The master files as they come from disk: the record parser and the three
// loaders, with the writers as the way back; the customers' facts read from
// each record, rewritten by a recorded result and read in place by the
// extraction.
#include "bank/core/resultstates.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "fuzzsupport.h"
#include "masters/files/customerfacts.h"
#include "masters/files/masterfiles.h"
#include "workspace/set/extraction.h"
#include "workspace/set/transferdataset.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

namespace {

// The facts of a record are its values, each of its form or set aside with a
// problem naming its field; nothing else is made of them.
void CheckFacts(const std::vector<std::string>& fields)
{
    std::vector<std::string_view> views(fields.begin(), fields.end());
    std::vector<FactProblem> problems;
    const CustomerFacts f = ReadCustomerFacts(views, &problems);
    auto at = [&](int i) {
        return std::size_t(i) < fields.size() ? std::string_view(fields[std::size_t(i)]) : std::string_view();
    };
    KELBRIN_FUZZ_CHECK(f.newMark == (at(ufShinki) == "1"   ? NewMark::New
                                     : at(ufShinki) == "2" ? NewMark::Changed
                                                           : NewMark::None));
    KELBRIN_FUZZ_CHECK(f.stopped == (at(ufStop) == "1"));
    KELBRIN_FUZZ_CHECK(f.NeedsCheck() == AsksForCheck(at(ufCheckCode)));
    KELBRIN_FUZZ_CHECK(f.months == ParseBillingMonths(at(ufMonths)).value_or(0));
    KELBRIN_FUZZ_CHECK(f.carry == ParseCarry(at(ufCarry)).value_or(0));
    KELBRIN_FUZZ_CHECK(f.carry >= 0 && f.months < (1u << 12));
    KELBRIN_FUZZ_CHECK(!f.checkDate || (f.NeedsCheck() && ParseFactDate(at(ufCheckDate)) == f.checkDate));
    KELBRIN_FUZZ_CHECK(!f.carryDate || (f.carry > 0 && ParseFactDate(at(ufCarryDate)) == f.carryDate));
    for (const FactProblem& p : problems)
        KELBRIN_FUZZ_CHECK(p.field >= ufShinki && p.field <= ufCarryDate && !p.message.isEmpty() &&
                           !at(p.field).empty());
    // A record without a problem holds every fact as it stands.
    if (problems.empty()) {
        KELBRIN_FUZZ_CHECK(at(ufShinki).empty() || f.newMark != NewMark::None);
        KELBRIN_FUZZ_CHECK(at(ufStop).empty() || f.stopped);
        KELBRIN_FUZZ_CHECK(at(ufCheckCode).empty() || f.NeedsCheck());
        KELBRIN_FUZZ_CHECK(at(ufCheckDate).empty() || f.checkDate);
    }
}

// A result of rows for the first customers, each with another code; what
// recording it writes is the master again, record for record, the records of
// no row byte for byte, each of the others with its first twenty fields.
void CheckRecording(const std::string& master, const std::vector<std::vector<std::string>>& records)
{
    std::vector<HistoryRecord> rows;
    for (std::size_t i = 0; i < records.size() && rows.size() < 8; ++i) {
        const std::vector<std::string>& f = records[i];
        auto at = [&](int k) { return std::size_t(k) < f.size() ? f[std::size_t(k)] : std::string(); };
        HistoryRecord r;
        r.Date = i % 2 ? "20270127" : "20270227";
        r.CustomNo = at(ufCustomNo);
        r.Amount = std::to_string(100 * (i + 1));
        r.Result = std::string(1, "0123489"[i % 7]);
        r.BankCode = at(ufBankCode);
        r.ShitenCode = at(ufShitenCode);
        r.Account = at(ufAccount);
        rows.push_back(r);
    }
    ResultStatePlan plan;
    try {
        plan = PlanResultStates(master, rows);
    } catch (const EInOutError&) {
        return; // a record longer than the editor takes
    }
    KELBRIN_FUZZ_CHECK(plan.records == records.size());
    std::vector<bool> accepted;
    for (std::size_t k = 0; k < plan.offers.size(); ++k)
        accepted.push_back(k % 2 == 0);
    ResultStateCounts counts;
    const std::string out = ResultStatesBytes(master, plan, rows, accepted, counts);
    const auto back = ParseRecords(out);
    KELBRIN_FUZZ_CHECK(back.size() == records.size());
    std::vector<bool> matched(records.size(), false);
    for (const auto& [record, row] : plan.matches) {
        KELBRIN_FUZZ_CHECK(record < records.size() && row < rows.size());
        matched[record] = true;
    }
    std::size_t changed = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!matched[i]) {
            KELBRIN_FUZZ_CHECK(back[i] == records[i]);
            continue;
        }
        changed += back[i] != records[i];
        for (int k = 0; k < kPlainCustomerFields; ++k) {
            const std::string was = std::size_t(k) < records[i].size() ? records[i][std::size_t(k)] : std::string();
            const std::string now = std::size_t(k) < back[i].size() ? back[i][std::size_t(k)] : std::string();
            KELBRIN_FUZZ_CHECK(was == now);
        }
    }
    KELBRIN_FUZZ_CHECK(counts.customers <= changed);
}

// The extraction reads the same facts in place: every customer is taken, or
// left out as stopped, not billed in the month or marked 要確認; a record
// longer than the record reader takes stops it.
void CheckExtraction(std::string_view bytes, const std::vector<std::vector<std::string>>& records)
{
    std::size_t longest = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t nul = bytes.find('\0', at);
        if (nul == std::string_view::npos)
            break;
        longest = std::max(longest, nul - at);
        at = nul + 1;
    }
    TransferDataSet set;
    ExtractionReport report;
    try {
        report = ExtractTransferData(set, 0, 4, 25);
    } catch (const EInOutError&) {
        KELBRIN_FUZZ_CHECK(longest > kMaxReaderRecord);
        return;
    }
    KELBRIN_FUZZ_CHECK(longest <= kMaxReaderRecord);
    std::size_t taken = 0, stopped = 0, notThisMonth = 0, check = 0;
    for (const auto& fields : records) {
        const CustomerFacts f = ReadCustomerFacts(std::vector<std::string_view>(fields.begin(), fields.end()));
        if (f.stopped)
            ++stopped;
        else if (!f.BilledIn(4))
            ++notThisMonth;
        else if (f.NeedsCheck())
            ++check;
        else
            ++taken;
    }
    KELBRIN_FUZZ_CHECK(report.stopped == stopped && report.notThisMonth == notThisMonth &&
                       report.needsCheck.size() == check);
    KELBRIN_FUZZ_CHECK(set.DataStrColGrid.RowCount() == 1 + int(std::max<std::size_t>(taken, 1)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::vector<std::string>> records;
    try {
        records = ParseRecords(bytes);
    } catch (const EInOutError&) {
        return 0;
    }
    for (const auto& fields : records) {
        for (const std::string& f : fields)
            KELBRIN_FUZZ_CHECK(IsWritableField(f));
        CheckFacts(fields);
    }
    CheckRecording(bytes, records);

    // Every loader reads the same records from the file.
    fuzz::putFile(CustomerMasterPath(), bytes);
    const auto customers = LoadCustomerMaster(CustomerMasterPath());
    KELBRIN_FUZZ_CHECK(customers.size() == records.size());
    CheckExtraction(bytes, records);
    fuzz::putFile(CompanyMasterPath(), bytes);
    const CompanyMaster company = LoadCompanyMaster(CompanyMasterPath());
    fuzz::putFile(GroupTablePath(), bytes);
    const GroupTable groups = LoadGroupTable(GroupTablePath());

    // Written back, each reads the same again, and writes the same bytes.
    SaveCustomerMaster(CustomerMasterPath(), customers);
    const std::string customerBytes = ReadWholeFile(CustomerMasterPath());
    const auto customersBack = LoadCustomerMaster(CustomerMasterPath());
    KELBRIN_FUZZ_CHECK(customersBack.size() == customers.size());
    for (std::size_t i = 0; i < customers.size(); ++i) {
        KELBRIN_FUZZ_CHECK(customersBack[i].DataNo == "#" + std::to_string(i + 1));
        for (int f = 1; f < CustomerRecord::kFieldCount; ++f)
            KELBRIN_FUZZ_CHECK(customersBack[i].Field(f) == customers[i].Field(f));
    }
    KELBRIN_FUZZ_CHECK(CustomerMasterBytes(customersBack) == customerBytes);

    SaveCompanyMaster(CompanyMasterPath(), company);
    KELBRIN_FUZZ_CHECK(LoadCompanyMaster(CompanyMasterPath()) == company);
    KELBRIN_FUZZ_CHECK(ReadWholeFile(CompanyMasterPath()) == CompanyMasterBytes(company));

    SaveGroupTable(GroupTablePath(), groups);
    KELBRIN_FUZZ_CHECK(LoadGroupTable(GroupTablePath()) == groups);

    // A file written by the program parses to what was written.
    const std::string companyBytes = CompanyMasterBytes(company);
    const auto parsed = ParseRecords(companyBytes);
    KELBRIN_FUZZ_CHECK(parsed.size() == static_cast<std::size_t>(kCompanySlotCount));
    for (int i = 0; i < kCompanySlotCount; ++i)
        KELBRIN_FUZZ_CHECK(parsed[i] == company[i].ToFields());
    return 0;
}
