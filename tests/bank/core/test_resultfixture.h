#pragma once
// A result file as the bank returns it for the request set of
// test_requestfixture.h: the request file with each data record's result
// code set, and the trailer's transferred and not-transferred totals. And
// the same records in the other framings banks deliver, and a file of two
// groups.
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

// The 120-byte records of a file written with CR LF.
inline std::vector<std::string> RecordsOf(const std::string& crlf)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at + kRecordLength <= crlf.size(); at += kRecordLength + 2)
        out.push_back(crlf.substr(at, kRecordLength));
    return out;
}

// The records joined with `breaks[i % breaks.size()]` after record i.
inline std::string Framed(const std::vector<std::string>& records, const std::vector<std::string>& breaks)
{
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i)
        out += records[i] + breaks[i % breaks.size()];
    return out;
}

// A file of two groups before one end record, as some banks deliver several
// requests at once: group 1 the result of ResultFileBytes(amounts1, codes1),
// group 2 of requester "9876543210" for 4/28 with amounts2 and codes2.
inline std::string TwoGroupResultBytes(const std::vector<std::string>& amounts1, const std::string& codes1,
                                       const std::vector<std::string>& amounts2, const std::string& codes2)
{
    std::vector<std::string> first = RecordsOf(ResultFileBytes(amounts1, codes1));
    std::vector<std::string> second = RecordsOf(ResultFileBytes(amounts2, codes2));
    first.pop_back(); // the end record comes once, at the end
    second.front().replace(hdr::IraiCode.offset, 10, "9876543210");
    second.front().replace(hdr::Day.offset, 2, "28");
    first.insert(first.end(), second.begin(), second.end());
    return Framed(first, {"\r\n"});
}

} // namespace kelbrin::test
