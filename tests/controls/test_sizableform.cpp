/*
 * Checks the scaling of windows laid out for a 1024x768 screen, their size limits, their
 * maximising and their answers to closing and to the Enter and Esc keys. The rules for ratios,
 * rounding and rectangles are tested as plain functions with tables of cases, then through real
 * windows. Where the screen matters, a ScreenOverride is set up before the window is made. Tests
 * that send keys activate the window and set the focus first, and results that arrive through the
 * event loop are waited for.
 */
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/sizableform.h"
#include "platform/messages.h"
#include "platform/screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kelbrin;

TEST(SizableForm, ScaleFactorFollowsTheNarrowerSideOfTheScreen)
{
    struct Case {
        QSize screen;
        double factor;
    };
    // The factor is the smaller of width / 1024 and height / 768. For 1920x1080 these are 1.875
    // and 1.40625, so height decides; for 1280x1024 they are 1.25 and 1.333, so width does. Taking
    // the larger would push the window off the screen on one side.
    const Case cases[] = {
        {{800, 600}, 0.78125},                       // 4:3, by width
        {{1280, 1024}, 1.25},                        // 5:4, by width
        {{1920, 1080}, 1.40625},                     // wider than 4:3, by height
        {{1024, 768}, 1.0},      {{1366, 768}, 1.0}, // wide, height as designed
        {{1024, 1280}, 1.0},                         // portrait, width as designed
    };
    for (const Case& c : cases) {
        const ScaleRatio r = ScaleRatioFor(c.screen);
        EXPECT_DOUBLE_EQ(r.factor(), c.factor) << c.screen.width() << "x" << c.screen.height();
    }
    EXPECT_TRUE(ScaleRatioFor({1024, 768}).isIdentity());
}

TEST(SizableForm, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(10, 5, 4), 13); // 12.5
    EXPECT_EQ(MulDiv(-10, 5, 4), -13);
    EXPECT_EQ(MulDiv(9, 25, 32), 7);        // 7.03
    EXPECT_EQ(MulDiv(100, 1080, 768), 141); // 140.6
    // A zero denominator hands back 7 instead of dividing.
    EXPECT_EQ(MulDiv(7, 1, 0), 7);
}

TEST(SizableForm, ScaledRectanglesKeepNeighboursTouching)
{
    // Two controls side by side stay side by side after scaling.
    const QRect a = ScaleRect(QRect(10, 10, 15, 10), 5, 4);
    // The shared edge at 25 scales to 31.25 and rounds to 31, while the left edge at 10 becomes
    // 12.5 and rounds to 13, so the first width must be 18. Rounding the width by itself would
    // give 18.75, hence 19, and an overlap of one pixel.
    const QRect b = ScaleRect(QRect(25, 10, 15, 10), 5, 4);
    EXPECT_EQ(a.x() + a.width(), b.x());
    // 722 * 1280 / 1024 is 902.5, and the half rounds up to 903.
    EXPECT_EQ(ScaleRect(QRect(0, 0, 1012, 722), 1280, 1024), QRect(0, 0, 1265, 903));
}

TEST(SizableForm, MaximisingGivesTheMaximumSizeWhereTheWindowStands)
{
    const QSize screen(1280, 1024);
    // The work area is 30 pixels shorter than the screen, which shows which of the two each rule
    // uses.
    const QRect work(0, 0, 1280, 994);
    struct Case {
        QRect window;
        int maxW, maxH;
        QRect expected;
    };
    // A window that would reach past the right or bottom is moved back just far enough: 900 + 500
    // exceeds 1280, so x becomes 1280 - 500 = 780. The bottom is measured against the whole
    // screen, not the work area: 1024 - 400 = 624. A maximum height of 0 means no maximum, and the
    // window then takes the work area's height from its top, so y is 0 and not 1024 - 994 = 30.
    const Case cases[] = {
        {{100, 50, 300, 200}, 500, 400, {100, 50, 500, 400}},   // fits where it stands
        {{-40, 50, 300, 200}, 500, 400, {0, 50, 500, 400}},     // left off screen
        {{900, 50, 300, 200}, 500, 400, {780, 50, 500, 400}},   // would reach beyond the right
        {{100, -5, 300, 200}, 500, 400, {100, 0, 500, 400}},    // top off screen
        {{100, 800, 300, 200}, 500, 400, {100, 624, 500, 400}}, // beyond the bottom
        {{780, 624, 300, 200}, 500, 400, {780, 624, 500, 400}}, // exactly at the edges
        {{200, 100, 1000, 700}, 1265, 0, {15, 0, 1265, 994}},   // main window: width only
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaximisedGeometry(c.window, c.maxW, c.maxH, screen, work), c.expected)
            << c.window.x() << "," << c.window.y();
}

TEST(SizableForm, DraggingBeyondTheMaximumKeepsTheOppositeEdge)
{
    // The current window spans 200 to 600 across and 100 to 400 down; these are the edges that
    // must hold still in the cases below.
    const QRect current(200, 100, 400, 300);
    struct Case {
        QRect proposed;
        QRect expected;
    };
    // The edge that stays is the one the proposal shares with the current window. Dragging the
    // left edge to 50 proposes a width of 550 with the right edge still at 600, so the limit of
    // 500 gives x = 600 - 500 = 100. Keeping x at 50 instead would make the window slide left
    // while its edge is dragged.
    const Case cases[] = {
        {{200, 100, 600, 300}, {200, 100, 500, 300}}, // right edge dragged: left stays
        {{50, 100, 550, 300}, {100, 100, 500, 300}},  // left edge dragged: right edge stays at 600
        {{200, 100, 450, 300}, {200, 100, 450, 300}}, // within the maximum
        {{300, 150, 400, 300}, {300, 150, 400, 300}}, // moved only
        {{200, 100, 400, 500}, {200, 100, 400, 350}}, // bottom edge dragged
        {{200, 0, 400, 400}, {200, 50, 400, 350}},    // top edge dragged: bottom stays at 400
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitedGeometry(current, c.proposed, 500, 350), c.expected);
    // No limit: anything goes.
    EXPECT_EQ(LimitedGeometry(current, QRect(0, 0, 2000, 2000), 0, 0), QRect(0, 0, 2000, 2000));
}

namespace {

// A form with one control for each scaling case: a plain edit, a panel with a scaled border, an
// edit inside that panel, a label with its own font, and an edit that bypasses place(). The
// controls are deleted with their parents.
class SampleForm : public TSizableForm {
public:
    SampleForm()
    {
        setDesignClientSize(400, 300);
        move(30, 40);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("CodeEdit"));
        place(edit, 10, 20, 100, 24);
        panel = new TPanelEx(this);
        panel->setBorderWidth(4);
        panel->setBorderScaled(true);
        place(panel, 0, 200, 400, 100);
        // The parent is the panel, so the rectangle given to place() is in the panel's coordinates
        // and must be scaled from there, not from the window.
        inner = new QLineEdit(panel);
        place(inner, 8, 8, 80, 20);
        big = new TLabelEx(QStringLiteral("Kelbrin"), this);
        QFont f = big->font();
        f.setPointSize(20);
        big->setFont(f);
        place(big, 150, 20, 100, 30);
        loose = new QLineEdit(this);
        loose->setGeometry(10, 100, 50, 20); // not placed: not scaled
    }
    QLineEdit* edit;
    TPanelEx* panel;
    QLineEdit* inner;
    TLabelEx* big;
    QLineEdit* loose;
};

} // namespace

TEST(SizableForm, ScalingToA1280x1024ScreenScalesPlacedControlsFontsAndTheWindow)
{
    ScreenOverride screen(QSize(1280, 1024));
    SampleForm form;
    const double windowPoints = form.font().pointSizeF();
    const QPoint pos = form.pos();
    form.ScaleToScreen();

    EXPECT_EQ(form.size(), QSize(500, 375));
    EXPECT_EQ(form.pos(), pos); // keeps its left and top
    // The right edge at 10 + 100 = 110 scales to 137.5 and rounds to 138, and 138 - 13 leaves a
    // width of 125.
    EXPECT_EQ(form.edit->geometry(), QRect(13, 25, 125, 30));
    EXPECT_EQ(form.panel->geometry(), QRect(0, 250, 500, 125));
    EXPECT_EQ(form.inner->geometry(), QRect(10, 10, 100, 25)); // relative to the panel
    EXPECT_EQ(form.panel->borderWidth(), 5);
    EXPECT_EQ(form.loose->geometry(), QRect(10, 100, 50, 20));
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), windowPoints * 1.25);
    // The edit has no font of its own and follows the window's, so it must end up at 1.25 times
    // the size and not at 1.25 twice. The label's own 20 points are scaled once, to 25.
    EXPECT_DOUBLE_EQ(form.edit->font().pointSizeF(), windowPoints * 1.25);
    EXPECT_DOUBLE_EQ(form.big->font().pointSizeF(), 25.0);
    EXPECT_DOUBLE_EQ(form.Scale().factor(), 1.25);

    // Controls placed later are placed at the window's scale.
    auto* later = new QLineEdit(&form);
    // Placed after ScaleToScreen(), so place() has to apply the scale itself: 100 becomes 125 and
    // 40 becomes 50. Without this, a control created late would sit at design coordinates among
    // scaled ones.
    form.place(later, 100, 100, 40, 20);
    EXPECT_EQ(later->geometry(), QRect(125, 125, 50, 25));
}

TEST(SizableForm, NothingChangesOnA1024x768Screen)
{
    ScreenOverride screen(QSize(1024, 768));
    SampleForm form;
    const QFont before = form.font();
    form.ScaleToScreen();
    EXPECT_EQ(form.size(), QSize(400, 300));
    EXPECT_EQ(form.edit->geometry(), QRect(10, 20, 100, 24));
    EXPECT_EQ(form.panel->borderWidth(), 4);
    EXPECT_EQ(form.font(), before);
    EXPECT_TRUE(form.Scale().isIdentity());
}

TEST(SizableForm, ScalingLeavesOtherWindowsAlone)
{
    ScreenOverride screen(QSize(800, 600));
    SampleForm form;
    // The child dialog is also a QObject child of the form, so scaling that walks down the
    // children has to stop at windows. Otherwise the edit inside it would shrink from 100 to 78
    // wide.
    TSizableForm child(&form); // a dialog owned by the form
    auto* childEdit = new QLineEdit(&child);
    place(childEdit, 10, 10, 100, 20);
    form.ScaleToScreen();
    // 400 * 0.78125 = 312.5 rounds to 313, and 300 * 0.78125 = 234.375 rounds to 234.
    EXPECT_EQ(form.size(), QSize(313, 234)); // 0.78125
    EXPECT_EQ(childEdit->geometry(), QRect(10, 10, 100, 20));
}

TEST(SizableForm, MaximumSizeLimitsTheWindow)
{
    TSizableForm form;
    form.resize(300, 200);
    form.setMaxWidth(300);
    form.setMaxHeight(200);
    form.resize(600, 500);
    EXPECT_EQ(form.size(), QSize(300, 200));
    // Setting one maximum to 0 lifts that limit alone. The width is still held at 300, and
    // maxHeight() goes on reporting 0 rather than some large number.
    form.setMaxHeight(0); // no limit
    form.resize(300, 500);
    EXPECT_EQ(form.size(), QSize(300, 500));
    EXPECT_EQ(form.maxWidth(), 300);
    EXPECT_EQ(form.maxHeight(), 0);
}

TEST(SizableForm, MaximisingTheWindowAppliesTheRule)
{
    ScreenOverride screen(QSize(1280, 1024), QRect(0, 0, 1280, 994));
    TSizableForm form;
    form.resize(500, 375);
    form.setMaxWidth(500);
    form.setMaxHeight(375);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // At the maximum size of 500 by 375 a window standing here would reach 1400 across and 1075
    // down, past both screen edges, so maximising has to move it as well as enlarge it. The events
    // are processed before the state changes so that this geometry is the one to return to.
    form.setGeometry(900, 700, 400, 300);
    QCoreApplication::processEvents();
    form.setWindowState(Qt::WindowMaximized);
    // The window frame ends at the right and bottom screen edges.
    auto maximised = [&] {
        const QRect f = form.frameGeometry();
        return form.size() == QSize(500, 375) && f.x() + f.width() == 1280 && f.y() + f.height() == 1024;
    };
    EXPECT_TRUE(QTest::qWaitFor(maximised))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " " << form.width() << "x" << form.height();
    // The window takes its maximum size as an ordinary window and drops the maximised state. That
    // lets a second request arrive as a new state change, which is what takes the window back.
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);

    // Maximising again brings back the size it had before.
    form.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry() == QRect(900, 700, 400, 300); }));
}

// A window whose layout follows its height: made taller, its list takes the
// height, every control below it moves down with the bottom edge (one
// added later too, a panel's own controls with the panel), the controls
// above and beside it keep their place or grow with it; back to its height,
// everything is where it was. It cannot be made smaller than it was laid
// out for.
TEST(SizableForm, TheLayoutFollowsTheHeightForEveryControl)
{
    // This screen gives a factor of 1.40625, so the layout must follow the height from scaled
    // positions and not from the design rectangles.
    ScreenOverride screen(QSize(1920, 1080));
    TSizableForm form;
    form.setDesignClientSize(400, 300);
    auto* title = new QLabel(QStringLiteral("title"), &form);
    form.place(title, 8, 8, 384, 24);
    auto* list = new QWidget(&form);
    form.place(list, 8, 40, 300, 120);
    auto* side = new QWidget(&form);
    form.place(side, 316, 40, 76, 180);
    auto* panel = new QWidget(&form);
    form.place(panel, 8, 168, 300, 80);
    auto* inPanel = new QLineEdit(panel);
    form.place(inPanel, 10, 10, 100, 24);
    auto* button = new TColorBitBtn(QStringLiteral("OK"), &form);
    form.place(button, 8, 256, 90, 32);
    form.ScaleToScreen();
    // Capping the width at its present value leaves the height as the only direction in which the
    // window can grow.
    form.setMaxWidth(form.width());
    // In design units the list ends at 40 + 120 = 160. The title ends above it and stays, the
    // panel at 168 and the button at 256 start below it and move, and the side widget runs beside
    // it from 40 to 220 and grows. The call comes after scaling, so the rectangles recorded next
    // are the base layout.
    form.setVerticalStretch(list);
    const QRect titleAt = title->geometry(), listAt = list->geometry(), sideAt = side->geometry(),
                panelAt = panel->geometry(), inPanelAt = inPanel->geometry(), buttonAt = button->geometry();
    // Added after the stretch was set up, so place() must bring new controls into the layout too.
    auto* later = new TColorBitBtn(QStringLiteral("later"), &form);
    form.place(later, 110, 256, 90, 32);
    const QRect laterAt = later->geometry();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int height = form.height();

    form.resize(form.width(), height + 100);
    ASSERT_EQ(form.height(), height + 100);
    EXPECT_EQ(title->geometry(), titleAt);
    EXPECT_EQ(list->geometry(), listAt.adjusted(0, 0, 0, 100));
    EXPECT_EQ(side->geometry(), sideAt.adjusted(0, 0, 0, 100));
    EXPECT_EQ(panel->geometry(), panelAt.translated(0, 100));
    // This geometry is relative to the panel, so unchanged numbers mean the edit travelled down
    // with it. Shifting it as well would move it twice.
    EXPECT_EQ(inPanel->geometry(), inPanelAt);
    EXPECT_EQ(button->geometry(), buttonAt.translated(0, 100));
    EXPECT_EQ(later->geometry(), laterAt.translated(0, 100));

    form.resize(form.width(), height);
    EXPECT_EQ(list->geometry(), listAt);
    EXPECT_EQ(button->geometry(), buttonAt);
    form.resize(form.width() - 50, height - 50);
    EXPECT_EQ(form.height(), height);
    EXPECT_EQ(button->geometry(), buttonAt);
}

TEST(SizableForm, SetGeometryLimitedKeepsTheRightEdgeWhenTheLeftMoves)
{
    TSizableForm form;
    form.setGeometry(200, 100, 400, 300);
    form.setMaxWidth(500);
    // The proposal ends at 50 + 550 = 600, the same right edge as 200 + 400, so the limit of 500
    // is taken off the left: 600 - 500 = 100.
    form.setGeometryLimited(QRect(50, 100, 550, 300));
    EXPECT_EQ(form.geometry(), QRect(100, 100, 500, 300));
}

namespace {

// Counts how often the close query is made and answers with a flag, so a test can tell a refused
// close from one that never asked.
class GuardedForm : public TSizableForm {
public:
    bool allowClose = false;
    int asked = 0;

protected:
    bool FormCloseQuery() override
    {
        ++asked;
        return allowClose;
    }
};

} // namespace

TEST(SizableForm, CloseQueryCanKeepTheWindowOpen)
{
    GuardedForm form;
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.asked, 1);
    form.done(mrOk); // a modal result asks as well
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.asked, 2);
    form.allowClose = true;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // The earlier done(mrOk) was refused, and its result must not survive into this close.
    EXPECT_EQ(form.result(), mrCancel); // the close box gives mrCancel
}

TEST(SizableForm, EscClicksTheCancelButtonAndOtherwiseDoesNothing)
{
    TSizableForm form;
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("CodeEdit"));
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    // QDialog by default rejects on Esc, so this key press checks that the form suppresses that
    // when no cancel button exists.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()); // no cancel button: Esc does not close the dialog

    auto* stop = new TColorBitBtn(QStringLiteral("いいえ(&N)"), &form);
    stop->setObjectName(QStringLiteral("StopBitBtn"));
    stop->setCancel(true);
    stop->setModalResult(mrNo);
    // The form is already visible, and Qt keeps a child added to a visible parent hidden until it
    // is shown.
    stop->show();
    int clicks = 0;
    QObject::connect(stop, &QAbstractButton::clicked, [&] { ++clicks; });
    // The key goes to the edit, not the button, so the form has to find the cancel button itself.
    // The close that follows is queued, hence the wait.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), mrNo);
}

TEST(SizableForm, ButtonModalResultClosesTheDialogAfterItsClickHandler)
{
    TSizableForm form;
    auto* start = new TColorBitBtn(QStringLiteral("抽出(&Y)"), &form);
    start->setObjectName(QStringLiteral("StartBitBtn"));
    start->setModalResult(mrYes);
    start->setDefault(true);
    bool visibleInHandler = false;
    QObject::connect(start, &QAbstractButton::clicked, [&] { visibleInHandler = form.isVisible(); });
    // Queued before exec(), which blocks until the dialog closes; the click is delivered once
    // exec() runs its event loop.
    QTimer::singleShot(0, start, [start] { QTest::mouseClick(start, Qt::LeftButton); });
    EXPECT_EQ(form.exec(), mrYes);
    EXPECT_TRUE(visibleInHandler);
}

TEST(SizableForm, AHandlerCanCancelTheModalResult)
{
    TSizableForm form;
    auto* start = new TColorBitBtn(QStringLiteral("抽出(&Y)"), &form);
    start->setModalResult(mrYes);
    // The handler's mrNone has to win over the button's own mrYes, both in ModalResult() and in
    // whether the window closes.
    QObject::connect(start, &QAbstractButton::clicked, [&] { form.setModalResult(mrNone); });
    form.show();
    start->click();
    // The close a modal result asks for is a queued call: once a call queued
    // after the click has run, so has that one.
    bool flushed = false;
    QTimer::singleShot(0, &form, [&] { flushed = true; });
    // Checked straight after click(), the form would still be visible even with a close pending,
    // and the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flushed; }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ModalResult(), mrNone);
}

TEST(SizableForm, EnterClicksTheFocusedButtonAndOtherwiseTheDefaultButton)
{
    // The extraction dialog's buttons: 抽出 is the default, いいえ is not.
    struct Case {
        const char* focus;
        const char* clicked;
    };
    // Enter on the edit falls to the default button, while a focused button takes Enter itself
    // even if another one is the default. The names must match the object names set below, because
    // findChild() returns null for an unknown one.
    const Case cases[] = {
        {"DayEdit", "StartBitBtn"},
        {"StopBitBtn", "StopBitBtn"},
        {"StartBitBtn", "StartBitBtn"},
        {"PriorBitBtn", "PriorBitBtn"},
    };
    TSizableForm form;
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("DayEdit"));
    auto* start = new TColorBitBtn(QStringLiteral("抽出(&Y)"), &form);
    start->setObjectName(QStringLiteral("StartBitBtn"));
    start->setDefault(true);
    auto* stop = new TColorBitBtn(QStringLiteral("いいえ(&N)"), &form);
    stop->setObjectName(QStringLiteral("StopBitBtn"));
    auto* prior = new TColorBitBtn(QStringLiteral("前(&B)"), &form);
    prior->setObjectName(QStringLiteral("PriorBitBtn"));
    std::vector<std::string> clicks;
    for (TColorBitBtn* b : {start, stop, prior})
        QObject::connect(b, &QAbstractButton::clicked,
                         [&clicks, b] { clicks.push_back(b->objectName().toStdString()); });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison demands exactly one click. If Enter also
        // reached the default button, the list would hold two names. None of the buttons has a
        // modal result set, so the form stays open for the next case.
        clicks.clear();
        form.findChild<QWidget*>(QString::fromLatin1(c.focus))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(clicks, std::vector<std::string>{c.clicked}) << "focus on " << c.focus;
    }
}

TEST(SizableForm, EnterOnAFocusedButtonOfTheMainWindowsCommandPanelClicksIt)
{
    TSizableMainWindow main;
    auto* panel = new QWidget;
    // The main window takes ownership of the panel here, and the buttons belong to the panel.
    main.setCentralWidget(panel);
    auto* select = new TColorBitBtn(QStringLiteral("抽出(&N)…"), panel);
    select->setObjectName(QStringLiteral("SelectBitBtn"));
    select->setGeometry(0, 0, 140, 30);
    auto* open = new TColorBitBtn(QStringLiteral("開く(&O)…"), panel);
    open->setObjectName(QStringLiteral("OpenBitBtn"));
    open->setGeometry(0, 40, 140, 30);
    int selects = 0, opens = 0;
    QObject::connect(select, &QAbstractButton::clicked, [&] { ++selects; });
    QObject::connect(open, &QAbstractButton::clicked, [&] { ++opens; });
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The second button gets the focus, so an Enter that simply went to the first button would
    // show up in selects.
    open->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(selects, 0);
}

TEST(SizableForm, MainWindowCloseQueryAndClientSize)
{
    class Main : public TSizableMainWindow {
    public:
        bool allow = false;

    protected:
        bool FormCloseQuery() override { return allow; }
    } main;
    main.setCentralWidget(new QWidget);
    // The client size takes effect at once, without a call to ScaleToScreen().
    main.setDesignClientSize(1012, 722);
    EXPECT_EQ(main.size(), QSize(1012, 722));
    main.show();
    EXPECT_FALSE(main.close());
    main.allow = true;
    EXPECT_TRUE(main.close());
}
