#pragma once
// The About box: the product name, the version line and a one-line notice.
#include "controls/sizableform.h"

namespace kelbrin {

class TColorBitBtn;

class TAboutBox : public TSizableForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    TColorBitBtn* OKButton = nullptr;
};

} // namespace kelbrin
