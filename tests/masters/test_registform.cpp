// The company master editor driven as a clerk drives it: keys to the field
// that has the focus, clicks on its buttons, answers to its questions, and
// what ends up in Regist.dat.
#include "bank/bankcodeform.h"
#include "bank/core/bankcodetable.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/files/companycheck.h"
#include "masters/files/masterfiles.h"
#include "masters/registform.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "guards.h"
#include "testdir.h"
#include "modalscript.h"
#include "typetext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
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

std::string sj(const QString& s) { return sjis::fromUnicode(s); }

QWidget* focused() { return QApplication::focusWidget(); }

// A slot that passes every check; n makes its values its own.
CompanyRecord validSlot(int n)
{
    CompanyRecord r;
    r.IraiCode = "123456789" + std::to_string(n);
    r.IraiName = sj(QStringLiteral("ｶ)ﾃｽﾄｼﾖｳｼﾞ"));
    r.Bank = sj(QStringLiteral("ﾐﾂﾋﾞｼ"));
    r.Shiten = sj(QStringLiteral("ｼﾝｼﾞﾕｸ"));
    r.Shubetsu = sj(QStringLiteral("当座"));
    r.Account = "765432" + std::to_string(n);
    r.FileName = "FD00000" + std::to_string(n);
    r.BankCode = "0005";
    r.ShitenCode = "12" + std::to_string(n);
    return r;
}

const QString kRegisterQuestion = QStringLiteral("貴社マスタデータを登録します。いいですか？");

class RegistFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        form.reset();
        bank.reset();
    }

    void writeMaster(const CompanyMaster& m) { SaveCompanyMaster(dir.data("Regist"), m); }
    CompanyMaster readMaster() const { return LoadCompanyMaster(dir.data("Regist")); }

    // Created as the registration command creates it, then shown.
    void open()
    {
        if (!bank)
            bank = std::make_unique<TBankCodeForm>();
        form = std::make_unique<TRegistForm>(bank.get());
        ASSERT_TRUE(form->Loaded());
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TStrColGrid& grid() const { return form->RegistStrColGrid->model(); }
    int slot() const { return grid().Row(); }
    void type(const QString& text) { kelbrin::testing::typeText(focused(), text); }
    void key(Qt::Key k) { QTest::keyClick(focused(), k); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void clickSlot(int n)
    {
        const QRect r = form->RegistStrColGrid->cellRect(1, n);
        QTest::mouseClick(form->RegistStrColGrid->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(slot(), n);
    }
    // Puts the focus into a field, as a click into it does.
    void focusField(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
        ASSERT_EQ(focused(), w);
    }
    // Selects all of the focused field's text and types over it.
    void retype(QWidget* w, const QString& text)
    {
        focusField(w);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
        else
            type(text);
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TRegistForm> form;
};

} // namespace

TEST_F(RegistFormTest, OpensOnSlotOneWithFiveSlotsEvenFromAShortFile)
{
    // A file of two records still gives five slots; the editor starts unmodified.
    const std::string path = dir.data("Regist");
    CompanyMaster m;
    m[0] = validSlot(1);
    m[1] = validSlot(2);
    m[1].DefaultMark = std::string(kDefaultMark);
    const std::string five = CompanyMasterBytes(m);
    // Only the first two records.
    std::size_t cut = 0;
    for (int i = 0; i < 2; ++i)
        cut = five.find('\0', cut) + 1;
    WriteBytes(path, five.substr(0, cut));

    open();
    EXPECT_EQ(grid().RowCount(), 6);
    EXPECT_EQ(slot(), 1);
    EXPECT_EQ(form->DataNoLabel->text(), QStringLiteral("#1"));
    EXPECT_EQ(form->IraiCodeEdit->text(), QStringLiteral("1234567891"));
    EXPECT_EQ(form->ShubetsuComboBox->currentText(), QStringLiteral("当座"));
    EXPECT_FALSE(form->DefaultCheckBox->isChecked());
    EXPECT_FALSE(form->RegistBitBtn->isEnabled());
    EXPECT_FALSE(form->CancelBitBtn->isEnabled());
    EXPECT_FALSE(form->SelectBitBtn->isEnabled());
    EXPECT_FALSE(form->FirstBitBtn->isEnabled());
    EXPECT_FALSE(form->PriorBitBtn->isEnabled());
    EXPECT_TRUE(form->NextBitBtn->isEnabled());
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("変更したら、登録ボタンを押してください"));
    EXPECT_EQ(focused(), form->IraiCodeEdit);

    // Slot 2 carries the mark; an empty slot shows "FD" while its cell stays empty.
    click(form->NextBitBtn);
    EXPECT_EQ(slot(), 2);
    EXPECT_TRUE(form->DefaultCheckBox->isChecked());
    EXPECT_EQ(focused(), form->IraiCodeEdit);
    click(form->LastBitBtn);
    EXPECT_EQ(slot(), 5);
    EXPECT_EQ(form->FileEdit->text(), QStringLiteral("FD"));
    EXPECT_EQ(grid().Cell(ccFileName, 5), "");
    EXPECT_FALSE(form->NextBitBtn->isEnabled());
    EXPECT_FALSE(form->LastBitBtn->isEnabled());
    EXPECT_TRUE(form->FirstBitBtn->isEnabled());
    EXPECT_EQ(grid().Cell(0, 5), "#5");
    EXPECT_FALSE(form->Modified());

    std::filesystem::create_directories(QCoreApplication::applicationDirPath().toStdString() + "/screenshots");
    form->grab().save(QCoreApplication::applicationDirPath() + "/screenshots/registform_edit.png");
}

// A clerk fills slot 3 from the keyboard alone: Enter moves through the
// fields in their order, kana typed through the input method comes in as
// bank characters, and registering writes all five slots.
TEST_F(RegistFormTest, AFullSlotTypedWithEnterIsRegisteredIntoTheFile)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    writeMaster(m);
    open();
    click(form->NextBitBtn);
    click(form->NextBitBtn);
    ASSERT_EQ(slot(), 3);
    ASSERT_EQ(focused(), form->IraiCodeEdit);

    type(QStringLiteral("9876543210"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->IraiNameEdit);
    type(QStringLiteral("カ）サンプルショウカイ"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->BankEdit);
    type(QStringLiteral("みずほ"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->BankCodeEdit);
    type(QStringLiteral("0001"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->ShitenEdit);
    type(QStringLiteral("ﾄｳｷﾖｳｴｷﾏｴ"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->ShitenCodeEdit);
    type(QStringLiteral("123"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->ShubetsuComboBox);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->AccountEdit);
    type(QStringLiteral("1234567"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), form->FileEdit);
    QTest::keyClick(focused(), Qt::Key_End);
    type(QStringLiteral("000003"));
    key(Qt::Key_Return);
    // Enter in the last field goes on to the next slot's button.
    EXPECT_EQ(focused(), form->NextBitBtn);
    EXPECT_TRUE(form->RegistBitBtn->isEnabled());

    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, kRegisterQuestion);
    EXPECT_FALSE(form->Modified());
    EXPECT_FALSE(form->RegistBitBtn->isEnabled());

    const CompanyMaster saved = readMaster();
    EXPECT_EQ(saved[0], validSlot(1));
    const CompanyRecord& r = saved[2];
    EXPECT_EQ(r.IraiCode, "9876543210");
    EXPECT_EQ(r.IraiName, sj(QStringLiteral("ｶ)ｻﾝﾌﾟﾙｼﾖｳｶｲ")));
    EXPECT_EQ(r.Bank, sj(QStringLiteral("ﾐｽﾞﾎ")));
    EXPECT_EQ(r.BankCode, "0001");
    EXPECT_EQ(r.Shiten, sj(QStringLiteral("ﾄｳｷﾖｳｴｷﾏｴ")));
    EXPECT_EQ(r.ShitenCode, "123");
    EXPECT_EQ(r.Shubetsu, sj(QStringLiteral("当座")));
    EXPECT_EQ(r.Account, "1234567");
    EXPECT_EQ(r.FileName, "FD000003");
    EXPECT_EQ(r.DefaultMark, "");
    EXPECT_EQ(saved[1], CompanyRecord());
    // Five records, the empty ones as ten empty fields.
    EXPECT_EQ(ReadBytes(dir.data("Regist")), CompanyMasterBytes(saved));
}

// Each field check in its order, on a slot after a valid one: the failing
// slot is shown, the message is the field's and the focus is in its field.
// Nothing is written.
TEST_F(RegistFormTest, RegisteringStopsAtTheFirstFieldThatFailsOnTheSlotThatHoldsIt)
{
    struct Case {
        const char* what;
        void (*spoil)(CompanyRecord&);
        const char* message;
        const char* field;
    };
    const Case cases[] = {
        {"no requester code", [](CompanyRecord& r) { r.IraiCode.clear(); }, "依頼人ｺｰﾄﾞを入力してください",
         "IraiCodeEdit"},
        {"requester code with a letter", [](CompanyRecord& r) { r.IraiCode = "12345A"; },
         "依頼人ｺｰﾄﾞは数字で入力してください", "IraiCodeEdit"},
        {"no requester name", [](CompanyRecord& r) { r.IraiName.clear(); }, "依頼人お名前を入力してください",
         "IraiNameEdit"},
        {"requester name in kanji", [](CompanyRecord& r) { r.IraiName = sjis::fromUnicode(QStringLiteral("山田")); },
         "依頼人お名前は半角大文字（英数字・カタカナ）で入力してください", "IraiNameEdit"},
        {"bank name in lower case", [](CompanyRecord& r) { r.Bank = "abc"; },
         "銀行名は半角大文字（英数字・カタカナ）で入力してください", "BankEdit"},
        {"no bank code", [](CompanyRecord& r) { r.BankCode.clear(); }, "銀行ｺｰﾄﾞを入力してください", "BankCodeEdit"},
        {"bank code with a space", [](CompanyRecord& r) { r.BankCode = "00 5"; }, "銀行ｺｰﾄﾞは数字で入力してください",
         "BankCodeEdit"},
        {"branch name with a small kana",
         [](CompanyRecord& r) { r.Shiten = sjis::fromUnicode(QStringLiteral("ｼﾝｼﾞｭｸ")); },
         "支店名は半角大文字（英数字・カタカナ）で入力してください", "ShitenEdit"},
        {"no branch code", [](CompanyRecord& r) { r.ShitenCode.clear(); }, "支店ｺｰﾄﾞを入力してください",
         "ShitenCodeEdit"},
        {"branch code with a letter", [](CompanyRecord& r) { r.ShitenCode = "1B"; }, "支店ｺｰﾄﾞは数字で入力してください",
         "ShitenCodeEdit"},
        {"no account type", [](CompanyRecord& r) { r.Shubetsu.clear(); }, "種目を入力してください", "ShubetsuComboBox"},
        {"no account number", [](CompanyRecord& r) { r.Account.clear(); }, "口座番号を入力してください", "AccountEdit"},
        {"account number with a hyphen", [](CompanyRecord& r) { r.Account = "123-456"; },
         "口座番号は数字で入力してください", "AccountEdit"},
        {"floppy name of five characters", [](CompanyRecord& r) { r.FileName = "FD001"; },
         "ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です", "FileEdit"},
        {"floppy name with a path", [](CompanyRecord& r) { r.FileName = "../FD01"; },
         "ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です", "FileEdit"},
        {"floppy name with a colon", [](CompanyRecord& r) { r.FileName = "FD:0001"; },
         "ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です", "FileEdit"},
        // The name check comes before the bank code check: the order is the
        // order of the table, not of the fields on the screen.
        {"bad name and no bank code", [](CompanyRecord& r) { r.Bank = "abc", r.BankCode.clear(); },
         "銀行名は半角大文字（英数字・カタカナ）で入力してください", "BankEdit"},
    };
    for (const Case& c : cases) {
        CompanyMaster m;
        m[0] = validSlot(1);
        m[3] = validSlot(4);
        c.spoil(m[3]);
        writeMaster(m);
        const std::string before = ReadBytes(dir.data("Regist"));
        messages.clear();
        open();
        // Some change on slot 1, so that registering is possible.
        retype(form->AccountEdit, QStringLiteral("7654319"));
        click(form->NextBitBtn);
        ASSERT_TRUE(form->RegistBitBtn->isEnabled()) << c.what;

        click(form->RegistBitBtn);
        ASSERT_EQ(messages.count(), 1u) << c.what;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.what;
        EXPECT_EQ(messages.last().text, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(slot(), 4) << c.what;
        EXPECT_EQ(form->DataNoLabel->text(), QStringLiteral("#4")) << c.what;
        ASSERT_NE(focused(), nullptr) << c.what;
        EXPECT_EQ(focused()->objectName(), QString::fromLatin1(c.field)) << c.what;
        EXPECT_EQ(ReadBytes(dir.data("Regist")), before) << c.what;
        EXPECT_TRUE(form->Modified()) << c.what;
        form.reset();
    }
}

TEST_F(RegistFormTest, EmptySlotsAreSkippedAndNamesLoseTheirLongVowelMarks)
{
    CompanyMaster m;
    m[1] = validSlot(2);
    m[1].IraiName = sj(QStringLiteral("ｶ)ｻｰﾋﾞｽ"));
    m[1].Bank.clear(); // bank and branch names may be empty
    m[1].Shiten.clear();
    m[4] = validSlot(5);
    m[4].Bank = sj(QStringLiteral("ｾﾌﾞﾝ ｾﾝﾀｰ"));
    writeMaster(m);
    open();
    retype(form->AccountEdit, QStringLiteral("1111111"));
    key(Qt::Key_Return);
    // Slot 1 is empty again: as the file holds it, no change.
    retype(form->AccountEdit, QString());
    key(Qt::Key_Return);
    EXPECT_FALSE(form->RegistBitBtn->isEnabled());
    clickSlot(2);
    retype(form->AccountEdit, QStringLiteral("7654320"));
    key(Qt::Key_Return);
    ASSERT_TRUE(form->RegistBitBtn->isEnabled());
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    ASSERT_EQ(messages.count(), 1u) << messages.last().text.toStdString();
    EXPECT_EQ(messages.last().text, kRegisterQuestion);
    const CompanyMaster saved = readMaster();
    EXPECT_EQ(saved[0], CompanyRecord());
    EXPECT_EQ(saved[1].IraiName, sj(QStringLiteral("ｶ)ｻ-ﾋﾞｽ")));
    EXPECT_EQ(saved[1].Bank, "");
    EXPECT_EQ(saved[1].Account, "7654320");
    EXPECT_EQ(saved[4].Bank, sj(QStringLiteral("ｾﾌﾞﾝ ｾﾝﾀ-")));
}

TEST_F(RegistFormTest, RegisteringFiveEmptySlotsWritesFiveEmptyRecordsAfterTheQuestion)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    writeMaster(m);
    open();
    messages.queueAnswer(true);
    click(form->DeleteBitBtn);
    EXPECT_EQ(messages.last().text, QStringLiteral("選択している貴社データを削除します。いいですか？"));
    EXPECT_EQ(form->IraiCodeEdit->text(), "");
    EXPECT_EQ(form->FileEdit->text(), QStringLiteral("FD"));
    EXPECT_EQ(grid().RowCount(), 6);
    messages.clear();
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, kRegisterQuestion);
    EXPECT_EQ(ReadBytes(dir.data("Regist")), CompanyMasterBytes(CompanyMaster()));
    EXPECT_EQ(ReadBytes(dir.data("Regist")).size(), 5u * 21u);
}

// "FD" typed back into the floppy name field of an empty slot makes the slot
// used; a slot whose field was never touched keeps an empty cell.
TEST_F(RegistFormTest, AnFdTypedIntoAnEmptySlotMakesItUsed)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    writeMaster(m);
    open();
    retype(form->AccountEdit, QStringLiteral("7654319")); // a change, so that registering is possible
    click(form->NextBitBtn);
    focusField(form->FileEdit);
    QTest::keyClick(focused(), Qt::Key_End);
    type(QStringLiteral("1"));
    QTest::keyClick(focused(), Qt::Key_Backspace);
    key(Qt::Key_Return);
    EXPECT_EQ(grid().Cell(ccFileName, 2), "FD");
    // Slot 3: the field shows "FD", the cell stays empty.
    click(form->NextBitBtn);
    EXPECT_EQ(grid().Cell(ccFileName, 3), "");
    messages.clear();
    click(form->RegistBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("依頼人ｺｰﾄﾞを入力してください"));
    EXPECT_EQ(slot(), 2);
    EXPECT_EQ(focused(), form->IraiCodeEdit);
}

TEST_F(RegistFormTest, ThePreferredMarkMovesAndCanBeRemoved)
{
    CompanyMaster m;
    for (int i = 0; i < 5; ++i)
        m[i] = validSlot(i + 1);
    m[3].DefaultMark = std::string(kDefaultMark);
    writeMaster(m);
    open();
    clickSlot(2);
    QTest::mouseClick(form->DefaultCheckBox, Qt::LeftButton, {}, QPoint(6, form->DefaultCheckBox->height() / 2));
    EXPECT_TRUE(form->DefaultCheckBox->isChecked());
    EXPECT_EQ(grid().Cell(ccDefaultMark, 2), std::string(kDefaultMark));
    EXPECT_EQ(grid().Cell(ccDefaultMark, 4), "");
    EXPECT_TRUE(form->RegistBitBtn->isEnabled());
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    CompanyMaster saved = readMaster();
    EXPECT_EQ(saved[1].DefaultMark, std::string(kDefaultMark));
    EXPECT_EQ(saved[3].DefaultMark, "");
    // The box is no tab stop, but Enter on it toggles it: unmarked, no slot
    // carries the mark and a new set takes slot #1.
    form->DefaultCheckBox->setFocus();
    key(Qt::Key_Return);
    EXPECT_FALSE(form->DefaultCheckBox->isChecked());
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    saved = readMaster();
    for (const CompanyRecord& r : saved)
        EXPECT_EQ(r.DefaultMark, "");
    EXPECT_EQ(ChooseCompanyRecord(ReadCompanyRecords(dir.data("Regist"))), saved[0]);
}

TEST_F(RegistFormTest, CancelReadsTheFileAgainAndDeleteEmptiesOnlyTheSlot)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    m[1] = validSlot(2);
    m[2] = validSlot(3);
    writeMaster(m);
    open();
    clickSlot(2);
    messages.queueAnswer(false);
    click(form->DeleteBitBtn);
    EXPECT_EQ(grid().Cell(ccIraiCode, 2), "1234567892"); // No: nothing happens
    messages.queueAnswer(true);
    click(form->DeleteBitBtn);
    EXPECT_TRUE(grid().IsRowEmpty(2));
    EXPECT_EQ(grid().Cell(ccIraiCode, 3), "1234567893"); // the other slots stay
    EXPECT_TRUE(form->Modified());

    // Closing asks for register or cancel and keeps the window open.
    messages.clear();
    click(form->CloseBitBtn);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("貴社マスタデータが変更されています。登録か取消の操作をしてください"));
    EXPECT_TRUE(form->isVisible());

    messages.clear();
    messages.queueAnswer(false);
    click(form->CancelBitBtn);
    EXPECT_EQ(messages.last().text, QStringLiteral("入力した貴社マスタデータを全て取消します。いいですか？"));
    EXPECT_TRUE(form->Modified());
    messages.queueAnswer(true);
    click(form->CancelBitBtn);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->IraiCodeEdit->text(), QStringLiteral("1234567892"));
    messages.clear();
    click(form->CloseBitBtn);
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(readMaster(), m);
}

// A field typed into counts as a change at once, left or not, and closing
// asks for 登録 or 取消; typed and erased again, it is no change.
TEST_F(RegistFormTest, AFieldTypedIntoCountsAsAChangeUntilItIsErasedAgain)
{
    open();
    type(QStringLiteral("12"));
    ASSERT_EQ(focused(), form->IraiCodeEdit);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(form->RegistBitBtn->isEnabled());
    form->close();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_TRUE(form->isVisible());

    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_FALSE(form->Modified());
    EXPECT_FALSE(form->RegistBitBtn->isEnabled());
    messages.clear();
    form->close();
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(form->isVisible());
}

// A Regist.dat that exists but cannot be read is not replaced by five empty
// slots: the editor says so and does not open.
TEST_F(RegistFormTest, AnUnreadableFileIsReportedAndTheEditorDoesNotOpen)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a record too long", [](const std::string& p) { WriteBytes(p, std::string(20000, 'A') + '\0'); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir.data("Regist");
        std::filesystem::remove_all(path);
        c.make(path);
        messages.clear();
        TRegistForm f(nullptr);
        EXPECT_FALSE(f.Loaded()) << c.what;
        ASSERT_GE(messages.count(), 1u) << c.what;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.what;
        EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("貴社マスタデータを読み込めません")) << c.what;
    }
}

// A write that fails keeps every edit and the change state: the user can
// try again, and the old file stays whole.
TEST_F(RegistFormTest, AFailedWriteIsReportedAndTheChangesStay)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    writeMaster(m);
    const std::string before = ReadBytes(dir.data("Regist"));
    open();
    retype(form->AccountEdit, QStringLiteral("1111111"));
    key(Qt::Key_Return);
    {
        FileSizeLimitGuard limit(16);
        messages.queueAnswer(true);
        click(form->RegistBitBtn);
    }
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("貴社マスタデータを登録できませんでした"));
    EXPECT_EQ(ReadBytes(dir.data("Regist")), before);
    EXPECT_TRUE(form->Modified());
    EXPECT_TRUE(form->RegistBitBtn->isEnabled());
    EXPECT_EQ(grid().Cell(ccAccount, 1), "1111111");

    // Once the disk takes it, the same edits are registered.
    messages.queueAnswer(true);
    click(form->RegistBitBtn);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(readMaster()[0].Account, "1111111");
}

// Select mode: the slot holding the set's data is current; nothing can be
// edited, whatever slot the user moves to.
TEST_F(RegistFormTest, SelectModePreselectsTheSlotOfTheSetAndLocksEditing)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    m[1] = validSlot(2);
    m[2] = validSlot(3);
    m[2].FileName.clear();
    writeMaster(m);

    struct Case {
        const char* what;
        CompanyRecord current;
        int slot;
    };
    CompanyRecord third = validSlot(3);
    third.FileName = "FD";
    CompanyRecord otherName = validSlot(2);
    otherName.Bank = sj(QStringLiteral("ﾐﾂﾋﾞｼ "));
    const Case cases[] = {
        {"slot 2 exactly", validSlot(2), 2},
        {"no floppy name in the slot, FD in the set", third, 3},
        {"a trailing space differs", otherName, 1},
        {"nothing matches", validSlot(9), 1},
        // An empty set is the content of the first empty slot.
        {"an empty set", CompanyRecord(), 4},
    };
    for (const Case& c : cases) {
        TRegistForm f(nullptr);
        f.SetSelectMode(c.current);
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.RegistStrColGrid->model().Row(), c.slot) << c.what;
        EXPECT_TRUE(f.SelectBitBtn->isEnabled()) << c.what;
        EXPECT_FALSE(f.RegistBitBtn->isEnabled()) << c.what;
        EXPECT_FALSE(f.CancelBitBtn->isEnabled()) << c.what;
        EXPECT_FALSE(f.DeleteBitBtn->isEnabled()) << c.what;
        EXPECT_FALSE(f.DataPanel->isEnabled()) << c.what;
        EXPECT_FALSE(f.IraiCodeEdit->isEnabled()) << c.what;
        EXPECT_EQ(f.StatusPanel->text(), QStringLiteral("変更したい貴社データを選択して、選択ボタンを押してください"))
            << c.what;
        // Moving leaves the fields locked and the focus where it was.
        QTest::mouseClick(f.LastBitBtn, Qt::LeftButton);
        EXPECT_EQ(f.RegistStrColGrid->model().Row(), 5) << c.what;
        EXPECT_FALSE(f.IraiCodeEdit->isEnabled()) << c.what;
        EXPECT_FALSE(f.RegistBitBtn->isEnabled()) << c.what;
        EXPECT_NE(focused(), f.IraiCodeEdit) << c.what;
        if (c.slot == 3) {
            std::filesystem::create_directories(QCoreApplication::applicationDirPath().toStdString() + "/screenshots");
            f.grab().save(QCoreApplication::applicationDirPath() + "/screenshots/registform_select.png");
        }
    }
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_EQ(readMaster(), m);
}

TEST_F(RegistFormTest, SelectClosesWithOkAndShowsTheChosenSlotAsTheFieldsDo)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    m[1] = validSlot(2);
    m[1].FileName.clear();
    writeMaster(m);
    TRegistForm f(nullptr);
    f.SetSelectMode(validSlot(1));
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.NextBitBtn, Qt::LeftButton);
    QTest::mouseClick(f.SelectBitBtn, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrOk);
    CompanyRecord expected = validSlot(2);
    expected.FileName = "FD";
    EXPECT_EQ(f.ShownRecord(), expected);
}

namespace {

BankCodeEntry bankEntry(const QString& bank, const char* code, const QString& shiten, const char* shitenCode)
{
    return {sj(bank), code, sj(shiten), shitenCode};
}

} // namespace

// "一覧" shows the bank code dialog; the chosen row fills the four bank
// fields of the slot, counts as a change and puts the focus on the account
// type.
TEST_F(RegistFormTest, TheBankListFillsTheFourBankFields)
{
    std::string table;
    for (const BankCodeEntry& e : {bankEntry(QStringLiteral("ﾐｽﾞﾎ"), "0001", QStringLiteral("ﾄｳｷﾖｳ"), "001"),
                                   bankEntry(QStringLiteral("ﾘｿﾅ"), "0010", QStringLiteral("ｵｵｻｶ"), "101")})
        table += e.Bank + "\r\n" + e.BankCode + "\r\n" + e.Shiten + "\r\n" + e.ShitenCode + "\r\n" + '\0';
    WriteBytes(dir.data("BankCode"), table);
    CompanyMaster m;
    m[0] = validSlot(1);
    writeMaster(m);
    open();
    bool shown = false;
    kelbrin::testing::ModalScript modal1([&](QWidget*) {
        // The dialog is modal now; the user searches by name and confirms.
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_EQ(w, bank.get());
        shown = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        bank->SearchEdit->setFocus();
        kelbrin::testing::typeText(bank->SearchEdit, QStringLiteral("ﾘｿ"));
        QTest::keyClick(bank->SearchEdit, Qt::Key_Return);
    });
    click(form->BankCodeBitBtn);
    ASSERT_TRUE(shown);
    EXPECT_EQ(form->BankEdit->text(), QStringLiteral("ﾘｿﾅ"));
    EXPECT_EQ(form->BankCodeEdit->text(), QStringLiteral("0010"));
    EXPECT_EQ(form->ShitenEdit->text(), QStringLiteral("ｵｵｻｶ"));
    EXPECT_EQ(form->ShitenCodeEdit->text(), QStringLiteral("101"));
    EXPECT_EQ(grid().Cell(ccBankCode, 1), "0010");
    EXPECT_EQ(grid().Cell(ccShitenCode, 1), "101");
    EXPECT_TRUE(form->Modified());
    // The editor's focus, which it has again once it is active again.
    EXPECT_EQ(form->focusWidget(), form->ShubetsuComboBox);

    // Cancelled in the dialog: nothing changes.
    kelbrin::testing::ModalScript modal2([&](QWidget*) {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_EQ(w, bank.get());
        QTest::mouseClick(bank->CancelBitBtn, Qt::LeftButton);
    });
    click(form->BankCodeBitBtn);
    EXPECT_EQ(form->BankCodeEdit->text(), QStringLiteral("0010"));
}

// A bank combination typed into a slot is learned when the slot is left or
// registered, even when the edits are then cancelled, and only when it is
// complete and valid; the table is written at the end of the program.
TEST_F(RegistFormTest, ABankTypedIntoASlotIsLearnedByTheTable)
{
    CompanyMaster m;
    m[0] = validSlot(1);
    m[1] = validSlot(2);
    writeMaster(m);
    open();
    ASSERT_EQ(bank->Table().Changed(), false);
    retype(form->BankEdit, QStringLiteral("ｱｵｿﾞﾗ"));
    retype(form->BankCodeEdit, QStringLiteral("0398"));
    key(Qt::Key_Return);
    // Leaving the slot teaches the table.
    click(form->NextBitBtn);
    const TStrColGrid& table = bank->BankCodeStrColGrid->model();
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(BankCodeEntryAt(table, 1), bankEntry(QStringLiteral("ｱｵｿﾞﾗ"), "0398", QStringLiteral("ｼﾝｼﾞﾕｸ"), "121"));

    // A combination without a branch name is not learned; registering runs
    // the learning step too.
    retype(form->ShitenEdit, QString());
    retype(form->ShitenCodeEdit, QStringLiteral("555"));
    messages.queueAnswer(false);
    click(form->RegistBitBtn);
    EXPECT_EQ(messages.last().text, kRegisterQuestion);
    EXPECT_EQ(table.RowCount(), 2);

    // A complete one is, although the edits are then cancelled.
    retype(form->ShitenEdit, QStringLiteral("ﾎﾝﾃﾝ"));
    key(Qt::Key_Return);
    messages.queueAnswer(false);
    click(form->RegistBitBtn);
    messages.queueAnswer(true);
    click(form->CancelBitBtn);
    EXPECT_EQ(form->ShitenEdit->text(), QStringLiteral("ｼﾝｼﾞﾕｸ"));
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_EQ(BankCodeEntryAt(table, 2), bankEntry(QStringLiteral("ﾐﾂﾋﾞｼ"), "0005", QStringLiteral("ﾎﾝﾃﾝ"), "555"));
    // The same combination again adds nothing.
    retype(form->ShitenEdit, QStringLiteral("ﾎﾝﾃﾝ"));
    retype(form->ShitenCodeEdit, QStringLiteral("555"));
    click(form->PriorBitBtn);
    EXPECT_EQ(table.RowCount(), 3);

    form.reset();
    bank->FormDestroy();
    EXPECT_EQ(ReadBytes(dir.data("BankCode")), sj(QStringLiteral("ｱｵｿﾞﾗ\r\n0398\r\nｼﾝｼﾞﾕｸ\r\n121\r\n")) + '\0' +
                                                   sj(QStringLiteral("ﾐﾂﾋﾞｼ\r\n0005\r\nﾎﾝﾃﾝ\r\n555\r\n")) + '\0');
}
