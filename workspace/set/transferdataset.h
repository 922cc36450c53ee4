#pragma once
// The direct-debit request set: who requests the debit, the withdrawal date,
// the company account into which the money is paid, one detail row per
// customer and the totals. It lives in three grids whose rows and columns the
// rest of the program addresses directly; the main window shows them.
#include "controls/gridmodel/strcolgrid.h"
#include "workspace/set/setchanges.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>

namespace kelbrin {

// Columns of the company account grid (row 1 holds the values).
enum HeaderColumn : int {
    hcBank = 0,
    hcShiten = 1,
    hcBankCode = 2,
    hcShitenCode = 3,
    hcShubetsu = 4,
    hcAccount = 5,
    hcIraiCode = 6,     // copied in only when the set is saved
    hcIraiName = 7,     // copied in only when saved
    hcMonth = 8,        // "%2.2d", copied in only when saved
    hcDay = 9,          // "%2.2d", copied in only when saved
    hcTotalCount = 10,  // copied in only when saved
    hcTotalAmount = 11, // copied in only when saved
    hcFileName = 12,    // floppy file name of the company record
    kHeaderColumns = 13,
};

// Columns of the detail grid; column 0 is the fixed data-number column.
enum DetailColumn : int {
    dcDataNo = 0,
    dcCustomNo = 1,
    dcAccountName = 2,
    dcShubetsu = 3,
    dcAccount = 4,
    dcSeikyuu = 5,
    dcBankCode = 6,
    dcShitenCode = 7,
    dcBank = 8,
    dcShiten = 9,
    dcShinki = 10, // "新規", "変更" or "その他": the request file's new-customer code
    dcCarry = 11,  // the part of the amount carried over from an earlier failure (前月繰越); "" none
    kDetailColumns = 12,
};

// Columns of the totals grid (row 1 holds the values).
enum TotalColumn : int { tcCount = 0, tcAmount = 1, kTotalColumns = 2 };

class TransferDataSet {
public:
    TransferDataSet();
    ~TransferDataSet();
    TransferDataSet(const TransferDataSet&) = delete;
    TransferDataSet& operator=(const TransferDataSet&) = delete;

    // The three tables.
    TStrColGrid HeaderStrColGrid;
    TStrColGrid DataStrColGrid;
    TStrColGrid TotalStrColGrid;

    // Requester code and name (the labels IraiCodeData and IraiNameData) and
    // the withdrawal month and day as the user typed them ("" = not entered).
    std::string IraiCode;
    std::string IraiName;
    QString MonthText;
    QString DayText;

    // Set exactly while the header (requester, company account, month, day)
    // or the detail rows differ from what was last saved, opened or written
    // to the bank's medium; both stay set after an extraction until then.
    // Every keystroke into an amount measures its row again.
    bool HeaderChanged = false;
    bool DetailsChanged = false;
    // The status texts: where the set came from, and "変更" while unsaved.
    QString NamePanel;
    QString ChangePanel;

    bool IsUnsaved() const { return HeaderChanged || DetailsChanged; }

    // ---- Hooks to the windows ------------------------------------------------
    // The requester, month, day or status texts changed.
    std::function<void()> OnStateChanged;
    // The input assistant shows detail row r (when it exists).
    std::function<void(int row)> OnShowDetailRow;
    // The amount of detail row r is now this text (a keystroke wherever it
    // was typed, a commit): the input assistant's amount field, when it shows
    // that row, takes it without counting as an edit.
    std::function<void(int row, const std::string& text)> OnAssistantAmount;

    // ---- Operations ----------------------------------------------------------
    // Empties the set for a new fill; month, day, totals and flags stay.
    void ClearWorkspace();
    // Recolours every detail row and writes the count and sum into the totals.
    void RecalcTotals();
    // Colours a detail row's columns 1-10: the window background when payable,
    // aqua otherwise.
    void ColorRow(int row, bool payable);
    // The grid events of the detail grid (wired in the constructor).
    void DataStrColGridCellChanged(int col, int row, const std::string& value);
    void DataStrColGridSelectCell(int col, int row, bool& canSelect);
    // The detail grid's key press. Only Enter (13) is handled, and consumed
    // (key := 0). editorText is the in-place editor's text when it shows.
    void DataStrColGridKeyPress(char16_t& key, const std::string* editorText = nullptr);
    // An amount typed into the current cell and not yet committed by leaving
    // the cell (the in-place editor and the input assistant write every
    // keystroke into the cell) is committed now: the cell-changed step runs
    // for it (commas removed, colours, totals, "変更"), the cell's text becomes
    // its entered text and the assistant's field takes it. Every command that
    // reads the set or asks about unsaved changes calls this first. True when
    // there was such an edit.
    bool CommitPendingEdit();
    // The user changed the withdrawal month or day: a change of the header.
    void SetMonthText(const QString& text);
    void SetDayText(const QString& text);

    // ---- Change state ----------------------------------------------------------
    // The set as it stands is what was saved, opened or written: both flags
    // false, "変更" gone, and later edits are measured against it.
    void MarkUnchanged();
    // A new extraction: both flags set and "変更" shown until the set is
    // saved or written; nothing is measured until then.
    void MarkExtracted();
    // The set is about to be filled whole (a saved set opened) and then
    // marked unchanged: nothing is measured while it fills, and the flags
    // stay as they are until MarkUnchanged.
    void BeginFill();
    // The requester or the company account was replaced (or the date set by
    // the program): the header is measured again.
    void HeaderEdited();

    // The totals as last computed (count, and the sum held in 64 bits so that
    // a set above 2,147,483,647 yen shows its true total).
    std::int64_t TotalCount() const { return totalCount_; }
    std::int64_t TotalAmount() const { return totalAmount_; }
    void SetTotals(std::int64_t count, std::int64_t amount);

    void SetStatus(const QString& namePanel, const QString& changePanel);
    void NotifyState();

private:
    // A month or day text the user changed: a change of the header.
    void setDateText(QString& field, const QString& text);
    // The flags and "変更" from what the set holds now.
    void updateChanged();

    // Every change of a detail cell (a keystroke in the grid's editor or the
    // assistant, a commit) and of the rows, for the change state.
    class DetailWatch : public TStrColGridObserver {
    public:
        explicit DetailWatch(TransferDataSet& set) : set_(set) { }
        void cellChanged(int col, int row) override;
        void structureChanged() override;

    private:
        TransferDataSet& set_;
    };
    DetailWatch watch_{*this};
    SetChanges changes_;
    bool quiet_ = false; // ClearWorkspace: the flags stay

    std::int64_t totalCount_ = 0;
    std::int64_t totalAmount_ = 0;
};

// A detail row is payable when its amount is a 32-bit integer above 0.
bool IsPayableAmount(std::string_view text);

// The status texts.
QString ExtractedDataText(); // "抽出データ"
QString SavedDataText();     // "保存データ"
QString ChangedText();       // "変更"
// The question before a command replaces a set that is neither saved nor
// written: "データが変更されていますが、保存もフロッピー作成もしていません。"
// and "このまま続けてもいいですか？" on a second line.
QString UnsavedSetQuestionText();

} // namespace kelbrin
