#include "platform/beep.h"
#include "platform/busycursor.h"
#include "platform/screen.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace kelbrin;

namespace {
bool waitCursorShown()
{
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
} // namespace

TEST(BusyCursor, ShowsTheHourglassForItsScopeOnly)
{
    ASSERT_FALSE(waitCursorShown());
    {
        BusyCursor busy;
        EXPECT_TRUE(waitCursorShown());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, RestoresTheCursorWhenAnErrorLeavesTheScope)
{
    auto work = [] {
        BusyCursor busy;
        throw std::runtime_error("read error");
    };
    EXPECT_THROW(work(), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, NestedAndEarlyReleaseKeepTheStackBalanced)
{
    {
        BusyCursor outer;
        {
            BusyCursor inner;
            inner.release();
            inner.release(); // a second release is harmless
            EXPECT_TRUE(waitCursorShown());
        }
        EXPECT_TRUE(waitCursorShown());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Beep, CounterCountsAndRestores)
{
    BeepCounter outer;
    {
        BeepCounter inner;
        Beep();
        Beep();
        EXPECT_EQ(inner.count(), 2);
    }
    Beep();
    EXPECT_EQ(outer.count(), 1);
}

TEST(Screen, OverrideReplacesTheScreenWhileItLives)
{
    const QSize real = ScreenSize();
    EXPECT_EQ(real, QGuiApplication::primaryScreen()->geometry().size());
    {
        ScreenOverride screen(QSize(1280, 1024));
        EXPECT_EQ(ScreenSize(), QSize(1280, 1024));
        EXPECT_EQ(ScreenWorkArea(), QRect(0, 0, 1280, 1024));
        {
            ScreenOverride inner(QSize(800, 600), QRect(0, 0, 800, 570));
            EXPECT_EQ(ScreenWorkArea(), QRect(0, 0, 800, 570));
        }
        EXPECT_EQ(ScreenSize(), QSize(1280, 1024));
    }
    EXPECT_EQ(ScreenSize(), real);
}
