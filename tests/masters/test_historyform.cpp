// The customer's past results from the customer editor ("履歴(&Y)…") and
// their CSV file: what the clerk sees and what lands on disk.
#include "bank/bankcodeform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/csv.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/history.h"
#include "masters/files/masterfiles.h"
#include "masters/historyform.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "csvchooser.h"
#include "modalscript.h"
#include "testdir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;
using kelbrin::testing::ModalScript;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }

CustomerRecord customer(const char* number, const char* account)
{
    CustomerRecord r;
    r.CustomNo = number;
    r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
    r.Shubetsu = sj(QStringLiteral("普通"));
    r.Account = account;
    r.Seikyuu = "5000";
    r.Bank = sj(QStringLiteral("ﾐｽﾞﾎ"));
    r.BankCode = "0001";
    r.Shiten = sj(QStringLiteral("ﾄｳｷﾖｳ"));
    r.ShitenCode = "001";
    return r;
}

HistoryRecord rec(const char* date, const char* number, const char* account, const char* amount, const char* code)
{
    HistoryRecord r;
    r.Date = date;
    r.IraiCode = "1234567890";
    r.CustomNo = number;
    r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
    r.Amount = amount;
    r.Result = code;
    r.BankCode = "0001";
    r.ShitenCode = "001";
    r.Account = account;
    return r;
}

const std::vector<HistoryRecord> kHistory = {
    rec("20270105", "12", "1000001", "5000", "1"), // the master's "0012"
    rec("20270105", "", "1000002", "3000", "0"),   // the customer without a number
    rec("20270120", "12", "1000001", "5000", "0"), // re-debit of January
    rec("20261205", "12", "1000001", "4800", "2"), rec("20270205", "99", "1000009", "7000", "1"), // someone else
};

class HistoryFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SaveCustomerMaster(dir.data("Custom"), {customer("0012", "1000001"), customer("", "1000002")});
        WriteBytes(dir.data("History"), HistoryBytes(kHistory));
    }
    void openEditor()
    {
        bank = std::make_unique<TBankCodeForm>();
        editor = std::make_unique<TCustomForm>(bank.get(), GroupTable{});
        ASSERT_TRUE(editor->Loaded());
        editor->show();
        QApplication::setActiveWindow(editor.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    void TearDown() override
    {
        editor.reset();
        bank.reset();
    }
    std::vector<std::string> column(const TStrColGrid& g, int col)
    {
        std::vector<std::string> out;
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            out.push_back(g.Cell(col, r));
        return out;
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TCustomForm> editor;
};

} // namespace

TEST_F(HistoryFormTest, TheEditorShowsTheCurrentCustomersResultsNewestFirstFailuresInRed)
{
    struct Case {
        int row;
        std::vector<std::string> dates, amounts, results;
        QString status;
    } cases[] = {
        {1,
         {"2027/01/20", "2027/01/05", "2026/12/05"},
         {"5000", "5000", "4800"},
         {sj(QStringLiteral("振替済")), sj(QStringLiteral("資金不足")), sj(QStringLiteral("預金取引無"))},
         QStringLiteral("3件（うち振替不可2件）")},
        {2, {"2027/01/05"}, {"3000"}, {sj(QStringLiteral("振替済"))}, QStringLiteral("1件（うち振替不可0件）")},
    };
    openEditor();
    for (const Case& c : cases) {
        editor->Grid().SetRow(c.row);
        ModalScript window([&](QWidget* w) {
            auto* form = qobject_cast<THistoryForm*>(w);
            ASSERT_NE(form, nullptr) << c.row;
            const TStrColGrid& g = form->Grid();
            EXPECT_EQ(column(g, hcolDate), c.dates) << c.row;
            EXPECT_EQ(column(g, hcolAmount), c.amounts) << c.row;
            EXPECT_EQ(column(g, hcolResult), c.results) << c.row;
            for (int r = 1; r < g.RowCount(); ++r)
                EXPECT_EQ(g.CellBackColor(hcolResult, r),
                          c.results[std::size_t(r - 1)] == sj(QStringLiteral("振替済")) ? clWindow : clRed)
                    << c.row << "," << r;
            EXPECT_EQ(form->StatusLabel->text(), c.status);
            if (c.row == 1) {
                const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
                QDir().mkpath(shots);
                form->grab().save(shots + QStringLiteral("/historyform.png"));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        QTest::mouseClick(editor->HistoryBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(messages.count(), 0u) << messages.shownTexts().toStdString();
}

TEST_F(HistoryFormTest, ADamagedHistoryIsToldAndNoWindowOpens)
{
    const std::string damaged = HistoryBytes(kHistory) + "2027";
    WriteBytes(dir.data("History"), damaged);
    openEditor();
    {
        ModalScript none([](QWidget*) {}, kelbrin::testing::WaitLimitMs(), false);
        QTest::mouseClick(editor->HistoryBitBtn, Qt::LeftButton);
        EXPECT_FALSE(none.ran());
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text.toStdString(),
              QStringLiteral("履歴ファイル %1 が壊れているため使えません（7番目のレコード: 途中で切れています）")
                  .arg(QString::fromStdString(dir.data("History")))
                  .toStdString());
    EXPECT_EQ(ReadBytes(dir.data("History")), damaged);
}

TEST_F(HistoryFormTest, TheCsvHoldsTheCustomersResultsOrTheWholeHistory)
{
    struct Case {
        bool all;
        int encoding; // 0 Shift-JIS, 1 UTF-8
        std::size_t rows;
    } cases[] = {{false, 0, 3}, {true, 1, 5}};
    for (const Case& c : cases) {
        THistoryForm form({"0012", "", "", ""}, sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")));
        ASSERT_TRUE(form.Loaded());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.AllCheckBox->setChecked(c.all);
        const std::string path = dir.path(c.all ? "all.csv" : "one.csv");
        {
            ModalScript chooser(
                [&](QWidget* w) { kelbrin::testing::ChooseCsvFile(w, QString::fromStdString(path), c.encoding); });
            QTest::mouseClick(form.CsvBitBtn, Qt::LeftButton);
        }
        EXPECT_EQ(messages.last().text, QStringLiteral("履歴%1件をCSVファイルに書き出しました").arg(c.rows));
        const std::string bytes = ReadBytes(path);
        const std::vector<CsvRecord> read = ReadCsv(bytes, c.encoding == 0 ? CsvEncoding::ShiftJis : CsvEncoding::Utf8);
        ASSERT_EQ(read.size(), c.rows + 1) << c.all;
        EXPECT_EQ(read[0].fields.at(0), sj(QStringLiteral("引落日")));
        if (!c.all) {
            EXPECT_EQ(read[1].fields.at(0), "2027/01/20"); // newest first, as shown
            EXPECT_EQ(read[3].fields.at(6), sj(QStringLiteral("預金取引無")));
        } else {
            EXPECT_EQ(read[5].fields.at(2), "99"); // in the file's order
        }
        EXPECT_EQ(bytes, HistoryCsv(c.all ? kHistory : form.Records(),
                                    c.encoding == 0 ? CsvEncoding::ShiftJis : CsvEncoding::Utf8));
    }
}
