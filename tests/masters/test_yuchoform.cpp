// The customer editor's "ゆうちょ" button: a Japan Post Bank account typed as
// 記号 and 番号 into the dialog, keys to the field that has the focus, fills
// the record as a choice from the bank list does; a refusal is told, keeps
// what was typed and fills nothing. And the whole way from the dialog to a
// request file a bank takes.
#include "bank/bankcodeform.h"
#include "bank/core/requestfile.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "masters/yuchoform.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "tests/bank/core/bankrecordcheck.h"
#include "workspace/set/extraction.h"
#include "workspace/set/outputcheck.h"
#include "workspace/set/transferdataset.h"
#include "modalscript.h"
#include "samplecompany.h"
#include "testdir.h"
#include "typetext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::ModalScript;

namespace {

// Records and files hold Shift-JIS bytes while the widgets hold Unicode, so expected cell values
// go through here and expected widget texts do not.
std::string sj(const QString& s) { return sjis::fromUnicode(s); }

// Keys sent to this widget go where a user's would, so a wrong tab order or a lost focus makes the
// test fail. It is null when no widget of the program has the focus.
QWidget* focused() { return QApplication::focusWidget(); }

void savePicture(QWidget* w, const char* name)
{
    w->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
}

// Holds one editor over a program folder of its own. A test calls open() once, after placing any
// file the editor needs, then works through inDialog() and compares bankPart() before and after.
class YuchoFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The editor was given a raw pointer to the bank list, so it has to go first. The order of
        // the members below gives the same sequence.
        form.reset();
        bank.reset();
    }

    // The editor over a master of one customer at another bank, or an empty one.
    void open(bool withCustomer = true)
    {
        // Without a customer no master is written at all, so the editor starts on a folder that
        // lacks the file.
        if (withCustomer) {
            CustomerRecord r;
            r.CustomNo = "C1";
            r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
            r.Shubetsu = sj(QStringLiteral("当座"));
            r.Account = "7777777";
            r.Seikyuu = "1000";
            r.Bank = sj(QStringLiteral("ﾐｽﾞﾎ"));
            r.BankCode = "0001";
            r.Shiten = sj(QStringLiteral("ﾄｳｷﾖｳ"));
            r.ShitenCode = "001";
            r.Group[0] = "1";
            // The master has to be on disk before the editor is built, as the editor loads it from
            // there.
            SaveCustomerMaster(dir.data("Custom"), {r});
        }
        bank = std::make_unique<TBankCodeForm>();
        form = std::make_unique<TCustomForm>(bank.get(), GroupTable{});
        ASSERT_TRUE(form->Loaded());
        form->show();
        // QApplication::focusWidget() gives a widget only while its window is active, so the tests
        // that type keys depend on this wait. The dialog gets the same treatment in inDialog().
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TStrColGrid& grid() const { return form->Grid(); }

    // The four bank fields, type and account of the current row.
    std::vector<std::string> bankPart() const
    {
        const int r = grid().Row();
        std::vector<std::string> v;
        // The order of this list is the order of each expected vector, kMizuho included: bank name
        // and code, branch name and code, type, account.
        for (int c : {ufBank, ufBankCode, ufShiten, ufShitenCode, ufShubetsu, ufAccount})
            v.push_back(grid().Cell(c, r));
        return v;
    }

    // "ゆうちょ", then `steps` on the dialog, which has the focus in 記号.
    void inDialog(const std::function<void(TYuchoForm*)>& steps)
    {
        // Set up before the click below, which returns once the dialog has closed. The steps
        // passed in must therefore end by closing it, with OK, Enter, Esc or Cancel.
        ModalScript script([&](QWidget* w) {
            auto* d = qobject_cast<TYuchoForm*>(w);
            ASSERT_NE(d, nullptr);
            QApplication::setActiveWindow(d);
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            ASSERT_EQ(focused(), d->KigouEdit);
            steps(d);
        });
        QTest::mouseClick(form->YuchoBitBtn, Qt::LeftButton);
    }
    // Types 記号, Tab, 番号 into the fields as they take the focus.
    static void typeAccount(TYuchoForm* d, const QString& kigou, const QString& bangou)
    {
        // The text goes to the focused field rather than to KigouEdit by name, so Tab leading from
        // 記号 to 番号 is tested along with the typing.
        kelbrin::testing::typeText(focused(), kigou);
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), d->BangouEdit);
        kelbrin::testing::typeText(focused(), bangou);
    }

    // Members are destroyed in reverse order, so the folder and the scripted messages outlive the
    // two forms that use them.
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TCustomForm> form;
};

const std::vector<std::string> kMizuho = {sj(QStringLiteral("ﾐｽﾞﾎ")), "0001",   sj(QStringLiteral("ﾄｳｷﾖｳ")), "001",
                                          sj(QStringLiteral("当座")), "7777777"};

} // namespace

TEST_F(YuchoFormTest, TheButtonSitsBesideTheBankListInsideTheInputArea)
{
    open();
    savePicture(form.get(), "customform-yucho.png");
    const QRect list = form->BankCodeBitBtn->geometry();
    const QRect yucho = form->YuchoBitBtn->geometry();
    EXPECT_EQ(yucho.top(), list.top());
    EXPECT_GT(yucho.left(), list.right());
    EXPECT_TRUE(form->YuchoBitBtn->parentWidget()->rect().contains(yucho));
    // The whole caption is shown.
    EXPECT_GE(yucho.width(), form->YuchoBitBtn->sizeHint().width());
    // Its mnemonic J is the only one: Alt+J reaches it.
    std::map<QChar, QString> mnemonics;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        const qsizetype at = b->text().indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= b->text().size())
            continue;
        const QChar key = b->text().at(at + 1).toUpper();
        EXPECT_FALSE(mnemonics.contains(key)) << b->text().toStdString() << " and " << mnemonics[key].toStdString();
        mnemonics[key] = b->text();
    }
    EXPECT_EQ(mnemonics[QLatin1Char('J')], QStringLiteral("ゆうちょ(&J)…"));
    bool opened = false;
    {
        ModalScript script([&](QWidget* w) {
            auto* d = qobject_cast<TYuchoForm*>(w);
            ASSERT_NE(d, nullptr);
            opened = true;
            QApplication::setActiveWindow(d);
            ASSERT_TRUE(QTest::qWaitForWindowActive(d));
            QTest::keyClick(focused(), Qt::Key_Escape); // Esc is キャンセル
        });
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), Qt::Key_J, Qt::AltModifier);
    }
    EXPECT_TRUE(opened);
    EXPECT_FALSE(form->Modified());
}

// A user types 記号 10130 and 番号 12345671 and gets ﾕｳﾁﾖ 9900 / ｾﾞﾛｲﾁﾊﾁ 018
// / 普通 / 1234567, without a question (the check digit agrees); registered
// and extracted, the request file's record is one the bank takes.
TEST_F(YuchoFormTest, TheAccountFromTheDebitFormReachesARequestFileTheBankTakes)
{
    WriteBytes(dir.data("BankCode"), ReadBytes(KELBRIN_NATIONAL_BANK_TABLE));
    open();
    ASSERT_FALSE(form->Modified());
    inDialog([&](TYuchoForm* d) {
        typeAccount(d, QStringLiteral("10130"), QStringLiteral("12345671"));
        savePicture(d, "yuchoform.png");
        QTest::keyClick(focused(), Qt::Key_Return); // Enter is OK, the default button
    });
    EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
    EXPECT_EQ(bankPart(), (std::vector<std::string>{sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ｾﾞﾛｲﾁﾊﾁ")),
                                                    "018", sj(QStringLiteral("普通")), "1234567"}));
    EXPECT_EQ(form->BankEdit->text(), QStringLiteral("ﾕｳﾁﾖ"));
    EXPECT_EQ(form->ShubetsuComboBox->currentText(), QStringLiteral("普通"));
    EXPECT_EQ(form->AccountEdit->text(), QStringLiteral("1234567"));
    EXPECT_TRUE(form->Modified()) << "filling the record is a change";
    EXPECT_EQ(form->focusWidget(), form->SeikyuuEdit);

    messages.queueAnswer(true);
    QTest::mouseClick(form->RegistBitBtn, Qt::LeftButton);
    ASSERT_FALSE(form->Modified()) << messages.shownTexts().toStdString();
    const std::vector<CustomerRecord> saved = LoadCustomerMaster(dir.data("Custom"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].BankCode, "9900");
    EXPECT_EQ(saved[0].ShitenCode, "018");

    SaveCompanyMaster(dir.data("Regist"), kelbrin::testing::sampleCompany());
    TransferDataSet set;
    ExtractTransferData(set, 0, 4, 27);
    ASSERT_FALSE(CheckForOutput(set)) << "the program's own check before the file is written";
    const RequestFileContent file = BuildRequestFile(set);
    ASSERT_EQ(file.count, 1);
    ASSERT_EQ(file.bytes.size(), 4 * 122u);
    const std::string record = file.bytes.substr(122, 120);
    const std::vector<std::string> problems = kelbrin::test::BankDataRecordProblems(record);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(record.substr(1, 4), "9900");
    EXPECT_EQ(record.substr(5, 15), sj(QStringLiteral("ﾕｳﾁﾖ")) + std::string(11, ' '));
    EXPECT_EQ(record.substr(20, 3), "018");
    EXPECT_EQ(record.substr(23, 15), sj(QStringLiteral("ｾﾞﾛｲﾁﾊﾁ")) + std::string(8, ' '));
    EXPECT_EQ(record.substr(42, 1), "1");
    EXPECT_EQ(record.substr(43, 7), "1234567");
}

TEST_F(YuchoFormTest, ARefusalIsToldKeepsWhatWasTypedAndFillsNothing)
{
    WriteBytes(dir.data("BankCode"), ReadBytes(KELBRIN_NATIONAL_BANK_TABLE));
    open();
    struct Case {
        const char* name;
        QString kigou, bangou;
        QString message;
        bool atKigou;
    };
    const Case cases[] = {
        {"記号 starting with 2", QStringLiteral("20180"), QStringLiteral("12345671"),
         QStringLiteral("記号は「1」（通常貯金）か「0」（振替口座）で始まります。記号を確かめてください"), true},
        {"wrong last digit", QStringLiteral("10180"), QStringLiteral("12345678"),
         QStringLiteral("通常貯金の番号は最後の数字が「1」です。番号を確かめてください"), false},
        {"branch not in the table", QStringLiteral("18780"), QStringLiteral("12345671"),
         QStringLiteral("ゆうちょ銀行の支店ｺｰﾄﾞ878が銀行ｺｰﾄﾞ表にありません"), true},
        {"short 記号", QStringLiteral("1018"), QStringLiteral("12345671"),
         QStringLiteral("記号は数字5桁で入力してください"), true},
    };
    for (const Case& c : cases) {
        messages.clear();
        inDialog([&](TYuchoForm* d) {
            typeAccount(d, c.kigou, c.bangou);
            QTest::mouseClick(d->OkBitBtn, Qt::LeftButton);
            ASSERT_EQ(messages.count(), 1u) << c.name;
            EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
            EXPECT_EQ(messages.last().text, c.message) << c.name;
            EXPECT_EQ(QApplication::activeModalWidget(), d) << c.name << ": the dialog stays open";
            EXPECT_EQ(d->KigouEdit->text(), c.kigou) << c.name;
            EXPECT_EQ(d->BangouEdit->text(), c.bangou) << c.name;
            EXPECT_EQ(focused(), c.atKigou ? d->KigouEdit : d->BangouEdit) << c.name;
            QTest::mouseClick(d->CancelBitBtn, Qt::LeftButton);
        });
        EXPECT_EQ(bankPart(), kMizuho) << c.name;
        EXPECT_FALSE(form->Modified()) << c.name;
    }

    // Corrected in the open dialog: the 記号 typed stays, 番号 typed again.
    messages.clear();
    inDialog([&](TYuchoForm* d) {
        typeAccount(d, QStringLiteral("00190"), QStringLiteral("12345678"));
        QTest::mouseClick(d->OkBitBtn, Qt::LeftButton);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().text, QStringLiteral("振替口座の番号は数字6桁以内で入力してください"));
        ASSERT_EQ(focused(), d->BangouEdit);
        kelbrin::testing::typeText(focused(), QStringLiteral("42")); // the whole text was selected
        messages.queueAnswer(true);                                  // 00190 / 42: the check digit is 2
        QTest::mouseClick(d->OkBitBtn, Qt::LeftButton);
    });
    EXPECT_EQ(bankPart(), (std::vector<std::string>{sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ｾﾞﾛｲﾁｷﾕｳ")),
                                                    "019", sj(QStringLiteral("当座")), "0000042"}));
    EXPECT_TRUE(form->Modified());
}

// A check digit that disagrees is asked about, not refused: いいえ keeps the
// dialog open with what was typed and 記号 selected, so that the user can
// type it again; はい takes the account as typed. The 振替口座's 番号 of 7
// digits is refused before any question.
TEST_F(YuchoFormTest, ACheckDigitThatDisagreesIsAskedAbout)
{
    WriteBytes(dir.data("BankCode"), ReadBytes(KELBRIN_NATIONAL_BANK_TABLE));
    open();
    const QString question =
        QStringLiteral("記号・番号の検査数字が合いません。\r記号か番号の打ち間違いかもしれません。\r"
                       "このまま使いますか？");
    inDialog([&](TYuchoForm* d) {
        // 14030 / 12345671 with one digit of 番号 mistyped.
        typeAccount(d, QStringLiteral("14030"), QStringLiteral("12345571"));
        messages.queueAnswer(false);
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
        EXPECT_EQ(messages.last().kind, MessageKind::Question);
        EXPECT_EQ(messages.last().text, question);
        EXPECT_EQ(messages.last().parent, d);
        ASSERT_EQ(QApplication::activeModalWidget(), d) << "いいえ goes back to the dialog";
        EXPECT_EQ(d->BangouEdit->text(), QStringLiteral("12345571"));
        ASSERT_EQ(focused(), d->KigouEdit);
        EXPECT_EQ(d->KigouEdit->selectedText(), QStringLiteral("14030"));
        // Back in 番号, the mistyped digit corrected: no question.
        QTest::keyClick(focused(), Qt::Key_Tab);
        kelbrin::testing::typeText(focused(), QStringLiteral("12345671"));
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    EXPECT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(bankPart(), (std::vector<std::string>{sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ﾖﾝｾﾞﾛﾊﾁ")),
                                                    "408", sj(QStringLiteral("普通")), "1234567"}));

    // はい: the account as typed.
    messages.clear();
    inDialog([&](TYuchoForm* d) {
        typeAccount(d, QStringLiteral("00590"), QStringLiteral("654321"));
        messages.queueAnswer(true);
        QTest::mouseClick(d->OkBitBtn, Qt::LeftButton);
    });
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, question);
    EXPECT_EQ(bankPart(), (std::vector<std::string>{sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ｾﾞﾛｺﾞｷﾕｳ")),
                                                    "059", sj(QStringLiteral("当座")), "0654321"}));
    EXPECT_EQ(form->focusWidget(), form->SeikyuuEdit);

    // The 振替口座's own check digit typed before its 番号: refused, not asked.
    messages.clear();
    inDialog([&](TYuchoForm* d) {
        typeAccount(d, QStringLiteral("00160"), QStringLiteral("0100001"));
        QTest::mouseClick(d->OkBitBtn, Qt::LeftButton);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().kind, MessageKind::Error);
        EXPECT_EQ(messages.last().text, QStringLiteral("振替口座の番号は数字6桁以内で入力してください"));
        EXPECT_EQ(focused(), d->BangouEdit);
        QTest::mouseClick(d->CancelBitBtn, Qt::LeftButton);
    });
    EXPECT_EQ(bankPart()[3], "059") << "nothing filled";
}
