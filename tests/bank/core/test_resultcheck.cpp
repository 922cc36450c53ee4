// The bank's totals against the rows they stand for, and what the window
// says about a file beyond its rows.
#include "bank/core/resultcheck.h"

#include "tests/bank/core/test_resultfixture.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ResultFileBytes;

namespace {

// The result of three rows (1000 transferred, 2000 資金不足, 3000
// transferred) with the trailer's field at `field` replaced by `value`.
std::string withTrailer(RecordField field, const std::string& value)
{
    std::string bytes = ResultFileBytes({"1000", "2000", "3000"}, "010");
    bytes.replace(4 * 122 + field.offset, field.width, value);
    return bytes;
}

} // namespace

TEST(ResultCheck, TheBanksTotalsAreComparedWithTheRows)
{
    struct Case {
        const char* name;
        std::string bytes;
        QString text; // empty: they agree
    };
    const QString disagree = QStringLiteral("銀行の合計と明細が一致しません: ");
    std::string badAmount = ResultFileBytes({"1000", "2000", "3000"}, "010");
    badAmount[2 * 122 + dat::Amount.offset + 5] = 'X';
    std::string cut = ResultFileBytes({"1000", "2000", "3000"}, "010");
    cut.resize(3 * 122 + 60); // a data record cut: reading stops before the trailer
    const Case cases[] = {
        {"the bank's answer", ResultFileBytes({"1000", "2000", "3000"}, "010"), {}},
        {"one row fewer than counted", withTrailer(trl::Count, "000004"),
         disagree + QStringLiteral("合計件数 4件（明細 3件）")},
        {"the amount", withTrailer(trl::Amount, "000000007000"),
         disagree + QStringLiteral("合計金額 7,000円（明細 6,000円）")},
        {"transferred and failed split otherwise",
         withTrailer(RecordField{trl::DoneCount.offset, 36}, "000003000000006000000000000000000000"),
         disagree + QStringLiteral("振替済件数 3件（明細 2件）、振替済金額 6,000円（明細 4,000円）、"
                                   "振替不可件数 0件（明細 1件）、振替不可金額 0円（明細 2,000円）")},
        {"a total that is no number", withTrailer(trl::FailAmount, "00000000200X"),
         disagree + QStringLiteral("振替不可金額が数字ではありません")},
        {"a row whose amount is no number", badAmount,
         disagree +
             QStringLiteral(
                 "合計金額 6,000円（明細 4,000円）、振替不可金額 2,000円（明細 0円）、#2の金額が数字ではありません")},
        {"no trailer", cut, QStringLiteral("銀行の合計がありません（トレーラレコードがありません）")},
    };
    for (const Case& c : cases) {
        const ResultFile f = DecodeResultFile(c.bytes);
        ASSERT_EQ(f.GroupCount(), 1u) << c.name;
        EXPECT_EQ(GroupTotalsText(f, 0), c.text) << c.name;
        QStringList notices = c.text.isEmpty() ? QStringList() : QStringList{c.text};
        if (!f.endRead)
            notices << NoEndRecordText(); // the file cut short ends before its end record too
        EXPECT_EQ(ResultNotices(f), notices) << c.name;
    }

    const ResultRowTotals t = CountGroupRows(DecodeResultFile(ResultFileBytes({"1000", "2000", "3000"}, "010")), 0);
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.amount, 6000);
    EXPECT_EQ(t.doneCount, 2);
    EXPECT_EQ(t.doneAmount, 4000);
    EXPECT_EQ(t.failCount, 1);
    EXPECT_EQ(t.failAmount, 2000);
    EXPECT_FALSE(t.badAmountRow.has_value());
}

// The company's request file says it holds no results; its count and amount
// are still compared, its transferred and failed zeros are not.
TEST(ResultCheck, ARequestFileIsComparedByItsCountAndAmountOnly)
{
    TransferDataSet set;
    test::FillRequestSet(set, {"1000", "2000"});
    std::string request = BuildRequestFile(set).bytes;
    ResultFile f = DecodeResultFile(request);
    EXPECT_EQ(ResultNotices(f), QStringList{NoResultsText()});
    request.replace(3 * 122 + trl::Count.offset, 6, "000003");
    f = DecodeResultFile(request);
    EXPECT_EQ(
        ResultNotices(f),
        (QStringList{NoResultsText(), QStringLiteral("銀行の合計と明細が一致しません: 合計件数 3件（明細 2件）")}));
}

TEST(ResultCheck, AFileOfSeveralGroupsNamesEachGroup)
{
    std::string bytes = test::TwoGroupResultBytes({"1000", "2000"}, "01", {"500", "700"}, "20");
    // Group 2's trailer counts one row too many.
    bytes.replace(7 * 122 + trl::Count.offset, 6, "000003");
    const ResultFile f = DecodeResultFile(bytes);
    ASSERT_EQ(f.GroupCount(), 2u);
    EXPECT_EQ(ResultNotices(f),
              (QStringList{QStringLiteral("このファイルには2グループの振替結果があります"),
                           QStringLiteral("グループ2: 銀行の合計と明細が一致しません: 合計件数 3件（明細 2件）")}));
    EXPECT_EQ(ResultGroupCaption(f, 0), QStringLiteral("グループ1: 1234567890 ｶ)ﾃｽﾄｼﾖｳｼﾞ 4月27日"));
    EXPECT_EQ(ResultGroupCaption(f, 1), QStringLiteral("グループ2: 9876543210 ｶ)ﾃｽﾄｼﾖｳｼﾞ 4月28日"));
    EXPECT_TRUE(ResultAnswered(f));
}
