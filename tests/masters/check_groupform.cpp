// The group editor under long random sequences of a clerk's actions: text
// typed, composed and pasted into the name being edited, Enter, Tab,
// Shift+Tab, the arrows and the page keys, clicks on the names, 登録 and
// 取消 by click, mnemonic and key, Esc, the close box, each with its answers;
// the window is shown again after it closes, as the main window's group
// command does.
//
// A plain model holds what the user meant: the ten names as typed, the
// current row, the names as registered. What the user types is taken from
// the name's editor as the user sees it, into the row the model holds
// current. After every action the window must agree with the model: the
// editor stands on the current row and shows its name, the names equal the
// model, "changed" is set exactly when they differ from what is registered,
// Group.dat holds what was registered, byte for byte.
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "platform/screen.h"
#include "tests/masters/editorcheck.h"
#include "tests/support/testdir.h"

#include <algorithm>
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

std::string NamesBytes(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        AppendRecord(out, {n});
    return out;
}

std::vector<std::string> AsList(const GroupTable& names) { return {names.begin(), names.end()}; }

// ---------------------------------------------------------------------------
// What the user meant

struct Plan {
    std::vector<bool> answers; // for the questions of the action, in order
};

std::ostream& operator<<(std::ostream& os, const Plan& p) { return os << AnswersText(p.answers); }

struct Plain {
    GroupTable names;
    int cur = 0; // group #cur + 1
    GroupTable registered;

    bool modified() const { return names != registered; }
    void moveTo(int row) { cur = std::clamp(row, 0, kGroupCount - 1); }
};

// ---------------------------------------------------------------------------
// The window and the model together

struct NoModel {};

class GroupSut {
public:
    // `start`: the records of Group.dat (none: an empty file, as at the
    // first start; fewer than ten: a short file).
    explicit GroupSut(const std::vector<std::string>& start)
    {
        fileBytes = NamesBytes(start);
        WriteBytes(dir.data("Group"), fileBytes);
        for (std::size_t i = 0; i < start.size() && i < plain.registered.size(); ++i)
            plain.registered[i] = start[i];
        plain.names = plain.registered;
        // Created at program start, shown by the main window's group command.
        form = std::make_unique<TGroupForm>();
        // What the name's editor shows when 取消 is pressed, however it is
        // pressed (Esc undoes the last edit first).
        QObject::connect(form->CancelBitBtn, &QAbstractButton::pressed, form.get(),
                         [this] { shownAtCancel = editorValue(); });
        show();
    }
    ~GroupSut() { form.reset(); }

    void show()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        Require(QTest::qWaitForWindowActive(form.get()), "the editor did not become active");
    }

    TStrColGrid& grid() const { return form->GroupStrColGrid->model(); }
    QLineEdit* editor() const { return form->GroupStrColGrid->editor(); }
    bool focusInNames() const
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == form->GroupStrColGrid || f == editor());
    }
    std::string editorValue() const
    {
        std::string bytes;
        Require(sjis::tryFromUnicode(editor()->text(), bytes), "the name's editor holds text CP932 cannot hold");
        return bytes;
    }

    // What the user sees of the name being edited during an action, and
    // whether an edit of the user's went into it ...
    class Seen {
    public:
        explicit Seen(const GroupSut& s) : names(s.focusInNames()), value(s.editorValue())
        {
            if (names)
                edit_ = QObject::connect(s.editor(), &QLineEdit::textChanged, [this] { edited = true; });
        }
        ~Seen() { QObject::disconnect(edit_); }
        Seen(const Seen&) = delete;
        Seen& operator=(const Seen&) = delete;

        const bool names;
        std::string value;
        bool edited = false;

    private:
        QMetaObject::Connection edit_;
    };
    // ... and what the model takes from it: the editor's text when the user edited it.
    void follow(Seen& seen)
    {
        if (!seen.names)
            return;
        const std::string now = editorValue();
        if (now == seen.value && !seen.edited)
            return;
        seen.value = now;
        seen.edited = false;
        plain.names[std::size_t(plain.cur)] = now;
    }

    // ---- The editor's commands as the model sees them ----------------------
    enum class Cmd { Regist, Cancel, CloseBox };

    TColorBitBtn* button(Cmd c) const { return c == Cmd::Regist ? form->RegistBitBtn : form->CancelBitBtn; }
    Cmd commandOf(QAbstractButton* b) const
    {
        if (b == form->RegistBitBtn)
            return Cmd::Regist;
        if (b == form->CancelBitBtn)
            return Cmd::Cancel;
        throw std::runtime_error("an unknown button has the focus");
    }

    // Runs the command the way `press` presses it and updates the model.
    void command(Cmd c, const Plan& plan, const std::function<void()>& press)
    {
        messages.Begin(plan.answers);
        switch (c) {
        case Cmd::Regist: {
            if (!plain.modified()) {
                press();
                Require(messages.shown().empty(), "a disabled 登録 showed" + messages.ShownTexts());
                return;
            }
            press();
            expectOnlyQuestion(QStringLiteral("グループ名を登録します。いいですか？"));
            if (plan.answers.empty() || !plan.answers[0]) {
                Require(form->isVisible(), "the editor closed on いいえ");
                return;
            }
            register_();
            closed(mrOk);
            return;
        }
        case Cmd::Cancel: {
            shownAtCancel.reset();
            press();
            Require(shownAtCancel.has_value(), "取消 was not pressed");
            plain.names[std::size_t(plain.cur)] = *shownAtCancel;
            if (plain.modified()) {
                expectOnlyQuestion(QStringLiteral("入力したグループ名を全て取消します。いいですか？"));
                if (plan.answers.empty() || !plan.answers[0]) {
                    Require(form->isVisible(), "the editor closed on いいえ");
                    return;
                }
            } else {
                Require(messages.shown().empty(), "取消 without changes showed" + messages.ShownTexts());
            }
            plain.names = plain.registered;
            closed(mrCancel);
            return;
        }
        case Cmd::CloseBox: {
            press();
            if (plain.modified()) {
                expectOnlyQuestion(QStringLiteral("グループ名を登録せずに終了しようとしています。\r登録しますか？"));
                if (!plan.answers.empty() && plan.answers[0])
                    register_();
                else
                    plain.names = plain.registered;
            } else {
                Require(messages.shown().empty(), "closing without changes showed" + messages.ShownTexts());
            }
            closed(mrCancel);
            return;
        }
        }
    }
    void register_()
    {
        plain.registered = plain.names;
        fileBytes = NamesBytes(AsList(plain.registered));
    }
    // The window closed; the user shows it again with the group command.
    void closed(int result)
    {
        Require(!form->isVisible(), "the editor did not close");
        Require(form->result() == result, "the editor closed with result " + std::to_string(form->result()));
        show();
    }

    // ---- Messages -----------------------------------------------------------
    void expectOnlyQuestion(const QString& text) const { RequireOnlyMessage(messages, MessageKind::Question, text); }

    // ---- The invariants ------------------------------------------------------
    void check(const std::string& after) const
    {
        const auto fail = [&](const std::string& what) { throw std::runtime_error("after " + after + ": " + what); };
        if (!form->isVisible())
            fail("the editor is not open");
        if (!messages.Unanswered().empty())
            fail("a question nobody meant to answer: " + messages.Unanswered());
        const TStrColGrid& g = grid();
        const Plain& m = plain;
        if (g.RowCount() != kGroupCount + 1)
            fail("the list has " + std::to_string(g.RowCount() - 1) + " groups");
        for (int n = 1; n <= kGroupCount; ++n) {
            const std::string& meant = m.names[std::size_t(n - 1)];
            if (g.Cell(1, n) != meant || form->GroupName(n) != meant)
                fail("group #" + std::to_string(n) + " is named '" + Utf8(un(g.Cell(1, n))) + "', the user meant '" +
                     Utf8(un(meant)) + "'");
            if (g.Cell(0, n) != "#" + std::to_string(n))
                fail("row " + std::to_string(n) + " is titled '" + g.Cell(0, n) + "'");
        }
        if (g.Row() - 1 != m.cur || g.Col() != 1)
            fail("the current row is " + std::to_string(g.Row()) + ", the user is on " + std::to_string(m.cur + 1));
        // The name's editor stands on the current row and shows its name.
        TStrColGridView* view = form->GroupStrColGrid;
        if (!view->EditorVisible() || editor()->geometry() != view->cellRect(1, m.cur + 1))
            fail("the name's editor is not on row " + std::to_string(m.cur + 1));
        if (editorValue() != m.names[std::size_t(m.cur)])
            fail("the name's editor shows '" + Utf8(editor()->text()) + "', the row holds '" +
                 Utf8(un(m.names[std::size_t(m.cur)])) + "'");
        // Changed exactly when the names differ from what is registered.
        if (form->Modified() != m.modified())
            fail(std::string("Modified is ") + (form->Modified() ? "true" : "false"));
        if (form->RegistBitBtn->isEnabled() != m.modified())
            fail("登録 does not follow the change state");
        if (!form->CancelBitBtn->isEnabled())
            fail("取消 is disabled");
        // The file holds what was registered.
        if (ReadBytes(dir.data("Group")) != fileBytes)
            fail("Group.dat does not hold what was registered");
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    CheckerMessages messages;
    std::unique_ptr<TGroupForm> form;
    Plain plain;
    std::string fileBytes; // what Group.dat holds: as written at start, then as registered
    std::optional<std::string> shownAtCancel;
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

// Typed text, composed text or pasted text into whatever has the focus; the
// model takes the name's editor's text as the user then sees it.
struct Type : Command {
    TextWay way;
    std::string text;
    Type() : way(*rc::gen::element(TextWay::Typed, TextWay::Typed, TextWay::Composed, TextWay::Pasted)), text(*TypedText()) {}
    Type(TextWay w, std::string t) : way(w), text(std::move(t)) {}
    void run(const NoModel&, GroupSut& s) const override
    {
        GroupSut::Seen seen(s);
        s.messages.Begin({});
        BringIn(way, text, [&] { s.follow(seen); });
        // A character refused is told once the key has been dealt with.
        QCoreApplication::processEvents();
        s.follow(seen);
        s.check(describe());
    }
    std::string describe() const { return std::string(TextWayName(way)) + " \"" + text + "\""; }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget (no letters: those are Type).
struct Keystroke : Command {
    Qt::Key key;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab,
                                Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Home,
                                Qt::Key_Left, Qt::Key_Right)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) {}
    void run(const NoModel&, GroupSut& s) const override
    {
        auto* button = qobject_cast<TColorBitBtn*>(QApplication::focusWidget());
        GroupSut::Seen seen(s);
        s.messages.Begin({});
        const auto press = [&] { PressKey(key); };
        Plain& m = s.plain;
        if (key == Qt::Key_Escape) {
            // Esc presses 取消 (the name's editor first undoes its last edit).
            s.command(GroupSut::Cmd::Cancel, plan, press);
        } else if (button && (key == Qt::Key_Return || key == Qt::Key_Space)) {
            s.command(s.commandOf(button), plan, press);
        } else if (seen.names) {
            const int page = std::max(1, s.form->GroupStrColGrid->VisibleRowCount());
            press();
            switch (key) {
            case Qt::Key_Return: m.cur = (m.cur + 1) % kGroupCount; break;
            case Qt::Key_Up: m.moveTo(m.cur - 1); break;
            case Qt::Key_Down: m.moveTo(m.cur + 1); break;
            case Qt::Key_PageUp: m.moveTo(m.cur - page); break;
            case Qt::Key_PageDown: m.moveTo(m.cur + page); break;
            default: s.follow(seen); break;
            }
        } else {
            press();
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

// 登録 or 取消 clicked with the mouse, or pressed with its mnemonic while the
// focus stays where it is.
struct Press : Command {
    GroupSut::Cmd cmd;
    bool mnemonic;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(GroupSut::Cmd::Regist, GroupSut::Cmd::Cancel)), mnemonic(*rc::gen::arbitrary<bool>()),
          plan(*APlan())
    {
    }
    Press(GroupSut::Cmd c, bool m, Plan p = {}) : cmd(c), mnemonic(m), plan(std::move(p)) {}
    void run(const NoModel&, GroupSut& s) const override
    {
        TColorBitBtn* b = s.button(cmd);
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
    CloseBox() : plan(*APlan()) {}
    explicit CloseBox(Plan p) : plan(std::move(p)) {}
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

// A click on a name: on whatever lies there (the editor, on the current row).
struct ClickRow : Command {
    int row;
    ClickRow() : row(*rc::gen::inRange(0, kGroupCount)) {}
    explicit ClickRow(int r) : row(r) {}
    void run(const NoModel&, GroupSut& s) const override
    {
        s.messages.Begin({});
        ClickGridCell(s.form->GroupStrColGrid, 1, row + 1);
        s.plain.moveTo(row);
        s.check(describe());
    }
    std::string describe() const { return "click the name of group #" + std::to_string(row + 1); }
    void show(std::ostream& os) const override { os << describe(); }
};

// The names Group.dat starts with: none (an empty file, as at the first
// start), or some records with names or without.
std::vector<std::string> StartNames()
{
    static const std::vector<std::string> names = {"", "", sj(QStringLiteral("東京")), sj(QStringLiteral("月払い")),
                                                    "ABC", sj(QStringLiteral("ｵｵｻｶ"))};
    const int count = *rc::gen::element(0, 3, 10, 10, 10);
    std::vector<std::string> start;
    for (int i = 0; i < count; ++i)
        start.push_back(*rc::gen::elementOf(names));
    return start;
}

void PlayOneSequence()
{
    GroupSut sut(StartNames());
    sut.check("opening");
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(NoModel{}, rc::state::gen::execOneOfWithArgs<Type, Type, Type, Keystroke, Keystroke,
                                                                              Keystroke, Keystroke, Press, CloseBox,
                                                                              ClickRow, ClickRow>()));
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
    PlaySequence(NoModel{}, s, Type(TextWay::Composed, "b"));
}

// Group.dat with fewer than ten records (written by hand, or cut short):
// reading it again when the window closes keeps the editor on the group
// the user was on.
TEST(GroupFormActions, ReadingAShortFileAgainKeepsTheCurrentGroup)
{
    GroupSut s({"", sj(QStringLiteral("ｵｵｻｶ")), sj(QStringLiteral("月払い"))});
    PlaySequence(NoModel{}, s, ClickRow(3), CloseBox(Answers({false, false})));
}
