#include "app/deferrediconstyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QWidget>

namespace kelbrin {
namespace {

// An icon that asks the style for itself when it is first used.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap icon, const QWidget* widget)
        : style_(style), icon_(icon), widget_(widget)
    {
    }
    QIconEngine* clone() const override { return new DeferredIconEngine(style_, icon_, widget_); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    // The size asked for is in device pixels; QIcon::pixmap takes it in
    // logical ones and asks the icon's own engine for it in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return scale > 1.0 ? real().pixmap(size / scale, scale, mode, state) : real().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real().availableSizes(mode, state);
    }
    bool isNull() override { return real().isNull(); }

private:
    const QIcon& real()
    {
        if (!loaded_) {
            loaded_ = true;
            if (style_)
                real_ = style_->standardIcon(icon_, nullptr, widget_.data());
        }
        return real_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap icon_;
    QPointer<const QWidget> widget_;
    QIcon real_;
    bool loaded_ = false;
};

} // namespace

TDeferredIconStyle::TDeferredIconStyle() = default;

QIcon TDeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton && !option)
        return QIcon(new DeferredIconEngine(baseStyle(), icon, widget));
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace kelbrin
