#pragma once
// The welcome dialog: "次へ" goes on to the directory dialog, "中止" ends
// the setup.
#include "controls/sizableform.h"

class QLabel;

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;

class TWelcomeDlg : public TSizableForm {
    Q_OBJECT
public:
    explicit TWelcomeDlg(QWidget* parent = nullptr);

    QLabel* SetupImage = nullptr;
    TColorBitBtn* OKBtn = nullptr;
    TColorBitBtn* CancelBtn = nullptr;
};

} // namespace kelbrin
