#include "platform/clock.h"

namespace kelbrin {
namespace {

FixedClock*& installed()
{
    static FixedClock* clock = nullptr;
    return clock;
}

} // namespace

FixedClock::FixedClock(const QDateTime& now) : now_(now), previous_(installed()) { installed() = this; }

FixedClock::~FixedClock() { installed() = previous_; }

void FixedClock::set(const QDateTime& now) { now_ = now; }

QDateTime CurrentDateTime()
{
    if (const FixedClock* c = installed())
        return c->now();
    return QDateTime::currentDateTime();
}

} // namespace kelbrin
