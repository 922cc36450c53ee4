// The customer editor under long random sequences of a clerk's actions:
// keys and text to the focused widget (in the middle of a field as well as
// at its end), the input method (also a composition left open), the
// clipboard and the fields' context menu, clicks on list rows, into fields,
// on buttons and group boxes, mnemonics, the drop-down by mouse, keys,
// type-ahead and wheel, a held navigation button, registering (also onto a
// Custom.dat that cannot be written), cancelling, deleting, the six sorts,
// the bank list, the ゆうちょ dialog, the CSV import and export, printing,
// the history, closing, and the window made taller or maximised on four
// screens.
//
// The model (customform_model.h) is told what the user did and computes
// what the window must show through the documented rules; it never reads
// the window. After every action the window must agree with it: the list
// and the current row, every field's text, caret and selection, the account
// type, the group boxes, where the focus is, the change state and the
// buttons, the boxes shown (each by its text) and the beeps, Custom.dat
// byte for byte, the bank code table and what it learnt, and a layout in
// which no control covers another or lies outside the window.
#include "tests/masters/customform_sut.h"

#include <rapidcheck/gtest.h>
#include <iostream>

using namespace kelbrin;
using namespace kelbrin::testing;
using namespace kelbrin::testing::customer;

namespace {

using Command = rc::state::Command<NoModel, CustomerSut>;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// ---------------------------------------------------------------------------
// What the actions are made of

// What a typing action types: letters of both cases, digits, half-width and
// full-width kana, the long-vowel marks, symbols, a space, a kanji, one
// character CP932 lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText({"A",  "z",  "k", "7", "0", "ｱ",  "ﾀﾞ", "ｰ",  "-",  "(",   ".",    "や", "ガ", "ー",
                       "１", "Ｂ", "€", "ﾖ", " ", "ッ", "ぱ", "漢", "ａ", "123", "ﾊﾟｰｸ", "当", "そ", "普"},
                      4);
}

rc::Gen<Plan> APlan()
{
    // Enough answers for any question the action may bring.
    const auto answers = rc::gen::container<std::vector<bool>>(3, rc::gen::arbitrary<bool>());
    // Up to two groups ticked for the group order.
    const auto groups =
        rc::gen::map(rc::gen::resize(2, rc::gen::container<std::vector<int>>(rc::gen::inRange(1, kGroupCount + 1))),
                     [](std::vector<int> g) {
                         g.resize(std::min<std::size_t>(g.size(), 2));
                         g.erase(std::unique(g.begin(), g.end()), g.end());
                         return g;
                     });
    return rc::gen::build<Plan>(
        rc::gen::set(&Plan::answers, answers), rc::gen::set(&Plan::sortOrder, rc::gen::inRange(0, 7)),
        rc::gen::set(&Plan::sortGroups, groups), rc::gen::set(&Plan::bankRow, rc::gen::inRange(-1, 4)),
        rc::gen::set(&Plan::viaSelect, rc::gen::arbitrary<bool>()),
        rc::gen::set(&Plan::yucho, rc::gen::inRange(0, int(YuchoCases().size()))),
        rc::gen::set(&Plan::csv, rc::gen::inRange(0, int(CsvCases))));
}

Plan Answers(std::vector<bool> a)
{
    Plan p;
    p.answers = std::move(a);
    return p;
}

// ---------------------------------------------------------------------------
// The actions

// Text into whatever has the focus: typed key by key, committed by the
// input method, or pasted (Ctrl+V, Shift+Insert, the context menu) from a
// clipboard holding it (a text of more than two bytes with a second line).
struct Type : Command {
    enum How { Keys, InputMethod, CtrlV, ShiftInsert, MenuPaste } how;
    std::string text;
    Type()
        : how(*rc::gen::element(Keys, Keys, Keys, InputMethod, CtrlV, ShiftInsert, MenuPaste)), text(*TypedText()) { }
    Type(How h, std::string t) : how(h), text(std::move(t)) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        s.confirmComposition();
        CustomerModel& m = s.m;
        const int col = m.focus;
        const QString t = Q(text);
        switch (how) {
        case Keys:
            if (IsList(col)) {
                // Type-ahead in the drop-down list: each key that finds an
                // item chooses it, and the record takes each choice (an
                // account type changed and changed back still marks 変更).
                for (const QChar c : t) {
                    TypeAhead(c);
                    m.dropDown(col).typeAhead(c);
                    m.storeList(col);
                }
            } else {
                TypeKeys(t);
                if (IsEdit(col)) {
                    QStringList warnings;
                    m.edit(col, [&](FieldModel& f) { warnings = f.type(t); });
                    m.expectWarnings(warnings);
                }
            }
            break;
        case InputMethod:
            if (IsEdit(col) && m.field(col).rules.inputMethod) {
                OpenComposition(t);
                CommitComposition(t);
                QStringList warnings;
                m.edit(col, [&](FieldModel& f) { warnings = f.compose(t); });
                m.expectWarnings(warnings);
            }
            break;
        case CtrlV:
        case ShiftInsert:
        case MenuPaste: {
            const QString clip = t + (text.size() > 2 ? QStringLiteral("\nSECOND") : QString());
            QApplication::clipboard()->setText(clip);
            m.clipboard = clip;
            if (how == MenuPaste) {
                if (!IsEdit(col))
                    break;
                ChooseFromContextMenu(s.fieldOf(col), MenuItem::Paste);
            } else {
                PressKey(how == CtrlV ? Qt::Key_V : Qt::Key_Insert,
                         how == CtrlV ? Qt::ControlModifier : Qt::ShiftModifier);
            }
            if (IsEdit(col)) {
                QStringList warnings;
                m.edit(col, [&](FieldModel& f) { warnings = f.paste(clip); });
                m.expectWarnings(warnings);
            }
            break;
        }
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"type", "compose", "paste (Ctrl+V)", "paste (Shift+Insert)", "paste (menu)"};
        return std::string(names[how]) + " \"" + text + "\"";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget (no letters: those are Type).
struct Keystroke : Command {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Plan plan;
    Keystroke() : Keystroke(AKey()) { }
    static Keystroke AKey()
    {
        static const std::vector<std::pair<Qt::Key, int>> keys{{Qt::Key_Return, 0},
                                                               {Qt::Key_Return, 0},
                                                               {Qt::Key_Tab, 0},
                                                               {Qt::Key_Tab, 0},
                                                               {Qt::Key_Backtab, 0},
                                                               {Qt::Key_Escape, 0},
                                                               {Qt::Key_Up, 0},
                                                               {Qt::Key_Down, 0},
                                                               {Qt::Key_Down, 0},
                                                               {Qt::Key_PageUp, 0},
                                                               {Qt::Key_PageDown, 0},
                                                               {Qt::Key_Backspace, 0},
                                                               {Qt::Key_Backspace, 0},
                                                               {Qt::Key_Delete, 0},
                                                               {Qt::Key_Space, 0},
                                                               {Qt::Key_Home, 0},
                                                               {Qt::Key_End, 0},
                                                               {Qt::Key_Left, 0},
                                                               {Qt::Key_Left, 0},
                                                               {Qt::Key_Right, 0},
                                                               {Qt::Key_Home, Qt::ShiftModifier},
                                                               {Qt::Key_End, Qt::ShiftModifier},
                                                               {Qt::Key_Left, Qt::ShiftModifier},
                                                               {Qt::Key_Right, Qt::ShiftModifier},
                                                               {Qt::Key_A, Qt::ControlModifier},
                                                               {Qt::Key_Z, Qt::ControlModifier},
                                                               {Qt::Key_X, Qt::ControlModifier},
                                                               {Qt::Key_Home, Qt::ControlModifier},
                                                               {Qt::Key_End, Qt::ControlModifier}};
        const auto k = *rc::gen::elementOf(keys);
        return Keystroke(k.first, Qt::KeyboardModifiers(k.second), *APlan());
    }
    Keystroke(Qt::Key k, Qt::KeyboardModifiers m = {}, Plan p = {}) : key(k), mods(m), plan(std::move(p)) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin(plan.answers);
        s.confirmComposition();
        CustomerModel& m = s.m;
        const int at = m.focus;
        const bool shift = mods & Qt::ShiftModifier;
        const bool ctrl = mods & Qt::ControlModifier;
        const auto press = [&] { PressKey(key, mods); };
        if (IsButton(at)) {
            const Cmd c = ButtonOf(at);
            if (!mods && (key == Qt::Key_Return || key == Qt::Key_Space)) {
                s.command(c, plan, Way::Keyboard, press);
            } else {
                press();
                if (key == Qt::Key_Tab || ((key == Qt::Key_Right || key == Qt::Key_Down) && !ctrl))
                    m.tab(true);
                else if (key == Qt::Key_Backtab || ((key == Qt::Key_Left || key == Qt::Key_Up) && !ctrl))
                    m.tab(false);
            }
        } else if (at == kList) {
            const int page = std::max(1, s.form->CustomStrColGrid->VisibleRowCount());
            press();
            switch (key) {
            case Qt::Key_Up:
                m.moveTo(m.cur - 1);
                break;
            case Qt::Key_Down:
                if (m.cur == m.last() && !Empty(m.rows.back()))
                    m.addRow();
                else
                    m.moveTo(m.cur + 1);
                break;
            // A page is the rows the user sees in view.
            case Qt::Key_PageUp:
                m.moveTo(m.cur - page);
                break;
            case Qt::Key_PageDown:
                m.moveTo(m.cur + page);
                break;
            case Qt::Key_Home:
                if (ctrl)
                    m.moveTo(0);
                break;
            case Qt::Key_End:
                if (ctrl)
                    m.moveTo(m.last());
                break;
            case Qt::Key_Tab:
                m.tab(true);
                break;
            case Qt::Key_Backtab:
                m.tab(false);
                break;
            default:
                break;
            }
        } else if (IsBox(at)) {
            press();
            if (!mods && (key == Qt::Key_Space || key == Qt::Key_Return))
                m.store(at, m.row()[std::size_t(at)] == "1" ? "" : "1");
            else if (key == Qt::Key_Tab || ((key == Qt::Key_Right || key == Qt::Key_Down) && !ctrl))
                m.tab(true);
            else if (key == Qt::Key_Backtab || ((key == Qt::Key_Left || key == Qt::Key_Up) && !ctrl))
                m.tab(false);
        } else if (IsList(at)) {
            press();
            // Space opens the drop-down list: the user closes it again with
            // Esc, and the editor's window is active again.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                QTest::keyClick(popup, Qt::Key_Escape);
                Require(Activate(s.form.get()), "the editor did not become active again");
            }
            DropDownModel& t = m.dropDown(at);
            switch (key) {
            case Qt::Key_Return:
                m.tab(true);
                break;
            case Qt::Key_Tab:
                m.tab(true);
                break;
            case Qt::Key_Backtab:
                m.tab(false);
                break;
            case Qt::Key_Escape:
                t.escape();
                break;
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                t.up();
                break;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                t.down();
                break;
            case Qt::Key_Home:
                t.home();
                break;
            case Qt::Key_End:
                t.end();
                break;
            default:
                break;
            }
            m.storeList(at);
        } else if (IsEdit(at)) {
            press();
            FieldModel& f = m.field(at);
            switch (key) {
            case Qt::Key_Return:
                if (at == ufSeikyuu)
                    m.focusTo(m.nextEnabled() ? ButtonPlace(Cmd::Next) : int(ufCustomNo), false);
                else
                    m.tab(true);
                break;
            case Qt::Key_Tab:
                m.tab(true);
                break;
            case Qt::Key_Backtab:
                m.tab(false);
                break;
            case Qt::Key_Escape:
                m.edit(at, [](FieldModel& x) { x.escape(); });
                break;
            case Qt::Key_Backspace:
                m.edit(at, [](FieldModel& x) { x.backspace(); });
                break;
            case Qt::Key_Delete:
                m.edit(at, [](FieldModel& x) { x.del(); });
                break;
            case Qt::Key_Space: {
                QStringList warnings;
                m.edit(at, [&](FieldModel& x) { warnings = x.type(QStringLiteral(" ")); });
                break;
            }
            case Qt::Key_Home:
                if (!ctrl)
                    f.home(shift);
                break;
            case Qt::Key_End:
                if (!ctrl)
                    f.end(shift);
                break;
            case Qt::Key_Left:
                f.left(shift);
                break;
            case Qt::Key_Right:
                f.right(shift);
                break;
            case Qt::Key_A:
                f.selectAll();
                break;
            case Qt::Key_Z:
                m.edit(at, [](FieldModel& x) { x.undo(); });
                break;
            case Qt::Key_X: {
                QString taken;
                m.edit(at, [&](FieldModel& x) { taken = x.cut(); });
                if (!taken.isEmpty())
                    m.clipboard = taken;
                break;
            }
            default:
                break;
            }
        } else {
            press();
        }
        m.settleFocus();
        s.check(describe());
    }
    std::string describe() const
    {
        std::string out = "key " + QKeySequence(QKeyCombination(mods, key)).toString().toStdString();
        if (key == Qt::Key_Return || key == Qt::Key_Space) {
            std::ostringstream o;
            o << " (if on a button: answers";
            for (bool a : plan.answers)
                o << (a ? " はい" : " いいえ");
            o << ")";
            out += o.str();
        }
        return out;
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// An item of the focused field's context menu: 元に戻す, 切り取り, 削除
// (貼り付け is among the ways of Type).
struct Menu : Command {
    MenuItem item;
    Menu() : item(*rc::gen::element(MenuItem::Undo, MenuItem::Cut, MenuItem::Delete)) { }
    explicit Menu(MenuItem i) : item(i) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        s.confirmComposition();
        CustomerModel& m = s.m;
        if (IsEdit(m.focus)) {
            ChooseFromContextMenu(s.fieldOf(m.focus), item);
            m.edit(m.focus, [&](FieldModel& f) {
                switch (item) {
                case MenuItem::Undo:
                    f.undo();
                    break;
                case MenuItem::Cut:
                    if (f.hasSelection())
                        m.clipboard = f.cut();
                    break;
                case MenuItem::Delete:
                    f.deleteSelection();
                    break;
                case MenuItem::Paste:
                    break;
                }
            });
        }
        s.check(describe());
    }
    std::string describe() const { return std::string("context menu ") + MenuItemName(item); }
    void show(std::ostream& os) const override { os << describe(); }
};

// A composition of the input method opened in the focused field and left
// open: what the user does next commits it (a command, a click elsewhere,
// the close box) or the user confirms it before typing on.
struct OpenCompose : Command {
    std::string text;
    OpenCompose() : text(*rc::gen::elementOf(std::vector<std::string>{"やま", "ｶﾞ", "ー", "€", "ｱｲｳｴｵｱｲｳｴｵｱｲｳｴｵ"})) { }
    explicit OpenCompose(std::string t) : text(std::move(t)) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        CustomerModel& m = s.m;
        if (IsEdit(m.focus) && m.field(m.focus).rules.inputMethod && m.field(m.focus).composing.isEmpty()) {
            OpenComposition(Q(text));
            m.edit(m.focus, [&](FieldModel& f) { f.startComposing(Q(text)); });
        }
        s.check(describe());
    }
    std::string describe() const { return "compose \"" + text + "\" and leave it open"; }
    void show(std::ostream& os) const override { os << describe(); }
};

// A command button clicked with the mouse, or pressed with its mnemonic
// while the focus stays where it is.
struct Press : Command {
    Cmd cmd;
    bool mnemonic;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(Cmd::First, Cmd::Prior, Cmd::Next, Cmd::Next, Cmd::Next, Cmd::Last, Cmd::Regist,
                                Cmd::Regist, Cmd::Cancel, Cmd::Delete, Cmd::Close, Cmd::Sort, Cmd::BankList,
                                Cmd::CsvImport, Cmd::Yucho, Cmd::Print, Cmd::CsvExport, Cmd::History, Cmd::CheckClear)),
          mnemonic(*rc::gen::arbitrary<bool>()), plan(*APlan())
    {
    }
    Press(Cmd c, bool m, Plan p = {}) : cmd(c), mnemonic(m), plan(std::move(p)) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin(plan.answers);
        TColorBitBtn* b = s.button(cmd);
        const auto press = [&] {
            if (mnemonic)
                PressMnemonic(b);
            else
                QTest::mouseClick(b, Qt::LeftButton);
        };
        s.command(cmd, plan, mnemonic ? Way::Mnemonic : Way::Click, press);
        s.check(describe());
    }
    std::string describe() const
    {
        return std::string(mnemonic ? "mnemonic " : "click ") + CmdName(cmd) + PlanText(cmd, plan);
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window's close box.
struct CloseBox : Command {
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        s.command(Cmd::Close, {}, Way::Mnemonic, [&] { s.form->close(); });
        s.check("the close box");
    }
    void show(std::ostream& os) const override { os << "close box"; }
};

// Next or Prior held down with the mouse for some repetitions.
struct Hold : Command {
    bool next;
    int ticks;
    Hold() : next(*rc::gen::arbitrary<bool>()), ticks(*rc::gen::inRange(1, 6)) { }
    Hold(bool n, int t) : next(n), ticks(t) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        CustomerModel& m = s.m;
        const Cmd c = next ? Cmd::Next : Cmd::Prior;
        TColorBitBtn* b = s.button(c);
        if (m.enabled(c)) {
            m.focusTo(ButtonPlace(c), true);
            const auto step = [&] {
                if (next)
                    m.next();
                else
                    m.moveTo(m.cur - 1);
            };
            HoldRepeating(
                b, ticks, [&] { return next ? m.nextEnabled() : m.firstEnabled(); }, step);
            m.focusSelected(ufCustomNo);
        } else {
            QTest::mouseClick(b, Qt::LeftButton);
        }
        s.check(describe());
    }
    std::string describe() const
    {
        return std::string("hold ") + (next ? "次" : "前") + " for " + std::to_string(ticks) + " ticks";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click on a row of the list that is in view.
struct ClickRow : Command {
    int pick;
    ClickRow() : pick(*rc::gen::inRange(0, 12)) { }
    explicit ClickRow(int p) : pick(p) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TStrColGridView* view = s.form->CustomStrColGrid;
        // The user sees which rows are in view.
        const int top = view->TopRow();
        const int visible = std::min(view->VisibleRowCount(), s.grid().RowCount() - top);
        const int row = top + pick % std::max(1, visible);
        const QRect cell = view->cellRect(1, row);
        if (!cell.isEmpty()) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            s.m.focusTo(kList, true);
            s.m.moveTo(row - 1);
        }
        s.check(describe() + " (row " + std::to_string(row) + ")");
    }
    std::string describe() const { return "click list row in view #" + std::to_string(pick); }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click into a field before one of its characters (the left button; or
// the middle one, which pastes the desktop's selection where it has one).
struct ClickField : Command {
    int col;
    int pick;
    bool middle;
    ClickField()
        : col(*rc::gen::element(int(ufCustomNo), int(ufAccountName), int(ufBank), int(ufBankCode), int(ufShiten),
                                int(ufShitenCode), int(ufAccount), int(ufSeikyuu), int(ufStopNote), int(ufMonths),
                                int(ufCarry))),
          pick(*rc::gen::inRange(0, 40)), middle(*rc::gen::element(false, false, false, true))
    {
    }
    ClickField(int c, int p = 0, bool m = false) : col(c), pick(p), middle(m) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        CustomerModel& m = s.m;
        // A click into the text being composed: the user confirms it first.
        if (m.focus == col)
            s.confirmComposition();
        // Where the user points: a place the caret can stand at in the text
        // the field shows.
        const FieldModel& shown = m.field(col);
        int pos = pick % (int(shown.text.size()) + 1);
        while (!shown.caretPlace(pos))
            --pos;
        TEditEx* e = s.fieldOf(col);
        ClickIntoText(e, pos, middle ? Qt::MiddleButton : Qt::LeftButton);
        m.focusTo(col, true);
        m.field(col).clickAt(pos);
        if (middle && QApplication::clipboard()->supportsSelection()) {
            QStringList warnings;
            const QString selection = QApplication::clipboard()->text(QClipboard::Selection);
            m.edit(col, [&](FieldModel& f) { warnings = f.paste(selection); });
            m.expectWarnings(warnings);
        }
        s.check(describe());
    }
    std::string describe() const
    {
        return std::string(middle ? "middle-click" : "click") + " into field of column " + std::to_string(col) +
               " at place " + std::to_string(pick);
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A group box clicked, or (n = kGroupCount) the box 停止.
struct ClickBox : Command {
    int n;
    ClickBox() : n(*rc::gen::inRange(0, kGroupCount + 1)) { }
    explicit ClickBox(int k) : n(k) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        const int place = n == kGroupCount ? int(ufStop) : ufGroup1 + n;
        QWidget* b = s.boxOf(place);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        CustomerModel& m = s.m;
        m.focusTo(place, true);
        m.store(place, m.row()[std::size_t(place)] == "1" ? "" : "1");
        s.check(describe());
    }
    std::string describe() const
    {
        return n == kGroupCount ? std::string("click 停止") : "click group box #" + std::to_string(n + 1);
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// An account type chosen from the drop-down: the list opened with a click
// or, while the list has the focus, with F4 or Alt+Down; the item clicked or
// reached with the arrows and Enter; or the list closed again with Esc.
struct Choose : Command {
    int place; // ufShubetsu or ufShinki
    int item;  // -1: Esc
    int way;   // 0 click, 1 F4, 2 Alt+Down
    Choose()
        : place(*rc::gen::element(int(ufShubetsu), int(ufShubetsu), int(ufShinki))), item(*rc::gen::inRange(-1, 5)),
          way(*rc::gen::inRange(0, 3))
    {
    }
    Choose(int p, int i, int w) : place(p), item(i), way(w) { }
    Choose(int i, int w) : Choose(ufShubetsu, i, w) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        CustomerModel& m = s.m;
        TComboBoxEx* box = s.listOf(place);
        const int pick = item < int(m.dropDown(place).items.size()) ? item : int(m.dropDown(place).items.size()) - 1;
        const bool mouse = way == 0 || m.focus != place;
        QAbstractItemView* list = OpenDropDown(box, mouse      ? DropDownWay::Click
                                                    : way == 1 ? DropDownWay::F4
                                                               : DropDownWay::AltDown);
        if (mouse)
            m.focusTo(place, true);
        PickInOpenList(list, pick, mouse);
        if (pick >= 0)
            m.dropDown(place).choose(pick);
        Require(Activate(s.form.get()), "the editor did not become active again");
        m.storeList(place);
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* ways[] = {"click", "F4", "Alt+Down"};
        return std::string("drop-down ") + (place == ufShinki ? "新規区分" : "預金種目") + " by " + ways[way] +
               (item < 0 ? ", closed with Esc" : ", item #" + std::to_string(item));
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The mouse wheel turned over the account type.
struct Wheel : Command {
    bool up;
    int place; // ufShubetsu or ufShinki
    Wheel() : up(*rc::gen::arbitrary<bool>()), place(*rc::gen::element(int(ufShubetsu), int(ufShinki))) { }
    explicit Wheel(bool u, int p = ufShubetsu) : up(u), place(p) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TurnWheel(s.listOf(place), up);
        CustomerModel& m = s.m;
        // The wheel changes the choice only while the list has the focus.
        if (m.focus == place) {
            if (up)
                m.dropDown(place).up();
            else
                m.dropDown(place).down();
            m.storeList(place);
        }
        s.check(describe());
    }
    std::string describe() const
    {
        return std::string("wheel ") + (up ? "up" : "down") + " over " + (place == ufShinki ? "新規区分" : "預金種目");
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window made taller (by part of what the screen has), maximised (a
// second time: back), or brought back to its first height.
struct Resize : Command {
    int how; // 0 taller, 1 the maximise box, 2 back
    int part;
    Resize() : how(*rc::gen::inRange(0, 3)), part(*rc::gen::inRange(1, 5)) { }
    Resize(int h, int p = 4) : how(h), part(p) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TCustomForm* w = s.form.get();
        switch (how) {
        case 0: {
            const int room = std::max(0, ScreenSize().height() - s.designHeight_ - 40);
            SizeWindow(w, Sizing::DragCorner, QSize(w->width(), s.designHeight_ + room * part / 4));
            break;
        }
        case 1:
            SizeWindow(w, Sizing::Maximise);
            break;
        case 2:
            if (w->windowState() & Qt::WindowMaximized)
                SizeWindow(w, Sizing::Restore);
            SizeWindow(w, Sizing::DragCorner, QSize(w->width(), s.designHeight_));
            break;
        }
        s.check(describe() + " (" + std::to_string(w->width()) + "x" + std::to_string(w->height()) + ")");
    }
    std::string describe() const
    {
        return how == 0   ? "the window made taller by " + std::to_string(part) + "/4 of the room"
               : how == 1 ? "the maximise box"
                          : "the window back to its height";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// Custom.dat replaced by a directory (a disk problem), or given back.
struct BlockFile : Command {
    bool block;
    BlockFile() : block(*rc::gen::arbitrary<bool>()) { }
    explicit BlockFile(bool b) : block(b) { }
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        if (block && !s.m.fileBlocked)
            s.blockFile();
        else if (!block && s.m.fileBlocked)
            s.unblockFile();
        s.check(describe());
    }
    std::string describe() const { return block ? "Custom.dat made a directory" : "Custom.dat given back"; }
    void show(std::ostream& os) const override { os << describe(); }
};

Start AStart()
{
    Start start;
    const int count = *rc::gen::element(0, 1, 2, 3, 4, 32);
    for (int i = 1; i <= count; ++i)
        start.customers.push_back(Customer(i, "K" + std::to_string(count - i)));
    start.screen = *rc::gen::inRange(0, 4);
    start.emptyBankTable = *rc::gen::element(false, false, false, true);
    return start;
}

void PlayOneSequence()
{
    const Start start = AStart();
    CustomerSut sut(start);
    sut.check("opening");
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(
            NoModel{}, rc::state::gen::execOneOfWithArgs<Type, Type, Type, Keystroke, Keystroke, Keystroke, Keystroke,
                                                         Menu, OpenCompose, Press, Press, Press, Press, CloseBox, Hold,
                                                         ClickRow, ClickRow, ClickField, ClickField, ClickField,
                                                         ClickBox, Choose, Wheel, Resize, BlockFile>()));
    RunSequence(commands, NoModel{}, sut);
    sut.endProgram();
}

} // namespace

TEST(CustomFormActions, RandomSequencesKeepWhatTheUserMeant)
{
    CheckActionSequences("CustomFormActions", PlayOneSequence, 120, 20261215);
}

// ---------------------------------------------------------------------------
// Sequences the checker found, kept as they were shortened.

namespace {

Start Three()
{
    Start s;
    s.customers = {Customer(1, "K2"), Customer(2, "K1"), Customer(3, "K0")};
    return s;
}

} // namespace

// The entry row dropped by 登録 (answered いいえ) or by 先頭: the input area
// shows the row that is current, so what is typed next goes where the user
// sees it.
TEST(CustomFormActions, TheEntryRowDroppedLeavesTheInputAreaOnTheCurrentRow)
{
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Type(Type::Keys, "や"), ClickRow(0), Press(Cmd::Next, false),
                     Press(Cmd::Regist, false, Answers({false, false, false})), ClickField(ufAccountName),
                     Type(Type::Keys, "XYZ"));
    }
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Type(Type::CtrlV, "ﾀﾞ"), ClickField(ufAccountName), Press(Cmd::Next, false),
                     Press(Cmd::First, false), Type(Type::Keys, "XYZ"));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(Cmd::Last, false), ClickField(ufSeikyuu), Type(Type::Keys, "5"),
                     Press(Cmd::Next, false), Press(Cmd::Regist, false, Answers({true})), ClickField(ufAccountName),
                     Type(Type::Keys, "XYZ"), Press(Cmd::Regist, false, Answers({true})));
    }
}

// An account type chosen with the keyboard, or a field typed into, and then
// a command by its mnemonic or the close box: the change counts, and closing
// asks.
TEST(CustomFormActions, AChangeJustBeforeACommandCounts)
{
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Keystroke(Qt::Key_Tab), Keystroke(Qt::Key_Tab), Keystroke(Qt::Key_Tab),
                     Keystroke(Qt::Key_Tab), Keystroke(Qt::Key_Tab), Keystroke(Qt::Key_Tab), Choose(0, 1), CloseBox());
    }
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Choose(0, 0), Press(Cmd::Close, true));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufAccountName), Type(Type::Keys, "Q"), Press(Cmd::Next, true),
                     Press(Cmd::Close, true));
    }
}

// The empty entry row left upward, with the mouse or with Up in the list:
// the row goes and 最終 is disabled on the row that is now the last.
TEST(CustomFormActions, LeavingTheEntryRowUpwardDisablesLast)
{
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(Cmd::Last, false), Press(Cmd::Next, false), ClickRow(2));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(Cmd::Last, false), Press(Cmd::Next, false), ClickRow(3),
                     Keystroke(Qt::Key_Up));
    }
}
// The window made taller or maximised on each screen: the input area and
// every button move down with the bottom edge (履歴 among them), the list
// takes the height, nothing covers anything.
TEST(CustomFormActions, TallerOrMaximisedEveryControlKeepsItsPlace)
{
    for (int screen = 0; screen < 4; ++screen) {
        Start start = Three();
        start.screen = screen;
        CustomerSut s(start);
        PlaySequence(NoModel{}, s, Resize(0, 1), Resize(0, 4), Resize(1), Resize(1), Resize(1), Resize(2));
    }
}

// The wheel over the account type while another field has the focus
// changes nothing; with the focus it steps through the types.
TEST(CustomFormActions, TheWheelChangesTheAccountTypeOnlyWithTheFocus)
{
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Wheel(false));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Wheel(true), Wheel(false), Choose(2, 0), Wheel(false), Wheel(true), Wheel(true),
                     ClickField(ufAccount), Wheel(false));
    }
}

// However the focus comes back to 顧客番号 after a move (a mnemonic while it
// has the focus, a click, a held button), its text is selected.
TEST(CustomFormActions, AfterAMoveTheCustomerNumberIsSelectedByEveryPath)
{
    {
        Start start;
        for (int i = 1; i <= 32; ++i)
            start.customers.push_back(Customer(i, "K" + std::to_string(32 - i)));
        CustomerSut s(start);
        PlaySequence(NoModel{}, s, Press(Cmd::Next, true));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(Cmd::Next, true), Press(Cmd::Prior, true), Press(Cmd::Last, true),
                     Type(Type::Keys, "9"), Press(Cmd::First, true));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(Cmd::Next, false), Hold(false, 1));
    }
}

// After 登録 and after 取消 the focus is back in the input area, where
// Enter goes on to the next field (not on a button that asks to delete).
TEST(CustomFormActions, AfterRegisteringOrCancellingTheUserGoesOnInTheInputArea)
{
    {
        Start start;
        for (int i = 1; i <= 32; ++i)
            start.customers.push_back(Customer(i, "K" + std::to_string(32 - i)));
        CustomerSut s(start);
        PlaySequence(NoModel{}, s, ClickBox(0), Press(Cmd::Regist, false, Answers({true})), Keystroke(Qt::Key_Return));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Type(Type::ShiftInsert, "ぱ"), Press(Cmd::Cancel, false, Answers({true})),
                     Keystroke(Qt::Key_Return));
    }
}

// With a bank table without entries, 選択 on its one empty row chooses
// nothing: the customer's bank fields stay.
TEST(CustomFormActions, TheEmptyRowOfTheBankListChoosesNothing)
{
    Start start = Three();
    start.emptyBankTable = true;
    CustomerSut s(start);
    Plan enter;
    enter.viaSelect = false;
    PlaySequence(NoModel{}, s, Press(Cmd::BankList, false, enter), Press(Cmd::BankList, true, Plan{}));
}

// Every ゆうちょ case, with はい and with いいえ to the question of a check
// digit that disagrees: the fields filled only for an account taken.
TEST(CustomFormActions, EveryYuchoCaseWithEitherAnswer)
{
    CustomerSut s(Three());
    for (int i = 0; i < int(YuchoCases().size()); ++i) {
        for (bool yes : {false, true}) {
            Plan p = Answers({yes});
            p.yucho = i;
            PlaySequence(NoModel{}, s, Press(Cmd::Yucho, yes, p));
        }
    }
}

// Tab from a control that takes the focus by a click only (a group box,
// 一覧) goes on to the next stop after its place.
TEST(CustomFormActions, TabFromAGroupBoxOrTheBankListGoesOnFromItsPlace)
{
    Plan cancel;
    cancel.bankRow = -1;
    CustomerSut s(Three());
    PlaySequence(NoModel{}, s, ClickBox(0), Keystroke(Qt::Key_Right, Qt::ShiftModifier), ClickBox(3),
                 Keystroke(Qt::Key_Backtab), Press(Cmd::BankList, false, cancel), Keystroke(Qt::Key_Tab));
}

// A paste is undone on its own: the typing before it stays.
TEST(CustomFormActions, APasteIsUndoneOnItsOwn)
{
    CustomerSut s;
    PlaySequence(NoModel{}, s, Type(Type::Keys, "１"), Type(Type::CtrlV, "や"), Menu(MenuItem::Undo),
                 Type(Type::ShiftInsert, "ﾊﾟｰｸ"), Type(Type::Keys, "A"), Keystroke(Qt::Key_Z, Qt::ControlModifier),
                 Keystroke(Qt::Key_Escape));
}

// A composition of the input method still open when the user moves on
// (another field clicked, a command by its mnemonic, the close box) is
// committed into the record it was typed in.
TEST(CustomFormActions, AnOpenCompositionBelongsToTheRecordItWasTypedIn)
{
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, ClickField(ufAccountName), OpenCompose("ー"), ClickField(ufShitenCode));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufBank), OpenCompose("やま"), Press(Cmd::Next, true));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufShiten), OpenCompose("ｶﾞ"), CloseBox());
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufAccountName), OpenCompose("€"), ClickRow(2));
    }
    // The editor destroyed with the composition still open (the program
    // ends): it is committed while the editor still stands.
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufAccountName), OpenCompose("ｶﾞ"));
        s.endProgram();
    }
    // The change disables 印刷: nothing is printed, by a click or by the
    // mnemonic.
    for (const bool mnemonic : {false, true}) {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufBank), OpenCompose("ー"), Press(Cmd::Print, mnemonic));
    }
}

// A composition the field refuses (a character CP932 lacks) ends the undo
// step: what is typed after it is undone on its own, not together with what
// the composition replaced or what was composed before it.
TEST(CustomFormActions, ARefusedCompositionEndsTheUndoStep)
{
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Keystroke(Qt::Key_Return), OpenCompose("€"), Type(Type::Keys, "0"),
                     Menu(MenuItem::Undo));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufAccountName, 0), OpenCompose("ｶﾞ"), Type(Type::InputMethod, "漢€"),
                     Type(Type::Keys, "k"), Menu(MenuItem::Undo));
    }
}

// Esc in the account type brings back the item it had when it got the
// focus, also after a command in between (a mnemonic, the close box, one
// that opens a window) counted the choice as a change.
TEST(CustomFormActions, EscInTheAccountTypeBringsBackTheItemItHadWhenEntered)
{
    Plan cancel;
    cancel.bankRow = -1;
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Choose(1, 0), CloseBox(), Keystroke(Qt::Key_Escape));
    }
    {
        CustomerSut s;
        PlaySequence(NoModel{}, s, Choose(1, 0), Press(Cmd::BankList, true, cancel), Keystroke(Qt::Key_Escape),
                     Keystroke(Qt::Key_Escape));
    }
}

// A composition begun over a selection and refused when it commits (a
// character CP932 lacks), committed by the user or by a click elsewhere:
// the field keeps the text that was selected, selected again.
TEST(CustomFormActions, ARefusedCompositionKeepsTheSelectionItReplaced)
{
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Keystroke(Qt::Key_Tab), Type(Type::InputMethod, "€"), Type(Type::Keys, "A"),
                     Keystroke(Qt::Key_Z, Qt::ControlModifier));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Keystroke(Qt::Key_Tab), OpenCompose("€"), ClickBox(0));
    }
}

// Type-ahead in the account type that passes over another item (そ: その他)
// on its way back to the one the record had (当: 当座) changed the account
// and marks the customer 変更, as any change of the account does.
TEST(CustomFormActions, TypeAheadThroughAnotherAccountTypeMarksTheChange)
{
    CustomerSut s(Three());
    PlaySequence(NoModel{}, s, ClickRow(1), Choose(ufShubetsu, -1, 0), Type(Type::Keys, "そー当"));
}
