// CSV files as spreadsheets and users hand them over: the reader in each
// encoding, and the customer list built from them. The first byte of the
// input picks the encoding (0 Shift-JIS, 1 UTF-8, 2 UTF-8 with BOM, modulo 3);
// the rest is the file (with the facts' columns of the export, or some of
// them, or none). The Japan Post Bank branches known to the import are those
// whose code starts with an even digit.
#include "foundation/csv.h"
#include "foundation/datafile.h"
#include "fuzzsupport.h"
#include "masters/files/customercheck.h"
#include "masters/files/customercsv.h"
#include "masters/files/customerfacts.h"
#include "masters/files/masterfiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

namespace {

std::size_t LineCount(std::string_view text)
{
    std::size_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n')))
            ++lines;
    }
    return lines;
}

std::optional<std::string> EvenBranches(std::string_view code)
{
    if (code.size() != 3 || (code[0] - '0') % 2 != 0)
        return std::nullopt;
    return std::string("\xC3\xBD\xC4"); // ﾃｽﾄ
}

std::string Written(const std::vector<CsvRecord>& records, CsvEncoding encoding)
{
    std::string out;
    for (const CsvRecord& r : records)
        AppendCsvRecord(out, std::vector<std::string_view>(r.fields.begin(), r.fields.end()));
    return EncodeCsv(out, encoding);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto encoding = static_cast<CsvEncoding>(data[0] % 3);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The reader: records in order of their lines, or an error naming a line
    // of the text.
    std::vector<CsvRecord> records;
    try {
        records = ReadCsv(bytes, encoding);
    } catch (const ECsvError& e) {
        KELBRIN_FUZZ_CHECK(e.line() >= 1 && e.line() <= LineCount(bytes));
        KELBRIN_FUZZ_CHECK(!e.message().isEmpty());
    }
    std::size_t previous = 0;
    for (const CsvRecord& r : records) {
        KELBRIN_FUZZ_CHECK(r.line > previous && r.line <= LineCount(bytes));
        KELBRIN_FUZZ_CHECK(!r.fields.empty());
        previous = r.line;
    }
    // What was read, written in the same encoding, reads back field for field.
    if (!records.empty()) {
        const std::string again = Written(records, encoding);
        const std::vector<CsvRecord> back = ReadCsv(again, encoding);
        KELBRIN_FUZZ_CHECK(back.size() == records.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            KELBRIN_FUZZ_CHECK(back[i].fields == records[i].fields);
        // Written again, the same bytes.
        KELBRIN_FUZZ_CHECK(Written(back, encoding) == again);
    }

    // The customer list: refused, or customers that pass the register check,
    // whose export (without the Japan Post Bank columns: those are converted)
    // reads back to the same records.
    CustomerCsvImport read;
    try {
        read = ReadCustomerCsv(bytes, encoding, 1, 1000, EvenBranches);
    } catch (const ECsvError&) {
        return 0;
    } catch (const ECustomerCsvError&) {
        return 0;
    }
    KELBRIN_FUZZ_CHECK(read.problems.size() <= kMaxCustomerCsvProblems);
    KELBRIN_FUZZ_CHECK(read.problems.size() <= read.problemCount);
    if (read.problemCount != 0) {
        KELBRIN_FUZZ_CHECK(read.records.empty() && read.count == 0);
        KELBRIN_FUZZ_CHECK(read.checkDigitCount == 0 && read.checkDigitRows.empty());
        for (const CustomerCsvProblem& p : read.problems)
            KELBRIN_FUZZ_CHECK(p.line >= 2 && !CustomerCsvProblemText(p).isEmpty());
        return 0;
    }
    // Rows whose Japan Post Bank check digit disagrees: listed by line, each
    // one a 記号・番号 that converts and disagrees; the question asked when
    // there are any.
    KELBRIN_FUZZ_CHECK(read.checkDigitCount <= read.count);
    KELBRIN_FUZZ_CHECK(read.checkDigitRows.size() == std::min(read.checkDigitCount, kMaxCustomerCsvCheckDigitRows));
    for (const CustomerCsvCheckDigitRow& r : read.checkDigitRows) {
        KELBRIN_FUZZ_CHECK(r.line >= 2 && r.kigou.size() == 5);
        const YuchoConversion c = ConvertYucho(r.kigou, r.bangou, EvenBranches);
        KELBRIN_FUZZ_CHECK(c.account && !c.checkDigitAgrees);
    }
    KELBRIN_FUZZ_CHECK(CustomerCsvCheckDigitQuestion(read).isEmpty() == (read.checkDigitCount == 0));
    const auto customers = ParseRecords(read.records);
    KELBRIN_FUZZ_CHECK(customers.size() == read.count);
    for (std::size_t i = 0; i < customers.size(); ++i) {
        KELBRIN_FUZZ_CHECK(customers[i].size() == std::size_t(CustomerRecord::kFieldCount));
        KELBRIN_FUZZ_CHECK(customers[i][ufDataNo] == "#" + std::to_string(i + 1));
        // Taken from a file, a customer is new; the facts the file gave him
        // are all of their form.
        KELBRIN_FUZZ_CHECK(customers[i][ufShinki] == "1");
        std::vector<FactProblem> problems;
        ReadCustomerFacts(std::vector<std::string_view>(customers[i].begin(), customers[i].end()), &problems);
        KELBRIN_FUZZ_CHECK(problems.empty());
    }
    KELBRIN_FUZZ_CHECK(!CheckCustomers(int(customers.size()), [&](int row, std::vector<std::string_view>& f) {
        f.assign(customers[std::size_t(row - 1)].begin(), customers[std::size_t(row - 1)].end());
    }));
    const std::string exported =
        CustomerCsvText(customers.size(), [&](std::size_t row, std::vector<std::string_view>& f) {
            f.assign(customers[row - 1].begin(), customers[row - 1].end());
        });
    const CustomerCsvImport back = ReadCustomerCsv(EncodeCsv(exported, encoding), encoding, 1, 1000);
    KELBRIN_FUZZ_CHECK(back.problemCount == 0);
    KELBRIN_FUZZ_CHECK(back.records == read.records);
    return 0;
}
