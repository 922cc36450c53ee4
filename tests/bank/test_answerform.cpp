/*
 * Runs the command that reads a bank's direct-debit answer file and checks the prompt, the error
 * messages and the result window. Each test sets up a fake medium and a message recorder with a
 * queued answer, then calls RunAnswerCommand; where a window may appear, a ModalScript is
 * installed first, because its callback has to inspect and close the window while the command is
 * still running. The answer file is made by patching result codes and totals into a generated
 * request file. One snapshot of the window serves to compare the same answer with different line
 * breaks.
 */
#include "bank/answerform.h"

#include "bank/core/requestfile.h"
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "tests/support/modalscript.h"
#include "tests/bank/core/test_requestfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::sj;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

// The \r separates the two lines of the question. The first test compares the whole text, so a
// change to the wording or the break must be made here too.
const QString kPrompt = QStringLiteral("ドライブにフロッピーを入れてください\r準備が出来たら \"はい\" を押してください");

// The bank's answer to a request of three rows: codes "0", "1", "0", and
// the trailer's split of 2 transferred and 1 not.
std::string bankAnswer()
{
    TransferDataSet set;
    // The three amounts add up to 6000. With the second row failing, 1000 + 3000 = 4000 is
    // transferred and 2000 is not, which are the figures patched into the trailer below.
    test::FillRequestSet(set, {"1000", "2000", "3000"});
    std::string bytes = BuildRequestFile(set).bytes;
    // Records are 120 bytes plus CR LF, so one starts every 122 bytes, and record 0 is the header.
    // The result code sits at offset 111 of a data record: for i = 1 that is 122 * 2 + 111 = 355,
    // which receives "1" and makes the second row the failed one.
    for (int i = 0; i < 3; ++i)
        bytes[static_cast<std::size_t>(122 * (1 + i) + 111)] = "010"[i];
    // Record 4 is the trailer, after the header and three rows. The 36 characters are a 6-digit
    // count and a 12-digit amount, twice: 2 and 4000 transferred, 1 and 2000 not. The replacement
    // has the same length as what it replaces, so no later record shifts.
    bytes.replace(122 * 4 + 19, 36, "000002000000004000000001000000002000");
    return bytes;
}

// Waits, without a clock, until the window's show handler has run.
void settle()
{
    // Handling one event can post another, so a single pass might return before the show handler's
    // work is finished.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(AnswerForm, NoToThePromptDoesNothing)
{
    FakeRemovableMedia media;
    ScriptedMessages messages;
    messages.queueAnswer(false);
    {
        // The script does nothing if called; it is there so that ran() can show that no window
        // came up.
        ModalScript none([](QWidget*) {}, kelbrin::testing::WaitLimitMs(), false);
        RunAnswerCommand(nullptr);
        EXPECT_FALSE(none.ran());
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().text, kPrompt);
    // The medium is not looked for until the user has said yes.
    EXPECT_EQ(media.asked, 0);
}

// Both failures are found before a window exists, so the message recorder holds the prompt and
// then one error.
TEST(AnswerForm, NoMediumOrNoFileIsToldAndNoWindowOpens)
{
    struct Case {
        const char* name;
        // Gives the folder the medium is mounted at, or an empty optional when there is no medium.
        std::function<std::optional<std::string>(test::TempDir&)> root;
        const char16_t* message;
    };
    const Case cases[] = {
        {"no floppy", [](test::TempDir&) { return std::optional<std::string>(); },
         u"フロッピーが入っていないか別のフロッピーです"},
        {"no FD file",
         [](test::TempDir& d) {
             // The file makes this a readable medium with the wrong content, to tell it apart from
             // the case with no medium at all.
             test::writeBytes(d.file("OTHER"), "x");
             return std::optional<std::string>(d.path());
         },
         u"口座振替ファイルがありません"},
    };
    for (const Case& c : cases) {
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
        // An override cursor left behind would stay on the whole application, so the error path
        // must restore it as well.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
    }
}

TEST(AnswerForm, ShowsEveryCustomerWithFailedDebitsInRedAndTheBanksTotals)
{
    test::ProgramDir program;
    test::TempDir floppy;
    test::writeBytes(floppy.file("fd000001"), bankAnswer()); // as vfat may show the name
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    messages.queueAnswer(true);
    {
        // Cells are addressed as column, then row, with row 0 holding the headings; the first row
        // of data is therefore row 1.
        ModalScript window([&](QWidget* w) {
            auto* form = qobject_cast<TAnswerForm*>(w);
            ASSERT_NE(form, nullptr);
            settle();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("口座振替処理結果"));
            EXPECT_EQ(form->IraiCodeData->text(), QStringLiteral("1234567890"));
            EXPECT_EQ(form->IraiNameData->text().trimmed(), QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ"));
            EXPECT_EQ(form->MonthData->text(), QStringLiteral("04"));
            EXPECT_EQ(form->DayData->text(), QStringLiteral("27"));
            const TStrColGrid& h = form->HeaderGrid();
            EXPECT_EQ(h.Cell(2, 1), sj(u"普通"));
            EXPECT_EQ(h.Cell(3, 1), "7654321");
            const TStrColGrid& d = form->DataGrid();
            // Three customers and the heading row.
            ASSERT_EQ(d.RowCount(), 4);
            for (int r = 1; r <= 3; ++r) {
                EXPECT_EQ(d.Cell(rcDataNo, r), "#" + std::to_string(r));
                // Only a failed debit gets a reason; a row with code "0" keeps an empty result
                // cell.
                EXPECT_EQ(d.Cell(rcResult, r), r == 2 ? sj(u"資金不足") : std::string()) << r;
                // The loop starts at rcCustomNo because the number column is left out of the red
                // marking.
                for (int c = rcCustomNo; c < kResultColumns; ++c)
                    EXPECT_EQ(d.CellBackColor(c, r), r == 2 ? clRed : clWindow) << r << "," << c;
            }
            // The cell holds plain digits and the comma comes from formatting, so the text is
            // passed through FormatAmountText before comparing.
            EXPECT_EQ(FormatAmountText(d.Cell(rcSeikyuu, 2)), "2,000");
            EXPECT_EQ(d.CellFormat(rcSeikyuu, 2), 1);
            const TStrColGrid& t = form->TotalGrid();
            EXPECT_EQ(t.Cell(0, 1), "3");
            EXPECT_EQ(FormatAmountText(t.Cell(1, 1)), "6,000");
            EXPECT_EQ(t.Cell(2, 1), "2");
            EXPECT_EQ(t.Cell(4, 1), "1");
            EXPECT_EQ(t.CellFormat(1, 1), 1);
            fs::create_directories("build/screenshots");
            form->grab().save(QStringLiteral("build/screenshots/answerform.png"));
            // Esc closes the window ("表示終了"), from whatever has the focus.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // All checks come before this key press, since the form is only there to be read while
            // the window is open.
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        RunAnswerCommand(nullptr);
    }
    EXPECT_EQ(messages.count(), 1u); // the prompt only
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Here the file is opened from within the window, so the error appears over it and the window
// stays open with whatever was read up to that point.
TEST(AnswerForm, AProblemInTheFileIsToldOverWhatWasReadBeforeIt)
{
    struct Case {
        const char* name;
        std::function<void(test::TempDir&)> prepare;
        const char16_t* message; // nullptr: a folder in the file's place, with its path
        int rows;                // data rows shown
        // Whether the header's fields are filled in when the error is shown.
        bool header;
    };
    const std::string answer = bankAnswer();
    const Case cases[] = {
        {"a kind 5 record after two rows",
         [&](test::TempDir& d) {
             std::string b = answer;
             // Offset 366 is the first byte of record 3, the third data row. The header and two
             // rows come before it, hence the 2 and true below.
             b[122 * 3] = '5';
             test::writeBytes(d.file("FD000001"), b);
         },
         u"口座振替ファイルが壊れています", 2, true},
        {"code kind 1 in the header",
         [&](test::TempDir& d) {
             std::string b = answer;
             // The fault lies in the header record itself, so neither its fields nor a row may be
             // shown.
             b[3] = '1';
             test::writeBytes(d.file("FD000001"), b);
         },
         u"口座振替ファイルではありません", 0, false},
        {"a folder of that name", [](test::TempDir& d) { fs::create_directory(d.file("FD000001")); }, nullptr, 0,
         false},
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
                // The prompt and the error. The error is already there once events have been
                // processed, while the window is still open.
                ASSERT_EQ(messages.count(), 2u) << c.name;
                EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
                const QString expected =
                    c.message ? QString::fromUtf16(c.message)
                              : QStringLiteral("口座振替ファイルの代わりにフォルダがあります\r") +
                                    QString::fromStdString(floppy.file("FD000001"));
                EXPECT_EQ(messages.last().text, expected) << c.name;
                EXPECT_TRUE(form->isVisible()) << c.name;
                const TStrColGrid& d = form->DataGrid();
                // The grid keeps one blank row under the headings when nothing was read: 0 rows
                // give a count of 2, and 2 rows give 3.
                EXPECT_EQ(d.RowCount(), 1 + std::max(1, c.rows)) << c.name;
                EXPECT_EQ(d.Cell(rcCustomNo, 1).empty(), c.rows == 0) << c.name;
                EXPECT_EQ(form->IraiCodeData->text().isEmpty(), !c.header) << c.name;
                // None of the cases gets as far as the trailer, so the totals stay blank even
                // where rows were read.
                EXPECT_EQ(form->TotalGrid().Cell(0, 1), "") << c.name;
                form->CloseBitBtn->click();
            });
            RunAnswerCommand(nullptr);
        }
    }
}

namespace {

// What the result window shows: every cell and colour of the detail rows,
// the header's fields and the six totals.
struct WindowContent {
    // Filled row by row in step with colors, so the same index in both means the same cell.
    std::vector<std::string> cells;
    std::vector<TColor> colors;
    std::vector<QString> header;
    std::vector<std::string> totals;
    // The defaulted comparison covers each member, so a field added here is compared without
    // further changes.
    bool operator==(const WindowContent&) const = default;
};

WindowContent windowContent(TAnswerForm* form)
{
    WindowContent w;
    const TStrColGrid& d = form->DataGrid();
    for (int r = 1; r < d.RowCount(); ++r)
        for (int c = 0; c < kResultColumns; ++c) {
            w.cells.push_back(d.Cell(c, r));
            w.colors.push_back(d.CellBackColor(c, r));
        }
    w.header = {form->IraiCodeData->text(), form->IraiNameData->text(), form->MonthData->text(),
                form->DayData->text()};
    for (int c = 0; c < 4; ++c)
        w.header.push_back(sjis::toUnicode(form->HeaderGrid().Cell(c, 1)));
    for (int c = 0; c < 6; ++c)
        w.totals.push_back(form->TotalGrid().Cell(c, 1));
    return w;
}

// The bank's answer with its CR LF pairs replaced by breakText.
std::string answerWith(const std::string& breakText)
{
    const std::string crlf = bankAnswer();
    std::string out;
    // Takes the 120 bytes of each record and steps over its two break bytes. An empty breakText
    // puts the records directly one after another.
    for (std::size_t at = 0; at < crlf.size(); at += 122)
        out += crlf.substr(at, 120) + breakText;
    return out;
}

} // namespace

// The bank's result downloaded with LF alone or without line breaks shows
// the same rows, red rows and totals as the CR LF file, without a message.
TEST(AnswerForm, LfAloneAndNoBreaksShowTheSameWindowAsCrLf)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"CR LF", bankAnswer()}, {"LF alone", answerWith("\n")}, {"without breaks", answerWith("")}};
    // Set by the first case, so the CR LF entry must stay at the head of the list for the others
    // to be measured against it.
    std::optional<WindowContent> reference;
    for (const Case& c : cases) {
        test::ProgramDir program;
        test::TempDir floppy;
        test::writeBytes(floppy.file("FD000001"), c.bytes);
        FakeRemovableMedia media(floppy.path());
        ScriptedMessages messages;
        messages.queueAnswer(true);
        std::optional<WindowContent> got;
        {
            ModalScript window([&](QWidget* w) {
                auto* form = qobject_cast<TAnswerForm*>(w);
                ASSERT_NE(form, nullptr);
                settle();
                got = windowContent(form);
                // create_directories returns false when the folder already exists; the comparison
                // holds for either result, so the picture is saved in both situations.
                if (std::string(c.name) == "LF alone" && fs::create_directories("build/screenshots") >= false)
                    form->grab().save(QStringLiteral("build/screenshots/answerform-lf.png"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            RunAnswerCommand(nullptr);
        }
        EXPECT_EQ(messages.count(), 1u) << c.name; // the prompt only
        // A failed ASSERT inside the script leaves only the lambda, so an empty snapshot has to be
        // caught here before it is dereferenced.
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(got->cells.size(), 3u * kResultColumns) << c.name;
        // One failed row, red in each column but the number column.
        EXPECT_EQ(std::count(got->colors.begin(), got->colors.end(), clRed), kResultColumns - 1) << c.name;
        // Counts appear without leading zeros, while the amounts keep the 12 digits they have in
        // the file.
        EXPECT_EQ(got->totals, (std::vector<std::string>{"3", "000000006000", "2", "000000004000", "1", "000000002000"}))
            << c.name;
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
    // The folder has to be set before the command runs, because the prompt is the first thing it
    // shows.
    SetFloppyFolder(upload.path());
    ScriptedMessages messages;
    messages.queueAnswer(false);
    RunAnswerCommand(nullptr);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    // The question and the folder's path are separate lines of one message.
    EXPECT_EQ(messages.last().lines(),
              (QStringList{QStringLiteral("フロッピーの代わりに使うフォルダから口座振替ファイルを読み込みます。いいですか？"),
                           QString::fromStdString(upload.path())}));
    EXPECT_EQ(media.asked, 0);
}
