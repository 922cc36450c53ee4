/*
 * Drives the push and speed buttons with synthetic mouse and key events and checks when a held
 * button repeats its click, what ends the repetition and how often that end is announced. The
 * ButtonWindow fixture writes clicks and OnRepeatExpired calls into one log, so a test can check
 * their order as well as their number. Ticks are delivered by hand through repeatTimer().fire(),
 * so no test has to wait for an interval. RepeatingEditor adds a window class with its own
 * handler, to show which calls still reach it while the window is being destroyed.
 */
#include "controls/buttons.h"
#include "controls/editex.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// Each test gets a fresh window with one repeating button and an empty log; a test that needs a
// click to do something sets onClick.
class ButtonWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        next = new TColorBitBtn(QStringLiteral("次(&N)"), window.get());
        next->setObjectName(QStringLiteral("NextBitBtn"));
        next->setGeometry(10, 10, 80, 30);
        next->setAllowTimer(true);
        // The click is logged before onClick runs, so count("click") inside onClick already
        // includes the click being handled.
        QObject::connect(next, &QAbstractButton::clicked, [this] {
            log.push_back("click");
            if (onClick)
                onClick();
        });
        // Clicks and expiries share one log on purpose: separate counters could not show that the
        // release's click comes before the expiry.
        next->OnRepeatExpired = [this](QObject* sender) {
            EXPECT_EQ(sender, next);
            log.push_back("expired");
        };
        window->show();
        QApplication::setActiveWindow(window.get());
        // The window must really be active before a test starts, since losing activation is itself
        // one of the things that end a repetition.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Destroys the buttons while log and onClick still exist. As window is the first member it
    // would otherwise be destroyed last, after the members its lambdas use.
    void TearDown() override { window.reset(); }

    // Gives null when no TColorBitBtn has that object name.
    TColorBitBtn* button(const char* name) { return window->findChild<TColorBitBtn*>(QString::fromLatin1(name)); }
    int count(const std::string& what) const { return int(std::count(log.begin(), log.end(), what)); }

    std::unique_ptr<QWidget> window;
    TColorBitBtn* next = nullptr;
    std::vector<std::string> log;
    std::function<void()> onClick;
};

} // namespace

TEST_F(ButtonWindow, ShortClickGivesOneClickAndOneExpiry)
{
    TColorBitBtn* b = button("NextBitBtn");
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_TRUE(b->repeating());
    EXPECT_EQ(b->repeatTimer().interval(), 400);
    QTest::mouseRelease(b, Qt::LeftButton);
    // No tick was fired, so the one click is the release's own, and the expiry follows it.
    EXPECT_EQ(log, (std::vector<std::string>{"click", "expired"}));
    EXPECT_FALSE(b->repeating());
}

TEST_F(ButtonWindow, HoldingRepeatsThenTheReleaseClickThenOneExpiry)
{
    TColorBitBtn* b = button("NextBitBtn");
    QTest::mousePress(b, Qt::LeftButton);
    b->repeatTimer().fire(); // 400 ms
    // The first tick switches the timer from the 400 ms delay to the 100 ms interval.
    EXPECT_EQ(b->repeatTimer().interval(), 100);
    for (int i = 0; i < 6; ++i) // 500 ... 1000 ms
        b->repeatTimer().fire();
    // One tick at 400 ms and six from 500 to 1000 ms make seven clicks, and none of them counts as
    // an end.
    EXPECT_EQ(count("click"), 7);
    EXPECT_EQ(count("expired"), 0);
    QTest::mouseRelease(b, Qt::LeftButton);
    // Seven tick clicks, the release's click and one expiry make nine entries, so indexes 7 and 8
    // are the last two.
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[7], "click");   // the release's own click first
    EXPECT_EQ(log[8], "expired"); // then the end of the repetition
}

TEST_F(ButtonWindow, DisablingTheButtonStopsTheRepetitionWithOneExpiry)
{
    TColorBitBtn* b = button("NextBitBtn");
    int records = 0;
    // The third click disables the button from inside its own click handler, while the tick that
    // caused it is still being processed.
    onClick = [&] {
        if (++records == 3)
            b->setEnabled(false); // the editor reached its last record
    };
    QTest::mousePress(b, Qt::LeftButton);
    // Five ticks are fired but only three click: the third ends the repetition, and the last two
    // find the timer stopped.
    for (int i = 0; i < 5; ++i)
        b->repeatTimer().fire();
    EXPECT_EQ(count("click"), 3);
    EXPECT_EQ(count("expired"), 1);
    EXPECT_FALSE(b->repeating());
    QTest::mouseRelease(b, Qt::LeftButton); // the disabled button gets no release
    EXPECT_EQ(count("click"), 3);
    EXPECT_EQ(count("expired"), 1);
}

TEST_F(ButtonWindow, AnErrorInAClickStopsAndExpiresBeforeItGoesOn)
{
    TColorBitBtn* b = button("NextBitBtn");
    onClick = [&] {
        // The current click is already logged here, so the second tick is the one that throws.
        if (count("click") == 2)
            throw std::runtime_error("read error");
    };
    QTest::mousePress(b, Qt::LeftButton);
    b->repeatTimer().fire();
    // The exception comes out of fire() to the caller, but by then the repetition has stopped and
    // the expiry is in the log.
    EXPECT_THROW(b->repeatTimer().fire(), std::runtime_error);
    EXPECT_FALSE(b->repeating());
    EXPECT_EQ(log, (std::vector<std::string>{"click", "click", "expired"}));
    // With no handler set, nothing can throw during the release; what matters is that the release
    // does not announce the end a second time.
    onClick = nullptr;
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(count("expired"), 1);
}

TEST_F(ButtonWindow, AnyMouseButtonRepeatsButKeysDoNot)
{
    TColorBitBtn* b = button("NextBitBtn");
    // The right button starts a repetition too, although a QAbstractButton clicks only for the
    // left one. The single click in the log therefore comes from the tick.
    QTest::mousePress(b, Qt::RightButton);
    EXPECT_TRUE(b->repeating());
    b->repeatTimer().fire();
    QTest::mouseRelease(b, Qt::RightButton);
    EXPECT_EQ(log, (std::vector<std::string>{"click", "expired"})); // no click of its own
    log.clear();

    b->setFocus();
    // A Qt button clicks on the release of Space, so the one click logged belongs to keyRelease
    // and the press has started no timer.
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_FALSE(b->repeating());
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_EQ(log, (std::vector<std::string>{"click"}));
}

TEST_F(ButtonWindow, WithoutAllowTimerThereIsNoRepetition)
{
    TColorBitBtn* b = button("NextBitBtn");
    // With the timer not allowed, a press and release give a plain click and no expiry, since no
    // repetition began that could end.
    b->setAllowTimer(false);
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_FALSE(b->repeating());
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"click"}));
}

TEST_F(ButtonWindow, AnotherWindowTakingOverEndsTheRepetition)
{
    TColorBitBtn* b = button("NextBitBtn");
    QTest::mousePress(b, Qt::LeftButton);
    b->repeatTimer().fire();
    QWidget box; // e.g. a message box opened by a click
    box.show();
    // Activating the other window ends the repetition while the mouse button is still down, so
    // there is no release click: the log holds the tick's click and the expiry.
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_FALSE(b->repeating());
    EXPECT_EQ(log, (std::vector<std::string>{"click", "expired"}));
}

TEST_F(ButtonWindow, HeldForOneSecondTheTimerTicksAt400ThenEvery100Ms)
{
    TColorBitBtn* b = button("NextBitBtn");
    // Firing a timer that was not started must do nothing, otherwise the counts below would begin
    // at one.
    b->repeatTimer().fire(); // not running: no tick
    EXPECT_EQ(count("click"), 0);
    QTest::mousePress(b, Qt::LeftButton);
    ASSERT_TRUE(b->repeating());
    EXPECT_EQ(b->repeatTimer().interval(), RepeatTimer::kFirstDelay);
    // One second held: the ticks of 400, 500, ... 1000 ms, delivered by the
    // button's own timer without waiting for them.
    for (int elapsed = RepeatTimer::kFirstDelay; elapsed <= 1000; elapsed += RepeatTimer::kRepeatInterval) {
        // The loop runs for 400, 500 and so on to 1000, which is (1000 - 400) / 100 + 1 = 7 ticks.
        b->repeatTimer().fire();
        EXPECT_EQ(b->repeatTimer().interval(), RepeatTimer::kRepeatInterval) << elapsed << " ms";
    }
    EXPECT_EQ(count("click"), 7);
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(count("click"), 8); // the release's own click
    EXPECT_EQ(count("expired"), 1);
    EXPECT_FALSE(b->repeating());
    b->repeatTimer().fire(); // stopped: no more ticks
    EXPECT_EQ(count("click"), 8);
}

TEST_F(ButtonWindow, EnterOnTheFocusedButtonClicksIt)
{
    auto* prior = new TColorBitBtn(QStringLiteral("前(&B)"), window.get());
    prior->setObjectName(QStringLiteral("PriorBitBtn"));
    prior->setGeometry(100, 10, 80, 30);
    prior->show();
    int priorClicks = 0;
    QObject::connect(prior, &QAbstractButton::clicked, [&] { ++priorClicks; });
    next->setFocus(Qt::TabFocusReason);
    // The key goes to whichever widget has the focus, as it would for a user, so the test also
    // shows that setFocus reached the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(log, (std::vector<std::string>{"click"})); // once, and no repetition
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(count("click"), 2);
    EXPECT_EQ(priorClicks, 0);
    next->setEnabled(false);
    // The disabled button can no longer hold the focus, so it is given to the other one
    // explicitly; the next Return must then click that one and leave the first button's count at
    // 2.
    prior->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(priorClicks, 1);
    EXPECT_EQ(count("click"), 2);
}

// --- The repetition's end and the window it belongs to -------------------------------

namespace {

// An editor's shape: a window of its own class with 次, whose handler of the
// repetition's end works on what the class holds.
class RepeatingEditor : public QWidget {
    Q_OBJECT
public:
    // Only a pointer to the log is kept, so the log must outlive the editor, whose destructor
    // still writes to it.
    explicit RepeatingEditor(std::vector<std::string>& log) : log_(&log)
    {
        resize(300, 200);
        NextBitBtn = new TColorBitBtn(QStringLiteral("次(&N)"), this);
        NextBitBtn->setGeometry(10, 10, 80, 30);
        NextBitBtn->setAllowTimer(true);
        // The handler reaches the editor through this, so it may run only while the
        // RepeatingEditor part of the window exists.
        NextBitBtn->OnRepeatExpired = [this](QObject*) { NextBitBtnRepeatExpired(); };
    }
    // Marks in the log the moment the editor's own part goes; an "expired" after it would mean a
    // handler ran too late.
    ~RepeatingEditor() override { log_->push_back("editor destroyed"); }

    TColorBitBtn* NextBitBtn;

private:
    void NextBitBtnRepeatExpired() { log_->push_back(expired_); }

    std::vector<std::string>* log_;
    // The text is a member rather than a literal so that the handler depends on state which dies
    // with the class.
    std::string expired_ = "expired";
};

std::unique_ptr<RepeatingEditor> ShownEditor(std::vector<std::string>& log)
{
    auto editor = std::make_unique<RepeatingEditor>(log);
    editor->show();
    QApplication::setActiveWindow(editor.get());
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    return editor;
}

} // namespace

// The window destroyed while 次 is held down, before its first repetition or
// after some: the window's QWidget part deactivates it, which ends the
// repetition, but the editor's class is gone by then and is not called.
TEST(ColorBitBtnWindow, DestroyedWhileHeldDownTheEndOfTheRepetitionCallsNothing)
{
    for (int ticks : {0, 3}) {
        SCOPED_TRACE(ticks);
        // Declared before the editor, so it is destroyed after it and can take the destructor's
        // entry.
        std::vector<std::string> log;
        std::unique_ptr<RepeatingEditor> editor = ShownEditor(log);
        TColorBitBtn* b = editor->NextBitBtn;
        QTest::mousePress(b, Qt::LeftButton);
        ASSERT_TRUE(b->repeating());
        for (int i = 0; i < ticks; ++i)
            b->repeatTimer().fire();
        editor.reset();
        // The ticks leave no trace because this editor logs expiries and its own destruction, not
        // clicks.
        EXPECT_EQ(log, (std::vector<std::string>{"editor destroyed"}));
    }
}

// While the editor stands, the end of each repetition reaches it: the
// release, another window taking over; and its destruction afterwards calls
// nothing more.
TEST(ColorBitBtnWindow, TheEndOfTheRepetitionReachesTheEditorWhileItStands)
{
    std::vector<std::string> log;
    std::unique_ptr<RepeatingEditor> editor = ShownEditor(log);
    TColorBitBtn* b = editor->NextBitBtn;
    QTest::mousePress(b, Qt::LeftButton);
    b->repeatTimer().fire();
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"expired"}));

    QTest::mousePress(b, Qt::LeftButton);
    QWidget box; // e.g. a message box opened by a click
    box.show();
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(log, (std::vector<std::string>{"expired", "expired"}));

    // The second repetition has already ended with the loss of activation, so destroying the
    // editor adds its own entry and no third expiry.
    editor.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"expired", "expired", "editor destroyed"}));
}

// --- TSpeedButtonEx ------------------------------------------------------------------

TEST(SpeedButtonEx, RepeatsWhileHeldDownAndStopsOnRelease)
{
    QWidget window;
    // The window owns the button through the Qt parent link and deletes it at the end of the test.
    auto* prior = new TSpeedButtonEx(QStringLiteral("前"), &window);
    prior->setObjectName(QStringLiteral("PriorBitBtn"));
    prior->setGeometry(10, 10, 40, 30);
    prior->setAllowTimer(true);
    window.show();
    int clicks = 0;
    QObject::connect(prior, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(prior, Qt::LeftButton);
    EXPECT_EQ(prior->repeatTimer().interval(), 400);
    prior->repeatTimer().fire();
    prior->repeatTimer().fire();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(prior->repeatTimer().interval(), 100);
    QTest::mouseRelease(prior, Qt::LeftButton);
    EXPECT_FALSE(prior->repeating());
    EXPECT_EQ(clicks, 3); // the release's click follows as usual
    // A speed button does not take the focus, so clicking it leaves the focus with the field being
    // edited.
    EXPECT_EQ(prior->focusPolicy(), Qt::NoFocus);
}

TEST(SpeedButtonEx, StopsWhenDisabledOrNoLongerShownPressed)
{
    QWidget window;
    auto* next = new TSpeedButtonEx(QStringLiteral("次"), &window);
    next->setGeometry(10, 10, 40, 30);
    next->setAllowTimer(true);
    window.show();
    int clicks = 0;
    QObject::connect(next, &QAbstractButton::clicked, [&] { ++clicks; });

    QTest::mousePress(next, Qt::LeftButton);
    next->setEnabled(false);
    // A tick after the button was disabled gives no click and leaves the repetition ended.
    next->repeatTimer().fire();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(next->repeating());
    next->setEnabled(true);

    QTest::mousePress(next, Qt::LeftButton);
    // The point (200, 200) lies outside the 40 by 30 button, so Qt no longer shows it down
    // although the mouse button is still held.
    QTest::mouseMove(next, QPoint(200, 200)); // dragged off: no longer shown pressed
    next->repeatTimer().fire();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(next->repeating());
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(clicks, 0); // released outside: no click
}

// --- TColorSpeedButton ------------------------------------------------------------------

TEST(ColorSpeedButton, AcceleratorClicksWhenEnabledAndTheFocusStays)
{
    QWidget window;
    auto* edit = new TEditEx(&window);
    edit->setObjectName(QStringLiteral("CodeEdit"));
    edit->setGeometry(10, 10, 100, 24);
    auto* input = new TColorSpeedButton(QStringLiteral("入力(&I)…"), &window);
    input->setObjectName(QStringLiteral("InputBitBtn"));
    input->setGeometry(10, 50, 100, 30);
    input->setFlat(true);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus(Qt::TabFocusReason);
    int changes = 0;
    edit->OnDataChange = [&](QObject*) { ++changes; };
    // Changed after the field was entered, so leaving it would raise OnDataChange. The count
    // staying at 0 shows that the clicks below did not make the field lose the focus.
    edit->setText(QStringLiteral("5"));

    int clicks = 0;
    QObject::connect(input, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::keyClick(edit, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(input, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(edit->hasFocus()); // never takes the focus
    EXPECT_EQ(changes, 0);
    // setFlat(true) is reflected in the autoRaise property of Qt's tool buttons.
    EXPECT_TRUE(input->autoRaise());

    input->setEnabled(false);
    // A disabled button's mnemonic does nothing, so the count stays at 2.
    QTest::keyClick(edit, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
}

TEST(ColorSpeedButton, ReleaseOutsideCancelsTheClick)
{
    QWidget window;
    auto* b = new TColorSpeedButton(QStringLiteral("一覧(&V)…"), &window);
    b->setGeometry(10, 10, 100, 30);
    window.show();
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mousePress(b, Qt::LeftButton);
    // The button has to be down first, otherwise the missing click after the drag would prove
    // nothing.
    EXPECT_TRUE(b->isDown());
    QTest::mouseMove(b, QPoint(300, 300));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(b, Qt::RightButton);
    EXPECT_EQ(clicks, 0); // only the left button clicks
}

#include "test_buttons.moc"
