#include "controls/gridmodel/strcolgrid.h"

#include "foundation/collate.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"

#include <algorithm>
#include <unordered_map>
#include <cstring>
#include <numeric>
#include <utility>

namespace kelbrin {

namespace {

const char kPositionOutOfRange[] = "パラメータ位置がグリッドの範囲外です。";
const char kBadCounts[] = "グリッドの行数または列数が正しくありません。";

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

// True when the text holds only "0"-"9" and "A"-"Z". For such texts the
// Japanese collation orders exactly as the raw bytes do (digits before
// letters, each class in code order, a prefix before its extensions).
bool isPlainKey(std::string_view s)
{
    for (unsigned char b : s) {
        if (!((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z')))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, observers

TStrColGrid::TStrColGrid(int colCount, int rowCount, int fixedCols, int fixedRows)
{
    if (fixedCols < 0 || fixedRows < 0 || colCount <= fixedCols || rowCount <= fixedRows)
        throw ERangeError(kBadCounts);
    colCount_ = colCount;
    fixedCols_ = fixedCols;
    fixedRows_ = fixedRows;
    resizeRows(rowCount);
    col_ = fixedCols_;
    row_ = fixedRows_;
}

TStrColGrid::~TStrColGrid() = default;

void TStrColGrid::AddObserver(TStrColGridObserver* observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TStrColGrid::RemoveObserver(TStrColGridObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TStrColGrid::BeginUpdate()
{
    if (updateDepth_++ == 0)
        updateCurrentMoved_ = false;
}

void TStrColGrid::EndUpdate()
{
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0) {
        notifyStructure();
        if (updateCurrentMoved_) {
            updateCurrentMoved_ = false;
            notifyCurrent(updateOldCol_, updateOldRow_);
        }
    }
}

// Observers are called by index: one that removes itself while being called
// does not invalidate the loop.
#define KELBRIN_NOTIFY(call)                                                                                           \
    do {                                                                                                               \
        if (!notifying())                                                                                              \
            return;                                                                                                    \
        for (std::size_t i = 0; i < observers_.size(); ++i)                                                            \
            observers_[i]->call;                                                                                       \
    } while (false)

void TStrColGrid::notifyCell(int col, int row) { KELBRIN_NOTIFY(cellChanged(col, row)); }
void TStrColGrid::notifyStyle(int col, int row) { KELBRIN_NOTIFY(styleChanged(col, row)); }
void TStrColGrid::notifyStructure() { KELBRIN_NOTIFY(structureChanged()); }
void TStrColGrid::notifyRowsInserted(int first, int count) { KELBRIN_NOTIFY(rowsInserted(first, count)); }
void TStrColGrid::notifyRowsRemoved(int first, int count) { KELBRIN_NOTIFY(rowsRemoved(first, count)); }
void TStrColGrid::notifySelection() { KELBRIN_NOTIFY(selectionChanged()); }
void TStrColGrid::notifyEditorMode() { KELBRIN_NOTIFY(editorModeChanged()); }
void TStrColGrid::notifyDisplay() { KELBRIN_NOTIFY(displayChanged()); }

void TStrColGrid::notifyCurrent(int oldCol, int oldRow)
{
    if (updateDepth_ > 0) {
        if (!updateCurrentMoved_) {
            updateCurrentMoved_ = true;
            updateOldCol_ = oldCol;
            updateOldRow_ = oldRow;
        }
        return;
    }
    KELBRIN_NOTIFY(currentCellChanged(oldCol, oldRow));
}

#undef KELBRIN_NOTIFY

// ---------------------------------------------------------------------------
// Size

void TStrColGrid::resizeRows(int count)
{
    for (int r = count; r < rowCount_; ++r)
        releaseRow(data_[r]);
    data_.resize(count);
    if (styles_.size() > static_cast<std::size_t>(count))
        styles_.resize(count);
    if (!rowBands_.empty())
        rowBands_.resize(static_cast<std::size_t>(count)); // new rows have no band
    fixed_.resize(static_cast<std::size_t>(count) * fixedCols_);
    rowCount_ = count;
}

// New column counts: every text keeps its column (texts of dropped columns
// go), the fixed ones in fixed_, the others in the rows' cells.
void TStrColGrid::reshape(int colCount, int fixedCols)
{
    materializeRows(0, rowCount_);
    const int w = colCount - fixedCols;
    std::vector<std::string> fixed(static_cast<std::size_t>(rowCount_) * fixedCols);
    std::vector<DataRow> data(rowCount_);
    const int keep = std::min(colCount_, colCount);
    for (int r = 0; r < rowCount_; ++r) {
        for (int c = 0; c < keep; ++c) {
            std::string* src = c < fixedCols_   ? &fixed_[static_cast<std::size_t>(r) * fixedCols_ + c]
                               : data_[r].cells ? &data_[r].cells[c - fixedCols_]
                                                : nullptr;
            if (!src || src->empty())
                continue;
            if (c < fixedCols) {
                fixed[static_cast<std::size_t>(r) * fixedCols + c] = std::move(*src);
            } else {
                if (!data[r].cells)
                    data[r].cells = std::make_unique<std::string[]>(static_cast<std::size_t>(w));
                data[r].cells[c - fixedCols] = std::move(*src);
            }
        }
    }
    fixed_ = std::move(fixed);
    data_ = std::move(data);
    if (colCount != colCount_) {
        for (auto& st : styles_) {
            if (st)
                st->resize(colCount);
        }
        // A band keeps the columns that remain (and none of those added).
        for (RowBand& b : bands_)
            b.lastCol = std::min(b.lastCol, colCount - 1);
    }
    colCount_ = colCount;
    fixedCols_ = fixedCols;
    if (colCount_ < defaultColCount_)
        defaultColCount_ = colCount_;
}

void TStrColGrid::clampCurrent()
{
    const int oldCol = col_, oldRow = row_;
    col_ = std::clamp(col_, fixedCols_, colCount_ - 1);
    row_ = std::clamp(row_, fixedRows_, rowCount_ - 1);
    if (rangeSelection_) {
        const TGridRect& r = *rangeSelection_;
        if (r.Right >= colCount_ || r.Bottom >= rowCount_ || r.Left < fixedCols_ || r.Top < fixedRows_)
            rangeSelection_.reset();
    }
    if (col_ != oldCol || row_ != oldRow) {
        refreshEnteredText();
        notifyCurrent(oldCol, oldRow);
    }
}

void TStrColGrid::refreshEnteredText() { EnteredText = Cell(col_, row_); }

void TStrColGrid::SetColCount(int count)
{
    if (count <= fixedCols_)
        throw ERangeError(kBadCounts);
    if (count == colCount_)
        return;
    reshape(count, fixedCols_);
    notifyStructure();
    clampCurrent();
}

void TStrColGrid::SetRowCount(int count)
{
    if (count <= fixedRows_)
        throw ERangeError(kBadCounts);
    const int old = rowCount_;
    if (count == old)
        return;
    resizeRows(count);
    if (count > old)
        notifyRowsInserted(old, count - old);
    else
        notifyRowsRemoved(count, old - count);
    clampCurrent();
}

void TStrColGrid::SetFixedCols(int count)
{
    if (count < 0 || count >= colCount_)
        throw ERangeError(kBadCounts);
    if (count == fixedCols_)
        return;
    reshape(colCount_, count);
    notifyStructure();
    clampCurrent();
}

void TStrColGrid::SetFixedRows(int count)
{
    if (count < 0 || count >= rowCount_)
        throw ERangeError(kBadCounts);
    if (count == fixedRows_)
        return;
    // Rows becoming title rows are never reloaded: give them their own texts.
    materializeRows(0, count);
    fixedRows_ = count;
    notifyStructure();
    clampCurrent();
}

// ---------------------------------------------------------------------------
// Cells and titles

const std::string& TStrColGrid::Cell(int col, int row) const
{
    if (!IsInGrid(col, row))
        return emptyText();
    if (col < fixedCols_)
        return fixed_[static_cast<std::size_t>(row) * fixedCols_ + col];
    materialize(row);
    const DataRow& d = data_[row];
    return d.cells ? d.cells[col - fixedCols_] : emptyText();
}

std::string_view TStrColGrid::CellText(int col, int row) const
{
    if (!IsInGrid(col, row))
        return {};
    return cellView(col, row);
}

void TStrColGrid::SetCell(int col, int row, std::string text)
{
    if (!IsInGrid(col, row))
        throw ERangeError(kPositionOutOfRange);
    std::string* cell = writableCell(col, row);
    if (!cell) {
        if (text.empty())
            return;
        data_[row].cells = std::make_unique<std::string[]>(static_cast<std::size_t>(dataWidth()));
        cell = writableCell(col, row);
    } else if (*cell == text) {
        return;
    }
    *cell = std::move(text);
    notifyCell(col, row);
}

void TStrColGrid::SetColTitles(std::vector<std::string> titles)
{
    colTitles_ = std::move(titles);
    ApplyTitles();
}

void TStrColGrid::SetRowTitles(std::vector<std::string> titles)
{
    rowTitles_ = std::move(titles);
    ApplyTitles();
}

void TStrColGrid::ApplyTitles()
{
    // Row titles first: the corner cell (0, 0) shows the first column title.
    const int nr = std::min<int>(rowCount_, static_cast<int>(rowTitles_.size()));
    const int nc = std::min<int>(colCount_, static_cast<int>(colTitles_.size()));
    BeginUpdate();
    for (int r = 0; r < nr; ++r)
        SetCell(0, r, rowTitles_[r]);
    for (int c = 0; c < nc; ++c)
        SetCell(c, 0, colTitles_[c]);
    EndUpdate();
    if (nc > 0 || nr > 0) {
        if (nc > 0 && row_ == 0)
            refreshEnteredText();
        if (nr > 0 && col_ == 0)
            refreshEnteredText();
    }
}

// ---------------------------------------------------------------------------
// Current cell, selection, options

void TStrColGrid::PlaceCurrentCell(int col, int row)
{
    if (!IsInGrid(col, row) || IsFixedCell(col, row))
        throw ERangeError(kPositionOutOfRange);
    const int oldCol = col_, oldRow = row_;
    col_ = col;
    row_ = row;
    rangeSelection_.reset();
    refreshEnteredText();
    if (oldCol != col || oldRow != row)
        notifyCurrent(oldCol, oldRow);
}

TGridRect TStrColGrid::Selection() const
{
    if (rangeSelection_)
        return *rangeSelection_;
    if (HasOption(goRowSelect))
        return TGridRect{fixedCols_, row_, colCount_ - 1, row_};
    return TGridRect{col_, row_, col_, row_};
}

void TStrColGrid::SetSelection(const TGridRect& rect)
{
    if (rect.Left > rect.Right || rect.Top > rect.Bottom || !IsInGrid(rect.Left, rect.Top) ||
        !IsInGrid(rect.Right, rect.Bottom))
        throw ERangeError(kPositionOutOfRange);
    rangeSelection_ = rect;
    notifySelection();
}

void TStrColGrid::SetOptions(TGridOptions options)
{
    if (options == options_)
        return;
    const bool rowSelectChanged = ((options ^ options_) & goRowSelect) != 0;
    options_ = options;
    notifyDisplay();
    if (rowSelectChanged)
        notifySelection();
}

void TStrColGrid::SetOption(TGridOption option, bool on)
{
    SetOptions(on ? (options_ | option) : (options_ & ~static_cast<TGridOptions>(option)));
}

void TStrColGrid::SetEditorMode(bool on)
{
    if (on == editorMode_)
        return;
    editorMode_ = on;
    notifyEditorMode();
}

// ---------------------------------------------------------------------------
// Leaving a cell, keys

bool TStrColGrid::MoveTo(int col, int row, const std::string* editorText)
{
    // The in-place editor writes its text through into the cell it shows.
    if (editorText)
        SetCell(col_, row_, *editorText);
    if (!IsInGrid(col, row) || IsFixedCell(col, row))
        return false;
    if (col == col_ && row == row_)
        return true;

    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(*this, col, row, canSelect);
    if (!canSelect)
        return false;
    // A handler may have changed the grid under us.
    if (!IsInGrid(col, row) || IsFixedCell(col, row))
        return false;

    const int leftCol = col_, leftRow = row_;
    if (IsInGrid(leftCol, leftRow) && OnCellChanged) {
        const std::string text = Cell(leftCol, leftRow);
        if (text != EnteredText)
            OnCellChanged(*this, leftCol, leftRow, text);
        if (!IsInGrid(col, row) || IsFixedCell(col, row))
            return false;
    }

    // The automatic empty last row goes when the user moves up from it.
    if (AutoNewRow && leftRow == rowCount_ - 1 && row < leftRow && rowCount_ - 1 > fixedRows_ && IsRowEmpty(leftRow)) {
        removeRowAt(leftRow);
        notifyRowsRemoved(leftRow, 1);
    }

    EnteredText = Cell(col, row);
    const int oldCol = col_, oldRow = row_;
    col_ = col;
    row_ = row;
    rangeSelection_.reset();
    notifyCurrent(oldCol, oldRow);
    return true;
}

bool TStrColGrid::AppendRowForDownKey()
{
    if (AutoNewRow && row_ == rowCount_ - 1 && !IsRowEmpty(row_)) {
        AddRow();
        return true;
    }
    return false;
}

bool TStrColGrid::KeyDown(TGridKey key, int pageRows, const std::string* editorText)
{
    if (editorText)
        SetCell(col_, row_, *editorText);
    const bool rowSelect = HasOption(goRowSelect);
    const int firstCol = fixedCols_, lastCol = colCount_ - 1;
    const int firstRow = fixedRows_;
    pageRows = std::max(1, pageRows);
    switch (key) {
    case TGridKey::Up:
        if (row_ > firstRow)
            MoveTo(col_, row_ - 1);
        return true;
    case TGridKey::Down:
        AppendRowForDownKey();
        if (row_ < rowCount_ - 1)
            MoveTo(col_, row_ + 1);
        return true;
    case TGridKey::PageUp:
        if (row_ > firstRow)
            MoveTo(col_, std::max(firstRow, row_ - pageRows));
        return true;
    case TGridKey::PageDown:
        if (row_ < rowCount_ - 1)
            MoveTo(col_, std::min(rowCount_ - 1, row_ + pageRows));
        return true;
    case TGridKey::Left:
        if (rowSelect)
            return false;
        if (col_ > firstCol)
            MoveTo(col_ - 1, row_);
        return true;
    case TGridKey::Right:
        if (rowSelect)
            return false;
        if (col_ < lastCol)
            MoveTo(col_ + 1, row_);
        return true;
    case TGridKey::Home:
        if (rowSelect)
            return false;
        MoveTo(firstCol, row_);
        return true;
    case TGridKey::End:
        if (rowSelect)
            return false;
        MoveTo(lastCol, row_);
        return true;
    case TGridKey::CtrlHome:
        MoveTo(rowSelect ? col_ : firstCol, firstRow);
        return true;
    case TGridKey::CtrlEnd:
        MoveTo(rowSelect ? col_ : lastCol, rowCount_ - 1);
        return true;
    case TGridKey::Tab:
        if (!HasOption(goTabs))
            return false;
        if (!rowSelect && col_ < lastCol)
            MoveTo(col_ + 1, row_);
        else if (row_ < rowCount_ - 1)
            MoveTo(rowSelect ? col_ : firstCol, row_ + 1);
        return true;
    case TGridKey::ShiftTab:
        if (!HasOption(goTabs))
            return false;
        if (!rowSelect && col_ > firstCol)
            MoveTo(col_ - 1, row_);
        else if (row_ > firstRow)
            MoveTo(rowSelect ? col_ : lastCol, row_ - 1);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Row operations

int TStrColGrid::AddRow()
{
    const int newRow = rowCount_;
    resizeRows(rowCount_ + 1); // a fresh row: every cell empty, no style record
    notifyRowsInserted(newRow, 1);
    MoveTo(col_, newRow);
    if (OnNewRow)
        OnNewRow(*this, newRow);
    return newRow;
}

void TStrColGrid::removeRowAt(int row)
{
    releaseRow(data_[row]);
    data_.erase(data_.begin() + row);
    if (static_cast<std::size_t>(row) < styles_.size())
        styles_.erase(styles_.begin() + row);
    if (!rowBands_.empty())
        rowBands_.erase(rowBands_.begin() + row);
    const auto f = fixed_.begin() + static_cast<std::ptrdiff_t>(row) * fixedCols_;
    fixed_.erase(f, f + fixedCols_);
    --rowCount_;
}

void TStrColGrid::DeleteRow(int row)
{
    if (row < 0 || row >= rowCount_)
        throw ERangeError(kPositionOutOfRange);
    if (rowCount_ - 1 <= fixedRows_) {
        // The grid keeps one data row: empty it instead.
        if (row < fixedRows_)
            throw ERangeError(kBadCounts);
        ClearRow(*this, row);
        if (row == row_)
            refreshEnteredText();
        return;
    }
    removeRowAt(row);
    notifyRowsRemoved(row, 1);
    const int oldCol = col_, oldRow = row_;
    if (row < row_)
        row_ = std::max(fixedRows_, row_ - 1); // the current row moved up with its content
    if (row_ >= rowCount_)
        row_ = rowCount_ - 1;
    if (row_ < fixedRows_)
        row_ = fixedRows_;
    rangeSelection_.reset();
    if (row <= oldRow) {
        // The current cell now shows other content (or the same content at
        // another index): take the entered text anew and let the view know.
        if (row == oldRow || row_ == oldRow)
            refreshEnteredText();
        notifyCurrent(oldCol, oldRow);
    }
}

void TStrColGrid::DeleteDataRow(int row)
{
    if (row < fixedRows_ || row >= rowCount_)
        throw ERangeError(kPositionOutOfRange);
    if (rowCount_ - 1 <= fixedRows_) {
        ClearRow(*this, row);
        if (row == row_)
            refreshEnteredText();
        return;
    }
    // The texts of the row go; those below move up. The row titles (fixed
    // columns) stay at their positions, so the last row's titles go.
    releaseRow(data_[row]);
    data_.erase(data_.begin() + row);
    if (static_cast<std::size_t>(row) < styles_.size())
        styles_.erase(styles_.begin() + row);
    if (!rowBands_.empty())
        rowBands_.erase(rowBands_.begin() + row);
    --rowCount_;
    fixed_.resize(static_cast<std::size_t>(rowCount_) * fixedCols_);
    // The texts below moved up against titles that stayed.
    for (int r = row; r < rowCount_; ++r)
        detachFixed(r);
    notifyStructure();
    if (row <= row_) {
        const int oldCol = col_, oldRow = row_;
        if (row_ >= rowCount_)
            row_ = rowCount_ - 1;
        rangeSelection_.reset();
        refreshEnteredText();
        notifyCurrent(oldCol, oldRow);
    }
}

// ---------------------------------------------------------------------------
// Cell styles

void TStrColGrid::checkStylePosition(int col, int row) const
{
    if (!IsInGrid(col, row))
        throw ERangeError(kPositionOutOfRange);
}

const TStrColGrid::RowBand* TStrColGrid::bandOf(int col, int row) const
{
    if (rowBands_.empty())
        return nullptr;
    const std::uint16_t b = rowBands_[static_cast<std::size_t>(row)];
    if (b == 0)
        return nullptr;
    const RowBand& band = bands_[b - 1u];
    return col >= band.firstCol && col <= band.lastCol ? &band : nullptr;
}

const CellStyle* TStrColGrid::FindCellStyle(int col, int row) const
{
    if (!IsInGrid(col, row))
        return nullptr;
    if (static_cast<std::size_t>(row) < styles_.size()) {
        if (const auto& sr = styles_[row]) {
            if (const auto& s = (*sr)[col])
                return &*s;
        }
    }
    const RowBand* band = bandOf(col, row);
    return band ? &band->style : nullptr;
}

bool TStrColGrid::HasCellStyle(int col, int row) const { return FindCellStyle(col, row) != nullptr; }

CellStyle& TStrColGrid::EnsureCellStyle(int col, int row)
{
    checkStylePosition(col, row);
    if (static_cast<std::size_t>(row) >= styles_.size())
        styles_.resize(rowCount_);
    auto& sr = styles_[row];
    if (!sr)
        sr = std::make_unique<StyleRow>(colCount_);
    auto& s = (*sr)[col];
    if (!s) {
        // A cell of a coloured row had its row's style already.
        if (const RowBand* band = bandOf(col, row)) {
            s = band->style;
        } else {
            s.emplace();
            s->Alignment = alignment_;
            s->FontColor = fontColor_;
            s->BackColor = IsFixedCell(col, row) ? fixedColor_ : color_;
            s->Format = 0;
        }
    }
    return *s;
}

void TStrColGrid::dissolveBand(int row)
{
    if (rowBands_.empty() || rowBands_[static_cast<std::size_t>(row)] == 0)
        return;
    const RowBand band = bands_[rowBands_[static_cast<std::size_t>(row)] - 1u];
    for (int c = band.firstCol; c <= band.lastCol; ++c)
        EnsureCellStyle(c, row);
    rowBands_[static_cast<std::size_t>(row)] = 0;
}

std::uint16_t TStrColGrid::bandIndex(int firstCol, int lastCol, const CellStyle& style)
{
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        const RowBand& b = bands_[i];
        if (b.firstCol == firstCol && b.lastCol == lastCol && b.style == style)
            return static_cast<std::uint16_t>(i + 1);
    }
    // Tables are coloured with a handful of colours; past that, cells get
    // records of their own.
    constexpr std::size_t kMaxBands = 256;
    if (bands_.size() >= kMaxBands)
        return 0;
    bands_.push_back(RowBand{firstCol, lastCol, style});
    return static_cast<std::uint16_t>(bands_.size());
}

void TStrColGrid::NotifyStyleChanged(int col, int row) { notifyStyle(col, row); }

void TStrColGrid::SetCellAlignment(int col, int row, TAlignment alignment)
{
    EnsureCellStyle(col, row).Alignment = alignment;
    notifyStyle(col, row);
}

TColor TStrColGrid::GetCellColor(int col, int row) const
{
    checkStylePosition(col, row);
    const CellStyle* s = FindCellStyle(col, row);
    return s ? s->BackColor : color_;
}

void TStrColGrid::SetCellColor(int col, int row, TColor color)
{
    EnsureCellStyle(col, row).BackColor = color;
    notifyStyle(col, row);
}

void TStrColGrid::SetRowColor(int row, int firstCol, int lastCol, TColor color)
{
    if (firstCol > lastCol)
        return;
    checkStylePosition(firstCol, row);
    checkStylePosition(lastCol, row);
    const bool ownRecords = static_cast<std::size_t>(row) < styles_.size() && styles_[row];
    if (!ownRecords && !rowBands_.empty() && rowBands_[static_cast<std::size_t>(row)] != 0) {
        // The row has this colour over these cells already (a set coloured
        // again after a change of one amount): nothing changes.
        const RowBand& b = bands_[rowBands_[static_cast<std::size_t>(row)] - 1u];
        if (b.firstCol == firstCol && b.lastCol == lastCol && b.style.BackColor == color)
            return;
    }
    // The cells get the style a new record would have, or that of the row's
    // band over the same cells, with the colour; a band over other cells
    // leaves its style in records first.
    CellStyle style;
    style.Alignment = alignment_;
    style.FontColor = fontColor_;
    bool sameBand = false;
    if (!rowBands_.empty() && rowBands_[static_cast<std::size_t>(row)] != 0) {
        const RowBand& old = bands_[rowBands_[static_cast<std::size_t>(row)] - 1u];
        sameBand = old.firstCol == firstCol && old.lastCol == lastCol;
        if (sameBand)
            style = old.style;
        else
            dissolveBand(row);
    }
    style.BackColor = color;
    const std::uint16_t band = bandIndex(firstCol, lastCol, style);
    if (band != 0) {
        if (rowBands_.empty())
            rowBands_.resize(static_cast<std::size_t>(rowCount_));
        rowBands_[static_cast<std::size_t>(row)] = band;
    } else if (sameBand) {
        dissolveBand(row);
    }
    // Records of their own (made now when there is no band) take the colour too.
    StyleRow* sr = static_cast<std::size_t>(row) < styles_.size() ? styles_[row].get() : nullptr;
    if (band == 0 || sr) {
        for (int c = firstCol; c <= lastCol; ++c) {
            if (band == 0)
                EnsureCellStyle(c, row).BackColor = color;
            else if ((*sr)[c])
                (*sr)[c]->BackColor = color;
        }
    }
    if (notifying()) {
        for (int c = firstCol; c <= lastCol; ++c)
            notifyStyle(c, row);
    }
}

void TStrColGrid::SetCellFormat(int col, int row, int format)
{
    EnsureCellStyle(col, row).Format = format;
    notifyStyle(col, row);
}

void TStrColGrid::SetCellFontColor(int col, int row, TColor color)
{
    EnsureCellStyle(col, row).FontColor = color;
    notifyStyle(col, row);
}

TAlignment TStrColGrid::CellAlignment(int col, int row) const
{
    if (!IsInGrid(col, row))
        return alignment_;
    if (IsFixedCell(col, row))
        return fixedAlignment_;
    if (const CellStyle* d = FindCellStyle(col, 0))
        return d->Alignment;
    if (const CellStyle* s = FindCellStyle(col, row))
        return s->Alignment;
    return alignment_;
}

int TStrColGrid::CellFormat(int col, int row) const
{
    if (!IsInGrid(col, row) || IsFixedCell(col, row))
        return 0;
    if (const CellStyle* d = FindCellStyle(col, 0))
        return d->Format;
    if (const CellStyle* s = FindCellStyle(col, row))
        return s->Format;
    return 0;
}

TColor TStrColGrid::CellFontColor(int col, int row) const
{
    const CellStyle* s = FindCellStyle(col, row);
    return s ? s->FontColor : fontColor_;
}

TColor TStrColGrid::CellBackColor(int col, int row) const
{
    if (IsInGrid(col, row) && IsFixedCell(col, row))
        return fixedColor_;
    const CellStyle* s = FindCellStyle(col, row);
    return s ? s->BackColor : color_;
}

// ---------------------------------------------------------------------------
// Display properties

void TStrColGrid::SetAlignment(TAlignment a)
{
    if (a != alignment_) {
        alignment_ = a;
        notifyDisplay();
    }
}

void TStrColGrid::SetFixedAlignment(TAlignment a)
{
    if (a != fixedAlignment_) {
        fixedAlignment_ = a;
        notifyDisplay();
    }
}

void TStrColGrid::SetArrangement(TArrangement a)
{
    if (a != arrangement_) {
        arrangement_ = a;
        notifyDisplay();
    }
}

void TStrColGrid::SetColor(TColor c)
{
    if (c != color_) {
        color_ = c;
        notifyDisplay();
    }
}

void TStrColGrid::SetFixedColor(TColor c)
{
    if (c != fixedColor_) {
        fixedColor_ = c;
        notifyDisplay();
    }
}

void TStrColGrid::SetFontColor(TColor c)
{
    if (c != fontColor_) {
        fontColor_ = c;
        notifyDisplay();
    }
}

void TStrColGrid::SetDefaultColCount(int n)
{
    if (n <= 0 || n == defaultColCount_)
        return;
    defaultColCount_ = n;
    notifyDisplay();
}

void TStrColGrid::SetDefaultRowCount(int n)
{
    if (n <= 0 || n == defaultRowCount_)
        return;
    defaultRowCount_ = n;
    notifyDisplay();
}

// ---------------------------------------------------------------------------
// Sorts

bool TStrColGrid::sortByKeys(std::vector<std::string>& keys)
{
    const int n = static_cast<int>(keys.size());
    bool moved = false;
    if (n > 1) {
        // The keys go into one block, each as a span of it. Texts made only
        // of digits and upper-case letters collate in byte order; everything
        // else goes in as its collation key.
        std::string block;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(static_cast<std::size_t>(n));
        const bool plain = std::all_of(keys.begin(), keys.end(), [](const std::string& k) { return isPlainKey(k); });
        auto append = [&block](std::string_view key) {
            const auto span =
                std::make_pair(static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(key.size()));
            block += key;
            return span;
        };
        if (plain) {
            for (int i = 0; i < n; ++i)
                spans[static_cast<std::size_t>(i)] = append(keys[static_cast<std::size_t>(i)]);
        } else {
            // Lists often repeat their texts (account types, banks,
            // branches): each distinct text is collated once, as long as
            // repeats are common enough to pay for remembering them.
            std::unordered_map<std::string_view, std::pair<std::uint32_t, std::uint32_t>> seen;
            bool remember = true;
            for (int i = 0; i < n; ++i) {
                const std::string& k = keys[static_cast<std::size_t>(i)];
                auto& span = spans[static_cast<std::size_t>(i)];
                if (remember) {
                    if (const auto it = seen.find(k); it != seen.end()) {
                        span = it->second;
                        continue;
                    }
                }
                const auto at = static_cast<std::uint32_t>(block.size());
                AppendCollationKey(block, k);
                span = {at, static_cast<std::uint32_t>(block.size()) - at};
                if (remember) {
                    seen.emplace(k, span);
                    if (seen.size() > 1024 && seen.size() * 4 > static_cast<std::size_t>(i + 1) * 3) {
                        remember = false;
                        seen = {};
                    }
                }
            }
        }
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        const char* const base = block.data();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto& x = spans[static_cast<std::size_t>(a)];
            const auto& y = spans[static_cast<std::size_t>(b)];
            const int r = std::memcmp(base + x.first, base + y.first, std::min(x.second, y.second));
            return r != 0 ? r < 0 : x.second < y.second;
        });

        // Only the non-fixed texts move: the fixed columns (row titles) and
        // the styles stay where they are.
        for (int i = 0; i < n && !moved; ++i)
            moved = order[static_cast<std::size_t>(i)] != i;
        if (moved) {
            const int fr = fixedRows_;
            std::vector<DataRow> sorted(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                sorted[static_cast<std::size_t>(i)] = std::move(data_[fr + order[static_cast<std::size_t>(i)]]);
            for (int i = 0; i < n; ++i) {
                data_[fr + i] = std::move(sorted[static_cast<std::size_t>(i)]);
                if (order[static_cast<std::size_t>(i)] != i)
                    detachFixed(fr + i); // its titles stayed where they were
            }
        }
    }
    refreshEnteredText();
    notifyStructure();
    return moved;
}

bool TStrColGrid::SortRows(const std::vector<int>& keyCols)
{
    std::vector<int> cols;
    for (int c : keyCols) {
        if (c < 0)
            break;
        if (c >= colCount_)
            throw ERangeError(kPositionOutOfRange);
        cols.push_back(c);
    }
    const int n = rowCount_ - fixedRows_;
    std::vector<std::string> keys(n);
    std::vector<std::string_view> texts;
    const int limit = cols.empty() ? 0 : *std::max_element(cols.begin(), cols.end()) + 1;
    for (int i = 0; i < n; ++i) {
        std::string& key = keys[i];
        // A loaded row is read through once, as far as its last key cell.
        RowTexts(fixedRows_ + i, texts, limit);
        for (int c : cols) {
            const std::string_view t = texts[static_cast<std::size_t>(c)];
            if (t.empty())
                key += '9';
            else
                key += t;
        }
    }
    return sortByKeys(keys);
}

bool TStrColGrid::SortByColumn(int col)
{
    if (col < 0 || col >= colCount_)
        throw ERangeError(kPositionOutOfRange);
    const int n = rowCount_ - fixedRows_;
    std::vector<std::string> keys(n);
    for (int i = 0; i < n; ++i)
        keys[i] = cellView(col, fixedRows_ + i);
    return sortByKeys(keys);
}

// ---------------------------------------------------------------------------

void ClearRow(TStrColGrid& grid, int row)
{
    if (row < 0 || row >= grid.RowCount())
        throw ERangeError(kPositionOutOfRange);
    for (int c = grid.FixedCols(); c < grid.ColCount(); ++c)
        grid.SetCell(c, row, std::string());
}

bool IsRowBlank(const TStrColGrid& grid, int row) { return grid.IsRowEmpty(row); }

} // namespace kelbrin
