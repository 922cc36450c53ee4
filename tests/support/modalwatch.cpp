#include "modalwatch.h"

#include "deadline.h"
#include "platform/messages.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace kelbrin::testing {

namespace {

int answering = 0;
bool leftOpen = false;

std::string Describe(QWidget* w)
{
    return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
           " (" + w->windowTitle().toStdString() + ")";
}

void ReportMessageProblem(const QString& problem) { ADD_FAILURE() << problem.toStdString(); }

// Watches the modal window on top while event loops run (also inside the
// exec() of the window itself).
class Watchdog : public QObject {
public:
    Watchdog()
    {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

private:
    void tick()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || answering > 0) {
            window_ = nullptr;
            return;
        }
        if (m != window_) {
            window_ = m;
            since_.start();
            return;
        }
        if (since_.elapsed() > WaitLimitMs()) {
            ADD_FAILURE() << "the modal window " << Describe(m) << " stayed open " << Seconds(WaitLimitMs())
                          << " and nothing answered it";
            window_ = nullptr;
            ForceClose(m);
        }
    }

    QTimer timer_;
    QPointer<QWidget> window_;
    QElapsedTimer since_;
};

// At the end of every test: a modal window still open is closed and the
// test reported (the test itself has ended; the exit status carries it).
class EndOfTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        for (int round = 0; round < 10; ++round) {
            QWidget* m = QApplication::activeModalWidget();
            if (!m)
                break;
            leftOpen = true;
            std::fprintf(stderr, "[  FAILED  ] %s.%s left the modal window %s open; it was closed\n",
                         info.test_suite_name(), info.name(), Describe(m).c_str());
            ForceClose(m);
            QCoreApplication::processEvents();
        }
    }
};

} // namespace

void ForceClose(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->QDialog::done(QDialog::Rejected);
    else
        w->close();
    if (w->isVisible())
        w->hide();
}

void ModalWatch::Install()
{
    static Watchdog* watchdog = nullptr;
    if (watchdog)
        return;
    watchdog = new Watchdog;
    ScriptedMessages::setStrictReporter(&ReportMessageProblem);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndOfTest);
}

bool ModalWatch::LeftOpen() { return leftOpen; }

void IsolateQtSettings()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

ModalWatch::Answering::Answering(QWidget*) { ++answering; }
ModalWatch::Answering::~Answering() { --answering; }

} // namespace kelbrin::testing
