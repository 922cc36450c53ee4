/*
 * Drives the spin edit and its arrow pair with real Qt mouse, key, focus and clipboard events and
 * checks the text, value and beeps that follow. Each SpinWindow test begins with a new active
 * window holding two spin fields, limited to 1 to 12 and 1 to 31 and showing nothing, and a plain
 * line edit that takes the focus when a field must lose it. Fields and arrows are found by object
 * name. The parsing of whole numbers is checked last, without a window.
 */
#include "controls/buttons.h"
#include "controls/sizableform.h"
#include "controls/spinedit.h"
#include "platform/beep.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

// gtest builds a new fixture for each test, so no value, focus or read-only state carries over to
// the next one. The window owns the three children, and the raw pointers are good only while it
// lives.
class SpinWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        month = make("MonthSpinEdit", 10, 12);
        month->setInitialDisp(true);
        day = make("DaySpinEdit", 50, 31);
        day->setInitialDisp(true);
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("OtherEdit"));
        other->setGeometry(10, 90, 60, 24);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Focus changes reach the widgets only in an active window. A failed assertion in SetUp
        // keeps the test body from running, so no test goes on without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    TSpinEdit* make(const char* name, int y, int max)
    {
        auto* s = new TSpinEdit(window.get());
        s->setObjectName(QString::fromLatin1(name));
        s->setMinValue(1);
        s->setMaxValue(max);
        s->setValue(5); // the layout's value; InitialDisp empties it
        s->setMaxLength(2);
        s->setAlignment(Qt::AlignCenter);
        s->setGeometry(10, y, 50, 24);
        return s;
    }
    TSpinEdit* spin(const char* name) { return window->findChild<TSpinEdit*>(QString::fromLatin1(name)); }
    // ASSERT_NE needs a function that returns void, and when it fails it leaves only this helper,
    // not the test that called it.
    static void clickArrow(TSpinEdit* s, const char* arrow)
    {
        auto* b = s->findChild<TTimerSpeedButton*>(QString::fromLatin1(arrow));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<QWidget> window;
    TSpinEdit* month = nullptr;
    TSpinEdit* day = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(SpinWindow, InitialDispFieldStartsEmptyAndStepsFromTheLimits)
{
    TSpinEdit* m = spin("MonthSpinEdit");
    EXPECT_EQ(m->text(), QString());
    EXPECT_EQ(m->value(), 1); // not a number: the minimum
    clickArrow(m, "UpButton");
    EXPECT_EQ(m->text(), QStringLiteral("1"));
    // Empty again, so that Down starts from no number: it gives the maximum 12, as Up gave the
    // minimum 1 and not 2.
    m->clear();
    clickArrow(m, "DownButton");
    EXPECT_EQ(m->text(), QStringLiteral("12"));
    clickArrow(m, "UpButton");
    EXPECT_EQ(m->text(), QStringLiteral("12")); // no wrap-around
    m->setValue(1);
    m->DownClick();
    EXPECT_EQ(m->text(), QStringLiteral("1"));
    m->setValue(6);
    m->UpClick();
    EXPECT_EQ(m->value(), 7);
    EXPECT_TRUE(m->hasFocus()); // a press on an arrow gives the field the focus
}

TEST_F(SpinWindow, ValueIsLimitedWhenSet)
{
    TSpinEdit* d = spin("DaySpinEdit");
    struct Case {
        int set;
        QString shown;
    };
    const Case cases[] = {
        {0, QStringLiteral("1")}, {40, QStringLiteral("31")}, {15, QStringLiteral("15")}, {-7, QStringLiteral("1")}};
    for (const Case& c : cases) {
        d->setValue(c.set);
        EXPECT_EQ(d->text(), c.shown);
    }
    d->setMaxLength(32767);
    d->setMinValue(0);
    d->setMaxValue(0); // equal limits: no limit
    d->setValue(1000);
    d->UpClick();
    EXPECT_EQ(d->value(), 1001);
    d->setValue(std::numeric_limits<int>::max());
    d->UpClick(); // held at the largest whole number
    EXPECT_EQ(d->value(), std::numeric_limits<int>::max());
}

// A whole number outside 1 to 31 goes to the nearer limit when the focus leaves: 45 becomes 31 and
// -5 becomes 1. Text that is no whole number stays as typed, although value() reads an empty field
// as the minimum.
TEST_F(SpinWindow, LeavingClampsOnlyANumberOutOfRange)
{
    TSpinEdit* d = spin("DaySpinEdit");
    struct Case {
        QString typed;
        QString after;
    };
    const Case cases[] = {
        {QStringLiteral("45"), QStringLiteral("31")},
        {QStringLiteral("0"), QStringLiteral("1")},
        {QStringLiteral("-5"), QStringLiteral("1")},
        {QStringLiteral("17"), QStringLiteral("17")},
        {QString(), QString()},
        {QStringLiteral("+"), QStringLiteral("+")},
        {QStringLiteral("1."), QStringLiteral("1.")},
    };
    for (const Case& c : cases) {
        d->setFocus(Qt::TabFocusReason);
        d->selectAll();
        QTest::keyClick(d, Qt::Key_Delete);
        QTest::keyClicks(d, c.typed);
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(d->text(), c.after) << c.typed.toStdString();
    }
}

// The two beeps are for a and Return, and neither is passed to OnKeyPress. The 2, the minus sign
// and Backspace, which arrives as \b, do reach it and make no sound.
TEST_F(SpinWindow, LettersAndEnterBeepAndNeverReachOnKeyPress)
{
    BeepCounter beeps;
    TSpinEdit* d = spin("DaySpinEdit");
    QString seen;
    d->OnKeyPress = [&](QObject*, QChar& k) { seen += k; };
    d->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d, QStringLiteral("2"));
    QTest::keyClicks(d, QStringLiteral("a"));
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_EQ(d->text(), QStringLiteral("2"));
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(seen, QStringLiteral("2"));
    QTest::keyClicks(d, QStringLiteral("-"));
    QTest::keyClick(d, Qt::Key_Backspace);
    EXPECT_EQ(seen, QStringLiteral("2-\b"));
    EXPECT_EQ(beeps.count(), 2);
}

TEST_F(SpinWindow, UpAndDownKeysStep)
{
    TSpinEdit* m = spin("MonthSpinEdit");
    m->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m, Qt::Key_Up);
    EXPECT_EQ(m->text(), QStringLiteral("1"));
    QTest::keyClick(m, Qt::Key_Up);
    EXPECT_EQ(m->text(), QStringLiteral("2"));
    QTest::keyClick(m, Qt::Key_Down);
    EXPECT_EQ(m->text(), QStringLiteral("1"));
}

TEST_F(SpinWindow, ReadOnlyStepsBeep)
{
    BeepCounter beeps;
    TSpinEdit* m = spin("MonthSpinEdit");
    m->setValue(3);
    m->setReadOnly(true);
    m->UpClick();
    m->DownClick();
    EXPECT_EQ(m->text(), QStringLiteral("3"));
    EXPECT_EQ(beeps.count(), 2);
}

TEST_F(SpinWindow, EscUndoesAndSelectsAll)
{
    TSpinEdit* d = spin("DaySpinEdit");
    d->setValue(12);
    // The focus goes away and comes back so that the field selects its 12 on entry. The typed 7
    // then replaces the whole text, which Esc has to bring back.
    other->setFocus(Qt::TabFocusReason);
    d->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(d->selectedText(), QStringLiteral("12")); // AutoSelect
    QTest::keyClicks(d, QStringLiteral("7"));
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(d->text(), QStringLiteral("12"));
    EXPECT_EQ(d->selectedText(), QStringLiteral("12"));
}

TEST_F(SpinWindow, EditorDisabledTakesNoTypingOrPasting)
{
    BeepCounter beeps;
    TSpinEdit* d = spin("DaySpinEdit");
    d->setValue(9);
    d->setEditorEnabled(false);
    d->setFocus(Qt::TabFocusReason);
    // End drops the selection and puts the cursor after the 9. From there a 1 would give 91,
    // Backspace an empty field and the paste 93, so an edit let through would show in the text.
    QTest::keyClick(d, Qt::Key_End);
    QTest::keyClicks(d, QStringLiteral("1"));
    QTest::keyClick(d, Qt::Key_Backspace);
    QApplication::clipboard()->setText(QStringLiteral("3"));
    QTest::keyClick(d, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d->text(), QStringLiteral("9"));
    EXPECT_EQ(beeps.count(), 2);
    // Nor through the field's own context menu: cut, paste and delete are off.
    d->selectAll();
    // With the 9 selected and 3 on the clipboard, a plain line edit would offer all three items,
    // so their being off comes from the disabled editor.
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(5, 5), d->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(d, &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    int offered = 0;
    for (QAction* a : menu->actions()) {
        // The item text may carry its shortcut after a tab, so only the part before it is
        // compared, in the language in use.
        const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        if (text == QLineEdit::tr("Cu&t") || text == QLineEdit::tr("&Paste") || text == QLineEdit::tr("Delete")) {
            EXPECT_FALSE(a->isEnabled()) << text.toStdString();
            a->trigger(); // a disabled item does nothing
            ++offered;
        }
    }
    menu->close();
    // Proves that the loop met all three items; with no match it would have checked nothing.
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(d->text(), QStringLiteral("9"));
    d->UpClick(); // the arrows still work
    EXPECT_EQ(d->text(), QStringLiteral("10"));
}

// CR LF, LF and NUL each end the first line. If the break were only dropped, 12 would appear,
// which still fits the field.
TEST_F(SpinWindow, PastedTextKeepsOnlyItsFirstLine)
{
    TSpinEdit* d = spin("DaySpinEdit");
    d->setFocus(Qt::TabFocusReason);
    // The field takes 2 characters: the first line is shorter.
    for (const QString& pasted :
         {QStringLiteral("1\r\n2"), QStringLiteral("1\n2"), QStringLiteral("1") + QChar(0) + QStringLiteral("2")}) {
        d->clear();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d->text(), QStringLiteral("1")) << pasted.toStdString();
    }
}

TEST_F(SpinWindow, EnterGoesToTheDialogsDefaultButton)
{
    BeepCounter beeps;
    TSizableForm form;
    auto* s = new TSpinEdit(&form);
    auto* ok = new TColorBitBtn(QStringLiteral("抽出(&Y)"), &form);
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QAbstractButton::clicked, [&] { ++clicks; });
    form.show();
    QApplication::setActiveWindow(&form);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(SpinWindow, ArrowsRepeatWhileHeld)
{
    TSpinEdit* d = spin("DaySpinEdit");
    d->setValue(10);
    auto* up = d->findChild<TTimerSpeedButton*>(QStringLiteral("UpButton"));
    QTest::mousePress(up, Qt::LeftButton);
    // The timer is fired by hand, so the test need not wait. The press alone does not step: 10
    // plus two firings is 12.
    up->repeatTimer().fire();
    up->repeatTimer().fire();
    EXPECT_EQ(d->value(), 12);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(d->value(), 13); // and the release's click
    EXPECT_FALSE(up->repeating());
}

TEST_F(SpinWindow, SpinButtonGeometry)
{
    TSpinEdit* d = spin("DaySpinEdit");
    TSpinButton* sb = d->spinButton();
    EXPECT_EQ(sb->width(), TSpinEdit::kButtonWidth);
    EXPECT_LE(sb->geometry().right(), d->width() - 1);
    EXPECT_GE(sb->geometry().left(), d->width() - TSpinEdit::kButtonWidth - 3);

    TSpinButton standalone;
    // Qt holds back the resize event of a hidden widget until it is shown, so showing comes first
    // and the sizes can be checked right after resize.
    standalone.show();
    standalone.resize(30, 21); // width held between 12 and 20
    EXPECT_EQ(standalone.width(), 20);
    EXPECT_EQ(standalone.upButton()->geometry(), QRect(0, 0, 20, 11));
    EXPECT_EQ(standalone.downButton()->geometry(), QRect(0, 10, 20, 11)); // one pixel overlap
    standalone.resize(5, 20);
    EXPECT_EQ(standalone.width(), 12);
}

// Up and Down both step and make their arrow the current one, which Space then clicks. The four
// keys give up, down, down, up.
TEST_F(SpinWindow, SpinButtonKeys)
{
    TSpinButton sb;
    int ups = 0, downs = 0;
    sb.OnUpClick = [&](QObject*) { ++ups; };
    sb.OnDownClick = [&](QObject*) { ++downs; };
    QTest::keyClick(&sb, Qt::Key_Space); // the current arrow: up
    QTest::keyClick(&sb, Qt::Key_Down);
    QTest::keyClick(&sb, Qt::Key_Space); // now down
    QTest::keyClick(&sb, Qt::Key_Up);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(downs, 2);
}

// No number is an empty result, not 0. Digits too many for 64 bits are still a number and come
// back as the largest qint64, while a sign alone, a fraction and full-width digits give none.
TEST(ParseWholeNumber, Cases)
{
    EXPECT_EQ(ParseWholeNumber(QStringLiteral("12")), 12);
    EXPECT_EQ(ParseWholeNumber(QStringLiteral(" -7 ")), -7);
    EXPECT_EQ(ParseWholeNumber(QStringLiteral("+3")), 3);
    EXPECT_FALSE(ParseWholeNumber(QString()));
    EXPECT_FALSE(ParseWholeNumber(QStringLiteral("-")));
    EXPECT_FALSE(ParseWholeNumber(QStringLiteral("1.5")));
    EXPECT_FALSE(ParseWholeNumber(QStringLiteral("１２"))); // full-width digits
    EXPECT_EQ(ParseWholeNumber(QStringLiteral("99999999999999999999999")), std::numeric_limits<qint64>::max());
}
