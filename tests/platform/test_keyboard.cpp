#include "platform/keyboard.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelbrin;

TEST(Keyboard, SetKeyToggleSendsOnePressOnlyWhenTheStateDiffers)
{
    struct Case {
        Key key;
        bool before;
        bool wanted;
        std::size_t presses;
    };
    const Case cases[] = {
        {Key::CapsLock, false, true, 1}, {Key::CapsLock, true, true, 0},
        {Key::CapsLock, true, false, 1}, {Key::CapsLock, false, false, 0},
        {Key::Kana, false, true, 1},     {Key::Kana, true, true, 0},
        {Key::Kana, true, false, 1},     {Key::Kana, false, false, 0},
    };
    for (const Case& c : cases) {
        FakeKeyboard kb;
        (c.key == Key::CapsLock ? kb.capsLock : kb.kanaLock) = c.before;
        SetKeyToggle(c.key, c.wanted);
        EXPECT_EQ(kb.presses.size(), c.presses);
        EXPECT_EQ(kb.keyState(c.key), c.wanted);
        for (Key k : kb.presses)
            EXPECT_EQ(k, c.key);
    }
}

TEST(Keyboard, UnavailableKeyIsNeverPressed)
{
    FakeKeyboard kb;
    kb.kanaAvailable = false;
    SetKeyToggle(Key::Kana, true);
    SetKeyToggle(Key::Kana, false);
    EXPECT_TRUE(kb.presses.empty());
    EXPECT_FALSE(kb.keyState(Key::Kana));
}

TEST(Keyboard, FakeRecordsInputMethodClosingAndStates)
{
    FakeKeyboard kb;
    QLineEdit a, b;
    EXPECT_EQ(CurrentKeyboard().inputMethodState(&a), ImeState::Closed);
    EXPECT_EQ(CurrentKeyboard().inputMethodState(nullptr), ImeState::DontCare);
    kb.userSetsInputMethod(&a, ImeState::Open);
    EXPECT_EQ(CurrentKeyboard().inputMethodState(&a), ImeState::Open);
    CloseInputMethod(&a);
    EXPECT_EQ(kb.stateOf(&a), ImeState::Closed);
    ASSERT_EQ(kb.closings.size(), 1u);
    EXPECT_EQ(kb.closings[0], &a);
    CurrentKeyboard().setInputMethodState(&b, ImeState::Open);
    EXPECT_EQ(kb.stateOf(&b), ImeState::Open);
    CurrentKeyboard().setInputMethodState(&b, ImeState::DontCare);
    EXPECT_EQ(kb.stateOf(&b), ImeState::Open);
}

TEST(Keyboard, FakeRestoresThePreviousServiceWhenDestroyed)
{
    KeyboardService* platform = &CurrentKeyboard();
    {
        FakeKeyboard kb;
        EXPECT_EQ(&CurrentKeyboard(), &kb);
    }
    EXPECT_EQ(&CurrentKeyboard(), platform);
}

TEST(Keyboard, PlatformBackendWithoutX11LeavesTheLocksAlone)
{
    // The tests run on the offscreen platform: no lock can be read or set,
    // and asking for them changes nothing.
    ASSERT_NE(QGuiApplication::platformName(), QLatin1String("xcb"));
    PlatformKeyboard kb;
    EXPECT_FALSE(kb.available(Key::CapsLock));
    EXPECT_FALSE(kb.available(Key::Kana));
    EXPECT_FALSE(kb.keyState(Key::CapsLock));
    kb.pressAndRelease(Key::CapsLock);
    EXPECT_FALSE(kb.keyState(Key::CapsLock));
}

TEST(Keyboard, PlatformInputMethodMapsOntoTheInputMethodAttribute)
{
    PlatformKeyboard kb;
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    edit->setFocus();
    EXPECT_EQ(kb.inputMethodState(edit), ImeState::Open); // a line edit takes input methods
    kb.closeInputMethod(edit);
    EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(kb.inputMethodState(edit), ImeState::Closed);
    kb.setInputMethodState(edit, ImeState::DontCare);
    EXPECT_EQ(kb.inputMethodState(edit), ImeState::Closed);
    kb.setInputMethodState(edit, ImeState::Open);
    EXPECT_TRUE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    // Closing a window closes its focus control too.
    window.activateWindow();
    edit->setFocus();
    kb.closeInputMethod(&window);
    EXPECT_EQ(kb.inputMethodState(edit), ImeState::Closed);
    EXPECT_EQ(kb.inputMethodState(nullptr), ImeState::DontCare);
}
