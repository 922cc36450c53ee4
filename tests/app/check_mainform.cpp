// The main window under long random sequences of a clerk's actions: amounts
// typed, composed and pasted into the detail grid and the input assistant,
// the keys of the grid and its editor, clicks on rows and cells, the
// assistant's navigation (also held down), the month and the day typed and
// stepped with their arrows (also held), mnemonics and menu items, the
// extraction, saving into a slot and opening from one with their dialogs and
// questions, and closing the window with each answer.
//
// A plain model (mainform_model.h) holds what the user meant: the amounts as
// typed (taken from the field the user types in, as the user sees it), the
// current row, the date, what was last saved or opened, the slots. After
// every action the window must agree with it: the grid holds the model's
// rows (so nothing typed reached another row), the totals and the row
// colours follow the committed amounts, "changed" (the flags, 変更) is set
// exactly when the set differs from what was last saved or opened (an
// extracted set counts as changed until it is saved), the assistant shows
// the current row, and the slot files hold the model byte for byte.
#include "app/application.h"
#include "app/mainform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "controls/strcolgridview.h"
#include "foundation/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/app/apptest.h"
#include "tests/app/mainform_model.h"
#include "tests/support/actioncheck.h"
#include "tests/support/checkeractions.h"
#include "tests/support/checkersupport.h"
#include "tests/support/testdir.h"
#include "workspace/inputform.h"
#include "workspace/openform.h"
#include "workspace/saveform.h"
#include "workspace/selectform.h"
#include "workspace/set/saveslots.h"

#include <QAction>
#include <QFileInfo>
#include <QRadioButton>

#include <rapidcheck/gtest.h>

#include <memory>
#include <sstream>

using namespace kelbrin;
using namespace kelbrin::testing;
using namespace kelbrin::testing::mainmodel;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;

namespace {

// The clock of these runs: Saturday 15 March 1997, 9:05.
QDateTime Now() { return QDateTime(QDate(1997, 3, 15), QTime(9, 5)); }

// What the action's dialogs are answered with.
struct Plan {
    std::vector<bool> answers; // the questions, in order
    int slot = 1;              // the slot chosen in the save or open dialog
    int group = 0;             // the group chosen in the extraction (0: all)
    bool start = true;         // 抽出 (else いいえ)
    std::string name;          // typed as the slot's name before saving ("" none)
};

std::ostream& operator<<(std::ostream& os, const Plan& p)
{
    os << "answers";
    for (bool a : p.answers)
        os << (a ? " はい" : " いいえ");
    return os;
}

struct NoModel {};


// The customers a sequence starts with: amounts that count and amounts that
// do not, members of groups #1 and #3 or not.
std::vector<CustomerRecord> Customers(int count, int seed)
{
    static const char* amounts[] = {"1000", "", "500", "0", "2500", "99999", "1", "2147483647"};
    std::vector<CustomerRecord> out;
    for (int i = 1; i <= count; ++i) {
        const std::string no = "A" + std::to_string(i);
        const int k = (i * 7 + seed) % 8;
        std::vector<int> groups;
        if ((i + seed) % 3 != 0)
            groups.push_back(1);
        if ((i + seed) % 2 == 0)
            groups.push_back(3);
        CustomerRecord c = distinctCustomer(no.c_str(), amounts[k], {});
        for (int g : groups)
            c.SetMember(g, true);
        out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The windows and the model together

class MainSut {
public:
    MainSut(int customerCount, int seed)
    {
        company = sampleCompany();
        SaveCompanyMaster(dir.data("Regist"), company);
        customers = Customers(customerCount, seed);
        SaveCustomerMaster(dir.data("Custom"), customers);
        GroupTable names;
        names[0] = sj(QStringLiteral("毎月"));
        names[2] = sj(QStringLiteral("年払い"));
        SaveGroupTable(dir.data("Group"), names);
        start();
    }
    ~MainSut()
    {
        if (windows && windows->input)
            windows->input->hide();
        windows.reset();
    }

    void start()
    {
        windows = CreateProgramWindows();
        Require(windows && windows->main, "the program did not start");
        QObject::connect(main(), &TMainForm::Closed, [this] { closed_ = true; });
        closed_ = false;
        main()->show();
        activate(main());
        mainFocus_ = main()->focusWidget();
    }

    TMainForm* main() const { return windows->main.get(); }
    TInputForm* input() const { return windows->input.get(); }
    TStrColGridView* grid() const { return main()->DataStrColGrid; }
    TStrColGrid& data() const { return main()->DataSet.DataStrColGrid; }

    // As a window manager does on a click into a window.
    static void activate(QWidget* window)
    {
        if (QApplication::activeWindow() == window)
            return;
        window->activateWindow();
        QApplication::setActiveWindow(window);
        (void)QTest::qWaitForWindowActive(window, 1000);
    }

    // ---- Where the keys go -------------------------------------------------
    enum class Target { None, Grid, Assistant, Month, Day, Button, Other };
    Target target() const
    {
        QWidget* f = QApplication::focusWidget();
        if (!f)
            return Target::None;
        if (f == grid() || grid()->isAncestorOf(f))
            return Target::Grid;
        if (f == input()->SeikyuuEdit)
            return Target::Assistant;
        if (f == main()->MonthSpinEdit)
            return Target::Month;
        if (f == main()->DaySpinEdit)
            return Target::Day;
        if (qobject_cast<TColorBitBtn*>(f) && f->window() == main())
            return Target::Button;
        return Target::Other;
    }
    std::string text(Target t) const
    {
        QString s;
        switch (t) {
        case Target::Grid: s = grid()->EditorText(); break;
        case Target::Assistant: s = input()->SeikyuuEdit->text(); break;
        default: return std::string();
        }
        std::string bytes;
        Require(sjis::tryFromUnicode(s, bytes), "an amount holds text CP932 cannot hold");
        return bytes;
    }
    // The model takes what the user now sees in the field typed into.
    void takeTyped(Target t)
    {
        switch (t) {
        case Target::Grid:
        case Target::Assistant: plain.amount() = text(t); break;
        case Target::Month: plain.month = main()->MonthSpinEdit->text(); break;
        case Target::Day: plain.day = main()->DaySpinEdit->text(); break;
        default: break;
        }
    }

    // After every action: a month or day field that the main window's focus
    // left brings its number within its limits; no window active (the
    // assistant hidden, a dialog closed) gives the main window the activation.
    void settle()
    {
        QCoreApplication::processEvents();
        if (!QApplication::activeWindow() && main()->isVisible())
            activate(main());
        QWidget* now = main()->focusWidget();
        if (mainFocus_ != now) {
            if (mainFocus_ == main()->MonthSpinEdit)
                plain.month = kMonth.leave(plain.month);
            else if (mainFocus_ == main()->DaySpinEdit)
                plain.day = kDay.leave(plain.day);
        }
        mainFocus_ = now;
    }

    // ---- Commands ------------------------------------------------------------
    enum class Cmd { Select, Open, Save, Exit };
    static const char* nameOf(Cmd c)
    {
        static const char* names[] = {"抽出", "開く", "保存", "終了"};
        return names[int(c)];
    }
    TColorBitBtn* button(Cmd c) const
    {
        switch (c) {
        case Cmd::Select: return main()->SelectBitBtn;
        case Cmd::Open: return main()->OpenBitBtn;
        case Cmd::Save: return main()->SaveBitBtn;
        case Cmd::Exit: return main()->ExitBitBtn;
        }
        return nullptr;
    }
    QAction* menuItem(Cmd c) const
    {
        static const char* names[] = {"KN1", "KO1", "KS1", "KX1"};
        return main()->findChild<QAction*>(QString::fromLatin1(names[int(c)]));
    }
    std::optional<Cmd> commandOf(QWidget* b) const
    {
        for (Cmd c : {Cmd::Select, Cmd::Open, Cmd::Save, Cmd::Exit})
            if (button(c) == b)
                return c;
        return std::nullopt;
    }

    // Runs a command the way `press` reaches it, answering what it opens,
    // and brings the model along.
    void command(Cmd c, const Plan& plan, const std::function<void()>& press)
    {
        plain.commitAll();
        switch (c) {
        case Cmd::Select: select(plan, press); return;
        case Cmd::Open: open(plan, press); return;
        case Cmd::Save: save(plan, press); return;
        case Cmd::Exit: close(plan, press); return;
        }
    }

    void select(const Plan& plan, const std::function<void()>& press)
    {
        const bool asks = plain.changed();
        messages.Begin(plan.answers);
        const bool goesOn = !asks || (!plan.answers.empty() && plan.answers[0]);
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TSelectForm*>(w);
            if (!dialog)
                return;
            QRadioButton* rb = dialog->RadioButtons[std::size_t(plan.group)];
            QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(rb->height() / 2, rb->height() / 2));
            QTest::mouseClick(plan.start ? dialog->StartBitBtn : dialog->StopBitBtn, Qt::LeftButton);
        });
        if (asks)
            expectFirstQuestion(QStringLiteral("データが変更されていますが、保存もフロッピー作成もしていません。\r"
                                               "このまま続けてもいいですか？"));
        else
            Require(messages.shown().empty(), "the extraction asked" + messages.ShownTexts());
        if (!goesOn) {
            Require(problem == "no modal window opened", "the extraction dialog: " + problem);
            return;
        }
        Require(problem.empty(), "the extraction dialog: " + problem);
        if (!plan.start)
            return;
        plain.extract(&company[0], customers, plan.group, Now().date().month(), 25);
    }

    void save(const Plan& plan, const std::function<void()>& press)
    {
        // The save question, then (after No) the question of 取消 about a typed name.
        messages.Begin({plan.answers.empty() || plan.answers[0], true});
        bool asked = false;
        std::optional<std::string> typedName; // as the user sees it in the list
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TSaveForm*>(w);
            if (!dialog)
                return;
            TStrColGridView* list = dialog->SaveStrColGrid;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(scName, plan.slot).center());
            if (!plan.name.empty()) {
                TypeKeys(un(plan.name));
                typedName = sj(list->EditorText());
            }
            QTest::mouseClick(dialog->SaveBitBtn, Qt::LeftButton);
            asked = true;
            if (dialog->isVisible())
                QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
        });
        Require(problem.empty(), "the save dialog: " + problem);
        Require(asked, "the save dialog was not answered");
        const bool used = plain.saved[std::size_t(plan.slot)].used();
        const QString title = QStringLiteral("#%1").arg(plan.slot);
        expectFirstQuestion(used ? QStringLiteral("口座振替データを %1に保存します。\r保存先の既存データは上書きされます。いいですか？").arg(title)
                                 : QStringLiteral("口座振替データを %1に保存します。いいですか？").arg(title));
        if (!plan.answers.empty() && !plan.answers[0])
            return;
        plain.save(plan.slot, SaveTimeText(Now()), typedName);
    }

    void open(const Plan& plan, const std::function<void()>& press)
    {
        const bool asks = plain.changed();
        const bool goesOn = !asks || (!plan.answers.empty() && plan.answers[0]);
        const bool used = plain.saved[std::size_t(plan.slot)].used();
        const bool yes = plan.answers.size() > 1 && plan.answers[1];
        std::vector<bool> answers;
        if (asks)
            answers.push_back(goesOn);
        if (used)
            answers.push_back(yes);
        messages.Begin(answers);
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TOpenForm*>(w);
            if (!dialog)
                return;
            TStrColGridView* list = dialog->OpenStrColGrid;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(scName, plan.slot).center());
            QTest::mouseClick(dialog->OpenBitBtn, Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
        });
        if (!goesOn) {
            Require(problem == "no modal window opened", "the open dialog: " + problem);
            return;
        }
        Require(problem.empty(), "the open dialog: " + problem);
        if (!used) {
            Require(!messages.shown().empty() && messages.shown().back().kind == MessageKind::Warning,
                    "opening a free slot showed" + messages.ShownTexts());
            return;
        }
        if (!yes)
            return;
        plain.open(plan.slot);
    }

    void close(const Plan& plan, const std::function<void()>& press)
    {
        const bool asks = plain.changed();
        messages.Begin(plan.answers);
        closed_ = false;
        press();
        if (asks)
            expectFirstQuestion(QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。\r"
                                               "このまま終了していいですか？"));
        else
            Require(messages.shown().empty(), "closing without changes asked" + messages.ShownTexts());
        const bool ends = !asks || (!plan.answers.empty() && plan.answers[0]);
        if (!ends) {
            Require(main()->isVisible() && !closed_, "the window closed although the answer was No");
            return;
        }
        Require(!main()->isVisible() && closed_, "the window did not close");
        // The user starts the program again; the slots stay.
        windows->input->hide();
        windows.reset();
        start();
        plain.restart();
    }

    void expectFirstQuestion(const QString& text)
    {
        Require(!messages.shown().empty() && messages.shown().front().kind == MessageKind::Question &&
                    messages.shown().front().text == text,
                "expected the question '" + Utf8(Messages::displayText(text)) + "'; shown:" + messages.ShownTexts());
    }

    // ---- The invariants ------------------------------------------------------
    void check(const std::string& after) const
    {
        const auto fail = [&](const std::string& what) { throw std::runtime_error("after " + after + ": " + what); };
        if (!main()->isVisible())
            fail("the main window is not open");
        if (!messages.Unanswered().empty())
            fail("a question nobody meant to answer: " + messages.Unanswered());
        const Plain& m = plain;
        const TStrColGrid& g = data();
        if (g.RowCount() - 1 != int(m.rows.size()))
            fail("the grid has " + std::to_string(g.RowCount() - 1) + " rows, the user meant " +
                 std::to_string(m.rows.size()));
        for (int r = 0; r <= m.last(); ++r)
            for (int c = 0; c < kDetailColumns; ++c)
                if (g.Cell(c, r + 1) != m.rows[std::size_t(r)][std::size_t(c)])
                    fail("row " + std::to_string(r + 1) + " column " + std::to_string(c) + " holds '" +
                         Utf8(un(g.Cell(c, r + 1))) + "', the user meant '" +
                         Utf8(un(m.rows[std::size_t(r)][std::size_t(c)])) + "'");
        if (g.Row() - 1 != m.cur || g.Col() != dcSeikyuu)
            fail("the current cell is (" + std::to_string(g.Col()) + ", " + std::to_string(g.Row()) +
                 "), the user is on row " + std::to_string(m.cur + 1));
        if (grid()->EditorVisible() && grid()->editor()->geometry() != grid()->cellRect(dcSeikyuu, g.Row()))
            fail("the grid's editor is not on the current cell");
        if (grid()->EditorVisible() && grid()->editor()->text() != un(m.rows[std::size_t(m.cur)][dcSeikyuu]))
            fail("the grid's editor shows '" + Utf8(grid()->editor()->text()) + "'");

        // Totals and colours follow the committed amounts.
        const TStrColGrid& t = main()->DataSet.TotalStrColGrid;
        if (t.Cell(tcCount, 1) != m.countText() || t.Cell(tcAmount, 1) != m.sumText())
            fail("the totals are '" + t.Cell(tcCount, 1) + "' / '" + t.Cell(tcAmount, 1) + "', the rows make '" +
                 m.countText() + "' / '" + m.sumText() + "'");
        const QColor window = grid()->colorOf(clWindow);
        for (int r = 0; r <= m.last(); ++r) {
            // Before the first computation (a new program) no row is coloured.
            const bool payable = !m.totals || Payable(m.committed(r));
            for (int c = dcCustomNo; c < kDetailColumns; ++c) {
                const QColor shown = grid()->colorOf(g.CellBackColor(c, r + 1));
                const bool ok = payable ? (shown == window || shown == QColor(Qt::white)) : shown == QColor(Qt::cyan);
                if (!ok)
                    fail("row " + std::to_string(r + 1) + " column " + std::to_string(c) + " is " +
                         shown.name().toStdString() + " for the amount '" + Utf8(un(m.committed(r))) + "'");
            }
        }

        // The requester, the company account and the date.
        const TransferDataSet& set = main()->DataSet;
        if (set.IraiCode != m.iraiCode || set.IraiName != m.iraiName ||
            main()->IraiCodeData->text() != un(m.iraiCode) || main()->IraiNameData->text() != un(m.iraiName))
            fail("the requester is not the one the set came with");
        for (int c : {0, 1, 2, 3, 4, 5, int(hcFileName)})
            if (set.HeaderStrColGrid.Cell(c, 1) != m.header[std::size_t(c)])
                fail("the company account column " + std::to_string(c) + " holds '" +
                     Utf8(un(set.HeaderStrColGrid.Cell(c, 1))) + "'");
        if (main()->MonthSpinEdit->text() != m.month || set.MonthText != m.month)
            fail("the month shows '" + Utf8(main()->MonthSpinEdit->text()) + "' (the set holds '" +
                 Utf8(set.MonthText) + "'), the user meant '" + Utf8(m.month) + "'");
        if (main()->DaySpinEdit->text() != m.day || set.DayText != m.day)
            fail("the day shows '" + Utf8(main()->DaySpinEdit->text()) + "' (the set holds '" + Utf8(set.DayText) +
                 "'), the user meant '" + Utf8(m.day) + "'");

        // Changed exactly when the set differs from what was saved or opened.
        if (set.HeaderChanged != m.headerChanged())
            fail(std::string("HeaderChanged is ") + (set.HeaderChanged ? "true" : "false"));
        if (set.DetailsChanged != m.detailsChanged())
            fail(std::string("DetailsChanged is ") + (set.DetailsChanged ? "true" : "false"));
        if (main()->ChangePanel->text() != (m.changed() ? QStringLiteral("変更") : QString()))
            fail("the change panel shows '" + Utf8(main()->ChangePanel->text()) + "'");
        if (main()->NamePanel->text() != m.name)
            fail("the name panel shows '" + Utf8(main()->NamePanel->text()) + "'");

        // The assistant shows the current row.
        const TInputForm* a = input();
        if (a->isVisible() != m.assistant)
            fail(std::string("the assistant is ") + (a->isVisible() ? "shown" : "hidden"));
        if (main()->InputBitBtn->text() != (m.assistant ? QStringLiteral("閉じる") : QStringLiteral("入力(&I)…")))
            fail("the assistant's button reads '" + Utf8(main()->InputBitBtn->text()) + "'");
        const Row& shown = m.rows[std::size_t(m.cur)];
        const std::pair<const TLabelEx*, int> labels[] = {
            {a->DataNoLabel, dcDataNo},     {a->CustomNoLabel, dcCustomNo}, {a->AccountNameLabel, dcAccountName},
            {a->ShubetsuLabel, dcShubetsu}, {a->AccountLabel, dcAccount},   {a->BankCodeLabel, dcBankCode},
            {a->ShitenCodeLabel, dcShitenCode}, {a->BankLabel, dcBank},  {a->ShitenLabel, dcShiten}};
        for (const auto& [label, col] : labels)
            if (label->text() != un(shown[std::size_t(col)]))
                fail("the assistant shows '" + Utf8(label->text()) + "' for column " + std::to_string(col) +
                     " of row " + std::to_string(m.cur + 1));
        if (a->SeikyuuEdit->text() != un(shown[dcSeikyuu]))
            fail("the assistant's amount shows '" + Utf8(a->SeikyuuEdit->text()) + "', the row holds '" +
                 Utf8(un(shown[dcSeikyuu])) + "'");
        if (a->FirstBitBtn->isEnabled() != (m.cur > 0) || a->PriorBitBtn->isEnabled() != (m.cur > 0) ||
            a->NextBitBtn->isEnabled() != (m.cur < m.last()) || a->LastBitBtn->isEnabled() != (m.cur < m.last()))
            fail("the assistant's buttons do not fit row " + std::to_string(m.cur + 1));

        // The slot files hold what was saved.
        const std::string index = ReadBytes(dir.data("Save"));
        if (m.indexWritten ? index != m.indexBytes() : !index.empty())
            fail("Save.dat does not hold the slots the user saved");
        for (int n = 1; n <= 12; ++n) {
            const SlotModel& s = m.saved[std::size_t(n)];
            if (ReadBytes(dir.data(SlotHeaderName(n))) != s.headerBytes)
                fail(SlotHeaderName(n) + ".dat does not hold the set saved");
            if (ReadBytes(dir.data(SlotDetailName(n))) != s.detailBytes)
                fail(SlotDetailName(n) + ".dat does not hold the set saved");
        }
    }

    ScreenOverride screen{QSize(1024, 768)};
    // Every action may write files: in memory where the machine has it.
    ProgramDir dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()};
    FixedClock clock{Now()};
    FakeKeyboard keyboard;
    CheckerMessages messages;
    CompanyMaster company;
    std::vector<CustomerRecord> customers;
    std::unique_ptr<ProgramWindows> windows;
    Plain plain;

private:
    bool closed_ = false;
    QPointer<QWidget> mainFocus_;
};

using Command = rc::state::Command<NoModel, MainSut>;

// ---------------------------------------------------------------------------
// The actions

// Pieces of what is typed into an amount or a date: digits, commas, signs,
// letters, full-width digits and kana, a space, a character CP932 lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText({"1", "2", "5", "0", "9", "00", ",", "1,500", "-", "+", ".", "a", "Z", "１", "５", "ア", " ", "€",
                       "30"},
                      4);
}
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

rc::Gen<Plan> APlan()
{
    return rc::gen::build<Plan>(
        rc::gen::set(&Plan::answers, rc::gen::container<std::vector<bool>>(3, rc::gen::element(true, true, false))),
        rc::gen::set(&Plan::slot, rc::gen::inRange(1, 4)), rc::gen::set(&Plan::group, rc::gen::element(0, 1, 3)),
        rc::gen::set(&Plan::start, rc::gen::element(true, true, false)),
        rc::gen::set(&Plan::name, rc::gen::element(std::string(), std::string(), std::string("MAY"),
                                                   sj(QStringLiteral("五月分")))));
}

// Typed, composed or pasted text into whatever has the focus; the model
// takes the focused field's text as the user then sees it.
struct Type : Command {
    enum How { Keys, InputMethod, Clipboard } how;
    std::string text;
    Type() : how(*rc::gen::element(Keys, Keys, Keys, InputMethod, Clipboard)), text(*TypedText()) {}
    Type(How h, std::string t) : how(h), text(std::move(t)) {}
    void run(const NoModel&, MainSut& s) const override
    {
        const MainSut::Target t = s.target();
        s.messages.Begin({});
        switch (how) {
        case Keys: TypeKeys(Q(text)); break;
        case InputMethod: Compose(Q(text)); break;
        case Clipboard: Paste(Q(text) + (text.size() > 2 ? QStringLiteral("\n77") : QString())); break;
        }
        s.takeTyped(t);
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"type", "compose", "paste"};
        return std::string(names[how]) + " \"" + text + "\"";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget.
struct Keystroke : Command {
    Qt::Key key;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab,
                                Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Delete,
                                Qt::Key_Space, Qt::Key_Home, Qt::Key_End)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) {}
    void run(const NoModel&, MainSut& s) const override
    {
        const MainSut::Target t = s.target();
        Plain& m = s.plain;
        s.messages.Begin({});
        const auto press = [&] { PressKey(key); };
        switch (t) {
        case MainSut::Target::Button:
            if (key == Qt::Key_Return || key == Qt::Key_Space) {
                // Only the commands the model knows; the others' windows are
                // not part of these sequences.
                if (const auto c = s.commandOf(QApplication::focusWidget()))
                    s.command(*c, plan, press);
            } else {
                press();
            }
            break;
        case MainSut::Target::Grid: {
            const int page = std::max(1, s.grid()->VisibleRowCount());
            press();
            switch (key) {
            case Qt::Key_Up: m.moveTo(m.cur - 1); break;
            case Qt::Key_Down: m.moveTo(m.cur + 1); break;
            case Qt::Key_PageUp: m.moveTo(m.cur - page); break;
            case Qt::Key_PageDown: m.moveTo(m.cur + page); break;
            case Qt::Key_Return:
                if (m.cur < m.last())
                    m.moveTo(m.cur + 1);
                else
                    m.enterOnLastRow();
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab: break;
            default: s.takeTyped(t); break;
            }
            break;
        }
        case MainSut::Target::Assistant:
            press();
            switch (key) {
            case Qt::Key_Up: m.moveTo(m.cur - 1); break;
            case Qt::Key_Down: m.moveTo(m.cur + 1); break;
            case Qt::Key_Return:
                if (m.cur < m.last())
                    m.moveTo(m.cur + 1);
                else
                    m.enterOnLastRow();
                break;
            default: s.takeTyped(t); break;
            }
            break;
        case MainSut::Target::Month:
        case MainSut::Target::Day: {
            press();
            const bool month = t == MainSut::Target::Month;
            QString& field = month ? m.month : m.day;
            const Spin& spin = month ? kMonth : kDay;
            if (key == Qt::Key_Up)
                field = spin.up(field);
            else if (key == Qt::Key_Down)
                field = spin.down(field);
            else if (key != Qt::Key_Tab && key != Qt::Key_Backtab && s.target() == t)
                s.takeTyped(t);
            break;
        }
        default: press(); break;
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << "key " << QKeySequence(key).toString().toStdString();
        if (key == Qt::Key_Return || key == Qt::Key_Space)
            o << " (" << plan << ", slot " << plan.slot << ", group " << plan.group << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A command: its button clicked, its mnemonic pressed where the focus is,
// or its menu item chosen.
struct Press : Command {
    MainSut::Cmd cmd;
    enum How { Click, Mnemonic, Menu } how;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(MainSut::Cmd::Select, MainSut::Cmd::Select, MainSut::Cmd::Select, MainSut::Cmd::Open,
                                MainSut::Cmd::Open, MainSut::Cmd::Open, MainSut::Cmd::Save, MainSut::Cmd::Save,
                                MainSut::Cmd::Save, MainSut::Cmd::Exit)),
          how(*rc::gen::element(Click, Mnemonic, Mnemonic, Menu)), plan(*APlan())
    {
    }
    Press(MainSut::Cmd c, How h, Plan p = {}) : cmd(c), how(h), plan(std::move(p)) {}
    void run(const NoModel&, MainSut& s) const override
    {
        s.messages.Begin({});
        TColorBitBtn* b = s.button(cmd);
        const bool reaches = how != Mnemonic || QApplication::activeWindow() == s.main();
        const auto press = [&] {
            switch (how) {
            case Click:
                MainSut::activate(s.main());
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            case Mnemonic: {
                const QString caption = b->text();
                const int amp = caption.indexOf(QLatin1Char('&'));
                PressKey(Qt::Key(Qt::Key_A + caption.at(amp + 1).toUpper().unicode() - 'A'), Qt::AltModifier);
                break;
            }
            case Menu: s.menuItem(cmd)->trigger(); break;
            }
        };
        if (reaches)
            s.command(cmd, plan, press);
        else
            press();
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* hows[] = {"click ", "mnemonic ", "menu "};
        std::ostringstream o;
        o << hows[how] << MainSut::nameOf(cmd) << " (" << plan;
        if (cmd == MainSut::Cmd::Select)
            o << ", group " << plan.group << (plan.start ? ", 抽出" : ", いいえ");
        if (cmd == MainSut::Cmd::Open || cmd == MainSut::Cmd::Save)
            o << ", slot " << plan.slot;
        if (cmd == MainSut::Cmd::Save && !plan.name.empty())
            o << ", name " << plan.name;
        o << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The main window's close box.
struct CloseBox : Command {
    Plan plan;
    CloseBox() : plan(*APlan()) {}
    explicit CloseBox(Plan p) : plan(std::move(p)) {}
    void run(const NoModel&, MainSut& s) const override
    {
        s.messages.Begin({});
        s.command(MainSut::Cmd::Exit, plan, [&] { s.main()->close(); });
        s.settle();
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

// A click on a cell of a row in view: the amount, or another column.
struct ClickCell : Command {
    int pick;
    int col;
    ClickCell() : pick(*rc::gen::inRange(0, 25)), col(*rc::gen::element(5, 5, 5, 2)) {}
    ClickCell(int p, int c) : pick(p), col(c) {}
    void run(const NoModel&, MainSut& s) const override
    {
        TStrColGridView* view = s.grid();
        const int top = view->TopRow();
        const int visible = std::max(1, std::min(view->VisibleRowCount(), s.data().RowCount() - top));
        const int row = top + pick % visible;
        s.messages.Begin({});
        MainSut::activate(s.main());
        const QRect cell = view->cellRect(col, row);
        if (!cell.isEmpty()) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            if (col == dcSeikyuu)
                s.plain.moveTo(row - 1);
        }
        s.settle();
        s.check(describe() + " (row " + std::to_string(row) + ")");
    }
    std::string describe() const { return "click row in view #" + std::to_string(pick) + " column " + std::to_string(col); }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click into the month, the day or the assistant's amount.
struct ClickField : Command {
    enum Which { Month, Day, Amount } which;
    ClickField() : which(*rc::gen::element(Month, Day, Amount, Amount)) {}
    explicit ClickField(Which w) : which(w) {}
    void run(const NoModel&, MainSut& s) const override
    {
        QWidget* field = which == Month ? static_cast<QWidget*>(s.main()->MonthSpinEdit)
                         : which == Day ? static_cast<QWidget*>(s.main()->DaySpinEdit)
                                        : static_cast<QWidget*>(s.input()->SeikyuuEdit);
        s.messages.Begin({});
        if (field->isVisible()) {
            MainSut::activate(field->window());
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"month", "day", "assistant's amount"};
        return std::string("click into the ") + names[which];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A spin arrow of the month or the day clicked, or held for some repetitions.
struct Spinner : Command {
    bool month;
    bool up;
    int ticks;
    Spinner()
        : month(*rc::gen::arbitrary<bool>()), up(*rc::gen::arbitrary<bool>()),
          ticks(*rc::gen::element(0, 0, 1, 3, 14))
    {
    }
    Spinner(bool m, bool u, int t) : month(m), up(u), ticks(t) {}
    void run(const NoModel&, MainSut& s) const override
    {
        TSpinEdit* field = month ? s.main()->MonthSpinEdit : s.main()->DaySpinEdit;
        TTimerSpeedButton* arrow = up ? field->spinButton()->upButton() : field->spinButton()->downButton();
        QString& text = month ? s.plain.month : s.plain.day;
        const Spin& spin = month ? kMonth : kDay;
        const auto step = [&] { text = up ? spin.up(text) : spin.down(text); };
        s.messages.Begin({});
        MainSut::activate(s.main());
        QTest::mousePress(arrow, Qt::LeftButton);
        for (int i = 0; i < ticks && arrow->repeatTimer().isActive(); ++i) {
            arrow->repeatTimer().fire();
            step();
        }
        QTest::mouseRelease(arrow, Qt::LeftButton);
        step();
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        return std::string(ticks ? "hold " : "click ") + (month ? "month " : "day ") + (up ? "up" : "down") +
               (ticks ? " for " + std::to_string(ticks) + " ticks" : std::string());
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The assistant's navigation: a button clicked, or 前/次 held.
struct Navigate : Command {
    enum Which { First, Prior, Next, Last } which;
    int ticks;
    Navigate() : which(*rc::gen::element(First, Prior, Next, Next, Last)), ticks(*rc::gen::element(0, 0, 0, 2, 6)) {}
    Navigate(Which w, int t) : which(w), ticks(t) {}
    void run(const NoModel&, MainSut& s) const override
    {
        TInputForm* a = s.input();
        TSpeedButtonEx* b = which == First ? a->FirstBitBtn
                            : which == Prior ? a->PriorBitBtn
                            : which == Next  ? a->NextBitBtn
                                             : a->LastBitBtn;
        Plain& m = s.plain;
        s.messages.Begin({});
        if (!a->isVisible() || !b->isEnabled()) {
            s.check(describe());
            return;
        }
        MainSut::activate(a);
        const auto step = [&] {
            switch (which) {
            case First: m.moveTo(0); break;
            case Prior: m.moveTo(m.cur - 1); break;
            case Next: m.moveTo(m.cur + 1); break;
            case Last: m.moveTo(m.last()); break;
            }
        };
        const auto enabled = [&] { return which == First || which == Prior ? m.cur > 0 : m.cur < m.last(); };
        HoldRepeating(b, ticks, enabled, step);
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"先頭", "前", "次", "最終"};
        return std::string(ticks ? "hold " : "click ") + "assistant " + names[which] +
               (ticks ? " for " + std::to_string(ticks) + " ticks" : std::string());
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// 入力 clicked or pressed with its mnemonic (shows or hides the
// assistant), or the assistant's close box.
struct Assistant : Command {
    enum How { Click, Mnemonic, CloseBox } how;
    Assistant() : how(*rc::gen::element(Click, Click, Mnemonic, CloseBox)) {}
    explicit Assistant(How h) : how(h) {}
    void run(const NoModel&, MainSut& s) const override
    {
        Plain& m = s.plain;
        s.messages.Begin({});
        switch (how) {
        case Mnemonic: {
            // Only the caption "入力(&I)…" has the mnemonic, and only in the main window.
            const bool reaches = QApplication::activeWindow() == s.main() && !m.assistant;
            PressKey(Qt::Key_I, Qt::AltModifier);
            if (reaches)
                m.assistant = true;
            break;
        }
        case Click:
            MainSut::activate(s.main());
            QTest::mouseClick(s.main()->InputBitBtn, Qt::LeftButton);
            m.assistant = !m.assistant;
            break;
        case CloseBox:
            if (s.input()->isVisible()) {
                MainSut::activate(s.input());
                s.input()->close();
                m.assistant = false;
            }
            break;
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"click 入力", "mnemonic 入力", "the assistant's close box"};
        return names[how];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

void PlayOneSequence()
{
    const int count = *rc::gen::element(0, 1, 3, 5, 8, 30);
    const int seed = *rc::gen::inRange(0, 8);
    MainSut sut(count, seed);
    sut.check("opening");
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(NoModel{},
                                 rc::state::gen::execOneOfWithArgs<
                                     Type, Type, Type, Type, Keystroke, Keystroke, Keystroke, Keystroke, Press, Press,
                                     Press, CloseBox, ClickCell, ClickCell, ClickCell, ClickField, ClickField, Spinner,
                                     Navigate, Navigate, Assistant>()));
    rc::state::runAll(commands, NoModel{}, sut);
}

} // namespace

TEST(MainFormActions, RandomSequencesKeepWhatTheUserMeant)
{
    CheckActionSequences("MainFormActions", PlayOneSequence, 200, 20261216);

}

// ---------------------------------------------------------------------------
// Sequences the checker found, kept as they were shortened.

namespace {

Plan Answers(std::vector<bool> a)
{
    Plan p;
    p.answers = std::move(a);
    return p;
}

} // namespace

// "Changed" follows every keystroke into an amount, and an amount typed back
// to what was saved is no change: the flags and 変更 say exactly whether the
// set differs from what was last saved or opened.
TEST(MainFormActions, ChangedIsExactlyWhetherTheSetDiffersFromTheSavedOne)
{
    {
        MainSut s(8, 0);
        PlaySequence(NoModel{}, s, ClickCell(0, 5), Type(Type::Keys, "５"));
    }
    {
        MainSut s(3, 0);
        Plan save = Answers({true});
        PlaySequence(NoModel{}, s, Press(MainSut::Cmd::Select, Press::Click, Answers({true})),
                            Press(MainSut::Cmd::Save, Press::Click, save), ClickCell(1, 5), Type(Type::Keys, "777"),
                            ClickCell(0, 5), ClickCell(1, 5), Type(Type::Keys, "1,000"), Keystroke(Qt::Key_Up));
    }
}

// A month or day typed beyond its limits and not yet left (the focus still in
// the field) is brought within them by every command, however it is reached:
// the extraction's question, a save, closing.
TEST(MainFormActions, ACommandTakesTheDateBeingTypedWithinItsLimits)
{
    Plan no = Answers({false, false, false});
    no.group = 1;
    no.start = false;
    {
        MainSut s(5, 0);
        PlaySequence(NoModel{}, s, Spinner(true, true, 1), Type(Type::Clipboard, "2"),
                            Press(MainSut::Cmd::Select, Press::Mnemonic, no));
    }
    {
        MainSut s(3, 0);
        PlaySequence(NoModel{}, s, ClickField(ClickField::Day), Type(Type::Keys, "45"),
                            Press(MainSut::Cmd::Save, Press::Menu, Answers({true})));
    }
}

// Alt with a letter that is no mnemonic (入力 reads 閉じる while the
// assistant is shown) types nothing into the month or the day.
TEST(MainFormActions, AnAltChordTypesNothingIntoTheDate)
{
    MainSut s(5, 0);
    PlaySequence(NoModel{}, s, Assistant(Assistant::Click), ClickField(ClickField::Month), Assistant(Assistant::Mnemonic));
}

// An extraction that finds no customer shows its one empty row as a row
// that is not payable.
TEST(MainFormActions, AnExtractionWithoutCustomersShowsItsEmptyRowAsNotPayable)
{
    MainSut s(0, 0);
    PlaySequence(NoModel{}, s, Press(MainSut::Cmd::Select, Press::Click));
}
