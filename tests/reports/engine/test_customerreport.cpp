// The customer list's page model: the group choice, 登録数, every chosen
// customer whatever the amount, the list's own order, and the entry row.
#include "reports/engine/customerreport.h"
#include "tests/reports/reportfixture.h"

#include <gtest/gtest.h>

namespace kelbrin {
namespace {

using test::Customer;

const QDateTime kPrintedAt(QDate(2026, 12, 15), QTime(13, 40, 0));

PageModel build(const TStrColGrid& list, int group)
{
    return GenerateReport(CustomerReport(list, group, kPrintedAt), DefaultPrintableSize());
}

QString titleValue(const PageModel& model, double left)
{
    const QStringList t = test::textsAt(model.pages.at(0), left);
    return t.isEmpty() ? QString("<none>") : t.first();
}

TEST(CustomerReport, GroupChoiceCountsAndListsItsMembers)
{
    const auto list = test::makeCustomerList({
        {"K1", "100", {1, 3}},
        {"K2", "0", {2}},
        {"K3", "", {}},
        {"K4", "50", {1}},
        {"K5", "abc", {10}},
    });
    struct Case {
        int group;
        QString caption;
        QStringList listed;
    };
    const Case cases[] = {
        {0, "全て", {"K1", "K2", "K3", "K4", "K5"}}, // the empty entry row is no customer
        {1, "#1", {"K1", "K4"}},
        {2, "#2", {"K2"}},
        {3, "#3", {"K1"}},
        {4, "#4", {}},
        {10, "#10", {"K5"}},
    };
    for (const Case& c : cases) {
        const PageModel model = build(*list, c.group);
        ASSERT_EQ(model.pages.size(), 1u) << c.caption.toStdString();
        EXPECT_EQ(test::customerNumbers(model.pages[0]), c.listed) << c.caption.toStdString();
        EXPECT_EQ(titleValue(model, 360), c.caption) << c.caption.toStdString();
        EXPECT_EQ(titleValue(model, 481), QString::number(c.listed.size())) << c.caption.toStdString();
        EXPECT_EQ(CountCustomers(*list, c.group), c.listed.size()) << c.caption.toStdString();
    }
}

TEST(CustomerReport, EmptyRowsAnywhereAreNeitherCountedNorListed)
{
    auto list = test::makeCustomerList({{"K1", "1", {1}}, {"K2", "2", {1}}, {"K3", "3", {1}}});
    // A row emptied in the middle, and the entry row at the end.
    for (int c = 1; c < list->ColCount(); ++c)
        list->SetCell(c, 2, "");
    EXPECT_EQ(test::allCustomerNumbers(build(*list, 0)), QStringList({"K1", "K3"}));
    EXPECT_EQ(titleValue(build(*list, 0), 481), "2");
    // A row holding only a group mark is a customer (of that group).
    list->SetCell(ufGroup1, 2, "1");
    EXPECT_EQ(titleValue(build(*list, 1), 481), "3");
}

TEST(CustomerReport, AmountsPrintWhateverTheyAre)
{
    const auto list = test::makeCustomerList({
        {"K1", "1234567", {}},
        {"K2", "0", {}},
        {"K3", "", {}},
        {"K4", "-20", {}},
        {"K5", "3000000000", {}},
        {"K6", "7", {}},
    });
    const PageModel model = build(*list, 0);
    QStringList amounts = test::textsAt(model.pages.at(0), 640);
    amounts.removeAll(QStringLiteral("ご請求額"));
    EXPECT_EQ(amounts, QStringList({"1,234,567", "0", "", "-20", "3,000,000,000", "7"}));
}

TEST(CustomerReport, TextThatIsNoNumberNeverShowsThePreviousAmount)
{
    const auto list = test::makeCustomerList({{"K1", "5000", {}}, {"K2", "12ab", {}}, {"K3", "", {}}});
    const PageModel model = build(*list, 0);
    QStringList amounts = test::textsAt(model.pages.at(0), 640);
    amounts.removeAll(QStringLiteral("ご請求額"));
    EXPECT_EQ(amounts, QStringList({"5,000", "12ab", ""}));
}

TEST(CustomerReport, ListsInTheListsCurrentOrder)
{
    auto list = test::makeCustomerList({{"K3", "1", {}, "ｳｴﾉ"}, {"K1", "1", {}, "ｱｵｷ"}, {"K2", "1", {}, "ｲﾄｳ"}}, false);
    EXPECT_EQ(test::allCustomerNumbers(build(*list, 0)), QStringList({"K3", "K1", "K2"}));
    list->SortByColumn(clAccountName);
    EXPECT_EQ(test::allCustomerNumbers(build(*list, 0)), QStringList({"K1", "K2", "K3"}));
}

TEST(CustomerReport, DetailAndTitlePlaces)
{
    const auto list = test::makeCustomerList({{"K1", "100", {}}});
    const PageModel model = build(*list, 0);
    const ReportPage& page = model.pages.at(0);
    struct Case {
        QString text;
        double left;
        double width;
        TextAlign align;
    };
    const Case cases[] = {
        {"請求先マスタ", 58, 200, TextAlign::Left}, {"グループ：", 273, 87, TextAlign::Left},
        {"登録数：", 417, 64, TextAlign::Left},     {"2026/12/15 13:40:00", 528, 190, TextAlign::Right},
        {"預金種目", 512, 65, TextAlign::Center},   {"当座", 512, 73, TextAlign::Center},
        {"ﾘｿﾅ", 303, 103, TextAlign::Left},         {"ｳﾒﾀﾞ", 407, 103, TextAlign::Left},
        {"0012345", 584, 57, TextAlign::Center},    {"100", 640, 89, TextAlign::Right},
        {"ﾍﾟｰｼﾞ 1", 576, 118, TextAlign::Right},
    };
    for (const Case& c : cases) {
        const ReportText* t = test::findText(page, c.text);
        ASSERT_NE(t, nullptr) << c.text.toStdString();
        EXPECT_EQ(t->rect.left(), c.left) << c.text.toStdString();
        EXPECT_EQ(t->rect.width(), c.width) << c.text.toStdString();
        EXPECT_EQ(t->align, c.align) << c.text.toStdString();
    }
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines[0].from.x(), 32);
    EXPECT_EQ(page.lines[0].to.x(), 32 + 697);
    EXPECT_EQ(page.lines[0].penWidth, 2);
    EXPECT_TRUE(page.boxes.empty());
}

TEST(CustomerReport, PagesHoldTheirLines)
{
    const LinesPerPage per =
        DetailLinesPerPage(CustomerReport(*test::makeCustomerList({}), 0, kPrintedAt), DefaultPrintableSize());
    EXPECT_EQ(per.first, 47);
    EXPECT_EQ(per.later, 50);
    std::vector<Customer> many;
    for (int i = 1; i <= 100; ++i)
        many.push_back({QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), "1", {i % 2 ? 1 : 2}});
    const auto list = test::makeCustomerList(many);
    const PageModel all = build(*list, 0);
    ASSERT_EQ(all.pages.size(), 3u);
    EXPECT_EQ(test::customerNumbers(all.pages[0]).size(), 47);
    EXPECT_EQ(test::customerNumbers(all.pages[1]).size(), 50);
    EXPECT_EQ(test::customerNumbers(all.pages[2]).size(), 3);
    EXPECT_NE(test::findText(all.pages[2], QStringLiteral("ﾍﾟｰｼﾞ 3")), nullptr);
    EXPECT_EQ(build(*list, 1).pages.size(), 2u); // 50 members of #1
}

} // namespace
} // namespace kelbrin
