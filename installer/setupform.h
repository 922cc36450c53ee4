#pragma once
// The backdrop of the setup: a blue, borderless window over the whole screen
// with the title along the top and the maker's notice along the bottom.
#include "controls/sizableform.h"

namespace kelbrin {

class TLabelEx;

class TSetupForm : public TSizableMainWindow {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);

    TLabelEx* TitleLabel = nullptr;
    TLabelEx* NoticeLabel1 = nullptr;
    TLabelEx* NoticeLabel2 = nullptr;
    TLabelEx* BottomLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

} // namespace kelbrin
