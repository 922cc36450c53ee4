#pragma once
// The list of the customers an extraction left out because they are marked
// 要確認 ("要確認の請求先"): the withdrawal date it was made for, then one
// line per customer in master order with his account, his amount and the
// result that marked him, with its day. The clerk checks each with the
// customer and clears the mark in the customer editor.
#include "reports/engine/bandedreport.h"
#include "workspace/set/extraction.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace kelbrin {

// Fields of a detail line.
enum CheckListField : int {
    kfRecord = 0, // "12" (the customer's place in the master)
    kfCustomNo,
    kfAccountName,
    kfBank,    // bank and branch codes "0001-001"
    kfAccount, // account type and number
    kfSeikyuu,
    kfReason,
    kfDate,
    kCheckListFields,
};

// The report over the customers, which it keeps.
BandedReport CheckListReport(std::shared_ptr<const std::vector<CheckedCustomer>> customers, int month, int day,
                             const QDateTime& printedAt);

QString CheckListPreviewCaption();  // "要確認の請求先の印刷プレビュー"
QString CheckListProgressCaption(); // "要確認の請求先の印刷中"

} // namespace kelbrin
