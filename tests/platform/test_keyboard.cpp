#include "platform/keyboard.h"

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
        {Key::Kana, false, true, 1},
        {Key::Kana, true, true, 0},
        {Key::Kana, true, false, 1},
        {Key::Kana, false, false, 0},
    };
    for (const Case& c : cases) {
        FakeKeyboard kb;
        kb.kanaLock = c.before;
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

TEST(Keyboard, PlatformBackendLeavesTheLocksAlone)
{
    // No lock can be read or set on Linux, and asking changes nothing.
    PlatformKeyboard kb;
    EXPECT_FALSE(kb.available(Key::Kana));
    kb.pressAndRelease(Key::Kana);
    EXPECT_FALSE(kb.keyState(Key::Kana));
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
