// The bank code dialog over the table shipped with the program (every bank and
// branch of Japan, data/BankCode.dat): a user finds a bank by the name typed
// or pasted as the input method gives it, picks it, sorts the table, and every
// name is drawn whole.
#include "bank/bankcodeform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "foundation/collate.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "testdir.h"
#include "typetext.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {

QWidget* focused() { return QApplication::focusWidget(); }

// The table is read on the first call and kept in a function-local static, so later tests share
// the same bytes and the reference stays valid until the program ends.
const std::string& Shipped()
{
    static const std::string bytes = ReadBytes(KELBRIN_NATIONAL_BANK_TABLE);
    return bytes;
}

// The clipboard's text comes back at the end of the scope.
class ClipboardGuard {
public:
    ClipboardGuard() : saved_(QGuiApplication::clipboard()->text()) { }
    ~ClipboardGuard() { QGuiApplication::clipboard()->setText(saved_); }
    // A copy would put the saved text back a second time, perhaps over something newer.
    ClipboardGuard(const ClipboardGuard&) = delete;
    ClipboardGuard& operator=(const ClipboardGuard&) = delete;

private:
    QString saved_;
};

// Writes the table into a program folder before any form exists, then drives the form by keys sent
// to whatever has the focus. C++ destroys members in reverse order of declaration, so form stands
// last and cannot outlive the screen size, folder, messages and beep counter declared before it.
class NationalBankCodeFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so an empty table gives
        // one clear failure instead of many misleading ones.
        ASSERT_FALSE(Shipped().empty());
        WriteBytes(dir.data("BankCode"), Shipped());
    }
    void TearDown() override { form.reset(); }

    // Builds the form only when there is none, then waits until its window is active, because the
    // key presses go to the focus widget. A failed ASSERT leaves only this function, not the test
    // that called it.
    void Open()
    {
        if (!form)
            form = std::make_unique<TBankCodeForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(focused(), form->BankCodeStrColGrid);
    }
    const TStrColGrid& Grid() const { return form->BankCodeStrColGrid->model(); }
    BankCodeEntry CurrentEntry() const { return BankCodeEntryAt(Grid(), Grid().Row()); }
    int DataRows() const { return Grid().RowCount() - Grid().FixedRows(); }
    // The rows on screen are a half-open range: with TopRow 10 and 5 visible rows, rows 10 to 14
    // count and row 15 does not.
    bool CurrentRowOnScreen() const
    {
        const TStrColGridView* v = form->BankCodeStrColGrid;
        return Grid().Row() >= v->TopRow() && Grid().Row() < v->TopRow() + v->VisibleRowCount();
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    BeepCounter beeps;
    std::unique_ptr<TBankCodeForm> form;
};

std::string sj(const char* utf8) { return sjis::fromUnicode(QString::fromUtf8(utf8)); }

TEST_F(NationalBankCodeFormTest, AUserFindsABankByTheNameTheInputMethodGives)
{
    // Text that runs past the bank name goes on into the branch name: ヨコハマシンキンニッパ is ﾖｺﾊﾏｼﾝｷﾝ
    // followed by ﾆﾂﾊﾟ, the small ッ matching the large ﾂ. Digits work the same way: ０００９０２６ is
    // bank 0009 with branch 026.
    struct Case {
        const char* name;
        const char* typed; // as the input method or the keyboard gives it
        bool paste;        // through the clipboard rather than typed
        BankCodeEntry found;
    } cases[] = {
        {"hiragana", "みずほ", false, {sj("ﾐｽﾞﾎ"), "0001", sj("ﾄｳｷﾖｳ"), "001"}},
        {"half-width kana", "ｼｽﾞｵｶ", false, {sj("ｼｽﾞｵｶ"), "0149", sj("ﾎﾝﾃﾝ"), "111"}},
        {"full-width katakana with a small kana, into the branch name",
         "ヨコハマシンキンニッパ",
         false,
         {sj("ﾖｺﾊﾏｼﾝｷﾝ"), "1280", sj("ﾆﾂﾊﾟ"), "052"}},
        {"long-vowel mark", "ソニー", false, {sj("ｿﾆ-"), "0035", sj("ﾎﾝﾃﾝ"), "001"}},
        {"full-width lower-case letters", "どこもｓｍｔｂ", false, {sj("ﾄﾞｺﾓSMTBﾈﾂﾄ"), "0038", sj("ﾎﾝﾃﾝ"), "100"}},
        {"small kana and a full-width full stop",
         "クレディ．アグ",
         false,
         {sj("ｸﾚﾃﾞｲ.ｱｸﾞﾘｺﾙ"), "0421", sj("ﾄｳｷﾖｳ"), "001"}},
        {"ideographic space", "アイエヌジー　バンク", false, {sj("ｱｲｴﾇｼﾞ- ﾊﾞﾝｸ ｴﾇ"), "0482", sj("ﾄｳｷﾖｳ"), "001"}},
        {"full-width digits", "０００９０２６", false, {sj("ﾐﾂｲｽﾐﾄﾓ"), "0009", sj("ｷﾞﾝｻﾞ"), "026"}},
        {"pasted hiragana", "みついすみともぎんざ", true, {sj("ﾐﾂｲｽﾐﾄﾓ"), "0009", sj("ｷﾞﾝｻﾞ"), "026"}},
    };
    ClipboardGuard clipboard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form leaves nothing typed over from the last case. The beep counter belongs to the
        // fixture and is not reset here, so a beep in one case also fails the cases after it.
        form.reset();
        Open();
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), form->SearchEdit);
        if (c.paste) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.typed));
            QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
        } else {
            const QString typed = QString::fromUtf8(c.typed);
            // One character at a time makes the form search on each prefix, while the paste above
            // hands over the whole text at once.
            for (QChar ch : typed)
                kelbrin::testing::typeText(focused(), QString(ch));
        }
        EXPECT_EQ(CurrentEntry(), c.found) << sjis::toUnicode(CurrentEntry().Bank).toStdString() << " "
                                           << sjis::toUnicode(CurrentEntry().Shiten).toStdString();
        EXPECT_TRUE(CurrentRowOnScreen());
        EXPECT_EQ(beeps.count(), 0) << "every typed prefix finds a row";
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(form->result(), mrOk);
        EXPECT_EQ(form->SelectedEntry(), c.found);
    }
}

TEST_F(NationalBankCodeFormTest, DownInTheSearchFieldWalksTheBranchesOfTheBankFound)
{
    Open();
    QTest::keyClick(focused(), Qt::Key_Tab);
    kelbrin::testing::typeText(focused(), QStringLiteral("ゆうちよ"));
    const BankCodeEntry first = CurrentEntry();
    ASSERT_EQ(first.BankCode, "9900");
    std::string lastBranch = first.ShitenCode;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(focused(), Qt::Key_Down);
        ASSERT_EQ(focused(), form->SearchEdit);
        ASSERT_EQ(CurrentEntry().BankCode, "9900");
        // The codes are strings, but with the same number of digits they sort as numbers do: "010"
        // comes after "009". Strictly greater also means that Down may not stay on the same
        // branch.
        EXPECT_GT(CurrentEntry().ShitenCode, lastBranch);
        lastBranch = CurrentEntry().ShitenCode;
        EXPECT_TRUE(CurrentRowOnScreen());
    }
}

TEST_F(NationalBankCodeFormTest, SortingByNameAndBackByCodeGivesTheShippedOrder)
{
    Open();
    const int rows = DataRows();
    // Without this lower bound an empty grid would pass the order check below, whose loop would
    // simply not run.
    ASSERT_GT(rows, 25000);
    form->NameRadioButton->setChecked(true);
    QTest::mouseClick(form->SortBitBtn, Qt::LeftButton);
    ASSERT_EQ(DataRows(), rows);
    // Ordered by bank name then branch name, as the sort compares them.
    for (int r = Grid().FixedRows() + 1; r < Grid().RowCount(); ++r) {
        // Comparing neighbours is enough to prove the whole order. The loop starts one past the
        // first data row, so r - 1 is never a title row.
        const BankCodeEntry a = BankCodeEntryAt(Grid(), r - 1), b = BankCodeEntryAt(Grid(), r);
        ASSERT_LE(CompareText(a.Bank + a.Shiten, b.Bank + b.Shiten), 0) << "row " << r;
    }
    form->CodeRadioButton->setChecked(true);
    QTest::mouseClick(form->SortBitBtn, Qt::LeftButton);
    // Comparing inside EXPECT_TRUE, not with EXPECT_EQ, keeps a failure from printing both whole
    // tables.
    EXPECT_TRUE(Grid().SaveToBytes(true) == Shipped()) << "sorting by code gives the shipped order back";
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(NationalBankCodeFormTest, EveryNameIsDrawnWhole)
{
    Open();
    // The widest names decide: a name of 15 of the widest characters must fit.
    const TStrColGridView* v = form->BankCodeStrColGrid;
    int cut = 0;
    // The limit keeps a layout mistake from reporting thousands of names. It is tested between
    // rows, so a row with both names cut can take the count from 4 to 6.
    for (int r = Grid().FixedRows(); r < Grid().RowCount() && cut < 5; ++r) {
        for (int c : {int(bcBank), int(bcShiten)}) {
            if (v->DrawnText(c, r) != v->DisplayText(c, r)) {
                ++cut;
                ADD_FAILURE() << "row " << r << " column " << c << ": " << v->DisplayText(c, r).toStdString();
            }
        }
    }
}

TEST_F(NationalBankCodeFormTest, Screenshot)
{
    Open();
    QTest::keyClick(focused(), Qt::Key_Tab);
    // A row whose branch name takes all 15 bytes.
    kelbrin::testing::typeText(focused(), QStringLiteral("いわてふるさとのうきようおうしゆう"));
    ASSERT_EQ(CurrentEntry().BankCode, "3572");
    ASSERT_EQ(CurrentEntry().ShitenCode, "102");
    // Pending layout and paint events are handled first, so that the picture shows the row just
    // found.
    QApplication::processEvents();
    // Starting from the test program's folder makes the path independent of the working directory.
    const QString dirPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(dirPath));
    EXPECT_TRUE(form->grab().save(dirPath + QStringLiteral("/bankcode_national.png")));
}

} // namespace
