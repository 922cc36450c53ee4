#pragma once
// A result file as the bank returns it for the request set of
// test_requestfixture.h: the request file with each data record's result
// code set, and the trailer's transferred and not-transferred totals.
#include "bank/core/requestfile.h"
#include "tests/bank/core/test_requestfixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kelbrin::test {

// codes[i] is the result code of row i; amounts as FillRequestSet takes them.
inline std::string ResultFileBytes(const std::vector<std::string>& amounts, const std::string& codes)
{
    TransferDataSet set;
    FillRequestSet(set, amounts);
    std::string bytes = BuildRequestFile(set).bytes;
    const std::size_t line = kRecordLength + 2;
    long long doneCount = 0, done = 0, failCount = 0, failed = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        bytes[(i + 1) * line + dat::Result.offset] = codes[i];
        const long long amount = std::stoll(amounts[i]);
        (codes[i] == '0' ? doneCount : failCount) += 1;
        (codes[i] == '0' ? done : failed) += amount;
    }
    char totals[96];
    std::snprintf(totals, sizeof totals, "%06lld%012lld%06lld%012lld", doneCount, done, failCount, failed);
    bytes.replace((codes.size() + 1) * line + trl::DoneCount.offset, 36, std::string(totals).substr(0, 36));
    return bytes;
}

} // namespace kelbrin::test
