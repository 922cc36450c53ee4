/*
 * Builds the report of the checked customers and runs it in a modal preview, returning once that
 * window is closed.
 */
#include "reports/checklistprint.h"

#include "platform/clock.h"
#include "reports/engine/checkreport.h"
#include "reports/reportpreview.h"

#include <memory>

namespace kelbrin {

void RunCheckListReport(QWidget* parent, const std::vector<CheckedCustomer>& customers, int month, int day)
{
    // The customers are copied into shared ownership, so the report does not depend on the
    // caller's vector.
    auto report = std::make_shared<BandedReport>(CheckListReport(
        std::make_shared<const std::vector<CheckedCustomer>>(customers), month, day, CurrentDateTime()));
    TReportPreview::Setup s;
    s.report = report;
    s.caption = CheckListPreviewCaption();
    s.progressCaption = CheckListProgressCaption();
    s.printMode = TReportPreview::PrintMode::DialogFirst;
    s.title = report->title;
    TReportPreview preview(std::move(s), parent);
    preview.exec();
}

} // namespace kelbrin
