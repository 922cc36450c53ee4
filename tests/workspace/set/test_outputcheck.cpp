#include "foundation/sjis.h"
#include "workspace/set/outputcheck.h"
#include "workspace/set/transferdataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelbrin;

namespace {

std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

// A set the bank could take as it stands: requester, date, company account
// and `rows` customers, each with every column filled and an amount of 1000.
void fillComplete(TransferDataSet& set, int rows)
{
    set.IraiCode = "1234567890";
    set.IraiName = sj(u"ｶ)ﾃｽﾄｼｮｳｼﾞ");
    set.MonthText = QStringLiteral("4");
    set.DayText = QStringLiteral("27");
    TStrColGrid& h = set.HeaderStrColGrid;
    h.SetCell(hcBank, 1, sj(u"ﾃｽﾄｷﾞﾝｺｳ"));
    h.SetCell(hcShiten, 1, sj(u"ﾎﾝﾃﾝ"));
    h.SetCell(hcBankCode, 1, "0123");
    h.SetCell(hcShitenCode, 1, "456");
    h.SetCell(hcShubetsu, 1, sj(u"普通"));
    h.SetCell(hcAccount, 1, "7654321");
    h.SetCell(hcFileName, 1, "FD");

    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        d.SetCell(dcCustomNo, r, "C" + std::to_string(r));
        d.SetCell(dcAccountName, r, sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"));
        d.SetCell(dcShubetsu, r, sj(u"普通"));
        d.SetCell(dcAccount, r, std::to_string(1000000 + r));
        d.SetCell(dcSeikyuu, r, "1000");
        d.SetCell(dcBankCode, r, "0001");
        d.SetCell(dcShitenCode, r, "001");
        d.SetCell(dcBank, r, sj(u"ﾐﾂﾞﾎ"));
        d.SetCell(dcShiten, r, sj(u"ﾄｳｷｮｳ"));
        d.SetCell(dcShinki, r, sj(u"その他"));
    }
    d.PlaceCurrentCell(dcSeikyuu, 1);
    set.RecalcTotals();
}

// What an extraction leaves when the company master is empty: requester and
// company account empty, the customers extracted.
void emptyCompany(TransferDataSet& set)
{
    set.IraiCode.clear();
    set.IraiName.clear();
    for (int c = 0; c < kHeaderColumns; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, std::string());
}

// What an extraction from an empty customer master leaves: one data row,
// titled "#1", every other cell empty.
void oneEmptyRow(TransferDataSet& set)
{
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(2);
    for (int c = dcCustomNo; c < kDetailColumns; ++c)
        d.SetCell(c, 1, std::string());
}

void setAllAmounts(TransferDataSet& set, std::initializer_list<const char*> amounts)
{
    const auto* it = amounts.begin();
    for (int r = 1; r < set.DataStrColGrid.RowCount(); ++r) {
        set.DataStrColGrid.SetCell(dcSeikyuu, r, *it);
        if (++it == amounts.end())
            it = amounts.begin();
    }
}

} // namespace

TEST(OutputCheck, FirstGapInOrderWithItsMessageAndRow)
{
    const char16_t* const requesterCode = u"依頼人ｺｰﾄﾞが入力されていません";
    const char16_t* const requesterName = u"依頼人お名前が入力されていません";
    const char16_t* const month = u"お引落指定月が入力されていません";
    const char16_t* const day = u"お引落指定日が入力されていません";
    const char16_t* const account = u"ご入金口座データが入力されていません";
    const char16_t* const noDetails = u"ご請求先データが入力されていません";
    const char16_t* const nothingPayable = u"口座振替するデータがありません";
    const char16_t* const detailGap = u"ご請求先データに入力されていない箇所があります";

    using Spoil = std::function<void(TransferDataSet&)>;
    auto header = [](int col) { return [col](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(col, 1, ""); }; };
    auto detail = [](int col, int row) {
        return [col, row](TransferDataSet& s) { s.DataStrColGrid.SetCell(col, row, ""); };
    };

    struct Case {
        const char* name;
        int rows;
        Spoil spoil;
        int step; // 0: no problem
        const char16_t* message;
        int row;
    };
    const Case cases[] = {
        {"complete set", 3, [](TransferDataSet&) {}, 0, nullptr, -1},
        {"complete set of one row", 1, [](TransferDataSet&) {}, 0, nullptr, -1},
        {"names, customer number, file name and new-customer column are not tested", 3,
         [](TransferDataSet& s) {
             for (int c : {int(hcBank), int(hcShiten), int(hcFileName)})
                 s.HeaderStrColGrid.SetCell(c, 1, "");
             for (int r = 1; r <= 3; ++r)
                 for (int c : {int(dcCustomNo), int(dcBank), int(dcShiten), int(dcShinki)})
                     s.DataStrColGrid.SetCell(c, r, "");
         },
         0, nullptr, -1},
        {"only some rows payable is enough", 3, [](TransferDataSet& s) { setAllAmounts(s, {"0", "", "5"}); }, 0,
         nullptr, -1},

        {"extraction from an empty company master", 3, emptyCompany, osIraiCode, requesterCode, -1},
        {"requester code alone empty", 3, [](TransferDataSet& s) { s.IraiCode.clear(); }, osIraiCode, requesterCode,
         -1},
        {"requester code before everything else", 1,
         [](TransferDataSet& s) {
             emptyCompany(s);
             s.MonthText.clear();
             s.DayText.clear();
             oneEmptyRow(s);
         },
         osIraiCode, requesterCode, -1},
        {"requester name empty", 3, [](TransferDataSet& s) { s.IraiName.clear(); }, osIraiName, requesterName, -1},
        {"requester name before the date", 3,
         [](TransferDataSet& s) {
             s.IraiName.clear();
             s.MonthText.clear();
         },
         osIraiName, requesterName, -1},

        {"month emptied, day present", 3, [](TransferDataSet& s) { s.MonthText.clear(); }, osMonth, month, -1},
        {"month before day and company account", 3,
         [](TransferDataSet& s) {
             s.MonthText.clear();
             s.DayText.clear();
             s.HeaderStrColGrid.SetCell(hcBankCode, 1, "");
         },
         osMonth, month, -1},
        {"day emptied, month present", 3, [](TransferDataSet& s) { s.DayText.clear(); }, osDay, day, -1},
        {"day before company account", 3,
         [](TransferDataSet& s) {
             s.DayText.clear();
             s.HeaderStrColGrid.SetCell(hcAccount, 1, "");
         },
         osDay, day, -1},

        {"company bank code empty", 3, header(hcBankCode), osCompanyAccount, account, -1},
        {"company branch code empty", 3, header(hcShitenCode), osCompanyAccount, account, -1},
        {"company account type empty", 3, header(hcShubetsu), osCompanyAccount, account, -1},
        {"company account number empty", 3, header(hcAccount), osCompanyAccount, account, -1},
        {"company branch code before the details", 1,
         [](TransferDataSet& s) {
             s.HeaderStrColGrid.SetCell(hcShitenCode, 1, "");
             oneEmptyRow(s);
         },
         osCompanyAccount, account, -1},

        {"one empty row from an empty customer master", 1, oneEmptyRow, osNoDetails, noDetails, -1},
        {"one empty row under a company without names", 1,
         [](TransferDataSet& s) {
             oneEmptyRow(s);
             s.HeaderStrColGrid.SetCell(hcBank, 1, "");
         },
         osNoDetails, noDetails, -1},
        {"one row holding only an amount is not blank", 1,
         [](TransferDataSet& s) {
             oneEmptyRow(s);
             s.DataStrColGrid.SetCell(dcSeikyuu, 1, "1000");
         },
         osDetailGap, detailGap, 1},
        {"one row holding only a customer number is not blank", 1,
         [](TransferDataSet& s) {
             oneEmptyRow(s);
             s.DataStrColGrid.SetCell(dcCustomNo, 1, "C1");
         },
         osNothingPayable, nothingPayable, -1},
        {"a blank row among others is a gap, not an empty set", 3,
         [](TransferDataSet& s) {
             for (int c = dcCustomNo; c < kDetailColumns; ++c)
                 s.DataStrColGrid.SetCell(c, 2, "");
         },
         osDetailGap, detailGap, 2},

        {"a blank first row of several is a gap, not an empty set", 3,
         [](TransferDataSet& s) {
             for (int c = dcCustomNo; c < kDetailColumns; ++c)
                 s.DataStrColGrid.SetCell(c, 1, "");
         },
         osDetailGap, detailGap, 1},

        {"all amounts 0 or empty", 4, [](TransferDataSet& s) { setAllAmounts(s, {"0", "", "0", ""}); },
         osNothingPayable, nothingPayable, -1},
        {"negative, non-numeric and out-of-range amounts are not payable", 4,
         [](TransferDataSet& s) { setAllAmounts(s, {"-5", "abc", "2147483648", "1,000"}); }, osNothingPayable,
         nothingPayable, -1},
        {"nothing payable comes before a row gap", 3,
         [](TransferDataSet& s) {
             setAllAmounts(s, {"0"});
             s.DataStrColGrid.SetCell(dcAccountName, 2, "");
         },
         osNothingPayable, nothingPayable, -1},

        {"row 35 of 40 without account number, amount 0", 40,
         [](TransferDataSet& s) {
             s.DataStrColGrid.SetCell(dcAccount, 35, "");
             s.DataStrColGrid.SetCell(dcSeikyuu, 35, "0");
         },
         osDetailGap, detailGap, 35},
        {"row 35 of 40 without account number, amount empty", 40,
         [](TransferDataSet& s) {
             s.DataStrColGrid.SetCell(dcAccount, 35, "");
             s.DataStrColGrid.SetCell(dcSeikyuu, 35, "");
         },
         osDetailGap, detailGap, 35},
        {"the first failing row is reported", 40,
         [](TransferDataSet& s) {
             s.DataStrColGrid.SetCell(dcShitenCode, 36, "");
             s.DataStrColGrid.SetCell(dcAccount, 35, "");
             s.DataStrColGrid.SetCell(dcAccountName, 39, "");
         },
         osDetailGap, detailGap, 35},
        {"depositor name empty", 3, detail(dcAccountName, 2), osDetailGap, detailGap, 2},
        {"account type empty", 3, detail(dcShubetsu, 2), osDetailGap, detailGap, 2},
        {"account number empty", 3, detail(dcAccount, 1), osDetailGap, detailGap, 1},
        {"bank code empty", 3, detail(dcBankCode, 3), osDetailGap, detailGap, 3},
        {"branch code empty on the last of 40 rows", 40, detail(dcShitenCode, 40), osDetailGap, detailGap, 40},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferDataSet set;
        fillComplete(set, c.rows);
        c.spoil(set);
        set.DataStrColGrid.PlaceCurrentCell(dcSeikyuu, 2 <= set.DataStrColGrid.RowCount() - 1 ? 2 : 1);
        set.HeaderChanged = false;
        set.DetailsChanged = true;
        const int currentRow = set.DataStrColGrid.Row();
        const int rowCount = set.DataStrColGrid.RowCount();

        const std::optional<OutputProblem> p = CheckForOutput(set);
        if (c.step == 0) {
            EXPECT_FALSE(p.has_value()) << "step " << p->step << ": " << p->message.toStdString();
        } else if (!p) {
            ADD_FAILURE() << "no problem found, expected step " << c.step;
        } else {
            EXPECT_EQ(p->step, c.step);
            EXPECT_EQ(p->message, QString::fromUtf16(c.message)) << p->message.toStdString();
            EXPECT_EQ(p->row, c.row);
        }
        // The check only looks.
        EXPECT_EQ(set.DataStrColGrid.Row(), currentRow);
        EXPECT_EQ(set.DataStrColGrid.RowCount(), rowCount);
        EXPECT_FALSE(set.HeaderChanged);
        EXPECT_TRUE(set.DetailsChanged);
    }
}

namespace {

// One detail record as a saved set holds it: the ten fields after the data
// number, each followed by CR LF, the record closed by NUL.
std::string detailRecord(const std::string& account, const std::string& amount)
{
    const std::string fields[] = {"C1", sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"), sj(u"普通"), account, amount,
                                  "0001", "001", sj(u"ﾐﾂﾞﾎ"), sj(u"ﾄｳｷｮｳ"), ""};
    std::string out;
    for (const std::string& f : fields)
        out += f + "\r\n";
    return out + '\0';
}

} // namespace

TEST(OutputCheck, DetailRowsReadFromAFileAreCheckedAsTheyStand)
{
    struct Case {
        const char* name;
        std::string bytes;
        int step;
        int row;
    };
    const Case cases[] = {
        {"complete rows", detailRecord("1111111", "500") + detailRecord("2222222", "0"), 0, -1},
        {"second record without account number", detailRecord("1111111", "500") + detailRecord("", "0") +
                                                      detailRecord("3333333", "700"),
         osDetailGap, 2},
        {"no record holds a payable amount", detailRecord("1111111", "0") + detailRecord("", "x"), osNothingPayable,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferDataSet set;
        fillComplete(set, 1);
        set.DataStrColGrid.LoadFromBytes(c.bytes, false);
        const std::optional<OutputProblem> p = CheckForOutput(set);
        EXPECT_EQ(p ? p->step : 0, c.step);
        EXPECT_EQ(p ? p->row : -1, c.row);
    }
}
