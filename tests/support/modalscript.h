#pragma once
// Answers the next modal window of the program while the code under test sits
// in its exec(). One script per step of a test; it owns its timer, so nothing
// outlives the step:
//
//   {
//       ModalScript dialog([&](QWidget* w) { ...; QTest::mouseClick(ok, Qt::LeftButton); });
//       QTest::mouseClick(main()->SelectBitBtn, Qt::LeftButton); // exec() runs here
//   }
//
// The handler runs once, on the first modal window that opens. When a check
// inside the handler fails, the window is closed at once; when it is still open
// some time after the handler returned, it is closed and the test fails. So
// exec() always returns and a broken step fails instead of hanging. A script
// whose window never opened fails the test when it ends, unless it was made
// with mustOpen false (a guard for a window that should not open at all).
//
// Besides, every window test runs under a watch (modalwatch.h): a modal
// window that no script answers is closed after the wait limit and fails the
// test.
#include "deadline.h"
#include "modalwatch.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace kelbrin::testing {

class ModalScript {
public:
    explicit ModalScript(std::function<void(QWidget*)> handler, int closeWithinMs = WaitLimitMs(), bool mustOpen = true)
        : handler_(std::move(handler)), closeWithinMs_(closeWithinMs), mustOpen_(mustOpen)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
        // A timer does not fire again while its own handler runs; this one
        // watches the handler itself.
        watchdog_.setInterval(50);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] { watchHandler(); });
        watchdog_.start();
    }
    ~ModalScript()
    {
        timer_.stop();
        watchdog_.stop();
        if (!ran_ && mustOpen_)
            ADD_FAILURE() << "no modal window opened";
        else if (window_ && window_->isVisible() && window_ == QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the modal window " << name(window_) << " is still open";
            forceClose(window_);
        }
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool ran() const { return ran_; }

    // Closes a window whatever its own close handling says.
    static void forceClose(QWidget* w) { ForceClose(w); }

private:
    static std::string name(QWidget* w)
    {
        return w ? w->objectName().toStdString() + " (" + w->windowTitle().toStdString() + ")" : std::string("-");
    }

    void tick()
    {
        if (busy_)
            return;
        if (!ran_) {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            // The user meets the window once it is active and holds the
            // focus; a slow machine gets there some ticks after the show.
            if (QApplication::activeWindow() != w) {
                if (!activation_.isValid())
                    activation_.start();
                if (activation_.elapsed() < kActivationMs)
                    return;
            }
            ran_ = true;
            window_ = w;
            busy_ = true;
            const bool failedBefore = ::testing::Test::HasFailure();
            {
                ModalWatch::Answering answering(w);
                handler_(w);
            }
            busy_ = false;
            if (!failedBefore && ::testing::Test::HasFailure() && window_ && window_->isVisible()) {
                timer_.stop();
                forceClose(window_);
                return;
            }
            since_.start();
            return;
        }
        if (!window_ || !window_->isVisible()) {
            timer_.stop();
            return;
        }
        if (since_.elapsed() > closeWithinMs_) {
            timer_.stop();
            ADD_FAILURE() << "the modal window " << name(window_) << " did not close";
            forceClose(window_);
        }
    }

    // While the handler runs: a modal window that the handler opened and
    // nobody answers would keep it (and the test) waiting for ever.
    void watchHandler()
    {
        if (!busy_) {
            nested_.invalidate();
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == window_) {
            nested_.invalidate();
            return;
        }
        if (!nested_.isValid()) {
            nested_.start();
            return;
        }
        if (nested_.elapsed() > closeWithinMs_) {
            ADD_FAILURE() << "the modal window " << name(m) << ", opened while answering " << name(window_)
                          << ", did not close";
            nested_.invalidate();
            forceClose(m);
        }
    }

    static constexpr qint64 kActivationMs = 3000;

    std::function<void(QWidget*)> handler_;
    int closeWithinMs_;
    bool mustOpen_;
    QTimer timer_;
    QTimer watchdog_;
    QPointer<QWidget> window_;
    QElapsedTimer since_;
    QElapsedTimer activation_;
    QElapsedTimer nested_;
    bool ran_ = false;
    bool busy_ = false;
};

} // namespace kelbrin::testing
