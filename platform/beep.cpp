#include "platform/beep.h"

#include <QApplication>

namespace kelbrin {

namespace {
std::function<void()>& handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void Beep()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

std::function<void()> SetBeepHandler(std::function<void()> h)
{
    std::function<void()> old = std::move(handler());
    handler() = std::move(h);
    return old;
}

BeepCounter::BeepCounter()
{
    previous_ = SetBeepHandler([this] { ++count_; });
}

BeepCounter::~BeepCounter() { SetBeepHandler(std::move(previous_)); }

} // namespace kelbrin
