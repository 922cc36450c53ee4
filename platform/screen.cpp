#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelbrin {

namespace {
struct Override {
    bool active = false;
    QSize size;
    QRect workArea;
};

Override& current()
{
    static Override o;
    return o;
}

constexpr QSize kFallback(1024, 768);
} // namespace

QSize ScreenSize()
{
    if (current().active)
        return current().size;
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return kFallback;
}

QRect ScreenWorkArea()
{
    if (current().active)
        return current().workArea;
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(QPoint(0, 0), kFallback);
}

ScreenOverride::ScreenOverride(QSize size, QRect workArea)
    : hadPrevious_(current().active), previousSize_(current().size), previousWorkArea_(current().workArea)
{
    current().active = true;
    current().size = size;
    current().workArea = workArea.isValid() ? workArea : QRect(QPoint(0, 0), size);
}

ScreenOverride::~ScreenOverride()
{
    current().active = hadPrevious_;
    current().size = previousSize_;
    current().workArea = previousWorkArea_;
}

} // namespace kelbrin
