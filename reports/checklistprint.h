#pragma once
// The list of the customers an extraction left out as 要確認, in the
// preview window (printing, printer set-up, PDF保存).
#include "workspace/set/extraction.h"

#include <vector>

class QWidget;

namespace kelbrin {

// Shows the list modally.
void RunCheckListReport(QWidget* parent, const std::vector<CheckedCustomer>& customers, int month, int day);

} // namespace kelbrin
