#pragma once
// The short system beep. Every beep of the program goes through Beep(), so
// tests can count them with a BeepCounter.
#include <functional>

namespace kelbrin {

// Sounds the system beep (QApplication::beep) or calls the installed handler.
void Beep();

// Replaces the beep handler; an empty handler restores the system beep.
// Returns the handler that was installed before.
std::function<void()> SetBeepHandler(std::function<void()> handler);

// Test helper: counts beeps instead of sounding them while it lives.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;

    int count() const { return count_; }
    void reset() { count_ = 0; }

private:
    int count_ = 0;
    std::function<void()> previous_;
};

} // namespace kelbrin
