/*
 * Tests CheckForOutput, which goes through a transfer set and returns the first problem that keeps
 * it from being written, or nothing. The sets start complete, from fillComplete; a case then
 * spoils its set through a lambda or by loading detail records from bytes, and the returned step
 * and row are compared, in places the message too. The tables fix the order of the checks:
 * requester, month, day, company account, empty details, nothing payable, row gaps, and after
 * these the calendar date, company values, file name and customer values. A row of -1 stands for a
 * problem that belongs to no detail row.
 */
#include "foundation/sjis.h"
#include "workspace/set/outputcheck.h"
#include "workspace/set/transferdataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelbrin;

namespace {

// Grid cells and requester fields hold Shift_JIS bytes, so Japanese test text written as UTF-16
// literals goes through here first. Half-width katakana then take one byte each and kanji two,
// which decides how much of a field they fill.
std::string sj(const char16_t* s) { return sjis::fromUnicode(QString::fromUtf16(s)); }

// A set the bank could take as it stands: requester, date, company account
// and `rows` customers, each with every column filled and an amount of 1000.
void fillComplete(TransferDataSet& set, int rows)
{
    // Ten digits fill the field: the value test further down refuses eleven. The bank code of four
    // digits and the account number of seven are at their limit in the same way.
    set.IraiCode = "1234567890";
    set.IraiName = sj(u"ｶ)ﾃｽﾄｼﾖｳｼﾞ");
    // The date is held as QString, not as bytes. 27 April is a day that exists, so the set passes
    // the calendar check as well as the presence check.
    set.MonthText = QStringLiteral("4");
    set.DayText = QStringLiteral("27");
    TStrColGrid& h = set.HeaderStrColGrid;
    h.SetCell(hcBank, 1, sj(u"ﾃｽﾄｷﾞﾝｺｳ"));
    h.SetCell(hcShiten, 1, sj(u"ﾎﾝﾃﾝ"));
    h.SetCell(hcBankCode, 1, "0123");
    h.SetCell(hcShitenCode, 1, "456");
    h.SetCell(hcShubetsu, 1, sj(u"普通"));
    h.SetCell(hcAccount, 1, "7654321");
    // Six characters beginning with FD, which the file name check accepts; FD001, one character
    // shorter, is refused.
    h.SetCell(hcFileName, 1, "FD0001");

    TStrColGrid& d = set.DataStrColGrid;
    // One more than the number of customers, because row 0 is not a customer row. Three customers
    // need a count of 4 and occupy rows 1 to 3.
    d.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        d.SetCell(dcCustomNo, r, "C" + std::to_string(r));
        d.SetCell(dcAccountName, r, sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"));
        d.SetCell(dcShubetsu, r, sj(u"普通"));
        // Row 1 gets 1000001 and row 40 gets 1000040, so the number keeps its seven digits for the
        // row counts used here.
        d.SetCell(dcAccount, r, std::to_string(1000000 + r));
        d.SetCell(dcSeikyuu, r, "1000");
        d.SetCell(dcBankCode, r, "0001");
        d.SetCell(dcShitenCode, r, "001");
        d.SetCell(dcBank, r, sj(u"ﾐﾂﾞﾎ"));
        d.SetCell(dcShiten, r, sj(u"ﾄｳｷﾖｳ"));
        d.SetCell(dcShinki, r, sj(u"その他"));
    }
    d.PlaceCurrentCell(dcSeikyuu, 1);
    // Has to follow the amounts, since the totals are taken from the rows: three customers give
    // 3,000 yen.
    set.RecalcTotals();
}

// What an extraction leaves when the company master is empty: requester and
// company account empty, the customers extracted.
void emptyCompany(TransferDataSet& set)
{
    set.IraiCode.clear();
    set.IraiName.clear();
    // Clears the whole company row, the file name included. The requester code is still the
    // problem reported, because it is tested first.
    for (int c = 0; c < kHeaderColumns; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, std::string());
}

// What an extraction from an empty customer master leaves: one data row,
// titled "#1", every other cell empty.
void oneEmptyRow(TransferDataSet& set)
{
    TStrColGrid& d = set.DataStrColGrid;
    // Leaves row 0 and one data row; further rows of a larger set are dropped. The loop starts
    // after the data number, so row 1 keeps the title that fillComplete gave it.
    d.SetRowCount(2);
    for (int c = dcCustomNo; c < kDetailColumns; ++c)
        d.SetCell(c, 1, std::string());
}

// Deals the given amounts out to the data rows from row 1 down and starts again at the first when
// the list runs out, so a single entry goes to every row. The list needs at least one entry, since
// the first is read before the end is tested. The totals are not recomputed.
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

// Each case has one expected result. Where a set has several gaps, the one expected shows which
// check comes first, so changing the order of the checks breaks these cases even if all the gaps
// are still found.
TEST(OutputCheck, FirstGapInOrderWithItsMessageAndRow)
{
    // The full texts are spelled out here and not taken from the checking code, so a changed
    // wording fails the test. Some gaps share a text: the four company account cells have one, the
    // five detail cells another.
    const char16_t* const requesterCode = u"依頼人ｺｰﾄﾞが入力されていません";
    const char16_t* const requesterName = u"依頼人お名前が入力されていません";
    const char16_t* const month = u"お引落指定月が入力されていません";
    const char16_t* const day = u"お引落指定日が入力されていません";
    const char16_t* const account = u"ご入金口座データが入力されていません";
    const char16_t* const noDetails = u"ご請求先データが入力されていません";
    const char16_t* const nothingPayable = u"口座振替するデータがありません";
    const char16_t* const detailGap = u"ご請求先データに入力されていない箇所があります";

    using Spoil = std::function<void(TransferDataSet&)>;
    // Makes a spoiler that empties one company cell. The column is captured by value because the
    // returned lambda runs after this call has ended.
    auto header = [](int col) { return [col](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(col, 1, ""); }; };
    auto detail = [](int col, int row) {
        return [col, row](TransferDataSet& s) { s.DataStrColGrid.SetCell(col, row, ""); };
    };

    struct Case {
        const char* name;
        int rows;
        Spoil spoil;
        int step; // 0: no problem
        // Null in the cases with step 0, where it is not read; the cases that expect a problem
        // need a text here.
        const char16_t* message;
        // Data row counted from 1, or -1 when the problem concerns the requester, the date, the
        // company account or the set as a whole.
        int row;
    };
    const Case cases[] = {
        {"complete set", 3, [](TransferDataSet&) {}, 0, nullptr, -1},
        {"complete set of one row", 1, [](TransferDataSet&) {}, 0, nullptr, -1},
        // (An empty file name is caught later, by the field checks.)
        {"names, customer number and new-customer column are not tested", 3,
         [](TransferDataSet& s) {
             // Bank and branch names may be missing, while their codes may not: the cases further
             // down that empty a code expect a problem.
             for (int c : {int(hcBank), int(hcShiten)})
                 s.HeaderStrColGrid.SetCell(c, 1, "");
             for (int r = 1; r <= 3; ++r)
                 for (int c : {int(dcCustomNo), int(dcBank), int(dcShiten), int(dcShinki)})
                     s.DataStrColGrid.SetCell(c, r, "");
         },
         0, nullptr, -1},
        {"only some rows payable is enough", 3,
         [](TransferDataSet& s) {
             // Rows 1 to 3 get 0, nothing and 5. One payable amount is enough, and the empty
             // amount in row 2 is not reported as a gap.
             setAllAmounts(s, {"0", "", "5"});
         },
         0, nullptr, -1},

        {"extraction from an empty company master", 3, emptyCompany, osIraiCode, requesterCode, -1},
        {"requester code alone empty", 3, [](TransferDataSet& s) { s.IraiCode.clear(); }, osIraiCode, requesterCode,
         -1},
        {"requester code before everything else", 1,
         [](TransferDataSet& s) {
             // Requester, both parts of the date, company account and customer are all missing at
             // once, and only the requester code may be reported.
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
             // Three gaps in the order in which they are tested, so the month has to win over the
             // day and the bank code.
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
             // The company account is tested before the rows, so the blank customer row stays
             // unreported.
             s.HeaderStrColGrid.SetCell(hcShitenCode, 1, "");
             oneEmptyRow(s);
         },
         osCompanyAccount, account, -1},

        {"one empty row from an empty customer master", 1, oneEmptyRow, osNoDetails, noDetails, -1},
        {"one empty row under a company without names", 1,
         [](TransferDataSet& s) {
             // The missing bank name is no gap, so the check goes on to the details and reports
             // the blank customer.
             oneEmptyRow(s);
             s.HeaderStrColGrid.SetCell(hcBank, 1, "");
         },
         osNoDetails, noDetails, -1},
        {"one row holding only an amount is not blank", 1,
         [](TransferDataSet& s) {
             oneEmptyRow(s);
             // An amount alone makes the row count as data. It is payable too, so the check passes
             // that test and stops at the missing account fields of row 1.
             s.DataStrColGrid.SetCell(dcSeikyuu, 1, "1000");
         },
         osDetailGap, detailGap, 1},
        {"one row holding only a customer number is not blank", 1,
         [](TransferDataSet& s) {
             oneEmptyRow(s);
             // The counterpart without an amount: the row counts as data, but nothing in it is
             // payable, and that is tested before the gaps.
             s.DataStrColGrid.SetCell(dcCustomNo, 1, "C1");
         },
         osNothingPayable, nothingPayable, -1},
        {"a blank row among others is a gap, not an empty set", 3,
         [](TransferDataSet& s) {
             // The data number stays, as it does not make a row count as filled. Rows 1 and 3 keep
             // their amounts, so the set has something payable and row 2 is reported as a gap.
             for (int c = dcCustomNo; c < kDetailColumns; ++c)
                 s.DataStrColGrid.SetCell(c, 2, "");
         },
         osDetailGap, detailGap, 2},

        {"a blank first row of several is a gap, not an empty set", 3,
         [](TransferDataSet& s) {
             // A test that looked at row 1 alone would take this set for an empty one, although
             // rows 2 and 3 are filled.
             for (int c = dcCustomNo; c < kDetailColumns; ++c)
                 s.DataStrColGrid.SetCell(c, 1, "");
         },
         osDetailGap, detailGap, 1},

        {"all amounts 0 or empty", 4,
         [](TransferDataSet& s) {
             setAllAmounts(s, {"0", "", "0", ""});
         },
         osNothingPayable, nothingPayable, -1},
        {"negative, non-numeric and out-of-range amounts are not payable", 4,
         [](TransferDataSet& s) {
             // 2147483648 is one more than a signed 32-bit integer can hold, and 1,000 fails for
             // its comma. None of the four counts as payable, so the result is the same as for
             // zeros.
             setAllAmounts(s, {"-5", "abc", "2147483648", "1,000"});
         },
         osNothingPayable, nothingPayable, -1},
        {"nothing payable comes before a row gap", 3,
         [](TransferDataSet& s) {
             // The single entry makes all three amounts 0. Row 2 also lacks its depositor name,
             // yet the problem of the whole set is reported first.
             setAllAmounts(s, {"0"});
             s.DataStrColGrid.SetCell(dcAccountName, 2, "");
         },
         osNothingPayable, nothingPayable, -1},

        {"row 35 of 40 without account number, amount 0", 40,
         [](TransferDataSet& s) {
             // The gap is in a row without a payable amount and is reported all the same. The
             // presence test covers such rows, unlike the value checks, which pass over rows that
             // are not written.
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
             // Gaps in rows 35, 36 and 39, entered out of order and in different columns: the
             // lowest row number decides, not the column.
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
        // Done after spoiling, because a spoiler may shrink the grid. With three customers 2 <= 3
        // holds and row 2 is selected; with one customer 2 <= 1 fails and row 1 is taken.
        set.DataStrColGrid.PlaceCurrentCell(dcSeikyuu, 2 <= set.DataStrColGrid.RowCount() - 1 ? 2 : 1);
        // The two flags get opposite values, so the test notices a check that sets the one as well
        // as a check that clears the other.
        set.HeaderChanged = false;
        set.DetailsChanged = true;
        const int currentRow = set.DataStrColGrid.Row();
        const int rowCount = set.DataStrColGrid.RowCount();

        const std::optional<OutputProblem> p = CheckForOutput(set);
        if (c.step == 0) {
            // The streamed text is evaluated only when the expectation fails, and then p holds a
            // problem, so an empty p is not dereferenced.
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
    // Ten fields in column order, from the customer number to the new-customer text. Only account
    // and amount vary; the carried part of the amount is not among them.
    const std::string fields[] = {"C1",   sj(u"ﾔﾏﾀﾞ ﾀﾛｳ"), sj(u"普通"), account,      amount,
                                  "0001", "001",           sj(u"ﾐﾂﾞﾎ"), sj(u"ﾄｳｷﾖｳ"), ""};
    std::string out;
    for (const std::string& f : fields)
        out += f + "\r\n";
    // Adding the character appends one NUL byte. A string literal holding a NUL would add nothing,
    // as it is read only up to its first NUL.
    return out + '\0';
}

} // namespace

// The same checks on rows that come in through LoadFromBytes and not cell by cell. Loading lets
// through an empty account number or the amount x, so these have to be found here.
TEST(OutputCheck, DetailRowsReadFromAFileAreCheckedAsTheyStand)
{
    struct Case {
        const char* name;
        std::string bytes;
        int step;
        int row;
    };
    // In the last case the second record also lacks its account number, but neither 0 nor x is
    // payable, and that is reported first.
    const Case cases[] = {
        {"complete rows", detailRecord("1111111", "500") + detailRecord("2222222", "0"), 0, -1},
        {"second record without account number",
         detailRecord("1111111", "500") + detailRecord("", "0") + detailRecord("3333333", "700"), osDetailGap, 2},
        {"no record holds a payable amount", detailRecord("1111111", "0") + detailRecord("", "x"), osNothingPayable,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferDataSet set;
        // Supplies requester, date and company account; its single customer row is replaced by the
        // load that follows.
        fillComplete(set, 1);
        // False because these records carry no data number of their own. Records that begin with
        // one, as in the slot files, are loaded with true.
        set.DataStrColGrid.LoadFromBytes(c.bytes, false);
        const std::optional<OutputProblem> p = CheckForOutput(set);
        // A missing problem is mapped to the values the table uses for it, step 0 and row -1.
        EXPECT_EQ(p ? p->step : 0, c.step);
        EXPECT_EQ(p ? p->row : -1, c.row);
    }
}

// After the presence checks, every value that goes into the request file must
// fit its field: digits where the field is numeric, bank characters where it
// is text, never more bytes than the field holds, an account type the record
// has a code for, a usable floppy file name, totals within the trailer.
TEST(OutputCheck, EveryWrittenValueFitsItsField)
{
    const QString company = QStringLiteral("ご入金口座データに使用できない文字か桁数を超える値があります");
    const QString detail = QStringLiteral("ご請求先データに使用できない文字か桁数を超える値があります");
    const QString totals = QStringLiteral("合計金額が大きすぎるためフロッピーを作成できません");

    using Spoil = std::function<void(TransferDataSet&)>;
    // The value is captured by copy, so the spoiler owns its text when it runs later in the loop.
    auto head = [](int col, std::string v) {
        return [col, v](TransferDataSet& s) { s.HeaderStrColGrid.SetCell(col, 1, v); };
    };
    auto cell = [](int col, int row, std::string v) {
        return [col, row, v](TransferDataSet& s) { s.DataStrColGrid.SetCell(col, row, v); };
    };
    // Exactly the width of a bank or branch name; the cases with 16 bytes go one over.
    const std::string fifteen(15, 'A');
    struct Case {
        const char* name;
        Spoil spoil;
        int step; // 0: the set passes
        int row;
    };
    const Case cases[] = {
        {"widths exactly filled",
         [&](TransferDataSet& s) {
             // These values sit on their upper limits: 40 bytes of requester name, 15 of bank and
             // branch name, 8 characters of file name, 30 bytes of depositor name, 20 of customer
             // number, and the largest signed 32-bit amount. The cases with 41, 16, 9, 31 and 21
             // go one over.
             s.IraiName = std::string(40, 'A');
             s.HeaderStrColGrid.SetCell(hcBank, 1, fifteen);
             s.HeaderStrColGrid.SetCell(hcShiten, 1, fifteen);
             s.HeaderStrColGrid.SetCell(hcFileName, 1, "FD123456");
             s.DataStrColGrid.SetCell(dcAccountName, 2, std::string(30, 'A'));
             s.DataStrColGrid.SetCell(dcCustomNo, 2, std::string(20, 'A'));
             s.DataStrColGrid.SetCell(dcSeikyuu, 2, "2147483647");
             s.DataStrColGrid.SetCell(dcBank, 2, fifteen);
             s.DataStrColGrid.SetCell(dcShubetsu, 2, sj(u"従業員預り"));
             s.HeaderStrColGrid.SetCell(hcShubetsu, 1, sj(u"その他"));
         },
         0, -1},
        {"requester code of 11 digits", [](TransferDataSet& s) { s.IraiCode = "12345678901"; }, osCompanyValue, -1},
        {"requester code with a letter", [](TransferDataSet& s) { s.IraiCode = "12345A7890"; }, osCompanyValue, -1},
        {"requester name of 41 bytes", [](TransferDataSet& s) { s.IraiName = std::string(41, 'A'); }, osCompanyValue,
         -1},
        {"requester name in lower case", [](TransferDataSet& s) { s.IraiName = "abc"; }, osCompanyValue, -1},
        {"month of 3 digits", [](TransferDataSet& s) { s.MonthText = QStringLiteral("004"); }, osDate, -1},
        {"day with a sign", [](TransferDataSet& s) { s.DayText = QStringLiteral("+5"); }, osDate, -1},
        {"company bank code of 5 digits", head(hcBankCode, "01234"), osCompanyValue, -1},
        {"company bank name of 16 bytes", head(hcBank, std::string(16, 'A')), osCompanyValue, -1},
        {"company branch name full-width", head(hcShiten, sj(u"本店")), osCompanyValue, -1},
        {"company branch code with a space", head(hcShitenCode, "45 "), osCompanyValue, -1},
        {"company account type without a header code", head(hcShubetsu, sj(u"納税準備")), osCompanyValue, -1},
        {"company account of 8 digits", head(hcAccount, "12345678"), osCompanyValue, -1},
        {"file name of 5 characters", head(hcFileName, "FD001"), osFileName, -1},
        {"file name of 9 characters", head(hcFileName, "FD0000001"), osFileName, -1},
        {"file name left as FD", head(hcFileName, "FD"), osFileName, -1},
        {"file name with a path", head(hcFileName, "FD/../x"), osFileName, -1},
        {"file name with a dot", head(hcFileName, "FD0.001"), osFileName, -1},
        {"file name with a kana", head(hcFileName, sj(u"FD000ｱ")), osFileName, -1},
        {"customer bank code of 5 digits", cell(dcBankCode, 2, "00011"), osDetailValue, 2},
        {"customer branch code with a letter", cell(dcShitenCode, 3, "0A1"), osDetailValue, 3},
        {"customer bank name of 16 bytes", cell(dcBank, 2, std::string(16, 'A')), osDetailValue, 2},
        {"customer branch name with a long-vowel mark", cell(dcShiten, 2, sj(u"ｾﾝﾀｰ")), osDetailValue, 2},
        {"customer account type unknown", cell(dcShubetsu, 2, sj(u"貯蓄")), osDetailValue, 2},
        {"customer account of 8 digits", cell(dcAccount, 2, "12345678"), osDetailValue, 2},
        {"depositor name of 31 bytes", cell(dcAccountName, 3, std::string(31, 'A')), osDetailValue, 3},
        {"depositor name full-width", cell(dcAccountName, 2, sj(u"山田")), osDetailValue, 2},
        {"customer number of 21 bytes", cell(dcCustomNo, 2, std::string(21, 'A')), osDetailValue, 2},
        {"amount with a sign", cell(dcSeikyuu, 2, "+1000"), osDetailValue, 2},
        {"amount of 11 digits with leading zeros", cell(dcSeikyuu, 2, "00000001000"), osDetailValue, 2},
        {"the first bad row is reported",
         [&](TransferDataSet& s) {
             // Row 3 is spoiled first, yet row 2 is expected, because the rows are taken from the
             // top.
             s.DataStrColGrid.SetCell(dcAccount, 3, "x");
             s.DataStrColGrid.SetCell(dcAccount, 2, "y");
         },
         osDetailValue, 2},
        {"a row that is not written is not checked",
         [&](TransferDataSet& s) {
             // Neither 0 nor abc is payable, so rows 2 and 3 are not written, and their full-width
             // name and five-digit bank code do not matter. The values are wrong but not empty,
             // since an empty one would already be caught as a gap.
             s.DataStrColGrid.SetCell(dcSeikyuu, 2, "0");
             s.DataStrColGrid.SetCell(dcAccountName, 2, sj(u"山田"));
             s.DataStrColGrid.SetCell(dcSeikyuu, 3, "abc");
             s.DataStrColGrid.SetCell(dcBankCode, 3, "99999");
         },
         0, -1},
        {"company values before the file name",
         [&](TransferDataSet& s) {
             // This case and the next one together fix the order: company values, file name,
             // customer values.
             s.IraiCode = "A";
             s.HeaderStrColGrid.SetCell(hcFileName, 1, "FD");
         },
         osCompanyValue, -1},
        {"the file name before customer values",
         [&](TransferDataSet& s) {
             s.HeaderStrColGrid.SetCell(hcFileName, 1, "FD");
             s.DataStrColGrid.SetCell(dcAccount, 2, "y");
         },
         osFileName, -1},
        {"the date before company values",
         [&](TransferDataSet& s) {
             // Month and day are each in range, but April has no 31st, so they fail as a pair, and
             // before the letter in the requester code is looked at.
             s.DayText = QStringLiteral("31");
             s.MonthText = QStringLiteral("4");
             s.IraiCode = "A";
         },
         osDate, -1},
        {"company values before customer values",
         [&](TransferDataSet& s) {
             s.IraiCode = "A";
             s.DataStrColGrid.SetCell(dcAccount, 2, "y");
         },
         osCompanyValue, -1},
        {"sum above 999,999,999,999",
         [](TransferDataSet& s) {
             // 466 rows of 2,147,483,647 yen: 1,000,727,379,502 in all.
             TStrColGrid& d = s.DataStrColGrid;
             // The amount is the largest a single row may hold, so the rows pass one by one and
             // only their sum is too large.
             const int rows = 466;
             // Grows the grid from three customers to 466. The loop copies the other columns from
             // row 1, which is complete; the data number of the added rows is left alone.
             d.SetRowCount(rows + 1);
             for (int r = 1; r <= rows; ++r)
                 for (int c = dcCustomNo; c < kDetailColumns; ++c)
                     d.SetCell(c, r, c == dcSeikyuu ? std::string("2147483647") : d.Cell(c, 1));
         },
         osTotals, -1},
        {"sum just within the trailer",
         [](TransferDataSet& s) {
             // 465 rows: 998,579,895,855.
             TStrColGrid& d = s.DataStrColGrid;
             // One row fewer brings the sum under the limit, with 1,420,104,144 yen to spare.
             const int rows = 465;
             d.SetRowCount(rows + 1);
             for (int r = 1; r <= rows; ++r)
                 for (int c = dcCustomNo; c < kDetailColumns; ++c)
                     d.SetCell(c, r, c == dcSeikyuu ? std::string("2147483647") : d.Cell(c, 1));
         },
         0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferDataSet set;
        fillComplete(set, 3);
        c.spoil(set);
        const std::optional<OutputProblem> p = CheckForOutput(set);
        if (c.step == 0) {
            EXPECT_FALSE(p.has_value()) << (p ? p->message.toStdString() : std::string());
            continue;
        }
        // Ends the whole test on failure, because the lines below read through p.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->step, c.step);
        EXPECT_EQ(p->row, c.row);
        // The message has two lines parted by a lone CR, which is part of the text compared.
        const QString fileName = QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です");
        const QString date = QStringLiteral("お引落指定日が正しくありません");
        // Chooses the text by the expected step. What falls through to the end is osTotals, the
        // one step in this table not named before.
        EXPECT_EQ(p->message, c.step == osCompanyValue  ? company
                              : c.step == osDetailValue ? detail
                              : c.step == osFileName    ? fileName
                              : c.step == osDate        ? date
                                                        : totals);
    }
}

// The withdrawal date must be a day of the calendar; no year is held, so the
// 29th of February passes. Every month's last day passes and the day after
// it fails.
TEST(OutputCheck, TheWithdrawalDateIsADayOfTheCalendar)
{
    // Last day of each month, indexed from 0 for January.
    const int last[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Tries 372 pairs, each on a fresh set. 366 of them exist; the other six must fail: 30 and 31
    // February and the 31st of April, June, September and November.
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            TransferDataSet set;
            fillComplete(set, 2);
            set.MonthText = QString::number(month);
            set.DayText = QString::number(day);
            const std::optional<OutputProblem> p = CheckForOutput(set);
            const bool date = day <= last[month - 1];
            EXPECT_EQ(p.has_value(), !date) << month << "/" << day;
            if (p) {
                EXPECT_EQ(p->step, osDate) << month << "/" << day;
                EXPECT_EQ(p->message, QStringLiteral("お引落指定日が正しくありません"));
            }
        }
    struct Case {
        const char* month;
        const char* day;
        bool ok;
    };
    // Adds texts the loops above do not produce. Leading zeros are accepted, as in 02/29 and 2/09,
    // while a month of 0 or 13 and a day of 0 or 32 are refused.
    const Case cases[] = {{"02", "29", true}, {"2", "09", true},  {"0", "10", false}, {"13", "1", false},
                          {"4", "0", false},  {"4", "32", false}, {"00", "00", false}};
    for (const Case& c : cases) {
        TransferDataSet set;
        fillComplete(set, 2);
        set.MonthText = QString::fromLatin1(c.month);
        set.DayText = QString::fromLatin1(c.day);
        const std::optional<OutputProblem> p = CheckForOutput(set);
        EXPECT_EQ(!p.has_value(), c.ok) << c.month << "/" << c.day;
    }
}
