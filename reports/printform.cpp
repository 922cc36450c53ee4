#include "reports/printform.h"

#include "workspace/set/transferdataset.h"

namespace kelbrin {

TPrintForm::TPrintForm(TransferDataSet& set, QWidget* parent) : TSizableForm(parent), set_(set) {}
TPrintForm::~TPrintForm() = default;
void TPrintForm::PreviewBitBtnClick() {}

void RunTransferReport(QWidget* parent, TransferDataSet& set)
{
    TPrintForm form(set, parent);
    form.exec();
}

} // namespace kelbrin
