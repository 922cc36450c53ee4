/*
 * Turns edits of the three grids and the date into row colours, totals and change flags. A
 * keystroke in a detail cell reaches DetailWatch, which measures that row against the saved state
 * in changes_. A commit, by Enter on the last row, by CommitPendingEdit or through the grid's
 * OnCellChanged, runs DataStrColGridCellChanged, which also strips commas and recalculates. These
 * paths meet in updateChanged, which derives both flags and ChangePanel and notifies the window. A
 * whole refill is framed by ClearWorkspace or BeginFill before it and MarkUnchanged or
 * MarkExtracted after it.
 */
#include "workspace/set/transferdataset.h"

#include "foundation/format.h"
#include "foundation/sjis.h"

#include <algorithm>

namespace kelbrin {
namespace {

std::vector<std::string> titles(std::initializer_list<const char16_t*> texts, size_t count)
{
    std::vector<std::string> out;
    for (const char16_t* t : texts)
        out.push_back(sjis::fromUnicode(QString::fromUtf16(t)));
    // Columns without a title get an empty one: the header grid passes 6 titles for 13 columns, so
    // 6 to 12 stay blank.
    out.resize(count);
    return out;
}

} // namespace

QString ExtractedDataText() { return QStringLiteral("抽出データ"); }
QString SavedDataText() { return QStringLiteral("保存データ"); }
QString ChangedText() { return QStringLiteral("変更"); }

// RecalcTotals applies the same "above 0" test itself; the two must agree, or a row's colour would
// contradict the count.
bool IsPayableAmount(std::string_view text) { return ReadAmount(text) > 0; }

TransferDataSet::TransferDataSet()
    : HeaderStrColGrid(kHeaderColumns, 2, 0, 1), DataStrColGrid(kDetailColumns, 2, 1, 1),
      TotalStrColGrid(kTotalColumns, 2, 0, 1)
{
    HeaderStrColGrid.SetColTitles(
        titles({u"銀行名", u"支店名", u"銀行ｺｰﾄﾞ", u"支店ｺｰﾄﾞ", u"種目", u"口座番号"}, kHeaderColumns));
    HeaderStrColGrid.SetOptions(HeaderStrColGrid.Options() & ~TGridOptions(goEditing));
    DataStrColGrid.SetColTitles(titles({u"ﾃﾞｰﾀ番号", u"顧客番号", u"預金者名", u"預金種目", u"口座番号", u"ご請求金額",
                                        u"銀行ｺｰﾄﾞ", u"支店ｺｰﾄﾞ", u"銀行名", u"支店名", u"新規", u"前月繰越"},
                                       kDetailColumns));
    DataStrColGrid.SetCell(dcDataNo, 1, "#1");
    DataStrColGrid.SetOptions(DataStrColGrid.Options() | goEditing | goAlwaysShowEditor);
    TotalStrColGrid.SetColTitles(titles({u"合計件数", u"合計金額"}, kTotalColumns));
    TotalStrColGrid.SetAlignment(taRightJustify);

    DataStrColGrid.OnCellChanged = [this](TStrColGrid&, int col, int row, const std::string& value) {
        DataStrColGridCellChanged(col, row, value);
    };
    DataStrColGrid.OnSelectCell = [this](TStrColGrid&, int col, int row, bool& canSelect) {
        DataStrColGridSelectCell(col, row, canSelect);
    };
    // The empty set is built before the observer is attached, then becomes the state to compare
    // with, so a new set starts out unchanged.
    ClearWorkspace();
    DataStrColGrid.AddObserver(&watch_);
    changes_.Reset(*this);
}

// watch_ is declared after the grid and so destroyed before it; the grid must let go of the
// pointer while both still exist.
TransferDataSet::~TransferDataSet() { DataStrColGrid.RemoveObserver(&watch_); }

void TransferDataSet::DetailWatch::cellChanged(int col, int row)
{
    // ClearWorkspace writes many cells and rescans once at its end, so its writes are not measured
    // singly.
    if (set_.quiet_)
        return;
    const TStrColGrid& g = set_.DataStrColGrid;
    // The assistant shows the current amount as it is typed, wherever it is
    // typed: what it shows is what typing into it goes on from.
    if (col == dcSeikyuu && set_.OnAssistantAmount)
        set_.OnAssistantAmount(row, g.Cell(col, row));
    // With nothing to compare with, updateChanged would set both flags; returning here leaves them
    // alone while a set is filled after BeginFill.
    if (!set_.changes_.Known())
        return;
    set_.changes_.RowEdited(g, row);
    set_.updateChanged();
}

void TransferDataSet::DetailWatch::structureChanged()
{
    if (set_.quiet_ || !set_.changes_.Known())
        return;
    set_.changes_.Rescan(set_.DataStrColGrid);
    set_.updateChanged();
}

void TransferDataSet::MarkUnchanged()
{
    // The new state must be taken before the flags are derived, otherwise they would still answer
    // for the old one.
    changes_.Reset(*this);
    updateChanged();
}

void TransferDataSet::MarkExtracted()
{
    // Once forgotten, both comparisons answer "differs", which is how updateChanged comes to set
    // both flags.
    changes_.Forget();
    updateChanged();
}

// Unlike MarkExtracted, this does not call updateChanged, so the flags keep their values during
// the fill.
void TransferDataSet::BeginFill() { changes_.Forget(); }

void TransferDataSet::HeaderEdited() { updateChanged(); }

void TransferDataSet::updateChanged()
{
    HeaderChanged = changes_.HeaderDiffers(*this);
    DetailsChanged = changes_.DetailsDiffer();
    // IsUnsaved reads the two flags assigned just above, so they have to be set first.
    ChangePanel = IsUnsaved() ? ChangedText() : QString();
    NotifyState();
}

void TransferDataSet::ClearWorkspace()
{
    // The flags stay as they are (a fill follows, which sets them); what the
    // rows are compared with learns the new rows quietly.
    quiet_ = true;
    IraiCode.clear();
    IraiName.clear();
    ClearRow(HeaderStrColGrid, 1);
    ClearRow(DataStrColGrid, 1);
    DataStrColGrid.BeginUpdate();
    // Cutting the grid drops the other rows with their texts and styles
    // (without splitting rows read from a file into cells first).
    DataStrColGrid.SetRowCount(2);
    // Two grid rows are the title row and one blank detail row, which carries the first data
    // number again.
    DataStrColGrid.SetCell(dcDataNo, 1, "#1");
    DataStrColGrid.EndUpdate();

    HeaderStrColGrid.SetCellAlignment(hcShubetsu, 0, taCenter);
    HeaderStrColGrid.SetCellAlignment(hcAccount, 0, taCenter);
    for (int c : {int(dcShubetsu), int(dcAccount), int(dcShinki)})
        DataStrColGrid.SetCellAlignment(c, 0, taCenter);
    for (int c : {int(dcSeikyuu), int(dcCarry)}) {
        DataStrColGrid.SetCellAlignment(c, 0, taRightJustify);
        DataStrColGrid.SetCellFormat(c, 0, 1);
    }
    TotalStrColGrid.SetCellFormat(tcAmount, 1, 1);

    // Select the amount column without the leaving step: nothing was edited.
    DataStrColGrid.PlaceCurrentCell(dcSeikyuu, DataStrColGrid.Row());
    quiet_ = false;
    // One pass stands in for all the writes skipped while quiet; it does nothing when no state is
    // known, and the flags are not derived here.
    changes_.Rescan(DataStrColGrid);
    NotifyState();
}

void TransferDataSet::ColorRow(int row, bool payable)
{
    // One colour for the row's cells, kept once for the row.
    DataStrColGrid.SetRowColor(row, dcCustomNo, kDetailColumns - 1, payable ? clWindow : clAqua);
}

void TransferDataSet::RecalcTotals()
{
    // Rows of 5000, 0 and 3000 give a count of 2 and a sum of 8000, with the middle row coloured
    // as not payable.
    std::int64_t count = 0;
    std::int64_t sum = 0;
    DataStrColGrid.BeginUpdate();
    for (int r = DataStrColGrid.FixedRows(); r < DataStrColGrid.RowCount(); ++r) {
        // Read without splitting a row read from a file into its cells.
        const std::int32_t amount = ReadAmount(DataStrColGrid.CellText(dcSeikyuu, r));
        const bool payable = amount > 0;
        ColorRow(r, payable);
        if (payable) {
            ++count;
            sum += amount;
        }
    }
    DataStrColGrid.EndUpdate();
    SetTotals(count, sum);
}

void TransferDataSet::SetTotals(std::int64_t count, std::int64_t amount)
{
    // The numbers and their cell texts are written together, so TotalCount and TotalAmount match
    // what the grid shows.
    totalCount_ = count;
    totalAmount_ = amount;
    TotalStrColGrid.SetCell(tcCount, 1, std::to_string(count));
    TotalStrColGrid.SetCell(tcAmount, 1, std::to_string(amount));
}

void TransferDataSet::DataStrColGridCellChanged(int col, int row, const std::string& value)
{
    // The change state follows every keystroke already (DetailWatch); an
    // amount typed back to what was saved is no change.
    if (col == dcSeikyuu) {
        std::string plain = value;
        plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
        // "1,200" goes back into the cell as "1200" before RecalcTotals, which reads the cells and
        // not this value.
        DataStrColGrid.SetCell(col, row, plain);
        ColorRow(row, IsPayableAmount(plain));
        RecalcTotals();
    }
    updateChanged();
}

void TransferDataSet::DataStrColGridSelectCell(int col, int row, bool& canSelect)
{
    // Only the amount column can become current; other cells are refused before the assistant is
    // moved to their row.
    if (col != dcSeikyuu) {
        canSelect = false;
        return;
    }
    if (OnShowDetailRow)
        OnShowDetailRow(row);
    if (!DataStrColGrid.EditorMode())
        DataStrColGrid.ShowEditor();
}

void TransferDataSet::DataStrColGridKeyPress(char16_t& key, const std::string* editorText)
{
    if (key != u'\r')
        return;
    // Cleared before any branch, so Enter is consumed whether or not a row follows.
    key = 0;
    TStrColGrid& g = DataStrColGrid;
    if (g.Row() < g.RowCount() - 1) {
        g.MoveTo(g.Col(), g.Row() + 1, editorText);
        return;
    }
    // The last row has no next cell to move to, so the editor's text is stored and committed here
    // by hand.
    if (editorText)
        g.SetCell(g.Col(), g.Row(), *editorText);
    const std::string text = g.Cell(g.Col(), g.Row());
    // Letter case does not count as a change here.
    const bool changed = sjis::toUnicode(text).compare(sjis::toUnicode(g.EnteredText), Qt::CaseInsensitive) != 0;
    if (changed) {
        DataStrColGridCellChanged(g.Col(), g.Row(), text);
        // Read back from the cell, since the commit removed commas; keeping the typed text would
        // make CommitPendingEdit see another edit.
        g.EnteredText = g.Cell(g.Col(), g.Row());
        if (OnAssistantAmount)
            OnAssistantAmount(g.Row(), g.EnteredText);
    }
    g.HideEditor();
}

bool TransferDataSet::CommitPendingEdit()
{
    TStrColGrid& g = DataStrColGrid;
    if (g.IsFixedCell(g.Col(), g.Row()) || !g.IsInGrid(g.Col(), g.Row()))
        return false;
    const std::string text = g.Cell(g.Col(), g.Row());
    // This comparison is exact, unlike Enter's. After a commit both texts are equal, so a second
    // call returns false.
    if (text == g.EnteredText)
        return false;
    DataStrColGridCellChanged(g.Col(), g.Row(), text);
    g.EnteredText = g.Cell(g.Col(), g.Row());
    if (OnAssistantAmount)
        OnAssistantAmount(g.Row(), g.EnteredText);
    return true;
}

void TransferDataSet::SetMonthText(const QString& text) { setDateText(MonthText, text); }

void TransferDataSet::SetDayText(const QString& text) { setDateText(DayText, text); }

void TransferDataSet::setDateText(QString& field, const QString& text)
{
    // The same text again raises no notification. Going from "3" to "03" does store the new text,
    // but headerKey pads both to "03", so the header flag is unaffected.
    if (text == field)
        return;
    field = text;
    updateChanged();
}

void TransferDataSet::SetStatus(const QString& namePanel, const QString& changePanel)
{
    NamePanel = namePanel;
    // Only the text is set, not the flags; the next updateChanged overwrites it from them.
    ChangePanel = changePanel;
    NotifyState();
}

void TransferDataSet::NotifyState()
{
    // The hook is optional, and calling an empty std::function would throw.
    if (OnStateChanged)
        OnStateChanged();
}

QString UnsavedSetQuestionText()
{
    return QStringLiteral(
        "データが変更されていますが、保存もフロッピー作成もしていません。\rこのまま続けてもいいですか？");
}

} // namespace kelbrin
