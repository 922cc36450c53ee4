// The history of results as it comes from disk: the checking reader, one
// customer's results, and recording into it.
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "fuzzsupport.h"
#include "masters/files/history.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace kelbrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<HistoryRecord> records;
    bool accepted = true;
    try {
        records = ParseHistory(bytes);
    } catch (const EHistoryFileError&) {
        accepted = false;
    }

    fuzz::putFile(HistoryFilePath(), bytes);
    if (!accepted) {
        // Refused by every reader, and never written over.
        bool refused = false;
        try {
            RecordHistory({});
        } catch (const EHistoryFileError&) {
            refused = true;
        }
        KELBRIN_FUZZ_CHECK(refused);
        KELBRIN_FUZZ_CHECK(ReadWholeFile(HistoryFilePath()) == bytes);
        return 0;
    }

    // Written back, the records read the same, and write the same bytes.
    const std::string written = HistoryBytes(records);
    KELBRIN_FUZZ_CHECK(ParseHistory(written) == records);
    KELBRIN_FUZZ_CHECK(HistoryBytes(ParseHistory(written)) == written);

    // One customer's results are those of the file with his number (leading
    // zeros of a number of digits do not count), newest first.
    if (!records.empty()) {
        const HistoryCustomer who{records.front().CustomNo, records.front().BankCode, records.front().ShitenCode,
                                  records.front().Account};
        const std::vector<HistoryRecord> his = CustomerHistory(bytes, who);
        std::size_t expected = 0;
        for (const HistoryRecord& r : records)
            expected += who.CustomNo.empty() ? (!who.Empty() && r.BankCode == who.BankCode &&
                                                r.ShitenCode == who.ShitenCode && r.Account == who.Account)
                                             : CustomerNumberKey(r.CustomNo) == CustomerNumberKey(who.CustomNo);
        KELBRIN_FUZZ_CHECK(his.size() == expected);
        for (std::size_t i = 1; i < his.size(); ++i)
            KELBRIN_FUZZ_CHECK(his[i - 1].Date >= his[i].Date);

        // A result that is there already is recognised, and nothing is written.
        std::vector<HistoryRecord> same;
        for (const HistoryRecord& r : records)
            if (r.Date == records.front().Date && r.IraiCode == records.front().IraiCode)
                same.push_back(r);
        KELBRIN_FUZZ_CHECK(RecordHistory(same).alreadyRecorded);
        KELBRIN_FUZZ_CHECK(ReadWholeFile(HistoryFilePath()) == bytes);
    }
    return 0;
}
