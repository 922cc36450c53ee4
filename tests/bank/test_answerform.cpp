/*
 * Runs the command that reads a bank's result file through its whole dialogue and checks the
 * window it opens. The fake medium stands for the drive, the scripted messages answer the
 * questions and keep what was shown, and a modal script acts on the window while RunAnswerCommand
 * is still inside it. Answers must therefore be queued and scripts set up before the command is
 * called, and each script has to close the window or the command does not return. The later group
 * tests skip the prompt and work on a window already showing given bytes, changing the group, the
 * filter or the file and reading the grid again.
 */
#include "bank/answerform.h"

#include "bank/core/requestfile.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "tests/bank/answerfixture.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/support/modalscript.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <QApplication>
#include <QComboBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::settle;
using kelbrin::test::ShownAnswer;
using kelbrin::test::sj;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

// The whole question for a real drive, compared character by character; \r parts its lines. With a
// folder in place of the drive another text is expected, see WithAFolderThePromptNamesTheFolder.
const QString kPrompt =
    QStringLiteral("ドライブにフロッピーを入れてください\r準備が出来たら \"はい\" を押してください\r"
                   "ファイルを選んで開くときは \"いいえ\" を押してください");

// The bank's answer to a request of three rows: codes "0", "1", "0", and
// the trailer's split of 2 transferred and 1 not.
std::string bankAnswer() { return test::ResultFileBytes({"1000", "2000", "3000"}, "010"); }

// Keeps a picture of the window for a person to look at; no test compares it. The path is
// relative, so the pictures land under the directory the tests are run from.
void saveShot(QWidget* w, const char* name)
{
    // Does nothing when the folder is already there, so any test may be the first to save a
    // picture.
    fs::create_directories("build/screenshots");
    w->grab().save(QStringLiteral("build/screenshots/") + QString::fromLatin1(name));
}

} // namespace

// Cancel has to end the command at the question: no window, no second message, and the drive not
// even asked for.
TEST(AnswerForm, CancelToThePromptDoesNothing)
{
    FakeRemovableMedia media;
    ScriptedMessages messages;
    messages.queueChoice(Answer::Cancel);
    {
        // An empty script that is expected not to run: ran() turning true would mean that a window
        // opened after all.
        ModalScript none([](QWidget*) {}, kelbrin::testing::WaitLimitMs(), false);
        RunAnswerCommand(nullptr);
        EXPECT_FALSE(none.ran());
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_TRUE(messages.last().withCancel);
    EXPECT_EQ(messages.last().text, kPrompt);
    EXPECT_EQ(media.asked, 0);
}

// Both failures come after the user said yes, so each case ends with two messages, the question
// and then the error, and with no result window.
TEST(AnswerForm, NoMediumOrNoFileIsToldAndNoWindowOpens)
{
    struct Case {
        const char* name;
        // Gives the root of the medium: no value stands for an empty drive, a path for a disk
        // whose files are those of that directory.
        std::function<std::optional<std::string>(test::TempDir&)> root;
        const char16_t* message;
    };
    const Case cases[] = {
        {"no floppy", [](test::TempDir&) { return std::optional<std::string>(); },
         u"フロッピーが入っていないか別のフロッピーです"},
        {"no FD file",
         [](test::TempDir& d) {
             // The disk is readable and not empty, so the error is about the missing FD file and
             // not about the medium.
             test::writeBytes(d.file("OTHER"), "x");
             return std::optional<std::string>(d.path());
         },
         u"口座振替ファイルがありません"},
    };
    for (const Case& c : cases) {
        // Everything is made anew for each case, so the message count starts at zero and no file
        // of the case before is found.
        test::ProgramDir program;
        test::TempDir dir;
        FakeRemovableMedia media(c.root(dir));
        ScriptedMessages messages;
        messages.queueAnswer(true);
        {
            ModalScript none([](QWidget*) {}, kelbrin::testing::WaitLimitMs(), false);
            RunAnswerCommand(nullptr);
            EXPECT_FALSE(none.ran()) << c.name;
        }
        ASSERT_EQ(messages.count(), 2u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, QString::fromUtf16(c.message)) << c.name;
        // The error paths must also take back a wait cursor; one left over would stay on the whole
        // application.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
}

// The plain good case: one group, codes 0, 1, 0, and totals that agree with the rows, so nothing
// but the prompt is told.
TEST(AnswerForm, ShowsEveryCustomerWithFailedDebitsInRedAndTheBanksTotals)
{
    test::ProgramDir program;
    test::TempDir floppy;
    test::writeBytes(floppy.file("fd000001"), bankAnswer()); // as vfat may show the name
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    messages.queueAnswer(true);
    {
        // Runs while RunAnswerCommand is waiting for the window. A failing ASSERT in here leaves
        // the lambda and not the test, and Escape at its end is then not sent.
        ModalScript window([&](QWidget* w) {
            auto* form = qobject_cast<TAnswerForm*>(w);
            ASSERT_NE(form, nullptr);
            settle();
            // The title names the file read.
            EXPECT_EQ(form->windowTitle(), QStringLiteral("口座振替処理結果 - fd000001"));
            EXPECT_EQ(form->IraiCodeData->text(), QStringLiteral("1234567890"));
            EXPECT_EQ(form->IraiNameData->text().trimmed(), QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ"));
            EXPECT_EQ(form->MonthData->text(), QStringLiteral("04"));
            EXPECT_EQ(form->DayData->text(), QStringLiteral("27"));
            const TStrColGrid& h = form->HeaderGrid();
            // Grid cells hold Shift_JIS bytes, so the expected text is converted before it is
            // compared. Row 0 is the title row and the data begins in row 1.
            EXPECT_EQ(h.Cell(2, 1), sj(u"普通"));
            EXPECT_EQ(h.Cell(3, 1), "7654321");
            const TStrColGrid& d = form->DataGrid();
            // The title row and three data rows.
            ASSERT_EQ(d.RowCount(), 4);
            for (int r = 1; r <= 3; ++r) {
                EXPECT_EQ(d.Cell(rcDataNo, r), "#" + std::to_string(r));
                EXPECT_EQ(d.Cell(rcResult, r), r == 2 ? sj(u"資金不足") : std::string()) << r;
                // The check starts at the customer number because the column with the row's own
                // number stays uncoloured, also in a failed row.
                for (int c = rcCustomNo; c < kResultColumns; ++c)
                    EXPECT_EQ(d.CellBackColor(c, r), r == 2 ? clRed : clWindow) << r << "," << c;
            }
            // The cell keeps the plain digits of the file; the comma comes from the cell's format,
            // which is why the text and the format are checked apart.
            EXPECT_EQ(FormatAmountText(d.Cell(rcSeikyuu, 2)), "2,000");
            EXPECT_EQ(d.CellFormat(rcSeikyuu, 2), 1);
            const TStrColGrid& t = form->TotalGrid();
            EXPECT_EQ(t.Cell(0, 1), "3");
            EXPECT_EQ(FormatAmountText(t.Cell(1, 1)), "6,000");
            EXPECT_EQ(t.Cell(2, 1), "2");
            EXPECT_EQ(t.Cell(4, 1), "1");
            EXPECT_EQ(t.CellFormat(1, 1), 1);
            // Totals that agree, one group: nothing to say, no group to choose.
            EXPECT_TRUE(form->Notices().isEmpty());
            EXPECT_EQ(form->NoticeLabel->text(), QString());
            EXPECT_FALSE(form->GroupComboBox->isVisible());
            // The failed row tells what to do, the others nothing.
            EXPECT_EQ(form->RowTip(2), QStringLiteral("資金不足: 再振替か翌月に請求"));
            EXPECT_EQ(form->RowTip(1), QString());
            saveShot(form, "answerform.png");
            // Esc closes the window ("表示終了"), from whatever has the focus.
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the widget with the focus and not to the form, so the test also
            // shows that the grid or button holding the focus lets Escape through.
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        RunAnswerCommand(nullptr);
    }
    EXPECT_EQ(messages.count(), 1u); // the prompt only
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Records read before the fault stay on view, and the error is told once, over the open window.
// Each case says how much must be left to see.
TEST(AnswerForm, AProblemInTheFileIsToldOverWhatWasReadBeforeIt)
{
    struct Case {
        const char* name;
        std::function<void(test::TempDir&)> prepare;
        // A function of the directory, because one of the messages contains the full path of what
        // was found there.
        std::function<QString(test::TempDir&)> message;
        int rows; // data rows shown
        // Whether the header was accepted, so that its fields are filled in.
        bool header;
    };
    // Each case changes its own copy of this sound answer, so the one change is all that can cause
    // its error.
    const std::string answer = bankAnswer();
    // Wraps a constant text in the form the table needs, for the messages that do not depend on
    // the directory.
    const auto fixed = [](const char16_t* text) { return [text](test::TempDir&) { return QString::fromUtf16(text); }; };
    const Case cases[] = {
        {"a kind 5 record after two rows",
         [&](test::TempDir& d) {
             std::string b = answer;
             // A record is 120 bytes and its CR LF, 122 in all. Record 0 is the header, so 122 * 3
             // = 366 is the first byte of the third data row, where the record's kind stands; the
             // two rows before it remain good.
             b[122 * 3] = '5';
             test::writeBytes(d.file("FD000001"), b);
         },
         fixed(u"口座振替ファイルが壊れています"), 2, true},
        {"code kind 1 in the header",
         [&](test::TempDir& d) {
             std::string b = answer;
             // A byte of the header itself, so reading stops before any field is taken over: no
             // rows and no header.
             b[3] = '1';
             test::writeBytes(d.file("FD000001"), b);
         },
         fixed(u"口座振替ファイルではありません"), 0, false},
        {"saved again in UTF-8: nothing of it shown",
         [&](test::TempDir& d) {
             // Half-width kana take one byte in Shift_JIS and three in UTF-8, so the kana name
             // alone makes the header record longer than 120 bytes.
             test::writeBytes(d.file("FD000001"), sjis::toUnicode(answer).toUtf8().toStdString());
         },
         [&](test::TempDir&) {
             // The length told is that of the first line up to its CR. It is worked out from the
             // same bytes, so the test holds if the fixture's names change.
             return QStringLiteral("口座振替ファイルのレコードが120バイトではありません（1行目: %1バイト）\r"
                                   "別の文字コードで保存し直されたファイルかもしれません。"
                                   "銀行から受け取ったままのファイルを開いてください")
                 .arg(sjis::toUnicode(answer).toUtf8().indexOf('\r'));
         },
         0, false},
        {"a folder of that name", [](test::TempDir& d) { fs::create_directory(d.file("FD000001")); },
         [](test::TempDir& d) {
             return QStringLiteral("口座振替ファイルの代わりにフォルダがあります\r") +
                    QString::fromStdString(d.file("FD000001"));
         },
         0, false},
    };
    for (const Case& c : cases) {
        test::ProgramDir program;
        test::TempDir floppy;
        c.prepare(floppy);
        FakeRemovableMedia media(floppy.path());
        ScriptedMessages messages;
        messages.queueAnswer(true);
        {
            ModalScript window([&](QWidget* w) {
                auto* form = qobject_cast<TAnswerForm*>(w);
                ASSERT_NE(form, nullptr);
                settle();
                // The prompt and the error; the error has been shown by the time the script gets
                // the window.
                ASSERT_EQ(messages.count(), 2u) << c.name << ": " << messages.shownTexts().toStdString();
                EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
                EXPECT_EQ(messages.last().text, c.message(floppy)) << c.name;
                EXPECT_TRUE(form->isVisible()) << c.name;
                const TStrColGrid& d = form->DataGrid();
                // The grid keeps one blank row under the titles when there is no data: 0 rows give
                // a count of 2, and 2 rows give 3.
                EXPECT_EQ(d.RowCount(), 1 + std::max(1, c.rows)) << c.name;
                // Tells that blank row from a real one, which the row count alone cannot do when
                // there is a single row.
                EXPECT_EQ(d.Cell(rcCustomNo, 1).empty(), c.rows == 0) << c.name;
                EXPECT_EQ(form->IraiCodeData->text().isEmpty(), !c.header) << c.name;
                // The bank's totals come from the trailer, which none of these files gets as far
                // as, so they stay blank instead of showing a partial sum.
                EXPECT_EQ(form->TotalGrid().Cell(0, 1), "") << c.name;
                EXPECT_EQ(form->PrintBitBtn->isEnabled(), false) << c.name; // no print handler here
                // Closing the window lets RunAnswerCommand return.
                form->CloseBitBtn->click();
            });
            RunAnswerCommand(nullptr);
        }
        // A window that did not close ends the test: the next case would
        // only wait for it again.
        if (::testing::Test::HasFailure())
            return;
    }
}

namespace {

// What the result window shows: every cell and colour of the detail rows,
// the header's fields, the six totals and the notices.
struct WindowContent {
    // Row by row and, within a row, column by column; colors has the same order, so equal indexes
    // mean the same cell.
    std::vector<std::string> cells;
    std::vector<TColor> colors;
    std::vector<QString> header;
    std::vector<std::string> totals;
    QStringList notices;
    // Compares all the fields, so a field added here is compared without further work as soon as
    // windowContent fills it.
    bool operator==(const WindowContent&) const = default;
};

// Copies everything out by value, so the content can still be compared after the window has
// closed.
WindowContent windowContent(TAnswerForm* form)
{
    WindowContent w;
    // Reads the grid as shown, after any group or filter choice, and skips the title row.
    const TStrColGrid& d = form->ShownGrid();
    for (int r = 1; r < d.RowCount(); ++r)
        for (int c = 0; c < kResultColumns; ++c) {
            w.cells.push_back(d.Cell(c, r));
            w.colors.push_back(d.CellBackColor(c, r));
        }
    w.header = {form->IraiCodeData->text(), form->IraiNameData->text(), form->MonthData->text(), form->DayData->text()};
    for (int c = 0; c < 4; ++c)
        w.header.push_back(sjis::toUnicode(form->HeaderGrid().Cell(c, 1)));
    for (int c = 0; c < 6; ++c)
        w.totals.push_back(form->TotalGrid().Cell(c, 1));
    w.notices = form->Notices();
    return w;
}

} // namespace

// The bank's result with whatever breaks between its records (LF alone, none,
// a mix, CR LF at the end only, the header broken and the rest glued) shows
// the same rows, red rows and totals as the CR LF file, without a message.
TEST(AnswerForm, LfAloneAndNoBreaksShowTheSameWindowAsCrLf)
{
    // The records without their breaks, r[0] being the header; the cases below put them together
    // again in different ways.
    const std::vector<std::string> r = test::RecordsOf(bankAnswer());
    std::string glued;
    for (std::size_t i = 1; i < r.size(); ++i)
        glued += r[i];
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"CR LF", bankAnswer()},
        {"LF alone", test::Framed(r, {"\n"})},
        {"CR alone", test::Framed(r, {"\r"})},
        {"without breaks", test::Framed(r, {""})},
        {"a mix", test::Framed(r, {"\r\n", "", "\n"})},
        {"CR LF at the end only", r[0] + glued + "\r\n"},
        {"the header broken, the rest glued", r[0] + "\r\n" + glued},
    };
    // Taken from the first case, so the CR LF file must stay at the head of the table: the others
    // are measured against it.
    std::optional<WindowContent> reference;
    for (const Case& c : cases) {
        test::ProgramDir program;
        test::TempDir floppy;
        test::writeBytes(floppy.file("FD000001"), c.bytes);
        FakeRemovableMedia media(floppy.path());
        ScriptedMessages messages;
        messages.queueAnswer(true);
        // Filled by the script and empty until then, so a script that stopped early is noticed by
        // the has_value check below.
        std::optional<WindowContent> got;
        {
            ModalScript window([&](QWidget* w) {
                auto* form = qobject_cast<TAnswerForm*>(w);
                ASSERT_NE(form, nullptr);
                settle();
                got = windowContent(form);
                if (std::string(c.name) == "LF alone")
                    saveShot(form, "answerform-lf.png");
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                QTest::keyClick(focus, Qt::Key_Escape);
            });
            RunAnswerCommand(nullptr);
        }
        // The first window that failed to close ends the test.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at " << c.name;
        EXPECT_EQ(messages.count(), 1u) << c.name; // the prompt only
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(got->cells.size(), 3u * kResultColumns) << c.name;
        // One red row of the three, less its number cell. A second red row or a coloured number
        // cell would change the count.
        EXPECT_EQ(std::count(got->colors.begin(), got->colors.end(), clRed), kResultColumns - 1) << c.name;
        // Count and amount of all rows, of the transferred and of the failed ones: 1000 + 2000 +
        // 3000 = 6000, 1000 + 3000 = 4000 and 2000. The amounts keep the leading zeros of their 12
        // digits.
        EXPECT_EQ(got->totals,
                  (std::vector<std::string>{"3", "000000006000", "2", "000000004000", "1", "000000002000"}))
            << c.name;
        EXPECT_TRUE(got->notices.isEmpty()) << c.name;
        if (!reference)
            reference = got;
        else
            EXPECT_TRUE(*got == *reference) << c.name;
    }
}

// With a folder in place of the floppy, the question names the folder
// instead of asking for a disk.
TEST(AnswerForm, WithAFolderThePromptNamesTheFolder)
{
    test::ProgramDir program;
    test::TempDir upload;
    FakeRemovableMedia media;
    // Must be set before the command runs, since the question is worded by it.
    SetFloppyFolder(upload.path());
    ScriptedMessages messages;
    messages.queueChoice(Answer::Cancel);
    RunAnswerCommand(nullptr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(
        messages.last().lines(),
        (QStringList{QStringLiteral("フロッピーの代わりに使うフォルダから口座振替ファイルを読み込みます。いいですか？"),
                     QString::fromStdString(upload.path()),
                     QStringLiteral("ファイルを選んで開くときは \"いいえ\" を押してください")}));
    // Cancel at this question, too, ends the command before the medium is asked for.
    EXPECT_EQ(media.asked, 0);
}

// A file of two groups: the window says so, and the chooser shows each
// group's header, company account, bank totals and rows; the filter keeps
// to the group shown.
TEST(AnswerFormGroups, EachGroupIsShownWithItsOwnHeaderTotalsAndRows)
{
    // Group 1 has three rows with codes 0, 1, 0; group 2 has two rows with codes 2, 0. The groups
    // differ in company code, day, number of rows and failed row, so showing a part of the wrong
    // group is noticed.
    ShownAnswer a(test::TwoGroupResultBytes({"1000", "2000", "3000"}, "010", {"500", "700"}, "20"));
    TAnswerForm& form = *a.form;
    EXPECT_EQ(form.Notices(), QStringList{QStringLiteral("このファイルには2グループの振替結果があります")});
    EXPECT_EQ(form.NoticeLabel->text(), QStringLiteral("このファイルには2グループの振替結果があります"));
    ASSERT_TRUE(form.GroupComboBox->isVisible());
    ASSERT_EQ(form.GroupComboBox->count(), 2);
    // The text counts groups from 1, while the list index and ShownGroup count from 0.
    EXPECT_EQ(form.GroupComboBox->itemText(1), QStringLiteral("グループ2: 9876543210 ｶ)ﾃｽﾄｼﾖｳｼﾞ 4月28日"));
    EXPECT_EQ(form.IraiCodeData->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1", "#2", "#3"}));
    EXPECT_EQ(form.TotalGrid().Cell(0, 1), "3");
    saveShot(&form, "answerform-groups.png");

    // The user picks group 2 with the keyboard.
    form.GroupComboBox->setFocus(Qt::TabFocusReason);
    // One step down from group 1; the key press alone must switch the window, without a button to
    // confirm.
    QTest::keyClick(form.GroupComboBox, Qt::Key_Down);
    settle();
    EXPECT_EQ(form.ShownGroup(), 1u);
    EXPECT_EQ(form.IraiCodeData->text(), QStringLiteral("9876543210"));
    EXPECT_EQ(form.DayData->text(), QStringLiteral("28"));
    EXPECT_EQ(form.TotalGrid().Cell(0, 1), "2");
    EXPECT_EQ(form.TotalGrid().Cell(4, 1), "1");
    // Row numbers start again at #1 in each group.
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1", "#2"}));
    const TStrColGrid& g = form.ShownGrid();
    EXPECT_EQ(g.Cell(rcResult, 1), sj(u"預金取引無"));
    EXPECT_EQ(g.CellBackColor(rcBank, 1), clRed);
    EXPECT_EQ(g.CellBackColor(rcBank, 2), clWindow);
    // ShownRecord counts from 0 through the whole file, across the groups: group 1 holds records 0
    // to 2, so the first row of group 2 is record 3, although it is shown as #1.
    EXPECT_EQ(form.ShownRecord(1), std::optional<std::size_t>(3));
    EXPECT_EQ(form.RowTip(1), QStringLiteral("預金取引無: 口座を確認し依頼書を取り直す"));
    saveShot(&form, "answerform-group2.png");

    // The filter shows the failed rows of the group shown.
    form.FailedOnlyCheckBox->click();
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1"}));
    // The filter is left on while the group changes, so it must be applied afresh to the rows of
    // group 1.
    QTest::keyClick(form.GroupComboBox, Qt::Key_Up);
    settle();
    EXPECT_EQ(form.ShownGroup(), 0u);
    // The failed row keeps its number #2 although it now stands in the first grid row, as the next
    // check reads it.
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#2"}));
    EXPECT_EQ(form.ShownGrid().Cell(rcResult, 1), sj(u"資金不足"));
    // The second click takes the filter off, and all rows of the group come back.
    form.FailedOnlyCheckBox->click();
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1", "#2", "#3"}));
}

// The company's own request file opened as a result: the window says that
// the bank's results are not in it, no row claims a result, and neither
// the history nor a re-debit takes it.
TEST(AnswerFormGroups, ARequestFileOpenedAsAResultSaysSoAndIsNotRecorded)
{
    TransferDataSet request;
    test::FillRequestSet(request, {"1000", "2000"});
    // The bytes are just what the program writes for the bank, so the rows carry no result code of
    // the bank.
    ShownAnswer a(BuildRequestFile(request).bytes);
    TAnswerForm& form = *a.form;
    EXPECT_EQ(form.Notices(),
              QStringList{QStringLiteral("振替結果が入っていません。銀行が処理する前の口座振替データです")});
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(form.ShownGrid().Cell(rcResult, r), sj(u"結果なし")) << r;
        // A row without a result is not a failed one, so it must not be red.
        EXPECT_EQ(form.ShownGrid().CellBackColor(rcBank, r), clWindow) << r;
    }
    saveShot(&form, "answerform-noresults.png");

    TransferDataSet set;
    // The re-debit is given a target, so its refusal is about the missing results and not about
    // having nowhere to put the rows.
    form.SetRedebitTarget(&set);
    ScriptedMessages messages;
    form.HistoryBitBtn->click();
    form.RedebitBitBtn->click();
    // One refusal for each button, in the order of the clicks, and no question before either.
    ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("振替結果が入っていないため履歴に記録できません"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("振替結果が入っていないため再振替データを作成できません"));
    // Refusing must come before anything is written: not even the history's folder may have been
    // made.
    EXPECT_FALSE(fs::exists(a.program.data("History")));
}

// A code outside the table, and bank totals that do not agree with the rows.
TEST(AnswerFormGroups, AnUnknownCodeAndTotalsThatDisagreeAreTold)
{
    std::string bytes = test::ResultFileBytes({"1000", "2000", "3000"}, "0N0");
    // The header and three rows make 4 records of 122 bytes, so the trailer starts at 488 and its
    // count lies trl::Count.offset further on. Six digits replace six, which keeps the record at
    // its length.
    bytes.replace(4 * 122 + trl::Count.offset, 6, "000004"); // the bank counted a row more
    ShownAnswer a(bytes);
    TAnswerForm& form = *a.form;
    const TStrColGrid& g = form.ShownGrid();
    // An unknown code is shown as it stands in the file and coloured like a failure, so that it is
    // not taken for a transferred row.
    EXPECT_EQ(g.Cell(rcResult, 2), sj(u"コード N"));
    EXPECT_EQ(g.CellBackColor(rcResult, 2), clRed);
    EXPECT_EQ(form.RowTip(2), QStringLiteral("コード N: コードの意味を銀行に確認"));
    EXPECT_EQ(form.Notices(), QStringList{QStringLiteral("銀行の合計と明細が一致しません: 合計件数 4件（明細 3件）")});
    // The bank's totals stand as the bank wrote them.
    EXPECT_EQ(form.TotalGrid().Cell(0, 1), "4");
    saveShot(&form, "answerform-disagree.png");
}

// A file dropped onto the result window is shown in its place.
TEST(AnswerFormGroups, AFileDroppedOntoTheWindowIsShown)
{
    ShownAnswer a(bankAnswer());
    TAnswerForm& form = *a.form;
    // The name does not begin with FD: a dropped file is taken by what is dropped, not by the name
    // looked for on a disk.
    const std::string other = a.floppy.file("kekka_20270125.txt");
    test::writeBytes(other, test::ResultFileBytes({"500", "700"}, "11"));
    // As a file manager drags it (the file, and its name as text), onto the
    // widget under the pointer: the grid.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    mime.setText(QUrl::fromLocalFile(QString::fromStdString(other)).toString());
    // The event goes to the innermost widget at that point, as a real drag would, so the drop has
    // to work through the grid's own children and not just on the form.
    QWidget* under = form.childAt(form.DataStrColGrid->geometry().center());
    ASSERT_NE(under, nullptr);
    const QPoint at = under->rect().center();
    // The enter event comes first because Qt offers a drop only to a widget that accepted the
    // drag.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    EXPECT_TRUE(drop.isAccepted());
    settle();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("口座振替処理結果 - kekka_20270125.txt"));
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1", "#2"}));
    // Both rows of the new file have code 1; the file shown before had its failure in row 2 as
    // well, so the row numbers and the total count are what prove the change.
    EXPECT_EQ(form.ShownGrid().Cell(rcResult, 2), sj(u"資金不足"));
    EXPECT_EQ(form.TotalGrid().Cell(0, 1), "2");

    // Two files, or a folder, are no result file.
    QMimeData two;
    // The same file twice: the number of URLs decides, not whether they differ.
    two.setUrls(
        {QUrl::fromLocalFile(QString::fromStdString(other)), QUrl::fromLocalFile(QString::fromStdString(other))});
    EXPECT_FALSE(DroppedResultFile(&two).has_value());
    QMimeData folder;
    // A local path that exists, but a directory, so being local is not enough.
    folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.floppy.path()))});
    EXPECT_FALSE(DroppedResultFile(&folder).has_value());
    QMimeData remote;
    // Not a local file, so there is no path to open and nothing is fetched.
    remote.setUrls({QUrl(QStringLiteral("https://example.com/kekka.txt"))});
    EXPECT_FALSE(DroppedResultFile(&remote).has_value());
}
