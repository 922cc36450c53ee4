// The customer master editor driven as a clerk drives it: keys to the field
// that has the focus, clicks on its buttons, answers to its questions, and
// what ends up in Custom.dat.
#include "bank/bankcodeform.h"
#include "bank/core/bankcodetable.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "masters/files/customerfacts.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "masters/sortform.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "guards.h"
#include "testdir.h"
#include "modalscript.h"
#include "typetext.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolTip>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace kelbrin;
using kelbrin::test::FileSizeLimitGuard;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {

// The record fields and the grid cells hold Shift-JIS bytes while the literals here are Unicode,
// so expected values pass through this before they are compared.
std::string sj(const QString& s) { return sjis::fromUnicode(s); }

// Asked anew at each call, so a key sent after an Enter goes to the field that Enter moved to. It
// is null while no widget of the program has the focus.
QWidget* focused() { return QApplication::focusWidget(); }

// A customer that passes every check; n makes its values its own.
CustomerRecord customer(int n, const char* amount = "1000")
{
    // customer(2) has number C2, account 1000002 and branch code 002. Keep n to one digit: 10
    // would give an eight-digit account and the four-digit branch code 0010. DataNo is left unset,
    // so a comparison with a loaded row has to fill it in first.
    CustomerRecord r;
    r.CustomNo = "C" + std::to_string(n);
    r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")) + std::to_string(n);
    r.Shubetsu = sj(QStringLiteral("普通"));
    r.Account = "100000" + std::to_string(n);
    r.Seikyuu = amount;
    r.Bank = sj(QStringLiteral("ﾐｽﾞﾎ"));
    r.BankCode = "0001";
    r.Shiten = sj(QStringLiteral("ﾄｳｷﾖｳ"));
    r.ShitenCode = "00" + std::to_string(n);
    return r;
}

const QString kRegisterQuestion = QStringLiteral("請求先マスタデータを登録します。いいですか？");
const QString kCancelQuestion = QStringLiteral("入力した請求先マスタデータを全て取消します。いいですか？");

class CustomFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The editor was given a plain pointer to the bank list, so it has to go before the form
        // that pointer leads to.
        form.reset();
        bank.reset();
    }

    // Both helpers go straight to the file and past the editor: one prepares what open() will
    // load, the other shows what really reached the disk rather than what the grid holds.
    void writeMaster(const std::vector<CustomerRecord>& c) { SaveCustomerMaster(dir.data("Custom"), c); }
    std::vector<CustomerRecord> readMaster() const { return LoadCustomerMaster(dir.data("Custom")); }

    // Created as the customer command creates it, then shown.
    void open()
    {
        if (!bank)
            bank = std::make_unique<TBankCodeForm>();
        GroupTable groups;
        groups[0] = sj(QStringLiteral("毎月払い"));
        groups[9] = sj(QStringLiteral("年払い"));
        form = std::make_unique<TCustomForm>(bank.get(), groups);
        ASSERT_TRUE(form->Loaded());
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TStrColGrid& grid() const { return form->Grid(); }
    int row() const { return grid().Row(); }
    int rows() const { return grid().RowCount() - 1; }
    void type(const QString& text) { kelbrin::testing::typeText(focused(), text); }
    void key(Qt::Key k) { QTest::keyClick(focused(), k); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void focusField(QWidget* w)
    {
        // A click into a drop-down list would open it: the list takes the
        // focus as a Tab gives it.
        if (w == form->ShubetsuComboBox)
            w->setFocus(Qt::TabFocusReason);
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
        ASSERT_EQ(focused(), w) << w->objectName().toStdString() << " active "
                                << (QApplication::activeWindow()
                                        ? QApplication::activeWindow()->objectName().toStdString()
                                        : "none");
    }
    // Types over the whole text of a field and leaves it with Enter.
    void retype(QWidget* w, const QString& text)
    {
        focusField(w);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
        else
            type(text);
        QTest::keyClick(w, Qt::Key_Return);
    }
    void clickBox(int n)
    {
        QWidget* b = form->CheckBoxEx[std::size_t(n - 1)];
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    // Answers are queued before the click that raises the question, because the question is asked
    // and answered while the click is still running.
    ScriptedMessages messages;
    // Declared ahead of the editor so that, even without TearDown, members being destroyed in
    // reverse order would remove the editor first.
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TCustomForm> form;
};

} // namespace

TEST_F(CustomFormTest, ANewMasterShowsOneRowAndTheGroupNamesAsHints)
{
    open();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(grid().Cell(0, 1), "#1");
    EXPECT_EQ(form->DataNoLabel->text(), QStringLiteral("#1"));
    EXPECT_FALSE(form->Modified());
    EXPECT_FALSE(form->RegistBitBtn->isEnabled());
    EXPECT_FALSE(form->CancelBitBtn->isEnabled());
    EXPECT_TRUE(form->PrintBitBtn->isEnabled());
    EXPECT_FALSE(form->FirstBitBtn->isEnabled());
    EXPECT_FALSE(form->NextBitBtn->isEnabled()); // the only row is empty
    EXPECT_EQ(focused(), form->CustomNoEdit);
    // The hint lists the ten groups, one a line, as the tooltip shows it.
    QWidget* box = form->CheckBoxEx[4];
    QHelpEvent hover(QEvent::ToolTip, QPoint(6, 6), box->mapToGlobal(QPoint(6, 6)));
    QApplication::sendEvent(box, &hover);
    QLabel* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible())
            tip = qobject_cast<QLabel*>(w);
    ASSERT_NE(tip, nullptr) << "no tooltip shown";
    EXPECT_EQ(
        tip->text().split(QLatin1Char('\n')),
        QStringList({QStringLiteral("#1  毎月払い"), QStringLiteral("#2  "), QStringLiteral("#3  "),
                     QStringLiteral("#4  "), QStringLiteral("#5  "), QStringLiteral("#6  "), QStringLiteral("#7  "),
                     QStringLiteral("#8  "), QStringLiteral("#9  "), QStringLiteral("#10 年払い")}));
    EXPECT_GE(tip->height(), 10 * tip->fontMetrics().height());
    QToolTip::hideText();
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("変更したら、登録ボタンを押してください"));
    EXPECT_TRUE(std::filesystem::exists(dir.data("Custom")));
}

// A clerk adds two customers from the keyboard alone: Enter moves through
// the fields in their order, kana typed through the input method comes in as
// bank characters, lower-case customer numbers as upper case; Next appends
// the row for the next customer; registering writes the master.
TEST_F(CustomFormTest, CustomersTypedWithEnterAreRegisteredIntoTheFile)
{
    open();
    ASSERT_EQ(focused(), form->CustomNoEdit);
    type(QStringLiteral("a001"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->AccountNameEdit);
    // Full-width kana, the wide space and the long-vowel mark all change on the way in: the file
    // below holds half-width kana, a plain space and a hyphen, ﾔﾏﾀﾞ ﾀﾛ-.
    type(QStringLiteral("ヤマダ　タロー"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->BankEdit);
    type(QStringLiteral("みずほ"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->BankCodeEdit);
    type(QStringLiteral("0001"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->ShitenEdit);
    type(QStringLiteral("ﾄｳｷﾖｳ"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->ShitenCodeEdit);
    type(QStringLiteral("001"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->ShubetsuComboBox);
    // On a new row one Down reaches 普通; the second customer below takes two and ends on 当座.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->AccountEdit);
    type(QStringLiteral("1234567"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->SeikyuuEdit);
    type(QStringLiteral("12345"));
    key(Qt::Key_Return);
    // Enter in the amount goes to Next, which appends row #2.
    ASSERT_EQ(focused(), form->NextBitBtn);
    // The separator belongs to the display only: the record registered below holds 12345, and a
    // stored comma would fail the amount check.
    EXPECT_EQ(form->CustomStrColGrid->DisplayText(ufSeikyuu, 1), QStringLiteral("12,345"));
    key(Qt::Key_Return);
    EXPECT_EQ(rows(), 2);
    // The appended row becomes the current one and its fields start blank. Next stays disabled
    // until something is entered, so empty rows cannot pile up.
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(form->DataNoLabel->text(), QStringLiteral("#2"));
    EXPECT_EQ(form->CustomNoEdit->text(), QString());
    EXPECT_FALSE(form->NextBitBtn->isEnabled());
    EXPECT_EQ(focused(), form->CustomNoEdit);

    // The second customer: the minimum a record needs.
    focusField(form->AccountNameEdit);
    // The field is blank on a new row, so there is nothing to select and overwrite first.
    type(QStringLiteral("ｽｽﾞｷ"));
    retype(form->BankCodeEdit, QStringLiteral("0005"));
    retype(form->ShitenCodeEdit, QStringLiteral("123"));
    focusField(form->ShubetsuComboBox);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    retype(form->AccountEdit, QStringLiteral("7654321"));
    clickBox(3);
    // The group columns lie side by side from ufGroup1, so box 3 is two columns on; in the saved
    // record the same mark is Group[2].
    EXPECT_EQ(grid().Cell(ufGroup1 + 2, 2), "1");

    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    // A single message means that the question came and no error followed it. A field that failed
    // its check would have put its own text here in place of the question.
    ASSERT_EQ(messages.count(), 1u) << messages.last().text.toStdString();
    EXPECT_EQ(messages.last().text, kRegisterQuestion);
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(form->PrintBitBtn->isEnabled());
    // The count includes the heading row: two customers make 3.
    EXPECT_EQ(form->SavedRowCount(), 3);

    const auto saved = readMaster();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].DataNo, "#1");
    EXPECT_EQ(saved[0].CustomNo, "A001");
    EXPECT_EQ(saved[0].AccountName, sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛ-")));
    EXPECT_EQ(saved[0].Bank, sj(QStringLiteral("ﾐｽﾞﾎ")));
    EXPECT_EQ(saved[0].Shubetsu, sj(QStringLiteral("普通")));
    EXPECT_EQ(saved[0].Seikyuu, "12345");
    EXPECT_EQ(saved[1].DataNo, "#2");
    // Customer number and amount were left blank and are accepted. Their checks look at the
    // characters of a value and do not demand one, unlike those of the codes and the account.
    EXPECT_EQ(saved[1].CustomNo, "");
    EXPECT_EQ(saved[1].Shubetsu, sj(QStringLiteral("当座")));
    EXPECT_EQ(saved[1].Seikyuu, "");
    EXPECT_EQ(saved[1].Group[2], "1");
    // The picture is for people to look at; no check depends on it.
    std::filesystem::create_directories(QCoreApplication::applicationDirPath().toStdString() + "/screenshots");
    form->grab().save(QCoreApplication::applicationDirPath() + "/screenshots/customform.png");
}

// Each field check in its order, on row 2 of three: the row is shown, the
// message is the field's and the focus is in its field. Nothing is written.
TEST_F(CustomFormTest, RegisteringStopsAtTheFirstFieldThatFailsOnTheRowThatHoldsIt)
{
    struct Case {
        const char* what;
        void (*spoil)(CustomerRecord&);
        const char* message;
        const char* field;
    };
    const Case cases[] = {
        {"bank name in lower case", [](CustomerRecord& r) { r.Bank = "abc"; },
         "銀行名は半角大文字（英数字・カタカナ）で入力してください", "BankEdit"},
        {"no bank code", [](CustomerRecord& r) { r.BankCode.clear(); }, "銀行ｺｰﾄﾞを入力してください", "BankCodeEdit"},
        {"bank code with a letter", [](CustomerRecord& r) { r.BankCode = "00A1"; }, "銀行ｺｰﾄﾞは数字で入力してください",
         "BankCodeEdit"},
        {"branch name in kanji", [](CustomerRecord& r) { r.Shiten = sjis::fromUnicode(QStringLiteral("本店")); },
         "支店名は半角大文字（英数字・カタカナ）で入力してください", "ShitenEdit"},
        {"no branch code", [](CustomerRecord& r) { r.ShitenCode.clear(); }, "支店ｺｰﾄﾞを入力してください",
         "ShitenCodeEdit"},
        {"branch code with a space", [](CustomerRecord& r) { r.ShitenCode = "1 2"; },
         "支店ｺｰﾄﾞは数字で入力してください", "ShitenCodeEdit"},
        {"no account type", [](CustomerRecord& r) { r.Shubetsu.clear(); }, "預金種目を入力してください",
         "ShubetsuComboBox"},
        {"no account number", [](CustomerRecord& r) { r.Account.clear(); }, "口座番号を入力してください",
         "AccountEdit"},
        {"account number with a hyphen", [](CustomerRecord& r) { r.Account = "12-345"; },
         "口座番号は数字で入力してください", "AccountEdit"},
        {"no depositor name", [](CustomerRecord& r) { r.AccountName.clear(); }, "預金者名を入力してください",
         "AccountNameEdit"},
        {"depositor name in lower case", [](CustomerRecord& r) { r.AccountName = "yamada"; },
         "預金者名は半角大文字（英数字・カタカナ）で入力してください", "AccountNameEdit"},
        {"depositor name with a long-vowel mark from a file",
         [](CustomerRecord& r) { r.AccountName = sjis::fromUnicode(QStringLiteral("ﾀﾛｰ")); },
         "預金者名は半角大文字（英数字・カタカナ）で入力してください", "AccountNameEdit"},
        {"amount with a separator", [](CustomerRecord& r) { r.Seikyuu = "1,000"; }, "金額は数字で入力してください",
         "SeikyuuEdit"},
        {"customer number in lower case", [](CustomerRecord& r) { r.CustomNo = "a1"; },
         "顧客番号は半角大文字（英数字）で入力してください", "CustomNoEdit"},
        {"bad name and no bank code", [](CustomerRecord& r) { r.AccountName = "x", r.BankCode.clear(); },
         "銀行ｺｰﾄﾞを入力してください", "BankCodeEdit"},
    };
    for (const Case& c : cases) {
        std::vector<CustomerRecord> m{customer(1), customer(2), customer(3)};
        c.spoil(m[1]);
        writeMaster(m);
        const std::string before = ReadBytes(dir.data("Custom"));
        messages.clear();
        open();
        // Some change on row 3, so that registering is possible.
        click(form->LastBitBtn);
        retype(form->SeikyuuEdit, QStringLiteral("999"));
        ASSERT_TRUE(form->RegistBitBtn->isEnabled()) << c.what;

        click(form->RegistBitBtn);
        ASSERT_EQ(messages.count(), 1u) << c.what;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.what;
        EXPECT_EQ(messages.last().text, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(row(), 2) << c.what;
        EXPECT_EQ(form->DataNoLabel->text(), QStringLiteral("#2")) << c.what;
        ASSERT_NE(focused(), nullptr) << c.what;
        EXPECT_EQ(focused()->objectName(), QString::fromLatin1(c.field)) << c.what;
        EXPECT_EQ(ReadBytes(dir.data("Custom")), before) << c.what;
        EXPECT_TRUE(form->Modified()) << c.what;
        form.reset();
    }
}

TEST_F(CustomFormTest, TheOnlyRowEmptyCannotBeRegistered)
{
    writeMaster({customer(1)});
    open();
    messages.queueAnswer(true);
    click(form->DeleteBitBtn);
    EXPECT_EQ(messages.last().text, QStringLiteral("選択している請求先データを削除します。いいですか？"));
    // Deleting the last customer left empties its row instead of removing it, so the grid keeps a
    // row to type into.
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(grid().IsRowEmpty(1));
    EXPECT_EQ(grid().Cell(0, 1), "#1");
    messages.clear();
    // The deletion is a change, so Register can be pressed. An empty bank name passes, which makes
    // the missing bank code the first thing to fail.
    click(form->RegistBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("銀行ｺｰﾄﾞを入力してください"));
    // The refused registration leaves the customer in the file, although the grid no longer shows
    // it.
    EXPECT_EQ(readMaster().size(), 1u);
}

// Next on a filled last row appends one empty row and is then disabled;
// First drops that row again; Prior off an empty last row drops it too.
TEST_F(CustomFormTest, NavigationAppendsAndDropsTheRowForANewEntry)
{
    writeMaster({customer(1), customer(2)});
    open();
    click(form->NextBitBtn);
    EXPECT_EQ(row(), 2);
    // On the last filled row Next stays enabled because it can still append, while Last has
    // nowhere to go.
    EXPECT_TRUE(form->NextBitBtn->isEnabled());
    EXPECT_FALSE(form->LastBitBtn->isEnabled());
    click(form->NextBitBtn);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(grid().Cell(0, 3), "#3");
    EXPECT_FALSE(form->NextBitBtn->isEnabled());
    EXPECT_EQ(focused(), form->CustomNoEdit);
    click(form->FirstBitBtn);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(row(), 1);
    click(form->LastBitBtn);
    click(form->NextBitBtn);
    EXPECT_EQ(rows(), 3);
    click(form->PriorBitBtn);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(row(), 2);
    // Appending an empty row and dropping it again does not count as a change, so merely paging
    // through asks nothing of the clerk.
    EXPECT_FALSE(form->Modified());
}

TEST_F(CustomFormTest, DeletingRowTwoOfThreeRenumbersTheRowsInTheFile)
{
    writeMaster({customer(1), customer(2), customer(3)});
    open();
    click(form->NextBitBtn);
    // Answered with no first: the row has to stay. Only the second click, answered with yes,
    // removes it.
    messages.queueAnswer(false);
    click(form->DeleteBitBtn);
    EXPECT_EQ(rows(), 3);
    messages.queueAnswer(true);
    click(form->DeleteBitBtn);
    EXPECT_EQ(rows(), 2);
    // The current position stays at 2, where the former third customer has moved up. The label
    // therefore reads #2 beside number C3.
    EXPECT_EQ(form->DataNoLabel->text(), QStringLiteral("#2"));
    EXPECT_EQ(form->CustomNoEdit->text(), QStringLiteral("C3"));
    // Printing is held back while the list differs from the file.
    EXPECT_FALSE(form->PrintBitBtn->isEnabled());
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    const auto saved = readMaster();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].DataNo, "#1");
    EXPECT_EQ(saved[1].DataNo, "#2");
    EXPECT_EQ(saved[1].CustomNo, "C3");
}

// Cancel after appending two rows and editing a third gives back exactly
// the file's rows; closing is refused while anything is unregistered.
TEST_F(CustomFormTest, CancelRestoresTheFileAndClosingWaitsForRegisterOrCancel)
{
    const std::vector<CustomerRecord> m{customer(1), customer(2), customer(3)};
    writeMaster(m);
    open();
    // This edits row 1. Last and Next then append row 4, and its account number makes it
    // non-empty, so that the following Next may append row 5.
    retype(form->SeikyuuEdit, QStringLiteral("5"));
    click(form->LastBitBtn);
    click(form->NextBitBtn);
    retype(form->AccountEdit, QStringLiteral("1111111"));
    click(form->NextBitBtn);
    retype(form->AccountEdit, QStringLiteral("2222222"));
    ASSERT_EQ(rows(), 5);
    EXPECT_FALSE(form->PrintBitBtn->isEnabled());

    messages.clear();
    click(form->CloseBitBtn);
    // With changes pending, Close gives one warning and asks nothing; the window stays as it was.
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text, QStringLiteral("請求先データが変更されています。登録か取消の操作をしてください"));
    EXPECT_TRUE(form->isVisible());

    messages.queueAnswer(false);
    click(form->CancelBitBtn);
    EXPECT_EQ(messages.last().text, kCancelQuestion);
    // A no leaves all five rows in place, the two appended ones included.
    EXPECT_EQ(rows(), 5);
    messages.queueAnswer(true);
    click(form->CancelBitBtn);
    EXPECT_EQ(rows(), 3);
    // Grid rows count from 1 and the vector from 0. The number #r is set here because customer()
    // leaves it out and the loaded rows carry it.
    for (int r = 1; r <= 3; ++r) {
        CustomerRecord expected = m[std::size_t(r - 1)];
        expected.DataNo = "#" + std::to_string(r);
        EXPECT_EQ(CustomerRecordFromGrid(grid(), r), expected) << r;
    }
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(form->PrintBitBtn->isEnabled());
    messages.clear();
    click(form->CloseBitBtn);
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CustomFormTest, GroupBoxesShowAndSetMembership)
{
    CustomerRecord c = customer(1);
    c.SetMember(2, true);
    c.SetMember(5, true);
    writeMaster({c});
    open();
    for (int n = 1; n <= kGroupCount; ++n)
        EXPECT_EQ(form->CheckBoxEx[std::size_t(n - 1)]->isChecked(), n == 2 || n == 5) << n;
    clickBox(2);
    // Group n sits in column n + 9: group 2 in column 11, and group 7, tested below, in column 16.
    // A member is marked 1, and leaving the group empties the cell.
    EXPECT_EQ(grid().Cell(11, 1), "");
    EXPECT_TRUE(form->Modified());
    // Enter on a box toggles it.
    form->CheckBoxEx[6]->setFocus();
    // The box received the focus directly, because a click would already have toggled it and
    // hidden what Enter does.
    key(Qt::Key_Return);
    EXPECT_EQ(grid().Cell(16, 1), "1");
}

// A Custom.dat that exists but cannot be read is not replaced from an empty
// list: the editor says so and does not open.
TEST_F(CustomFormTest, AnUnreadableFileIsReportedAndTheEditorDoesNotOpen)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    // One path cannot be read as a file at all; the other opens but holds 20000 bytes before its
    // first NUL.
    const Case cases[] = {
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a record too long", [](const std::string& p) { WriteBytes(p, std::string(20000, 'A') + '\0'); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir.data("Custom");
        // The first case leaves a directory behind, which has to go before the next one can put a
        // file at the same path.
        std::filesystem::remove_all(path);
        c.make(path);
        messages.clear();
        // Built directly and never shown: loading happens in the constructor, and without a window
        // no bank form is needed.
        TCustomForm f(nullptr, GroupTable{});
        EXPECT_FALSE(f.Loaded()) << c.what;
        ASSERT_GE(messages.count(), 1u) << c.what;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.what;
        // Only the first line is compared, so what follows it may differ with the cause. value(0)
        // gives an empty string for a message without lines, where an index would be out of range.
        EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("請求先マスタデータを読み込めません")) << c.what;
    }
}

// A write that fails keeps the edits, the change state and the saved row
// count; the old file stays whole. A file that cannot be read again at
// Cancel keeps the edits as changes.
TEST_F(CustomFormTest, FailedWritesAndReadsKeepTheEdits)
{
    writeMaster({customer(1)});
    const std::string before = ReadBytes(dir.data("Custom"));
    open();
    click(form->NextBitBtn);
    retype(form->AccountNameEdit, QStringLiteral("ｽｽﾞｷ"));
    retype(form->BankCodeEdit, QStringLiteral("0005"));
    retype(form->ShitenCodeEdit, QStringLiteral("123"));
    focusField(form->ShubetsuComboBox);
    key(Qt::Key_Down);
    retype(form->AccountEdit, QStringLiteral("7654321"));
    ASSERT_EQ(rows(), 2);
    {
        // The limit lasts for this block only. One customer already takes more than 16 bytes, so
        // the write breaks off, while the later registration runs without a limit.
        FileSizeLimitGuard limit(16);
        messages.queueAnswer(true);
        click(form->RegistBitBtn);
    }
    // The question, answered with yes, and then the error.
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("請求先マスタデータを登録できませんでした"));
    EXPECT_EQ(ReadBytes(dir.data("Custom")), before);
    EXPECT_TRUE(form->Modified());
    // Still 2, the heading and the one customer in the file, although the grid holds two customers
    // by now. Counting the unsaved row would make it look registered.
    EXPECT_EQ(form->SavedRowCount(), 2);

    // The file becomes unreadable: Cancel says so and keeps everything.
    std::filesystem::remove(dir.data("Custom"));
    // A directory in place of the file makes the read fail without depending on access rights.
    std::filesystem::create_directory(dir.data("Custom"));
    messages.clear();
    messages.queueAnswer(true);
    click(form->CancelBitBtn);
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("請求先マスタデータを読み込めません"));
    EXPECT_TRUE(form->Modified());
    // The grid may be replaced only after a successful read; clearing it first would lose the
    // second customer here.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(grid().Cell(ufAccount, 2), "7654321");

    // Once the file can be written, the same edits are registered.
    std::filesystem::remove(dir.data("Custom"));
    // The original bytes come back with one customer, so the second one read at the end can only
    // come from the edits that were kept.
    WriteBytes(dir.data("Custom"), before);
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    EXPECT_FALSE(form->Modified());
    ASSERT_EQ(readMaster().size(), 2u);
    EXPECT_EQ(readMaster()[1].Account, "7654321");
}

// The sort works on the list, so the record being edited is committed first
// (names normalised, its bank learned) and the empty entry row dropped.
TEST_F(CustomFormTest, TheSortCommitsTheRecordBeingEditedFirst)
{
    writeMaster({customer(1), customer(2)});
    open();
    // The first Next goes to row 2 and the second appends row 3. Prior then drops the empty row,
    // and the same is done once more before the editing starts.
    click(form->NextBitBtn);
    click(form->NextBitBtn);
    ASSERT_EQ(rows(), 3);
    click(form->PriorBitBtn);
    ASSERT_EQ(rows(), 2);
    click(form->NextBitBtn);
    ASSERT_EQ(rows(), 3); // the row for a new entry, empty
    click(form->PriorBitBtn);
    retype(form->BankEdit, QStringLiteral("ｱｵｿﾞﾗ"));
    focusField(form->AccountNameEdit);
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    // No Enter follows, so this name is not yet in the record when the sort button is clicked.
    type(QStringLiteral("ﾀﾛｰ")); // still being typed when the sort opens
    // If the dialog never opened, the checks in the script would not run and nothing would fail;
    // the flag turns that into a failure.
    bool shown = false;
    // Set up before the click, because the click returns only after the modal dialog has closed.
    // For the same reason the script has to end by pressing Stop.
    kelbrin::testing::ModalScript modal1([&](QWidget*) {
        auto* sort = qobject_cast<TSortForm*>(QApplication::activeModalWidget());
        ASSERT_NE(sort, nullptr);
        shown = true;
        EXPECT_EQ(grid().Cell(ufAccountName, 2), sj(QStringLiteral("ﾀﾛ-")));
        EXPECT_EQ(grid().Cell(ufBank, 2), sj(QStringLiteral("ｱｵｿﾞﾗ")));
        QTest::mouseClick(sort->StopBitBtn, Qt::LeftButton);
    });
    click(form->SortBitBtn);
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows(), 2);
    // The bank name typed on row 2 must also have reached the bank form's own list, which the
    // editor shares through the pointer it was given.
    const TStrColGrid& table = bank->BankCodeStrColGrid->model();
    EXPECT_EQ(BankCodeEntryAt(table, 1).Bank, sj(QStringLiteral("ｱｵｿﾞﾗ")));
}

// A branch code typed and not left, then 次 by its mnemonic (or 登録 by
// its): the record is left with its new bank, which the bank code table
// learns.
TEST_F(CustomFormTest, ABranchCodeTypedJustBeforeACommandByItsMnemonicIsLearnt)
{
    for (const Qt::Key mnemonic : {Qt::Key_N, Qt::Key_R}) {
        SCOPED_TRACE(mnemonic == Qt::Key_N ? "次" : "登録");
        writeMaster({customer(1)});
        // A table that has not learnt it yet.
        bank.reset();
        WriteBytes(dir.data("BankCode"), std::string());
        open();
        focusField(form->ShitenCodeEdit);
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("777"));
        if (mnemonic == Qt::Key_R)
            messages.queueAnswer(false);
        QTest::keyClick(focused(), mnemonic, Qt::AltModifier);
        const TStrColGrid& table = bank->BankCodeStrColGrid->model();
        const BankCodeEntry learnt = BankCodeEntryAt(table, table.RowCount() - 1);
        EXPECT_EQ(learnt.Bank, customer(1).Bank);
        EXPECT_EQ(learnt.BankCode, customer(1).BankCode);
        EXPECT_EQ(learnt.Shiten, customer(1).Shiten);
        EXPECT_EQ(learnt.ShitenCode, "777");
        form.reset();
    }
}

TEST_F(CustomFormTest, TheBankListFillsTheFourBankFields)
{
    // One entry takes four lines, each ended by CR LF: bank name, bank code, branch name and
    // branch code. A NUL closes the text.
    WriteBytes(dir.data("BankCode"), sj(QStringLiteral("ﾘｿﾅ\r\n0010\r\nｵｵｻｶ\r\n101\r\n")) + '\0');
    writeMaster({customer(1)});
    open();
    // The editor opens the very form it was constructed with, so the script can use its buttons
    // directly. With a single entry in the list, Select can take no other.
    kelbrin::testing::ModalScript modal2([&](QWidget*) {
        ASSERT_EQ(QApplication::activeModalWidget(), bank.get());
        QTest::mouseClick(bank->SelectBitBtn, Qt::LeftButton);
    });
    click(form->BankCodeBitBtn);
    EXPECT_EQ(grid().Cell(ufBank, 1), sj(QStringLiteral("ﾘｿﾅ")));
    EXPECT_EQ(grid().Cell(ufBankCode, 1), "0010");
    EXPECT_EQ(grid().Cell(ufShiten, 1), sj(QStringLiteral("ｵｵｻｶ")));
    EXPECT_EQ(grid().Cell(ufShitenCode, 1), "101");
    EXPECT_TRUE(form->Modified());
    // The form is asked for its own focus child, which holds even if the window has not become
    // active again after the dialog. It is the account type, the field after the four just filled.
    EXPECT_EQ(form->focusWidget(), form->ShubetsuComboBox);
}

TEST_F(CustomFormTest, ANewUserFindsTheCustomersBankByNameInTheShippedTable)
{
    // The real table is copied into the test's directory before open(), so the codes expected
    // below come from it and not from made-up data.
    WriteBytes(dir.data("BankCode"), ReadBytes(KELBRIN_NATIONAL_BANK_TABLE));
    writeMaster({customer(1)});
    open();
    // The dialog is a window of its own and has to be active before keys reach it. One Tab leads
    // from the list to the search field. Hiragana typed there finds the half-width name, and Enter
    // alone takes the match: the fields are filled without a click on Select.
    kelbrin::testing::ModalScript modal3([&](QWidget*) {
        ASSERT_EQ(QApplication::activeModalWidget(), bank.get());
        QApplication::setActiveWindow(bank.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(bank.get()));
        ASSERT_EQ(QApplication::focusWidget(), bank->BankCodeStrColGrid)
            << QApplication::focusWidget()->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), bank->SearchEdit);
        kelbrin::testing::typeText(QApplication::focusWidget(), QStringLiteral("しずおか"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    click(form->BankCodeBitBtn);
    EXPECT_EQ(grid().Cell(ufBank, 1), sj(QStringLiteral("ｼｽﾞｵｶ")));
    EXPECT_EQ(grid().Cell(ufBankCode, 1), "0149");
    EXPECT_EQ(grid().Cell(ufShiten, 1), sj(QStringLiteral("ﾎﾝﾃﾝ")));
    EXPECT_EQ(grid().Cell(ufShitenCode, 1), "111");
    EXPECT_TRUE(form->Modified());
}

// ---------------------------------------------------------------------------
// The customer's state from month to month, in the group "請求の状態"

namespace {

// The new-customer mark as the file holds it, one customer a character
// ("-" for none): "1-2".
std::string marks(const std::vector<CustomerRecord>& list)
{
    std::string out;
    for (const CustomerRecord& c : list)
        out += c.Shinki.empty() ? "-" : c.Shinki;
    return out;
}

} // namespace

// What the group shows is the current customer's, and it goes with him
// wherever his row goes: a delete, a registration.
TEST_F(CustomFormTest, TheStateShowsInItsGroupAndFollowsTheCustomer)
{
    std::vector<CustomerRecord> list = {customer(1), customer(2), customer(3)};
    list[1].Stop = "1";
    list[1].StopNote = sj(QStringLiteral("入院中（4月まで）"));
    list[1].Months = "1,4,7,10";
    list[1].Carry = "1500";
    list[1].CarryDate = "20270127";
    list[2].Shinki = "2";
    list[2].CheckCode = "2";
    list[2].CheckDate = "20270227";
    writeMaster(list);
    open();
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("その他"));
    EXPECT_FALSE(form->StopCheckBox->isChecked());
    EXPECT_EQ(form->CheckLabel->text(), QString());
    EXPECT_FALSE(form->CheckClearBitBtn->isEnabled());
    click(form->NextBitBtn);
    EXPECT_TRUE(form->StopCheckBox->isChecked());
    EXPECT_EQ(form->StopNoteEdit->text(), QStringLiteral("入院中（4月まで）"));
    EXPECT_EQ(form->MonthsEdit->text(), QStringLiteral("1,4,7,10"));
    EXPECT_EQ(form->CarryEdit->text(), QStringLiteral("1500"));
    click(form->NextBitBtn);
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("変更"));
    EXPECT_EQ(form->CheckLabel->text(), QStringLiteral("要確認: 預金取引無（2027/02/27）"));
    EXPECT_TRUE(form->CheckClearBitBtn->isEnabled());
    EXPECT_FALSE(form->StopCheckBox->isChecked());
    EXPECT_EQ(form->StopNoteEdit->text(), QString());
    EXPECT_FALSE(form->Modified());
    form->grab().save(QCoreApplication::applicationDirPath() + "/screenshots/customform-facts.png");

    // The first customer deleted: the others move up with their states.
    click(form->FirstBitBtn);
    messages.queueAnswer(true);
    click(form->DeleteBitBtn);
    EXPECT_TRUE(form->StopCheckBox->isChecked());
    EXPECT_EQ(form->CarryEdit->text(), QStringLiteral("1500"));
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    const std::vector<CustomerRecord> back = readMaster();
    ASSERT_EQ(back.size(), 2u);
    list.erase(list.begin());
    for (std::size_t i = 0; i < back.size(); ++i) {
        list[i].DataNo = "#" + std::to_string(i + 1);
        EXPECT_EQ(back[i], list[i]) << i;
    }
}

// 新規 from the first letter typed into a row for a new customer; 変更 for an
// existing customer whose bank code, branch code, account type or account
// number changes, however it changes (typed, the bank list); a name alone
// changes nothing, and a new customer stays new.
TEST_F(CustomFormTest, ANewCustomerIsNewAndAChangedAccountIsChanged)
{
    WriteBytes(dir.data("BankCode"), sj(QStringLiteral("ﾘｿﾅ\r\n0010\r\nｵｵｻｶ\r\n101\r\n")) + '\0');
    std::vector<CustomerRecord> list = {customer(1), customer(2), customer(3), customer(4), customer(5)};
    list[4].Shinki = "1";
    writeMaster(list);
    open();
    // 1: its depositor and bank names retyped: still その他.
    retype(form->AccountNameEdit, QStringLiteral("ｽｽﾞｷ"));
    retype(form->BankEdit, QStringLiteral("ﾘｿﾅ"));
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("その他"));
    // 2: its account number: 変更 from the keystroke.
    click(form->NextBitBtn);
    focusField(form->AccountEdit);
    QTest::keyClick(form->AccountEdit, Qt::Key_End);
    QTest::keyClick(form->AccountEdit, Qt::Key_Backspace);
    EXPECT_EQ(grid().Cell(ufShinki, 2), "2");
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("変更"));
    type(QStringLiteral("9"));
    // 3: the account type from the list.
    click(form->NextBitBtn);
    focusField(form->ShubetsuComboBox);
    key(Qt::Key_Down);
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("変更"));
    // 4: the bank list.
    click(form->NextBitBtn);
    kelbrin::testing::ModalScript pick([&](QWidget*) { QTest::mouseClick(bank->SelectBitBtn, Qt::LeftButton); });
    click(form->BankCodeBitBtn);
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("変更"));
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // 5: new, and its branch code changed: still new.
    click(form->NextBitBtn);
    retype(form->ShitenCodeEdit, QStringLiteral("123"));
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("新規"));
    // 6: a new customer from his first letter.
    click(form->NextBitBtn);
    ASSERT_EQ(rows(), 6);
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("その他"));
    focusField(form->CustomNoEdit);
    type(QStringLiteral("N"));
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("新規"));
    // Typed away again, the row is the empty entry row once more.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(grid().IsRowEmpty(6));
    EXPECT_FALSE(form->NextBitBtn->isEnabled());
    for (const auto& [field, text] :
         std::initializer_list<std::pair<QWidget*, QString>>{{form->AccountNameEdit, QStringLiteral("ｼﾝｷ")},
                                                             {form->BankCodeEdit, QStringLiteral("0001")},
                                                             {form->ShitenCodeEdit, QStringLiteral("001")},
                                                             {form->AccountEdit, QStringLiteral("7777777")}})
        retype(field, text);
    focusField(form->ShubetsuComboBox);
    key(Qt::Key_Down);
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(marks(readMaster()), "-22211");

    // The mark can be set by hand in the group.
    click(form->FirstBitBtn);
    form->ShinkiComboBox->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Up);
    EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("変更"));
    EXPECT_EQ(grid().Cell(ufShinki, 1), "2");
    key(Qt::Key_Down);
    EXPECT_EQ(grid().Cell(ufShinki, 1), "");
    EXPECT_FALSE(form->Modified());
}

// The clerk clears the 要確認 mark once the account is checked, stops a
// customer with a note, gives him billing months and takes a carried amount
// back; all of it is registered.
TEST_F(CustomFormTest, TheClerkClearsTheCheckMarkAndStopsACustomer)
{
    std::vector<CustomerRecord> list = {customer(1)};
    list[0].CheckCode = "4";
    list[0].CheckDate = "20270227";
    list[0].Carry = "800";
    list[0].CarryDate = "20270127";
    writeMaster(list);
    open();
    EXPECT_EQ(form->CheckLabel->text(), QStringLiteral("要確認: 振替依頼書無（2027/02/27）"));
    click(form->CheckClearBitBtn);
    EXPECT_EQ(form->CheckLabel->text(), QString());
    EXPECT_FALSE(form->CheckClearBitBtn->isEnabled());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(focused(), form->CustomNoEdit);
    QTest::mouseClick(form->StopCheckBox, Qt::LeftButton, {}, QPoint(6, form->StopCheckBox->height() / 2));
    EXPECT_EQ(grid().Cell(ufStop, 1), "1");
    retype(form->StopNoteEdit, QStringLiteral("解約の申出あり"));
    retype(form->MonthsEdit, QStringLiteral("６，１２")); // full-width, as typed with the input method off
    EXPECT_EQ(form->MonthsEdit->text(), QStringLiteral("6,12"));
    retype(form->CarryEdit, QString());
    EXPECT_EQ(grid().Cell(ufCarryDate, 1), ""); // no amount, no day
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    const std::vector<CustomerRecord> back = readMaster();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].CheckCode, "");
    EXPECT_EQ(back[0].CheckDate, "");
    EXPECT_EQ(back[0].Stop, "1");
    EXPECT_EQ(back[0].StopNote, sj(QStringLiteral("解約の申出あり")));
    EXPECT_EQ(back[0].Months, "6,12");
    EXPECT_EQ(back[0].Carry, "");
    EXPECT_EQ(back[0].CarryDate, "");
}

TEST_F(CustomFormTest, BillingMonthsAndACarriedAmountAreCheckedAtRegistration)
{
    writeMaster({customer(1), customer(2)});
    struct Case {
        int column;
        const char* text;
        const char* message; // UTF-8
    };
    const Case cases[] = {
        {ufMonths, "13", "請求月は1から12の月を「,」で区切って入力してください（例: 1,4,7,10。空欄は毎月）"},
        {ufMonths, "1,,2", "請求月は1から12の月を「,」で区切って入力してください（例: 1,4,7,10。空欄は毎月）"},
        {ufCarry, "2147483648", "前月繰越は2,147,483,647円までの数字で入力してください"},
        {ufCarry, "1-0", "前月繰越は2,147,483,647円までの数字で入力してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        click(form->NextBitBtn);
        TEditEx* field = c.column == ufMonths ? form->MonthsEdit : form->CarryEdit;
        retype(field, QString::fromUtf8(c.text));
        click(form->FirstBitBtn);
        messages.clear();
        click(form->RegistBitBtn);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().kind, MessageKind::Error);
        EXPECT_EQ(messages.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(row(), 2);
        EXPECT_EQ(focused(), field);
        form->close();
        messages.queueAnswer(true);
        click(form->CancelBitBtn);
        form.reset();
    }
}

// Damaged facts are told when the editor opens; it opens all the same, and
// shows them as absent.
TEST_F(CustomFormTest, DamagedFactsAreToldAndTheEditorOpens)
{
    std::vector<CustomerRecord> list = {customer(1), customer(2)};
    list[1].Stop = "x";
    list[1].CheckDate = "20279999";
    list[1].CheckCode = "2";
    writeMaster(list);
    QString heading;
    QStringList lines;
    kelbrin::testing::ModalScript told([&](QWidget* w) {
        ASSERT_EQ(w->objectName(), QStringLiteral("MessageListDialog"));
        heading = w->findChild<QLabel*>(QStringLiteral("MessageListHeading"))->text();
        auto* list = w->findChild<QListWidget*>(QStringLiteral("MessageList"));
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("MessageListOkButton")), Qt::LeftButton);
    });
    open();
    EXPECT_EQ(heading, QStringLiteral("請求先マスタの状態に正しくない値が2件あります。その値は使わずに扱います。"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2件目（顧客番号 C2）: 要確認日「20279999」が正しくありません"),
                                  QStringLiteral("2件目（顧客番号 C2）: 停止「x」が正しくありません")}));
    click(form->NextBitBtn);
    EXPECT_FALSE(form->StopCheckBox->isChecked());
    EXPECT_EQ(form->CheckLabel->text(), QStringLiteral("要確認: 預金取引無"));
}
