/*
 * Saves the request set into a slot chosen from an editable list of names, and deletes saved
 * slots. slots_ holds the list in memory; typed names stay there until a save or delete succeeds,
 * and slotNamesChanged_ records that some are not yet written. Each button first calls
 * CommitPendingEdit, since text still in the grid's editor is not in slots_ yet. If the index
 * could not be read at construction, indexReadable_ stays false and nothing is written.
 * RunSaveCommand runs the dialog and marks the set as saved after mrOk.
 */
#include "workspace/saveform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"
#include "workspace/slotlist.h"

#include <QMetaObject>

namespace kelbrin {
namespace {

QString slotTitle(int slot) { return QString::fromStdString(SlotTitle(slot)); }

// The message for a step of a save that failed.
QString saveFailureText(SlotStep step)
{
    switch (step) {
    case SlotStep::Header:
        return QStringLiteral("ヘッダーファイルを保存できません");
    case SlotStep::Detail:
        return QStringLiteral("データファイルを保存できません");
    case SlotStep::IndexRead:
        return QStringLiteral("保存データの一覧を読み込めません");
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumeration.
    case SlotStep::IndexWrite:
        break;
    }
    return QStringLiteral("保存データの一覧を保存できません");
}

} // namespace

TSaveForm::TSaveForm(TransferDataSet& set, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), set_(set)
{
    setObjectName(QStringLiteral("SaveForm"));
    setWindowTitle(QStringLiteral("口座振替データ保存"));
    setDesignClientSize(560, 470);

    NewTitleLabel(this, QStringLiteral("★ 保存ＮＯに口座振替データを保存します"), 8, 8, 544, 30);

    SaveStrColGrid =
        NewSlotList(this, slots_, "SaveStrColGrid", true, [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
            SaveStrColGridKeyDown(s, key, shift);
        });
    // Both handlers are in place before FormCreate loads the index. Changes they note during the
    // load do no harm, because LoadIndex clears slotNamesChanged_ at its end.
    slots_.OnSelectCell = [this](TStrColGrid&, int col, int row, bool& canSelect) {
        SaveStrColGridSelectCell(col, row, canSelect);
    };
    slots_.OnCellChanged = [this](TStrColGrid&, int col, int row, const std::string& value) {
        SaveStrColGridCellChanged(col, row, value);
    };

    auto* bottom = new TLabelEx(
        QStringLiteral("保存名を入力して保存ボタンを押してください\n保存先の既存のデータは上書きされます"), this);
    bottom->setObjectName(QStringLiteral("BottomLabel"));
    bottom->setAutoSize(false);
    bottom->setCtl3DStyle(bvLowered);
    bottom->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(bottom, 8, 384, 544, 44);

    SaveBitBtn = NewSlotButton(this, QStringLiteral("保存(&S)"), "SaveBitBtn",
                               QStringLiteral("選択している＃に口座振替データを保存します"));
    place(SaveBitBtn, 216, 434, 104, 30);
    connect(SaveBitBtn, &QPushButton::clicked, this, [this] { SaveBitBtnClick(); });

    DeleteBitBtn = NewSlotButton(this, QStringLiteral("削除(&D)"), "DeleteBitBtn",
                                 QStringLiteral("選択している口座振替データを削除します"));
    place(DeleteBitBtn, 332, 434, 104, 30);
    connect(DeleteBitBtn, &QPushButton::clicked, this, [this] { DeleteBitBtnClick(); });

    CancelBitBtn = NewSlotButton(this, QStringLiteral("取消(&C)"), "CancelBitBtn", QStringLiteral("保存を取消します"));
    CancelBitBtn->setCancel(true);
    place(CancelBitBtn, 448, 434, 104, 30);
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    FormCreate();
}

// Deleting a child widget also takes it off its parent's list, so the base class does not delete
// it a second time.
TSaveForm::~TSaveForm()
{
    // The view goes before the list it shows.
    delete SaveStrColGrid;
}

void TSaveForm::FormCreate()
{
    // An index that cannot be created is reported; saving then reports its
    // own failure.
    FinishSlotDialog(*this);
    // The only place that sets indexReadable_. On failure the save and delete buttons go off while
    // cancel stays usable; the dialog is not visible yet, so the message has no parent window.
    indexReadable_ = LoadIndex(true);
    SaveBitBtn->setEnabled(indexReadable_);
    DeleteBitBtn->setEnabled(indexReadable_);
}

int TSaveForm::SelectedSlot() const { return slots_.Row(); }

// Refills slots_ from the index and brings the open editor into line with it. With report false a
// failure shows no message, which suits callers that are discarding the names and closing anyway.
bool TSaveForm::LoadIndex(bool report)
{
    bool ok = true;
    try {
        LoadSlotIndex(slots_);
    } catch (const ESlotError&) {
        // The list keeps what it held; writing it would drop the slots the
        // file holds, so the caller refuses to write.
        if (report)
            Messages::error(isVisible() ? this : nullptr, saveFailureText(SlotStep::IndexRead));
        ok = false;
    }
    if (SaveStrColGrid->editor())
        SaveStrColGrid->setEditorText(sjis::toUnicode(slots_.Cell(slots_.Col(), slots_.Row())));
    // CommitPendingEdit compares the editor with this text. Left at its old value, it could make a
    // reloaded name look like a new entry.
    slots_.EnteredText = slots_.Cell(slots_.Col(), slots_.Row());
    slotNamesChanged_ = false;
    return ok;
}

bool TSaveForm::SaveIndex()
{
    try {
        WriteSlotIndex(slots_);
    } catch (const ESlotError&) {
        Messages::error(this, saveFailureText(SlotStep::IndexWrite));
        return false;
    }
    slotNamesChanged_ = false;
    return true;
}

// Moves text still in the editor into slots_. With EnteredText "A" and "AB" in the editor, the
// cell becomes "AB" and the change is noted; a second call finds both equal and does nothing, so
// it can be called freely.
void TSaveForm::CommitPendingEdit()
{
    if (!SaveStrColGrid->EditorVisible())
        return;
    const std::string text = SaveStrColGrid->EditorBytes();
    if (text != slots_.EnteredText) {
        slots_.SetCell(slots_.Col(), slots_.Row(), text);
        // Called directly so that the change is noted whatever SetCell itself reports; setting the
        // flag twice makes no difference.
        SaveStrColGridCellChanged(slots_.Col(), slots_.Row(), text);
        slots_.EnteredText = text;
    }
}

// When a name is being edited, the focus has to go on to the editor inside the grid for typing to
// continue there.
void TSaveForm::FocusList()
{
    SaveStrColGrid->setFocus();
    if (SaveStrColGrid->EditorVisible())
        SaveStrColGrid->editor()->setFocus();
}

void TSaveForm::SaveStrColGridSelectCell(int col, int row, bool& canSelect)
{
    if (col == scName)
        return;
    // Only the name can be selected; a click elsewhere on a slot's row
    // selects the slot's name.
    canSelect = false;
    if (row >= 1 && row <= kSlotCount && row != slots_.Row()) {
        // The move is queued because the grid is still deciding on the present selection; moving
        // inside this handler would start a second selection within the first. The row is captured
        // by value, and the editor's text is read only when the call runs, so it is up to date. As
        // this is the context object, Qt drops the call if the dialog is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                const std::string text = SaveStrColGrid->EditorBytes();
                slots_.MoveTo(scName, row, &text);
            },
            Qt::QueuedConnection);
    }
}

void TSaveForm::SaveStrColGridCellChanged(int, int, const std::string&) { slotNamesChanged_ = true; }

// Enter takes the typed name along to the next slot's name, so names can be entered one after
// another. It does not save.
void TSaveForm::SaveStrColGridKeyDown(QObject*, int& key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    key = 0;
    const int next = NextSlot(slots_.Row());
    const std::string text = SaveStrColGrid->EditorBytes();
    slots_.MoveTo(scName, next, &text);
}

void TSaveForm::SaveBitBtnClick()
{
    // Must come before slots_ is used, or the name just typed would be missing from what WriteSlot
    // receives.
    CommitPendingEdit();
    FocusList();
    if (!indexReadable_)
        return;
    const int n = SelectedSlot();
    const std::string month = TwoDigitText(set_.MonthText);
    const std::string day = TwoDigitText(set_.DayText);
    const std::string oldTime = slots_.Cell(scSavedAt, n);
    const std::string oldDate = slots_.Cell(scDate, n);
    const std::string oldMark = slots_.Cell(scInUse, n);
    // Puts back the three cells this method changes, for a refusal as well as a failed write. The
    // name is left alone, so what the user typed is kept.
    auto restore = [&] {
        slots_.SetCell(scSavedAt, n, oldTime);
        slots_.SetCell(scDate, n, oldDate);
        slots_.SetCell(scInUse, n, oldMark);
    };
    // The new time and date go into the list before the question, so they are there while the user
    // decides. The in-use mark waits for the answer. If month and day come back as "03" and "25",
    // the date cell reads "03/25".
    slots_.SetCell(scSavedAt, n, SaveTimeText(CurrentDateTime()));
    slots_.SetCell(scDate, n, month + "/" + day);
    // The old mark decides whether the question warns about overwriting.
    const QString question =
        IsInUseMark(oldMark)
            ? QStringLiteral("口座振替データを %1に保存します。\r保存先の既存データは上書きされます。いいですか？")
            : QStringLiteral("口座振替データを %1に保存します。いいですか？");
    if (!Messages::question(this, question.arg(slotTitle(n)))) {
        restore();
        return;
    }
    // Set before WriteSlot, which is given the whole list and so must find the slot already marked
    // as in use.
    slots_.SetCell(scInUse, n, std::string(kInUseMark));
    try {
        BusyCursor busy;
        WriteSlot(set_, slots_, n, month, day);
    } catch (const ESlotError& e) {
        // Nothing was lost: the slot's files and the index are as they were.
        restore();
        Messages::error(this, saveFailureText(e.step()));
        return;
    }
    // Names typed for other slots were in the list handed to WriteSlot too, so none are pending
    // when the dialog closes.
    slotNamesChanged_ = false;
    done(mrOk);
}

// Deletes the selected slot's data after a question. Unlike a save, it leaves the dialog open, so
// the editor has to be matched to the changed list afterwards.
void TSaveForm::DeleteBitBtnClick()
{
    CommitPendingEdit();
    FocusList();
    if (!indexReadable_)
        return;
    const int n = SelectedSlot();
    if (!IsInUseMark(slots_.Cell(scInUse, n))) {
        Messages::warning(this, QStringLiteral("%1に口座振替データは保存されていません").arg(slotTitle(n)));
        return;
    }
    if (!Messages::question(this, QStringLiteral("%1の口座振替データを削除します。いいですか？").arg(slotTitle(n))))
        return;
    try {
        DeleteSlot(slots_, n);
    } catch (const ESlotError& e) {
        Messages::error(this, saveFailureText(e.step()));
        return;
    }
    slotNamesChanged_ = false;
    // The editor shows the emptied name.
    if (slots_.Row() == n) {
        if (SaveStrColGrid->EditorVisible())
            SaveStrColGrid->setEditorText(QString());
        // Has to be reset along with the editor's text. If the two differed, the next
        // CommitPendingEdit would take the difference for typing and mark the names as changed.
        slots_.EnteredText = slots_.Cell(slots_.Col(), slots_.Row());
    }
}

// Asks only when names would be lost. The reload clears slotNamesChanged_, so a close query that
// follows does not ask a second time.
void TSaveForm::CancelBitBtnClick()
{
    CommitPendingEdit();
    FocusList();
    if (slotNamesChanged_ && !Messages::question(this, QStringLiteral("入力した保存名を全て取消します。いいですか？")))
        return;
    LoadIndex(false); // typed names are discarded; the dialog closes
    done(mrCancel);
}

// Returning true lets the window close. The commit comes first, so that a name still in the editor
// counts as a change and is not dropped without a question.
bool TSaveForm::FormCloseQuery()
{
    CommitPendingEdit();
    if (!slotNamesChanged_)
        return true;
    if (!Messages::question(this, QStringLiteral("保存名を変更して終了しようとしています。取消していいですか？")))
        return false;
    LoadIndex(false);
    return true;
}

// Only the focus is set at show; the index was already read in the constructor.
void TSaveForm::showEvent(QShowEvent* e)
{
    TSizableForm::showEvent(e);
    FocusList();
}

bool RunSaveCommand(QWidget* parent, TransferDataSet& set)
{
    // Totals are brought up to date before the dialog can write the set, so the saved totals match
    // the rows.
    if (set.DetailsChanged)
        set.RecalcTotals();
    int result = mrNone;
    {
        TSaveForm form(set, parent);
        result = form.exec();
    }
    // After a cancel the set keeps its change flags. A slot deleted in the dialog before that
    // stays deleted.
    if (result != mrOk)
        return false;
    set.MarkUnchanged();
    set.SetStatus(SavedDataText(), QString());
    return true;
}

} // namespace kelbrin
