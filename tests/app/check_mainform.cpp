// The main window under long random sequences of a clerk's actions: amounts
// typed, composed and pasted (Ctrl+V, Shift+Insert, the context menu) into
// the detail grid and the input assistant, the caret moved and text
// selected so that edits happen inside an amount, Ctrl+Z, Ctrl+X, Esc and
// the context menu's 元に戻す, 切り取り and 削除, the keys of the grid and its
// editor, clicks on rows, cells and into the text, the assistant's
// navigation (also held down), the month and the day typed and stepped with
// their arrows (also held), mnemonics and menu items, a row's 新規 chosen
// from its list (a click, F4, Alt+Down; picked or closed with Esc), the
// extraction from customers new, changed, carried over, stopped, billed in
// other months and marked 要確認, saving into a slot and opening from one
// with their dialogs and questions,
// closing the window with each answer, and the window sized and maximised
// on the screens it is checked on.
//
// A plain model (mainform_model.h) holds what the user meant: the amounts,
// the month and the day computed from the keys, pastes and answers
// themselves (fieldmodel.h keeps each field's text, caret, selection and
// undo, with the fields' limits: ten characters in the grid, ten bytes in
// the assistant, two characters and the characters a number takes in the
// month and the day), the current row, what was last saved or opened, the
// slots. After every action the window must agree with it: the grid holds
// the model's rows (so nothing typed reached another row), the fields show
// the model's text, caret and selection (新規 and 前月繰越 in each row as the
// extraction's rules and the clerk's choices make them), the totals and the
// row colours follow the committed amounts, "changed" (the flags, 変更) is set exactly
// when the set differs from what was last saved or opened (an extracted set
// counts as changed until it is saved), the assistant shows the current
// row, no box came that the model did not expect, the slot files hold the
// model byte for byte, and no control covers another or lies outside the
// window.
//
// Where the keys go is the widget that has the focus; what they do there,
// and where a move puts the focus (the grid after an extraction or an
// opening), is the model's.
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
#include "tests/support/fieldmodel.h"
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
#include <set>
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

struct NoModel { };

// The customers a sequence starts with: amounts that count and amounts that
// do not, members of groups #1 and #3 or not, with the facts the extraction
// reads (new, changed, carried over, stopped, billing months, 要確認).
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
        // What is known of each from month to month: new or changed, an
        // amount carried over (one that takes the sum beyond 32 bits too),
        // stopped, billed in other months or in this one, marked 要確認.
        const int f = (i * 5 + seed) % 16;
        if (f == 1 || f == 9)
            c.Shinki = "1";
        else if (f == 2 || f == 10)
            c.Shinki = "2";
        if (f == 3 || f == 10) {
            c.Carry = f == 3 ? "300" : "2147483000";
            c.CarryDate = "19970227";
        }
        if (f == 4) {
            c.Stop = "1";
            c.StopNote = sj(QStringLiteral("解約"));
        }
        if (f == 5)
            c.Months = "1,4,7,10";
        if (f == 6)
            c.Months = "3,9";
        if (f == 7) {
            c.CheckCode = "2";
            c.CheckDate = "19970227";
        }
        out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The windows and the model together

class MainSut {
public:
    MainSut(int customerCount, int seed, QSize screenSize = QSize(1024, 768)) : screen(screenSize)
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
    // ---- The fields as the model has them ------------------------------------
    // The amount of the current row in the grid's editor and in the
    // assistant, the month, the day.
    FieldModel gridField, assistField, monthField, dayField;
    bool editorShown = true; // the grid's editor is on screen
    // Fields whose selection the model does not know: a window that gains
    // or loses the activation may take its fields' selection (the platform
    // activates windows when it will). The user puts the caret at the end of
    // such a field before editing it.
    std::set<Target> unsure;
    bool editorUnsure = false; // whether the grid's editor is on screen, after such a change
    void known(Target t) { unsure.erase(t); }
    // The activation changed (or a dialog came and went): the model no
    // longer knows the selections, nor whether a hidden grid editor came back.
    void activationChanged()
    {
        unsure = {Target::Grid, Target::Assistant, Target::Month, Target::Day};
        if (!editorShown)
            editorUnsure = true;
    }
    // Before an edit in the focused field: End, when the model does not
    // know its selection; in the grid F2 first, which opens its editor.
    void sureBeforeEdit()
    {
        const Target t = target();
        if (t == Target::Grid && (editorUnsure || unsure.count(t))) {
            PressKey(Qt::Key_F2);
            PressKey(Qt::Key_End);
            editorShown = true;
            editorUnsure = false;
            const int len = int(amountText().size());
            gridField.assume({amountText(), len, len});
            known(t);
            return;
        }
        FieldModel* f = fieldOf(t);
        if (!f || !unsure.count(t))
            return;
        PressKey(Qt::Key_End);
        f->moveCaret(int(f->text.size()), false);
        known(t);
    }
    QString clipboard;
    std::vector<std::pair<MessageKind, QString>> expected; // the boxes the action must show

    FieldModel* fieldOf(Target t)
    {
        switch (t) {
        case Target::Grid:
            return editorShown ? &gridField : nullptr;
        case Target::Assistant:
            return &assistField;
        case Target::Month:
            return &monthField;
        case Target::Day:
            return &dayField;
        default:
            return nullptr;
        }
    }
    QLineEdit* editOf(Target t) const
    {
        switch (t) {
        case Target::Grid:
            return grid()->editor();
        case Target::Assistant:
            return input()->SeikyuuEdit;
        case Target::Month:
            return main()->MonthSpinEdit;
        case Target::Day:
            return main()->DaySpinEdit;
        default:
            return nullptr;
        }
    }
    QString amountText() const { return un(plain.rows[std::size_t(plain.cur)][dcSeikyuu]); }

    // The grid's editor shows the current cell anew, all of it selected.
    void editorLoads()
    {
        editorShown = true;
        editorUnsure = false;
        gridField.set(amountText());
        gridField.selectAll();
        known(Target::Grid);
    }
    // A row shown afresh: the grid's editor and the assistant take its amount selected.
    void rowShown()
    {
        editorLoads();
        assistField.set(amountText());
        assistField.selectAll();
        known(Target::Assistant);
    }
    // The amount changed in one place: the cell takes it, and the other
    // place shows it (the assistant keeps its caret when it shows it already).
    void amountEdited(Target from)
    {
        const QString text = from == Target::Grid ? gridField.text : assistField.text;
        plain.amount() = sj(text);
        if (from == Target::Grid) {
            if (assistField.text != text) {
                assistField.set(text);
                known(Target::Assistant);
            }
        } else {
            if (!editorShown)
                editorLoads();
            gridField.set(text);
            known(Target::Grid);
        }
    }

    // ---- What comes in ------------------------------------------------------
    // Text into the focused field: `piece` when it comes as one (a paste, a
    // composition), else key by key. Each field takes what it takes: the
    // grid's editor ten characters (a paste cut to what fits), refusing
    // characters code page 932 lacks with a box; the assistant ten bytes,
    // refusing such characters with a box and what does not fit with a
    // beep; the month and the day two characters, typed keys only digits,
    // signs and the decimal point.
    void bringIn(Target t, const QString& text, bool piece, bool separate = false)
    {
        FieldModel* f = fieldOf(t);
        if (!f)
            return;
        const auto lacks = [](const QString& x) { return std::find(x.begin(), x.end(), QChar(0x20AC)) != x.end(); };
        const QStringList units = piece ? QStringList{text} : text.split(QString(), Qt::SkipEmptyParts);
        for (const QString& u : units) {
            switch (t) {
            case Target::Grid: {
                if (lacks(u)) {
                    expected.push_back(
                        {MessageKind::Error,
                         QStringLiteral("「€」(U+20AC) はシフトJISで扱えない文字のため入力できません。")});
                    f->refusedInside();
                    if (separate)
                        f->separate();
                    continue;
                }
                const int before = int(f->text.size());
                const int after = int(f->after(FieldModel::Edit::Insert, u).text.size());
                if (after > 10 && after > before) {
                    const int room = std::max(10, before) - (after - int(u.size()));
                    if (room <= 0) {
                        f->refusedInside();
                        if (separate)
                            f->separate();
                        continue;
                    }
                    // As much as there is room for: the field cut it, nothing to
                    // undo; when that gives the text it has, nothing changes
                    // (the selection stays).
                    const FieldModel::State cut = f->after(FieldModel::Edit::Insert, u.left(room));
                    if (cut.text == f->text) {
                        f->refusedInside();
                        if (separate)
                            f->separate();
                        continue;
                    }
                    f->rewrite(cut);
                } else if (separate) {
                    f->pasteIn(u);
                } else {
                    f->typeIn(u);
                }
                amountEdited(t);
                break;
            }
            case Target::Assistant: {
                // A paste is a step of undo of its own; refused, it still
                // ends the step before it.
                if (separate && u.isEmpty() && !f->hasSelection())
                    continue;
                if (lacks(u)) {
                    expected.push_back(
                        {MessageKind::Warning,
                         QStringLiteral("「€」(U+20AC) はシフトJISで扱えない文字のため入力できません。")});
                    if (separate)
                        f->separate();
                    else if (piece)
                        f->refusedInside();
                    continue;
                }
                const int bytes = Cp932Bytes(f->after(FieldModel::Edit::Insert, u).text);
                if (bytes > 10 && bytes > Cp932Bytes(f->text)) {
                    if (separate)
                        f->separate();
                    else if (piece)
                        f->refusedInside();
                    continue;
                }
                if (separate ? f->pasteIn(u) : f->typeIn(u))
                    amountEdited(t);
                break;
            }
            case Target::Month:
            case Target::Day: {
                const auto takes = [](QChar c) {
                    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                           c == QLatin1Char('-') || QString(c) == QLocale().decimalPoint();
                };
                if (!piece && !takes(u.at(0)))
                    continue;
                // Two characters at most: what does not fit is left out.
                const int kept = int(f->text.size()) - (f->selEnd() - f->selStart());
                const QString in = u.left(std::max(0, 2 - kept));
                if (in.isEmpty() && !f->hasSelection())
                    continue;
                if (separate)
                    f->pasteIn(in);
                else
                    f->typeIn(in);
                (t == Target::Month ? plain.month : plain.day) = f->text;
                break;
            }
            default:
                break;
            }
        }
    }
    // Backspace or Delete in the focused field.
    void edit(Target t, FieldModel::Edit kind)
    {
        FieldModel* f = fieldOf(t);
        if (!f || !(kind == FieldModel::Edit::Backspace ? f->backspace() : f->del()))
            return;
        written(t);
    }
    // The field's text (changed by an edit, an undo, a cut) goes where it belongs.
    void written(Target t)
    {
        switch (t) {
        case Target::Grid:
        case Target::Assistant:
            amountEdited(t);
            break;
        case Target::Month:
            plain.month = monthField.text;
            break;
        case Target::Day:
            plain.day = dayField.text;
            break;
        default:
            break;
        }
    }

    // How the focus came where it is now.
    enum class How { Key, Mouse, Program };
    How entry = How::Program;

    // After every action: the fields follow what the model changed (a row
    // moved to, an amount committed without its commas, a date stepped,
    // brought within its limits or set by a command), a field the main
    // window's focus left or entered does what leaving or entering does,
    // and no window active (the assistant hidden, a dialog closed) gives the
    // main window the activation.
    void settle()
    {
        QCoreApplication::processEvents();
        if (!QApplication::activeWindow() && main()->isVisible())
            activate(main());
        // The platform's own activation settles (the offscreen one comes
        // some time after a window is shown or activated).
        QElapsedTimer since;
        since.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (QApplication::activeWindow() && QGuiApplication::focusWindow() &&
               QGuiApplication::focusWindow() != QApplication::activeWindow()->windowHandle() && since.elapsed() < 50);
        QCoreApplication::processEvents();
        // A window that becomes active (or stops being active) may take the
        // selection from its fields: the model no longer knows it.
        QWidget* active = QApplication::activeWindow();
        if (active != lastActive_ || commandRan)
            activationChanged();
        lastActive_ = active;
        QWidget* now = main()->focusWidget();
        const Target from = classify(mainFocus_);
        const Target to = classify(now);
        if (from != to) {
            if (from == Target::Month)
                plain.month = kMonth.leave(plain.month);
            else if (from == Target::Day)
                plain.day = kDay.leave(plain.day);
            if (FieldModel* f = fieldOf(from))
                f->leave();
            reconcile();
            if (to == Target::Grid && !editorShown)
                editorLoads(); // entering the grid shows its editor again
            if (FieldModel* f = fieldOf(to)) {
                // Entering by a key selects the text; a spin field also when
                // the program puts the focus there; a click places the caret.
                const bool spin = to == Target::Month || to == Target::Day;
                if ((entry == How::Key && (spin || !f->hasSelection())) || (entry == How::Program && spin))
                    f->selectAll();
            }
        }
        reconcile();
        mainFocus_ = now;
        entry = How::Program;
    }
    Target classify(QWidget* f) const
    {
        if (!f)
            return Target::None;
        if (f == grid() || grid()->isAncestorOf(f))
            return Target::Grid;
        if (f == main()->MonthSpinEdit)
            return Target::Month;
        if (f == main()->DaySpinEdit)
            return Target::Day;
        return Target::Other;
    }
    // The fields show what the model's operations left.
    void reconcile()
    {
        if (plain.cur != shownRow_ || fresh_) {
            shownRow_ = plain.cur;
            fresh_ = false;
            rowShown();
        } else if (gridField.text != amountText()) {
            // committed without its commas: the editor shows the cell's text
            gridField.set(amountText());
            known(Target::Grid);
            if (assistField.text != amountText()) {
                assistField.set(amountText());
                known(Target::Assistant);
            }
        }
        if (monthField.text != plain.month) {
            monthField.set(plain.month);
            known(Target::Month);
        }
        if (dayField.text != plain.day) {
            dayField.set(plain.day);
            known(Target::Day);
        }
    }
    // A character typed into the assistant's amount (any key that gives one
    // but Enter: a letter, Backspace, Esc, Ctrl with a letter) shows the
    // grid's editor first.
    void assistantKey()
    {
        if (target() == Target::Assistant && !editorShown)
            editorLoads();
    }
    // A command filled the set anew (an extraction, an opening, a new start).
    void filled() { fresh_ = true; }
    // Shown, the assistant shows the current row, its amount selected.
    void assistantShown()
    {
        assistField.set(amountText());
        assistField.selectAll();
        known(Target::Assistant);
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
        case Cmd::Select:
            return main()->SelectBitBtn;
        case Cmd::Open:
            return main()->OpenBitBtn;
        case Cmd::Save:
            return main()->SaveBitBtn;
        case Cmd::Exit:
            return main()->ExitBitBtn;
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
    bool commandRan = false;
    void command(Cmd c, const Plan& plan, const std::function<void()>& press)
    {
        commandRan = true;
        plain.commitAll();
        switch (c) {
        case Cmd::Select:
            select(plan, press);
            return;
        case Cmd::Open:
            open(plan, press);
            return;
        case Cmd::Save:
            save(plan, press);
            return;
        case Cmd::Exit:
            close(plan, press);
            return;
        }
    }

    void select(const Plan& plan, const std::function<void()>& press)
    {
        const bool asks = plain.changed();
        // The question about the unsaved set gets the plan's answer; the one
        // about the customers left out for a check いいえ (nothing printed).
        std::vector<bool> answers;
        if (asks)
            answers.push_back(!plan.answers.empty() && plan.answers[0]);
        answers.push_back(false);
        messages.Begin(answers);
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
        if (!goesOn) {
            Require(messages.shown().size() == (asks ? 1u : 0u), "the extraction asked" + messages.ShownTexts());
            Require(problem == "no modal window opened", "the extraction dialog: " + problem);
            return;
        }
        Require(problem.empty(), "the extraction dialog: " + problem);
        if (!plan.start) {
            Require(messages.shown().size() == (asks ? 1u : 0u), "the extraction asked" + messages.ShownTexts());
            return;
        }
        plain.extract(&company[0], customers, plan.group, Now().date().month(), 25);
        // The customers marked 要確認 are left out, and the user is told.
        const std::size_t boxes = (asks ? 1u : 0u) + (plain.leftForCheck > 0 ? 1u : 0u);
        Require(messages.shown().size() == boxes, "the extraction showed" + messages.ShownTexts());
        if (plain.leftForCheck > 0) {
            const auto& b = messages.shown().back();
            const QString text = QStringLiteral("要確認の請求先%1件は抽出していません。\r要確認の一覧を印刷しますか？")
                                     .arg(plain.leftForCheck);
            Require(b.kind == MessageKind::Question && b.text == text, "expected the question '" +
                                                                           Utf8(Messages::displayText(text)) +
                                                                           "'; shown:" + messages.ShownTexts());
        }
        filled();
        // The extracted set is edited in the grid: the focus goes there.
        QCoreApplication::processEvents();
        Require(main()->focusWidget() && grid()->isAncestorOf(main()->focusWidget()),
                "after the extraction the focus is not in the grid");
    }

    void save(const Plan& plan, const std::function<void()>& press)
    {
        // Saving first recomputes the totals of a changed set, whatever the
        // dialog comes to (a change of a row's 新規 alone did not).
        if (plain.detailsChanged())
            plain.totals = true;
        // The save question, then (after No) the question of 取消 about a typed name.
        messages.Begin({plan.answers.empty() || plan.answers[0], true});
        bool asked = false;
        std::optional<std::string> typedName; // the name typed over the slot's
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TSaveForm*>(w);
            if (!dialog)
                return;
            TStrColGridView* list = dialog->SaveStrColGrid;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(scName, plan.slot).center());
            if (!plan.name.empty()) {
                // The whole name selected, the new one typed over it.
                PressControlKey(Qt::Key_A);
                TypeKeys(un(plan.name));
                typedName = plan.name;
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
        expectFirstQuestion(
            used ? QStringLiteral("口座振替データを %1に保存します。\r保存先の既存データは上書きされます。いいですか？")
                       .arg(title)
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
        filled();
        QCoreApplication::processEvents();
        Require(main()->focusWidget() && grid()->isAncestorOf(main()->focusWidget()),
                "after opening the focus is not in the grid");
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
        filled();
        // The new program's month and day hold nothing to undo, also when
        // they show what the last ones did.
        monthField.set(plain.month);
        dayField.set(plain.day);
        known(Target::Month);
        known(Target::Day);
    }

    void expectFirstQuestion(const QString& text)
    {
        Require(!messages.shown().empty() && messages.shown().front().kind == MessageKind::Question &&
                    messages.shown().front().text == text,
                "expected the question '" + Utf8(Messages::displayText(text)) + "'; shown:" + messages.ShownTexts());
    }

    // ---- The invariants ------------------------------------------------------
    void check(const std::string& after)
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

        // The fields show the model's text, caret and selection.
        if (!editorUnsure && grid()->EditorVisible() != editorShown)
            fail(std::string("the grid's editor is ") + (grid()->EditorVisible() ? "shown" : "hidden"));
        const auto field = [&](const char* name, QLineEdit* e, const FieldModel& f, Target t) {
            if (const std::string problem = FieldProblem(name, e, f, !unsure.count(t)); !problem.empty())
                fail(problem);
        };
        if (editorShown && !editorUnsure)
            field("the grid's editor", grid()->editor(), gridField, Target::Grid);
        field("the assistant's amount", input()->SeikyuuEdit, assistField, Target::Assistant);
        field("the month", main()->MonthSpinEdit, monthField, Target::Month);
        field("the day", main()->DaySpinEdit, dayField, Target::Day);
        // No box the model did not expect.
        if (!commandRan) {
            const auto& shown = messages.shown();
            bool same = shown.size() == expected.size();
            for (std::size_t i = 0; same && i < shown.size(); ++i)
                same = shown[i].kind == expected[i].first && shown[i].text == expected[i].second;
            if (!same)
                fail("the boxes shown were" + messages.ShownTexts() + ", the user expected " +
                     std::to_string(expected.size()));
        }
        expected.clear();
        commandRan = false;
        const std::string layout = LayoutProblems(main());
        if (!layout.empty())
            fail("on " + SizeText(ScreenSize()) + ", " + layout);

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
            {a->DataNoLabel, dcDataNo},         {a->CustomNoLabel, dcCustomNo}, {a->AccountNameLabel, dcAccountName},
            {a->ShubetsuLabel, dcShubetsu},     {a->AccountLabel, dcAccount},   {a->BankCodeLabel, dcBankCode},
            {a->ShitenCodeLabel, dcShitenCode}, {a->BankLabel, dcBank},         {a->ShitenLabel, dcShiten}};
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

    ScreenOverride screen;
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
    int shownRow_ = -1;
    bool fresh_ = true;
    QPointer<QWidget> lastActive_;
};

using Command = rc::state::Command<NoModel, MainSut>;

// ---------------------------------------------------------------------------
// The actions

// Pieces of what is typed into an amount or a date: digits, commas, signs,
// letters, full-width digits and kana, a space, a character CP932 lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText(
        {"1", "2", "5", "0", "9", "00", ",", "1,500", "-", "+", ".", "a", "Z", "１", "５", "ア", " ", "€", "30"}, 4);
}
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

rc::Gen<Plan> APlan()
{
    return rc::gen::build<Plan>(
        rc::gen::set(&Plan::answers, rc::gen::container<std::vector<bool>>(3, rc::gen::element(true, true, false))),
        rc::gen::set(&Plan::slot, rc::gen::inRange(1, 4)), rc::gen::set(&Plan::group, rc::gen::element(0, 1, 3)),
        rc::gen::set(&Plan::start, rc::gen::element(true, true, false)),
        rc::gen::set(&Plan::name,
                     rc::gen::element(std::string(), std::string(), std::string("MAY"), sj(QStringLiteral("五月分")))));
}

// Text typed, composed or pasted (Ctrl+V, Shift+Insert, the context menu)
// into whatever has the focus. A pasted text of more than two bytes has a
// second line, which a field leaves out.
struct Type : Command {
    enum How { Keys, InputMethod, Clipboard, ShiftInsert, Menu } how;
    std::string text;
    Type() : how(*rc::gen::element(Keys, Keys, Keys, InputMethod, Clipboard, ShiftInsert, Menu)), text(*TypedText())
    {
        if (text.empty())
            text = "1";
    }
    Type(How h, std::string t) : how(h), text(std::move(t)) { }
    void run(const NoModel&, MainSut& s) const override
    {
        s.sureBeforeEdit();
        const MainSut::Target t = s.target();
        s.messages.Begin({});
        const QString clip = Q(text) + (text.size() > 2 ? QStringLiteral("\n77") : QString());
        FieldModel* f = s.fieldOf(t);
        switch (how) {
        case Keys:
            if (t == MainSut::Target::Grid && !s.editorShown) {
                // A character typed into the grid opens its editor, replacing the amount.
                TypeKeys(Q(text));
                if (Q(text).at(0) >= QLatin1Char(' ')) {
                    s.editorLoads();
                    s.bringIn(t, Q(text), false);
                }
                break;
            }
            s.assistantKey();
            TypeKeys(Q(text));
            s.bringIn(t, Q(text), false);
            break;
        case InputMethod:
            Compose(Q(text));
            // Only the grid's editor takes the input method; begun over a
            // selection the composition replaces it.
            if (t == MainSut::Target::Grid && f) {
                if (text.find("€") != std::string::npos) {
                    // Refused whole, with a box: the selection it replaced
                    // (gone from the cell, and so from the assistant, as the
                    // composition began) comes back, and the step of undo ends.
                    s.expected.push_back(
                        {MessageKind::Error,
                         QStringLiteral("「€」(U+20AC) はシフトJISで扱えない文字のため入力できません。")});
                    const bool selection = f->hasSelection();
                    f->startComposing(Q(text));
                    f->composing.clear();
                    if (selection)
                        s.written(t);
                    f->refuseComposition();
                    if (selection)
                        s.written(t);
                    break;
                }
                if (f->hasSelection()) {
                    f->del();
                    s.written(t);
                }
                s.bringIn(t, Q(text), true);
            }
            break;
        case Clipboard:
        case ShiftInsert:
            QApplication::clipboard()->setText(clip);
            s.clipboard = clip;
            if (how == Clipboard)
                s.assistantKey();
            if (how == Clipboard)
                PressControlKey(Qt::Key_V);
            else
                PressKey(Qt::Key_Insert, Qt::ShiftModifier);
            // A paste is a step of undo of its own.
            s.bringIn(t, Q(text), true, true);
            break;
        case Menu: {
            QLineEdit* e = s.editOf(t);
            if (!f || !e || !e->isVisible())
                break;
            QApplication::clipboard()->setText(clip);
            s.clipboard = clip;
            Require(ChooseFromContextMenu(e, MenuItem::Paste), "貼り付け is disabled");
            if (t == MainSut::Target::Assistant) {
                // The assistant's menu pastes as Ctrl+V does.
                s.bringIn(t, Q(text), true, true);
            } else if (clip != Q(text)) {
                // The menu's paste of two lines: the field keeps the first
                // line (the grid's editor as much as it takes), nothing to undo.
                const bool lacks = text.find("€") != std::string::npos;
                if (lacks && t == MainSut::Target::Grid) {
                    s.bringIn(t, Q(text), true, true);
                } else {
                    QString in = Q(text);
                    const FieldModel::State before = f->state();
                    if (t == MainSut::Target::Grid) {
                        const int kept = int(f->text.size()) - (f->selEnd() - f->selStart());
                        in = in.left(std::max(0, std::max(10, int(f->text.size())) - kept));
                    } else {
                        // Two characters at most, of the clipboard's text as it is.
                        const int kept = int(f->text.size()) - (f->selEnd() - f->selStart());
                        const QString taken = clip.left(std::max(0, 2 - kept));
                        if (!taken.contains(QLatin1Char('\n'))) {
                            if (!taken.isEmpty() || f->hasSelection()) {
                                f->pasteIn(taken);
                                s.written(t);
                            }
                            s.settle();
                            s.check(describe());
                            return;
                        }
                        in = taken.left(int(taken.indexOf(QLatin1Char('\n'))));
                    }
                    const FieldModel::State after = f->after(FieldModel::Edit::Insert, in);
                    if (after.text == before.text) {
                        f->refusedInside();
                        f->separate();
                    } else {
                        f->rewrite(after);
                        s.written(t);
                    }
                }
            } else {
                s.bringIn(t, Q(text), true, true);
            }
            break;
        }
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"type", "compose", "paste", "paste with Shift+Insert",
                                      "paste from the context menu"};
        return std::string(names[how]) + " \"" + text + "\"";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The caret moved or text selected in the focused field: Home, End, the
// arrows, with Shift, Ctrl+A.
struct Caret : Command {
    enum Move { Home, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight, SelectAll };
    Move move;
    Caret()
        : move(*rc::gen::element(Home, End, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight, SelectAll))
    {
    }
    explicit Caret(Move m) : move(m) { }
    void run(const NoModel&, MainSut& s) const override
    {
        if (move != Home && move != End && move != SelectAll)
            s.sureBeforeEdit();
        const MainSut::Target t = s.target();
        s.messages.Begin({});
        const bool shift = move == ShiftHome || move == ShiftEnd || move == ShiftLeft || move == ShiftRight;
        const Qt::Key key = move == Home || move == ShiftHome     ? Qt::Key_Home
                            : move == End || move == ShiftEnd     ? Qt::Key_End
                            : move == Left || move == ShiftLeft   ? Qt::Key_Left
                            : move == Right || move == ShiftRight ? Qt::Key_Right
                                                                  : Qt::Key_A;
        FieldModel* f = s.fieldOf(t);
        if (move == SelectAll)
            s.assistantKey();
        const auto press = [&] {
            if (move == SelectAll)
                PressControlKey(Qt::Key_A);
            else
                PressKey(key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        };
        if (t == MainSut::Target::Grid && !s.editorShown) {
            // The grid itself: Home and End go to its first and last column,
            // which only the amount's may be: nothing moves.
            press();
        } else if (f) {
            const int len = int(f->text.size());
            press();
            switch (move) {
            case Home:
            case ShiftHome:
                f->moveCaret(0, shift);
                break;
            case End:
            case ShiftEnd:
                f->moveCaret(len, shift);
                break;
            case Left:
            case ShiftLeft:
                // At the start of the grid's amount the arrow goes to the grid,
                // which has no column to go to.
                if (t != MainSut::Target::Grid || f->cursor > 0 || f->hasSelection())
                    f->moveCaret(f->cursor - 1, shift);
                break;
            case Right:
            case ShiftRight:
                if (t != MainSut::Target::Grid || f->cursor < len || f->hasSelection())
                    f->moveCaret(f->cursor + 1, shift);
                break;
            case SelectAll:
                f->selectAll();
                break;
            }
            s.known(t);
        } else {
            press();
            // On a button the arrows move the focus as Tab and Shift+Tab do.
            s.entry = MainSut::How::Key;
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"Home",      "End",        "Left",        "Right", "Shift+Home",
                                      "Shift+End", "Shift+Left", "Shift+Right", "Ctrl+A"};
        return names[move];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// Undo, cut and delete in the focused field: Ctrl+Z, Esc, Ctrl+X and the
// context menu's items. Esc undoes and selects the whole text.
struct EditCommand : Command {
    enum What { UndoKey, Escape, UndoMenu, CutKey, CutMenu, DeleteMenu };
    What what;
    EditCommand() : what(*rc::gen::element(UndoKey, Escape, UndoMenu, CutKey, CutMenu, DeleteMenu)) { }
    explicit EditCommand(What w) : what(w) { }
    void run(const NoModel&, MainSut& s) const override
    {
        s.sureBeforeEdit();
        const MainSut::Target t = s.target();
        s.messages.Begin({});
        FieldModel* f = s.fieldOf(t);
        const bool undo = what == UndoKey || what == Escape || what == UndoMenu;
        if (undo && f && !f->undoKnown()) {
            s.check(describe() + " (not pressed: the model cannot tell what it brings back)");
            return;
        }
        switch (what) {
        case UndoKey:
        case Escape:
            s.assistantKey();
            if (what == UndoKey)
                PressControlKey(Qt::Key_Z);
            else
                PressKey(Qt::Key_Escape);
            if (f) {
                if (f->undo())
                    s.written(t);
                if (what == Escape)
                    f->selectAll();
            }
            break;
        case CutKey:
            s.assistantKey();
            PressControlKey(Qt::Key_X);
            if (f && f->hasSelection()) {
                s.clipboard = f->selected();
                s.edit(t, FieldModel::Edit::Delete);
            }
            break;
        case UndoMenu:
        case CutMenu:
        case DeleteMenu: {
            QLineEdit* e = s.editOf(t);
            if (!f || !e || !e->isVisible())
                break;
            const MenuItem item = what == UndoMenu  ? MenuItem::Undo
                                  : what == CutMenu ? MenuItem::Cut
                                                    : MenuItem::Delete;
            const bool enabled = what == UndoMenu ? f->canUndo() : f->hasSelection();
            const bool wasEnabled = ChooseFromContextMenu(e, item);
            Require(wasEnabled == enabled,
                    std::string(MenuItemName(item)) + (wasEnabled ? " is" : " is not") + " enabled where the user is");
            if (!wasEnabled)
                break;
            if (what == UndoMenu) {
                if (f->undo())
                    s.written(t);
            } else if (what == CutMenu) {
                s.clipboard = f->selected();
                s.edit(t, FieldModel::Edit::Delete);
            } else if (f->deleteSelection()) {
                s.written(t);
            }
            break;
        }
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"Ctrl+Z",
                                      "key Esc",
                                      "the context menu's 元に戻す",
                                      "Ctrl+X",
                                      "the context menu's 切り取り",
                                      "the context menu's 削除"};
        return names[what];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget.
struct Keystroke : Command {
    Qt::Key key;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab,
                                Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) { }
    void run(const NoModel&, MainSut& s) const override
    {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space)
            s.sureBeforeEdit();
        const MainSut::Target t = s.target();
        Plain& m = s.plain;
        s.messages.Begin({});
        const auto press = [&] { PressKey(key); };
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            s.entry = MainSut::How::Key;
        switch (t) {
        case MainSut::Target::Button:
            if (key == Qt::Key_Return || key == Qt::Key_Space) {
                // Only the commands the model knows; the others' windows are
                // not part of these sequences.
                if (const auto c = s.commandOf(QApplication::focusWidget()))
                    s.command(*c, plan, press);
            } else {
                press();
                s.entry = MainSut::How::Key;
            }
            break;
        case MainSut::Target::Grid: {
            const int page = std::max(1, s.grid()->VisibleRowCount());
            press();
            switch (key) {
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
            case Qt::Key_Return:
                if (m.cur < m.last()) {
                    m.moveTo(m.cur + 1);
                } else if (s.editorShown) {
                    m.enterOnLastRow();
                    s.editorShown = false;
                }
                break;
            case Qt::Key_Backspace:
                s.edit(t, FieldModel::Edit::Backspace);
                break;
            case Qt::Key_Delete:
                s.edit(t, FieldModel::Edit::Delete);
                break;
            case Qt::Key_Space:
                if (!s.editorShown)
                    s.editorLoads();
                s.bringIn(t, QStringLiteral(" "), false);
                break;
            default:
                break;
            }
            break;
        }
        case MainSut::Target::Assistant:
            if (key == Qt::Key_Backspace || key == Qt::Key_Space)
                s.assistantKey();
            press();
            switch (key) {
            case Qt::Key_Up:
                m.moveTo(m.cur - 1);
                break;
            case Qt::Key_Down:
                m.moveTo(m.cur + 1);
                break;
            case Qt::Key_Return:
                if (m.cur < m.last()) {
                    m.moveTo(m.cur + 1);
                } else {
                    m.enterOnLastRow();
                    s.editorShown = false;
                }
                break;
            case Qt::Key_Backspace:
                s.edit(t, FieldModel::Edit::Backspace);
                break;
            case Qt::Key_Delete:
                s.edit(t, FieldModel::Edit::Delete);
                break;
            case Qt::Key_Space:
                // A character typed there shows the grid's editor first.
                if (!s.editorShown)
                    s.editorLoads();
                s.bringIn(t, QStringLiteral(" "), false);
                break;
            default:
                break;
            }
            break;
        case MainSut::Target::Month:
        case MainSut::Target::Day: {
            press();
            const bool month = t == MainSut::Target::Month;
            QString& field = month ? m.month : m.day;
            const Spin& spin = month ? kMonth : kDay;
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // The arrow keys step the number, which the field shows anew.
                field = key == Qt::Key_Up ? spin.up(field) : spin.down(field);
                s.fieldOf(t)->set(field);
            } else if (key == Qt::Key_Backspace)
                s.edit(t, FieldModel::Edit::Backspace);
            else if (key == Qt::Key_Delete)
                s.edit(t, FieldModel::Edit::Delete);
            else if (key == Qt::Key_Space)
                s.bringIn(t, QStringLiteral(" "), false);
            break;
        }
        default:
            press();
            break;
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
    Press(MainSut::Cmd c, How h, Plan p = {}) : cmd(c), how(h), plan(std::move(p)) { }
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
            case Menu:
                s.menuItem(cmd)->trigger();
                break;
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
    CloseBox() : plan(*APlan()) { }
    explicit CloseBox(Plan p) : plan(std::move(p)) { }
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

// A click on a cell of a row in view: the amount (on the current row, into
// its editor before character #pick), or another column.
struct ClickCell : Command {
    int pick;
    int col;
    int at;
    ClickCell() : pick(*rc::gen::inRange(0, 25)), col(*rc::gen::element(5, 5, 5, 2)), at(*rc::gen::inRange(0, 100)) { }
    ClickCell(int p, int c, int a = 0) : pick(p), col(c), at(a) { }
    void run(const NoModel&, MainSut& s) const override
    {
        TStrColGridView* view = s.grid();
        const int top = view->TopRow();
        const int visible = std::max(1, std::min(view->VisibleRowCount(), s.data().RowCount() - top));
        const int row = top + pick % visible;
        s.messages.Begin({});
        MainSut::activate(s.main());
        const QRect cell = view->cellRect(col, row);
        s.entry = MainSut::How::Mouse;
        if (s.editorUnsure) {
            // Whether the amount's editor is there the user sees: a click on
            // the amount lands in it or opens it.
            s.editorShown = view->EditorVisible();
            s.editorUnsure = false;
            const int len = int(s.amountText().size());
            s.gridField.assume({s.amountText(), len, len});
            s.unsure.insert(MainSut::Target::Grid);
        }
        if (!cell.isEmpty()) {
            if (col == dcSeikyuu && row - 1 == s.plain.cur && s.editorShown && view->EditorVisible()) {
                // Into the editor: the caret goes where the click is.
                FieldModel& f = s.gridField;
                const int len = int(f.text.size());
                const int index = len ? at % (len + 1) : 0;
                ClickIntoText(view->editor(), index);
                s.settle();
                f.moveCaret(index, false);
                s.known(MainSut::Target::Grid);
            } else {
                // The click takes the focus through the grid itself: the
                // editor that had it keeps its caret, not its selection; a
                // grid the focus comes into shows its editor again.
                const bool inGrid = s.target() == MainSut::Target::Grid;
                if (inGrid && s.editorShown)
                    s.gridField.leave();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                if (!inGrid && !s.editorShown)
                    s.editorLoads();
                if (col == dcSeikyuu) {
                    s.plain.moveTo(row - 1);
                    // The amount's cell opens its editor when it is selected.
                    if (!s.editorShown)
                        s.editorLoads();
                }
                s.settle();
            }
        } else {
            s.settle();
        }
        s.check(describe() + " (row " + std::to_string(row) + ")");
    }
    std::string describe() const
    {
        return "click row in view #" + std::to_string(pick) + " column " + std::to_string(col) + " at #" +
               std::to_string(at);
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The 新規 of a row chosen from its drop-down list (新規, 変更, その他): a
// click on the row's cell, or F4 or Alt+Down on the current row, while the
// grid has the focus; the item clicked, or reached with the arrows and
// Enter, or Esc (-1), which closes the list and changes nothing. A pick
// that changes the cell changes the set; the current cell stays.
struct ChooseShinki : Command {
    DropDownWay way;
    int pick;
    int item;
    bool mouse;
    ChooseShinki()
        : way(*rc::gen::element(DropDownWay::Click, DropDownWay::F4, DropDownWay::AltDown)),
          pick(*rc::gen::inRange(0, 25)), item(*rc::gen::inRange(-1, 3)), mouse(*rc::gen::arbitrary<bool>())
    {
    }
    ChooseShinki(DropDownWay w, int p, int i, bool m = false) : way(w), pick(p), item(i), mouse(m) { }
    void run(const NoModel&, MainSut& s) const override
    {
        s.messages.Begin({});
        if (s.target() != MainSut::Target::Grid || !s.main()->isActiveWindow()) {
            s.check(describe() + " (not done: the grid has not the focus)");
            return;
        }
        TStrColGridView* view = s.grid();
        const int row = way == DropDownWay::Click ? 1 + pick % int(s.plain.rows.size()) : s.plain.cur + 1;
        if (way == DropDownWay::Click) {
            // The user scrolls the cell into view and clicks it.
            view->ScrollToCell(dcShinki, row);
            ClickGridCell(view, dcShinki, row);
        } else {
            PressKey(way == DropDownWay::F4 ? Qt::Key_F4 : Qt::Key_Down,
                     way == DropDownWay::F4 ? Qt::NoModifier : Qt::AltModifier);
        }
        Require(view->choiceBox() && view->choiceBox()->view()->isVisible(), "the list of 新規 did not open");
        PickInOpenList(view->choiceBox()->view(), item, mouse);
        QCoreApplication::processEvents();
        static const char16_t* items[] = {u"新規", u"変更", u"その他"};
        if (item >= 0)
            s.plain.rows[std::size_t(row - 1)][dcShinki] = sj(QString::fromUtf16(items[item]));
        // The list is a window of its own that the platform activates:
        // whether the amount's editor keeps its selection the model does
        // not know.
        s.settle();
        s.unsure.insert(MainSut::Target::Grid);
        s.check(describe() + " (row " + std::to_string(row) + ")");
    }
    std::string describe() const
    {
        static const char* ways[] = {"click", "F4", "Alt+Down"};
        static const char* items[] = {"Esc", "新規", "変更", "その他"};
        return std::string("新規 of row #") + std::to_string(pick) + " by " + ways[int(way)] + ": " + items[item + 1] +
               (mouse && item >= 0 ? " clicked" : "");
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click into the month, the day or the assistant's amount, before
// character #pick.
struct ClickField : Command {
    enum Which { Month, Day, Amount } which;
    int pick;
    ClickField() : which(*rc::gen::element(Month, Day, Amount, Amount)), pick(*rc::gen::inRange(0, 100)) { }
    explicit ClickField(Which w, int p = 0) : which(w), pick(p) { }
    void run(const NoModel&, MainSut& s) const override
    {
        QLineEdit* field = which == Month ? static_cast<QLineEdit*>(s.main()->MonthSpinEdit)
                           : which == Day ? static_cast<QLineEdit*>(s.main()->DaySpinEdit)
                                          : static_cast<QLineEdit*>(s.input()->SeikyuuEdit);
        FieldModel& f = which == Month ? s.monthField : which == Day ? s.dayField : s.assistField;
        s.messages.Begin({});
        if (field->isVisible()) {
            MainSut::activate(field->window());
            s.settle();
            const int len = int(f.text.size());
            const int index = len ? pick % (len + 1) : 0;
            s.entry = MainSut::How::Mouse;
            ClickIntoText(field, index);
            s.settle();
            f.moveCaret(index, false);
            s.known(which == Month ? MainSut::Target::Month
                    : which == Day ? MainSut::Target::Day
                                   : MainSut::Target::Assistant);
        }
        s.settle();
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"month", "day", "assistant's amount"};
        return std::string("click into the ") + names[which] + " at #" + std::to_string(pick);
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The main window sized by the user: dragged to a size (it keeps to its
// largest width), maximised, brought back.
struct Resize : Command {
    WindowSizing sizing;
    Resize() : sizing(WindowSizing::Random(QSize(600, 400))) { }
    Resize(Sizing h, int w, int ht) : sizing{h, QSize(w, ht)} { }
    void run(const NoModel&, MainSut& s) const override
    {
        s.messages.Begin({});
        MainSut::activate(s.main());
        SizeWindow(s.main(), sizing.how, sizing.size);
        s.settle();
        s.check(sizing.describe());
    }
    void show(std::ostream& os) const override { os << sizing.describe(); }
};

// A spin arrow of the month or the day clicked, or held for some repetitions.
struct Spinner : Command {
    bool month;
    bool up;
    int ticks;
    Spinner()
        : month(*rc::gen::arbitrary<bool>()), up(*rc::gen::arbitrary<bool>()), ticks(*rc::gen::element(0, 0, 1, 3, 14))
    {
    }
    Spinner(bool m, bool u, int t) : month(m), up(u), ticks(t) { }
    void run(const NoModel&, MainSut& s) const override
    {
        TSpinEdit* field = month ? s.main()->MonthSpinEdit : s.main()->DaySpinEdit;
        TTimerSpeedButton* arrow = up ? field->spinButton()->upButton() : field->spinButton()->downButton();
        QString& text = month ? s.plain.month : s.plain.day;
        const Spin& spin = month ? kMonth : kDay;
        FieldModel& shown = month ? s.monthField : s.dayField;
        const auto step = [&] {
            text = up ? spin.up(text) : spin.down(text);
            shown.set(text);
        };
        s.messages.Begin({});
        MainSut::activate(s.main());
        // The press gives the field the focus; its text is then replaced.
        s.entry = MainSut::How::Mouse;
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
    Navigate() : which(*rc::gen::element(First, Prior, Next, Next, Last)), ticks(*rc::gen::element(0, 0, 0, 2, 6)) { }
    Navigate(Which w, int t) : which(w), ticks(t) { }
    void run(const NoModel&, MainSut& s) const override
    {
        TInputForm* a = s.input();
        TSpeedButtonEx* b = which == First   ? a->FirstBitBtn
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
            case First:
                m.moveTo(0);
                break;
            case Prior:
                m.moveTo(m.cur - 1);
                break;
            case Next:
                m.moveTo(m.cur + 1);
                break;
            case Last:
                m.moveTo(m.last());
                break;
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
    Assistant() : how(*rc::gen::element(Click, Click, Mnemonic, CloseBox)) { }
    explicit Assistant(How h) : how(h) { }
    void run(const NoModel&, MainSut& s) const override
    {
        Plain& m = s.plain;
        s.messages.Begin({});
        switch (how) {
        case Mnemonic: {
            // Only the caption "入力(&I)…" has the mnemonic, and only in the main window.
            const bool reaches = QApplication::activeWindow() == s.main() && !m.assistant;
            PressKey(Qt::Key_I, Qt::AltModifier);
            if (reaches) {
                m.assistant = true;
                s.assistantShown();
            }
            break;
        }
        case Click:
            MainSut::activate(s.main());
            QTest::mouseClick(s.main()->InputBitBtn, Qt::LeftButton);
            m.assistant = !m.assistant;
            if (m.assistant)
                s.assistantShown();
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
    const QSize screen = CheckedScreens()[std::size_t(*rc::gen::inRange(0, int(CheckedScreens().size())))];
    MainSut sut(count, seed, screen);
    sut.check("opening on " + SizeText(screen));
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(
            NoModel{},
            rc::state::gen::execOneOfWithArgs<Type, Type, Type, Type, Caret, Caret, EditCommand, Keystroke, Keystroke,
                                              Keystroke, Keystroke, Press, Press, Press, CloseBox, ClickCell, ClickCell,
                                              ClickCell, ClickField, ClickField, Spinner, Navigate, Navigate, Assistant,
                                              Resize, ChooseShinki>()));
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
    PlaySequence(NoModel{}, s, Assistant(Assistant::Click), ClickField(ClickField::Month),
                 Assistant(Assistant::Mnemonic));
}

// An extraction that finds no customer shows its one empty row as a row
// that is not payable.
TEST(MainFormActions, AnExtractionWithoutCustomersShowsItsEmptyRowAsNotPayable)
{
    MainSut s(0, 0);
    PlaySequence(NoModel{}, s, Press(MainSut::Cmd::Select, Press::Click));
}

// The month and the day start empty with nothing to undo: Esc, Ctrl+Z and
// the context menu's 元に戻す once brought back the 0 the field was made with.
TEST(MainFormActions, TheEmptyDateHasNothingToUndo)
{
    MainSut s(3, 0);
    PlaySequence(NoModel{}, s, ClickField(ClickField::Month), EditCommand(EditCommand::Escape),
                 ClickField(ClickField::Day), EditCommand(EditCommand::UndoKey), EditCommand(EditCommand::UndoMenu));
}

// A set extracted or opened is edited afresh: its first amount open in the
// grid's editor (also after Enter on the last row had closed it), with
// nothing of the set before to undo into it.
TEST(MainFormActions, AFilledSetStartsTheGridsEditorAfresh)
{
    {
        MainSut s(1, 0);
        PlaySequence(NoModel{}, s, ClickCell(0, 2), Keystroke(Qt::Key_Return),
                     Press(MainSut::Cmd::Select, Press::Mnemonic, Answers({true, true, true})));
    }
    {
        MainSut s(3, 0);
        Plan extract = Answers({true, true, true});
        extract.group = 1;
        Plan save = Answers({true, true, false});
        save.slot = 2;
        Plan open = Answers({true, true, false});
        open.slot = 2;
        PlaySequence(NoModel{}, s, Press(MainSut::Cmd::Select, Press::Click, extract), Keystroke(Qt::Key_Delete),
                     Press(MainSut::Cmd::Save, Press::Menu, save), Press(MainSut::Cmd::Open, Press::Mnemonic, open),
                     EditCommand(EditCommand::Escape));
    }
}

// The extraction takes what is known of each customer: 新規 and 変更 in the
// 新規 column, an amount carried over added to the row's own and shown in
// 前月繰越 (beyond 32 bits too), stopped customers and those not billed this
// month left out, those marked 要確認 left out and counted in a question.
// The clerk changes a row's 新規 from its list; the set is then changed, a
// save keeps it and opening the slot brings it back.
TEST(MainFormActions, TheStateColumnsComeFromTheCustomersAndTheClerk)
{
    MainSut s(16, 0);
    Plan extract = Answers({true, true, true});
    Plan save = Answers({true, true, false});
    save.slot = 3;
    Plan open = Answers({true, true, false});
    open.slot = 3;
    PlaySequence(NoModel{}, s, Press(MainSut::Cmd::Select, Press::Click, extract), ChooseShinki(DropDownWay::F4, 0, 1),
                 ChooseShinki(DropDownWay::Click, 4, 0, true), ChooseShinki(DropDownWay::AltDown, 0, -1),
                 Press(MainSut::Cmd::Save, Press::Menu, save), ChooseShinki(DropDownWay::Click, 2, 2),
                 Press(MainSut::Cmd::Open, Press::Mnemonic, open));
}

// Dragged smaller than its layout, the main window laid its command buttons
// over each other: it keeps at least its size, on every screen, and taller
// the detail rows take the height.
TEST(MainFormActions, TheWindowCannotBeMadeSmallerThanItsControls)
{
    for (const QSize screen : CheckedScreens()) {
        MainSut s(5, 0, screen);
        PlaySequence(NoModel{}, s, Resize(Sizing::DragTopLeft, 600, 400), Resize(Sizing::DragCorner, 900, 1500),
                     Resize(Sizing::Maximise, 0, 0), Resize(Sizing::Restore, 0, 0));
    }
}

// After the assistant closes, whether the amount's editor is open is what
// the user sees: a click on the amount lands in it (the checker once took
// it for closed after Enter on the last row in the assistant).
TEST(MainFormActions, AClickOnTheAmountAfterTheAssistantClosedLandsWhereTheUserSeesIt)
{
    MainSut s(1, 0);
    Plan extract = Answers({true, false, false});
    Plan enter = Answers({false, true, true});
    enter.group = 3;
    PlaySequence(NoModel{}, s, Assistant(Assistant::Click), Press(MainSut::Cmd::Select, Press::Click, extract),
                 Keystroke(Qt::Key_Return, enter), Assistant(Assistant::CloseBox), ClickCell(0, 5, 0));
}

// An amount longer than the assistant takes (ten bytes), typed into the grid
// and shortened in the assistant, did grow back by the context menu's paste
// when that gave the text it had before.
TEST(MainFormActions, AnAmountShortenedInTheAssistantCannotGrowBackByAPaste)
{
    MainSut s(3, 0);
    PlaySequence(NoModel{}, s, ClickCell(0, 2), Type(Type::Keys, "ア1,500"), Type(Type::ShiftInsert, "ア５0"),
                 Assistant(Assistant::Mnemonic), Keystroke(Qt::Key_Backspace), Type(Type::Menu, "0"),
                 Type(Type::ShiftInsert, "0"));
}
// A paste over the selection cut to what fits the editor (ten characters)
// that gives the text the editor has changes nothing: the selection stays.
TEST(MainFormActions, APasteCutToTheTextTheEditorHasChangesNothing)
{
    MainSut s(8, 0);
    PlaySequence(NoModel{}, s, Press(MainSut::Cmd::Select, Press::Click, Answers({true, true, false})),
                 CloseBox(Answers({false, true, true})), Caret(Caret::ShiftLeft), Type(Type::ShiftInsert, "1,500"));
}

// The month emptied and the program closed and started again: the new
// program's month had nothing to undo, and the model still undid the old one.
TEST(MainFormActions, AProgramStartedAgainHasNothingToUndo)
{
    MainSut s(3, 0);
    PlaySequence(NoModel{}, s, Spinner(true, false, 3), Keystroke(Qt::Key_Backspace),
                 CloseBox(Answers({true, true, true})), ClickField(ClickField::Month, 0),
                 EditCommand(EditCommand::UndoKey));
}
