// The bank's files from the main window, with a folder standing for the
// floppy: the Options menu's "改行なしで作成" reaching the request file and
// surviving a restart, the confirmation naming the folder and the form, and
// the result read back through "結果" in every form a bank delivers, with the
// file's failures told in Japanese.
#include "app/application.h"
#include "app/mainform.h"
#include "bank/answerform.h"
#include "bank/carryform.h"
#include "bank/core/requestfile.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "foundation/settings.h"
#include "masters/customform.h"
#include "masters/files/history.h"
#include "masters/files/masterfiles.h"
#include "masters/historyform.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"
#include "typetext.h"
#include "workspace/inputform.h"
#include "reports/reportpreview.h"
#include "reports/resultprintform.h"
#include "tests/bank/core/bankrecordcheck.h"
#include "tests/reports/reporttools.h"
#include "workspace/openform.h"
#include "workspace/saveform.h"
#include "workspace/selectform.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::focused;
using kelbrin::testing::focusInto;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sampleCompany;
using kelbrin::testing::savePicture;
using kelbrin::testing::sj;

namespace {

class BankExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SaveCompanyMaster(dir.data("Regist"), sampleCompany());
        SaveCustomerMaster(dir.data("Custom"),
                           {distinctCustomer("A1", "1000", {1}), distinctCustomer("A2", "2500", {1}),
                            distinctCustomer("A3", "700", {1})});
        std::filesystem::create_directory(upload);
        SetFloppyFolder(upload);
        start();
    }
    void TearDown() override { stop(); }
    void start()
    {
        windows = CreateProgramWindows();
        main()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main()));
    }
    void stop()
    {
        if (windows && windows->input)
            windows->input->hide();
        windows.reset();
    }
    TMainForm* main() const { return windows->main.get(); }

    void extractAll() { kelbrin::testing::extractAll(main()); }

    // "結果": yes to the question, then `check` on the result window, which
    // it closes.
    void showResult(const std::function<void(TAnswerForm*)>& check)
    {
        messages.queueAnswer(true);
        ModalScript window([&](QWidget* w) {
            auto* form = qobject_cast<TAnswerForm*>(w);
            ASSERT_NE(form, nullptr);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents(); // the show handler reads the file
            check(form);
            QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->AnswerBitBtn, Qt::LeftButton);
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    FixedClock clock{QDateTime(QDate(1997, 3, 15), QTime(9, 5))};
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    FakeRemovableMedia media; // no floppy: the folder stands for it
    const std::string upload = dir.path("upload");
    std::unique_ptr<ProgramWindows> windows;

    // Types the month and day into the main window's fields.
    void typeDate(const char* month, const char* day)
    {
        for (TSpinEdit* field : {main()->MonthSpinEdit, main()->DaySpinEdit}) {
            ASSERT_TRUE(focusInto(field));
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), QString::fromLatin1(field == main()->MonthSpinEdit ? month : day));
        }
    }
    // "ﾌﾛｯﾋﾟｰ" through its confirmation; the file written.
    std::string writeRequest()
    {
        messages.clear();
        ModalScript confirm([&](QWidget* w) {
            auto* form = qobject_cast<TFloppyForm*>(w);
            ASSERT_NE(form, nullptr);
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
        EXPECT_EQ(messages.count(MessageKind::Information), 1u) << messages.shownTexts().toStdString();
        return ReadBytes(upload + "/FD0001");
    }
    // The bank's answer to a request: the codes given per data record.
    void answer(std::string request, const std::string& codes)
    {
        // No request written (or a short one) is a failure, not a write past its end.
        ASSERT_GE(request.size(), 122 * (codes.size() + 1)) << "the request file holds too few records";
        for (std::size_t i = 0; i < codes.size(); ++i)
            request[122 * (i + 1) + 111] = codes[i];
        WriteBytes(upload + "/FD0001", request);
    }
    // "履歴に記録" in the result window, answered yes.
    void record(TAnswerForm* form)
    {
        messages.clear();
        messages.queueAnswer(true);
        QTest::mouseClick(form->HistoryBitBtn, Qt::LeftButton);
        EXPECT_EQ(messages.last().kind, MessageKind::Information) << messages.shownTexts().toStdString();
    }
    // The same with the offer of the 資金不足 rows: the lines it shows, each
    // left checked (carried over) or unchecked as `carry` says.
    void record(TAnswerForm* form, const std::vector<bool>& carry, QStringList* lines = nullptr)
    {
        messages.clear();
        messages.queueAnswer(true);
        ModalScript offer([&](QWidget* w) {
            auto* f = qobject_cast<TCarryForm*>(w);
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(f->CarryListWidget->count(), int(carry.size()));
            for (int i = 0; i < f->CarryListWidget->count(); ++i) {
                QListWidgetItem* item = f->CarryListWidget->item(i);
                if (lines)
                    *lines << item->text();
                if (!carry[std::size_t(i)]) {
                    // The user clicks the box of the line.
                    const QRect r = f->CarryListWidget->visualItemRect(item);
                    QTest::mouseClick(f->CarryListWidget->viewport(), Qt::LeftButton, {},
                                      QPoint(r.left() + 10, r.center().y()));
                    EXPECT_EQ(item->checkState(), Qt::Unchecked) << i;
                }
            }
            savePicture(f, "carryform.png");
            QTest::mouseClick(f->CarryBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(form->HistoryBitBtn, Qt::LeftButton);
        EXPECT_EQ(messages.last().kind, MessageKind::Information) << messages.shownTexts().toStdString();
    }
};

// The rows a result window shows: customer number, result text and whether
// the row is red, one string per row.
std::vector<std::string> rowsShown(TAnswerForm* form)
{
    std::vector<std::string> rows;
    const TStrColGrid& d = form->DataGrid();
    for (int r = 1; r < d.RowCount(); ++r)
        rows.push_back(d.Cell(rcCustomNo, r) + "|" + d.Cell(rcResult, r) + "|" +
                       (d.CellBackColor(rcBank, r) == clRed ? "red" : "normal"));
    return rows;
}

// The rows of customers A1, A2, A3 with A2's debit failed for lack of funds.
std::vector<std::string> secondFailed()
{
    const std::string pad(18, ' ');
    return {"A1" + pad + "||normal", "A2" + pad + "|" + sj(QStringLiteral("資金不足")) + "|red",
            "A3" + pad + "||normal"};
}

std::vector<std::string> totalsShown(TAnswerForm* form)
{
    std::vector<std::string> t;
    for (int c = 0; c < 6; ++c)
        t.push_back(form->TotalGrid().Cell(c, 1));
    return t;
}

} // namespace

TEST_F(BankExchangeTest, WithoutLineBreaksFromTheOptionsMenuToTheFileAndBack)
{
    ASSERT_FALSE(main()->NoBreakMenu->isChecked()); // off unless chosen
    main()->NoBreakMenu->trigger();
    EXPECT_TRUE(main()->NoBreakMenu->isChecked());
    EXPECT_EQ(ini::ReadString(SettingsPath(), "FLOPPY", "NoLineBreaks").value_or("missing"), "1");

    extractAll();
    messages.clear();
    {
        ModalScript confirm([&](QWidget* w) {
            auto* form = qobject_cast<TFloppyForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->InsertLabel->text(), QStringLiteral("作成先フォルダ：") + QString::fromStdString(upload));
            EXPECT_EQ(form->FormLabel->text(), QStringLiteral("形式：改行なし（レコードを続けて書きます）"));
            savePicture(form, "floppyform-main-nobreaks.png");
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Information);
    const std::string written = ReadBytes(upload + "/FD0001");
    std::string crlf = BuildRequestFile(main()->DataSet).bytes;
    std::erase(crlf, '\r');
    std::erase(crlf, '\n');
    EXPECT_EQ(written, crlf);
    EXPECT_EQ(written.size(), 6 * 120u);

    // The bank answers in the same form: the second debit failed.
    std::string answer = written;
    answer[120 * 2 + 111] = '1';
    WriteBytes(upload + "/FD0001", answer);
    messages.clear();
    showResult([](TAnswerForm* form) {
        EXPECT_EQ(rowsShown(form), secondFailed());
        EXPECT_EQ(totalsShown(form)[0], "3");
        EXPECT_EQ(totalsShown(form)[1], "000000004200");
    });
    ASSERT_EQ(messages.count(), 1u); // the question only
    EXPECT_EQ(messages.last().lines().value(1), QString::fromStdString(upload));

    // The choice survives a restart, and off again is CR LF.
    stop();
    start();
    EXPECT_TRUE(main()->NoBreakMenu->isChecked());
    main()->NoBreakMenu->trigger();
    EXPECT_FALSE(main()->NoBreakMenu->isChecked());
    EXPECT_EQ(ini::ReadString(SettingsPath(), "FLOPPY", "NoLineBreaks").value_or("missing"), "0");
    extractAll();
    {
        ModalScript confirm([&](QWidget* w) {
            auto* form = qobject_cast<TFloppyForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->FormLabel->text(), QStringLiteral("形式：改行あり（1件ごとにCR LF）"));
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(ReadBytes(upload + "/FD0001"), BuildRequestFile(main()->DataSet).bytes);
}

// The trailer counts the records in six digits. A set of 1,000,000 payable
// rows of 1 yen each (1,000,000 yen in all) is refused for its count, and the
// message names it; 999,999 such rows are written, the trailer saying so.
TEST_F(BankExchangeTest, AtTheTrailersLimitTheMessageNamesTheCount)
{
    extractAll(); // the requester and the company account
    auto fill = [&](int rows) {
        const std::string row = "\r\n1\r\n" + sj(QStringLiteral("ﾔﾏﾀﾞ")) + "\r\n" + sj(QStringLiteral("普通")) +
                                "\r\n1234567\r\n1\r\n0001\r\n001\r\nB\r\nS\r\n" + sj(QStringLiteral("その他")) + "\r\n";
        std::string bytes;
        bytes.reserve(std::size_t(rows) * (row.size() + 10));
        for (int r = 1; r <= rows; ++r)
            ((bytes += '#') += std::to_string(r)).append(row).push_back('\0');
        TransferDataSet& set = main()->DataSet;
        set.DataStrColGrid.LoadFromOwnedBytes(std::move(bytes), true);
        set.RecalcTotals();
    };
    fill(1000000);
    messages.clear();
    QTest::mouseClick(main()->FloppyBitBtn, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text,
              QStringLiteral("件数が999,999件を超えるためフロッピーを作成できません（1,000,000件）"));
    EXPECT_FALSE(std::filesystem::exists(upload + "/FD0001"));

    fill(999999);
    const std::string written = writeRequest();
    ASSERT_EQ(written.size(), 1000002u * 122);
    EXPECT_EQ(written.substr(1000000 * 122, 19), "8999999000000999999"); // the count and the sum
    EXPECT_EQ(written.substr(1000001 * 122, 1), "9");
    EXPECT_FALSE(main()->DataSet.IsUnsaved());
}

// The bank's result with CR LF, LF alone or without line breaks: the same
// rows, red rows and six totals, and no message.
TEST_F(BankExchangeTest, TheResultInEveryFormShowsTheSameWindow)
{
    extractAll();
    std::string crlf = BuildRequestFile(main()->DataSet).bytes;
    crlf[122 * 2 + 111] = '1';
    crlf.replace(122 * 4 + 19, 36, "000002000000001700000001000000002500");
    struct Case {
        const char* name;
        const char* lineEnd;
    };
    const Case cases[] = {{"CR LF", "\r\n"}, {"LF alone", "\n"}, {"without breaks", ""}};
    for (const Case& c : cases) {
        std::string bytes;
        for (std::size_t at = 0; at < crlf.size(); at += 122)
            bytes += crlf.substr(at, 120) + c.lineEnd;
        WriteBytes(upload + "/FD0001", bytes);
        messages.clear();
        showResult([&](TAnswerForm* form) {
            EXPECT_EQ(rowsShown(form), secondFailed()) << c.name;
            EXPECT_EQ(totalsShown(form),
                      (std::vector<std::string>{"3", "000000004200", "2", "000000001700", "1", "000000002500"}))
                << c.name;
            if (std::string(c.name) == "LF alone")
                savePicture(form, "answerform-main-lf.png");
        });
        EXPECT_EQ(messages.count(), 1u) << c.name; // the question only
    }
}

// A result file the program cannot read is told in Japanese, its path on
// the second line; the window stays empty behind the message.
TEST_F(BankExchangeTest, AResultFileThatCannotBeReadIsToldInJapanese)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare; // given the file's path
        const char16_t* text;
    };
    const Case cases[] = {
        {"a folder where the file should be", [](const std::string& p) { std::filesystem::create_directory(p); },
         u"口座振替ファイルの代わりにフォルダがあります"},
        {"a link to a file that is gone", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
         u"口座振替ファイルが見つかりません"},
    };
    for (const Case& c : cases) {
        const std::string path = upload + "/FD0001";
        std::filesystem::remove_all(path);
        c.prepare(path);
        messages.clear();
        showResult([&](TAnswerForm* form) {
            ASSERT_EQ(messages.count(), 2u) << c.name;
            EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
            EXPECT_EQ(messages.last().lines(), (QStringList{QString::fromUtf16(c.text), QString::fromStdString(path)}))
                << c.name;
            EXPECT_EQ(form->DataGrid().Cell(rcCustomNo, 1), "") << c.name;
        });
    }
}

// A result with two failures is recorded, the re-debit set made from it is
// dated and written, its result recorded too; each customer's history then
// holds both results, and the second result marks the customer who failed
// twice.
TEST_F(BankExchangeTest, FromAResultWithTwoFailuresToTheRedebitAndBothResultsInTheHistory)
{
    extractAll();
    typeDate("3", "10");
    const std::string first = writeRequest();
    ASSERT_FALSE(first.empty()) << "no request file was written";
    answer(first, "102"); // A1 資金不足, A3 預金取引無
    ASSERT_FALSE(HasFatalFailure());
    clock.set(QDateTime(QDate(1997, 3, 12), QTime(9, 0)));
    showResult([&](TAnswerForm* form) {
        // A1's amount is to be re-debited, not carried over; A3 is marked 要確認.
        record(form, {false});
        EXPECT_EQ(messages.last().text, QStringLiteral("3件を履歴に記録しました\r請求先の状態: 要確認 1件"));
        // The set in the main window was written: no question about it;
        // all failed rows, not only the 資金不足 one.
        messages.clear();
        messages.queueChoice(Answer::No);
        QTest::mouseClick(form->RedebitBitBtn, Qt::LeftButton);
        ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
        EXPECT_TRUE(messages.shown()[0].withCancel);
    });
    TransferDataSet& set = main()->DataSet;
    EXPECT_EQ(main()->NamePanel->text(), QStringLiteral("再振替データ"));
    EXPECT_EQ(main()->MonthSpinEdit->text(), QString());
    typeDate("3", "24");
    const std::string second = writeRequest();

    // The request: the two customers with their amounts, the trailer right.
    ASSERT_EQ(second.size(), 5 * 122u);
    EXPECT_EQ(second.substr(122 + 91, 20), "A1                  ");
    EXPECT_EQ(second.substr(122 + 80, 10), "0000001000");
    EXPECT_EQ(second.substr(244 + 91, 20), "A3                  ");
    EXPECT_EQ(second.substr(244 + 80, 10), "0000000700");
    EXPECT_EQ(second.substr(366, 19), "8000002000000001700");
    EXPECT_EQ(second.substr(54, 4), "0324");
    EXPECT_EQ(second.substr(4, 10), first.substr(4, 10));   // the same requester
    EXPECT_EQ(second.substr(58, 45), first.substr(58, 45)); // and company account
    EXPECT_EQ(set.DataStrColGrid.RowCount(), 3);

    // The re-debit's result: A1 fails again, A3 pays.
    answer(second, "10");
    ASSERT_FALSE(HasFatalFailure());
    clock.set(QDateTime(QDate(1997, 3, 27), QTime(9, 0)));
    showResult([&](TAnswerForm* form) {
        EXPECT_EQ(form->RepeatedFailureRows(), std::vector<int>{1});
        EXPECT_EQ(form->DataGrid().Cell(rcResult, 1), sj(QStringLiteral("資金不足　前回も振替不可")));
        // This time A1's amount is carried over to the next month.
        record(form, {true});
        EXPECT_EQ(messages.last().text, QStringLiteral("2件を履歴に記録しました\r請求先の状態: 前月繰越 1件"));
    });
    const std::vector<CustomerRecord> customers = LoadCustomerMaster(dir.data("Custom"));
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[0].Carry, "1000");
    EXPECT_EQ(customers[0].CarryDate, "19970324");
    EXPECT_EQ(customers[2].CheckCode, "2");
    EXPECT_EQ(customers[2].CheckDate, "19970310");

    // Each customer's history from the customer editor.
    struct Case {
        int row;
        std::vector<std::string> shown; // day|amount|result
    } cases[] = {
        {1, {"1997/03/24|1000|" + sj(QStringLiteral("資金不足")), "1997/03/10|1000|" + sj(QStringLiteral("資金不足"))}},
        {2, {"1997/03/10|2500|" + sj(QStringLiteral("振替済"))}},
        {3, {"1997/03/24|700|" + sj(QStringLiteral("振替済")), "1997/03/10|700|" + sj(QStringLiteral("預金取引無"))}},
    };
    messages.clear();
    ModalScript editor([&](QWidget* w) {
        auto* form = qobject_cast<TCustomForm*>(w);
        ASSERT_NE(form, nullptr);
        for (const Case& c : cases) {
            form->Grid().SetRow(c.row);
            ModalScript history([&](QWidget* h) {
                auto* view = qobject_cast<THistoryForm*>(h);
                ASSERT_NE(view, nullptr) << c.row;
                std::vector<std::string> shown;
                const TStrColGrid& g = view->Grid();
                for (int r = 1; r < g.RowCount(); ++r)
                    shown.push_back(g.Cell(hcolDate, r) + "|" + g.Cell(hcolAmount, r) + "|" + g.Cell(hcolResult, r));
                EXPECT_EQ(shown, c.shown) << c.row;
                QTest::mouseClick(view->CloseBitBtn, Qt::LeftButton);
            });
            QTest::mouseClick(form->HistoryBitBtn, Qt::LeftButton);
        }
        QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(main()->CustomerBitBtn, Qt::LeftButton);
    EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
    EXPECT_EQ(ParseHistory(ReadBytes(dir.data("History"))).size(), 5u);
}

namespace {

// The bank's answer to the three customers as a web service delivers it,
// without line breaks: A2's debit failed for lack of funds; the trailer
// with the bank's split.
std::string downloadedAnswer(std::string request)
{
    request[122 * 2 + 111] = '1';
    request.replace(122 * 4 + 19, 36, "000002000000001700000001000000002500");
    std::string out;
    for (std::size_t at = 0; at < request.size(); at += 122)
        out += request.substr(at, 120);
    return out;
}

} // namespace

// A user downloads the bank's result as "kekka_20270125.txt", opens it by
// choosing it through "結果" and prints its failures, saved as a PDF; the
// chooser starts in that folder the next time.
TEST_F(BankExchangeTest, ADownloadedResultIsChosenOpenedAndItsFailuresPrinted)
{
    extractAll();
    const std::string request = writeRequest();
    ASSERT_FALSE(request.empty()) << "no request file was written";
    const std::string downloads = dir.path("downloads");
    std::filesystem::create_directory(downloads);
    const std::string kekka = downloads + "/kekka_20270125.txt";
    WriteBytes(kekka, downloadedAnswer(request));
    test::FakeReportDialogs dialogs;
    dialogs.pdfPath = QString::fromStdString(dir.path("kekka.pdf"));

    messages.clear();
    messages.queueChoice(Answer::No); // "いいえ": choose a file
    bool printed = false;
    std::optional<ModalScript> window;
    {
        ModalScript chooser([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            EXPECT_EQ(dialog->objectName(), QStringLiteral("ResultFileDialog"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(kekka));
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            name->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_FALSE(dialog->isVisible()) << "the chooser did not take the file";
            window.emplace([&](QWidget* w2) {
                auto* form = qobject_cast<TAnswerForm*>(w2);
                ASSERT_NE(form, nullptr) << w2->metaObject()->className();
                for (int i = 0; i < 5; ++i)
                    QApplication::processEvents();
                EXPECT_EQ(form->windowTitle(), QStringLiteral("口座振替処理結果 - kekka_20270125.txt"));
                EXPECT_EQ(rowsShown(form), secondFailed());
                EXPECT_TRUE(form->Notices().isEmpty()) << form->Notices().join(u'\n').toStdString();
                ASSERT_TRUE(form->PrintBitBtn->isEnabled());
                savePicture(form, "answerform-main-kekka.png");
                ModalScript print([&](QWidget* p) {
                    auto* dialog = qobject_cast<TResultPrintForm*>(p);
                    ASSERT_NE(dialog, nullptr) << p->metaObject()->className();
                    QTest::mouseClick(dialog->FailedOnlyRadioButton, Qt::LeftButton);
                    test::withPreview(*dialog, [&](TReportPreview& preview) {
                        QStringList texts;
                        for (const ReportPage& page : preview.Pages().AllPages().pages)
                            for (const ReportText& t : page.texts)
                                texts << t.text;
                        EXPECT_TRUE(texts.contains(QStringLiteral("A2"))) << texts.join(u'|').toStdString();
                        EXPECT_FALSE(texts.contains(QStringLiteral("A1")));
                        EXPECT_FALSE(texts.contains(QStringLiteral("A3")));
                        EXPECT_TRUE(texts.contains(QStringLiteral("資金不足")));
                        EXPECT_TRUE(texts.contains(QStringLiteral("再振替か翌月に請求")));
                        QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton);
                        printed = true;
                    });
                    QTest::mouseClick(dialog->StopBitBtn, Qt::LeftButton);
                });
                QTest::mouseClick(form->PrintBitBtn, Qt::LeftButton);
                QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
            });
        });
        QTest::mouseClick(main()->AnswerBitBtn, Qt::LeftButton);
    }
    window.reset();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(printed);
    EXPECT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString(); // the question only
    const QString pdfText = test::pdfLayoutLines(dialogs.pdfPath).join(u'\n');
    EXPECT_TRUE(pdfText.contains(QStringLiteral("kekka_20270125.txt"))) << pdfText.toStdString();
    EXPECT_TRUE(pdfText.contains(QStringLiteral("資金不足"))) << pdfText.toStdString();
    test::renderFirstPage(dialogs.pdfPath, QStringLiteral("result_report_main"));

    // Next time the chooser starts where the file was.
    messages.clear();
    messages.queueChoice(Answer::No);
    {
        ModalScript chooser([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(downloads));
            dialog->reject();
        });
        QTest::mouseClick(main()->AnswerBitBtn, Qt::LeftButton);
    }
}

// A result file dropped onto the main window opens in the result window,
// wherever it lands: on the window, on a field (which must not take the
// file's name as text) or on the grid.
TEST_F(BankExchangeTest, AResultFileDroppedOntoTheMainWindowIsShown)
{
    extractAll();
    const std::string request = writeRequest();
    ASSERT_FALSE(request.empty()) << "no request file was written";
    const std::string kekka = dir.path("kekka_20270125.txt");
    WriteBytes(kekka, downloadedAnswer(request));
    const struct {
        const char* what;
        QWidget* target;
    } targets[] = {
        {"the window", main()},
        {"the month field", main()->MonthSpinEdit},
        {"the detail grid", main()->DataStrColGrid->viewport()},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        messages.clear();
        const QString monthBefore = main()->MonthSpinEdit->text();
        ModalScript window([&](QWidget* w) {
            auto* form = qobject_cast<TAnswerForm*>(w);
            ASSERT_NE(form, nullptr);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            EXPECT_EQ(form->windowTitle(), QStringLiteral("口座振替処理結果 - kekka_20270125.txt"));
            EXPECT_EQ(rowsShown(form), secondFailed());
            QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
        });
        // As a file manager drags it: the file, and its name as text.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(kekka))});
        mime.setText(QUrl::fromLocalFile(QString::fromStdString(kekka)).toString());
        const QPoint at = t.target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t.target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(t.target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        kelbrin::testing::WaitFor([&] { return window.ran() && QApplication::activeModalWidget() == nullptr; },
                                  "the result window to open and close");
        EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
        EXPECT_EQ(main()->MonthSpinEdit->text(), monthBefore);
        if (!window.ran())
            break;
    }
}

// ---------------------------------------------------------------------------
// Each customer's state from month to month, through the real windows.

namespace {

// The data records of a request file, each 120 bytes.
std::vector<std::string> dataRecords(const std::string& request)
{
    std::vector<std::string> out;
    for (std::size_t p = 0; p + 122 <= request.size(); p += 122)
        if (request[p] == '2')
            out.push_back(request.substr(p, 120));
    return out;
}

// Customer number (without the padding), new-customer code and amount of
// each data record: "A1|0|1000".
std::vector<std::string> codesOf(const std::string& request)
{
    std::vector<std::string> out;
    for (const std::string& r : dataRecords(request)) {
        std::string no = r.substr(91, 20);
        no.erase(no.find_last_not_of(' ') + 1);
        out.push_back(no + "|" + r.substr(90, 1) + "|" + std::to_string(std::stoll(r.substr(80, 10))));
    }
    return out;
}

} // namespace

class CustomerStateTest : public BankExchangeTest {
protected:
    // "抽出" of all customers at the date the dialog proposes; `next`
    // answers the window the extraction opens after it (the preview of the
    // 要確認 list), when one is expected.
    void extractThen(std::function<void(QWidget*)> next = {})
    {
        std::optional<ModalScript> after;
        ModalScript dialog([&](QWidget* w) {
            auto* form = qobject_cast<TSelectForm*>(w);
            ASSERT_NE(form, nullptr);
            auto* rb = form->findChild<QRadioButton*>(QStringLiteral("RadioButton0"));
            QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(rb->height() / 2, rb->height() / 2));
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
            if (next)
                after.emplace(next);
        });
        QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton);
    }
    // The set's rows: customer number, 新規, amount, carried part: "A1|その他|1000|".
    std::vector<std::string> setRows() const
    {
        std::vector<std::string> out;
        const TStrColGrid& d = windows->main->DataSet.DataStrColGrid;
        for (int r = 1; r < d.RowCount(); ++r)
            out.push_back(d.Cell(dcCustomNo, r) + "|" + sjis::toUnicode(d.Cell(dcShinki, r)).toStdString() + "|" +
                          d.Cell(dcSeikyuu, r) + "|" + d.Cell(dcCarry, r));
        return out;
    }
    // The customer editor, `edit` working in it, then closed.
    void inEditor(const std::function<void(TCustomForm*)>& edit)
    {
        ModalScript editor([&](QWidget* w) {
            auto* form = qobject_cast<TCustomForm*>(w);
            ASSERT_NE(form, nullptr);
            edit(form);
            QTest::mouseClick(form->CloseBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->CustomerBitBtn, Qt::LeftButton);
    }
    // The bank's answer as a bank writes it: each data record's code, and the
    // trailer's transferred and not transferred counts and amounts.
    void bankAnswer(std::string request, const std::string& codes)
    {
        std::int64_t done = 0, doneAmount = 0, failed = 0, failedAmount = 0;
        std::size_t i = 0, trailer = 0;
        for (std::size_t p = 0; p + 122 <= request.size(); p += 122) {
            if (request[p] == '8')
                trailer = p;
            if (request[p] != '2')
                continue;
            ASSERT_LT(i, codes.size());
            request[p + 111] = codes[i];
            const std::int64_t amount = std::stoll(request.substr(p + 80, 10));
            (codes[i] == '0' ? done : failed) += 1;
            (codes[i] == '0' ? doneAmount : failedAmount) += amount;
            ++i;
        }
        ASSERT_EQ(i, codes.size());
        auto put = [&](std::size_t at, std::size_t width, std::int64_t v) {
            const std::string digits = std::to_string(v);
            request.replace(trailer + at, width, std::string(width - digits.size(), '0') + digits);
        };
        put(19, 6, done);
        put(25, 12, doneAmount);
        put(37, 6, failed);
        put(43, 12, failedAmount);
        WriteBytes(upload + "/FD0001", request);
    }
    static void typeInto(QWidget* field, const QString& text)
    {
        ASSERT_TRUE(focusInto(field));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        kelbrin::testing::typeText(focused(), text);
        QTest::keyClick(focused(), Qt::Key_Tab);
    }
};

// A new customer's first request record carries 1 and a changed account 2,
// and 0 after a transferred result; a customer whose debit came back with
// code 2 is left out of the extractions (and listed to be printed) until the
// clerk clears the mark; an amount that failed for lack of funds comes back
// in the next month's set once and only once.
TEST_F(CustomerStateTest, FromMonthToMonthThroughTheWindows)
{
    // March: a new customer typed in, A2's account number changed.
    inEditor([&](TCustomForm* form) {
        form->Grid().SetRow(2);
        typeInto(form->AccountEdit, QStringLiteral("2000002"));
        EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("変更"));
        QTest::mouseClick(form->LastBitBtn, Qt::LeftButton);
        QTest::mouseClick(form->NextBitBtn, Qt::LeftButton);
        typeInto(form->CustomNoEdit, QStringLiteral("A4"));
        typeInto(form->AccountNameEdit, QStringLiteral("ｼﾝｷ ﾊﾅｺ"));
        typeInto(form->BankCodeEdit, QStringLiteral("0104"));
        typeInto(form->ShitenCodeEdit, QStringLiteral("104"));
        typeInto(form->AccountEdit, QStringLiteral("1000004"));
        typeInto(form->SeikyuuEdit, QStringLiteral("3000"));
        form->ShubetsuComboBox->setCurrentIndex(0);
        EXPECT_EQ(form->ShinkiComboBox->currentText(), QStringLiteral("新規"));
        messages.clear();
        messages.queueAnswer(true);
        QTest::mouseClick(form->RegistBitBtn, Qt::LeftButton);
        EXPECT_FALSE(form->Modified()) << messages.shownTexts().toStdString();
    });
    extractThen();
    EXPECT_EQ(setRows(),
              (std::vector<std::string>{"A1|その他|1000|", "A2|変更|2500|", "A3|その他|700|", "A4|新規|3000|"}));
    const std::string march = writeRequest();
    EXPECT_EQ(codesOf(march), (std::vector<std::string>{"A1|0|1000", "A2|2|2500", "A3|0|700", "A4|1|3000"}));
    for (const std::string& r : dataRecords(march)) {
        const std::vector<std::string> problems = kelbrin::test::BankDataRecordProblems(r);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }

    // The result: A3 預金取引無, A4 資金不足 (carried over).
    bankAnswer(march, "0021");
    ASSERT_FALSE(HasFatalFailure());
    clock.set(QDateTime(QDate(1997, 3, 27), QTime(9, 0)));
    QStringList offered;
    showResult([&](TAnswerForm* form) {
        record(form, {true}, &offered);
        EXPECT_EQ(
            messages.last().text,
            QStringLiteral("4件を履歴に記録しました\r請求先の状態: 新規・変更の終了 1件、要確認 1件、前月繰越 1件"));
    });
    EXPECT_EQ(offered, QStringList{QStringLiteral("A4　ｼﾝｷ ﾊﾅｺ　3,000円")});

    // April: A3 left out, its list printed; A4 with the carried amount, still new.
    clock.set(QDateTime(QDate(1997, 4, 15), QTime(9, 0)));
    messages.clear();
    messages.queueAnswer(true);
    test::FakeReportDialogs dialogs;
    dialogs.pdfPath = QString::fromStdString(dir.path("youkakunin.pdf"));
    QStringList listed;
    extractThen([&](QWidget* w) {
        auto* preview = qobject_cast<TReportPreview*>(w);
        ASSERT_NE(preview, nullptr) << w->metaObject()->className();
        for (const ReportPage& page : preview->Pages().AllPages().pages)
            for (const ReportText& t : page.texts)
                listed << t.text;
        savePicture(preview, "checklist-preview.png");
        QTest::mouseClick(preview->PdfBitBtn, Qt::LeftButton);
        QTest::mouseClick(preview->CloseBitBtn, Qt::LeftButton);
    });
    ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.last().text,
              QStringLiteral("要確認の請求先1件は抽出していません。\r要確認の一覧を印刷しますか？"));
    {
        // The question as the program's own box shows it, to look at.
        ModalScript look([&](QWidget* box) {
            savePicture(box, "extraction-checknotice.png");
            box->close();
        });
        QtMessageService real;
        real.show(main(), MessageKind::Question, Messages::defaultCaption(), messages.last().text);
    }
    for (const QString& t :
         {QStringLiteral("要確認の請求先"), QStringLiteral("A3"), QStringLiteral("預金取引無"),
          QStringLiteral("1997/03/25"), QStringLiteral("お引落指定日 4月25日の抽出から外した請求先 1件")})
        EXPECT_TRUE(listed.contains(t)) << t.toStdString() << " in " << listed.join(u'|').toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("A1")));
    test::renderFirstPage(dialogs.pdfPath, QStringLiteral("checklist_report"));
    EXPECT_EQ(setRows(), (std::vector<std::string>{"A1|その他|1000|", "A2|その他|2500|", "A4|新規|6000|3000"}));
    // What the clerk sees: the 新規 column's list open over A2's cell, the
    // carried part beside the amount.
    main()->DataStrColGrid->setLeftCol(dcShinki - 4);
    ASSERT_TRUE(main()->DataStrColGrid->OpenChoice(2));
    {
        // The window with its open list drawn where it stands on the screen.
        QPixmap shot = main()->grab();
        QWidget* popup = main()->DataStrColGrid->choiceBox()->view()->window();
        QPainter painter(&shot);
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - main()->mapToGlobal(QPoint(0, 0)), popup->grab());
        painter.end();
        shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/mainform-shinki-carry.png"));
    }
    QTest::keyClick(main()->DataStrColGrid->choiceBox()->view(), Qt::Key_Escape);
    QApplication::processEvents();
    const std::string april = writeRequest();
    EXPECT_EQ(codesOf(april), (std::vector<std::string>{"A1|0|1000", "A2|0|2500", "A4|1|6000"}));

    // All transferred: A4's first debit is done, its carry taken.
    bankAnswer(april, "000");
    ASSERT_FALSE(HasFatalFailure());
    clock.set(QDateTime(QDate(1997, 4, 28), QTime(9, 0)));
    showResult([&](TAnswerForm* form) {
        record(form);
        EXPECT_EQ(messages.last().text,
                  QStringLiteral("3件を履歴に記録しました\r請求先の状態: 新規・変更の終了 1件、繰越の精算 1件"));
    });

    // May: the amount is not carried again; A3 is still left out.
    clock.set(QDateTime(QDate(1997, 5, 15), QTime(9, 0)));
    messages.clear();
    messages.queueAnswer(false);
    extractThen();
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_EQ(setRows(), (std::vector<std::string>{"A1|その他|1000|", "A2|その他|2500|", "A4|その他|3000|"}));
    EXPECT_EQ(codesOf(writeRequest()), (std::vector<std::string>{"A1|0|1000", "A2|0|2500", "A4|0|3000"}));

    // The clerk has checked A3's account and clears the mark: A3 comes back.
    inEditor([&](TCustomForm* form) {
        form->Grid().SetRow(3);
        EXPECT_EQ(form->CheckLabel->text(), QStringLiteral("要確認: 預金取引無（1997/03/25）"));
        QTest::mouseClick(form->CheckClearBitBtn, Qt::LeftButton);
        messages.clear();
        messages.queueAnswer(true);
        QTest::mouseClick(form->RegistBitBtn, Qt::LeftButton);
        EXPECT_FALSE(form->Modified());
    });
    messages.clear();
    extractThen();
    EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
    EXPECT_EQ(setRows(),
              (std::vector<std::string>{"A1|その他|1000|", "A2|その他|2500|", "A3|その他|700|", "A4|その他|3000|"}));
}

// The 新規 column is the clerk's to change in the set: the choice reaches the
// request file, is kept by a saved set and comes back when it is opened.
TEST_F(CustomerStateTest, TheNewColumnChosenInTheSetIsWrittenAndKept)
{
    extractAll();
    TStrColGridView* grid = main()->DataStrColGrid;
    grid->ScrollToCell(dcShinki, 2);
    const QRect cell = grid->cellRect(dcShinki, 2);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QAbstractItemView* list = grid->choiceBox()->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(main()->DataSet.DataStrColGrid.Cell(dcShinki, 2), sj(QStringLiteral("新規")));
    EXPECT_EQ(main()->DataSet.DataStrColGrid.Row(), 1); // the amount of the first row is still current
    EXPECT_EQ(codesOf(writeRequest()), (std::vector<std::string>{"A1|0|1000", "A2|1|2500", "A3|0|700"}));

    // F4 on the current row, then the set saved into slot 1 and opened again.
    ASSERT_TRUE(focusInto(grid));
    QTest::keyClick(focused(), Qt::Key_F4);
    list = grid->choiceBox()->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(main()->DataSet.DataStrColGrid.Cell(dcShinki, 1), sj(QStringLiteral("変更")));
    EXPECT_EQ(main()->ChangePanel->text(), QStringLiteral("変更"));
    {
        messages.clear();
        messages.queueAnswer(true);
        ModalScript save([&](QWidget* w) {
            auto* f = qobject_cast<TSaveForm*>(w);
            ASSERT_NE(f, nullptr);
            QTest::mouseClick(f->SaveBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->SaveBitBtn, Qt::LeftButton);
    }
    const std::vector<std::string> saved = setRows();
    extractAll();
    EXPECT_NE(setRows(), saved);
    {
        messages.clear();
        messages.queueAnswers({true, true});
        ModalScript open([&](QWidget* w) {
            auto* f = qobject_cast<TOpenForm*>(w);
            ASSERT_NE(f, nullptr);
            QTest::mouseClick(f->OpenBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main()->OpenBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(setRows(), saved);
    EXPECT_EQ(setRows()[0], "A1|変更|1000|");
}
