// The result window after the result: the request set of a second
// withdrawal, recording into the history, and the customers who failed
// the previous time too. Through the real window and its buttons.
#include "bank/answerform.h"
#include "bank/carryform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/files/history.h"
#include "masters/files/masterfiles.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/support/modalscript.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <optional>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::sj;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

// Lets waiting events run. Handling one event can post another, for example a repaint or a change
// of focus, so several rounds are made.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A result of four rows: 1000 transferred, 25000 資金不足, 300 預金取引無,
// 4000 transferred; for the withdrawal month and day given.
std::string result(const char* monthDay = "0427", const std::string& codes = "0120")
{
    // The codes go to the amounts in order. With "0120", 25000 gets 1 and 300 gets 2, so rows 2
    // and 3 are the failed ones.
    std::string bytes = test::ResultFileBytes({"1000", "25000", "300", "4000"}, codes);
    // Month and day stand at byte 54 of the header as four digits, without a year. Tests that
    // check a full date therefore fix the clock in May 2027, which makes 0427 the 27th of April
    // 2027.
    bytes.replace(54, 4, monthDay);
    return bytes;
}

// Opens the result window over the bytes through the command, runs `inside`
// with it, and closes it with Esc from the focused widget.
void withResultWindow(const std::string& bytes, ScriptedMessages& messages, TransferDataSet* set,
                      const std::function<void(TAnswerForm&)>& inside)
{
    // A temporary folder plays the disk. It has to live until the command returns, which it does
    // as a local of this function.
    test::TempDir floppy;
    test::writeBytes(floppy.file("FD000001"), bytes);
    FakeRemovableMedia media(floppy.path());
    messages.queueAnswer(true); // the prompt for the disk
    // The script is set up before the command runs, because RunAnswerCommand returns only when the
    // window is closed. A failed ASSERT in `inside` leaves just that function, so the window is
    // still closed by the Esc below.
    ModalScript window([&](QWidget* w) {
        auto* form = qobject_cast<TAnswerForm*>(w);
        ASSERT_NE(form, nullptr);
        // Lets the window finish opening, so that `inside` finds it as the user would, with any
        // message about the opening already recorded.
        settle();
        inside(*form);
        // A window the step opened over it gave the activation back.
        if (!QApplication::focusWidget()) {
            // Without an active window there is no focus widget, and the Esc would have nowhere to
            // go.
            QApplication::setActiveWindow(form);
            (void)QTest::qWaitForWindowActive(form);
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    RunAnswerCommand(nullptr, set);
}

// The texts of one column from the first row below the titles to the last, so that a whole column
// can be compared at once.
std::vector<std::string> column(const TStrColGrid& g, int col)
{
    std::vector<std::string> out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        out.push_back(g.Cell(col, r));
    return out;
}

} // namespace

// Goes through the questions asked before a re-debit set is made. When the user stops at one of
// them, the set must keep its old row; otherwise the failed rows take the place of what it held,
// and the withdrawal day is left blank for the user to enter.
TEST(AnswerFormHistory, TheRedebitSetComesFromTheFailedRowsIntoTheGivenSet)
{
    // One path through the questions per case. Without a value, `choice` means that the second
    // question is not reached at all.
    struct Case {
        const char* name;
        bool unsaved;                       // the set holds changes not saved
        bool goOn;                          // the answer to the question about them
        std::optional<Answer> choice;       // 資金不足 only?
        std::vector<std::string> customers; // empty: the set stays as it was
    } cases[] = {
        {"all failed rows", false, true, Answer::No, {"2", "3"}},
        {"資金不足 only", false, true, Answer::Yes, {"2"}},
        {"cancelled at the choice", false, true, Answer::Cancel, {}},
        {"unsaved, go on", true, true, Answer::No, {"2", "3"}},
        {"unsaved, stop", true, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        TransferDataSet set;
        test::FillRequestSet(set, {"700"});
        set.CommitPendingEdit(); // the fill is no edit
        // The two flags together decide whether the set counts as unsaved. Both are set here, so
        // that only the case itself brings up the question.
        set.HeaderChanged = c.unsaved;
        set.DetailsChanged = false;
        ScriptedMessages messages;
        withResultWindow(result(), messages, &set, [&](TAnswerForm& form) {
            ASSERT_TRUE(form.RedebitBitBtn->isEnabled()) << c.name;
            // Drops the prompt for the disk, so that the list of messages starts with the click on
            // the button.
            messages.clear();
            if (c.unsaved)
                messages.queueAnswer(c.goOn);
            // Answers are queued in the order in which the questions come: first the one about
            // unsaved changes, then the choice.
            if (c.choice)
                messages.queueChoice(*c.choice);
            form.RedebitBitBtn->click();
            // Every box shown, compared as a whole: a missing or extra one
            // fails with the list, never reads past its end.
            std::vector<std::string> texts;
            for (const auto& s : messages.shown())
                texts.push_back(s.text.toStdString());
            // The expected boxes are built up in the order they appear: the question about unsaved
            // changes, the choice, and the closing message, which comes only if a set was made.
            std::vector<std::string> expected;
            if (c.unsaved)
                expected.push_back(UnsavedSetQuestionText().toStdString());
            if (c.choice)
                expected.push_back(QStringLiteral("振替不可の2件から再振替データを作成します。\r"
                                                  "資金不足の1件だけにしますか？")
                                       .toStdString());
            if (!c.customers.empty())
                expected.push_back(QStringLiteral("再振替データ%1件を作成しました。\rお引落指定日を入力してください")
                                       .arg(c.customers.size())
                                       .toStdString());
            EXPECT_EQ(texts, expected) << c.name;
            // The choice is the second box when the question about unsaved changes came first, and
            // the first box otherwise. Indexing is in range here because the two lists were just
            // found equal.
            if (c.choice && texts == expected) {
                EXPECT_TRUE(messages.shown()[c.unsaved ? 1 : 0].withCancel) << c.name;
            }
        });
        // The first window that failed to close ends the test: the next case
        // would only wait for it again.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at " << c.name;
        // Stopped at a question: the set still holds the single row of 700 and its month.
        if (c.customers.empty()) {
            EXPECT_EQ(column(set.DataStrColGrid, dcSeikyuu), std::vector<std::string>{"700"}) << c.name;
            EXPECT_EQ(set.MonthText, QStringLiteral("4")) << c.name;
            continue;
        }
        EXPECT_EQ(column(set.DataStrColGrid, dcCustomNo), c.customers) << c.name;
        EXPECT_EQ(set.IraiCode, "1234567890") << c.name;
        EXPECT_EQ(set.HeaderStrColGrid.Cell(hcAccount, 1), "7654321") << c.name;
        // The old withdrawal day must not be taken over, as the re-debit takes place on a new one.
        EXPECT_TRUE(set.MonthText.isEmpty() && set.DayText.isEmpty()) << c.name;
        EXPECT_TRUE(set.IsUnsaved()) << c.name;
        // Both failed rows come to 25000 + 300 = 25300; with 資金不足 alone it is 25000.
        EXPECT_EQ(set.TotalAmount(), c.customers.size() == 2 ? 25300 : 25000) << c.name;
    }
}

// The command can be run without a request set. The button is then disabled, since a re-debit
// would have nowhere to put its rows.
TEST(AnswerFormHistory, WithoutASetToFillThereIsNoRedebit)
{
    test::ProgramDir program;
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr,
                     [&](TAnswerForm& form) { EXPECT_FALSE(form.RedebitBitBtn->isEnabled()); });
}

// Records one result, tries to record it a second time, then opens a later result of the same
// customers. The marks for repeated failures come from comparing that later result with the
// history written in the first part.
TEST(AnswerFormHistory, ARecordedResultIsRecognisedAndTheNextResultMarksRepeatedFailures)
{
    test::ProgramDir program;
    FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
    const std::string path = program.data("History");
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
        // There is no history yet, so no failure can count as a repeated one.
        EXPECT_TRUE(form.RepeatedFailureRows().empty());
        messages.clear();
        messages.queueAnswer(true);
        form.HistoryBitBtn->click();
        ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
        // The year in the question comes from the clock, since the file holds only 0427.
        EXPECT_EQ(messages.shown()[0].text,
                  QStringLiteral("2027年4月27日(火)の振替結果4件を履歴に記録します。\rいいですか？"));
        EXPECT_EQ(messages.last().kind, MessageKind::Information);
        EXPECT_EQ(messages.last().text, QStringLiteral("4件を履歴に記録しました"));
        // The bytes after the first recording, against which the second attempt is compared.
        const std::string once = test::ReadBytes(path);
        EXPECT_EQ(ParseHistory(once).size(), 4u);

        // Again: told, and nothing doubled.
        messages.clear();
        messages.queueAnswer(true);
        form.HistoryBitBtn->click();
        EXPECT_EQ(messages.last().text, QStringLiteral("2027年4月27日(火)のこの振替結果は履歴に記録済みです"));
        EXPECT_EQ(test::ReadBytes(path), once);
    });

    // The re-debit of 20 May: customer 2 fails again, 3 is paid now.
    clock.set(QDateTime(QDate(2027, 5, 25), QTime(9, 0)));
    // The history stays in the program folder between the two windows; only the clock and the
    // messages are set anew.
    messages.clear();
    withResultWindow(result("0520", "1100"), messages, nullptr, [&](TAnswerForm& form) {
        const TStrColGrid& d = form.DataGrid();
        // The first result failed in rows 2 and 3 (0120), this one in rows 1 and 2 (1100). Only
        // row 2 failed both times.
        EXPECT_EQ(form.RepeatedFailureRows(), std::vector<int>{2});
        EXPECT_EQ(d.Cell(rcResult, 2), sj(u"資金不足　前回も振替不可"));
        EXPECT_EQ(d.Cell(rcResult, 1), sj(u"資金不足")); // paid the previous time
        EXPECT_EQ(d.CellBackColor(rcResult, 2), clRed);
        // The filter keeps the mark.
        form.FailedOnlyCheckBox->click();
        // Rows 1 and 2 are the failed ones, so under the filter the marked row is again row 2.
        EXPECT_EQ(form.ShownGrid().Cell(rcResult, 2), sj(u"資金不足　前回も振替不可"));
        fs::create_directories("build/screenshots");
        form.grab().save(QStringLiteral("build/screenshots/answerform-history.png"));
    });
    EXPECT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString(); // the prompt
}

// Opening a result warns about the damaged history but still shows the window. An attempt to
// record then gives the same text as an error, and the file must keep its bytes so that it can
// still be repaired.
TEST(AnswerFormHistory, ADamagedHistoryIsToldAndNeverWrittenOver)
{
    test::ProgramDir program;
    FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
    const std::string path = program.data("History");
    // The length 21 is given because the literal holds a zero byte, at which a plain C string
    // would end. After that first record a second one starts and breaks off behind its date, which
    // is the second record the message speaks of.
    const std::string damaged = std::string("KELBRIN HISTORY\r\n1\r\n\0", 21) + "20270105\r\n";
    test::WriteBytes(path, damaged);
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
        // The prompt for the disk and the warning, both shown before any button is pressed.
        ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
        EXPECT_EQ(messages.last().kind, MessageKind::Warning);
        const QString told =
            QStringLiteral("履歴ファイル %1 が壊れているため使えません（2番目のレコード: 途中で切れています）")
                .arg(QString::fromStdString(path));
        EXPECT_EQ(messages.last().text.toStdString(), told.toStdString());
        messages.clear();
        messages.queueAnswer(true);
        form.HistoryBitBtn->click();
        EXPECT_EQ(messages.last().kind, MessageKind::Error);
        EXPECT_EQ(messages.last().text.toStdString(), told.toStdString());
    });
    EXPECT_EQ(test::ReadBytes(path), damaged);
}

// With the data folder set to read-only the button is disabled, and calling its handler directly
// must do nothing either: no question, no message and no file.
TEST(AnswerFormHistory, ARunThatOnlyReadsItsFolderRecordsNothing)
{
    test::ProgramDir program;
    SetDataFolderReadOnly(true);
    // The read-only setting outlasts the test, so a destructor takes it back, even when a failed
    // ASSERT leaves the test early.
    struct Back {
        ~Back() { SetDataFolderReadOnly(false); }
    } back;
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
        EXPECT_FALSE(form.HistoryBitBtn->isEnabled());
        messages.clear();
        // The handler is called directly because a click on a disabled button does nothing, and
        // its own check would not be reached.
        form.HistoryBitBtnClick(); // as a shortcut would reach it
        EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
    });
    EXPECT_FALSE(fs::exists(program.data("History")));
}

// A file of two groups goes into the history as one result, each row with
// its own group's requester and day; its re-debit, with requesters that
// differ, is the group shown, when the user says so.
TEST(AnswerFormHistory, AFileOfTwoGroupsIsRecordedWithEachGroupsRequesterAndDay)
{
    test::ProgramDir program;
    FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
    const std::string path = program.data("History");
    TransferDataSet set;
    ScriptedMessages messages;
    // Group 1 has rows of 1000, 2000 and 3000 with the second failed; group 2 has 500 failed and
    // 700 transferred. The set starts empty, so there is no question about unsaved changes later.
    withResultWindow(test::TwoGroupResultBytes({"1000", "2000", "3000"}, "010", {"500", "700"}, "20"), messages, &set,
                     [&](TAnswerForm& form) {
                         messages.clear();
                         messages.queueAnswer(true);
                         form.HistoryBitBtn->click();
                         ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
                         // The question names both days with their number of rows, 3 and 2, and
                         // the closing message gives the sum, 5.
                         EXPECT_EQ(
                             messages.shown()[0].text,
                             QStringLiteral("2グループの振替結果5件（2027年4月27日(火) 3件、2027年4月28日(水) 2件）"
                                            "を履歴に記録します。\rいいですか？"));
                         EXPECT_EQ(messages.last().text, QStringLiteral("5件を履歴に記録しました"));
                         // Again: the whole file is there already.
                         messages.clear();
                         messages.queueAnswer(true);
                         form.HistoryBitBtn->click();
                         // With two withdrawal days in the file, the message names neither.
                         EXPECT_EQ(messages.last().text, QStringLiteral("この振替結果は履歴に記録済みです"));

                         // The re-debit of group 2, shown.
                         form.GroupComboBoxChange(1);
                         messages.clear();
                         messages.queueAnswer(true);
                         form.RedebitBitBtn->click();
                         // The question about the group and the closing message. The one failure
                         // in group 2 has code 2, so the choice about 資金不足 is not asked.
                         ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
                         EXPECT_EQ(messages.shown()[0].text,
                                   QStringLiteral("このファイルには依頼人またはご入金口座の異なるグループがあります。\r"
                                                  "表示しているグループ2: 9876543210 ｶ)ﾃｽﾄｼﾖｳｼﾞ 4月28日の振替不可から"
                                                  "再振替データを作成します。いいですか？"));
                         EXPECT_EQ(messages.last().text,
                                   QStringLiteral("再振替データ1件を作成しました。\rお引落指定日を入力してください"));
                     });
    // Stops here if a check in the window failed, since the history and the set would then only
    // add errors that follow from it.
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<std::string> kept;
    for (const HistoryRecord& r : ParseHistory(test::ReadBytes(path)))
        kept.push_back(r.Date + " " + r.IraiCode + " " + r.CustomNo + " " + r.Result);
    // Customer numbers start again at 1 in each group, so it is the requester and the day that
    // tell the rows apart.
    EXPECT_EQ(kept,
              (std::vector<std::string>{"20270427 1234567890 1 0", "20270427 1234567890 2 1", "20270427 1234567890 3 0",
                                        "20270428 9876543210 1 2", "20270428 9876543210 2 0"}));
    EXPECT_EQ(set.IraiCode, "9876543210");
    EXPECT_EQ(column(set.DataStrColGrid, dcSeikyuu), std::vector<std::string>{"500"});
}

// ---------------------------------------------------------------------------
// Recording changes the customers' states in Custom.dat

namespace {

// Customers 1 to 4 of the result fixture (numbers "1".."4", accounts
// 1000001..1000004 at 0001-001), each new.
std::vector<CustomerRecord> fixtureCustomers()
{
    // The accounts and numbers have to agree with the result fixture, since the recording finds a
    // customer's row in the master through them.
    std::vector<CustomerRecord> out;
    for (int i = 1; i <= 4; ++i) {
        CustomerRecord c;
        c.CustomNo = std::to_string(i);
        c.AccountName = sj(u"ﾔﾏﾀﾞ ﾀﾛｳ");
        c.Shubetsu = sj(u"普通");
        c.Account = std::to_string(1000000 + i);
        // Differs on purpose from the 25000 in the result of customer 2, so that the carried
        // amount can be seen to come from the result.
        c.Seikyuu = "1000";
        c.BankCode = "0001";
        c.ShitenCode = "001";
        c.Shinki = "1";
        out.push_back(c);
    }
    return out;
}

// Answers the offer to carry over: the lines it shows, then 繰り越す with
// every line as `carry` says, or 取消.
struct CarryAnswer {
    // One entry for each line of the offer. A line without an entry keeps the state it was shown
    // with, so an empty list accepts the offer as it stands.
    std::vector<bool> carry;
    bool cancel = false;
    QStringList lines;
    // Holds the script only once arm() is called. It is filled inside the result window, just
    // before the click that opens the offer.
    std::optional<ModalScript> script;
    void arm()
    {
        // The script keeps a pointer to this object, so the object must not be moved or go away
        // while the script is waiting.
        script.emplace([this](QWidget* w) {
            auto* f = qobject_cast<TCarryForm*>(w);
            ASSERT_NE(f, nullptr) << w->metaObject()->className();
            QDir().mkpath(QCoreApplication::applicationDirPath() + "/screenshots");
            f->grab().save(QCoreApplication::applicationDirPath() + "/screenshots/carryform.png");
            // The lines are copied out here because the form is gone by the time the test compares
            // them.
            for (int i = 0; i < f->CarryListWidget->count(); ++i) {
                lines << f->CarryListWidget->item(i)->text();
                if (std::size_t(i) < carry.size() && !carry[std::size_t(i)])
                    f->CarryListWidget->item(i)->setCheckState(Qt::Unchecked);
            }
            QTest::mouseClick(cancel ? f->CancelBitBtn : f->CarryBitBtn, Qt::LeftButton);
        });
    }
};

} // namespace

// Runs the same recording twice, first cancelled at the offer, then accepted. Cancelling there
// must call off the whole recording, with neither the history nor the master written.
TEST(AnswerFormStates, RecordingChangesTheCustomersAndOffersToCarry)
{
    for (const bool cancel : {true, false}) {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        SaveCustomerMaster(program.data("Custom"), fixtureCustomers());
        const std::string master = test::ReadBytes(program.data("Custom"));
        ScriptedMessages messages;
        CarryAnswer offer;
        offer.cancel = cancel;
        withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
            messages.clear();
            messages.queueAnswer(true);
            // The offer opens inside the click on the button, so its script has to be waiting
            // before that.
            offer.arm();
            form.HistoryBitBtn->click();
            if (cancel) {
                EXPECT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString(); // the question only
                return;
            }
            ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
            // Customers 1 and 4 were paid, which ends their state as new. Customer 3 failed with
            // code 2 and is to be checked, and the 25000 of customer 2 is carried over.
            EXPECT_EQ(messages.last().text,
                      QStringLiteral("4件を履歴に記録しました\r"
                                     "請求先の状態: 新規・変更の終了 2件、要確認 1件、前月繰越 1件"));
        });
        ASSERT_FALSE(::testing::Test::HasFailure());
        // Only the 資金不足 row is offered; the failure of customer 3 is not one to be carried.
        EXPECT_EQ(offer.lines, QStringList{QStringLiteral("2　ﾔﾏﾀﾞ ﾀﾛｳ　25,000円")});
        if (cancel) {
            EXPECT_FALSE(fs::exists(program.data("History")));
            EXPECT_EQ(test::ReadBytes(program.data("Custom")), master);
            continue;
        }
        const std::vector<CustomerRecord> back = LoadCustomerMaster(program.data("Custom"));
        ASSERT_EQ(back.size(), 4u);
        EXPECT_EQ(back[0].Shinki, "");
        // Customer 2 was not paid, so the state as new stays.
        EXPECT_EQ(back[1].Shinki, "1");
        // The amount comes from the result and the date is the withdrawal day, not the day of
        // recording.
        EXPECT_EQ(back[1].Carry, "25000");
        EXPECT_EQ(back[1].CarryDate, "20270427");
        // The check code is the result code of the failed debit.
        EXPECT_EQ(back[2].CheckCode, "2");
        EXPECT_EQ(back[2].CheckDate, "20270427");
        EXPECT_EQ(back[3].Shinki, "");
        EXPECT_EQ(ParseHistory(test::ReadBytes(program.data("History"))).size(), 4u);
    }
}

// A master that cannot be read is never written over: the user may record
// the history alone. One that cannot be written stops the recording; a
// history that cannot be written gives the master its old bytes back.
TEST(AnswerFormStates, AMasterThatCannotBeReadOrWrittenIsTold)
{
    {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        // A folder under the master's name makes the reading fail, whatever the rights of the
        // user.
        fs::create_directory(program.data("Custom"));
        // Both passes share one folder, so the refusal has to come first: the second pass writes
        // the history, and its file would spoil the check that none exists.
        for (const bool historyOnly : {false, true}) {
            ScriptedMessages messages;
            withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
                messages.clear();
                // The first answer agrees to the recording, the second is for the question whether
                // to record the history alone.
                messages.queueAnswers({true, historyOnly});
                form.HistoryBitBtn->click();
                ASSERT_GE(messages.count(), 2u) << messages.shownTexts().toStdString();
                EXPECT_TRUE(messages.shown()[1].text.startsWith(QStringLiteral(
                    "請求先マスタを読めないため、請求先の状態（新規・変更、要確認、前月繰越）は変わりません。\r")))
                    << messages.shownTexts().toStdString();
                EXPECT_TRUE(messages.shown()[1].text.endsWith(QStringLiteral("\r振替結果を履歴にだけ記録しますか？")));
                // Refusing ends with the second question; agreeing adds the closing message.
                EXPECT_EQ(messages.count(), historyOnly ? 3u : 2u);
            });
            EXPECT_EQ(fs::exists(program.data("History")), historyOnly);
            EXPECT_TRUE(fs::is_directory(program.data("Custom")));
        }
    }
    {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        SaveCustomerMaster(program.data("Custom"), fixtureCustomers());
        const std::string master = test::ReadBytes(program.data("Custom"));
        // The master can still be read, so the new states are worked out and the offer comes up as
        // usual. Only the writing fails.
        fs::permissions(program.data("Custom"), fs::perms::owner_read | fs::perms::group_read);
        ScriptedMessages messages;
        CarryAnswer offer;
        withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
            messages.clear();
            messages.queueAnswer(true);
            offer.arm();
            form.HistoryBitBtn->click();
            ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
            EXPECT_EQ(messages.last().kind, MessageKind::Error);
            EXPECT_TRUE(messages.last().text.startsWith(
                QStringLiteral("請求先マスタに書き込めないため、振替結果を履歴に記録しませんでした\r")));
        });
        // The history must not say that a result was recorded while the customers still have their
        // old states.
        EXPECT_FALSE(fs::exists(program.data("History")));
        EXPECT_EQ(test::ReadBytes(program.data("Custom")), master);
    }
    {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        SaveCustomerMaster(program.data("Custom"), fixtureCustomers());
        const std::string master = test::ReadBytes(program.data("Custom"));
        // A history of only its title record is valid and empty, so it is read without a warning
        // and the failure comes with the writing.
        const std::string history = HistoryTitleRecord();
        test::WriteBytes(program.data("History"), history);
        fs::permissions(program.data("History"), fs::perms::owner_read | fs::perms::group_read);
        ScriptedMessages messages;
        CarryAnswer offer;
        withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
            messages.clear();
            messages.queueAnswer(true);
            offer.arm();
            form.HistoryBitBtn->click();
            ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
            EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("履歴に記録できませんでした\r")))
                << messages.last().text.toStdString();
        });
        EXPECT_EQ(test::ReadBytes(program.data("History")), history);
        // The new states must not stay in the master when the history does not have the result
        // they come from.
        EXPECT_EQ(test::ReadBytes(program.data("Custom")), master);
    }
}

// An amount carried over is not re-debited too: the re-debit made after the
// recording leaves it out (and says so), and a row put into a re-debit
// before the recording is not offered to be carried.
TEST(AnswerFormStates, TheRedebitAndTheCarryNeverTakeTheSameAmount)
{
    {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        SaveCustomerMaster(program.data("Custom"), fixtureCustomers());
        TransferDataSet set;
        ScriptedMessages messages;
        CarryAnswer offer;
        withResultWindow(result(), messages, &set, [&](TAnswerForm& form) {
            messages.clear();
            messages.queueAnswer(true);
            offer.arm();
            form.HistoryBitBtn->click();
            messages.clear();
            // Two rows failed, and the one of customer 2 is carried, so only customer 3 with its
            // 300 is left for the set.
            form.RedebitBitBtn->click(); // no choice: the 資金不足 row is carried
            ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
            EXPECT_EQ(messages.last().text,
                      QStringLiteral("再振替データ1件を作成しました（次回の請求に繰り越した1件は含めていません）。\r"
                                     "お引落指定日を入力してください"));
        });
        EXPECT_EQ(column(set.DataStrColGrid, dcCustomNo), std::vector<std::string>{"3"});
    }
    {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        SaveCustomerMaster(program.data("Custom"), fixtureCustomers());
        TransferDataSet set;
        test::FillRequestSet(set, {"700"});
        set.CommitPendingEdit();
        // Marks the filled set as saved, so that a question about unsaved changes does not come
        // between and upset the count of messages.
        set.MarkUnchanged();
        ScriptedMessages messages;
        CarryAnswer offer;
        // Code 1 for the second row alone: the only failure is one that is carried, which leaves
        // nothing to re-debit.
        withResultWindow(result("0427", "0100"), messages, &set, [&](TAnswerForm& form) {
            messages.clear();
            messages.queueAnswer(true);
            offer.arm();
            form.HistoryBitBtn->click();
            messages.clear();
            form.RedebitBitBtn->click();
            ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
            EXPECT_EQ(messages.last().text,
                      QStringLiteral("振替不可の1件は全て次回の請求に繰り越しているため、再振替データは作成しません"));
        });
        EXPECT_EQ(column(set.DataStrColGrid, dcSeikyuu), std::vector<std::string>{"700"}); // as it was
    }
    {
        test::ProgramDir program;
        FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
        SaveCustomerMaster(program.data("Custom"), fixtureCustomers());
        TransferDataSet set;
        ScriptedMessages messages;
        // No script for the offer is set up in this block, since none may appear.
        withResultWindow(result(), messages, &set, [&](TAnswerForm& form) {
            messages.clear();
            messages.queueChoice(Answer::No); // every failed row
            form.RedebitBitBtn->click();
            messages.clear();
            messages.queueAnswer(true);
            form.HistoryBitBtn->click(); // no offer: the row is being re-debited
            ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
            // The same text as after an accepted offer, but without the part about 前月繰越.
            EXPECT_EQ(messages.last().text,
                      QStringLiteral("4件を履歴に記録しました\r請求先の状態: 新規・変更の終了 2件、要確認 1件"));
        });
        // Index 1 is customer 2, whose row went into the re-debit, so no amount may be noted for
        // the next billing.
        EXPECT_EQ(LoadCustomerMaster(program.data("Custom"))[1].Carry, "");
    }
}
