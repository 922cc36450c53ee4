#include "workspace/set/outputcheck.h"

#include "workspace/set/transferdataset.h"
#include "workspace/set/bankcalendar.h"

#include "foundation/accounttypes.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/files/companycheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelbrin {
namespace {

OutputProblem problem(int step, const QString& message, int row = -1) { return OutputProblem{step, message, row}; }

// The widths of the request file's fields, in bytes.
constexpr std::size_t kRequesterCode = 10, kRequesterName = 40, kBankCode = 4, kBankName = 15, kShitenCode = 3,
                      kShitenName = 15, kAccount = 7, kDepositor = 30, kAmount = 10, kCustomNo = 20;
// The trailer's widths: 6 digits for the count, 12 for the sum.
constexpr std::int64_t kMaxCount = 999'999;
constexpr std::int64_t kMaxSum = 999'999'999'999;

bool digitsWithin(std::string_view v, std::size_t width) { return v.size() <= width && IsDigits(v); }
bool bankTextWithin(std::string_view v, std::size_t width) { return v.size() <= width && IsBankText(v); }

// The account type texts that have a code in the record; the company's own
// account is only ever one of the company's.
bool knownType(std::string_view v, bool company)
{
    const AccountType* t = FindAccountType(v);
    return t && (t->company || !company);
}

// The month and the day name a day of the calendar. No year is held, so the
// 29th of February is one.
bool isDate(const QString& monthText, const QString& dayText) { return ParseMonthDay(monthText, dayText).has_value(); }

bool companyValuesFit(const TransferDataSet& set)
{
    const TStrColGrid& h = set.HeaderStrColGrid;
    return digitsWithin(set.IraiCode, kRequesterCode) && bankTextWithin(set.IraiName, kRequesterName) &&
           digitsWithin(h.CellText(hcBankCode, 1), kBankCode) && bankTextWithin(h.CellText(hcBank, 1), kBankName) &&
           digitsWithin(h.CellText(hcShitenCode, 1), kShitenCode) &&
           bankTextWithin(h.CellText(hcShiten, 1), kShitenName) && knownType(h.CellText(hcShubetsu, 1), true) &&
           digitsWithin(h.CellText(hcAccount, 1), kAccount);
}

// The texts are those of one row, by column.
bool detailValuesFit(const std::vector<std::string_view>& row)
{
    return digitsWithin(row[dcBankCode], kBankCode) && bankTextWithin(row[dcBank], kBankName) &&
           digitsWithin(row[dcShitenCode], kShitenCode) && bankTextWithin(row[dcShiten], kShitenName) &&
           knownType(row[dcShubetsu], false) && digitsWithin(row[dcAccount], kAccount) &&
           bankTextWithin(row[dcAccountName], kDepositor) && digitsWithin(row[dcSeikyuu], kAmount) &&
           bankTextWithin(row[dcCustomNo], kCustomNo);
}

// A row that lacks one of the values the bank needs.
bool hasGap(const std::vector<std::string_view>& row)
{
    for (int c : {int(dcAccountName), int(dcShubetsu), int(dcAccount), int(dcBankCode), int(dcShitenCode)})
        if (row[c].empty())
            return true;
    return false;
}

// What the checks of the detail rows need, gathered in one pass over them.
struct DetailScan {
    int firstGap = -1;      // the first row with a gap, payable or not
    int firstMisfit = -1;   // the first payable row with a value that does not fit
    std::int64_t count = 0; // payable rows
    std::int64_t sum = 0;   // their amounts, up to the first misfit
};

// Payable rows up to the first misfit go to visit (when given).
DetailScan scanDetails(const TStrColGrid& data, int first, int last, const PayableRowVisitor& visit)
{
    DetailScan scan;
    std::vector<std::string_view> row;
    for (int r = first; r <= last; ++r) {
        data.RowTexts(r, row);
        if (scan.firstGap < 0 && hasGap(row))
            scan.firstGap = r;
        const std::int32_t amount = ReadAmount(row[dcSeikyuu]);
        if (amount <= 0)
            continue; // not payable (IsPayableAmount), not written
        ++scan.count;
        if (scan.firstMisfit >= 0)
            continue;
        if (!detailValuesFit(row)) {
            scan.firstMisfit = r;
            continue;
        }
        scan.sum += amount;
        if (visit)
            visit(r, row, amount);
    }
    return scan;
}

} // namespace

std::optional<OutputProblem> CheckForOutput(const TransferDataSet& set) { return CheckForOutput(set, nullptr); }

std::optional<OutputProblem> CheckForOutput(const TransferDataSet& set, const PayableRowVisitor& visit)
{
    if (set.IraiCode.empty())
        return problem(osIraiCode, QStringLiteral("依頼人ｺｰﾄﾞが入力されていません"));
    if (set.IraiName.empty())
        return problem(osIraiName, QStringLiteral("依頼人お名前が入力されていません"));
    if (set.MonthText.isEmpty())
        return problem(osMonth, QStringLiteral("お引落指定月が入力されていません"));
    if (set.DayText.isEmpty())
        return problem(osDay, QStringLiteral("お引落指定日が入力されていません"));

    const TStrColGrid& header = set.HeaderStrColGrid;
    for (int c : {int(hcBankCode), int(hcShitenCode), int(hcShubetsu), int(hcAccount)})
        if (header.CellText(c, 1).empty())
            return problem(osCompanyAccount, QStringLiteral("ご入金口座データが入力されていません"));

    const TStrColGrid& data = set.DataStrColGrid;
    const int first = data.FixedRows();
    const int last = data.RowCount() - 1;
    // A grid always keeps one data row; a grid without any counts as one
    // blank row all the same.
    if (last < first || (last == first && data.IsRowEmpty(first)))
        return problem(osNoDetails, QStringLiteral("ご請求先データが入力されていません"));

    // The checks below report in their order; one pass over the rows finds
    // what each of them needs.
    const DetailScan scan = scanDetails(data, first, last, visit);
    if (scan.count == 0)
        return problem(osNothingPayable, QStringLiteral("口座振替するデータがありません"));
    if (scan.firstGap >= 0)
        return problem(osDetailGap, QStringLiteral("ご請求先データに入力されていない箇所があります"), scan.firstGap);

    if (!isDate(set.MonthText, set.DayText))
        return problem(osDate, QStringLiteral("お引落指定日が正しくありません"));
    if (!companyValuesFit(set))
        return problem(osCompanyValue, QStringLiteral("ご入金口座データに使用できない文字か桁数を超える値があります"));
    if (!IsFloppyFileName(header.CellText(hcFileName, 1)))
        return problem(osFileName, CompanyFieldMessage(ccFileName, ceMissing));
    if (scan.firstMisfit >= 0)
        return problem(osDetailValue, QStringLiteral("ご請求先データに使用できない文字か桁数を超える値があります"),
                       scan.firstMisfit);
    if (scan.count > kMaxCount)
        return problem(osCount, QStringLiteral("件数が999,999件を超えるためフロッピーを作成できません（%1件）")
                                    .arg(QString::fromStdString(FormatThousands(scan.count))));
    if (scan.sum > kMaxSum)
        return problem(osTotals, QStringLiteral("合計金額が大きすぎるためフロッピーを作成できません"));
    return std::nullopt;
}

} // namespace kelbrin
