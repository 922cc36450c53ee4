// The rows of the grid that are kept unsplit (a record of a file, or a row
// of a row source, read field by field until a cell of theirs is written),
// and reading and writing the grid as a data file.
#include "controls/gridmodel/strcolgrid.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

namespace kelbrin {

namespace {

// Calls f with a pointer to every NUL byte of [p, end), in order.
template <class F>
void forEachNul(const char* p, const char* end, F&& f)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero)));
        while (mask) {
            f(p + __builtin_ctz(mask));
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\0')
            f(p);
    }
}

// Copies n bytes; most cells are short, and a call to memcpy for each would
// cost more than the copy.
inline void copyBytes(char* to, const char* from, std::size_t n)
{
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The number of CR, LF and NUL bytes in the text.
std::size_t countLineEndsAndNuls(std::string_view text)
{
    std::size_t count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        // Each byte of acc counts the hits at its place (each hit is -1),
        // for at most 255 blocks before they are added up.
        const std::size_t blocks = std::min<std::size_t>(255, static_cast<std::size_t>(end - p) / 16);
        __m128i acc = zero;
        for (std::size_t b = 0; b < blocks; ++b, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            acc = _mm_sub_epi8(
                acc, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, zero)));
        }
        const __m128i sums = _mm_sad_epu8(acc, zero);
        count +=
            static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; p < end; ++p)
        count += *p == '\r' || *p == '\n' || *p == '\0';
    return count;
}

// The number of bits set in a 16-bit mask (without a call: the processors
// this is built for need not have an instruction for it).
int bitsSet16(unsigned m)
{
    m = m - ((m >> 1) & 0x5555u);
    m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
    m = (m + (m >> 4)) & 0x0F0Fu;
    return static_cast<int>((m + (m >> 8)) & 0x1Fu);
}

// Whether a record's text is exactly `fields` fields, each ended by CR LF
// (no lone CR or LF): then writing its fields gives the text back as it is.
bool isPlainRecord(const char* p, std::size_t len, int fields)
{
    if (len < 2 || p[len - 1] != '\n')
        return false;
    std::size_t i = 0;
    unsigned carry = 0; // the byte before i is a CR
    int ends = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        // An LF exactly after each CR.
        if ((((crs << 1) | carry) & 0xFFFFu) != lfs)
            return false;
        carry = crs >> 15;
        ends += bitsSet16(crs);
    }
#endif
    for (; i < len; ++i) {
        const bool isCr = p[i] == '\r';
        if ((p[i] == '\n') != (carry != 0))
            return false;
        carry = isCr;
        ends += isCr;
    }
    return ends == fields;
}

// Walks the fields of a record's text: each field ends at CR LF, a lone CR
// or a lone LF; a line end after the last field adds no empty field.
struct FieldCursor {
    const char* p;
    const char* end;
    bool next(std::string_view& field)
    {
        if (p >= end)
            return false;
        const char* q = FindLineEnd(p, end);
        field = std::string_view(p, static_cast<std::size_t>(q - p));
        if (q < end)
            q += (*q == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1;
        p = q;
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Unsplit rows

void TStrColGrid::releaseRow(DataRow& row) const
{
    row.cells.reset();
    row.whole = false;
    row.lead = 0;
    if (isPacked(row)) {
        row.packed = nullptr;
        row.packedLen = 0;
        row.sourced = false;
        if (--packedCount_ == 0) {
            packedBuffer_.reset();
            rowSource_.reset();
        }
    }
}

int TStrColGrid::packedFields(const DataRow& d, int limit, std::string_view* out) const
{
    if (d.sourced) {
        const int n = std::min(limit, dataWidth());
        for (int j = 0; j < n; ++j)
            out[j] = rowSource_->Cell(d.packedLen, fixedCols_ + j);
        return n;
    }
    int n = 0;
    if (d.packed) {
        FieldCursor cur{d.packed, d.packed + d.packedLen};
        while (n < limit && cur.next(out[n]))
            ++n;
    }
    return n;
}

void TStrColGrid::materialize(int row) const
{
    DataRow& d = data_[row];
    if (!isPacked(d))
        return;
    const int w = dataWidth();
    auto cells = std::make_unique<std::string[]>(static_cast<std::size_t>(w));
    std::vector<std::string_view> fields(static_cast<std::size_t>(w));
    const int n = packedFields(d, w, fields.data());
    for (int i = 0; i < n; ++i)
        cells[i].assign(fields[static_cast<std::size_t>(i)]);
    releaseRow(d);
    d.cells = std::move(cells);
}

void TStrColGrid::materializeRows(int first, int last) const
{
    for (int r = first; r < last && packedCount_ > 0; ++r)
        materialize(r);
}

std::string_view TStrColGrid::cellView(int col, int row) const
{
    if (col < fixedCols_)
        return fixed_[static_cast<std::size_t>(row) * fixedCols_ + col];
    const DataRow& d = data_[row];
    const int j = col - fixedCols_;
    if (d.cells)
        return d.cells[j];
    if (d.sourced)
        return rowSource_->Cell(d.packedLen, col);
    if (d.packed) {
        FieldCursor cur{d.packed, d.packed + d.packedLen};
        std::string_view f;
        for (int i = 0; i <= j; ++i) {
            if (!cur.next(f))
                return {};
        }
        return f;
    }
    return {};
}

void TStrColGrid::RowTexts(int row, std::vector<std::string_view>& out, int colLimit) const
{
    out.assign(static_cast<std::size_t>(colCount_), std::string_view());
    if (row < 0 || row >= rowCount_)
        return;
    const int end = colLimit < 0 ? colCount_ : std::min(colLimit, colCount_);
    for (int c = 0; c < std::min(fixedCols_, end); ++c)
        out[static_cast<std::size_t>(c)] = fixed_[static_cast<std::size_t>(row) * fixedCols_ + c];
    const DataRow& d = data_[row];
    if (d.cells) {
        for (int c = fixedCols_; c < end; ++c)
            out[static_cast<std::size_t>(c)] = d.cells[c - fixedCols_];
    } else if (end > fixedCols_) {
        packedFields(d, end - fixedCols_, out.data() + fixedCols_);
    }
}

std::string_view TStrColGrid::RowAsRead(int row) const
{
    if (row < 0 || row >= rowCount_)
        return {};
    const DataRow& d = data_[row];
    if (!d.packed || d.cells || !d.whole)
        return {};
    return std::string_view(d.packed - d.lead, std::size_t(d.lead) + d.packedLen);
}

std::string_view TStrColGrid::RowRecord(int row, std::string& scratch) const
{
    if (row < 0 || row >= rowCount_)
        return {};
    const std::string_view read = RowAsRead(row);
    if (!read.empty() && isPlainRecord(read.data(), read.size(), colCount_))
        return read;
    thread_local std::vector<std::string_view> texts;
    RowTexts(row, texts);
    std::size_t size = 2 * texts.size();
    for (std::string_view t : texts)
        size += t.size();
    scratch.resize(size);
    char* p = scratch.data();
    for (std::string_view t : texts) {
        copyBytes(p, t.data(), t.size());
        p += t.size();
        *p++ = '\r';
        *p++ = '\n';
    }
    return scratch;
}

// The cell's text for writing; null for a cell of an empty row (which gets
// its texts only when one of them becomes non-empty).
std::string* TStrColGrid::writableCell(int col, int row)
{
    if (col < fixedCols_) {
        detachFixed(row);
        return &fixed_[static_cast<std::size_t>(row) * fixedCols_ + col];
    }
    materialize(row);
    DataRow& d = data_[row];
    return d.cells ? &d.cells[col - fixedCols_] : nullptr;
}

bool TStrColGrid::IsRowEmpty(int row) const
{
    if (row < 0 || row >= rowCount_)
        return true;
    const DataRow& d = data_[row];
    int w = dataWidth();
    if (emptyTestColumns_ > 0)
        w = std::clamp(emptyTestColumns_ - fixedCols_, 0, w);
    if (d.cells) {
        for (int j = 0; j < w; ++j) {
            if (!d.cells[j].empty())
                return false;
        }
    } else if (isPacked(d)) {
        std::vector<std::string_view> fields(static_cast<std::size_t>(w));
        const int n = packedFields(d, w, fields.data());
        for (int j = 0; j < n; ++j) {
            if (!fields[static_cast<std::size_t>(j)].empty())
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Files

void TStrColGrid::throwUnwritableCell(bool includeFixedCols) const
{
    // Cells typed or set by the program, and the texts of a row source, may
    // hold what no field can; texts still packed came out of a record and
    // cannot.
    const int fc = includeFixedCols ? fixedCols_ : 0;
    const int w = dataWidth();
    std::vector<std::string_view> fields(static_cast<std::size_t>(w));
    auto check = [&](std::string_view t, int r, int field) {
        if (!IsWritableField(t))
            throw EInOutError(
                UnwritableFieldText(static_cast<std::size_t>(r - fixedRows_ + 1), static_cast<std::size_t>(field)));
    };
    for (int r = fixedRows_; r < rowCount_; ++r) {
        for (int c = 0; c < fc; ++c)
            check(fixed_[static_cast<std::size_t>(r) * fixedCols_ + c], r, c + 1);
        if (const DataRow& d = data_[r]; d.cells) {
            for (int j = 0; j < w; ++j)
                check(d.cells[j], r, fc + j + 1);
        } else if (d.sourced) {
            packedFields(d, w, fields.data());
            for (int j = 0; j < w; ++j)
                check(fields[static_cast<std::size_t>(j)], r, fc + j + 1);
        }
    }
}

std::size_t TStrColGrid::recordBound(int r, int fc, std::vector<std::string_view>& fields) const
{
    // A packed record grows by at most one byte per field (a lone CR or LF
    // becoming CR LF) and two per missing field.
    const int w = dataWidth();
    std::size_t size = 1;
    for (int c = 0; c < fc; ++c)
        size += fixed_[static_cast<std::size_t>(r) * fixedCols_ + c].size() + 2;
    const DataRow& d = data_[r];
    if (d.cells) {
        for (int j = 0; j < w; ++j)
            size += d.cells[j].size() + 2;
    } else if (d.sourced) {
        packedFields(d, w, fields.data());
        for (int j = 0; j < w; ++j)
            size += fields[static_cast<std::size_t>(j)].size() + 2;
    } else {
        size += d.packedLen + 2 * static_cast<std::size_t>(w) + 1;
    }
    return size;
}

char* TStrColGrid::putRecord(int r, int fc, char* p, std::vector<std::string_view>& fields) const
{
    const int w = dataWidth();
    auto put = [&p](std::string_view t) {
        copyBytes(p, t.data(), t.size());
        p += t.size();
        *p++ = '\r';
        *p++ = '\n';
    };
    for (int c = 0; c < fc; ++c)
        put(fixed_[static_cast<std::size_t>(r) * fixedCols_ + c]);
    const DataRow& d = data_[r];
    int j = 0;
    if (d.cells) {
        for (; j < w; ++j)
            put(d.cells[j]);
    } else if (d.packed && isPlainRecord(d.packed, d.packedLen, w)) {
        // A record read as it is written: it goes back unchanged.
        std::memcpy(p, d.packed, d.packedLen);
        p += d.packedLen;
        j = w;
    } else if (isPacked(d)) {
        const int n = packedFields(d, w, fields.data());
        for (; j < n; ++j)
            put(fields[static_cast<std::size_t>(j)]);
    }
    for (; j < w; ++j)
        put({});
    *p++ = '\0';
    return p;
}

void TStrColGrid::checkWritten(std::string_view bytes, std::size_t records, bool includeFixedCols) const
{
    // Each field is followed by CR LF and each record by NUL; any further
    // such byte is in a cell, which no field can hold. Counting them all at
    // once is much quicker than looking at every cell, which is left to the
    // case of such a cell, to name it.
    const int fc = includeFixedCols ? fixedCols_ : 0;
    if (countLineEndsAndNuls(bytes) != records * (2 * static_cast<std::size_t>(fc + dataWidth()) + 1)) {
        throwUnwritableCell(includeFixedCols);
        throw EInOutError(UnwritableFieldText(0, 0)); // not reached: a cell holds such a byte
    }
}

std::string TStrColGrid::SaveToBytes(bool includeFixedCols) const
{
    const int fc = includeFixedCols ? fixedCols_ : 0;
    std::vector<std::string_view> fields(static_cast<std::size_t>(dataWidth()));
    std::size_t size = 0;
    for (int r = fixedRows_; r < rowCount_; ++r)
        size += recordBound(r, fc, fields);
    std::string out;
    out.resize(size);
    char* p = out.data();
    for (int r = fixedRows_; r < rowCount_; ++r)
        p = putRecord(r, fc, p, fields);
    out.resize(static_cast<std::size_t>(p - out.data()));
    checkWritten(out, static_cast<std::size_t>(rowCount_ - fixedRows_), includeFixedCols);
    return out;
}

void TStrColGrid::SaveToParts(bool includeFixedCols, const std::function<void(std::string_view part)>& write) const
{
    const int fc = includeFixedCols ? fixedCols_ : 0;
    std::vector<std::string_view> fields(static_cast<std::size_t>(dataWidth()));
    constexpr std::size_t kPart = std::size_t(1) << 20;
    std::string part;
    std::size_t used = 0, records = 0;
    auto flush = [&] {
        const std::string_view made(part.data(), used);
        checkWritten(made, records, includeFixedCols);
        write(made);
        used = 0;
        records = 0;
    };
    for (int r = fixedRows_; r < rowCount_; ++r) {
        const std::size_t bound = recordBound(r, fc, fields);
        if (used > 0 && used + bound > kPart)
            flush();
        if (part.size() < used + bound)
            part.resize(std::max(kPart, used + bound));
        used = static_cast<std::size_t>(putRecord(r, fc, part.data() + used, fields) - part.data());
        ++records;
    }
    if (used > 0)
        flush();
}

void TStrColGrid::SaveToFile(const std::string& path, bool includeFixedCols) const
{
    // The writer replaces an existing file; it never creates one (callers
    // make sure the file exists first).
    if (!FileExists(path))
        throw EInOutError("ファイルがありません: " + path);
    ReplaceFileWithRecords(path, [&] { return SaveToBytes(includeFixedCols); });
}

void TStrColGrid::keepSaved(std::shared_ptr<std::string> bytes, bool includeFixedCols)
{
    // Every row is one record of the bytes, in order, each field ended by
    // CR LF: the fixed fields (when written) are the fixed texts.
    for (int r = fixedRows_; r < rowCount_; ++r)
        releaseRow(data_[r]);
    const int fc = includeFixedCols ? fixedCols_ : 0;
    const char* p = bytes->data();
    const char* const end = p + bytes->size();
    for (int r = fixedRows_; r < rowCount_; ++r) {
        std::size_t lead = 0;
        for (int c = 0; c < fc; ++c)
            lead += fixed_[static_cast<std::size_t>(r) * fixedCols_ + c].size() + 2;
        const char* text = p + lead;
        const char* nul = static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(end - text)));
        DataRow& d = data_[r];
        d.packed = text;
        d.packedLen = static_cast<std::uint32_t>(nul - text);
        d.whole = includeFixedCols && lead <= UINT16_MAX;
        d.lead = d.whole ? static_cast<std::uint16_t>(lead) : 0;
        ++packedCount_;
        p = nul + 1;
    }
    packedBuffer_ = packedCount_ > 0 ? std::move(bytes) : nullptr;
}

void TStrColGrid::SaveToFileAndKeep(const std::string& path, bool includeFixedCols)
{
    if (!FileExists(path))
        throw EInOutError("ファイルがありません: " + path);
    std::shared_ptr<std::string> bytes;
    try {
        bytes = std::make_shared<std::string>(SaveToBytes(includeFixedCols));
    } catch (const EInOutError& e) {
        throw EInOutError(path + " に書き込めません: " + e.what());
    }
    ReplaceFileAtomically(path, *bytes);
    keepSaved(std::move(bytes), includeFixedCols);
}

void TStrColGrid::LoadFromFile(const std::string& path, bool includeFixedCols)
{
    std::string bytes = ReadWholeFile(path);
    try {
        loadOwned(std::move(bytes), includeFixedCols);
    } catch (const EInOutError&) {
        throw EInOutError("ファイルを読み込めません（レコードが長すぎます）: " + path);
    }
}

void TStrColGrid::LoadFromOwnedBytes(std::string&& bytes, bool includeFixedCols)
{
    loadOwned(std::move(bytes), includeFixedCols);
}

void TStrColGrid::LoadFromBytes(std::string_view bytes, bool includeFixedCols)
{
    loadOwned(std::string(bytes), includeFixedCols);
}

// After new rows came in: the current cell back inside the grid, no range
// selection, the observers told.
void TStrColGrid::afterLoad(int oldCol, int oldRow)
{
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
    rangeSelection_.reset();
    EnteredText = Cell(col_, row_);
    notifyStructure();
    if (col_ != oldCol || row_ != oldRow)
        notifyCurrent(oldCol, oldRow);
}

void TStrColGrid::LoadFromSource(std::shared_ptr<const TGridRowSource> source, std::size_t count)
{
    if (count > static_cast<std::size_t>(INT32_MAX - fixedRows_))
        throw EInOutError("レコードが多すぎます");
    const int r0 = fixedRows_;
    const int oldCol = col_, oldRow = row_;
    materializeRows(0, r0);
    for (int r = r0; r < rowCount_; ++r)
        releaseRow(data_[r]);
    if (count > 0) {
        const int e = r0 + static_cast<int>(count);
        packedBuffer_.reset();
        rowSource_ = std::move(source);
        data_.resize(static_cast<std::size_t>(e));
        if (styles_.size() > static_cast<std::size_t>(e))
            styles_.resize(static_cast<std::size_t>(e));
        if (!rowBands_.empty())
            rowBands_.resize(static_cast<std::size_t>(e));
        fixed_.resize(static_cast<std::size_t>(e) * fixedCols_);
        rowCount_ = e;
        for (std::size_t i = 0; i < count; ++i) {
            const int r = r0 + static_cast<int>(i);
            for (int c = 0; c < fixedCols_; ++c)
                rowSource_->FixedCell(i, c, fixed_[static_cast<std::size_t>(r) * fixedCols_ + c]);
            DataRow& d = data_[static_cast<std::size_t>(r)];
            d.sourced = true;
            d.packedLen = static_cast<std::uint32_t>(i);
        }
        packedCount_ = count;
    }
    afterLoad(oldCol, oldRow);
}

// The rows are not split into cells here: each keeps its record text in the
// file's bytes until a cell of it is first used.
void TStrColGrid::loadOwned(std::string&& bytes, bool includeFixedCols)
{
    const int c0 = includeFixedCols ? 0 : fixedCols_;
    const int r0 = fixedRows_;

    // Find and check every record first: a bad record leaves the grid as it was.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records; // offset, length
    {
        const char* const begin = bytes.data();
        const char* start = begin;
        forEachNul(begin, begin + bytes.size(), [&](const char* nul) {
            const std::size_t len = static_cast<std::size_t>(nul - start);
            if (len > kMaxRecordLength)
                throw EInOutError("レコードが長すぎます");
            records.emplace_back(static_cast<std::uint32_t>(start - begin), static_cast<std::uint32_t>(len));
            start = nul + 1;
        }); // bytes after the last NUL are no record
    }

    const int oldCol = col_, oldRow = row_;
    const int n = static_cast<int>(records.size());
    if (bytes.empty() || n == 0) {
        // An empty file empties the data cells and keeps the row count; a
        // file of no whole record empties the columns it would have filled.
        for (int r = r0; r < rowCount_; ++r) {
            releaseRow(data_[r]);
            if (!bytes.empty() && c0 == 0) {
                for (int c = 0; c < fixedCols_; ++c)
                    fixed_[static_cast<std::size_t>(r) * fixedCols_ + c].clear();
            }
        }
    } else {
        const int e = r0 + n;
        // Title rows keep their texts; rows that moved up into them (by
        // DeleteRow of a title row) get their own copy of the old bytes.
        materializeRows(0, r0);
        for (int r = r0; r < rowCount_; ++r)
            releaseRow(data_[r]);
        // Every packed row is gone now, and with it the grid's use of the
        // old bytes (a holder of LoadedBytes may keep them).
        packedBuffer_ = std::make_shared<std::string>(std::move(bytes));
        data_.resize(e);
        if (styles_.size() > static_cast<std::size_t>(e))
            styles_.resize(e);
        if (!rowBands_.empty())
            rowBands_.resize(static_cast<std::size_t>(e));
        fixed_.resize(static_cast<std::size_t>(e) * fixedCols_);
        rowCount_ = e;
        const char* const base = packedBuffer_->data();
        for (int i = 0; i < n; ++i) {
            const int r = r0 + i;
            const char* text = base + records[i].first;
            FieldCursor cur{text, text + records[i].second};
            if (c0 == 0 && fixedCols_ > 0) {
                // The leading fields go into the fixed columns.
                std::string_view f;
                for (int c = 0; c < fixedCols_; ++c) {
                    std::string& cell = fixed_[static_cast<std::size_t>(r) * fixedCols_ + c];
                    if (cur.next(f))
                        cell.assign(f);
                    else
                        cell.clear();
                }
            }
            if (cur.p < cur.end) {
                DataRow& d = data_[r];
                d.packed = cur.p;
                d.packedLen = static_cast<std::uint32_t>(cur.end - cur.p);
                d.lead = static_cast<std::uint16_t>(cur.p - text);
                d.whole = c0 == 0; // the titles came from the record too
                ++packedCount_;
            }
        }
        if (packedCount_ == 0)
            packedBuffer_.reset();
    }
    afterLoad(oldCol, oldRow);
}

} // namespace kelbrin
