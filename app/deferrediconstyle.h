#pragma once
// The program's style: the platform's own, except that the icon of the menu
// bar's overflow button (shown only when the menus do not fit) is read when
// it is first drawn. The menu bar asks for that icon as it is made, and
// reading it loads every image format plugin and the libraries behind them:
// work the main window does not need to show, as its menus always fit.
#include <QProxyStyle>

namespace kelbrin {

class TDeferredIconStyle : public QProxyStyle {
public:
    // Over the platform's default style.
    TDeferredIconStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace kelbrin
