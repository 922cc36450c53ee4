// What a result gives beyond its display: the day it stands for, its rows
// for the history, and the request set of a second withdrawal.
#include "bank/core/resulthistory.h"

#include "bank/core/requestfile.h"
#include "masters/files/history.h"
#include "masters/files/masterfiles.h"
#include "tests/bank/core/test_resultfixture.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ResultFileBytes;
using kelbrin::test::sj;

TEST(ResultHistory, TheYearIsTheLastTimeTheMonthAndDayCameByTheDayOfRecording)
{
    struct Case {
        const char* month;
        const char* day;
        QDate recordedOn;
        QDate expected; // invalid: none
    } cases[] = {
        {"01", "05", QDate(2027, 1, 20), QDate(2027, 1, 5)},
        {"01", "20", QDate(2027, 1, 20), QDate(2027, 1, 20)}, // the day itself
        {"01", "21", QDate(2027, 1, 20), QDate(2026, 1, 21)},
        {"12", "27", QDate(2027, 1, 8), QDate(2026, 12, 27)}, // over the new year
        {"02", "29", QDate(2028, 3, 10), QDate(2028, 2, 29)},
        {"02", "29", QDate(2027, 3, 10), QDate(2027, 3, 1)}, // no 29 February that year
        {"02", "29", QDate(2028, 2, 29), QDate(2028, 2, 29)},
        {"13", "01", QDate(2027, 1, 8), QDate()},
        {"  ", "05", QDate(2027, 1, 8), QDate()},
    };
    for (const Case& c : cases) {
        ResultHeader h;
        h.Month = c.month;
        h.Day = c.day;
        const std::optional<QDate> got = ResultWithdrawalDay(h, c.recordedOn);
        EXPECT_EQ(got.value_or(QDate()), c.expected)
            << c.month << "/" << c.day << " on " << c.recordedOn.toString(Qt::ISODate).toStdString();
    }
}

TEST(ResultHistory, EachRowIsKeptWithoutTheBanksPadding)
{
    const ResultFile file = DecodeResultFile(ResultFileBytes({"1000", "25000", "300"}, "01 "));
    const ResultHistoryRows rows = ResultHistoryRecords(file, {QDate(2027, 4, 27)});
    ASSERT_TRUE(rows.problem.isEmpty()) << rows.problem.toStdString();
    ASSERT_EQ(rows.records.size(), 3u);
    const HistoryRecord& r = rows.records[1];
    EXPECT_EQ(r.Date, "20270427");
    EXPECT_EQ(r.IraiCode, "1234567890");
    EXPECT_EQ(r.CustomNo, "2"); // without the zeros the request put before it
    EXPECT_EQ(r.AccountName, sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"));
    EXPECT_EQ(r.Amount, "25000");
    EXPECT_EQ(r.Result, "1");
    EXPECT_EQ(r.BankCode, "0001");
    EXPECT_EQ(r.ShitenCode, "001");
    EXPECT_EQ(r.Account, "1000002");
    // A space as the code is a failure without a reason, kept as "?".
    EXPECT_EQ(rows.records[2].Result, "?");
    EXPECT_TRUE(rows.records[2].Failed());
    // What is kept, the history reads back.
    EXPECT_EQ(ParseHistory(HistoryBytes(rows.records)), rows.records);

    std::string bad = ResultFileBytes({"1000", "2000"}, "00");
    bad[2 * 122 + dat::Amount.offset + 3] = 'X';
    const ResultHistoryRows refused = ResultHistoryRecords(DecodeResultFile(bad), {QDate(2027, 4, 27)});
    EXPECT_TRUE(refused.records.empty());
    EXPECT_EQ(refused.problem, QStringLiteral("#2の金額が数字ではないため履歴に記録できません"));
}

TEST(ResultHistory, TheRedebitSetTakesTheFailedRowsWithTheRequesterFromTheHeader)
{
    kelbrin::test::TempDir dir;
    kelbrin::test::ExecutablePathGuard exe{dir.file("Tovane")};
    // The company master knows the requester: its floppy file name is taken.
    CompanyMaster master;
    master[1].IraiCode = "1234567890";
    master[1].FileName = "FD000009";
    SaveCompanyMaster(CompanyMasterPath(), master);

    const ResultFile file = DecodeResultFile(ResultFileBytes({"1000", "25000", "300", "4000"}, "0120"));
    EXPECT_EQ(CountRedebitRows(file).failed, 2);
    EXPECT_EQ(CountRedebitRows(file).insufficient, 1);

    struct Case {
        RedebitRows rows;
        std::vector<std::string> customers, amounts;
        std::int64_t total;
    } cases[] = {
        {RedebitRows::Failed, {"2", "3"}, {"25000", "300"}, 25300},
        {RedebitRows::InsufficientFunds, {"2"}, {"25000"}, 25000},
    };
    for (const Case& c : cases) {
        TransferDataSet set;
        set.MonthText = QStringLiteral("4");
        set.DayText = QStringLiteral("27");
        EXPECT_EQ(BuildRedebitSet(file, c.rows, set), static_cast<int>(c.customers.size()));
        EXPECT_EQ(set.IraiCode, "1234567890");
        EXPECT_EQ(set.IraiName, sj(u"ｶ)ﾃｽﾄｼﾖｳｼﾞ"));
        const TStrColGrid& h = set.HeaderStrColGrid;
        EXPECT_EQ(h.Cell(hcBank, 1), sj(u"ﾃｽﾄｷﾞﾝｺｳ"));
        EXPECT_EQ(h.Cell(hcShiten, 1), sj(u"ﾎﾝﾃﾝ"));
        EXPECT_EQ(h.Cell(hcBankCode, 1), "0123");
        EXPECT_EQ(h.Cell(hcShitenCode, 1), "456");
        EXPECT_EQ(h.Cell(hcShubetsu, 1), sj(u"普通"));
        EXPECT_EQ(h.Cell(hcAccount, 1), "7654321");
        EXPECT_EQ(h.Cell(hcFileName, 1), "FD000009");
        EXPECT_TRUE(set.MonthText.isEmpty());
        EXPECT_TRUE(set.DayText.isEmpty());
        EXPECT_TRUE(set.HeaderChanged && set.DetailsChanged);
        EXPECT_EQ(set.NamePanel, QStringLiteral("再振替データ"));
        const TStrColGrid& d = set.DataStrColGrid;
        ASSERT_EQ(d.RowCount(), static_cast<int>(c.customers.size()) + 1);
        for (std::size_t i = 0; i < c.customers.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            EXPECT_EQ(d.Cell(dcDataNo, r), "#" + std::to_string(r));
            EXPECT_EQ(d.Cell(dcCustomNo, r), c.customers[i]);
            EXPECT_EQ(d.Cell(dcAccountName, r), sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"));
            EXPECT_EQ(d.Cell(dcShubetsu, r), sj(u"普通"));
            EXPECT_EQ(d.Cell(dcSeikyuu, r), c.amounts[i]);
            EXPECT_EQ(d.Cell(dcBank, r), sj(u"ﾐｽﾞﾎ"));
            EXPECT_EQ(d.Cell(dcShiten, r), sj(u"ﾄｳｷﾖｳ"));
        }
        EXPECT_EQ(set.TotalAmount(), c.total);
        // With a date it is a request the bank takes.
        set.MonthText = QStringLiteral("5");
        set.DayText = QStringLiteral("10");
        const RequestFileContent request = BuildRequestFile(set);
        EXPECT_EQ(request.count, static_cast<std::int64_t>(c.customers.size()));
        EXPECT_EQ(request.amount, c.total);
    }
}

// A file of two groups: each row goes into the history with its own group's
// requester and day, the file recorded as one result; the re-debit takes
// every failed row when the groups share requester and account, one group
// otherwise.
TEST(ResultHistory, EachGroupKeepsItsOwnRequesterAndDay)
{
    kelbrin::test::TempDir dir;
    kelbrin::test::ExecutablePathGuard exe{dir.file("Tovane")};
    const ResultFile file =
        DecodeResultFile(kelbrin::test::TwoGroupResultBytes({"1000", "2000"}, "01", {"500", "700", "900"}, "201"));
    ASSERT_EQ(file.GroupCount(), 2u);
    const ResultHistoryRows rows = ResultHistoryRecords(file, {QDate(2027, 4, 27), QDate(2027, 4, 28)});
    ASSERT_TRUE(rows.problem.isEmpty()) << rows.problem.toStdString();
    std::vector<std::string> kept;
    for (const HistoryRecord& r : rows.records)
        kept.push_back(r.Date + " " + r.IraiCode + " " + r.CustomNo + " " + r.Amount + " " + r.Result);
    EXPECT_EQ(kept, (std::vector<std::string>{"20270427 1234567890 1 1000 0", "20270427 1234567890 2 2000 1",
                                              "20270428 9876543210 1 500 2", "20270428 9876543210 2 700 0",
                                              "20270428 9876543210 3 900 1"}));
    const HistoryRecording first = RecordHistory(rows.records);
    EXPECT_FALSE(first.alreadyRecorded);
    EXPECT_EQ(first.added, 5u);
    const HistoryRecording again = RecordHistory(rows.records);
    EXPECT_TRUE(again.alreadyRecorded);
    EXPECT_EQ(LoadHistory().size(), 5u);

    // A row of group 2 whose amount is no number is named with its group.
    std::string bad = kelbrin::test::TwoGroupResultBytes({"1000"}, "0", {"500", "700"}, "00");
    bad[5 * 122 + dat::Amount.offset + 2] = 'X';
    EXPECT_EQ(ResultHistoryRecords(DecodeResultFile(bad), {QDate(2027, 4, 27), QDate(2027, 4, 28)}).problem,
              QStringLiteral("グループ2の#2の金額が数字ではないため履歴に記録できません"));

    // Other requesters: the re-debit is one group's.
    EXPECT_FALSE(GroupsShareRequester(file));
    EXPECT_EQ(CountRedebitRows(file).failed, 3);
    EXPECT_EQ(CountRedebitRows(file, 1).failed, 2);
    EXPECT_EQ(CountRedebitRows(file, 1).insufficient, 1);
    TransferDataSet set;
    EXPECT_EQ(BuildRedebitSet(file, RedebitRows::Failed, set, 1), 2);
    EXPECT_EQ(set.IraiCode, "9876543210");
    EXPECT_EQ(set.DataStrColGrid.Cell(dcCustomNo, 1), "1");
    EXPECT_EQ(set.DataStrColGrid.Cell(dcSeikyuu, 2), "900");

    // The same requester and account on two days: one set of all failed rows.
    std::string sameRequester = kelbrin::test::TwoGroupResultBytes({"1000", "2000"}, "01", {"500", "700"}, "10");
    sameRequester.replace(4 * 122 + hdr::IraiCode.offset, 10, "1234567890");
    const ResultFile same = DecodeResultFile(sameRequester);
    ASSERT_EQ(same.GroupCount(), 2u);
    EXPECT_TRUE(GroupsShareRequester(same));
    TransferDataSet all;
    EXPECT_EQ(BuildRedebitSet(same, RedebitRows::Failed, all), 2);
    EXPECT_EQ(all.DataStrColGrid.Cell(dcSeikyuu, 1), "2000");
    EXPECT_EQ(all.DataStrColGrid.Cell(dcSeikyuu, 2), "500");
}
