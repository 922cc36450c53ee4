// The bank's files from the main window, with a folder standing for the
// floppy: the Options menu's "改行なしで作成" reaching the request file and
// surviving a restart, the confirmation naming the folder and the form, and
// the result read back through "結果" in every form a bank delivers, with the
// file's failures told in Japanese.
#include "app/application.h"
#include "app/mainform.h"
#include "bank/answerform.h"
#include "bank/core/requestfile.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "foundation/settings.h"
#include "masters/files/masterfiles.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"
#include "workspace/inputform.h"

#include <QAction>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::distinctCustomer;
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
        SaveCustomerMaster(dir.data("Custom"), {distinctCustomer("A1", "1000", {1}), distinctCustomer("A2", "2500", {1}),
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
    return {"A1" + pad + "||normal", "A2" + pad + "|" + sj(QStringLiteral("資金不足")) + "|red", "A3" + pad + "||normal"};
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
            EXPECT_EQ(totalsShown(form), (std::vector<std::string>{"3", "000000004200", "2", "000000001700", "1",
                                                                   "000000002500"}))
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
        {"a link to a file that is gone",
         [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }, u"口座振替ファイルが見つかりません"},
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
