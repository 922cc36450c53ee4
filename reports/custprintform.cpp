#include "reports/custprintform.h"

namespace kelbrin {

TCustomPri::TCustomPri(const TStrColGrid& customers, const GroupTable&, QWidget* parent)
    : TSizableForm(parent), customers_(customers) {}
TCustomPri::~TCustomPri() = default;
int TCustomPri::SelectedGroup() const { return 0; }
void TCustomPri::PreviewBitBtnClick() {}

void RunCustomerReport(QWidget* parent, const TStrColGrid& customers, const GroupTable& groups)
{
    TCustomPri form(customers, groups, parent);
    form.exec();
}

} // namespace kelbrin
