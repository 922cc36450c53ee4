#include "controls/repeattimer.h"

#include <QCoreApplication>
#include <QTimerEvent>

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
    if (!timer_.isActive())
        return;
    // The event the running timer itself would send, so the tick takes the
    // same way as one that arrives through the event loop.
    QTimerEvent tick(timer_.timerId());
    QCoreApplication::sendEvent(&timer_, &tick);
}

} // namespace kelbrin
