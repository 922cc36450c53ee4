// The withdrawal date against the banks' calendar, through the real main
// window with a fixed "today": the full date beside the month and day, the
// submission deadline in the status line, the option of how many business
// days that is, and ﾌﾛｯﾋﾟｰ's questions before the request file is written.
#include "app/application.h"
#include "app/deadlineform.h"
#include "app/mainform.h"
#include "apptest.h"
#include "bank/core/requestwriter.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "masters/files/masterfiles.h"
#include "modalscript.h"
#include "platform/clock.h"
#include "platform/instancelock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "platform/screen.h"
#include "testdir.h"
#include "workspace/inputform.h"

#include <QAction>
#include <QTest>
#include <QTimerEvent>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::focused;
using kelbrin::testing::focusInto;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sampleCompany;
using kelbrin::testing::savePicture;

namespace {

// A fixed moment for the clock. The default 9:05 is for cases where just the day matters; the
// midnight test passes its own hour and minute.
QDateTime at(int y, int m, int d, int hour = 9, int minute = 5)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

// Shared by the bank holiday test and the passed deadline test. It holds for a clock in late
// December 2026, when month 1 and day 3 mean Sunday 3 January 2027.
const QString kBankHolidayQuestion =
    QStringLiteral("お引落指定日（1月3日(日)）は銀行休業日です。翌営業日の1月4日(月)に変更しますか？");

// Runs the real windows over a temporary program folder, with clock, messages, keyboard and
// removable media replaced. A test sets the clock if it needs another day, calls prepare() to
// start the program and type a date, queues the answers, presses ﾌﾛｯﾋﾟｰ through floppy() and then
// reads the labels, the messages shown and the request file. Within a test, stop() followed by
// prepare() or start() is a restart on the same folder.
class WithdrawalDateTest : public ::testing::Test {
protected:
    // Puts the master files, the holiday file and the output folder in place before a test creates
    // any window.
    void SetUp() override
    {
        SaveCompanyMaster(dir.data("Regist"), sampleCompany());
        SaveCustomerMaster(dir.data("Custom"),
                           {distinctCustomer("A1", "1000", {1}), distinctCustomer("A2", "2500", {1})});
        // The banks' calendar is the shipped file itself, so the deadlines expected below depend
        // on its holidays.
        WriteBytes(dir.data("Holiday"), ReadBytes(KELBRIN_SHIPPED_HOLIDAYS));
        std::filesystem::create_directory(upload);
        // With no floppy in the fake media, the request file lands in this folder, where
        // writtenDate() looks for it.
        SetFloppyFolder(upload);
    }
    void TearDown() override { stop(); }
    void start()
    {
        windows = CreateProgramWindows();
        ASSERT_NE(windows, nullptr);
        main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
    }
    // May be called with no windows open: the loops call it before their first prepare(), and
    // TearDown calls it again after a test that has already stopped.
    void stop()
    {
        if (windows && windows->input)
            windows->input->hide();
        windows.reset();
    }
    TMainForm* main() const { return windows->main.get(); }

    // Types the month and the day into the main window's fields, as the user
    // does (getting the focus selects a field's text; typing replaces it).
    void typeDate(const char* month, const char* day)
    {
        // Month first, then day. An empty text stands for an emptied field: the focus has selected
        // the old text, so one Backspace removes all of it.
        for (auto [field, text] : {std::pair{main()->MonthSpinEdit, month}, std::pair{main()->DaySpinEdit, day}}) {
            ASSERT_TRUE(focusInto(field));
            if (*text)
                QTest::keyClicks(focused(), text);
            else
                QTest::keyClick(focused(), Qt::Key_Backspace);
            ASSERT_EQ(field->text(), QString::fromLatin1(text));
        }
    }

    // Extracts every customer and types the date.
    void prepare(const char* month, const char* day)
    {
        start();
        kelbrin::testing::extractAll(main());
        typeDate(month, day);
        // Drops what starting and extracting may have shown, so that the counts checked by the
        // tests start at zero. Answers are therefore queued after prepare().
        messages.clear();
    }

    // ﾌﾛｯﾋﾟｰ: `confirm` tells whether the confirmation opens and is answered
    // はい (true) or is not to open at all (false).
    void floppy(bool confirm)
    {
        // The script must stand ready before the click, because the click does not return while a
        // modal dialog is open. If the confirmation opens against expectation, it is recorded as a
        // failure and closed with いいえ, so the test can go on.
        ModalScript dialog(
            [confirm](QWidget* w) {
                auto* form = qobject_cast<TFloppyForm*>(w);
                ASSERT_NE(form, nullptr);
                if (!confirm)
                    ADD_FAILURE() << "the confirmation opened";
                QTest::mouseClick(confirm ? form->StartBitBtn : form->StopBitBtn, Qt::LeftButton);
            },
            kelbrin::testing::WaitLimitMs(), confirm);
        QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    }

    // Month and day of the request file written ("" when none was).
    std::string writtenDate() const
    {
        const std::string bytes = ReadBytes(upload + "/FD0001");
        // The four characters at offset 54 are the month and day, such as "0105". The length check
        // keeps substr within the text; a file shorter than 58 bytes reads like no file.
        return bytes.size() >= 58 ? bytes.substr(54, 4) : std::string();
    }

    // One tick of the window's clock, as its timer delivers it.
    void MainTimerTick() const
    {
        // The event carries the timer's own id, as a real tick does. sendEvent handles it before
        // returning, so a test can check the labels at once without waiting for the interval.
        QTimerEvent tick(main()->MainTimer->timerId());
        QCoreApplication::sendEvent(main()->MainTimer, &tick);
    }

    // Both colour checks compare with pure red; another shade counts as not red.
    bool dateRed() const { return main()->WithdrawalDateLabel->fontColor() == QColor(Qt::red); }
    bool deadlineRed() const { return main()->DeadlinePanel->palette().color(QPalette::WindowText) == QColor(Qt::red); }

    ScreenOverride screen{QSize(1024, 768)};
    // Declared before upload, whose initial value is a path inside this folder.
    ProgramDir dir;
    // On this day 5 January 2027 is due on 25 December and 4 January on 24 December. Both are
    // still ahead, so tests that keep this clock meet no deadline warning.
    FixedClock clock{at(2026, 12, 20)};
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    FakeRemovableMedia media; // no floppy: the folder stands for it
    const std::string upload = dir.path("upload");
    std::unique_ptr<ProgramWindows> windows;
};

} // namespace

// The deadline is five business days before the date, not counting the date itself. For Tuesday 5
// January 2027 these are 4 January and 30, 29, 28 and 25 December, since 31 December to 3 January
// are bank holidays. A date that is itself a holiday is counted back the same way: 3 January gives
// 30, 29, 28, 25 and 24 December.
TEST_F(WithdrawalDateTest, TheWindowShowsTheFullDateAndTheDeadline)
{
    // The year is not typed: it is the one in which the month and day come next. January typed in
    // December 2026 is 2027, while 31 January typed on 5 January 2026 is still 2026. 29 February
    // gets a message when the year found has none, whereas 30 February, a date in no year, leaves
    // both texts empty.
    struct Case {
        const char* name;
        QDateTime now;
        const char* month;
        const char* day;
        QString date;
        bool dateRed;
        QString status;
        bool statusRed;
    } const cases[] = {
        {"a business day in January, today in December", at(2026, 12, 20), "1", "5", "2027年1月5日(火)", false,
         "提出期限: 12月25日(金)", false},
        {"3 January", at(2026, 12, 20), "1", "3", "2027年1月3日(日) 銀行休業日", true, "提出期限: 12月24日(木)", false},
        {"a Saturday", at(2026, 1, 5), "1", "31", "2026年1月31日(土) 銀行休業日", true, "提出期限: 1月26日(月)", false},
        {"a substitute holiday", at(2026, 4, 1), "5", "6", "2026年5月6日(水) 銀行休業日", true, "提出期限: 4月24日(金)",
         false},
        {"31 December", at(2026, 12, 1), "12", "31", "2026年12月31日(木) 銀行休業日", true, "提出期限: 12月24日(木)",
         false},
        {"the deadline today", at(2026, 12, 25), "1", "5", "2027年1月5日(火)", false, "提出期限: 12月25日(金)", false},
        {"the deadline passed", at(2026, 12, 28), "1", "5", "2027年1月5日(火)", false, "提出期限: 12月25日(金)", true},
        {"29 February of a year without one", at(2027, 1, 10), "2", "29", "2027年2月29日はありません", true,
         "提出期限: 2月19日(金)", false},
        {"no day", at(2026, 12, 20), "1", "", "", false, "", false},
        {"no date", at(2026, 12, 20), "2", "30", "", false, "", false},
        {"outside the years of the file", at(2050, 12, 20), "1", "5", "2051年1月5日(木)", false,
         "休日データの範囲外のため日付を確認できません", false},
    };
    for (const Case& c : cases) {
        // The clock is set before the restart, so the window is created and the date typed under
        // the day of the case.
        clock.set(c.now);
        stop();
        prepare(c.month, c.day);
        // The texts are checked after a tick, so the window's regular update must arrive at the
        // same result as the typing.
        MainTimerTick();
        EXPECT_EQ(main()->WithdrawalDateLabel->text(), c.date) << c.name;
        EXPECT_EQ(dateRed(), c.dateRed) << c.name;
        EXPECT_EQ(main()->DeadlinePanel->text(), c.status) << c.name;
        EXPECT_EQ(deadlineRed(), c.statusRed) << c.name;
        if (std::string(c.name) == "3 January")
            savePicture(main(), "withdrawal-bankholiday.png");
        if (std::string(c.name) == "the deadline passed")
            savePicture(main(), "withdrawal-deadlinepassed.png");
        if (std::string(c.name) == "outside the years of the file")
            savePicture(main(), "withdrawal-outsideyears.png");
    }
}

// The date and the deadline follow the clock: past midnight the deadline of
// the day before is past.
TEST_F(WithdrawalDateTest, AtMidnightTheDeadlineTurnsRed)
{
    // The last minute of the deadline day still counts as in time; red begins with the next day.
    clock.set(at(2026, 12, 25, 23, 59));
    start();
    typeDate("1", "5");
    EXPECT_FALSE(deadlineRed());
    clock.set(at(2026, 12, 26, 0, 0));
    // The fields stay untouched from here on, so a change of text or colour comes from the clock
    // alone.
    MainTimerTick();
    EXPECT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 12月25日(金)"));
    EXPECT_TRUE(deadlineRed());
    // The year turns too: 5 January is now next year's.
    clock.set(at(2027, 1, 6, 0, 0));
    MainTimerTick();
    EXPECT_EQ(main()->WithdrawalDateLabel->text(), QStringLiteral("2028年1月5日(水)"));
    // The deadline has moved with the year to late December 2027, so it lies ahead again.
    EXPECT_FALSE(deadlineRed());
}

// 3 January 2027 is a Sunday and a bank holiday, yet without usable holiday data it is shown
// without the holiday mark and not in red. The status line says why, its tip names the file, and
// the output goes through without a question.
TEST_F(WithdrawalDateTest, WithoutASoundHolidayFileTheProgramSaysOnceItCannotCheckAndWorksAsBefore)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        QString status;
        // Compared as a beginning because the folder case gives just the path and a colon; what
        // follows there is left open.
        QString tip; // the tool tip starts with it
    } const cases[] = {
        {"no file", [&] { std::filesystem::remove(dir.data("Holiday")); },
         QStringLiteral("休日データがないため日付を確認できません"),
         QString::fromStdString(dir.data("Holiday") + " がありません")},
        {"a file cut short",
         [&] {
             // The cut has to fall inside a record, as the expected tip says that the last record
             // breaks off midway.
             const std::string bytes = ReadBytes(KELBRIN_SHIPPED_HOLIDAYS);
             WriteBytes(dir.data("Holiday"), bytes.substr(0, bytes.size() / 2 + 5));
         },
         QStringLiteral("休日データが壊れていて日付を確認できません"),
         QString::fromStdString(dir.data("Holiday") + ": 最後の記録が途中で切れています")},
        {"a folder in its place",
         [&] {
             // A folder cannot be created under a name that a file still holds.
             std::filesystem::remove(dir.data("Holiday"));
             std::filesystem::create_directory(dir.data("Holiday"));
         },
         QStringLiteral("休日データが壊れていて日付を確認できません"),
         QString::fromStdString(dir.data("Holiday") + ": ")},
    };
    for (const Case& c : cases) {
        // Otherwise writtenDate() would find the previous case's file. remove_all accepts a
        // missing path and also clears the folder that a case may leave in place of the holiday
        // file.
        std::filesystem::remove_all(upload + "/FD0001");
        std::filesystem::remove_all(dir.data("Holiday"));
        WriteBytes(dir.data("Holiday"), ReadBytes(KELBRIN_SHIPPED_HOLIDAYS));
        // Spoiled before prepare() starts the program again, so the new windows meet the damaged
        // state from the beginning.
        c.spoil();
        stop();
        prepare("1", "3");
        EXPECT_EQ(main()->WithdrawalDateLabel->text(), QStringLiteral("2027年1月3日(日)")) << c.name;
        EXPECT_FALSE(dateRed()) << c.name;
        EXPECT_EQ(main()->DeadlinePanel->text(), c.status) << c.name;
        if (std::string(c.name) == "a file cut short")
            savePicture(main(), "withdrawal-damagedholidays.png");
        EXPECT_TRUE(main()->DeadlinePanel->toolTip().startsWith(c.tip))
            << c.name << ": " << main()->DeadlinePanel->toolTip().toStdString();
        // ﾌﾛｯﾋﾟｰ asks nothing about the date and writes it as it is.
        floppy(true);
        EXPECT_EQ(writtenDate(), "0103") << c.name;
        // The one message is the information after writing; a question about the date would make
        // it two.
        ASSERT_EQ(messages.count(), 1u) << c.name << messages.shownTexts().toStdString();
        EXPECT_EQ(messages.last().kind, MessageKind::Information) << c.name;
    }
}

// A user who picks 3 January in late December is told before the file is
// written, and offered 4 January.
TEST_F(WithdrawalDateTest, FloppyAsksAboutABankHolidayBeforeItsConfirmation)
{
    // The typed date is 3 January in each case. With the clock at 20 December neither 3 nor 4
    // January is past its deadline, so the holiday question is the only one to expect.
    struct Case {
        const char* name;
        Answer answer;
        bool written;
        const char* date; // the month and day afterwards
        const char* file; // the file's month and day ("" for none)
    } const cases[] = {
        {"はい: the next business day", Answer::Yes, true, "1/4", "0104"},
        {"いいえ: as it is", Answer::No, true, "1/3", "0103"},
        {"キャンセル: nothing", Answer::Cancel, false, "1/3", ""},
    };
    for (const Case& c : cases) {
        stop();
        std::filesystem::remove_all(upload + "/FD0001");
        prepare("1", "3");
        // Extracting and typing are changes themselves. Without this reset the check below that
        // キャンセル leaves ChangePanel empty would say nothing about the answer.
        main()->DataSet.HeaderChanged = false; // to see what the answer changes
        main()->DataSet.DetailsChanged = false;
        main()->DataSet.SetStatus(main()->DataSet.NamePanel, QString());
        messages.queueChoice(c.answer);
        // The question comes before the confirmation opens.
        messages.onShow = [&](const ScriptedMessages::Shown& s) {
            // Messages without a cancel button are passed over: the information after writing may
            // appear while the confirmation is still open.
            if (s.withCancel) {
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
            }
        };
        // After はい and いいえ the confirmation must open; after キャンセル it must not.
        floppy(c.written);
        // The handler refers to this round's case and must not outlive it.
        messages.onShow = nullptr;
        ASSERT_GE(messages.count(), 1u) << c.name;
        const auto& asked = messages.shown()[0];
        EXPECT_EQ(asked.text, kBankHolidayQuestion) << c.name;
        EXPECT_EQ(asked.kind, MessageKind::Question) << c.name;
        EXPECT_TRUE(asked.withCancel) << c.name;
        // Two are the question and the information after writing; with キャンセル the question stands
        // alone.
        EXPECT_EQ(messages.count(), c.written ? 2u : 1u) << c.name << messages.shownTexts().toStdString();
        EXPECT_EQ((main()->MonthSpinEdit->text() + "/" + main()->DaySpinEdit->text()).toStdString(), c.date) << c.name;
        EXPECT_EQ(writtenDate(), c.file) << c.name;
        if (!c.written) {
            EXPECT_EQ(main()->ChangePanel->text(), QString()) << c.name << ": キャンセル changes nothing";
        }
    }
}

// はい changes the month and day: a change of the set, kept when the
// confirmation is declined.
TEST_F(WithdrawalDateTest, TheNextBusinessDayTakenIsAChangeOfTheSet)
{
    // Two answers are kept apart here: はい to the new date, then いいえ to the confirmation. The date
    // stays changed although no file is written.
    prepare("1", "3");
    main()->DataSet.HeaderChanged = false;
    main()->DataSet.DetailsChanged = false;
    main()->DataSet.SetStatus(main()->DataSet.NamePanel, QString());
    messages.queueChoice(Answer::Yes);
    {
        ModalScript dialog([](QWidget* w) {
            auto* form = qobject_cast<TFloppyForm*>(w);
            ASSERT_NE(form, nullptr);
            QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(main()->MonthSpinEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(main()->DaySpinEdit->text(), QStringLiteral("4"));
    EXPECT_EQ(main()->WithdrawalDateLabel->text(), QStringLiteral("2027年1月4日(月)"));
    EXPECT_FALSE(dateRed());
    EXPECT_TRUE(main()->DataSet.HeaderChanged);
    EXPECT_EQ(main()->ChangePanel->text(), QStringLiteral("変更"));
    // The confirmation was declined, so the changed date exists in the window but not on disk.
    EXPECT_EQ(writtenDate(), "");
    // Closing now asks, as after any change.
    messages.queueAnswer(false);
    main()->close();
    // The queued answer is no, so the window must stay open.
    EXPECT_TRUE(main()->isVisible());
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。"));
}

// On 28 December the deadline of 5 January, 25 December, has passed. 6 January is offered because
// its five business days, 5 and 4 January and 30, 29 and 28 December, end today, which is still in
// time.
TEST_F(WithdrawalDateTest, FloppyWarnsOfAPassedDeadline)
{
    const QString warning = QStringLiteral("お引落指定日（1月5日(火)）のデータ提出期限の12月25日(金)を過ぎています。\r"
                                           "期限に間に合う最初の営業日の1月6日(水)に変更しますか？");
    // The second question depends on the first answer: はい makes it about 4 January, いいえ leaves it
    // at 3 January. Both have 24 December as deadline, and both are offered 6 January.
    struct Case {
        const char* name;
        const char* day;
        std::vector<Answer> answers;
        std::vector<QString> asked; // the questions, in order
        const char* file;
    } const cases[] = {
        {"はい: the first day in time", "5", {Answer::Yes}, {warning}, "0106"},
        {"いいえ: as it is", "5", {Answer::No}, {warning}, "0105"},
        {"キャンセル: nothing", "5", {Answer::Cancel}, {warning}, ""},
        // 3 January: first the bank holiday, then the deadline of 4 January.
        {"a bank holiday past its deadline",
         "3",
         {Answer::Yes, Answer::Yes},
         {kBankHolidayQuestion,
          QStringLiteral("お引落指定日（1月4日(月)）のデータ提出期限の12月24日(木)を過ぎています。\r"
                         "期限に間に合う最初の営業日の1月6日(水)に変更しますか？")},
         "0106"},
        {"a bank holiday kept, past its deadline",
         "3",
         {Answer::No, Answer::No},
         {kBankHolidayQuestion,
          QStringLiteral("お引落指定日（1月3日(日)）のデータ提出期限の12月24日(木)を過ぎています。\r"
                         "期限に間に合う最初の営業日の1月6日(水)に変更しますか？")},
         "0103"},
    };
    clock.set(at(2026, 12, 28));
    for (const Case& c : cases) {
        stop();
        std::filesystem::remove_all(upload + "/FD0001");
        prepare("1", c.day);
        for (Answer a : c.answers)
            messages.queueChoice(a);
        // An empty file text marks the case that is cancelled, where the confirmation must not
        // open.
        floppy(*c.file != '\0');
        // Stops here if a question is missing, since the loop below indexes the messages by the
        // expected count. There may be one more, the information after writing.
        ASSERT_GE(messages.count(), c.asked.size()) << c.name;
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(messages.shown()[i].text, c.asked[i]) << c.name;
            EXPECT_TRUE(messages.shown()[i].withCancel) << c.name;
        }
        EXPECT_EQ(messages.shown().back().kind, *c.file ? MessageKind::Information : MessageKind::Warning) << c.name;
        // The deadline comes last among the questions and is a warning, unlike the bank holiday's
        // plain question.
        EXPECT_EQ(messages.shown()[c.asked.size() - 1].kind, MessageKind::Warning) << c.name;
        EXPECT_EQ(writtenDate(), c.file) << c.name;
    }
}

// A month and day that are no date are refused by the output check as
// before; nothing is asked about the calendar.
TEST_F(WithdrawalDateTest, ADateThatIsNoDateIsRefusedByTheOutputCheck)
{
    // 30 February is a date in no year, so there is no next business day to offer.
    prepare("2", "30");
    floppy(false);
    ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("お引落指定日が正しくありません"));
}

// 29 February of a year without one: no banking day; 1 March is offered.
TEST_F(WithdrawalDateTest, ALeapDayOfAYearWithoutOneIsOfferedTheFirstOfMarch)
{
    // From this day 29 February falls in 2027, which has none. The deadline, 19 February, is still
    // ahead, so the question about the date is the only one.
    clock.set(at(2027, 1, 10));
    prepare("2", "29");
    messages.queueChoice(Answer::Yes);
    floppy(true);
    ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("お引落指定日（2月29日）は2027年にはありません。翌営業日の3月1日(月)に変更しますか？"));
    EXPECT_EQ(writtenDate(), "0301");
}

// Opens the option dialog three times, each run starting from the value the one before left: 5,
// then 20, then 10. The deadline of 5 January shows the effect of each value at once.
TEST_F(WithdrawalDateTest, TheOptionSetsTheBusinessDaysAndIsKept)
{
    prepare("1", "5");
    ASSERT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 12月25日(金)"));
    // The dialog: an empty field is refused with a message, 25 held at 20,
    // 10 taken with Enter.
    {
        // The script is set up before trigger(), which returns once the dialog has closed.
        ModalScript dialog([&](QWidget* w) {
            auto* form = qobject_cast<TDeadlineForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->DaysSpinEdit->text(), QStringLiteral("5"));
            savePicture(form, "deadlineform.png");
            ASSERT_EQ(focused(), form->DaysSpinEdit);
            QTest::keyClick(focused(), Qt::Key_Backspace);
            QTest::mouseClick(form->OKBitBtn, Qt::LeftButton);
            // The refusal leaves the dialog open, with the focus back in the field so that the
            // next keys land there.
            EXPECT_TRUE(form->isVisible());
            ASSERT_EQ(messages.count(), 1u);
            EXPECT_EQ(messages.last().kind, MessageKind::Error);
            EXPECT_EQ(messages.last().text, QStringLiteral("1から20までの営業日数を入力してください"));
            ASSERT_EQ(focused(), form->DaysSpinEdit);
            QTest::keyClicks(focused(), "25");
            QTest::mouseClick(form->OKBitBtn, Qt::LeftButton);
        });
        main()->DeadlineMenu->trigger();
    }
    EXPECT_EQ(SubmitBusinessDays(), 20);
    // Twenty business days back from 5 January 2027; ten, in the next run, end at 18 December.
    EXPECT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 12月4日(金)"));
    {
        ModalScript dialog([&](QWidget* w) {
            auto* form = qobject_cast<TDeadlineForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->DaysSpinEdit->text(), QStringLiteral("20"));
            ASSERT_EQ(focused(), form->DaysSpinEdit);
            // The field's text is selected when the dialog opens, so the keys replace 20 instead
            // of adding to it.
            QTest::keyClicks(focused(), "10");
            QTest::keyClick(focused(), Qt::Key_Return);
        });
        main()->DeadlineMenu->trigger();
    }
    EXPECT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 12月18日(金)"));
    // The fallback text tells a missing entry from a wrong value.
    EXPECT_EQ(ini::ReadString(SettingsPath(), "OPTION", "SubmitDays").value_or("missing"), "10");
    // キャンセル keeps what was chosen.
    {
        ModalScript dialog([&](QWidget* w) {
            auto* form = qobject_cast<TDeadlineForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->DaysSpinEdit->text(), QStringLiteral("10"));
            QTest::keyClicks(focused(), "1");
            QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
        });
        main()->DeadlineMenu->trigger();
    }
    EXPECT_EQ(SubmitBusinessDays(), 10);
    // A restart keeps it.
    stop();
    // Only the option is expected back after the restart; the date is typed again.
    start();
    typeDate("1", "5");
    EXPECT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 12月18日(金)"));
}

// Read-only (another Kelbrin writes to the folder): the option is kept for
// this run only.
TEST_F(WithdrawalDateTest, ReadOnlyTheOptionIsKeptForTheRunOnly)
{
    // Written before the start, so the run begins with 3 from the file. The copy of the bytes
    // taken next shows later that nothing was saved.
    WriteBytes(SettingsPath(), "[OPTION]\r\nSubmitDays=3\r\n");
    const std::string before = ReadBytes(SettingsPath());
    FakeInstanceLock lock(FolderLock::Busy);
    messages.queueAnswer(true); // open read-only
    // Not start(): this way of starting meets the busy lock and asks the question answered above.
    windows = StartProgramWindows();
    ASSERT_NE(windows, nullptr);
    main()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
    ASSERT_TRUE(main()->ReadOnly());
    EXPECT_TRUE(main()->DeadlineMenu->isEnabled());
    typeDate("1", "5");
    // Three business days before 5 January are 4 January and 30 and 29 December, so the file's
    // value is in use even when read-only.
    EXPECT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 12月29日(火)"));
    {
        ModalScript dialog([&](QWidget* w) {
            auto* form = qobject_cast<TDeadlineForm*>(w);
            ASSERT_NE(form, nullptr);
            QTest::keyClicks(focused(), "1");
            QTest::mouseClick(form->OKBitBtn, Qt::LeftButton);
        });
        main()->DeadlineMenu->trigger();
    }
    // The new value 1 works in this run: one business day before 5 January is 4 January.
    EXPECT_EQ(main()->DeadlinePanel->text(), QStringLiteral("提出期限: 1月4日(月)"));
    EXPECT_EQ(ReadBytes(SettingsPath()), before);
    stop();
    // Ending the run also ends the read-only state, and the 1 chosen in it is forgotten.
    EXPECT_FALSE(DataFolderReadOnly());
    EXPECT_EQ(SubmitBusinessDays(), 3) << "the file's value once the run is over";
}
