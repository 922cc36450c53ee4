#pragma once
// The clock: the local date and time that the status-bar clock shows and the
// extraction dialog takes its month from. On Linux it is the system clock;
// tests fix it with a FixedClock for their length, so nothing they check
// depends on the real time.
#include <QDateTime>

namespace kelbrin {

// The current local date and time (the fixed one while a FixedClock lives).
QDateTime CurrentDateTime();

// Makes CurrentDateTime() return the given time while it lives; the clock
// found before comes back when it goes.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& now);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(const QDateTime& now);
    const QDateTime& now() const { return now_; }

private:
    QDateTime now_;
    FixedClock* previous_ = nullptr;
};

} // namespace kelbrin
