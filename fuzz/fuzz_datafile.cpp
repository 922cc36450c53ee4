// The data files as they come from disk: the sequential record reader (record
// by record and handing the texts over in place) and the grid's load, with
// the grid's save as the way back.
//
// Input: byte 0 chooses the grid (columns, title column, whether the title
// column is stored), byte 1 whether filler records of 300 bytes go first:
// from 0xF0 on, 200 to 215 of them, so that the input lands on the reader's
// 64 KiB block boundary (kept rare: they make a run slow). The rest is the
// file.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

namespace {

using Fields = std::vector<std::string>;

// What the reader must give: records up to the first one over its limit,
// and whether that one stops it with an error.
struct Expected {
    std::vector<Fields> records;
    bool error = false;
};

Expected expectedRecords(std::string_view bytes)
{
    Expected e;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t nul = bytes.find('\0', pos);
        if (nul == std::string_view::npos)
            break; // a tail: no record
        if (nul - pos > kMaxReaderRecord) {
            e.error = true;
            break;
        }
        SplitFields(bytes.substr(pos, nul - pos), e.records.emplace_back());
        pos = nul + 1;
    }
    return e;
}

void checkReader(const std::string& bytes)
{
    fuzz::putFile(DataFilePath("Custom"), bytes);
    const Expected expected = expectedRecords(bytes);
    RecordReader reader;
    const bool opened = OpenRecords(reader, "Custom");
    KELBRIN_FUZZ_CHECK(opened == !bytes.empty());
    if (!opened)
        return;
    std::vector<Fields> got;
    bool error = false;
    Fields fields;
    try {
        while (ReadNextRecord(reader, fields))
            got.push_back(fields);
        KELBRIN_FUZZ_CHECK(!ReadNextRecord(reader, fields)); // stays at the end
    } catch (const EInOutError&) {
        error = true;
    }
    CloseRecords(reader);
    KELBRIN_FUZZ_CHECK(error == expected.error);
    KELBRIN_FUZZ_CHECK(got == expected.records);

    // The texts handed over in place are those records, with the same end.
    KELBRIN_FUZZ_CHECK(OpenRecords(reader, "Custom"));
    std::vector<Fields> texts;
    error = false;
    try {
        ReadRecordTexts(reader, [&](std::string_view text) { SplitFields(text, texts.emplace_back()); });
    } catch (const EInOutError&) {
        error = true;
    }
    CloseRecords(reader);
    KELBRIN_FUZZ_CHECK(error == expected.error);
    KELBRIN_FUZZ_CHECK(texts == expected.records);
}

// True when saving the loaded grid must give the bytes back: whole records
// only, each of exactly `width` fields, each field ended by CR LF.
bool wellFormed(std::string_view bytes, int width)
{
    if (bytes.empty() || bytes.back() != '\0')
        return false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t nul = bytes.find('\0', pos);
        const std::string_view rec = bytes.substr(pos, nul - pos);
        if (rec.size() > TStrColGrid::kMaxRecordLength)
            return false;
        int count = 0;
        std::size_t i = 0;
        while (i < rec.size()) {
            const std::size_t end = rec.find_first_of("\r\n", i);
            if (end == std::string_view::npos || rec[end] != '\r' || end + 1 >= rec.size() || rec[end + 1] != '\n')
                return false;
            ++count;
            i = end + 2;
        }
        if (count != width)
            return false;
        pos = nul + 1;
    }
    return true;
}

bool hasLongRecord(std::string_view bytes)
{
    std::size_t pos = 0;
    for (;;) {
        const std::size_t nul = bytes.find('\0', pos);
        if (nul == std::string_view::npos)
            return false;
        if (nul - pos > TStrColGrid::kMaxRecordLength)
            return true;
        pos = nul + 1;
    }
}

std::size_t recordCount(std::string_view bytes)
{
    std::size_t n = 0;
    for (char c : bytes)
        n += c == '\0';
    return n;
}

void checkGrid(const std::string& bytes, int cols, int fixedCols, bool includeFixed)
{
    const std::string path = DataFilePath("Custom");
    fuzz::putFile(path, bytes);
    TStrColGrid grid(cols, 3, fixedCols, 1);
    grid.SetCell(cols - 1, 2, "before");
    try {
        grid.LoadFromFile(path, includeFixed);
    } catch (const EInOutError&) {
        KELBRIN_FUZZ_CHECK(hasLongRecord(bytes));
        KELBRIN_FUZZ_CHECK(grid.RowCount() == 3 && grid.Cell(cols - 1, 2) == "before");
        return;
    }
    KELBRIN_FUZZ_CHECK(!hasLongRecord(bytes));
    const std::size_t n = recordCount(bytes);
    KELBRIN_FUZZ_CHECK(grid.RowCount() == (n == 0 ? 3 : 1 + static_cast<int>(n)));

    const std::string saved = grid.SaveToBytes(includeFixed);
    const int width = includeFixed ? cols : cols - fixedCols;
    // Each row as a record: what saving writes of it; and while the row is
    // still as read, its record holds its texts.
    std::string scratch;
    std::size_t at = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::size_t nul = saved.find('\0', at);
        if (includeFixed)
            KELBRIN_FUZZ_CHECK(grid.RowRecord(r, scratch) == std::string_view(saved).substr(at, nul - at));
        at = nul + 1;
        const std::string_view read = grid.RowAsRead(r);
        if (read.empty())
            continue;
        Fields fields;
        SplitFields(read, fields);
        fields.resize(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c)
            KELBRIN_FUZZ_CHECK(fields[static_cast<std::size_t>(c)] == grid.CellText(c, r));
    }
    if (n > 0 && wellFormed(bytes, width))
        KELBRIN_FUZZ_CHECK(saved == bytes);

    // What was saved loads and saves to the same bytes, through a real file.
    grid.SaveToFile(path, includeFixed);
    std::string back = ReadWholeFile(path);
    KELBRIN_FUZZ_CHECK(back == saved);
    TStrColGrid again(cols, 2, fixedCols, 1);
    again.LoadFromFile(path, includeFixed);
    KELBRIN_FUZZ_CHECK(again.SaveToBytes(includeFixed) == saved);
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = includeFixed ? 0 : fixedCols; c < cols; ++c)
            KELBRIN_FUZZ_CHECK(grid.Cell(c, r) == again.Cell(c, r));
    }
    // Saved and kept: the same bytes, and the rows read from them say so.
    again.SaveToFileAndKeep(path, includeFixed);
    KELBRIN_FUZZ_CHECK(ReadWholeFile(path) == saved);
    KELBRIN_FUZZ_CHECK(again.SaveToBytes(includeFixed) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    if (size < 2)
        return 0;
    const int cols = 2 + (data[0] & 7);
    const int fixedCols = (data[0] >> 3) & 1;
    const bool includeFixed = (data[0] >> 4) & 1;
    std::string bytes;
    const int fillers = data[1] >= 0xF0 ? 200 + (data[1] & 15) : 0;
    for (int i = 0; i < fillers; ++i)
        AppendRecord(bytes, {std::string(297, 'f')});
    bytes.append(reinterpret_cast<const char*>(data + 2), size - 2);
    checkReader(bytes);
    checkGrid(bytes, cols, fixedCols, includeFixed);
    return 0;
}
