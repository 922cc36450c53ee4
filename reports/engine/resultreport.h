#pragma once
// The result list ("口座振替結果"): the bank's result file as read in the
// result window. For each group of the file its requester, withdrawal day
// and company account, the bank's six totals as its trailer has them and the
// same totals counted from its rows (and whether they agree), then one line
// per row with its result and, for a failed debit, what to do about it: the
// failed rows first and the transferred ones after them, or the failed rows
// only. A group the bank has not answered says so and its rows show
// "結果なし".
#include "bank/core/resultreader.h"
#include "reports/engine/bandedreport.h"

#include <QDateTime>

#include <memory>

namespace kelbrin {

enum class ResultListRows { FailedFirst, FailedOnly };

// Fields of a detail line. A row fills the first seven; a line about its
// group the heading (bold) or the note, each across the page.
enum ResultListField : int {
    rfDataNo = 0,
    rfCustomNo,
    rfAccountName,
    rfAccount, // bank code, branch code, account type and number
    rfAmount,
    rfResult,
    rfNextStep,
    rfHeading,
    rfNote,
    kResultListFields,
};

// What the list prints for the rows chosen ("振替不可を先に全件", "振替不可のみ").
QString ResultListRowsText(ResultListRows rows);

// The report over the file, which it keeps; fileName is printed in the title.
BandedReport ResultReport(std::shared_ptr<const ResultFile> file, ResultListRows rows, const QString& fileName,
                          const QDateTime& printedAt);

QString ResultPreviewCaption();  // "口座振替結果の印刷プレビュー"
QString ResultProgressCaption(); // "口座振替結果の印刷中"

} // namespace kelbrin
