// The group editor under long random sequences of a clerk's actions: text
// typed, composed and pasted (Ctrl+V, Shift+Insert, the context menu) into
// the name being edited, the caret moved and text selected so that edits
// happen inside a name, Ctrl+Z, Ctrl+X and the context menu's 元に戻す,
// 切り取り and 削除, a composition left open when a command comes, Enter,
// Tab, Shift+Tab, the arrows and the page keys, clicks on the names and into
// a name, 登録 and 取消 by click, mnemonic and key, Esc, the close box, each
// with its answers, Group.dat made unwritable, and the window sized on the
// screens it is checked on; the window is shown again after it closes, as
// the main window's group command does.
//
// A plain model holds what the user meant: the ten names, computed from the
// keys, pastes and answers themselves (fieldmodel.h keeps the name being
// edited: its caret, selection and undo), the current row, where the focus
// is, the names as registered and the boxes each action must show. After
// every action the window must agree with it: the editor stands on the
// current row and shows the model's text, caret and selection, the focus is
// where the model put it, the names equal the model, "changed" is set exactly
// when they differ from what is registered, no box came that the model did
// not expect, Group.dat holds what was registered, byte for byte, and no
// control covers another or lies outside the window.
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "platform/screen.h"
#include "tests/masters/editorcheck.h"
#include "tests/support/checkeractions.h"
#include "tests/support/fieldmodel.h"
#include "tests/support/testdir.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

using namespace kelbrin;
using namespace kelbrin::testing;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }
QString un(const std::string& s) { return sjis::toUnicode(s); }
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string NamesBytes(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        AppendRecord(out, {n});
    return out;
}

// ---------------------------------------------------------------------------
// What the user meant

struct Plan {
    std::vector<bool> answers; // for the questions of the action, in order
};

std::ostream& operator<<(std::ostream& os, const Plan& p) { return os << AnswersText(p.answers); }

enum class Focus { Names, Regist, Cancel };
const char* FocusName(Focus f)
{
    switch (f) {
    case Focus::Names:
        return "the name's editor";
    case Focus::Regist:
        return "登録";
    case Focus::Cancel:
        return "取消";
    }
    return "";
}

struct Plain {
    std::array<QString, kGroupCount> names;
    int cur = 0;      // group #cur + 1
    FieldModel field; // the name of the current group as it is edited
    Focus focus = Focus::Names;
    GroupTable registered;
    QString clipboard;
    bool fileBlocked = false; // a directory stands where Group.dat belongs

    std::string bytes(int i) const { return sj(names[std::size_t(i)]); }
    bool modified() const
    {
        for (int i = 0; i < kGroupCount; ++i)
            if (bytes(i) != registered[std::size_t(i)])
                return true;
        return false;
    }
    // The editor takes the row's name, all of it selected.
    void enterRow()
    {
        field.set(names[std::size_t(cur)]);
        field.selectAll();
    }
    void moveTo(int row)
    {
        row = std::clamp(row, 0, kGroupCount - 1);
        if (row == cur)
            return;
        cur = row;
        enterRow();
    }
    // Every edit goes into the row's cell at once.
    void edited() { names[std::size_t(cur)] = field.text; }
    void readAgain()
    {
        for (int i = 0; i < kGroupCount; ++i)
            names[std::size_t(i)] = un(registered[std::size_t(i)]);
    }
    void registerNames()
    {
        for (int i = 0; i < kGroupCount; ++i)
            registered[std::size_t(i)] = bytes(i);
    }

    // The focus moves to another control (by Tab, Shift+Tab or an arrow
    // key, or else by a click); the editor loses its selection.
    void focusTo(Focus f, bool byKey = false)
    {
        if (f == focus)
            return;
        if (focus == Focus::Names)
            field.leave();
        // Tab and Shift+Tab into the editor select its text.
        if (f == Focus::Names && byKey && !field.hasSelection())
            field.selectAll();
        focus = f;
    }
    // Tab and Shift+Tab: the editor, 登録 (while enabled), 取消, round.
    void tab(bool forward)
    {
        std::vector<Focus> chain = {Focus::Names};
        if (modified())
            chain.push_back(Focus::Regist);
        chain.push_back(Focus::Cancel);
        const auto at = std::find(chain.begin(), chain.end(), focus);
        const int n = int(chain.size());
        const int i = at == chain.end() ? 0 : int(at - chain.begin());
        focusTo(chain[std::size_t((i + (forward ? 1 : n - 1)) % n)], true);
    }
};

// ---------------------------------------------------------------------------
// The window and the model together

struct NoModel { };

class GroupSut {
public:
    // `start`: the records of Group.dat (none: an empty file, as at the
    // first start; fewer than ten: a short file).
    GroupSut(const std::vector<std::string>& start, QSize screenSize = QSize(1024, 768)) : screen(screenSize)
    {
        fileBytes = NamesBytes(start);
        WriteBytes(dir.data("Group"), fileBytes);
        for (std::size_t i = 0; i < start.size() && i < plain.registered.size(); ++i)
            plain.registered[i] = start[i];
        plain.readAgain();
        // Created at program start, shown by the main window's group command.
        form = std::make_unique<TGroupForm>();
        show();
    }
    ~GroupSut()
    {
        form.reset();
        QApplication::clipboard()->clear();
    }

    void show()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        Require(QTest::qWaitForWindowActive(form.get()), "the editor did not become active");
        // Shown, the editor stands on the current row with its name
        // selected and nothing to undo.
        plain.focus = Focus::Names;
        plain.enterRow();
    }

    TStrColGrid& grid() const { return form->GroupStrColGrid->model(); }
    QLineEdit* editor() const { return form->GroupStrColGrid->editor(); }
    Focus focused() const
    {
        QWidget* f = QApplication::focusWidget();
        if (f == form->RegistBitBtn)
            return Focus::Regist;
        if (f == form->CancelBitBtn)
            return Focus::Cancel;
        return Focus::Names;
    }
    QWidget* focusWidgetOf(Focus f) const
    {
        switch (f) {
        case Focus::Names:
            return editor();
        case Focus::Regist:
            return form->RegistBitBtn;
        case Focus::Cancel:
            return form->CancelBitBtn;
        }
        return nullptr;
    }

    // ---- What comes into the name ------------------------------------------
    // The editor's checks: a text that comes in as one piece (a key, a
    // composition, a paste) and holds a character code page 932 cannot hold
    // is refused whole, with a box, after the editor had begun it.
    bool refuses(const QString& text)
    {
        const auto bad = std::find_if(text.begin(), text.end(), [](QChar c) { return !Cp932Holds(c); });
        if (bad == text.end())
            return false;
        boxes.expect(MessageKind::Error, UnencodableWarning(*bad));
        return true;
    }
    // Typed (or committed) into the name; with `separate`, a paste: a step
    // of undo of its own.
    void bringIn(const QString& text, bool separate = false)
    {
        FieldModel& f = plain.field;
        if (refuses(text)) {
            f.refusedInside();
            if (separate)
                f.separate();
            return;
        }
        if (separate)
            f.pasteIn(text);
        else
            f.typeIn(text);
        plain.edited();
    }
    // The composition left open is committed where it was begun.
    void commitComposition()
    {
        FieldModel& f = plain.field;
        if (f.composing.isEmpty())
            return;
        const QString text = f.composing;
        f.composing.clear();
        if (refuses(text))
            f.refuseComposition();
        else
            f.typeIn(text);
        plain.edited();
    }
    void edit(FieldModel::Edit kind)
    {
        if (kind == FieldModel::Edit::Backspace)
            plain.field.backspace();
        else
            plain.field.del();
        plain.edited();
    }

    // ---- The editor's commands as the model sees them ----------------------
    enum class Cmd { Regist, Cancel, CloseBox };

    TColorBitBtn* button(Cmd c) const { return c == Cmd::Regist ? form->RegistBitBtn : form->CancelBitBtn; }

    // Runs the command the way `press` presses it and updates the model.
    void command(Cmd c, const Plan& plan, const std::function<void()>& press)
    {
        answer(plan.answers);
        const bool yes = !plan.answers.empty() && plan.answers[0];
        switch (c) {
        case Cmd::Regist: {
            if (!plain.modified()) {
                press();
                return;
            }
            boxes.expect(MessageKind::Question, QStringLiteral("グループ名を登録します。いいですか？"));
            press();
            if (!yes)
                return;
            if (plain.fileBlocked) {
                boxes.expect(MessageKind::Error, QStringLiteral("グループ名を登録できません。\r"), true);
                return;
            }
            register_();
            closed(mrOk);
            return;
        }
        case Cmd::Cancel: {
            if (plain.modified()) {
                boxes.expect(MessageKind::Question, QStringLiteral("入力したグループ名を全て取消します。いいですか？"));
                press();
                if (!yes)
                    return;
            } else {
                press();
            }
            plain.readAgain();
            closed(mrCancel);
            return;
        }
        case Cmd::CloseBox: {
            if (plain.modified()) {
                boxes.expect(MessageKind::Question,
                             QStringLiteral("グループ名を登録せずに終了しようとしています。\r登録しますか？"));
                press();
                if (yes && plain.fileBlocked) {
                    // Nothing is lost: the window stays open with the names.
                    boxes.expect(MessageKind::Error, QStringLiteral("グループ名を登録できません。\r"), true);
                    return;
                }
                if (yes)
                    register_();
                else
                    plain.readAgain();
            } else {
                press();
            }
            closed(mrCancel);
            return;
        }
        }
    }
    void register_()
    {
        plain.registerNames();
        fileBytes = NamesBytes({plain.registered.begin(), plain.registered.end()});
    }
    // The window closed; the user shows it again with the group command.
    void closed(int result)
    {
        Require(!form->isVisible(), "the editor did not close");
        Require(form->result() == result, "the editor closed with result " + std::to_string(form->result()));
        show();
    }

    void answer(const std::vector<bool>& answers) { boxes.answer(answers); }
    void begin() { boxes.begin(); }

    // ---- The invariants ------------------------------------------------------
    void check(const std::string& after)
    {
        QCoreApplication::processEvents();
        const auto fail = [&](const std::string& what) { throw std::runtime_error("after " + after + ": " + what); };
        if (!form->isVisible())
            fail("the editor is not open");
        if (!messages.Unanswered().empty())
            fail("a question nobody meant to answer: " + messages.Unanswered());
        // Exactly the boxes the model expects, in order.
        if (const std::string boxProblem = boxes.problem(); !boxProblem.empty())
            fail(boxProblem);
        const TStrColGrid& g = grid();
        const Plain& m = plain;
        if (g.RowCount() != kGroupCount + 1)
            fail("the list has " + std::to_string(g.RowCount() - 1) + " groups");
        for (int n = 1; n <= kGroupCount; ++n) {
            const std::string meant = m.bytes(n - 1);
            if (g.Cell(1, n) != meant || form->GroupName(n) != meant)
                fail("group #" + std::to_string(n) + " is named '" + Utf8(un(g.Cell(1, n))) + "', the user meant '" +
                     Utf8(un(meant)) + "'");
            if (g.Cell(0, n) != "#" + std::to_string(n))
                fail("row " + std::to_string(n) + " is titled '" + g.Cell(0, n) + "'");
        }
        if (g.Row() - 1 != m.cur || g.Col() != 1)
            fail("the current row is " + std::to_string(g.Row()) + ", the user is on " + std::to_string(m.cur + 1));
        // The name's editor stands on the current row and shows the model's
        // text, caret and selection.
        TStrColGridView* view = form->GroupStrColGrid;
        if (!view->EditorVisible() || editor()->geometry() != view->cellRect(1, m.cur + 1))
            fail("the name's editor is not on row " + std::to_string(m.cur + 1));
        if (const std::string field = FieldProblem("the name's editor", editor(), m.field); !field.empty())
            fail(field);
        if (focused() != m.focus || QApplication::focusWidget() != focusWidgetOf(m.focus))
            fail(std::string("the focus is on ") +
                 (QApplication::focusWidget() ? ControlName(QApplication::focusWidget()) : std::string("nothing")) +
                 ", the user put it on " + FocusName(m.focus));
        // Changed exactly when the names differ from what is registered.
        if (form->Modified() != m.modified())
            fail(std::string("Modified is ") + (form->Modified() ? "true" : "false"));
        if (form->RegistBitBtn->isEnabled() != m.modified())
            fail("登録 does not follow the change state");
        if (!form->CancelBitBtn->isEnabled())
            fail("取消 is disabled");
        // The file holds what was registered.
        if (!m.fileBlocked && ReadBytes(dir.data("Group")) != fileBytes)
            fail("Group.dat does not hold what was registered");
        if (const std::string layout = LayoutProblems(form.get()); !layout.empty())
            fail("on " + SizeText(ScreenSize()) + ":" + layout);
    }

    ScreenOverride screen;
    ProgramDir dir;
    CheckerMessages messages;
    std::unique_ptr<TGroupForm> form;
    Plain plain;
    std::string fileBytes;         // what Group.dat holds: as written at start, then as registered
    ExpectedBoxes boxes{messages}; // the boxes the action must show
};

using Command = rc::state::Command<NoModel, GroupSut>;

// ---------------------------------------------------------------------------
// The actions

// What a typing action types: full-width and half-width text, digits, a
// blank, one character CP932 lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText({"東京", "月", "ｱ", "ガ", "A", "b", "1", " ", "ー", "・", "€"}, 3);
}

rc::Gen<Plan> APlan()
{
    return rc::gen::build<Plan>(
        rc::gen::set(&Plan::answers, rc::gen::container<std::vector<bool>>(2, rc::gen::arbitrary<bool>())));
}

// How text comes into the name.
enum class Way { Keys, Composed, CtrlV, ShiftInsert, MenuPaste };
const char* WayName(Way w)
{
    static const char* names[] = {"type", "compose", "paste with Ctrl+V", "paste with Shift+Insert",
                                  "paste from the context menu"};
    return names[int(w)];
}

// Text typed, composed or pasted into whatever has the focus. A pasted text
// of more than two bytes has a second line: the name takes the first.
struct Type : Command {
    Way way;
    std::string text;
    Type()
        : way(*rc::gen::element(Way::Keys, Way::Keys, Way::Keys, Way::Composed, Way::CtrlV, Way::ShiftInsert,
                                Way::MenuPaste)),
          text(*TypedText())
    {
    }
    Type(Way w, std::string t) : way(w), text(std::move(t)) { }
    bool pasted() const { return way == Way::CtrlV || way == Way::ShiftInsert || way == Way::MenuPaste; }
    QString clip() const { return Q(text) + (text.size() > 2 ? QStringLiteral("\nSECOND") : QString()); }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        Plain& m = s.plain;
        const bool names = m.focus == Focus::Names;
        switch (way) {
        case Way::Keys:
            for (const QChar c : Q(text)) {
                TypeKeys(QString(c));
                // A key on a button types nothing.
                if (names)
                    s.bringIn(QString(c));
            }
            break;
        case Way::Composed:
            Compose(Q(text));
            if (names) {
                m.field.startComposing(Q(text));
                s.commitComposition();
            }
            break;
        case Way::CtrlV:
        case Way::ShiftInsert:
            QApplication::clipboard()->setText(clip());
            m.clipboard = clip();
            PressKey(way == Way::CtrlV ? Qt::Key_V : Qt::Key_Insert,
                     way == Way::CtrlV ? Qt::ControlModifier : Qt::ShiftModifier);
            // The first line, as a step of undo of its own.
            if (names)
                s.bringIn(Q(text), true);
            break;
        case Way::MenuPaste: {
            if (!names)
                break;
            const QString c = clip();
            QApplication::clipboard()->setText(c);
            m.clipboard = c;
            Require(ChooseFromContextMenu(s.editor(), MenuItem::Paste), "貼り付け is disabled");
            // The menu's paste is a step of its own; a text of two lines
            // comes in cut to its first, which leaves nothing to undo.
            const FieldModel::State after = m.field.after(FieldModel::Edit::Insert, Q(text));
            if (c != Q(text) && std::all_of(c.begin(), c.end(), Cp932Holds)) {
                // (A first line that leaves the text as it was changes nothing.)
                if (after.text == m.field.text) {
                    m.field.refusedInside();
                    m.field.separate();
                } else {
                    m.field.rewrite(after);
                    m.edited();
                }
            } else {
                s.bringIn(Q(text), true);
            }
            break;
        }
        }
        s.check(describe());
    }
    std::string describe() const { return std::string(WayName(way)) + " \"" + text + "\""; }
    void show(std::ostream& os) const override { os << describe(); }
};

// The caret moved or text selected inside the name: keys, Ctrl+A, a click
// into the text (with the left or the middle button: this desktop keeps no
// selection to paste, so the middle one only places the caret).
struct Caret : Command {
    enum Move { Home, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight, SelectAll, Click, MiddleClick };
    Move move;
    int pick;
    Caret()
        : move(*rc::gen::element(Home, End, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight, SelectAll,
                                 Click, Click, MiddleClick)),
          pick(*rc::gen::inRange(0, 100))
    {
    }
    Caret(Move m, int p = 0) : move(m), pick(p) { }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        Plain& m = s.plain;
        FieldModel& f = m.field;
        const int len = int(f.text.size());
        const int index = len ? pick % (len + 1) : 0;
        if (move == Click || move == MiddleClick) {
            // A click into the name gives it the focus and places the caret.
            ClickIntoText(s.editor(), index, move == Click ? Qt::LeftButton : Qt::MiddleButton);
            m.focusTo(Focus::Names);
            f.moveCaret(index, false);
            s.check(describe());
            return;
        }
        if (m.focus != Focus::Names) {
            // The keys on a button move nothing in the name (the arrows move the focus).
            const Qt::Key key = move == Home || move == ShiftHome     ? Qt::Key_Home
                                : move == End || move == ShiftEnd     ? Qt::Key_End
                                : move == Left || move == ShiftLeft   ? Qt::Key_Left
                                : move == Right || move == ShiftRight ? Qt::Key_Right
                                                                      : Qt::Key_A;
            const bool shift = move == ShiftHome || move == ShiftEnd || move == ShiftLeft || move == ShiftRight;
            PressKey(key, move == SelectAll ? Qt::ControlModifier : shift ? Qt::ShiftModifier : Qt::NoModifier);
            if (key == Qt::Key_Left)
                m.tab(false);
            else if (key == Qt::Key_Right)
                m.tab(true);
            s.check(describe());
            return;
        }
        const int caret = f.cursor;
        switch (move) {
        case Home:
            PressKey(Qt::Key_Home);
            f.moveCaret(0, false);
            break;
        case End:
            PressKey(Qt::Key_End);
            f.moveCaret(len, false);
            break;
        case ShiftHome:
            PressKey(Qt::Key_Home, Qt::ShiftModifier);
            f.moveCaret(0, true);
            break;
        case ShiftEnd:
            PressKey(Qt::Key_End, Qt::ShiftModifier);
            f.moveCaret(len, true);
            break;
        case Left:
        case ShiftLeft:
            // At the start of a name without a selection the arrow goes to
            // the grid, which has no column further left.
            PressKey(Qt::Key_Left, move == ShiftLeft ? Qt::ShiftModifier : Qt::NoModifier);
            if (caret > 0 || f.hasSelection())
                f.moveCaret(caret - 1, move == ShiftLeft);
            break;
        case Right:
        case ShiftRight:
            PressKey(Qt::Key_Right, move == ShiftRight ? Qt::ShiftModifier : Qt::NoModifier);
            if (caret < len || f.hasSelection())
                f.moveCaret(caret + 1, move == ShiftRight);
            break;
        case SelectAll:
            PressKey(Qt::Key_A, Qt::ControlModifier);
            f.selectAll();
            break;
        case Click:
        case MiddleClick:
            break;
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"Home",
                                      "End",
                                      "Left",
                                      "Right",
                                      "Shift+Home",
                                      "Shift+End",
                                      "Shift+Left",
                                      "Shift+Right",
                                      "Ctrl+A",
                                      "click into the name",
                                      "middle-click into the name"};
        std::string d = names[move];
        if (move == Click || move == MiddleClick)
            d += " at #" + std::to_string(pick);
        return d;
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// Undo, cut and delete: Ctrl+Z, Ctrl+X and the context menu's items.
struct EditCommand : Command {
    enum What { UndoKey, UndoMenu, CutKey, CutMenu, DeleteMenu };
    What what;
    EditCommand() : what(*rc::gen::element(UndoKey, UndoKey, UndoMenu, CutKey, CutMenu, DeleteMenu)) { }
    explicit EditCommand(What w) : what(w) { }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        Plain& m = s.plain;
        FieldModel& f = m.field;
        const bool names = m.focus == Focus::Names;
        const bool undo = what == UndoKey || what == UndoMenu;
        // The user undoes only where the model can tell what comes back.
        if (undo && !f.undoKnown()) {
            s.check(describe() + " (not pressed: the model cannot tell what it brings back)");
            return;
        }
        switch (what) {
        case UndoKey:
            PressKey(Qt::Key_Z, Qt::ControlModifier);
            if (names) {
                f.undo();
                m.edited();
            }
            break;
        case CutKey:
            PressKey(Qt::Key_X, Qt::ControlModifier);
            if (names && f.hasSelection()) {
                m.clipboard = f.selected();
                s.edit(FieldModel::Edit::Delete);
            }
            break;
        case UndoMenu:
        case CutMenu:
        case DeleteMenu: {
            if (!names)
                break;
            const MenuItem item = what == UndoMenu  ? MenuItem::Undo
                                  : what == CutMenu ? MenuItem::Cut
                                                    : MenuItem::Delete;
            const bool enabled = what == UndoMenu ? f.canUndo() : f.hasSelection();
            const bool wasEnabled = ChooseFromContextMenu(s.editor(), item);
            Require(wasEnabled == enabled,
                    std::string(MenuItemName(item)) + (wasEnabled ? " is" : " is not") + " enabled where the user is");
            if (!wasEnabled)
                break;
            if (what == UndoMenu) {
                f.undo();
                m.edited();
            } else if (what == CutMenu) {
                m.clipboard = f.selected();
                s.edit(FieldModel::Edit::Delete);
            } else {
                f.deleteSelection();
                m.edited();
            }
            break;
        }
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"Ctrl+Z", "the context menu's 元に戻す", "Ctrl+X", "the context menu's 切り取り",
                                      "the context menu's 削除"};
        return names[what];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget (no letters: those are Type).
struct Keystroke : Command {
    Qt::Key key;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab,
                                Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) { }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        Plain& m = s.plain;
        const auto press = [&] { PressKey(key); };
        if (key == Qt::Key_Escape) {
            // Esc presses 取消, wherever the focus is.
            s.command(GroupSut::Cmd::Cancel, plan, press);
        } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            press();
            m.tab(key == Qt::Key_Tab);
        } else if (m.focus != Focus::Names) {
            const GroupSut::Cmd cmd = m.focus == Focus::Regist ? GroupSut::Cmd::Regist : GroupSut::Cmd::Cancel;
            if (key == Qt::Key_Return || key == Qt::Key_Space) {
                s.command(cmd, plan, press);
            } else {
                press();
                // The arrows move the focus as Tab and Shift+Tab do.
                if (key == Qt::Key_Up || key == Qt::Key_Down)
                    m.tab(key == Qt::Key_Down);
            }
        } else {
            const int page = std::max(1, s.form->GroupStrColGrid->VisibleRowCount());
            press();
            switch (key) {
            case Qt::Key_Return:
                m.moveTo((m.cur + 1) % kGroupCount);
                break;
            case Qt::Key_Up:
                m.moveTo(m.cur - 1);
                break;
            case Qt::Key_Down:
                m.moveTo(m.cur + 1);
                break;
            case Qt::Key_PageUp:
                m.moveTo(m.cur - page);
                break;
            case Qt::Key_PageDown:
                m.moveTo(m.cur + page);
                break;
            case Qt::Key_Backspace:
                s.edit(FieldModel::Edit::Backspace);
                break;
            case Qt::Key_Delete:
                s.edit(FieldModel::Edit::Delete);
                break;
            case Qt::Key_Space:
                s.bringIn(QStringLiteral(" "));
                break;
            default:
                break;
            }
        }
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << "key " << QKeySequence(key).toString().toStdString();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Space)
            o << " (" << plan << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// 登録 or 取消 clicked with the mouse (which gives it the focus), or pressed
// with its mnemonic while the focus stays where it is.
struct Press : Command {
    GroupSut::Cmd cmd;
    bool mnemonic;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(GroupSut::Cmd::Regist, GroupSut::Cmd::Cancel)), mnemonic(*rc::gen::arbitrary<bool>()),
          plan(*APlan())
    {
    }
    Press(GroupSut::Cmd c, bool m, Plan p = {}) : cmd(c), mnemonic(m), plan(std::move(p)) { }
    void run(const NoModel&, GroupSut& s) const override
    {
        TColorBitBtn* b = s.button(cmd);
        const bool enabled = cmd == GroupSut::Cmd::Cancel || s.plain.modified();
        if (!mnemonic && enabled)
            s.plain.focusTo(cmd == GroupSut::Cmd::Regist ? Focus::Regist : Focus::Cancel);
        s.command(cmd, plan, [&] {
            if (mnemonic)
                PressMnemonic(b);
            else
                QTest::mouseClick(b, Qt::LeftButton);
        });
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << (mnemonic ? "mnemonic " : "click ") << (cmd == GroupSut::Cmd::Regist ? "登録" : "取消") << " (" << plan
          << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window's close box.
struct CloseBox : Command {
    Plan plan;
    CloseBox() : plan(*APlan()) { }
    explicit CloseBox(Plan p) : plan(std::move(p)) { }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.command(GroupSut::Cmd::CloseBox, plan, [&] { s.form->close(); });
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << "close box (" << plan << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click on a name: on another row it moves there; on the current row it
// lands in the editor and places the caret before character #pick.
struct ClickRow : Command {
    int row;
    int pick;
    ClickRow() : row(*rc::gen::inRange(0, kGroupCount)), pick(*rc::gen::inRange(0, 100)) { }
    explicit ClickRow(int r, int p = 0) : row(r), pick(p) { }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        Plain& m = s.plain;
        if (row == m.cur) {
            const int len = int(m.field.text.size());
            const int index = len ? pick % (len + 1) : 0;
            ClickIntoText(s.editor(), index);
            m.focusTo(Focus::Names);
            m.field.moveCaret(index, false);
        } else {
            ClickGridCell(s.form->GroupStrColGrid, 1, row + 1);
            m.focusTo(Focus::Names);
            m.moveTo(row);
        }
        s.check(describe());
    }
    std::string describe() const
    {
        return "click the name of group #" + std::to_string(row + 1) + " (at #" + std::to_string(pick) + ")";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A composition the input method still holds when the user clicks another
// name, a button or the close box. Begun over a selection it
// replaces it at once, as typing does; when the user turns to something
// else the editor commits it into the name it was composed in before the
// click is handled, whether or not an input method would (a character code
// page 932 cannot hold refuses it, and the selection it replaced comes
// back). On a disabled button the click does nothing: the user confirms the
// composition then.
struct ComposeThen : Command {
    std::string text;
    enum Then { OtherName, Regist, Cancel, Close } then;
    int row;
    Plan plan;
    ComposeThen()
        : text(*TypedText()), then(*rc::gen::element(OtherName, Regist, Cancel, Close)),
          row(*rc::gen::inRange(0, kGroupCount)), plan(*APlan())
    {
    }
    ComposeThen(std::string t, Then th, int r = 0, Plan p = {})
        : text(std::move(t)), then(th), row(r), plan(std::move(p))
    {
    }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        Plain& m = s.plain;
        const bool names = m.focus == Focus::Names;
        OpenComposition(Q(text));
        if (names) {
            m.field.startComposing(Q(text));
            m.edited();
        }
        QCoreApplication::processEvents();
        switch (then) {
        case OtherName: {
            const int to = row != m.cur ? row : (row + 1) % kGroupCount;
            ClickGridCell(s.form->GroupStrColGrid, 1, to + 1);
            s.commitComposition();
            m.focusTo(Focus::Names);
            m.moveTo(to);
            break;
        }
        case Regist:
        case Cancel: {
            const GroupSut::Cmd cmd = then == Regist ? GroupSut::Cmd::Regist : GroupSut::Cmd::Cancel;
            if (cmd == GroupSut::Cmd::Cancel || m.modified()) {
                s.commitComposition();
                m.focusTo(then == Regist ? Focus::Regist : Focus::Cancel);
                // 登録 disabled under the focus (the composition refused,
                // nothing changed) gives the focus back to the names; the
                // release then clicks nothing.
                if (then == Regist && !m.modified())
                    m.focusTo(Focus::Names);
            }
            s.command(cmd, plan, [&] { QTest::mouseClick(s.button(cmd), Qt::LeftButton); });
            break;
        }
        case Close:
            // Closing commits what is being composed before it asks.
            s.commitComposition();
            s.command(GroupSut::Cmd::CloseBox, plan, [&] { s.form->close(); });
            break;
        }
        // What is still open the user confirms.
        if (!m.field.composing.isEmpty()) {
            CommitComposition(m.field.composing);
            s.commitComposition();
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"click another name", "click 登録", "click 取消", "the close box"};
        std::ostringstream o;
        o << "compose \"" << text << "\" and leave it open, then " << names[then];
        if (then == OtherName)
            o << " #" << row + 1;
        o << " (" << plan << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window sized by the user: dragged to a size (the window keeps to its
// largest and smallest), maximised, brought back.
struct Resize : Command {
    WindowSizing sizing;
    Resize() : sizing(WindowSizing::Random(QSize(100, 100))) { }
    Resize(Sizing h, int w, int ht) : sizing{h, QSize(w, ht)} { }
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        SizeWindow(s.form.get(), sizing.how, sizing.size);
        s.check(sizing.describe());
    }
    void show(std::ostream& os) const override { os << sizing.describe(); }
};

// Group.dat made unwritable (a directory put in its place), or made a file
// again holding what was registered.
struct BlockFile : Command {
    void run(const NoModel&, GroupSut& s) const override
    {
        s.begin();
        const std::string path = s.dir.data("Group");
        if (s.plain.fileBlocked) {
            std::filesystem::remove_all(path);
            WriteBytes(path, s.fileBytes);
        } else {
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
        }
        s.plain.fileBlocked = !s.plain.fileBlocked;
        s.check("Group.dat " + std::string(s.plain.fileBlocked ? "replaced by a directory" : "made a file again"));
    }
    void show(std::ostream& os) const override { os << "Group.dat made a directory or a file again"; }
};

// The names Group.dat starts with: none (an empty file, as at the first
// start), or some records with names or without.
std::vector<std::string> StartNames()
{
    static const std::vector<std::string> names = {
        "", "", sj(QStringLiteral("東京")), sj(QStringLiteral("月払い")), "ABC", sj(QStringLiteral("ｵｵｻｶ"))};
    const int count = *rc::gen::element(0, 3, 10, 10, 10);
    std::vector<std::string> start;
    for (int i = 0; i < count; ++i)
        start.push_back(*rc::gen::elementOf(names));
    return start;
}

void PlayOneSequence()
{
    const QSize screen = CheckedScreens()[std::size_t(*rc::gen::inRange(0, int(CheckedScreens().size())))];
    GroupSut sut(StartNames(), screen);
    sut.check("opening on " + SizeText(screen));
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(
            NoModel{}, rc::state::gen::execOneOfWithArgs<Type, Type, Type, Caret, Caret, EditCommand, Keystroke,
                                                         Keystroke, Keystroke, Keystroke, Press, CloseBox, ClickRow,
                                                         ClickRow, ComposeThen, Resize, BlockFile>()));
    rc::state::runAll(commands, NoModel{}, sut);
}

} // namespace

TEST(GroupFormActions, RandomSequencesKeepWhatTheUserMeant)
{
    CheckActionSequences("GroupFormActions", PlayOneSequence, 200, 20261217);
}

// ---------------------------------------------------------------------------
// Sequences the checker found, kept as they were shortened.

namespace {

Plan Answers(std::vector<bool> a) { return Plan{std::move(a)}; }

} // namespace

// A name composed through the input method counts as a change at once:
// 登録 is enabled while the name is still being edited.
TEST(GroupFormActions, ANameTypedCountsAsAChangeAtOnce)
{
    GroupSut s{std::vector<std::string>(kGroupCount)};
    PlaySequence(NoModel{}, s, Type(Way::Composed, "b"));
}

// Group.dat with fewer than ten records (written by hand, or cut short):
// reading it again when the window closes keeps the editor on the group
// the user was on.
TEST(GroupFormActions, ReadingAShortFileAgainKeepsTheCurrentGroup)
{
    GroupSut s({"", sj(QStringLiteral("ｵｵｻｶ")), sj(QStringLiteral("月払い"))});
    PlaySequence(NoModel{}, s, ClickRow(3), CloseBox(Answers({false, false})));
}
// Esc right after typing presses 取消, which asks about the name typed;
// いいえ keeps the window open with it. (Esc once undid the typing first,
// and 取消 then closed without a question.)
TEST(GroupFormActions, EscRightAfterTypingAsksBeforeDroppingTheName)
{
    GroupSut s({sj(QStringLiteral("毎月"))});
    PlaySequence(NoModel{}, s, Type(Way::Keys, "・"), Keystroke(Qt::Key_Escape, Answers({false})));
}

// A name still being composed when the user clicks a button or the close
// box comes in first: 取消 then asks about it, a character code page 932
// cannot hold is refused before any question, and 登録 that the refusal
// leaves disabled gives the focus back to the names.
TEST(GroupFormActions, ACompositionLeftOpenComesInBeforeTheCommandAsks)
{
    {
        GroupSut s({sj(QStringLiteral("毎月"))});
        PlaySequence(NoModel{}, s, ComposeThen("Z", ComposeThen::Cancel, 0, Answers({false})));
    }
    {
        GroupSut s({sj(QStringLiteral("毎月"))});
        PlaySequence(NoModel{}, s, Type(Way::Keys, "1"), ComposeThen("€", ComposeThen::Cancel, 0, Answers({false})));
    }
    {
        GroupSut s({sj(QStringLiteral("毎月"))});
        PlaySequence(NoModel{}, s, ComposeThen("€", ComposeThen::Regist), Type(Way::Keys, "A"));
    }
    {
        GroupSut s({});
        PlaySequence(NoModel{}, s, ComposeThen("・", ComposeThen::Close, 0, Answers({false})));
    }
}

// After an undo, a character refused (with its box) does not join what is
// typed next to the step before the one undone.
TEST(GroupFormActions, ARefusedKeyAfterAnUndoKeepsTheStepsApart)
{
    GroupSut s({});
    PlaySequence(NoModel{}, s, Type(Way::CtrlV, "東京"), Type(Way::Keys, "ガ"), EditCommand(EditCommand::UndoKey),
                 Type(Way::Keys, "€ガ"), EditCommand(EditCommand::UndoMenu));
}

// A showing of the window starts afresh: a name registered in an earlier
// one cannot be undone, by Esc, Ctrl+Z or the context menu, and the caret
// of the earlier showing is gone.
TEST(GroupFormActions, AShowingStartsAfresh)
{
    {
        GroupSut s({sj(QStringLiteral("毎月"))});
        PlaySequence(NoModel{}, s, Caret(Caret::End), Type(Way::Keys, "Q"), CloseBox(Answers({true})),
                     Keystroke(Qt::Key_Escape, Answers({false})));
    }
    {
        GroupSut s({sj(QStringLiteral("毎月"))});
        PlaySequence(NoModel{}, s, Type(Way::Keys, "1"), CloseBox(Answers({true})), EditCommand(EditCommand::UndoMenu));
    }
    {
        GroupSut s({});
        PlaySequence(NoModel{}, s, Type(Way::MenuPaste, "A"), Caret(Caret::Left), CloseBox(Answers({true})));
    }
}

// Dragged smaller than its layout, the window would hide its controls: it
// keeps its size, on every screen.
TEST(GroupFormActions, TheWindowCannotBeMadeSmallerThanItsControls)
{
    for (const QSize screen : CheckedScreens()) {
        GroupSut s({}, screen);
        PlaySequence(NoModel{}, s, Resize(Sizing::DragTopLeft, 100, 100), Resize(Sizing::DragCorner, 300, 200),
                     Resize(Sizing::Maximise, 0, 0), Resize(Sizing::Restore, 0, 0));
    }
}

// A caret moved before an undo ends the step: what is composed after the
// undo is undone on its own, not with what the undone step had joined.
TEST(GroupFormActions, ACaretMovedBeforeAnUndoKeepsWhatComesNextApart)
{
    GroupSut s({});
    PlaySequence(NoModel{}, s, Type(Way::Keys, "1ガ"), Keystroke(Qt::Key_Backspace), ClickRow(0, 0),
                 EditCommand(EditCommand::UndoKey), ComposeThen("月", ComposeThen::Cancel, 0, Answers({false, false})),
                 Keystroke(Qt::Key_Down), EditCommand(EditCommand::UndoKey));
}
