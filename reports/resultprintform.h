#pragma once
// The print dialog of the result list ("振替結果の印刷"): the user picks all
// rows with the failed ones first, or the failed ones only, and the preview
// button builds the list from the result file as the result window read it
// and shows it in the preview window (printing, printer set-up, PDF保存).
#include "bank/core/resultreader.h"
#include "controls/sizableform.h"
#include "reports/engine/resultreport.h"

#include <memory>

class QRadioButton;

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;

class TResultPrintForm : public TSizableForm {
    Q_OBJECT
public:
    TResultPrintForm(std::shared_ptr<const ResultFile> file, const QString& fileName, QWidget* parent = nullptr);
    ~TResultPrintForm() override;

    QRadioButton* FailedFirstRadioButton = nullptr; // "振替不可を先に全件"
    QRadioButton* FailedOnlyRadioButton = nullptr;  // "振替不可のみ"
    TColorBitBtn* PreviewBitBtn = nullptr;
    TColorBitBtn* StopBitBtn = nullptr;
    TLabelEx* StatusPanel = nullptr;

    ResultListRows SelectedRows() const;

    // Builds the list for the chosen rows and shows the preview (modal); the
    // dialog stays open.
    void PreviewBitBtnClick();

private:
    std::shared_ptr<const ResultFile> file_;
    QString fileName_;
};

// Shows the print dialog modally, for the result window's print button.
void RunResultReport(QWidget* parent, std::shared_ptr<const ResultFile> file, const QString& fileName);

} // namespace kelbrin
