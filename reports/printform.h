#pragma once
// The print dialog of the request set ("印刷開始の確認") and the command that
// shows it. Its preview button builds the request list from the set as it
// stands (unsaved changes included) and shows it in the preview window, from
// which the user prints, sets up the printer or saves a PDF. Nothing is
// written to the set.
#include "controls/sizableform.h"

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;
class TransferDataSet;

class TPrintForm : public TSizableForm {
    Q_OBJECT
public:
    TPrintForm(TransferDataSet& set, QWidget* parent = nullptr);
    ~TPrintForm() override;

    TColorBitBtn* PreviewBitBtn = nullptr;
    TColorBitBtn* StopBitBtn = nullptr;
    TLabelEx* StatusPanel = nullptr;

    // Builds the report and shows the preview (modal); the dialog stays open.
    void PreviewBitBtnClick();

private:
    TransferDataSet& set_;
};

// Shows the print dialog modally. The caller commits the pending edit and
// recomputes the totals first.
void RunTransferReport(QWidget* parent, TransferDataSet& set);

} // namespace kelbrin
