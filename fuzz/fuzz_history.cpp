// The history of results as it comes from disk: the checking reader (against
// a plain reading of the file's rules, byte by byte), one customer's
// results, and recording into it.
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "fuzzsupport.h"
#include "masters/files/history.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

namespace {

// The file read as its rules say, one byte after the other: the records, or
// in `refusal` what the reader must say of the first record that is wrong.
std::vector<HistoryRecord> readPlainly(std::string_view bytes, std::string& refusal)
{
    std::vector<HistoryRecord> out;
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        ++n;
        const std::string at = std::to_string(n) + "番目のレコード: ";
        const std::size_t nul = bytes.find('\0', pos);
        if (nul == std::string_view::npos) {
            refusal = at + "途中で切れています";
            return {};
        }
        const std::string_view record = bytes.substr(pos, nul - pos);
        pos = nul + 1;
        // Fields end at CR LF, a lone CR or a lone LF.
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (record[i] != '\r' && record[i] != '\n')
                continue;
            fields.emplace_back(record.substr(start, i - start));
            if (record[i] == '\r' && i + 1 < record.size() && record[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        const bool unended = start < record.size(); // bytes after the last line end
        if (fields.size() > 10 || (fields.size() == 10 && unended)) {
            refusal = at + "項目が多すぎます";
            return {};
        }
        if (unended) {
            refusal = at + "最後の項目に改行がありません";
            return {};
        }
        if (n == 1) {
            if (fields.size() != 2 || fields[0] != "KELBRIN HISTORY")
                refusal = at + "Kelbrinの履歴ファイルではありません";
            else if (fields[1] != "1")
                refusal = at + "この版では読めない形式です";
            if (!refusal.empty())
                return {};
            continue;
        }
        if (fields.size() != 9) {
            refusal = at + "項目の数が" + std::to_string(fields.size()) + "です（9のはずです）";
            return {};
        }
        const QDate day = QDate::fromString(QString::fromLatin1(fields[0]), QStringLiteral("yyyyMMdd"));
        const auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
        if (fields[0].size() != 8 || !digits(fields[0]) || !day.isValid() || day.year() < 1900)
            refusal = at + "引落日が正しくありません";
        else if (fields[5].size() != 1 || fields[5][0] <= ' ' || fields[5][0] > '~')
            refusal = at + "結果ｺｰﾄﾞが正しくありません";
        else if (fields[4].empty() || fields[4].size() > 10 || !digits(fields[4]))
            refusal = at + "金額が正しくありません";
        if (!refusal.empty())
            return {};
        HistoryRecord r;
        for (int i = 0; i < kHistoryFields; ++i)
            r.Field(i) = fields[std::size_t(i)];
        out.push_back(r);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<HistoryRecord> records;
    bool accepted = true;
    std::string refusal;
    try {
        records = ParseHistory(bytes);
    } catch (const EHistoryFileError& e) {
        accepted = false;
        refusal = e.what();
    }
    // Read as the rules say, refused with the same words.
    std::string plainRefusal;
    const std::vector<HistoryRecord> plain = readPlainly(bytes, plainRefusal);
    KELBRIN_FUZZ_CHECK(accepted == plainRefusal.empty());
    KELBRIN_FUZZ_CHECK(accepted ? plain == records : refusal == plainRefusal);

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

    // One customer's results (the first record's and the last's) are those of
    // the file with his number (leading zeros of a number of digits do not
    // count), newest first.
    for (const HistoryRecord* one : records.empty()
                                        ? std::vector<const HistoryRecord*>{}
                                        : std::vector<const HistoryRecord*>{&records.front(), &records.back()}) {
        const HistoryCustomer who{one->CustomNo, one->BankCode, one->ShitenCode, one->Account};
        const std::vector<HistoryRecord> his = CustomerHistory(bytes, who);
        std::vector<HistoryRecord> expected;
        for (auto r = records.rbegin(); r != records.rend(); ++r)
            if (who.CustomNo.empty() ? !who.Empty() && r->BankCode == who.BankCode && r->ShitenCode == who.ShitenCode &&
                                           r->Account == who.Account
                                     : CustomerNumberKey(r->CustomNo) == CustomerNumberKey(who.CustomNo))
                expected.push_back(*r);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const HistoryRecord& a, const HistoryRecord& b) { return a.Date > b.Date; });
        KELBRIN_FUZZ_CHECK(his == expected);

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
