#include "workspace/set/outputcheck.h"

#include "workspace/set/transferdataset.h"

namespace kelbrin {
namespace {

OutputProblem problem(int step, const QString& message, int row = -1) { return OutputProblem{step, message, row}; }

} // namespace

std::optional<OutputProblem> CheckForOutput(const TransferDataSet& set)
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

    bool anyPayable = false;
    for (int r = first; r <= last && !anyPayable; ++r)
        anyPayable = IsPayableAmount(data.CellText(dcSeikyuu, r));
    if (!anyPayable)
        return problem(osNothingPayable, QStringLiteral("口座振替するデータがありません"));

    for (int r = first; r <= last; ++r)
        for (int c : {int(dcAccountName), int(dcShubetsu), int(dcAccount), int(dcBankCode), int(dcShitenCode)})
            if (data.CellText(c, r).empty())
                return problem(osDetailGap, QStringLiteral("ご請求先データに入力されていない箇所があります"), r);

    return std::nullopt;
}

} // namespace kelbrin
