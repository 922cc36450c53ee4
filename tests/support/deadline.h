#pragma once
// How long a window test waits for something the program does at once (a
// dialog opening or closing, a message box, an event loop ending): a few
// seconds, three times that under the sanitizers. A wait that runs out fails
// the test and says what it waited for; it never hangs the run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kelbrin::testing {

inline int WaitLimitMs()
{
#if defined(__SANITIZE_ADDRESS__)
    return 15000;
#else
    return 5000;
#endif
}

inline std::string Seconds(int ms) { return std::to_string((ms + 999) / 1000) + " s"; }

// Lets events run until `done` holds. False, with a failure naming `what`
// (and `detail`, when given, e.g. the messages shown so far), when the
// limit passes first.
inline bool WaitFor(const std::function<bool()>& done, const std::string& what,
                    const std::function<std::string()>& detail = {}, int limitMs = WaitLimitMs())
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            ADD_FAILURE() << "expected " << what << " within " << Seconds(limitMs)
                          << (detail ? "; " + detail() : std::string());
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace kelbrin::testing
