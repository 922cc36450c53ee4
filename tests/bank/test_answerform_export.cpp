// The result window for the office's spreadsheet: the filter on failed
// debits, copying selected rows, and the CSV file.
#include "csvchooser.h"
#include "bank/answerform.h"

#include "bank/core/requestfile.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "platform/messages.h"
#include "tests/support/modalscript.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"
#include "tests/bank/answerfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kelbrin;
using kelbrin::test::settle;
using kelbrin::test::ShownAnswer;
using kelbrin::test::sj;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

// The bank's answer to four debits of 1000, 2500, 30000 and 400: codes "0",
// "1" (資金不足), "0", "3" (預金者都合); the third depositor's name holds a
// comma. The trailer: 4 / 33900, transferred 2 / 31000, not 2 / 2900.
std::string bankAnswer()
{
    // The answer is made out of a request file: the four amounts are built into records, then the
    // bytes the bank fills in are put in by position. Each record takes 122 bytes, so the header
    // starts at 0, the data records at 122, 244, 366 and 488, and the trailer at 610.
    TransferDataSet set;
    test::FillRequestSet(set, {"1000", "2500", "30000", "400"});
    std::string bytes = BuildRequestFile(set).bytes;
    // The result code is byte 111 of a data record. For i = 1 that is 122 * 2 + 111 = 355, which
    // gets '1'.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(122 * (1 + i) + 111)] = "0103"[i];
    std::string name = sj(u"ﾔﾏﾀﾞ,ﾊﾅｺ");
    // In Shift-JIS the name takes 8 bytes, one for each half-width character and one for the
    // comma. Padding it to the 30 bytes of its field keeps the file's length, so the records after
    // it stay where the offsets expect them.
    name.resize(30, ' ');
    bytes.replace(122 * 3 + 50, 30, name);
    // Two pairs of a 6-digit count and a 12-digit amount: 000002 and 000000031000 transferred,
    // 000002 and 000000002900 not. The overall count and amount stand before them and stay as the
    // request file gave them.
    bytes.replace(122 * 5 + 19, 36, "000002000000031000000002000000002900");
    return bytes;
}

// Each row as the copy gives it.
const QString kRow[] = {
    {},
    QStringLiteral("#1\t00000000000000000001\tﾔﾏﾀﾞ ﾀﾛｳ\t普通\t1000001\t1000\t\t0001\t001\tﾐｽﾞﾎ\tﾄｳｷﾖｳ\n"),
    QStringLiteral("#2\t00000000000000000002\tﾔﾏﾀﾞ ﾀﾛｳ\t普通\t1000002\t2500\t資金不足\t0001\t001\tﾐｽﾞﾎ\tﾄｳｷﾖｳ\n"),
    QStringLiteral("#3\t00000000000000000003\tﾔﾏﾀﾞ,ﾊﾅｺ\t普通\t1000003\t30000\t\t0001\t001\tﾐｽﾞﾎ\tﾄｳｷﾖｳ\n"),
    QStringLiteral("#4\t00000000000000000004\tﾔﾏﾀﾞ ﾀﾛｳ\t普通\t1000004\t400\t預金者都合\t0001\t001\tﾐｽﾞﾎ\tﾄｳｷﾖｳ\n"),
};

// Puts a known text on the clipboard, so that a copy that does nothing is seen by the marker still
// being there. Without it, text left by an earlier case could pass for a result.
QString clipboardWith(const QString& marker)
{
    QGuiApplication::clipboard()->setText(marker);
    return marker;
}

} // namespace

// Each case selects rows by keyboard or mouse, presses Ctrl+C and compares the clipboard with the
// kRow texts joined in display order. Those texts also fix the form of a copy: no title line,
// amounts without leading zeros or thousands commas, and an empty result for a transferred debit.
TEST(AnswerFormCopy, CtrlCInTheGridCopiesTheSelectedRowsAsTabSeparatedText)
{
    struct Case {
        const char* name;
        std::function<void(const ShownAnswer&)> select;
        QString expected;
    };
    // The window opens with row 1 current, so a single Down reaches row 2. kRow has an empty entry
    // at 0, which makes its index the same as the grid row, row 0 being the titles.
    const Case cases[] = {
        {"the current row", [](const ShownAnswer& a) { a.key(Qt::Key_Down); }, kRow[2]},
        {"Shift+Down twice from row 2",
         [](const ShownAnswer& a) {
             // Down puts the fixed end of the range on row 2; the two Shift+Down presses then
             // carry the free end to row 4.
             a.key(Qt::Key_Down);
             a.key(Qt::Key_Down, Qt::ShiftModifier);
             a.key(Qt::Key_Down, Qt::ShiftModifier);
         },
         kRow[2] + kRow[3] + kRow[4]},
        {"Shift+Up from the last row, in display order",
         [](const ShownAnswer& a) {
             // The range is built upwards, from row 4 to row 3, yet row 3 must come first in the
             // copy.
             a.key(Qt::Key_End, Qt::ControlModifier);
             a.key(Qt::Key_Up, Qt::ShiftModifier);
         },
         kRow[3] + kRow[4]},
        {"narrowed again after widening",
         [](const ShownAnswer& a) {
             // The range grows from row 1 to rows 1 to 3, then shrinks to rows 1 to 2: Shift+Up
             // moves the free end back and does not start a new range.
             a.key(Qt::Key_Down, Qt::ShiftModifier);
             a.key(Qt::Key_Down, Qt::ShiftModifier);
             a.key(Qt::Key_Up, Qt::ShiftModifier);
         },
         kRow[1] + kRow[2]},
        {"a plain move drops the range",
         [](const ShownAnswer& a) {
             // After Shift+Down the range is rows 1 to 2 with row 2 current, so the plain Down
             // goes on from there and leaves row 3 selected alone.
             a.key(Qt::Key_Down, Qt::ShiftModifier);
             a.key(Qt::Key_Down);
         },
         kRow[3]},
        {"Ctrl+A", [](const ShownAnswer& a) { a.key(Qt::Key_A, Qt::ControlModifier); },
         kRow[1] + kRow[2] + kRow[3] + kRow[4]},
        {"a click, then Shift+click",
         [](const ShownAnswer& a) {
             a.click(2);
             a.click(4, Qt::ShiftModifier);
         },
         kRow[2] + kRow[3] + kRow[4]},
        {"dragging from row 1 down to row 3",
         [](const ShownAnswer& a) {
             // cellRect answers in viewport coordinates, so the mouse events are sent to the
             // viewport and not to the grid around it.
             const auto at = [&a](int row) { return a.grid()->cellRect(rcCustomNo, row).center(); };
             QTest::mousePress(a.grid()->viewport(), Qt::LeftButton, {}, at(1));
             QTest::mouseMove(a.grid()->viewport(), at(2));
             QTest::mouseMove(a.grid()->viewport(), at(3));
             QTest::mouseRelease(a.grid()->viewport(), Qt::LeftButton, {}, at(3));
         },
         kRow[1] + kRow[2] + kRow[3]},
        {"Shift+click above the current row",
         [](const ShownAnswer& a) {
             // The clicked row 3 stays the fixed end when the range is extended upwards, so it is
             // still part of the copy.
             a.click(3);
             a.click(1, Qt::ShiftModifier);
         },
         kRow[1] + kRow[2] + kRow[3]},
    };
    for (const Case& c : cases) {
        // A new window for each case, so that no selection or current row is carried over into the
        // next one.
        ShownAnswer a(bankAnswer());
        clipboardWith(QStringLiteral("before"));
        c.select(a);
        a.key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.expected) << c.name;
        // The copy must leave the focus in the grid, so that the user can go on selecting by
        // keyboard.
        EXPECT_TRUE(a.grid()->hasFocus()) << c.name;
    }
}

// With its only data record cut out, the file is a header followed directly by the trailer. The
// grid still has a row under the titles, but that row stands for no record, so selecting all and
// copying must leave the clipboard alone.
TEST(AnswerFormCopy, AFileWithoutRecordsCopiesNothing)
{
    TransferDataSet set;
    test::FillRequestSet(set, {"1000"});
    std::string bytes = BuildRequestFile(set).bytes;
    bytes.erase(122, 122); // the one data record
    ShownAnswer a(bytes);
    // The title row and one empty row. This makes sure that there is a row Ctrl+A could select,
    // otherwise the check on the clipboard would prove little.
    ASSERT_EQ(a.form->DataGrid().RowCount(), 2);
    clipboardWith(QStringLiteral("untouched"));
    a.key(Qt::Key_A, Qt::ControlModifier);
    a.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

// Follows one window through ticking, unticking and ticking again. The filter changes the rows
// shown, while the totals, the colours, the layout and the record under the current row must hold
// through each change.
TEST(AnswerFormFilter, FailedOnlyShowsExactlyTheFailedRowsInRedAndUntickingShowsAllAgain)
{
    ShownAnswer a(bankAnswer());
    TCheckBoxEx* box = a.form->findChild<TCheckBoxEx*>(QStringLiteral("FailedOnlyCheckBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("振替不可のみ"));
    // The totals are those of the whole file, as raw digits with their leading zeros, and are the
    // same whether the filter is on or off.
    const auto checkTotals = [&](const char* when) {
        const TStrColGrid& t = a.form->TotalGrid();
        const char* expected[] = {"4", "000000033900", "2", "000000031000", "2", "000000002900"};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(t.Cell(c, 1), expected[c]) << when << " column " << c;
    };
    // A row counts as failed when its result text is not empty, since code "0" gives no text. The
    // check starts at row 1, below the titles, and at rcCustomNo, so the columns before that one
    // are left out.
    const auto checkColours = [&](const char* when) {
        const TStrColGrid& g = a.form->ShownGrid();
        for (int r = 1; r < g.RowCount(); ++r) {
            const bool failed = !g.Cell(rcResult, r).empty();
            for (int c = rcCustomNo; c < kResultColumns; ++c)
                EXPECT_EQ(g.CellBackColor(c, r), failed ? clRed : clWindow) << when << " row " << r << " col " << c;
        }
    };
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1", "#2", "#3", "#4"}));

    // The click goes near the left edge, on the tick box itself. The middle of a wide check box
    // can lie beyond its label, where a click does nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#2", "#4"}));
    // Rows are counted anew under the filter: shown row 1 is record #2 and shown row 2 is record
    // #4.
    EXPECT_EQ(a.form->ShownGrid().Cell(rcResult, 1), sj(u"資金不足"));
    EXPECT_EQ(a.form->ShownGrid().Cell(rcResult, 2), sj(u"預金者都合"));
    // The cell keeps the ten digits of the file; only the text for display, checked next for row
    // 1, drops the zeros and sets the thousands comma.
    EXPECT_EQ(a.form->ShownGrid().Cell(rcSeikyuu, 2), "0000000400");
    EXPECT_EQ(a.grid()->DisplayText(rcSeikyuu, 1), QStringLiteral("2,500"));
    for (int c : {rcDataNo, rcShubetsu, rcSeikyuu, rcResult}) // laid out as the full list
        EXPECT_EQ(a.form->ShownGrid().CellAlignment(c, 1), a.form->DataGrid().CellAlignment(c, 1)) << c;
    checkColours("filtered");
    checkTotals("filtered");
    // What the grid draws: the second failed row, away from the current row, in red.
    {
        const QImage shot = a.grid()->grab().toImage();
        const QRect cell = a.grid()->cellRect(rcAccountName, 2);
        // An empty rectangle would mean that the cell is not in view, and the pixel read below
        // would belong to something else.
        ASSERT_FALSE(cell.isEmpty());
        // The grab covers the whole grid widget with its frame and titles, while cellRect counts
        // from the viewport, so the point is mapped over. Two pixels in from the corner lies the
        // background, clear of the text.
        const QPoint at = a.grid()->viewport()->mapTo(a.grid(), cell.topLeft() + QPoint(2, 2));
        EXPECT_EQ(shot.pixelColor(at), QColor(Qt::red));
    }
    // Kept for the picture put together further down, when the filter is already off.
    const QPixmap filtered = a.form->grab();

    // Copy works on what is shown.
    a.grid()->setFocus(Qt::OtherFocusReason);
    // Row #3 lies between the two failed rows in the full list, so it would turn up here if the
    // copy read the unfiltered data.
    a.key(Qt::Key_A, Qt::ControlModifier);
    a.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kRow[2] + kRow[4]);

    // The current row stays on its record when the filter goes.
    a.key(Qt::Key_End, Qt::ControlModifier);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_FALSE(box->isChecked());
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#1", "#2", "#3", "#4"}));
    // The current row was shown row 2, which is record #4, and #4 is row 4 of the full list.
    EXPECT_EQ(a.form->ShownGrid().Row(), 4);
    checkColours("all again");
    checkTotals("all again");
    {
        // Both states in one picture: all rows above, the failed ones below.
        const QPixmap all = a.form->grab();
        QImage both(all.width(), all.height() + filtered.height() + 8, QImage::Format_RGB32);
        both.fill(Qt::darkGray);
        QPainter p(&both);
        p.drawPixmap(0, 0, all);
        p.drawPixmap(0, all.height() + 8, filtered);
        // Painting has to end before the image is saved. The picture is for looking at; no check
        // reads it.
        p.end();
        fs::create_directories("build/screenshots");
        both.save(QStringLiteral("build/screenshots/answerform_filter.png"));
    }

    // And again, ticked by the keyboard on the focused box.
    box->setFocus(Qt::TabFocusReason);
    // Space toggles the check box that has the focus. This time the current row is mapped the
    // other way, from row 4 of the full list to row 2 of the filtered one.
    a.key(Qt::Key_Space);
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{"#2", "#4"}));
    EXPECT_EQ(a.form->ShownGrid().Row(), 2); // #4
}

// Records #2 and #4 get code "0", so no row is left for the filter to show. The grid then holds
// one blank row, which is why the number of records is asked from ShownRecordCount and not from
// the row count.
TEST(AnswerFormFilter, WithoutFailedRowsTheFilterShowsOneEmptyRow)
{
    std::string bytes = bankAnswer();
    bytes[122 * 2 + 111] = '0';
    bytes[122 * 4 + 111] = '0';
    ShownAnswer a(bytes);
    a.form->FailedOnlyCheckBox->setChecked(true);
    EXPECT_EQ(a.shownNumbers(), (std::vector<std::string>{""}));
    EXPECT_EQ(a.form->ShownRecordCount(), 0);
    EXPECT_EQ(a.form->TotalGrid().Cell(0, 1), "4");
}

namespace {

// The CSV file of all four rows, as text.
const char16_t* const kCsvTitles =
    u"ﾃﾞｰﾀ番号,顧客番号,預金者名,預金種目,口座番号,ご請求金額,振替結果,銀行ｺｰﾄﾞ,支店ｺｰﾄﾞ,銀行名,支店名\r\n";
// The same rows as in kRow, with commas for tabs and CRLF line ends. The name in row 3 holds the
// separator and is therefore quoted. Index 0 is unused, as in kRow.
const char16_t* const kCsvRow[] = {
    nullptr,
    u"#1,00000000000000000001,ﾔﾏﾀﾞ ﾀﾛｳ,普通,1000001,1000,,0001,001,ﾐｽﾞﾎ,ﾄｳｷﾖｳ\r\n",
    u"#2,00000000000000000002,ﾔﾏﾀﾞ ﾀﾛｳ,普通,1000002,2500,資金不足,0001,001,ﾐｽﾞﾎ,ﾄｳｷﾖｳ\r\n",
    u"#3,00000000000000000003,\"ﾔﾏﾀﾞ,ﾊﾅｺ\",普通,1000003,30000,,0001,001,ﾐｽﾞﾎ,ﾄｳｷﾖｳ\r\n",
    u"#4,00000000000000000004,ﾔﾏﾀﾞ ﾀﾛｳ,普通,1000004,400,預金者都合,0001,001,ﾐｽﾞﾎ,ﾄｳｷﾖｳ\r\n",
};

// The expected file: the title line, then the rows named by number from 1 to 4, in the order
// given.
QString csvText(std::initializer_list<int> rows)
{
    QString out = QString::fromUtf16(kCsvTitles);
    for (int r : rows)
        out += QString::fromUtf16(kCsvRow[r]);
    return out;
}

// In the CSV file dialog: picks the encoding with the keyboard (Down
// presses from Shift-JIS), types the path and presses Enter.
void chooseCsvFile(QWidget* w, const std::string& path, int downPresses)
{
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("CSV出力"));
    kelbrin::testing::ChooseCsvFile(w, QString::fromStdString(path), downPresses);
}

// Alt+O, the button's accelerator, typed into the focused grid.
void pressCsvButton(const ShownAnswer& a, const std::string& path, int downPresses)
{
    // The script has to be in place before the key is pressed: the dialog is modal, so the key
    // call returns only after the script has closed it.
    ModalScript dialog([&](QWidget* w) { chooseCsvFile(w, path, downPresses); });
    a.grid()->setFocus(Qt::OtherFocusReason);
    a.key(Qt::Key_O, Qt::AltModifier);
}

// The names in a folder, sorted because directory_iterator gives them in no fixed order. Comparing
// the whole list also catches a file left over beside the expected one.
std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Each case saves from a new window and checks the message, the folder and the bytes. The count in
// the message follows the rows shown: 4 without the filter, 2 with it.
TEST(AnswerFormCsv, WritesTheShownRowsWithTitlesAndResultTextsInTheChosenEncoding)
{
    struct Case {
        const char* name;
        bool failedOnly;
        int downPresses; // 0 Shift-JIS, 1 UTF-8, 2 UTF-8 with BOM
        std::function<std::string()> expected;
        const char16_t* told;
    };
    const Case cases[] = {
        {"every row, Shift-JIS", false, 0,
         [] {
             return sjis::fromUnicode(csvText({1, 2, 3, 4}));
         },
         u"4件をCSVファイルに書き出しました"},
        {"the failed rows, UTF-8", true, 1,
         [] {
             return csvText({2, 4}).toStdString();
         },
         u"2件をCSVファイルに書き出しました"},
        {"the failed rows, UTF-8 with BOM", true, 2,
         [] {
             // toStdString gives UTF-8 without a mark, so the three bytes of the BOM are put in
             // front by hand.
             return "\xEF\xBB\xBF" + csvText({2, 4}).toStdString();
         },
         u"2件をCSVファイルに書き出しました"},
    };
    for (const Case& c : cases) {
        ShownAnswer a(bankAnswer());
        test::TempDir out;
        if (c.failedOnly)
            a.form->FailedOnlyCheckBox->click();
        ScriptedMessages messages;
        // The path is typed without an extension, and the file must still come out as result.csv.
        pressCsvButton(a, out.file("result"), c.downPresses);
        ASSERT_EQ(messages.count(), 1u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Information) << c.name;
        EXPECT_EQ(messages.last().text, QString::fromUtf16(c.told)) << c.name;
        EXPECT_EQ(entries(out.path()), std::vector<std::string>{"result.csv"}) << c.name;
        EXPECT_EQ(test::readBytes(out.file("result.csv")), c.expected()) << c.name;
    }
}

TEST(AnswerFormCsv, ShiftJisBytesAreTheBanksOwn)
{
    // Independent of the codec: the half-width katakana and kanji as CP932 bytes.
    ShownAnswer a(bankAnswer());
    test::TempDir out;
    ScriptedMessages messages;
    pressCsvButton(a, out.file("r.csv"), 0);
    const std::string bytes = test::readBytes(out.file("r.csv"));
    // A katakana takes one byte, with its voicing mark as a byte of its own, and a kanji takes
    // two. A hex escape swallows all hex digits after it, so each one here is followed by a
    // backslash, a comma or a space.
    const std::string row2 = "#2,00000000000000000002,\xD4\xCF\xC0\xDE \xC0\xDB\xB3,\x95\x81\x92\xCA,1000002,2500,"
                             "\x8E\x91\x8B\xE0\x95\x73\x91\xAB,0001,001,\xD0\xBD\xDE\xCE,\xC4\xB3\xB7\xD6\xB3\r\n";
    EXPECT_NE(bytes.find(row2), std::string::npos) << bytes;
    // Nine bytes: four katakana, two kanji of two bytes each and the comma. Being at position 0,
    // they also show that nothing stands before the titles.
    EXPECT_EQ(bytes.compare(0, 9, "\xC3\xDE\xB0\xC0\x94\xD4\x8D\x86,"), 0); // ﾃﾞｰﾀ番号
}

// Each case prepares a folder where the write must fail, exports, and then checks that the folder
// holds what it held before. The message has to give the path and the system's own reason.
TEST(AnswerFormCsv, AFailedWriteIsToldWithItsReasonAndLeavesNoFile)
{
    struct Case {
        const char* name;
        std::function<std::string(test::TempDir&)> prepare; // the path typed
        bool replaceAsked;
        std::string reason; // after "<path>: "
        std::function<void(test::TempDir&)> checkAfter;
    };
    const Case cases[] = {
        {"a file where the folder should be",
         [](test::TempDir& d) {
             // A regular file used as a folder in the path makes the system answer ENOTDIR.
             test::writeBytes(d.file("notes"), "keep");
             return d.file("notes") + "/result.csv";
         },
         false, std::strerror(ENOTDIR),
         [](test::TempDir& d) {
             EXPECT_EQ(entries(d.path()), std::vector<std::string>{"notes"});
             EXPECT_EQ(test::readBytes(d.file("notes")), "keep");
         }},
        {"a disk that fills up while an older file is replaced",
         [](test::TempDir& d) {
             // The older file must come through the failed replacement with its bytes unchanged,
             // and no half-written file may stay beside it.
             test::writeBytes(d.file("result.csv"), "older");
             return d.file("result.csv");
         },
         true, std::strerror(EFBIG),
         [](test::TempDir& d) {
             EXPECT_EQ(entries(d.path()), std::vector<std::string>{"result.csv"});
             EXPECT_EQ(test::readBytes(d.file("result.csv")), "older");
         }},
    };
    for (const Case& c : cases) {
        ShownAnswer a(bankAnswer());
        test::TempDir out;
        const std::string path = c.prepare(out);
        ScriptedMessages messages;
        if (c.replaceAsked)
            messages.queueAnswer(true); // replace the older file
        {
            // A limit on file size stands in for the full disk. The titles alone take 98 bytes in
            // Shift-JIS, so 64 is exceeded early. The guard covers just the export, so that the
            // files written before and the checks after are not limited.
            test::FileSizeLimitGuard full(64);
            pressCsvButton(a, path, 0);
        }
        // When an older file is there, the question about replacing it comes before the error,
        // which makes two messages.
        ASSERT_EQ(messages.count(), c.replaceAsked ? 2u : 1u) << c.name;
        const auto& shown = messages.last();
        EXPECT_EQ(shown.kind, MessageKind::Error) << c.name;
        EXPECT_EQ(shown.lines(), (QStringList{QStringLiteral("CSVファイルに書き出せませんでした"),
                                              QString::fromStdString(path + ": " + c.reason)}))
            << c.name;
        c.checkAfter(out);
    }
}

// A file of two groups: CSV出力 writes every row of the file, whatever
// group is shown, each begun with its group, requester code and withdrawal
// day; under "振替不可のみ" the failed rows of both groups.
TEST(AnswerFormCsv, AFileOfTwoGroupsWritesEveryGroupsRows)
{
    // Group 1 has 1000 transferred and 2000 failed; group 2 has 500 failed and 700 transferred. So
    // there is one failed row in each group.
    const std::string bytes = test::TwoGroupResultBytes({"1000", "2000"}, "01", {"500", "700"}, "20");
    struct Case {
        const char* name;
        bool failedOnly;
        std::vector<std::string> lead; // group, requester, day of each row written
    };
    const Case cases[] = {
        {"every row", false, {"1,1234567890,04/27", "1,1234567890,04/27", "2,9876543210,04/28", "2,9876543210,04/28"}},
        {"the failed rows", true, {"1,1234567890,04/27", "2,9876543210,04/28"}},
    };
    for (const Case& c : cases) {
        ShownAnswer a(bytes);
        // The index counts from 0, so 1 is the second group.
        a.form->GroupComboBoxChange(1); // group 2 shown: the file is written all the same
        if (c.failedOnly)
            a.form->FailedOnlyCheckBox->click();
        test::TempDir out;
        ScriptedMessages messages;
        pressCsvButton(a, out.file("two"), 0);
        ASSERT_EQ(messages.count(), 1u) << c.name;
        EXPECT_EQ(messages.last().text, QStringLiteral("%1件をCSVファイルに書き出しました").arg(c.lead.size()))
            << c.name;
        // The file ends with CRLF, so the split leaves an empty last part, which is skipped. What
        // remains is the title line and one line for each row.
        const QStringList lines =
            sjis::toUnicode(test::readBytes(out.file("two.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.lead.size()) + 1) << c.name;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ｸﾞﾙｰﾌﾟ,依頼人ｺｰﾄﾞ,お引落指定日,ﾃﾞｰﾀ番号,"))) << c.name;
        for (std::size_t i = 0; i < c.lead.size(); ++i)
            EXPECT_TRUE(lines[static_cast<qsizetype>(i) + 1].startsWith(QString::fromStdString(c.lead[i]) + u','))
                << c.name << ": " << lines[static_cast<qsizetype>(i) + 1].toStdString();
    }
}
