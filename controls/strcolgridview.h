#pragma once
// TStrColGridView: the on-screen column grid. It shows a TStrColGrid (its own
// or one handed in), fits its columns and rows to its size, draws the cells
// from their texts and styles, and edits the current cell in place with a
// TInplaceEditEx. Every move of the current cell by the user (click, keys)
// goes through the model's MoveTo / KeyDown, so OnSelectCell can refuse it,
// OnCellChanged fires for the cell left and AutoNewRow works.
//
//   auto* grid = new TStrColGridView(this);
//   grid->setObjectName(QStringLiteral("DataStrColGrid"));
//   grid->model().SetColCount(11);
//   grid->setColWidths({98, 184, 262, 99, 80, 106, 75, 75, 146, 146, 70});
//   grid->model().SetDefaultColCount(6);
//   grid->setAutoAspect(asScroll);               // fits on every resize
//   grid->OnKeyPress = [this](QObject* s, QChar& key) { DataStrColGridKeyPress(s, key); };
//   grid->OnEnter = [this](QObject* s) { DataStrColGridEnter(s); };
//
// Positions (cellRect, cellAt) are in viewport coordinates.
#include "controls/controlbase.h"
#include "controls/editorbytes.h"
#include "controls/gridfit.h"
#include "controls/gridmodel/strcolgrid.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QLineEdit>
#include <QMetaObject>
#include <QPalette>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QValidator;

namespace kelbrin {

class FieldComposition;
class TStrColGridView;

// A colour of the grid model on this desktop: plain colours as they are,
// system colours (clWindow, clBtnFace, clHighlight, ...) from the palette.
QColor ResolveColor(TColor color, const QPalette& palette);

// The grid's in-place editor. It covers the current cell and puts its text
// where the grid draws that cell's text: the cell's alignment (the grid's
// Alignment unless the column or the cell has its own) and the grid's
// Arrangement; its colours are the cell's. Every change of its text goes
// into the cell at once, as bytes: characters read from the cell keep their
// stored bytes (also bytes that are not valid CP932 and show as U+FFFD), and
// only what the user types or pastes is encoded. Esc undoes the last edit,
// selects all text and then goes on to the window's cancel button, or as a
// key of the grid when there is none; navigation keys go to the grid. A
// character code page 932 cannot hold is refused with a message; of a pasted
// or dropped text only its first line comes in. A composition of the input
// method refused when it commits leaves the text and the selection it began
// over as they were; one still open when the user moves on (leaves the
// editor, clicks into it or another cell, a command asks) is committed into
// the cell it was typed in.
class TInplaceEditEx : public QLineEdit {
    Q_OBJECT
public:
    explicit TInplaceEditEx(TStrColGridView* grid, QWidget* parent);

    TArrangement Arrangement() const { return arrangement_; }
    void SetArrangement(TArrangement a);
    void SetTextAlignment(TAlignment a);
    TStrColGridView* grid() const { return grid_; }
    // The composition of the input method still open, committed into the
    // cell's text (see FieldComposition); true when there was one.
    bool commitComposition();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class TStrColGridView;
    friend class GridTextValidator;
    void updateTextMargins();
    void baseKeyPress(QKeyEvent* e);

    TStrColGridView* grid_;
    TArrangement arrangement_ = arCenter;
    QValidator* validator_ = nullptr;
    FieldComposition* composition_ = nullptr;
    bool loading_ = false; // the grid is putting a cell's text in
    EditorTextBytes textBytes_;
};

class TStrColGridView : public QAbstractScrollArea, public ScalableControl, private TStrColGridObserver {
    Q_OBJECT
public:
    // With a grid model of its own (5 x 5 cells, one title column and row).
    explicit TStrColGridView(QWidget* parent = nullptr);
    // Shows `model`, which must outlive the view (or be replaced first).
    explicit TStrColGridView(TStrColGrid* model, QWidget* parent = nullptr);
    ~TStrColGridView() override;

    // The grid model shown. setModel(nullptr) goes back to the view's own one.
    TStrColGrid& model() const { return *model_; }
    void setModel(TStrColGrid* model);

    // ---- Events (Sender = this view) -----------------------------------------
    // A character typed into the grid or its in-place editor, before the grid
    // handles it: printable text, Backspace ('\b'), Enter ('\r'), Esc ('\x1b').
    // Setting key to QChar() consumes the key; setting another character
    // types that one instead.
    TKeyPressEvent OnKeyPress{this};
    // A key pressed in the grid or its editor (Qt key code), before anything
    // else; setting key to 0 consumes it.
    TKeyEvent OnKeyDown{this};
    // The focus came into the grid (or its editor) from another control of
    // the window / left it for another control. Switching windows is neither.
    TNotifyEvent OnEnter{this};
    TNotifyEvent OnExit{this};

    // ---- Column widths and row heights ----------------------------------------
    // One entry per column (row) of the model; 0 hides the column (row).
    const std::vector<int>& ColWidths() const { return colWidths_; }
    const std::vector<int>& RowHeights() const { return rowHeights_; }
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    // Out-of-range indexes are an ERangeError; negative sizes count as 0.
    void setColWidth(int col, int width);
    void setRowHeight(int row, int height);
    // Sets the first entries (as many as given, up to the count).
    void setColWidths(const std::vector<int>& widths);
    void setRowHeights(const std::vector<int>& heights);
    // Setting a default gives every column (row) that size; new columns
    // (rows) take it. Defaults 64 and 24.
    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void setGridLineWidth(int width);
    // The widths (heights) as decimal texts, one per column (row), applied
    // at once in order until the list ends or an entry is not a whole number
    // of 0 or more (set ColCount / RowCount first).
    QStringList ColWidthList() const { return colWidthList_; }
    void setColWidthList(const QStringList& list);
    QStringList RowHeightList() const { return rowHeightList_; }
    void setRowHeightList(const QStringList& list);

    // ---- Display properties ----------------------------------------------------
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyle s);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle s);
    bool Ctl3D() const { return ctl3d_; }
    void setCtl3D(bool on);
    // asFull / asScroll switch AutoColWidth on when DefaultColCount > 0 and
    // AutoRowCount on when DefaultRowCount > 0; asNone switches both off.
    // Switching the fitting on fits at once; a grid not yet shown (a window
    // still being built) fits when it is shown. The grid fits again on every
    // resize.
    TAutoAspect AutoAspect() const { return autoAspect_; }
    void setAutoAspect(TAutoAspect a);
    bool AutoColWidth() const { return autoColWidth_; }
    void setAutoColWidth(bool on);
    bool AutoRowCount() const { return autoRowCount_; }
    void setAutoRowCount(bool on);
    bool AlwaysShowSelection() const { return alwaysShowSelection_; }
    void setAlwaysShowSelection(bool on);
    // A negative Tag keeps a scroll bar the grid has but does not need shown
    // disabled instead of hiding it.
    int Tag() const { return tag_; }
    void setTag(int tag);

    // ---- Operations --------------------------------------------------------------
    // Width fitting when AutoColWidth is on, then height fitting when
    // AutoRowCount is on, to the control's present size. A call while one is
    // running does nothing.
    void FitToClient();
    // Scales every column width and row height (and the defaults) by m / d,
    // then fits. The window's scaling (ScaleControls) calls it.
    Q_INVOKABLE void ScaleBy(int m, int d) override;
    // Repaints one cell.
    void InvalidateCell(int col, int row);
    // Editor mode on / off (the model's EditorMode). The editor shows while
    // it is on and goEditing is set; goAlwaysShowEditor turns it on again on
    // every move and whenever the focus enters the grid. It takes the focus
    // only when the grid has it.
    void ShowEditor();
    void HideEditor();
    // True while the in-place editor is on screen.
    bool EditorVisible() const;
    // The in-place editor's text (the current cell's text when it is not shown).
    QString EditorText() const;
    // The same as CP932 bytes for the model: the editor's text when it is
    // shown, with the stored bytes of every character read from the cell,
    // otherwise the current cell's bytes as they are.
    std::string EditorBytes() const;
    // Puts text into the in-place editor and the current cell; false (and
    // nothing changes) when code page 932 cannot hold it.
    bool setEditorText(const QString& text);
    TInplaceEditEx* editor() const { return editor_; }
    // The most characters the user can bring into the in-place editor
    // (typing, pasting, dropping); 0 = no limit. A longer text put in by the
    // program is shown whole and can only be shortened.
    void SetEditorMaxLength(int length);
    int EditorMaxLength() const { return editorMaxLength_; }
    // The refusal of a character the editor could not take is shown once
    // the editor's own handling is over; a command that commits what the
    // user composed calls this first, so that the refusal comes before
    // whatever the command asks.
    void ShowPendingRefusals();

    // The text a cell shows: its bytes as Unicode, with Format 1 as an amount.
    QString DisplayText(int col, int row) const;
    // Where a cell's text is drawn: a title cell by FixedAlignment (the view
    // makes it centred, as every grid of the windows has it), a data cell by
    // its column's or its own alignment.
    TAlignment DrawnAlignment(int col, int row) const;
    // The text drawn in a cell: DisplayText, and when that is wider than
    // the cell (less 2 pixels at either side), its beginning with "…" at the
    // end, so that a cut text never looks whole.
    QString DrawnText(int col, int row) const;
    // The rectangle of a cell on screen, without grid lines; empty when the
    // cell is scrolled away or hidden.
    QRect cellRect(int col, int row) const;
    // The cell under a viewport position, or (-1, -1).
    QPoint cellAt(const QPoint& pos) const;
    // The first data row / column on screen, and how many are wholly shown.
    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // Scrolls so that the cell is on screen.
    void ScrollToCell(int col, int row);
    // A colour of the model as painted in this grid.
    QColor colorOf(TColor color) const { return ResolveColor(color, palette()); }

    // ---- A column of choices ---------------------------------------------------
    // The cells of column `col` take one of `items` (stored as their CP932
    // bytes), picked from a drop-down list over the cell: opened by a click
    // on the cell, or for the current row by F4 or Alt+Down in the grid or
    // its editor. The current cell stays where it is. A pick that changes a
    // cell's text writes it (the model's observers see it, as an edit);
    // Esc or a click elsewhere closes the list and changes nothing. -1: none.
    void setChoiceColumn(int col, const QStringList& items);
    int ChoiceColumn() const { return choiceCol_; }
    // Opens the list for data row `row`; false when there is no such column
    // or row.
    bool OpenChoice(int row);
    // The drop-down box over the cell whose list is open (hidden otherwise;
    // none before the first one opened).
    QComboBox* choiceBox() const { return choiceBox_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TInplaceEditEx;
    friend class GridTextValidator;

    // TStrColGridObserver
    void cellChanged(int col, int row) override;
    void styleChanged(int col, int row) override;
    void structureChanged() override;
    void rowsInserted(int first, int count) override;
    void rowsRemoved(int first, int count) override;
    void currentCellChanged(int oldCol, int oldRow) override;
    void selectionChanged() override;
    void editorModeChanged() override;
    void displayChanged() override;

    // One column or row on screen: its index, position and size.
    struct Span {
        int index;
        int pos;
        int size;
    };
    // Which scroll bars show and the size left for the cells, for the
    // control's current size.
    struct BarLayout {
        bool valid = false;
        QSize forSize;
        bool needH = false, needV = false, showH = false, showV = false;
        int vw = 0, vh = 0;
    };
    const BarLayout& barLayout() const;
    void invalidateLayout();
    // The data columns (rows) the scroll bars step through: the shown ones.
    void ensureScrollCache() const;
    std::vector<Span> visibleCols() const;
    std::vector<Span> visibleRows() const;
    int fixedExtentX() const;
    int fixedExtentY() const;

    void init();
    void centreTitles();
    void attachModel(TStrColGrid* model);
    void syncSizes();
    void updateFrame();
    void updateScrollBars();
    gridfit::FitFrame fitFrame() const;
    void fitSoon();
    void sizesChanged();
    void paintCell(QPainter& p, int col, int row, const QRect& rect, bool highlight) const;
    bool hasFocusInside() const;
    bool selectionShown() const;

    // Keys and moves
    bool handleNavigationKey(QKeyEvent* e, bool fromEditor);
    bool gridKey(int key, Qt::KeyboardModifiers mods, TGridKey& out) const;
    void moveBy(TGridKey key);
    // OnKeyDown; false when it consumed the key.
    bool fireKeyDown(QKeyEvent* e);
    // OnKeyPress; false when it consumed the key, which may be replaced.
    bool fireKeyPress(QChar& key);
    void editorKeyPress(QKeyEvent* e);
    void onFocusChanged(QWidget* old, QWidget* now);

    // Editor
    void updateEditor();
    void loadEditor();
    void refreshEditor();
    void placeEditor();
    void styleEditor();
    // Puts a cell's bytes into the editor (not an edit of the user's).
    void putEditorText(const std::string& bytes);
    void editorTextChanged(const QString& text);
    void refuseText(const QString& badChar);
    bool editorBytes(std::string& out) const;
    // F4 or Alt+Down for the choice column; true when it opened the list.
    bool choiceKey(QKeyEvent* e);
    void choiceClosed();

    std::unique_ptr<TStrColGrid> ownModel_;
    TStrColGrid* model_ = nullptr;
    TInplaceEditEx* editor_ = nullptr;
    QMetaObject::Connection focusConnection_;

    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    QStringList colWidthList_;
    QStringList pendingRefusals_; // the messages refuseText has not shown yet
    QStringList rowHeightList_;
    TScrollStyle scrollBars_ = ssBoth;
    TBorderStyle borderStyle_ = bsSingle;
    bool ctl3d_ = true;
    TAutoAspect autoAspect_ = asNone;
    bool autoColWidth_ = false;
    bool autoRowCount_ = false;
    bool alwaysShowSelection_ = false;
    int tag_ = 0;

    mutable BarLayout layout_;
    mutable std::vector<int> scrollColsCache_;
    mutable std::vector<int> scrollRowsCache_;
    mutable bool scrollCacheValid_ = false;

    bool fitting_ = false;
    bool updatingBars_ = false;
    bool editorActive_ = false;   // the editor stands for the cell (editorCol_, editorRow_)
    bool writingThrough_ = false; // the editor is storing its text into the cell
    int editorCol_ = -1;
    int editorRow_ = -1;
    int editorMaxLength_ = 0;
    bool focusParked_ = false;          // the focus went away with the window
    bool backtabFromEditor_ = false;    // Shift+Tab left the editor for the grid
    QKeyEvent* forwardedKey_ = nullptr; // a key the editor left to the window
    int choiceCol_ = -1;
    QStringList choiceItems_;
    QComboBox* choiceBox_ = nullptr;
    int choiceRow_ = -1; // the row whose list is open
};

} // namespace kelbrin
