#pragma once
// The timer of the repeating buttons: idle until a press, then ticking at an
// interval the button changes (400 ms, then 100 ms). Ticks arrive through the
// event loop; fire() delivers one tick at once, so tests can drive the
// repetition without waiting.
#include <QObject>
#include <QTimer>
#include <functional>

namespace kelbrin {

class RepeatTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstDelay = 400;
    static constexpr int kRepeatInterval = 100;

    explicit RepeatTimer(QObject* parent = nullptr);

    std::function<void()> onTick;

    void start(int ms) { timer_.start(ms); }
    void stop() { timer_.stop(); }
    void setInterval(int ms) { timer_.setInterval(ms); }
    bool isActive() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }

    // One tick now, as if the interval had elapsed (only while running).
    void fire();

private:
    QTimer timer_;
};

} // namespace kelbrin
