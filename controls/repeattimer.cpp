#include "controls/repeattimer.h"

namespace kelbrin {

RepeatTimer::RepeatTimer(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (onTick)
            onTick();
    });
}

void RepeatTimer::fire()
{
    if (timer_.isActive() && onTick)
        onTick();
}

} // namespace kelbrin
