// The result list's page model: each group with its header, the bank's
// totals and the rows counted, then its rows with their result and what to
// do, the failed ones first or alone.
#include "reports/engine/resultreport.h"

#include "bank/core/resultreader.h"
#include "reports/engine/listbands.h"
#include "tests/bank/core/test_resultfixture.h"

#include <gtest/gtest.h>

#include <map>

namespace kelbrin {
namespace {

const QDateTime kPrintedAt(QDate(2027, 1, 26), QTime(10, 5, 0));

PageModel build(const std::string& bytes, ResultListRows rows, const QString& name = QStringLiteral("kekka.txt"))
{
    auto file = std::make_shared<const ResultFile>(DecodeResultFile(bytes));
    return GenerateReport(ResultReport(file, rows, name, kPrintedAt), DefaultPrintableSize());
}

std::vector<std::string> str(const QStringList& l)
{
    std::vector<std::string> out;
    for (const QString& s : l)
        out.push_back(s.toStdString());
    return out;
}

// The texts of each line of the pages, left to right and joined by " | ".
QStringList lines(const PageModel& model)
{
    QStringList out;
    for (const ReportPage& page : model.pages) {
        std::map<double, std::map<double, QString>> rows;
        for (const ReportText& t : page.texts)
            if (!t.text.isEmpty())
                rows[t.rect.top()][t.rect.left()] = t.text;
        for (const auto& [top, texts] : rows) {
            QStringList parts;
            for (const auto& [left, text] : texts)
                parts << text;
            out << parts.join(QStringLiteral(" | "));
        }
    }
    return out;
}

QStringList detailLines(const PageModel& model)
{
    QStringList all = lines(model);
    QStringList out;
    bool inList = false;
    for (const QString& l : all) {
        if (l.startsWith(QStringLiteral("番号 | ")))
            inList = true;
        else if (l.startsWith(QStringLiteral("ﾍﾟｰｼﾞ ")))
            inList = false;
        else if (inList)
            out << l;
    }
    return out;
}

const std::string kGroup1 =
    QStringLiteral(
        "グループ1　依頼人ｺｰﾄﾞ 1234567890　ｶ)ﾃｽﾄｼﾖｳｼﾞ　お引落指定日 4月27日　ご入金口座 ﾃｽﾄｷﾞﾝｺｳ ﾎﾝﾃﾝ 普通 7654321")
        .toStdString();
const std::string kGroup2 =
    QStringLiteral(
        "グループ2　依頼人ｺｰﾄﾞ 9876543210　ｶ)ﾃｽﾄｼﾖｳｼﾞ　お引落指定日 4月28日　ご入金口座 ﾃｽﾄｷﾞﾝｺｳ ﾎﾝﾃﾝ 普通 7654321")
        .toStdString();

std::string row(int n, int customer, const char* amount, const char16_t* result, const char16_t* step = nullptr)
{
    QString s = QStringLiteral("#%1 | %2 | ﾔﾏﾀﾞ ﾀﾛｳ | 0001-001 普通 %3 | %4 | %5")
                    .arg(n)
                    .arg(customer)
                    .arg(1000000 + customer)
                    .arg(QString::fromLatin1(amount), QString::fromUtf16(result));
    if (step)
        s += QStringLiteral(" | ") + QString::fromUtf16(step);
    return s.toStdString();
}

TEST(ResultReport, EachGroupWithItsTotalsThenTheFailedRowsFirst)
{
    const std::string bytes = test::TwoGroupResultBytes({"1000", "2000", "3000"}, "010", {"500", "700"}, "02");
    const PageModel model = build(bytes, ResultListRows::FailedFirst);
    ASSERT_EQ(model.pages.size(), 1u);
    const QStringList all = lines(model);
    ASSERT_GE(all.size(), 4);
    EXPECT_EQ(str(all.mid(0, 4)),
              str({QStringLiteral("口座振替結果"), QStringLiteral("ファイル：kekka.txt | 2027/01/26 10:05:00"),
                   QStringLiteral("印刷する明細：振替不可を先に全件 | 2グループ　明細 5件（振替不可 2件）"),
                   QStringLiteral("番号 | 顧客番号 | 預金者名 | 口座 | ご請求額 | 振替結果 | 対応")}));
    EXPECT_EQ(
        str(detailLines(model)),
        (std::vector<std::string>{
            kGroup1,
            QStringLiteral("銀行の合計　3件 6,000円　振替済 2件 4,000円　振替不可 1件 2,000円").toStdString(),
            QStringLiteral("明細の集計　3件 6,000円　振替済 2件 4,000円　振替不可 1件 2,000円　（銀行の合計と一致）")
                .toStdString(),
            row(2, 2, "2,000", u"資金不足", u"再振替か翌月に請求"),
            row(1, 1, "1,000", u"振替済"),
            row(3, 3, "3,000", u"振替済"),
            kGroup2,
            QStringLiteral("銀行の合計　2件 1,200円　振替済 1件 500円　振替不可 1件 700円").toStdString(),
            QStringLiteral("明細の集計　2件 1,200円　振替済 1件 500円　振替不可 1件 700円　（銀行の合計と一致）")
                .toStdString(),
            row(2, 2, "700", u"預金取引無", u"口座を確認し依頼書を取り直す"),
            row(1, 1, "500", u"振替済"),
        }));
}

TEST(ResultReport, FailedOnlyListsTheFailuresAndSaysWhereThereAreNone)
{
    const std::string bytes = test::TwoGroupResultBytes({"1000", "2000", "3000"}, "01N", {"500"}, "0");
    const QStringList listed = detailLines(build(bytes, ResultListRows::FailedOnly));
    ASSERT_EQ(listed.size(), 9) << listed.join(u'\n').toStdString();
    EXPECT_EQ(listed[3].toStdString(), row(2, 2, "2,000", u"資金不足", u"再振替か翌月に請求"));
    EXPECT_EQ(listed[4].toStdString(), row(3, 3, "3,000", u"コード N", u"コードの意味を銀行に確認"));
    EXPECT_EQ(listed[5].toStdString(), kGroup2);
    EXPECT_EQ(listed[8].toStdString(), QStringLiteral("振替不可の明細はありません").toStdString());
    EXPECT_EQ(lines(build(bytes, ResultListRows::FailedOnly))[2].toStdString(),
              QStringLiteral("印刷する明細：振替不可のみ | 2グループ　明細 4件（振替不可 2件）").toStdString());
}

TEST(ResultReport, TotalsThatDisagreeAndAFileWithoutResultsAreSaid)
{
    std::string bytes = test::ResultFileBytes({"1000", "2000"}, "01");
    bytes.replace(3 * 122 + trl::Amount.offset, 12, "000000009000");
    QStringList listed = detailLines(build(bytes, ResultListRows::FailedFirst));
    ASSERT_GE(listed.size(), 4);
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("依頼人ｺｰﾄﾞ 1234567890"))) << listed[0].toStdString();
    EXPECT_EQ(listed[1].toStdString(),
              QStringLiteral("銀行の合計　2件 9,000円　振替済 1件 1,000円　振替不可 1件 2,000円").toStdString());
    EXPECT_EQ(
        listed[2].toStdString(),
        QStringLiteral("明細の集計　2件 3,000円　振替済 1件 1,000円　振替不可 1件 2,000円　（銀行の合計と不一致）")
            .toStdString());
    EXPECT_EQ(listed[3].toStdString(),
              QStringLiteral("銀行の合計と明細が一致しません: 合計金額 9,000円（明細 3,000円）").toStdString());

    TransferDataSet set;
    test::FillRequestSet(set, {"1000"});
    listed = detailLines(build(BuildRequestFile(set).bytes, ResultListRows::FailedFirst));
    ASSERT_EQ(listed.size(), 5);
    EXPECT_EQ(listed[3].toStdString(),
              QStringLiteral("振替結果が入っていません。銀行が処理する前の口座振替データです").toStdString());
    EXPECT_EQ(listed[4].toStdString(), row(1, 1, "1,000", u"結果なし"));
}

TEST(ResultReport, ALongResultRunsOnOverPagesWithTheColumnHeaderOnEach)
{
    std::vector<std::string> amounts(120, "100");
    std::string codes(120, '0');
    codes[100] = '1';
    const PageModel model = build(test::ResultFileBytes(amounts, codes), ResultListRows::FailedFirst);
    ASSERT_GE(model.pages.size(), 3u);
    int headers = 0;
    for (const QString& l : lines(model))
        headers += l.startsWith(QStringLiteral("番号 | ")) ? 1 : 0;
    EXPECT_EQ(headers, static_cast<int>(model.pages.size()));
    const QStringList listed = detailLines(model);
    ASSERT_EQ(listed.size(), 3 + 120);
    EXPECT_EQ(listed[3].toStdString(), row(101, 101, "100", u"資金不足", u"再振替か翌月に請求"));
    EXPECT_EQ(listed[4].toStdString(), row(1, 1, "100", u"振替済"));
    // Generated again (the preview, then printing): the same pages.
    auto file = std::make_shared<const ResultFile>(DecodeResultFile(test::ResultFileBytes(amounts, codes)));
    const BandedReport report =
        ResultReport(file, ResultListRows::FailedFirst, QStringLiteral("kekka.txt"), kPrintedAt);
    EXPECT_EQ(GenerateReport(report, DefaultPrintableSize()), GenerateReport(report, DefaultPrintableSize()));
}

} // namespace
} // namespace kelbrin
