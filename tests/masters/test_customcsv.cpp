// CSV out of and into the customer editor, driven as a clerk drives it: the
// buttons clicked, the file named and the encoding picked in the real file
// dialog, the questions answered, and what the list and the files hold.
#include "csvchooser.h"
#include "bank/bankcodeform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "foundation/csv.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/customercsv.h"
#include "masters/files/masterfiles.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "tests/support/modalscript.h"
#include "guards.h"
#include "testdir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>

using namespace kelbrin;
using kelbrin::test::FileSizeLimitGuard;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::ModalScript;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

// The twenty columns of the basic layout, without the facts. The imports below are accepted with
// this shorter title row as well as with the full one.
const char16_t* const kTitles =
    u"ﾃﾞｰﾀ番号,顧客番号,預金者名,預金種目,口座番号,ご請求額,銀行名,銀行ｺｰﾄﾞ,支店名,支店ｺｰﾄﾞ,"
    u"ｸﾞﾙｰﾌﾟ#1,ｸﾞﾙｰﾌﾟ#2,ｸﾞﾙｰﾌﾟ#3,ｸﾞﾙｰﾌﾟ#4,ｸﾞﾙｰﾌﾟ#5,ｸﾞﾙｰﾌﾟ#6,ｸﾞﾙｰﾌﾟ#7,"
    u"ｸﾞﾙｰﾌﾟ#8,ｸﾞﾙｰﾌﾟ#9,ｸﾞﾙｰﾌﾟ#10\r\n";
// An export adds seven columns of facts, 27 in all. The one field of a customer that does not go
// out is 新規, which is why the import has to set it.
const char16_t* const kExportTitles =
    u"ﾃﾞｰﾀ番号,顧客番号,預金者名,預金種目,口座番号,ご請求額,銀行名,銀行ｺｰﾄﾞ,支店名,支店ｺｰﾄﾞ,"
    u"ｸﾞﾙｰﾌﾟ#1,ｸﾞﾙｰﾌﾟ#2,ｸﾞﾙｰﾌﾟ#3,ｸﾞﾙｰﾌﾟ#4,ｸﾞﾙｰﾌﾟ#5,ｸﾞﾙｰﾌﾟ#6,ｸﾞﾙｰﾌﾟ#7,"
    u"ｸﾞﾙｰﾌﾟ#8,ｸﾞﾙｰﾌﾟ#9,ｸﾞﾙｰﾌﾟ#10,停止,停止メモ,請求月,要確認ｺｰﾄﾞ,要確認日,前月繰越,繰越日\r\n";
// Adds the CR LF, so each call makes one whole line of Shift-JIS CSV.
std::string Row(const char16_t* text) { return sj(QString::fromUtf16(text) + QStringLiteral("\r\n")); }

// n has to be a single digit: it completes the seven digits of the account and the three of the
// branch code. The data number and the facts stay empty; saving the master supplies the number
// from the position.
CustomerRecord customer(int n)
{
    CustomerRecord r;
    r.CustomNo = "C" + std::to_string(n);
    r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")) + std::to_string(n);
    r.Shubetsu = sj(QStringLiteral("普通"));
    r.Account = "100000" + std::to_string(n);
    r.Seikyuu = "1000";
    r.Bank = sj(QStringLiteral("ﾐｽﾞﾎ"));
    r.BankCode = "0001";
    r.Shiten = sj(QStringLiteral("ﾄｳｷﾖｳ"));
    r.ShitenCode = "00" + std::to_string(n);
    return r;
}

// Names the file in the CSV dialog and picks the encoding with the keyboard
// (0 Shift-JIS, 1 UTF-8, 2 UTF-8 with BOM), then Enter.
void ChooseFile(QWidget* w, const std::string& path, int encoding)
{
    kelbrin::testing::ChooseCsvFile(w, QString::fromStdString(path), encoding);
}

// Puts the picture into a screenshots directory next to the one holding the test program, creating
// it if needed. A failed ASSERT marks the test as failed but leaves only this helper; the caller
// goes on.
void SaveScreenshot(QWidget* w, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    ASSERT_TRUE(w->grab().save(dir + QLatin1Char('/') + name)) << name.toStdString();
}

// The questions are templates, filled in with the counts by each test. Answering いいえ to this one
// does not end the import: it leads to the replace question below.
const QString kAddQuestion = QStringLiteral("CSVファイルの請求先%1件を、一覧の%2件の後に追加します。いいですか？\r"
                                            "「いいえ」を選ぶと、一覧を置き換えるかをお尋ねします。");
const QString kReplaceQuestion =
    QStringLiteral("一覧の請求先%1件を全て消して、CSVファイルの請求先%2件に置き換えます。いいですか？");
const QString kImported = QStringLiteral("CSVファイルから請求先%1件を取り込みました。\r"
                                         "登録ボタンを押すと、請求先マスタに書き込まれます。");

// Holds the program directory, the scripted answers and the real editor. A test writes its data
// files, calls open, queues the answers it expects to need and then clicks through exportTo,
// importFrom or importRefused. Answers must be queued before the click, because the questions are
// asked while the click is still running.
class CustomCsvTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The editor was given a plain pointer to the bank code form, so it has to go first.
        form.reset();
        bank.reset();
    }

    // Call this before open, which loads the list while building the editor.
    void writeMaster(const std::vector<CustomerRecord>& c) { SaveCustomerMaster(dir.data("Custom"), c); }

    void open()
    {
        bank = std::make_unique<TBankCodeForm>();
        form = std::make_unique<TCustomForm>(bank.get(), GroupTable{});
        ASSERT_TRUE(form->Loaded());
        form->show();
        QApplication::setActiveWindow(form.get());
        // The window must be active before a test goes on, since the dialogs are driven by key
        // presses and the focus is checked.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    TStrColGrid& grid() const { return form->Grid(); }
    // Row 0 holds the titles. The count can be 1 without any customer registered: the Japan Post
    // Bank test writes no master and still finds one row.
    int rows() const { return grid().RowCount() - 1; }
    std::string listBytes() const { return grid().SaveToBytes(true); }

    void exportTo(const std::string& path, int encoding)
    {
        // The script is set up before the click because the dialog is modal: mouseClick does not
        // return until the dialog has been closed.
        ModalScript dialog([&](QWidget* w) { ChooseFile(w, path, encoding); });
        QTest::mouseClick(form->CsvExportBitBtn, Qt::LeftButton);
    }
    void importFrom(const std::string& path, int encoding)
    {
        // After the file dialog no other window may open (the messages are
        // scripted): one that does fails the test and is closed.
        std::optional<ModalScript> unexpected;
        // The watch for further windows starts inside this script, after the file has been chosen.
        // Set up earlier, it would catch the file dialog itself. It is declared before the script
        // so that it outlives it.
        ModalScript dialog([&](QWidget* w) {
            ChooseFile(w, path, encoding);
            unexpected.emplace(
                [](QWidget* other) {
                    ADD_FAILURE() << "unexpected window " << other->objectName().toStdString();
                    // Closing the stray window lets the click return, so the test fails with a
                    // message and does not hang.
                    ModalScript::forceClose(other);
                },
                10000, false);
        });
        QTest::mouseClick(form->CsvImportBitBtn, Qt::LeftButton);
    }
    // Imports a file that is refused with its list of errors: what the list
    // dialog shows, read before its OK is pressed.
    struct ErrorList {
        QString heading;
        QStringList lines;
        QSize size;
        // Stays false when no list appears. The tests assert it before they look at the other
        // members, which would be empty then.
        bool opened = false;
    };
    ErrorList importRefused(const std::string& path, int encoding, const QString& screenshot = {})
    {
        ErrorList shown;
        std::optional<ModalScript> list;
        {
            ModalScript dialog([&](QWidget* w) {
                ChooseFile(w, path, encoding);
                // As in importFrom, the script for the next window is set up from within the
                // current one. It lives outside the inner block, so it is still there when the
                // list opens after the file dialog.
                list.emplace([&](QWidget* m) {
                    ASSERT_EQ(m->objectName(), QStringLiteral("MessageListDialog"));
                    auto* heading = m->findChild<QLabel*>(QStringLiteral("MessageListHeading"));
                    auto* items = m->findChild<QListWidget*>(QStringLiteral("MessageList"));
                    ASSERT_NE(heading, nullptr);
                    ASSERT_NE(items, nullptr);
                    // Set once the heading and the list have been found. The ASSERTs here leave
                    // the lambda and not the test, so this flag is how the test learns that it got
                    // this far.
                    shown.opened = true;
                    shown.heading = heading->text();
                    for (int i = 0; i < items->count(); ++i)
                        shown.lines << items->item(i)->text();
                    shown.size = m->size();
                    if (!screenshot.isEmpty())
                        SaveScreenshot(m, screenshot);
                    // Enter goes to whatever has the focus, so this also checks that a clerk can
                    // dismiss the list from the keyboard at once.
                    ASSERT_EQ(QApplication::focusWidget(),
                              m->findChild<QWidget*>(QStringLiteral("MessageListOkButton")));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                });
            });
            QTest::mouseClick(form->CsvImportBitBtn, Qt::LeftButton);
        }
        return shown;
    }

    // Comes first among the members, so the screen size is in force before any window is built and
    // until the last one is gone.
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TCustomForm> form;
};

} // namespace

// The list written to a file and read back in its place: the same
// customers with the same facts, each of them 新規 now (a customer taken
// from a file is registered new), which 取消 takes back.
TEST_F(CustomCsvTest, ExportThenImportGivesTheSameListOfNewCustomers)
{
    std::vector<CustomerRecord> list = {customer(1), customer(2), customer(3)};
    list[0].SetMember(1, true);
    list[0].SetMember(10, true);
    // The list covers the cases that are hard for a CSV: a comma inside a name and inside the
    // months, an empty amount, and text in the facts.
    list[1].AccountName = sj(u"ｶ)ﾔﾏﾀﾞ,ｼﾖｳｼﾞ");
    list[1].Seikyuu.clear();
    list[1].Stop = "1";
    list[1].StopNote = sj(u"入院中");
    list[1].Months = "4,10";
    list[2].Shubetsu = sj(u"従業員預り");
    // A value other than "1", so the round trip shows that the import sets 新規 and does not just
    // keep what the list held.
    list[2].Shinki = "2";
    list[2].Carry = "1000";
    list[2].CarryDate = "20270127";
    writeMaster(list);
    const std::string master = ReadBytes(dir.data("Custom"));
    open();
    // What the list must hold after the import: every field as before, apart from 新規, which is now
    // "1" for all three.
    std::vector<CustomerRecord> imported = list;
    for (CustomerRecord& c : imported)
        c.Shinki = "1";
    const std::string csv = dir.path("list.csv");

    for (int encoding : {0, 1, 2}) {
        SCOPED_TRACE(encoding);
        // The file of the previous round would make the export ask whether to replace it, and the
        // count of one message below would be wrong.
        std::filesystem::remove(csv);
        messages.clear();
        exportTo(csv, encoding);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().kind, MessageKind::Information);
        EXPECT_EQ(messages.last().text, QStringLiteral("請求先3件をCSVファイルに書き出しました"));
        const std::string expected =
            sj(kExportTitles) + Row(u"#1,C1,ﾔﾏﾀﾞ ﾀﾛｳ1,普通,1000001,1000,ﾐｽﾞﾎ,0001,ﾄｳｷﾖｳ,001,1,,,,,,,,,1,,,,,,,") +
            Row(u"#2,C2,\"ｶ)ﾔﾏﾀﾞ,ｼﾖｳｼﾞ\",普通,1000002,,ﾐｽﾞﾎ,0001,ﾄｳｷﾖｳ,002,,,,,,,,,,,1,入院中,\"4,10\",,,,") +
            Row(u"#3,C3,ﾔﾏﾀﾞ ﾀﾛｳ3,従業員預り,1000003,1000,ﾐｽﾞﾎ,0001,ﾄｳｷﾖｳ,003,,,,,,,,,,,,,,,,1000,20270127");
        // The expected text is built once in Shift-JIS and then encoded as chosen. Fields with a
        // comma are quoted and the others are not.
        EXPECT_EQ(ReadBytes(csv), EncodeCsv(expected, CsvEncoding(encoding)));

        // Read back in place of the list.
        messages.clear();
        // いいえ to adding after the list, then はい to replacing it. With the closing report that
        // makes three messages.
        messages.queueAnswers({false, true});
        importFrom(csv, encoding);
        ASSERT_EQ(messages.count(), 3u);
        EXPECT_EQ(messages.shown()[0].text, kAddQuestion.arg(3).arg(3));
        EXPECT_EQ(messages.shown()[1].text, kReplaceQuestion.arg(3).arg(3));
        EXPECT_EQ(messages.shown()[2].text, kImported.arg(3));
        EXPECT_EQ(listBytes(), CustomerMasterBytes(imported));
        EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("新規"));
        EXPECT_TRUE(form->Modified());
        // The import changes the list on the screen; the master file stays as it was until 登録 is
        // pressed.
        EXPECT_EQ(ReadBytes(dir.data("Custom")), master);

        messages.clear();
        messages.queueAnswer(true);
        QTest::mouseClick(form->CancelBitBtn, Qt::LeftButton);
        // 取消 brings back the list as the master has it, including the "2" of the third customer.
        // Each encoding therefore starts from the same state.
        EXPECT_EQ(listBytes(), master);
        EXPECT_FALSE(form->Modified());
    }
}

TEST_F(CustomCsvTest, ImportedRowsFollowTheListAndCancelTakesThemBack)
{
    writeMaster({customer(1)});
    const std::string master = ReadBytes(dir.data("Custom"));
    open();
    // A spreadsheet's UTF-8 file with BOM: full-width kana, a quoted name.
    const std::string csv = dir.path("new.csv");
    // Neither row has a data number, and the second leaves out the customer number, the amount and
    // both bank names.
    WriteBytes(csv,
               EncodeCsv(sj(kTitles) + Row(u",x9,ヤマダ　ハナコ,当座,7654321,2500,みずほ,0001,ﾄｳｷﾖｳ,001,,1,,,,,,,,") +
                             Row(u",,\"ｽｽﾞｷ,ｲﾁﾛｳ\",普通,1111111,,,0005,,123,,,,,,,,,,"),
                         CsvEncoding::Utf8WithBom));
    messages.queueAnswer(true);
    importFrom(csv, 2);
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.shown()[0].text, kAddQuestion.arg(2).arg(1));
    EXPECT_EQ(messages.shown()[1].text, kImported.arg(2));
    ASSERT_EQ(rows(), 3);
    // The new rows are numbered on from the one already there.
    EXPECT_EQ(grid().Cell(0, 2), "#2");
    EXPECT_EQ(grid().Cell(0, 3), "#3");
    // Typed as x9 with full-width names, the row is stored in capitals and half-width kana, the
    // full-width blank becoming a half-width one.
    EXPECT_EQ(grid().Cell(ufCustomNo, 2), "X9");
    EXPECT_EQ(grid().Cell(ufAccountName, 2), sj(u"ﾔﾏﾀﾞ ﾊﾅｺ"));
    EXPECT_EQ(grid().Cell(ufBank, 2), sj(u"ﾐｽﾞﾎ"));
    // ufGroup1 is the column of group 1, so this is group 2. CheckBoxEx counts from 0, which makes
    // its element 1 the same group.
    EXPECT_EQ(grid().Cell(ufGroup1 + 1, 2), "1");
    EXPECT_EQ(grid().Cell(ufAccountName, 3), sj(u"ｽｽﾞｷ,ｲﾁﾛｳ"));
    // The first new customer is shown in the fields.
    EXPECT_EQ(grid().Row(), 2);
    EXPECT_EQ(form->AccountNameEdit->text(), QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
    EXPECT_TRUE(form->CheckBoxEx[1]->isChecked());
    EXPECT_TRUE(form->Modified());

    messages.clear();
    messages.queueAnswer(true);
    QTest::mouseClick(form->CancelBitBtn, Qt::LeftButton);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(ReadBytes(dir.data("Custom")), master);
}

TEST_F(CustomCsvTest, AFileWithErrorsIsRefusedWholeWithItsErrorsListed)
{
    writeMaster({customer(1), customer(2)});
    open();
    const std::string before = listBytes();
    const std::string csv = dir.path("bad.csv");
    // The first row is correct and must be refused along with the others. The second has small
    // letters and kanji in the name, the third a thousands comma in the amount.
    WriteBytes(csv, sj(kTitles) + Row(u"#1,A1,ﾔﾏﾀﾞ,普通,1234567,,,0005,,123,,,,,,,,,,") +
                        Row(u"#2,,yamada 太郎,普通,1234567,,,0005,,123,,,,,,,,,,") +
                        Row(u"#3,,ﾔﾏﾀﾞ,普通,1234567,\"1,000\",,0005,,123,,,,,,,,,,"));
    const ErrorList shown = importRefused(csv, 0);
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.heading, QStringLiteral("CSVファイルに誤りが2件あるため、取り込みませんでした。"));
    EXPECT_EQ(shown.lines,
              (QStringList{QStringLiteral("3行目 預金者名: 半角大文字（英数字・カタカナ）で入力してください"),
                           QStringLiteral("4行目 ご請求額: 数字で入力してください")}));
    EXPECT_EQ(messages.count(), 0u); // no question: nothing is taken
    EXPECT_EQ(listBytes(), before);
    EXPECT_FALSE(form->Modified());
}

// The Japan Post Bank columns through the editor: the branch names come from
// the bank code table the editor was given (the shipped one); a bad 番号 is
// listed by line and column and nothing is taken.
TEST_F(CustomCsvTest, JapanPostBankColumnsTakeTheirBranchFromTheBankCodeTable)
{
    // The table has to be in place before the editor opens, as the branch names are looked up in
    // it.
    WriteBytes(dir.data("BankCode"), ReadBytes(KELBRIN_NATIONAL_BANK_TABLE));
    open();
    std::string titles = sj(kTitles);
    // Goes in before the last two bytes, the CR LF of the title line, so that the two columns end
    // that line.
    titles.insert(titles.size() - 2, sj(u",ゆうちょ記号,ゆうちょ番号"));
    const std::string bad = dir.path("bad.csv");
    // The bank, branch, type and account columns are left empty; the conversion has to fill them.
    // In the second row the 番号 ends in 0 and not 1.
    WriteBytes(bad, titles + Row(u",A1,ﾔﾏﾀﾞ ﾀﾛｳ,,,5000,,,,,,,,,,,,,,,10180,12345671") +
                        Row(u",A2,ｽｽﾞｷ ﾊﾅｺ,,,,,,,,,,,,,,,,,,10180,12345670"));
    const ErrorList shown = importRefused(bad, 0);
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.lines, QStringList{QStringLiteral(
                               "3行目 ゆうちょ番号: 通常貯金の番号は最後の数字が「1」です。番号を確かめてください")});
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(form->Modified());

    const std::string good = dir.path("good.csv");
    WriteBytes(good, titles + Row(u",A1,ﾔﾏﾀﾞ ﾀﾛｳ,,,5000,,,,,,,,,,,,,,,10130,12345671"));
    importFrom(good, 0);
    // One message, the report: with no customer in the list there is nothing to add to or replace,
    // so neither question is asked.
    ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.last().text, kImported.arg(1));
    ASSERT_EQ(rows(), 1);
    // From 記号 10130 come branch 018 and the type 普通, and from 番号 12345671 the account 1234567, its
    // last digit dropped. The names of the bank and the branch are stored in half-width kana.
    EXPECT_EQ(grid().Cell(ufBank, 1), sj(u"ﾕｳﾁﾖ"));
    EXPECT_EQ(grid().Cell(ufBankCode, 1), "9900");
    EXPECT_EQ(grid().Cell(ufShiten, 1), sj(u"ｾﾞﾛｲﾁﾊﾁ"));
    EXPECT_EQ(grid().Cell(ufShitenCode, 1), "018");
    EXPECT_EQ(grid().Cell(ufShubetsu, 1), sj(u"普通"));
    EXPECT_EQ(grid().Cell(ufAccount, 1), "1234567");
    EXPECT_TRUE(form->Modified());
}

// Rows whose Japan Post Bank check digit disagrees: one question lists them
// before anything is taken; いいえ takes nothing, はい the file as typed.
TEST_F(CustomCsvTest, RowsWhoseCheckDigitDisagreesAreAskedAboutOnce)
{
    WriteBytes(dir.data("BankCode"), ReadBytes(KELBRIN_NATIONAL_BANK_TABLE));
    writeMaster({customer(1)});
    open();
    const std::string before = listBytes();
    std::string titles = sj(kTitles);
    titles.insert(titles.size() - 2, sj(u",ゆうちょ記号,ゆうちょ番号"));
    const std::string path = dir.path("yucho.csv");
    WriteBytes(path, titles + Row(u",A1,ﾔﾏﾀﾞ ﾀﾛｳ,,,5000,,,,,,,,,,,,,,,14030,12345671") +
                         Row(u",A2,ｽｽﾞｷ ﾊﾅｺ,,,5000,,,,,,,,,,,,,,,14030,12354671") + // two digits swapped
                         Row(u",A3,ｻﾄｳ ｼﾞﾛｳ,,,5000,,,,,,,,,,,,,,,00590,654321"));
    // The first row agrees and is not listed. In the third, 00590 stands where 番号 654321 calls for
    // 00580, so its check digit is 9 instead of 8.
    const QString question = QStringLiteral("CSVファイルの請求先2件は、ゆうちょ記号・番号の検査数字が合いません。\r"
                                            "記号か番号の打ち間違いかもしれません。\r"
                                            "3行目: 記号 14030 番号 12354671\r"
                                            "4行目: 記号 00590 番号 654321\r"
                                            "このまま取り込みますか？\r「いいえ」を選ぶと、何も取り込みません。");
    messages.queueAnswer(false);
    importFrom(path, 0);
    // After いいえ the import ends at once, without going on to the add question.
    ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().text, question);
    EXPECT_EQ(listBytes(), before);
    EXPECT_FALSE(form->Modified());

    messages.clear();
    // The first はい accepts the two doubtful rows, the second adds all three customers to the list.
    messages.queueAnswers({true, true});
    importFrom(path, 0);
    ASSERT_EQ(messages.count(), 3u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.shown()[0].text, question);
    EXPECT_EQ(messages.shown()[1].text, kAddQuestion.arg(3).arg(1));
    EXPECT_EQ(messages.shown()[2].text, kImported.arg(3));
    ASSERT_EQ(rows(), 4);
    // Row 1 is the customer who was there and row 2 is A1, so A2 is row 3. Its 12354671 loses the
    // last digit and gives 1235467.
    EXPECT_EQ(grid().Cell(ufShitenCode, 3), "408");
    EXPECT_EQ(grid().Cell(ufAccount, 3), "1235467") << "as typed";
    // The wrong check digit does not touch the branch: 00590 leads to 059 just as 00580 would.
    EXPECT_EQ(grid().Cell(ufShitenCode, 4), "059");
    EXPECT_EQ(grid().Cell(ufShubetsu, 4), sj(u"当座"));
    EXPECT_TRUE(form->Modified());
}

TEST_F(CustomCsvTest, AFileInTheOtherEncodingIsRefusedNamingTheLineAndTheListStays)
{
    writeMaster({customer(1)});
    open();
    const std::string before = listBytes();
    // The text is Shift-JIS as it stands, so the second case uses it directly and the first
    // converts it to UTF-8.
    const std::string text = sj(kTitles) + Row(u"#1,A1,ﾔﾏﾀﾞ ﾀﾛｳ,普通,1234567,,,0005,,123,,,,,,,,,,");
    struct Case {
        const char* name;
        std::string bytes;
        int chosen;
        QString reason;
    };
    const Case cases[] = {
        {"UTF-8 chosen as Shift-JIS", EncodeCsv(text, CsvEncoding::Utf8), 0,
         QStringLiteral("CSVファイルの1行目にUTF-8の文字があります。このファイルはUTF-8で書かれています。"
                        "文字コードに「UTF-8」を選んでください。")},
        {"Shift-JIS chosen as UTF-8", text, 1,
         QStringLiteral("CSVファイルの1行目にUTF-8の文字として読めないバイトがあります。"
                        "Shift-JISのファイルなら、文字コードに「Shift-JIS」を選んでください。")},
    };
    for (const Case& c : cases) {
        const std::string csv = dir.path("other.csv");
        WriteBytes(csv, c.bytes);
        messages.clear();
        importFrom(csv, c.chosen);
        ASSERT_EQ(messages.count(), 1u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, QStringLiteral("CSVファイルを取り込めませんでした\r") + c.reason) << c.name;
        EXPECT_EQ(listBytes(), before) << c.name;
        EXPECT_FALSE(form->Modified()) << c.name;
    }
}

TEST_F(CustomCsvTest, AFailedExportSaysWhyAndLeavesNoFile)
{
    writeMaster({customer(1), customer(2)});
    open();
    // The folder named for the file is a regular file.
    const std::string blocker = dir.path("blocker");
    WriteBytes(blocker, "x");
    exportTo(blocker + "/list.csv", 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("CSVファイルに書き出せませんでした"));
    // The second line gives the cause, whose wording is left open here; it just must not be empty.
    EXPECT_FALSE(messages.last().lines().value(1).isEmpty());

    // The disk fills up part-way: the file that was there stays as it was.
    const std::string csv = dir.path("list.csv");
    WriteBytes(csv, "old");
    const auto names = [&] {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.root()))
            out.insert(e.path().filename().string());
        return out;
    };
    // Taken after blocker and list.csv exist, so any further name after the failed export is a
    // leftover.
    const std::set<std::string> files = names();
    messages.clear();
    {
        // 40 bytes are fewer than the title line alone needs, so the export fails whatever the
        // customers hold.
        FileSizeLimitGuard limit(40);
        messages.queueAnswer(true); // replace the file
        exportTo(csv, 0);
    }
    // The question about replacing the existing file, then the error. Agreeing to replace it must
    // not cost the old contents when the write fails.
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().lines().value(0), QStringLiteral("CSVファイルに書き出せませんでした"));
    EXPECT_EQ(ReadBytes(csv), "old");
    EXPECT_EQ(names(), files); // no temporary file left behind
}

// Pictures for the eye: the editor with its two CSV buttons, and the error
// list of a refused file as the real message box shows it.
TEST_F(CustomCsvTest, ScreenshotsOfTheButtonsAndTheErrorList)
{
    writeMaster({customer(1), customer(2)});
    open();
    SaveScreenshot(form.get(), QStringLiteral("customform_csv_buttons.png"));
    // The buttons of the bar do not overlap and stay inside the window.
    const QList<TColorBitBtn*> buttons = form->findChildren<TColorBitBtn*>();
    for (TColorBitBtn* a : buttons) {
        // geometry() is relative to the parent, so only buttons that sit directly on the form can
        // be compared with its rectangle and with each other.
        if (a->parentWidget() != form.get())
            continue;
        EXPECT_TRUE(form->rect().contains(a->geometry())) << a->objectName().toStdString();
        for (TColorBitBtn* b : buttons) {
            if (a != b && b->parentWidget() == form.get()) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " " << b->objectName().toStdString();
            }
        }
    }

    std::string text = sj(kTitles);
    for (int i = 0; i < 30; ++i)
        text += Row(i % 2 ? u"#1,,ﾔﾏﾀﾞ ﾀﾛｳ,普通,1234567,\"1,000\",,0005,,123,,,,,,,,,,"
                          : u"#1,,山田 太郎,普通,1234567,,,0005,,123,,,,,,,,,,");
    const std::string csv = dir.path("errors.csv");
    WriteBytes(csv, text);

    const ErrorList shown = importRefused(csv, 0, QStringLiteral("csv_import_errors.png"));
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.heading, QStringLiteral("CSVファイルに誤りが30件あるため、取り込みませんでした。"));
    // The heading counts all 30 errors, but the list stops after 20 and adds one line for the
    // other 10, which keeps the dialog within the 1024 × 768 screen.
    ASSERT_EQ(shown.lines.size(), 21);
    EXPECT_EQ(shown.lines.value(0), QStringLiteral("2行目 預金者名: 半角大文字（英数字・カタカナ）で入力してください"));
    EXPECT_EQ(shown.lines.value(1), QStringLiteral("3行目 ご請求額: 数字で入力してください"));
    EXPECT_EQ(shown.lines.last(), QStringLiteral("ほか10件"));
    EXPECT_LE(shown.size.height(), 768);
    EXPECT_LE(shown.size.width(), 1024);
    EXPECT_FALSE(form->Modified());
}

// The list holds at most a million customers: adding past it is refused and
// the list stays; replacing it is not limited by what it held.
TEST_F(CustomCsvTest, AddingPastAMillionCustomersIsRefused)
{
    std::string master;
    // A customer with every field empty: one CR LF for each field and the closing NUL. Such
    // records still count as rows.
    std::string blank;
    for (int f = 0; f < CustomerRecord::kFieldCount; ++f)
        blank += "\r\n";
    blank += '\0';
    // The file runs to tens of megabytes; reserving its size up front avoids copying it again and
    // again as it grows.
    master.reserve(blank.size() * kMaxCustomerRows + 200);
    // Starts at 1 to make one blank record fewer than the limit. The real customer appended after
    // the loop fills the list exactly.
    for (std::size_t i = 1; i < kMaxCustomerRows; ++i)
        master += blank;
    master += CustomerMasterBytes({customer(1)});
    WriteBytes(dir.data("Custom"), master);
    open();
    ASSERT_EQ(rows(), int(kMaxCustomerRows));
    const std::string csv = dir.path("one.csv");
    WriteBytes(csv, sj(kTitles) + Row(u"#1,A1,ﾔﾏﾀﾞ,普通,1234567,,,0005,,123,,,,,,,,,,"));

    messages.queueAnswer(true); // add
    importFrom(csv, 0);
    ASSERT_EQ(messages.count(), 2u);
    // The counts are passed as strings because the message groups the digits with commas.
    EXPECT_EQ(messages.shown()[0].text, kAddQuestion.arg(QStringLiteral("1"), QStringLiteral("1,000,000")));
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    // The limit is checked after はい to adding, so the clerk sees the question first and the
    // refusal second.
    EXPECT_EQ(messages.last().text, QStringLiteral("一覧の請求先と合わせると1,000,000件を超えるため、追加できません"));
    EXPECT_EQ(rows(), int(kMaxCustomerRows));
    EXPECT_FALSE(form->Modified());

    messages.clear();
    // Replacing leaves a single customer, so the same file that could not be added is now taken.
    messages.queueAnswers({false, true}); // replace
    importFrom(csv, 0);
    ASSERT_EQ(messages.count(), 3u);
    EXPECT_EQ(messages.last().text, kImported.arg(1));
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(form->Modified());
}
