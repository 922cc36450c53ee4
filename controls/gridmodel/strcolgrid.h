#pragma once
// TStrColGrid: the column grid as a plain table of text cells, without any
// window. Every table of the program is held in one of these while its window
// is open; the grid view (controls/) shows it and forwards the user's moves to
// MoveTo / KeyDown, and the windows address their data by column and row.
//
// Cells hold CP932 bytes exactly as on disk. Columns and rows count from 0;
// the first FixedCols columns and FixedRows rows are title cells, which can
// never become the current cell.
#include "controls/gridmodel/gridtypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbrin {

class TStrColGrid;

// The per-cell style, created on first use.
struct CellStyle {
    TAlignment Alignment = taLeftJustify; // horizontal placement of the text
    TColor FontColor = clWindowText;      // text colour
    TColor BackColor = clWindow;          // background colour
    int Format = 0;                       // 0 = text as it is; 1 = number with thousands separators
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// A view's window onto the model. Every method has an empty default. The grid
// calls nothing when no observer is registered; operations on many cells
// (LoadFromFile, the sorts, BeginUpdate/EndUpdate) notify once with
// structureChanged instead of cell by cell.
class TStrColGridObserver {
public:
    virtual ~TStrColGridObserver() = default;
    // The text of one cell changed.
    virtual void cellChanged(int col, int row) { (void)col, (void)row; }
    // The style of one cell changed (colour, alignment, format). When the
    // in-place editor shows that cell, the view refreshes its colour.
    virtual void styleChanged(int col, int row) { (void)col, (void)row; }
    // Row or column counts, fixed counts, or many cells changed: redraw all.
    virtual void structureChanged() { }
    // Rows [first, first + count) were inserted / removed. The defaults call
    // structureChanged(), so a view may handle just that.
    virtual void rowsInserted(int first, int count) { (void)first, (void)count, structureChanged(); }
    virtual void rowsRemoved(int first, int count) { (void)first, (void)count, structureChanged(); }
    // The current cell moved from (oldCol, oldRow) to (Col(), Row()).
    virtual void currentCellChanged(int oldCol, int oldRow) { (void)oldCol, (void)oldRow; }
    // The selection rectangle changed without the current cell moving.
    virtual void selectionChanged() { }
    // EditorMode was switched (ShowEditor / HideEditor / SetEditorMode).
    virtual void editorModeChanged() { }
    // A grid-wide display property changed (Options, Alignment, FixedAlignment,
    // Arrangement, Color, FixedColor, FontColor, DefaultColCount, DefaultRowCount).
    virtual void displayChanged() { }
};

// Rows a grid shows without holding their texts: the grid asks for a cell's
// text when it is read, and keeps texts of its own only for the cells that
// are written. For a large table made from another store (the bank's result
// file), so that showing it costs no copy of every cell.
class TGridRowSource {
public:
    virtual ~TGridRowSource() = default;
    // The text of a non-fixed column of source row `index`. The text must
    // stay valid, unchanged, as long as the source lives.
    virtual std::string_view Cell(std::size_t index, int col) const = 0;
    // The text of a fixed column (the grid keeps a copy of it).
    virtual void FixedCell(std::size_t index, int col, std::string& out) const = 0;
};

class TStrColGrid {
public:
    // Defaults as a fresh grid in a window layout: 5 x 5 cells with one
    // title column and one title row, current cell (1, 1).
    TStrColGrid(int colCount = 5, int rowCount = 5, int fixedCols = 1, int fixedRows = 1);
    ~TStrColGrid();
    TStrColGrid(const TStrColGrid&) = delete;
    TStrColGrid& operator=(const TStrColGrid&) = delete;

    // ---- Events (Sender first) -------------------------------------------
    // Asked before the current cell moves; setting canSelect to false refuses.
    std::function<void(TStrColGrid& sender, int col, int row, bool& canSelect)> OnSelectCell;
    // A cell's text differs from EnteredText as the user leaves the cell.
    std::function<void(TStrColGrid& sender, int col, int row, const std::string& value)> OnCellChanged;
    // AddRow appended and cleared the row and made it current.
    std::function<void(TStrColGrid& sender, int row)> OnNewRow;

    // ---- Observers --------------------------------------------------------
    void AddObserver(TStrColGridObserver* observer);
    void RemoveObserver(TStrColGridObserver* observer);
    // Between BeginUpdate and the matching EndUpdate no observer is called;
    // the outermost EndUpdate sends one structureChanged (and, when the current
    // cell moved meanwhile, currentCellChanged). Calls nest.
    void BeginUpdate();
    void EndUpdate();

    // ---- Size ---------------------------------------------------------------
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    // Setting the counts keeps the cell styles in step (new cells empty and
    // unstyled, dropped ones freed). A grid always keeps at least one
    // non-fixed column and row: a ColCount <= FixedCols or RowCount <=
    // FixedRows (or a fixed count >= its total) is an ERangeError. When the
    // current cell falls off the grid it moves onto the last column / row
    // without events and EnteredText is taken anew. A ColCount below
    // DefaultColCount lowers DefaultColCount to it.
    void SetColCount(int count);
    void SetRowCount(int count);
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    // ---- Cells --------------------------------------------------------------
    // Out-of-range positions: Cell returns an empty text, SetCell is an ERangeError.
    // A reference from Cell stays valid until its row is removed or reloaded
    // or ColCount / FixedCols change. Rows read by LoadFromFile are split into
    // cells only when one of their cells is first used, so Cell may allocate
    // even though it is const (the grid belongs to one thread).
    const std::string& Cell(int col, int row) const;
    // The same text for a reader that only looks (drawing, reports, keys):
    // a loaded row stays as read, so reading every cell this way costs no
    // memory, where Cell gives each cell of the row its own std::string (32
    // bytes each, however short the text). Valid until the grid next changes.
    // Out of range: empty.
    std::string_view CellText(int col, int row) const;
    // The texts of every column of a row at once (ColCount entries), as
    // CellText gives them: a loaded row is read through once, not once per
    // cell. With a column limit only the columns before it are read (the
    // others come out empty). Valid until the grid next changes.
    void RowTexts(int row, std::vector<std::string_view>& out, int colLimit = -1) const;
    void SetCell(int col, int row, std::string text);
    bool IsFixedCell(int col, int row) const { return col < fixedCols_ || row < fixedRows_; }
    bool IsInGrid(int col, int row) const { return col >= 0 && row >= 0 && col < colCount_ && row < rowCount_; }

    // Column titles go into row 0 (one per column), row titles into column 0
    // (one per row). Setting a list stores it and places it into the cells at
    // once; ApplyTitles places both lists again (after the counts changed).
    // The corner cell (0, 0) takes the first column title when there is one.
    const std::vector<std::string>& ColTitles() const { return colTitles_; }
    const std::vector<std::string>& RowTitles() const { return rowTitles_; }
    void SetColTitles(std::vector<std::string> titles);
    void SetRowTitles(std::vector<std::string> titles);
    void ApplyTitles();

    // ---- Current cell, selection, options ---------------------------------
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Setting Col or Row is a move (MoveTo) with all its events.
    bool SetCol(int col) { return MoveTo(col, row_); }
    bool SetRow(int row) { return MoveTo(col_, row); }
    // Puts the current cell at (col, row) without the leaving step: no event,
    // EnteredText := the text of that cell. For loading a window's state.
    // A position that is fixed or outside the grid is an ERangeError.
    void PlaceCurrentCell(int col, int row);

    // The selected cells: the current cell, or with goRowSelect its whole row
    // from the first non-fixed column to the last column. A view doing range
    // selection (goRangeSelect) may widen it with SetSelection.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& rect);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    bool HasOption(TGridOption option) const { return (options_ & option) != 0; }
    void SetOption(TGridOption option, bool on);

    // The text of the current cell at the moment it became current.
    std::string EnteredText;

    // Whether the in-place editor is on. The view shows the editor when this
    // is set (or goAlwaysShowEditor) and goEditing allows it.
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool on);
    void ShowEditor() { SetEditorMode(true); }
    void HideEditor() { SetEditorMode(false); }

    // ---- Leaving a cell -----------------------------------------------------
    // Moves the current cell to (col, row), the way every user move goes:
    //  1. OnSelectCell(col, row, canSelect); refused -> false, nothing changes.
    //  2. The cell being left is the current cell. When editorText is given
    //     (the in-place editor's text), it is stored into that cell first.
    //  3. If the cell's text differs from EnteredText (exact, letter case
    //     counts), OnCellChanged(cell col, cell row, text).
    //  4. EnteredText := the text of (col, row).
    //  5. AutoNewRow: leaving the last row for a row above it while the last
    //     row is empty removes the last row.
    //  6. The current cell becomes (col, row); true.
    // A fixed or outside target gives false without any event; a move onto
    // the current cell itself is no move (true, no event).
    bool MoveTo(int col, int row, const std::string* editorText = nullptr);

    // The grid's key navigation, for the view's key handler: moves the current
    // cell like the platform grid (through MoveTo) and applies the AutoNewRow
    // rule first (Down on a non-empty last row appends a row with AddRow).
    // pageRows is the number of rows PageUp/PageDown move. Returns true when
    // the key is a navigation key of this grid (the view then eats it), also
    // when there was nowhere to go; false for Left/Right with goRowSelect and
    // for Tab/ShiftTab without goTabs. editorText as for MoveTo.
    bool KeyDown(TGridKey key, int pageRows = 1, const std::string* editorText = nullptr);
    // Just the AutoNewRow part of the Down key, for a view that does its own
    // navigation: with AutoNewRow on, the current row the last and not empty,
    // runs AddRow and returns true.
    bool AppendRowForDownKey();

    // ---- Row operations ---------------------------------------------------
    // Keep an automatic empty last row for entry tables (see MoveTo, KeyDown).
    bool AutoNewRow = false;

    // RowCount + 1; clears the new row; makes it current (column unchanged,
    // through MoveTo); the new row has no style records, so its colour is
    // Color; fires OnNewRow(new row). Returns the new row.
    int AddRow();
    // Removes the whole row, fixed columns included; later rows, their titles
    // and their styles move up. If it was the current row, the same index (or
    // the new last row) becomes current; EnteredText is taken anew whenever the
    // current cell's content moved. No event fires. The only data row is not
    // removed but emptied in its non-fixed columns.
    void DeleteRow(int row);
    // Removes the row's texts of the non-fixed columns: texts below move up,
    // the row titles stay in place, the last row goes (RowCount - 1). The
    // styles of the rows below move up with their texts. The only data row is
    // emptied instead. EnteredText as for DeleteRow.
    void DeleteDataRow(int row);
    // True when every non-fixed cell of the row is empty (also when there is
    // no non-fixed column). A row outside the grid counts as empty.
    // With EmptyTestColumns n > 0 only the columns before column n count:
    // the rest hold what belongs to a row once it holds anything else.
    bool IsRowEmpty(int row) const;
    int EmptyTestColumns() const { return emptyTestColumns_; }
    void SetEmptyTestColumns(int n) { emptyTestColumns_ = n > 0 ? n : 0; }

    // ---- Cell styles --------------------------------------------------------
    // These four reject a position outside the grid with ERangeError
    // "パラメータ位置がグリッドの範囲外です。". A style set on row 0 of a
    // column is the default Alignment and Format of the column's data cells.
    void SetCellAlignment(int col, int row, TAlignment alignment);
    TColor GetCellColor(int col, int row) const; // BackColor, or Color without a record
    void SetCellColor(int col, int row, TColor color);
    // SetCellColor for the cells firstCol .. lastCol of one row. The colour
    // is kept once for the row, not in a record per cell: a large table
    // coloured row by row (the request set, the bank's results) costs two
    // bytes a row. The cells behave as if each had its record (HasCellStyle,
    // FindCellStyle and the effective values see the row's style; a record
    // made for one of them later starts from it).
    void SetRowColor(int row, int firstCol, int lastCol, TColor color);
    void SetCellFormat(int col, int row, int format);
    // Also range-checked: the text colour of one cell.
    void SetCellFontColor(int col, int row, TColor color);

    bool HasCellStyle(int col, int row) const;
    // The cell's record (its own, or its row's from SetRowColor), or nullptr.
    const CellStyle* FindCellStyle(int col, int row) const;
    // The cell's own record, created with the initial values when missing
    // (Alignment, FontColor of the grid; BackColor FixedColor for a fixed cell,
    // Color otherwise; Format 0). Range-checked. Callers that change it call
    // NotifyStyleChanged.
    CellStyle& EnsureCellStyle(int col, int row);
    void NotifyStyleChanged(int col, int row);

    // Effective values for drawing (never throw; outside the grid: defaults).
    // Data cell: Alignment/Format from the column's row-0 record when there is
    // one, else the cell's own record, else the grid's Alignment / 0.
    // Fixed cell: FixedAlignment, Format 0.
    TAlignment CellAlignment(int col, int row) const;
    int CellFormat(int col, int row) const;
    // Own record's FontColor, or FontColor.
    TColor CellFontColor(int col, int row) const;
    // Fixed cell: FixedColor; data cell: own record's BackColor, or Color.
    TColor CellBackColor(int col, int row) const;

    // ---- Grid-wide display properties (the view reads them from here) -----
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TAlignment FixedAlignment() const { return fixedAlignment_; }
    void SetFixedAlignment(TAlignment a);
    TArrangement Arrangement() const { return arrangement_; }
    void SetArrangement(TArrangement a);
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor c);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c);
    // Number of leading columns / rows that the view's fitting spreads over
    // its size; values of 0 or less are ignored when set.
    int DefaultColCount() const { return defaultColCount_; }
    void SetDefaultColCount(int n);
    int DefaultRowCount() const { return defaultRowCount_; }
    void SetDefaultRowCount(int n);

    // ---- Files --------------------------------------------------------------
    // path is a full file path (callers use DataFilePath / EnsureDataFile).
    // Replaces the data rows with the records of the file (columns from 0 with
    // includeFixedCols, else from FixedCols). The file is read and checked
    // whole before the grid changes: a missing or unreadable file, or a record
    // longer than 16,384 bytes before its NUL, is an EInOutError with the grid
    // unchanged. A 0-byte file empties the data cells and keeps RowCount; N
    // records give RowCount = FixedRows + N. Bytes after the last NUL are
    // ignored. Afterwards EnteredText := the current cell's text. A record's
    // text is kept as read until a cell of its row is used (saving and sorting
    // do not need that), so a large file loads quickly and compactly.
    void LoadFromFile(const std::string& path, bool includeFixedCols);
    // Writes rows FixedRows .. RowCount-1 as records into the existing file
    // (replaced whole and atomically). A missing file, or any write failure,
    // is an EInOutError; the old file and the grid then stay unchanged. So is
    // a cell holding CR, LF or NUL, which no field can hold (the message names
    // the file, the record and the field).
    void SaveToFile(const std::string& path, bool includeFixedCols) const;
    // The bytes SaveToFile writes (EInOutError for a cell no field can hold).
    std::string SaveToBytes(bool includeFixedCols) const;
    // SaveToFile and SaveToBytes for a window that keeps what it saved as
    // the state it compares with: afterwards the rows are read from the
    // bytes made, as after a load of them, and the texts the grid held of
    // its own are given up (the current cell, EnteredText and the styles
    // stay; references from Cell count as those of reloaded rows). A failed
    // write changes nothing.
    void SaveToFileAndKeep(const std::string& path, bool includeFixedCols);
    // The bytes of SaveToBytes handed to `write` in parts of whole records
    // (about 1 MiB each) as they are made, so that a large table is never
    // held twice. A cell no field can hold is the EInOutError of SaveToBytes,
    // thrown before the part that holds it is handed over.
    void SaveToParts(bool includeFixedCols, const std::function<void(std::string_view part)>& write) const;
    // As LoadFromFile, from bytes in memory (EInOutError for a record over the
    // limit, grid unchanged).
    void LoadFromBytes(std::string_view bytes, bool includeFixedCols);
    // The same, keeping the given buffer as the rows' text instead of a copy.
    void LoadFromOwnedBytes(std::string&& bytes, bool includeFixedCols);
    // Replaces the data rows with rows 0 .. count-1 of the source, all columns
    // (as LoadFromOwnedBytes with includeFixedCols): RowCount = FixedRows +
    // count, or, for none, the data cells emptied and RowCount kept. The grid
    // keeps the source until every one of these rows is gone or written.
    void LoadFromSource(std::shared_ptr<const TGridRowSource> source, std::size_t count);

    // Longest record LoadFromFile takes, in bytes before its NUL.
    static constexpr std::size_t kMaxRecordLength = 16384;

    // ---- Rows as records (for whoever compares rows with a saved state) ---
    // The row as SaveToBytes(true) writes it, without its NUL: the text of
    // every column, the fixed ones included, each followed by CR LF. A row
    // still as read whose record has exactly that form is given as the
    // record's bytes, without a copy; any other row is made in `scratch`.
    // Valid until the grid or scratch next changes. Out of range: empty.
    std::string_view RowRecord(int row, std::string& scratch) const;
    // For a row whose texts are all still those of the record it was read
    // from (every column, the fixed ones included): that record's bytes up
    // to its NUL, which lie in LoadedBytes() (the record may end without a
    // line end, or hold lone CRs or LFs, or fewer fields than the grid has
    // columns). Empty for any other row: written to, moved against its
    // titles (sorts, DeleteDataRow), read without its fixed columns, from a
    // row source, or empty.
    std::string_view RowAsRead(int row) const;
    // The bytes of the file last loaded, while a row is read from them
    // (null otherwise). Holding them keeps every view RowAsRead gave valid.
    std::shared_ptr<const std::string> LoadedBytes() const { return packedBuffer_; }

    // ---- Sorts ------------------------------------------------------------
    // Stable sorts of the data rows, comparing keys with the Japanese
    // collation ignoring letter case. Texts of the non-fixed columns move;
    // row titles and cell styles stay where they are. Afterwards EnteredText
    // := the current cell's text. A key column outside the grid is an
    // ERangeError (nothing changes).
    // Key: the texts of the key columns in list order, joined; an empty cell
    // gives "9". A negative column ends the list. True when a row moved.
    bool SortRows(const std::vector<int>& keyCols);
    // Key: the text of one column; an empty cell stays empty (sorts first).
    // True when a row moved.
    bool SortByColumn(int col);

private:
    using StyleRow = std::vector<std::optional<CellStyle>>;

    // The texts of a row's non-fixed columns. A row loaded from a file stays
    // packed (its record text in packedBuffer_, not yet split) until one of
    // its cells is read or written; a row with neither cells nor packed text
    // is empty.
    // A row of the row source is unsplit as well: `sourced`, with its index
    // in packedLen.
    // A packed row knows how far before its texts its record began (the
    // fields of the fixed columns, when they were read from it) and whether
    // its fixed texts are still those fields (`whole`).
    struct DataRow {
        std::unique_ptr<std::string[]> cells; // colCount_ - fixedCols_ texts, or null
        const char* packed = nullptr;
        std::uint32_t packedLen = 0;
        std::uint16_t lead = 0; // bytes of the record before `packed`
        bool whole = false;     // the row's fixed texts are the record's first fields
        bool sourced = false;
    };
    // The style of a row coloured with SetRowColor: cells firstCol..lastCol
    // of the rows that refer to it.
    struct RowBand {
        int firstCol = 0;
        int lastCol = -1;
        CellStyle style;
    };
    static bool isPacked(const DataRow& d) { return d.packed || d.sourced; }
    // The first `limit` texts of an unsplit row into out; returns how many
    // it has (a record may hold fewer fields than the grid has columns).
    int packedFields(const DataRow& d, int limit, std::string_view* out) const;
    // Throws the EInOutError of SaveToBytes for the first cell that no field
    // can hold; returns when there is none.
    void throwUnwritableCell(bool includeFixedCols) const;

    void checkStylePosition(int col, int row) const;
    // The band of the row that covers the cell, or nullptr.
    const RowBand* bandOf(int col, int row) const;
    // Gives every cell of the row's band a record of its own and takes the
    // band from the row.
    void dissolveBand(int row);
    // The index + 1 of a band of that range and style (made when new); 0
    // when there are too many distinct bands to keep one more.
    std::uint16_t bandIndex(int firstCol, int lastCol, const CellStyle& style);
    // The row's fixed texts no longer belong to its record.
    void detachFixed(int row) const { data_[row].whole = false; }
    void notifyCell(int col, int row);
    void notifyStyle(int col, int row);
    void notifyStructure();
    void notifyRowsInserted(int first, int count);
    void notifyRowsRemoved(int first, int count);
    void notifyCurrent(int oldCol, int oldRow);
    void notifySelection();
    void notifyEditorMode();
    void notifyDisplay();
    bool notifying() const { return !observers_.empty() && updateDepth_ == 0; }
    int dataWidth() const { return colCount_ - fixedCols_; }
    void materialize(int row) const;
    void materializeRows(int first, int last) const;
    void releaseRow(DataRow& row) const;
    std::string_view cellView(int col, int row) const;
    std::string* writableCell(int col, int row);
    void reshape(int colCount, int fixedCols);
    void resizeRows(int count);
    void clampCurrent();
    void refreshEnteredText();
    void loadOwned(std::string&& bytes, bool includeFixedCols);
    // The rows read from bytes SaveToBytes just made of them.
    void keepSaved(std::shared_ptr<std::string> bytes, bool includeFixedCols);
    // Writing records: an upper bound of row r's record, the record put at
    // p (returns its end), and the check of records made that no cell held
    // a CR, LF or NUL (EInOutError naming it otherwise).
    std::size_t recordBound(int r, int fc, std::vector<std::string_view>& fields) const;
    char* putRecord(int r, int fc, char* p, std::vector<std::string_view>& fields) const;
    void checkWritten(std::string_view bytes, std::size_t records, bool includeFixedCols) const;
    void afterLoad(int oldCol, int oldRow);
    bool sortByKeys(std::vector<std::string>& keys);
    void removeRowAt(int row);

    int colCount_ = 0;
    int rowCount_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int col_ = 0;
    int row_ = 0;
    std::optional<TGridRect> rangeSelection_;
    TGridOptions options_ = kDefaultGridOptions;
    bool editorMode_ = false;
    mutable std::vector<std::string> fixed_;                  // row * fixedCols_ + col: the fixed columns' texts
    mutable std::vector<DataRow> data_;                       // rowCount_ rows
    mutable std::shared_ptr<std::string> packedBuffer_;       // the bytes of the last file loaded
    mutable std::size_t packedCount_ = 0;                     // rows still packed
    mutable std::shared_ptr<const TGridRowSource> rowSource_; // of the rows sourced
    std::vector<std::unique_ptr<StyleRow>> styles_;           // up to rowCount_ entries, null when unstyled
    std::vector<RowBand> bands_;                              // the distinct styles of SetRowColor
    std::vector<std::uint16_t> rowBands_; // rowCount_ entries once a band is used: 0 none, else index + 1
    std::vector<std::string> colTitles_;
    std::vector<std::string> rowTitles_;
    TAlignment alignment_ = taLeftJustify;
    TAlignment fixedAlignment_ = taLeftJustify;
    TArrangement arrangement_ = arCenter;
    TColor color_ = clWindow;
    TColor fixedColor_ = clBtnFace;
    TColor fontColor_ = clWindowText;
    int defaultColCount_ = 0;
    int emptyTestColumns_ = 0;
    int defaultRowCount_ = 0;
    std::vector<TStrColGridObserver*> observers_;
    int updateDepth_ = 0;
    bool updateCurrentMoved_ = false;
    int updateOldCol_ = 0;
    int updateOldRow_ = 0;
};

// Empties every non-fixed cell of the row; the fixed columns (row titles)
// keep their text.
void ClearRow(TStrColGrid& grid, int row);
// The row blank test: every non-fixed cell of the row is empty.
bool IsRowBlank(const TStrColGrid& grid, int row);

} // namespace kelbrin
