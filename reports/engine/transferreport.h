#pragma once
// The request list ("口座振替データ"): the request set with the company's
// account, the withdrawal date, the totals, and one line per payable detail
// row in grid order.
#include "reports/engine/bandedreport.h"

#include <QDateTime>

namespace kelbrin {

class TransferDataSet;

// The title band's values, taken from the set when the report is made.
struct TransferReportTitle {
    QString name;     // requester name
    QString bankName; // company account: bank, branch, type, number
    QString shitenName;
    QString shubetsu;
    QString account;
    QString number; // total count, as the totals show it
    QString total;  // total amount in the amount format
    QString month;  // withdrawal month and day without leading zero
    QString day;
    QString weekday; // "(火)": of the next such day from the day of printing; empty when no date
    QString printedAt;
};
TransferReportTitle TransferReportTitleOf(const TransferDataSet& set, const QDateTime& printedAt);

// A spin edit's value as the report prints it: empty for an empty box, the
// number without leading zeros, and the box's minimum 1 for a text that is
// not a whole number.
QString SpinValueText(const QString& text);

// The report over the set. It reads the detail rows each time it is
// generated, so the set must outlive it.
BandedReport TransferReport(const TransferDataSet& set, const QDateTime& printedAt);

// Captions of the preview and of the progress window while printing.
QString TransferPreviewCaption();  // "口座振替データの印刷プレビュー"
QString TransferProgressCaption(); // "口座振替データの印刷中"

} // namespace kelbrin
