// The result window after the result: the request set of a second
// withdrawal, recording into the history, and the customers who failed
// the previous time too. Through the real window and its buttons.
#include "bank/answerform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/files/history.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/support/modalscript.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::sj;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A result of four rows: 1000 transferred, 25000 資金不足, 300 預金取引無,
// 4000 transferred; for the withdrawal month and day given.
std::string result(const char* monthDay = "0427", const std::string& codes = "0120")
{
    std::string bytes = test::ResultFileBytes({"1000", "25000", "300", "4000"}, codes);
    bytes.replace(54, 4, monthDay);
    return bytes;
}

// Opens the result window over the bytes through the command, runs `inside`
// with it, and closes it with Esc from the focused widget.
void withResultWindow(const std::string& bytes, ScriptedMessages& messages, TransferDataSet* set,
                      const std::function<void(TAnswerForm&)>& inside)
{
    test::TempDir floppy;
    test::writeBytes(floppy.file("FD000001"), bytes);
    FakeRemovableMedia media(floppy.path());
    messages.queueAnswer(true); // the prompt for the disk
    ModalScript window([&](QWidget* w) {
        auto* form = qobject_cast<TAnswerForm*>(w);
        ASSERT_NE(form, nullptr);
        settle();
        inside(*form);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    RunAnswerCommand(nullptr, set);
}

std::vector<std::string> column(const TStrColGrid& g, int col)
{
    std::vector<std::string> out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        out.push_back(g.Cell(col, r));
    return out;
}

} // namespace

TEST(AnswerFormHistory, TheRedebitSetComesFromTheFailedRowsIntoTheGivenSet)
{
    struct Case {
        const char* name;
        bool unsaved;          // the set holds changes not saved
        bool goOn;             // the answer to the question about them
        std::optional<Answer> choice; // 資金不足 only?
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
        set.HeaderChanged = c.unsaved;
        set.DetailsChanged = false;
        ScriptedMessages messages;
        withResultWindow(result(), messages, &set, [&](TAnswerForm& form) {
            ASSERT_TRUE(form.RedebitBitBtn->isEnabled()) << c.name;
            messages.clear();
            if (c.unsaved)
                messages.queueAnswer(c.goOn);
            if (c.choice)
                messages.queueChoice(*c.choice);
            form.RedebitBitBtn->click();
            // Every box shown, compared as a whole: a missing or extra one
            // fails with the list, never reads past its end.
            std::vector<std::string> texts;
            for (const auto& s : messages.shown())
                texts.push_back(s.text.toStdString());
            std::vector<std::string> expected;
            if (c.unsaved)
                expected.push_back(UnsavedSetQuestionText().toStdString());
            if (c.choice)
                expected.push_back(QStringLiteral("振替不可の2件から再振替データを作成します。\r"
                                                  "資金不足の1件だけにしますか？").toStdString());
            if (!c.customers.empty())
                expected.push_back(QStringLiteral("再振替データ%1件を作成しました。\rお引落指定日を入力してください")
                                       .arg(c.customers.size()).toStdString());
            EXPECT_EQ(texts, expected) << c.name;
            if (c.choice && texts == expected) {
                EXPECT_TRUE(messages.shown()[c.unsaved ? 1 : 0].withCancel) << c.name;
            }
        });
        // The first window that failed to close ends the test: the next case
        // would only wait for it again.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at " << c.name;
        if (c.customers.empty()) {
            EXPECT_EQ(column(set.DataStrColGrid, dcSeikyuu), std::vector<std::string>{"700"}) << c.name;
            EXPECT_EQ(set.MonthText, QStringLiteral("4")) << c.name;
            continue;
        }
        EXPECT_EQ(column(set.DataStrColGrid, dcCustomNo), c.customers) << c.name;
        EXPECT_EQ(set.IraiCode, "1234567890") << c.name;
        EXPECT_EQ(set.HeaderStrColGrid.Cell(hcAccount, 1), "7654321") << c.name;
        EXPECT_TRUE(set.MonthText.isEmpty() && set.DayText.isEmpty()) << c.name;
        EXPECT_TRUE(set.IsUnsaved()) << c.name;
        EXPECT_EQ(set.TotalAmount(), c.customers.size() == 2 ? 25300 : 25000) << c.name;
    }
}

TEST(AnswerFormHistory, WithoutASetToFillThereIsNoRedebit)
{
    test::ProgramDir program;
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr,
                     [&](TAnswerForm& form) { EXPECT_FALSE(form.RedebitBitBtn->isEnabled()); });
}

TEST(AnswerFormHistory, ARecordedResultIsRecognisedAndTheNextResultMarksRepeatedFailures)
{
    test::ProgramDir program;
    FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
    const std::string path = program.data("History");
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
        EXPECT_TRUE(form.RepeatedFailureRows().empty());
        messages.clear();
        messages.queueAnswer(true);
        form.HistoryBitBtn->click();
        ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("2027年4月27日(火)の振替結果4件を履歴に記録します。\rいいですか？"));
        EXPECT_EQ(messages.last().kind, MessageKind::Information);
        EXPECT_EQ(messages.last().text, QStringLiteral("4件を履歴に記録しました"));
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
    messages.clear();
    withResultWindow(result("0520", "1100"), messages, nullptr, [&](TAnswerForm& form) {
        const TStrColGrid& d = form.DataGrid();
        EXPECT_EQ(form.RepeatedFailureRows(), std::vector<int>{2});
        EXPECT_EQ(d.Cell(rcResult, 2), sj(u"資金不足　前回も振替不可"));
        EXPECT_EQ(d.Cell(rcResult, 1), sj(u"資金不足")); // paid the previous time
        EXPECT_EQ(d.CellBackColor(rcResult, 2), clRed);
        // The filter keeps the mark.
        form.FailedOnlyCheckBox->click();
        EXPECT_EQ(form.ShownGrid().Cell(rcResult, 2), sj(u"資金不足　前回も振替不可"));
        fs::create_directories("build/screenshots");
        form.grab().save(QStringLiteral("build/screenshots/answerform-history.png"));
    });
    EXPECT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString(); // the prompt
}

TEST(AnswerFormHistory, ADamagedHistoryIsToldAndNeverWrittenOver)
{
    test::ProgramDir program;
    FixedClock clock(QDateTime(QDate(2027, 5, 10), QTime(9, 0)));
    const std::string path = program.data("History");
    const std::string damaged = std::string("KELBRIN HISTORY\r\n1\r\n\0", 21) + "20270105\r\n";
    test::WriteBytes(path, damaged);
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
        ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
        EXPECT_EQ(messages.last().kind, MessageKind::Warning);
        const QString told = QStringLiteral("履歴ファイル %1 が壊れているため使えません（2番目のレコード: 途中で切れています）")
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

TEST(AnswerFormHistory, ARunThatOnlyReadsItsFolderRecordsNothing)
{
    test::ProgramDir program;
    SetDataFolderReadOnly(true);
    struct Back {
        ~Back() { SetDataFolderReadOnly(false); }
    } back;
    ScriptedMessages messages;
    withResultWindow(result(), messages, nullptr, [&](TAnswerForm& form) {
        EXPECT_FALSE(form.HistoryBitBtn->isEnabled());
        messages.clear();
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
    withResultWindow(test::TwoGroupResultBytes({"1000", "2000", "3000"}, "010", {"500", "700"}, "20"), messages, &set,
                     [&](TAnswerForm& form) {
                         messages.clear();
                         messages.queueAnswer(true);
                         form.HistoryBitBtn->click();
                         ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
                         EXPECT_EQ(messages.shown()[0].text,
                                   QStringLiteral("2グループの振替結果5件（2027年4月27日(火) 3件、2027年4月28日(水) 2件）"
                                                  "を履歴に記録します。\rいいですか？"));
                         EXPECT_EQ(messages.last().text, QStringLiteral("5件を履歴に記録しました"));
                         // Again: the whole file is there already.
                         messages.clear();
                         messages.queueAnswer(true);
                         form.HistoryBitBtn->click();
                         EXPECT_EQ(messages.last().text, QStringLiteral("この振替結果は履歴に記録済みです"));

                         // The re-debit of group 2, shown.
                         form.GroupComboBoxChange(1);
                         messages.clear();
                         messages.queueAnswer(true);
                         form.RedebitBitBtn->click();
                         ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
                         EXPECT_EQ(messages.shown()[0].text,
                                   QStringLiteral("このファイルには依頼人またはご入金口座の異なるグループがあります。\r"
                                                  "表示しているグループ2: 9876543210 ｶ)ﾃｽﾄｼﾖｳｼﾞ 4月28日の振替不可から"
                                                  "再振替データを作成します。いいですか？"));
                         EXPECT_EQ(messages.last().text,
                                   QStringLiteral("再振替データ1件を作成しました。\rお引落指定日を入力してください"));
                     });
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<std::string> kept;
    for (const HistoryRecord& r : ParseHistory(test::ReadBytes(path)))
        kept.push_back(r.Date + " " + r.IraiCode + " " + r.CustomNo + " " + r.Result);
    EXPECT_EQ(kept, (std::vector<std::string>{"20270427 1234567890 1 0", "20270427 1234567890 2 1",
                                              "20270427 1234567890 3 0", "20270428 9876543210 1 2",
                                              "20270428 9876543210 2 0"}));
    EXPECT_EQ(set.IraiCode, "9876543210");
    EXPECT_EQ(column(set.DataStrColGrid, dcSeikyuu), std::vector<std::string>{"500"});
}
