#pragma once
// The customer list ("請求先マスタ"): all customers of the editor's list, or
// the members of one group, in the list's current order, whatever their
// amount. Rows whose cells are all empty (the entry row after the last
// customer) are no customers: they are neither counted nor listed.
#include "reports/engine/bandedreport.h"

#include <QDateTime>

namespace kelbrin {

class TStrColGrid;

// Columns of the editor's list used by the report (the fields of a customer).
enum CustomerListColumn : int {
    clCustomNo = 1,
    clAccountName = 2,
    clShubetsu = 3,
    clAccount = 4,
    clSeikyuu = 5,
    clBank = 6,
    clShiten = 8,
    clFirstGroup = 10, // group n is column 9 + n
};

// group: 0 for all customers, n (1..10) for group #n.
QString GroupCaption(int group); // "全て" or "#n"
bool IsListedCustomer(const TStrColGrid& customers, int row, int group);
int CountCustomers(const TStrColGrid& customers, int group);

// The report over the list; the list must outlive it.
BandedReport CustomerReport(const TStrColGrid& customers, int group, const QDateTime& printedAt);

QString CustomerPreviewCaption();  // "請求先マスタの印刷プレビュー"
QString CustomerProgressCaption(); // "請求先マスタの印刷中"

} // namespace kelbrin
