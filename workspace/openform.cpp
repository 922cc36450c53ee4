/*
 * Lets the user pick a save slot and loads its data into the request set. Each time the dialog is
 * shown it reads the slot index into slots_, which the grid displays; the open button then checks
 * the selected slot, asks, and has OpenSlot fill the set. RunOpenCommand wraps the dialog: it asks
 * about unsaved data first, and updates the set's flags and status only when the dialog ends with
 * mrOk.
 */
#include "workspace/openform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "platform/busycursor.h"
#include "platform/messages.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"
#include "workspace/slotlist.h"

namespace kelbrin {
namespace {

QString slotTitle(int slot) { return QString::fromStdString(SlotTitle(slot)); }

} // namespace

TOpenForm::TOpenForm(TransferDataSet& set, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), set_(set)
{
    setObjectName(QStringLiteral("OpenForm"));
    setWindowTitle(QStringLiteral("口座振替データ表示"));
    setDesignClientSize(560, 452);

    NewTitleLabel(this, QStringLiteral("★ 保存ＮＯの口座振替データを取出します"), 8, 8, 544, 30);

    OpenStrColGrid =
        NewSlotList(this, slots_, "OpenStrColGrid", false, [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
            OpenStrColGridKeyDown(s, key, shift);
        });

    OpenBitBtn = NewSlotButton(this, QStringLiteral("開く(&O)"), "OpenBitBtn",
                               QStringLiteral("選択している口座振替データを取出します"));
    place(OpenBitBtn, 332, 384, 104, 30);
    connect(OpenBitBtn, &QPushButton::clicked, this, [this] { OpenBitBtnClick(); });

    CancelBitBtn = NewSlotButton(this, QStringLiteral("取消(&C)"), "CancelBitBtn", QStringLiteral("取出を取消します"));
    CancelBitBtn->setCancel(true);
    place(CancelBitBtn, 448, 384, 104, 30);
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });

    NewStatusPanel(this, QStringLiteral("保存名を選択して開くボタンを押してください"), 0, 426, 560, 26);

    FormCreate();
}

// Members are destroyed before the QWidget base class deletes the child widgets, so without this
// delete the view would outlive slots_.
TOpenForm::~TOpenForm()
{
    // The view goes before the list it shows.
    delete OpenStrColGrid;
}

void TOpenForm::FormCreate() { FinishSlotDialog(*this); }

int TOpenForm::SelectedSlot() const { return slots_.Row(); }

// Sets the open button both ways, so a failed read at one show does not leave it disabled after a
// later read that succeeds.
void TOpenForm::FormShow()
{
    try {
        LoadSlotIndex(slots_);
        OpenBitBtn->setEnabled(true);
    } catch (const ESlotError&) {
        // Every slot would look free: say so rather than show an empty list.
        Messages::error(this, QStringLiteral("保存データの一覧を読み込めません"));
        OpenBitBtn->setEnabled(false);
    }
    FocusList();
}

void TOpenForm::FocusList() { OpenStrColGrid->setFocus(); }

// Enter moves on to the slot given by NextSlot and does not open anything; key is set to 0 to mark
// it as used.
void TOpenForm::OpenStrColGridKeyDown(QObject*, int& key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    key = 0;
    slots_.MoveTo(slots_.Col(), NextSlot(slots_.Row()));
}

void TOpenForm::OpenBitBtnClick()
{
    // Done before the checks, so that after a warning, a refusal or a failed read the user is back
    // on the list.
    FocusList();
    const int n = SelectedSlot();
    if (!IsInUseMark(slots_.Cell(scInUse, n))) {
        Messages::warning(this, QStringLiteral("%1に口座振替データは保存されていません").arg(slotTitle(n)));
        return;
    }
    if (!Messages::question(this, QStringLiteral("%1の口座振替データを取出します。いいですか？").arg(slotTitle(n))))
        return;
    try {
        // The busy cursor lasts only for the try block: when OpenSlot throws, it is destroyed
        // before the message box below appears.
        BusyCursor busy;
        OpenSlot(set_, n);
    } catch (const ESlotError& e) {
        // The set is as it was; the dialog stays open.
        Messages::error(this, e.step() == SlotStep::Header ? QStringLiteral("ヘッダーファイルが見つかりません")
                                                           : QStringLiteral("データファイルが見つかりません"));
        return;
    }
    // Reached only after a successful load; this result is what tells RunOpenCommand that the set
    // was replaced.
    done(mrOk);
}

void TOpenForm::CancelBitBtnClick() { done(mrCancel); }

void TOpenForm::showEvent(QShowEvent* e)
{
    TSizableForm::showEvent(e);
    FormShow();
}

bool RunOpenCommand(QWidget* parent, TransferDataSet& set, QWidget* detailGrid)
{
    if (set.IsUnsaved() && !Messages::question(parent, UnsavedSetQuestionText()))
        return false;
    // The inner block destroys the dialog before the flags, the status and the focus of the main
    // window are touched.
    int result = mrNone;
    {
        TOpenForm form(set, parent);
        result = form.exec();
    }
    if (result != mrOk)
        return false;
    set.MarkUnchanged();
    set.SetStatus(SavedDataText(), QString());
    if (detailGrid) {
        // The set opened is edited in the grid, its first amount open for
        // typing afresh: nothing typed into the set before can be undone into it.
        if (auto* view = qobject_cast<TStrColGridView*>(detailGrid)) {
            view->HideEditor();
            view->ShowEditor();
        }
        detailGrid->setFocus();
    }
    return true;
}

} // namespace kelbrin
