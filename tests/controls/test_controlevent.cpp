#include "controls/controlbase.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// A control that raises its events when told to, and once more as it is
// destroyed (which a window's QWidget part does to its controls).
class Probe : public QWidget {
    Q_OBJECT
public:
    explicit Probe(QWidget* parent) : QWidget(parent) { }
    ~Probe() override { OnPing(this); }

    TNotifyEvent OnPing{this};
    TCheckEvent OnAsk{this};
};

// A window of its own class whose handler works on what the class holds; its
// destructor's body raises the event once more, as an editor committing the
// field being typed in does.
class Receiver : public QWidget {
    Q_OBJECT
public:
    Receiver(std::vector<std::string>& log, std::string name) : log_(&log), name_(std::move(name))
    {
        probe = new Probe(this);
        probe->OnPing = [this](QObject* sender) {
            EXPECT_EQ(sender, probe);
            log_->push_back(name_);
        };
    }
    ~Receiver() override
    {
        log_->push_back("body");
        probe->OnPing(probe);
    }

    Probe* probe;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

// The handler bound while a base class was being built belongs to that base.
class DerivedReceiver : public Receiver {
    Q_OBJECT
public:
    explicit DerivedReceiver(std::vector<std::string>& log) : Receiver(log, "derived"), log_(&log) { }
    ~DerivedReceiver() override { log_->push_back("derived body"); }

private:
    std::vector<std::string>* log_;
};

} // namespace

TEST(ControlEvent, TheWindowsHandlerRunsUntilItsClassIsDestroyedNotAfter)
{
    std::vector<std::string> log;
    auto window = std::make_unique<Receiver>(log, "receiver");
    EXPECT_EQ(window->probe->OnPing.receiver(), window.get());
    ASSERT_TRUE(window->probe->OnPing);
    window->probe->OnPing(window->probe);
    EXPECT_EQ(log, (std::vector<std::string>{"receiver"}));
    // The body of the destructor still has the whole window; the control's
    // last event, raised as the QWidget part deletes it, reaches nothing.
    window.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"receiver", "body", "receiver"}));
}

TEST(ControlEvent, AHandlerBoundInABaseClassRunsUntilThatBaseIsDestroyed)
{
    std::vector<std::string> log;
    auto window = std::make_unique<DerivedReceiver>(log);
    window->probe->OnPing(window->probe);
    window.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"derived", "derived body", "body", "derived"}));
}

TEST(ControlEvent, AnotherReceiverEndsItsHandlerWhenItGoes)
{
    QWidget window;
    auto* probe = new Probe(&window);
    int pings = 0;
    auto receiver = std::make_unique<QObject>();
    probe->OnPing.bind(receiver.get(), [&](QObject*) { ++pings; });
    probe->OnAsk.bind(receiver.get(), [](QObject*) { return true; });
    probe->OnPing(probe);
    EXPECT_TRUE(probe->OnAsk(probe));
    EXPECT_EQ(pings, 1);
    receiver.reset();
    EXPECT_FALSE(probe->OnPing);
    EXPECT_FALSE(probe->OnAsk);
    EXPECT_EQ(probe->OnPing.receiver(), nullptr);
    probe->OnPing(probe);
    EXPECT_FALSE(probe->OnAsk(probe)); // no handler: the default answer
    EXPECT_EQ(pings, 1);
}

TEST(ControlEvent, NullOrAnEmptyHandlerLeavesTheEventWithout)
{
    QWidget window;
    auto* probe = new Probe(&window);
    int pings = 0;
    probe->OnPing = [&](QObject*) { ++pings; };
    EXPECT_EQ(probe->OnPing.receiver(), &window);
    probe->OnPing = nullptr;
    EXPECT_FALSE(probe->OnPing);
    probe->OnPing(probe);
    probe->OnPing = [&](QObject*) { ++pings; };
    probe->OnPing = std::function<void(QObject*)>();
    EXPECT_FALSE(probe->OnPing);
    probe->OnPing(probe);
    EXPECT_EQ(pings, 0);
}

// A handler that replaces its own event goes on with what it captured.
TEST(ControlEvent, AHandlerReplacingItselfFinishesAsItBegan)
{
    QWidget window;
    auto* probe = new Probe(&window);
    std::vector<std::string> log;
    const std::string first = "first, long enough to be held on the heap";
    probe->OnPing = [&, first](QObject*) {
        probe->OnPing = [&](QObject*) { log.push_back("second"); };
        log.push_back(first);
    };
    probe->OnPing(probe);
    probe->OnPing(probe);
    probe->OnPing = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{first, "second"}));
}

#include "test_controlevent.moc"
