#include "masters/groupform.h"
#include "masters/editorfields.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/singleline.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "masters/files/groupgrid.h"
#include "platform/messages.h"

#include <QKeyEvent>

namespace kelbrin {

// Every change of a name, typed into the editor or read from the file,
// updates whether the names differ from what is registered.
class TGroupForm::NameWatch : public TStrColGridObserver {
public:
    explicit NameWatch(TGroupForm& form) : form_(form) { }
    void cellChanged(int, int) override { form_.RefreshModified(); }
    void structureChanged() override { form_.RefreshModified(); }

private:
    TGroupForm& form_;
};

TGroupForm::TGroupForm(QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GroupForm"));
    setWindowTitle(QStringLiteral("グループ登録"));
    setDesignClientSize(480, 420);

    NewTitleLabel(this, QStringLiteral("★ 請求先を分類するグループ名称を登録します"), 8, 8, 464, 30);

    GroupStrColGrid = new TStrColGridView(this);
    GroupStrColGrid->setObjectName(QStringLiteral("GroupStrColGrid"));
    TStrColGrid& g = GroupStrColGrid->model();
    SetUpGroupGrid(g);
    g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
    g.PlaceCurrentCell(1, 1);
    GroupStrColGrid->setScrollBars(ssNone);
    GroupStrColGrid->setColWidths({80, 367});
    g.SetDefaultColCount(2);
    g.SetDefaultRowCount(11);
    GroupStrColGrid->setAutoAspect(asFull);
    place(GroupStrColGrid, 8, 46, 464, 300);
    g.OnCellChanged = [this](TStrColGrid&, int col, int row, const std::string& value) {
        GroupStrColGridCellChanged(col, row, value);
    };
    GroupStrColGrid->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        GroupStrColGridKeyDown(s, key, shift);
    };

    RegistBitBtn = new TColorBitBtn(QStringLiteral("登録(&R)"), this);
    RegistBitBtn->setObjectName(QStringLiteral("RegistBitBtn"));
    RegistBitBtn->setToolTip(QStringLiteral("変更したグループ名を更新します"));
    place(RegistBitBtn, 248, 354, 108, 30);
    ConnectCommand(RegistBitBtn, [this] { RegistBitBtnClick(); });

    CancelBitBtn = new TColorBitBtn(QStringLiteral("取消(&C)"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    CancelBitBtn->setToolTip(QStringLiteral("登録以降の入力を取消します"));
    CancelBitBtn->setCancel(true);
    place(CancelBitBtn, 364, 354, 108, 30);
    ConnectCommand(CancelBitBtn, [this] { CancelBitBtnClick(); });

    StatusPanel = NewStatusPanel(this, QStringLiteral("変更したら、登録ボタンを押してください"), 0, 394, 480, 26);

    nameWatch_ = std::make_unique<NameWatch>(*this);
    g.AddObserver(nameWatch_.get());
    FormCreate();
}

TGroupForm::~TGroupForm() { GroupStrColGrid->model().RemoveObserver(nameWatch_.get()); }

void TGroupForm::FormCreate()
{
    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    // Its controls stand where the layout puts them: dragged smaller, the
    // window would hide some of them, so it keeps its size.
    setMinimumSize(size());
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Group.dat is created empty at start; its path stays fixed from now on.
    // When it cannot be created the user is told and the editor goes on with
    // empty names; registering then fails with its own message.
    path_ = DataFilePath(kGroupTableName);
    try {
        EnsureDataFile(kGroupTableName);
    } catch (const Error& e) {
        Messages::error(nullptr, e.message());
    }
    LoadNames();
}

const std::string& TGroupForm::GroupName(int n) const
{
    static const std::string empty;
    if (n < 1 || n > kGroupCount)
        return empty;
    return GroupStrColGrid->model().Cell(1, n);
}

GroupTable TGroupForm::Groups() const { return GroupTableFromGrid(GroupStrColGrid->model()); }

void TGroupForm::LoadNames()
{
    TStrColGrid& g = GroupStrColGrid->model();
    // When the file cannot be read, the names go back to what was last
    // read or registered all the same: unregistered changes are dropped.
    if (LoadGroupGrid(g, path_)) {
        registered_ = Groups();
    } else {
        GroupTableToGrid(g, registered_);
        g.EnteredText = g.Cell(g.Col(), g.Row());
    }
    if (GroupStrColGrid->editor())
        GroupStrColGrid->setEditorText(sjis::toUnicode(g.EnteredText));
    RefreshModified();
}

bool TGroupForm::SaveNames()
{
    try {
        EnsureDataFile(kGroupTableName);
        GroupStrColGrid->model().SaveToFile(path_, false);
        registered_ = Groups();
        RefreshModified();
        return true;
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("グループ名を登録できません。\r%1").arg(e.message()));
        return false;
    }
}

void TGroupForm::RefreshModified()
{
    modified_ = Groups() != registered_;
    // 登録 disabled under the focus (a composition refused as the click on
    // it committed it) gives the focus back to the names, not to the next
    // button.
    const bool focusBack = !modified_ && RegistBitBtn->hasFocus();
    RegistBitBtn->setEnabled(modified_);
    if (focusBack)
        GroupStrColGrid->setFocus(Qt::OtherFocusReason);
}

void TGroupForm::GroupStrColGridCellChanged(int, int, const std::string&) { RefreshModified(); }

void TGroupForm::GroupStrColGridKeyDown(QObject*, int& key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape) {
        // Esc presses 取消 and does nothing else: the name keeps what was
        // typed, and 取消 asks about it.
        key = 0;
        CancelBitBtn->click();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    key = 0;
    TStrColGrid& g = GroupStrColGrid->model();
    const int next = g.Row() >= kGroupCount ? 1 : g.Row() + 1;
    const std::string text = GroupStrColGrid->EditorBytes();
    g.MoveTo(g.Col(), next, &text);
}

void TGroupForm::CommitPendingEdit()
{
    // A name being composed and not yet committed counts, as one typed:
    // it comes in (or is refused) before any command asks about it.
    CommitFocusedComposition(this);
    GroupStrColGrid->ShowPendingRefusals();
    TStrColGrid& g = GroupStrColGrid->model();
    if (!GroupStrColGrid->EditorVisible())
        return;
    const std::string text = GroupStrColGrid->EditorBytes();
    if (text != g.EnteredText) {
        g.SetCell(g.Col(), g.Row(), text);
        GroupStrColGridCellChanged(g.Col(), g.Row(), text);
        g.EnteredText = text;
    }
}

void TGroupForm::RegistBitBtnClick()
{
    CommitPendingEdit();
    if (!Messages::question(this, QStringLiteral("グループ名を登録します。いいですか？")))
        return;
    if (!SaveNames())
        return;
    done(mrOk);
}

void TGroupForm::CancelBitBtnClick()
{
    CommitPendingEdit();
    if (modified_ && !Messages::question(this, QStringLiteral("入力したグループ名を全て取消します。いいですか？")))
        return;
    LoadNames();
    done(mrCancel);
}

bool TGroupForm::FormCloseQuery()
{
    CommitPendingEdit();
    if (RegistBitBtn->isEnabled() &&
        Messages::question(this, QStringLiteral("グループ名を登録せずに終了しようとしています。\r登録しますか？"))) {
        if (!SaveNames())
            return false; // nothing is lost: the window stays open with the names
    } else {
        LoadNames();
    }
    return true;
}

void TGroupForm::showEvent(QShowEvent* e)
{
    TSizableForm::showEvent(e);
    // Each showing starts afresh: the editor takes the current name anew,
    // all of it selected, with nothing of an earlier showing to undo.
    GroupStrColGrid->HideEditor();
    GroupStrColGrid->ShowEditor();
    GroupStrColGrid->setFocus();
}

} // namespace kelbrin
