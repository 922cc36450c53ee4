/*
 * Checks the edit, combo and check box controls by bringing text and focus to them as a user would
 * and comparing the resulting text, events, beeps and messages. The EditWindow fixture supplies an
 * active window with two plain fields and two kana fields; focus moves between them decide when a
 * field counts as left. Later tests use bringIn, which puts the same text in by keys, input
 * method, paste, menu or drop, so that one rule can be checked on several paths. The kana tests
 * work through global switches, which TearDown puts back.
 */
#include "typetext.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/sizableform.h"
#include "platform/beep.h"
#include "platform/keyboard.h"
#include "platform/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::testing::typeText;

namespace {

// A window with a few fields, shown and active, as the editors have them.
class EditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        name = make("NameEdit", 10);
        code = make("CodeEdit", 40);
        bank = make("BankEdit", 70);
        // Only BankEdit and ShitenEdit are kana fields. With NameEdit and CodeEdit beside them, a
        // test can move from kana to kana, kana to plain and plain to plain.
        bank->setKanaKey(true);
        shiten = make("ShitenEdit", 100);
        shiten->setKanaKey(true);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Focus events arrive reliably only in an active window, and nearly every check here
        // depends on entering or leaving a field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        // These settings are global and outlive the fixture, so without the reset a kana test
        // would change how fields behave in the tests after it.
        ImeControlActive = false;
        KanaMode = false;
        SavedImeState = ImeState::DontCare;
    }
    // The window owns the field. The object name is what field() later finds it by, and y sets its
    // row.
    TEditEx* make(const char* objectName, int y)
    {
        auto* e = new TEditEx(window.get());
        e->setObjectName(QString::fromLatin1(objectName));
        e->setGeometry(10, y, 200, 24);
        return e;
    }
    // Gives null when the window has no TEditEx of that name.
    TEditEx* field(const char* objectName) { return window->findChild<TEditEx*>(QString::fromLatin1(objectName)); }
    // Moves the focus into a field the way Tab does.
    static void enter(QWidget* w) { w->setFocus(Qt::TabFocusReason); }

    std::unique_ptr<QWidget> window;
    TEditEx* name = nullptr;
    TEditEx* code = nullptr;
    TEditEx* bank = nullptr;
    TEditEx* shiten = nullptr;
};

} // namespace

TEST_F(EditWindow, TextIsRightAlignedByDefault)
{
    // alignment() also carries the vertical flags, so they are masked off before comparing.
    EXPECT_EQ(field("NameEdit")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(field("NameEdit")->arrangement(), arCenter);
    EXPECT_FALSE(field("NameEdit")->multiLine());
}

TEST_F(EditWindow, DataChangeFiresOnlyWhenTheFieldIsLeftWithADifferentText)
{
    // typing runs while the field has the focus; fires says whether leaving it afterwards must
    // raise OnDataChange.
    struct Case {
        QString initial;
        std::function<void(TEditEx*)> typing;
        bool fires;
    };
    // What counts is the text on entry against the text on leaving, not whether something was
    // typed: "abc" typed and deleted again is no change, while "a" to "A" is one. Text set by the
    // program while the field has the focus counts as well.
    const Case cases[] = {
        {QString(), [](TEditEx*) {}, false},
        {QStringLiteral("abc"), [](TEditEx*) {}, false},
        {QString(),
         [](TEditEx* e) {
             // Three letters and three Backspaces end at the empty text the field was entered
             // with.
             QTest::keyClicks(e, QStringLiteral("abc"));
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(e, Qt::Key_Backspace);
         },
         false},
        {QStringLiteral("a"), [](TEditEx* e) { QTest::keyClicks(e, QStringLiteral("A")); }, true},
        {QStringLiteral("12"),
         [](TEditEx* e) {
             // Entering by Tab selects the whole text, so End comes first; otherwise the "3" would
             // replace "12" instead of making "123".
             QTest::keyClick(e, Qt::Key_End);
             QTest::keyClicks(e, QStringLiteral("3"));
         },
         true},
        {QStringLiteral("x"), [](TEditEx* e) { e->setText(QStringLiteral("y")); }, true},
    };
    for (const Case& c : cases) {
        TEditEx* e = field("NameEdit");
        // Set before the field is entered, so this is the text the later comparison starts from.
        e->setText(c.initial);
        int fired = 0;
        QObject* sender = nullptr;
        e->OnDataChange = [&](QObject* s) {
            ++fired;
            sender = s;
        };
        enter(e);
        c.typing(e);
        enter(field("CodeEdit"));
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.initial.toStdString();
        if (c.fires) {
            EXPECT_EQ(sender, e);
        }
        // Leaving again without a change fires nothing more.
        enter(e);
        enter(field("CodeEdit"));
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        // The handler refers to fired and sender, which end with this pass of the loop, so it must
        // not stay on the field.
        e->OnDataChange = nullptr;
    }
}

TEST_F(EditWindow, EnterWithoutHandlerBeepsAndChangesNothing)
{
    BeepCounter beeps;
    TEditEx* e = field("CodeEdit");
    e->setText(QStringLiteral("123"));
    enter(e);
    QTest::keyClick(e, Qt::Key_Return);
    // Qt reports the main Enter as Key_Return and the keypad's as Key_Enter, so each is tried
    // once, which makes two beeps.
    QTest::keyClick(e, Qt::Key_Enter); // the keypad's Enter too
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(e->text(), QStringLiteral("123"));
}

TEST_F(EditWindow, EnterCallsOnReturnWithTheSender)
{
    BeepCounter beeps;
    TEditEx* e = field("CodeEdit");
    QObject* sender = nullptr;
    // The handler moves the focus away while the key is still being processed; the field must cope
    // with that and must not beep.
    e->OnReturn = [&](QObject* s) {
        sender = s;
        field("NameEdit")->setFocus(); // the editors move to the next field
    };
    enter(e);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(sender, e);
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_TRUE(field("NameEdit")->hasFocus());
}

TEST_F(EditWindow, IgnoredKeysAreDroppedWithoutBeepOrEvent)
{
    BeepCounter beeps;
    TEditEx* e = field("CodeEdit");
    int returns = 0;
    e->OnReturn = [&](QObject*) { ++returns; };
    // The flags are combined with a bitwise or. An ignored Return does not even reach the OnReturn
    // handler that is set.
    e->setIgnoreKeys(igRETURN | igESCAPE);
    e->setText(QStringLiteral("12"));
    enter(e);
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, QStringLiteral("3"));
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_EQ(e->text(), QStringLiteral("123")); // Esc did not undo

    // Now Return is ignored and no handler is set either: the ignoring wins over the beep that a
    // missing handler would otherwise give.
    e->setIgnoreKeys(igRETURN);
    e->OnReturn = nullptr;
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(EditWindow, EscUndoesTheLastEditAndSelectsAll)
{
    TEditEx* e = field("NameEdit");
    e->setText(QStringLiteral("12"));
    enter(field("CodeEdit"));
    // The field is left and entered again so that the focus surely arrives by Tab, which is what
    // selects the text.
    enter(e);
    EXPECT_EQ(e->selectedText(), QStringLiteral("12")); // entered by Tab: all selected
    // The first letter replaces the selected "12". One Esc takes back the replacement and the
    // typing together.
    QTest::keyClicks(e, QStringLiteral("abc"));
    ASSERT_EQ(e->text(), QStringLiteral("abc"));
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(e->text(), QStringLiteral("12"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("12"));
}

TEST_F(EditWindow, OnKeyPressSeesKeysFirstAndCanDropThem)
{
    TEditEx* e = field("NameEdit");
    QString seen;
    // The handler gets the character by reference: a null QChar drops it and another value
    // replaces it, so "axb" arrives in the field as "Ab".
    e->OnKeyPress = [&](QObject*, QChar& key) {
        seen += key;
        if (key == QLatin1Char('x'))
            key = QChar();
        else if (key == QLatin1Char('a'))
            key = QLatin1Char('A');
    };
    int returns = 0;
    e->OnReturn = [&](QObject*) { ++returns; };
    enter(e);
    QTest::keyClicks(e, QStringLiteral("axb"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), QStringLiteral("Ab"));
    // The handler sees the characters as typed, before its own changes, and Return reaches it as
    // "\r" before OnReturn is called.
    EXPECT_EQ(seen, QStringLiteral("axb\r"));
    EXPECT_EQ(returns, 1);
}

TEST_F(EditWindow, OnKeyDownCanDropAKey)
{
    TEditEx* e = field("NameEdit");
    // Here the key is a Qt key code passed by reference, and setting it to 0 drops it before
    // OnKeyPress can be raised.
    e->OnKeyDown = [](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Up)
            key = 0;
    };
    int seenUp = 0;
    e->OnKeyPress = [&](QObject*, QChar&) { ++seenUp; };
    enter(e);
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(seenUp, 0);
}

TEST_F(EditWindow, MouseClickEntersWithoutSelectingAll)
{
    TEditEx* e = field("NameEdit");
    e->setText(QStringLiteral("12345"));
    enter(field("CodeEdit"));
    // The text is right-aligned, so a point 10 pixels from the right edge lies near its end.
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 10, e->height() / 2));
    EXPECT_TRUE(e->hasFocus());
    EXPECT_TRUE(e->selectedText().isEmpty());
    // With autoSelect off, entering by Tab leaves the text unselected too.
    e->setAutoSelect(false);
    enter(field("CodeEdit"));
    enter(e);
    EXPECT_TRUE(e->selectedText().isEmpty());
}

TEST_F(EditWindow, MaxLengthCountsShiftJisBytes)
{
    BeepCounter beeps;
    TEditEx* e = field("NameEdit");
    e->setAlignment(Qt::AlignLeft);
    // The limit is in Shift-JIS bytes: a kanji or full-width kana takes two, ASCII and half-width
    // katakana one. So "あい" is 4, another "う" would make 6, and an "a" makes exactly 5.
    e->setMaxLength(5);
    enter(e);
    typeText(e, QStringLiteral("あい")); // 4 bytes
    EXPECT_EQ(e->text(), QStringLiteral("あい"));
    typeText(e, QStringLiteral("う")); // would make 6
    EXPECT_EQ(e->text(), QStringLiteral("あい"));
    EXPECT_EQ(beeps.count(), 1);
    QTest::keyClicks(e, QStringLiteral("a")); // 5 bytes: fits
    EXPECT_EQ(e->text(), QStringLiteral("あいa"));
    QTest::keyClicks(e, QStringLiteral("b"));
    EXPECT_EQ(e->text(), QStringLiteral("あいa"));
    EXPECT_EQ(beeps.count(), 2);
    typeText(e, QStringLiteral("ｱ")); // half-width katakana is one byte, but the field is full
    EXPECT_EQ(beeps.count(), 3);
    // Replacing a selection counts the result.
    e->selectAll();
    // The new text replaces five bytes with five. Counting it on top of the old text would give 10
    // and wrongly refuse it.
    typeText(e, QStringLiteral("ｱｲｳｴｵ"));
    EXPECT_EQ(e->text(), QStringLiteral("ｱｲｳｴｵ"));
}

TEST_F(EditWindow, PastingAndInputMethodCommitsAreHeldToTheByteLength)
{
    BeepCounter beeps;
    TEditEx* e = field("NameEdit");
    e->setMaxLength(4);
    enter(e);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("あいう")); // 6 bytes
    // Three kana of two bytes each exceed 4. The whole commit is refused with one beep; it is not
    // cut to the part that would fit.
    QApplication::sendEvent(e, &commit);
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(beeps.count(), 1);
    QInputMethodEvent fits;
    fits.setCommitString(QStringLiteral("漢字"));
    QApplication::sendEvent(e, &fits);
    EXPECT_EQ(e->text(), QStringLiteral("漢字"));

    e->clear();
    // Again 6 bytes against a limit of 4, this time through the clipboard, with the same result as
    // the commit.
    QApplication::clipboard()->setText(QStringLiteral("かきく"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(beeps.count(), 2);
}

TEST_F(EditWindow, ProgramTextLongerThanTheLimitCanStillBeShortened)
{
    BeepCounter beeps;
    TEditEx* e = field("NameEdit");
    e->setMaxLength(3);
    // The limit holds for what the user brings in, not for setText, so data longer than the field
    // is not lost by being shown.
    e->setText(QStringLiteral("abcdef")); // from a data file: shown whole, never cut
    EXPECT_EQ(e->text(), QStringLiteral("abcdef"));
    enter(e);
    QTest::keyClick(e, Qt::Key_End);
    // Going from 6 to 5 characters is allowed although 5 is still above the limit of 3: an edit
    // that shortens the text is not refused.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("abcde"));
    QTest::keyClicks(e, QStringLiteral("x")); // but it cannot grow
    EXPECT_EQ(e->text(), QStringLiteral("abcde"));
    EXPECT_EQ(beeps.count(), 1);
    // A limit of 0 switches the check off, so the text may grow again.
    e->setMaxLength(0); // no limit
    QTest::keyClicks(e, QStringLiteral("xyz"));
    EXPECT_EQ(e->text(), QStringLiteral("abcdexyz"));
}

TEST_F(EditWindow, CharacterOutsideShiftJisIsRefusedWithAMessageNamingIt)
{
    ScriptedMessages messages;
    BeepCounter beeps;
    TEditEx* e = field("NameEdit");
    int changes = 0;
    e->OnDataChange = [&](QObject*) { ++changes; };
    e->setText(QStringLiteral("山田"));
    enter(e);
    QTest::keyClick(e, Qt::Key_End);
    // Checked by what Shift-JIS can encode and not by length: no limit is set in this test, so the
    // refusal comes from the character alone.
    typeText(e, QStringLiteral("한"));
    EXPECT_EQ(e->text(), QStringLiteral("山田"));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));

    QInputMethodEvent commit;
    // One character that cannot be encoded refuses the whole commit, including the "太郎" that would
    // be allowed alone.
    commit.setCommitString(QStringLiteral("太郎😀"));
    QApplication::sendEvent(e, &commit);
    EXPECT_EQ(e->text(), QStringLiteral("山田"));
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("😀")));

    QInputMethodEvent good;
    good.setCommitString(QStringLiteral("太郎"));
    QApplication::sendEvent(e, &good);
    EXPECT_EQ(e->text(), QStringLiteral("山田太郎"));
    EXPECT_EQ(messages.count(), 2u);
    // None of this counts as leaving the field, so OnDataChange has not been raised although the
    // text did change.
    EXPECT_EQ(changes, 0);
}

TEST_F(EditWindow, PastedDroppedOrComposedTextKeepsOnlyItsFirstLine)
{
    struct Case {
        const char* name;
        QString text;
        QString expected; // after "ab" with the caret at its end
    };
    // CR, LF and NUL each end the text. A text that starts with a line break therefore brings in
    // nothing, and the field keeps its "ab".
    const Case cases[] = {
        {"CR", QStringLiteral("1500\r99"), QStringLiteral("ab1500")},
        {"LF", QStringLiteral("1500\n99"), QStringLiteral("ab1500")},
        {"CR LF", QStringLiteral("山田\r\n太郎"), QStringLiteral("ab山田")},
        {"NUL", QStringLiteral("15") + QChar(0) + QStringLiteral("00"), QStringLiteral("ab15")},
        {"a line break first", QStringLiteral("\n99"), QStringLiteral("ab")},
        {"one line", QStringLiteral("1500"), QStringLiteral("ab1500")},
    };
    TEditEx* e = field("NameEdit");
    enter(e);
    for (const Case& c : cases) {
        // Pasted through the clipboard into the focused field.
        e->setText(QStringLiteral("ab"));
        // Puts the caret after "ab" and removes a selection, so the paste adds to the text instead
        // of replacing it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QApplication::clipboard()->setText(c.text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), c.expected) << "paste, " << c.name;

        // Dragged over it and dropped (onto an empty field).
        e->clear();
        QMimeData data;
        data.setText(c.text);
        const QPoint at(190, 12);
        // A drop is preceded by an enter and a move event, as in a real drag.
        QDragEnterEvent dragEnter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &dragEnter);
        QDragMoveEvent dragMove(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &dragMove);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &drop);
        // The drop goes onto an empty field, so the leading "ab" is cut off the expected text.
        EXPECT_EQ(e->text(), c.expected.mid(2)) << "drop, " << c.name;

        // Committed by an input method.
        e->setText(QStringLiteral("ab"));
        // Moves the caret to the end without selecting, for the same reason as the End key above.
        e->end(false);
        QInputMethodEvent commit;
        commit.setCommitString(c.text);
        QApplication::sendEvent(e, &commit);
        EXPECT_EQ(e->text(), c.expected) << "input method, " << c.name;
    }
}

TEST_F(EditWindow, APastedCharacterShiftJisCannotHoldIsNamedAlone)
{
    ScriptedMessages messages;
    TEditEx* e = field("NameEdit");
    // U+FFFD cannot be written in Shift-JIS either, but it is already in the field. The check must
    // look at the text coming in, not at the whole result, or the message would name the wrong
    // character.
    e->setText(QStringLiteral("東京") + QChar(0xFFFD)); // from a file with a byte that does not decode
    enter(e);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QApplication::clipboard()->setText(QStringLiteral("山田한"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("東京") + QChar(0xFFFD));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));
    // Typing next to the character from the file is fine.
    typeText(QApplication::focusWidget(), QStringLiteral("都"));
    EXPECT_EQ(e->text(), QStringLiteral("東京") + QChar(0xFFFD) + QStringLiteral("都"));
    EXPECT_EQ(messages.count(), 1u);
}

TEST_F(EditWindow, EnterAndEscGoToTheDialogsDefaultAndCancelButtons)
{
    BeepCounter beeps;
    // In a TSizableForm, Enter and Esc belong to the buttons marked default and cancel, unlike in
    // the plain window of the fixture.
    TSizableForm form;
    auto* e = new TEditEx(&form);
    auto* ok = new TColorBitBtn(QStringLiteral("OK"), &form);
    auto* cancel = new TColorBitBtn(QStringLiteral("ｷｬﾝｾﾙ"), &form);
    ok->setDefault(true);
    cancel->setCancel(true);
    int okClicks = 0, cancelClicks = 0, returns = 0;
    QObject::connect(ok, &QAbstractButton::clicked, [&] { ++okClicks; });
    QObject::connect(cancel, &QAbstractButton::clicked, [&] { ++cancelClicks; });
    // The handler is set only to show that it is not called: the default button takes Enter before
    // the field's OnReturn.
    e->OnReturn = [&](QObject*) { ++returns; };
    form.show();
    QApplication::setActiveWindow(&form);
    e->setFocus();
    e->setText(QStringLiteral("1"));
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(EditWindow, OutsideDialogsEnterStaysWithTheField)
{
    BeepCounter beeps;
    auto* b = new TColorBitBtn(QStringLiteral("OK"), window.get());
    b->setDefault(true); // means nothing outside a dialog
    b->show();
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    TEditEx* e = field("CodeEdit");
    enter(e);
    QTest::keyClick(e, Qt::Key_Return);
    // The field has no OnReturn handler, so Enter beeps as usual, and the button marked as default
    // is not clicked.
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EditWindow, LeavingForAMessageBoxOrAnotherWindowIsNotALeave)
{
    TEditEx* e = field("NameEdit");
    int changes = 0;
    e->OnDataChange = [&](QObject*) { ++changes; };
    enter(e);
    QTest::keyClicks(e, QStringLiteral("x"));
    {
        // The inner scope destroys the other window before the first one is made active again.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_EQ(changes, 0);
    }
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(e->hasFocus());
    // Returning from another window must not remember the text afresh. With "x" remembered, the
    // real leave below would find no difference and raise nothing.
    EXPECT_EQ(e->rememberedText(), QString()); // still the text from before "x"
    enter(field("CodeEdit"));
    EXPECT_EQ(changes, 1);
}

// --- Kana keyboard switching ------------------------------------------------------

TEST_F(EditWindow, KanaModeTurnsTheKanaLockOnInKanaFieldsAndOffElsewhere)
{
    // Stands in for the keyboard: it records the key presses sent and the closings of the input
    // method, and keeps a state for each field.
    FakeKeyboard kb;
    ImeControlActive = true;
    KanaMode = true;
    enter(field("BankEdit"));
    EXPECT_TRUE(kb.kanaLock);
    // Entering a kana field with the lock off sends one Kana key press, which turns the lock on.
    EXPECT_EQ(kb.presses, std::vector<Key>{Key::Kana});
    enter(field("ShitenEdit")); // lock already on: nothing sent
    EXPECT_EQ(kb.presses.size(), 1u);
    enter(field("CodeEdit"));
    EXPECT_FALSE(kb.kanaLock);
    // The second press turns the lock off for a plain field. A press toggles, so one is sent only
    // when the lock is not yet as wanted.
    EXPECT_EQ(kb.presses.size(), 2u);
    enter(field("NameEdit")); // already off
    EXPECT_EQ(kb.presses.size(), 2u);
    // The input method is closed in every field in this mode.
    EXPECT_EQ(kb.closings.size(), 4u);
    // One closing for each of the four fields entered, kana fields included: in this mode kana
    // come from the keyboard lock.
    EXPECT_EQ(kb.stateOf(field("BankEdit")), ImeState::Closed);
}

TEST_F(EditWindow, WithoutKanaModeKanaFieldsGetTheInputMethodStateBack)
{
    FakeKeyboard kb;
    ImeControlActive = true;
    KanaMode = false;
    // The lock starts on, so that the plain field has something to switch off.
    kb.kanaLock = true;
    enter(field("BankEdit"));
    EXPECT_EQ(kb.stateOf(field("BankEdit")), ImeState::Closed); // nothing saved yet: untouched
    kb.userSetsInputMethod(field("BankEdit"), ImeState::Open);  // the user opens it
    enter(field("CodeEdit"));
    // Leaving a kana field saves the state its input method was in; the next kana field entered
    // gets that state.
    EXPECT_EQ(SavedImeState, ImeState::Open);
    EXPECT_EQ(kb.stateOf(field("CodeEdit")), ImeState::Closed); // closed in a code field
    EXPECT_FALSE(kb.kanaLock);                                  // and the kana lock off there
    enter(field("ShitenEdit"));
    EXPECT_EQ(kb.stateOf(field("ShitenEdit")), ImeState::Open); // open again
    EXPECT_EQ(kb.presses.size(), 1u);                           // the kana field left the lock alone

    // Closed by the user in a kana field: closed in the next one too.
    kb.userSetsInputMethod(field("ShitenEdit"), ImeState::Closed);
    enter(field("NameEdit"));
    EXPECT_EQ(SavedImeState, ImeState::Closed);
    // Set to Open while the field is not focused, so finding it Closed after entering shows that
    // the saved state was applied and not merely left as it was.
    kb.userSetsInputMethod(field("BankEdit"), ImeState::Open);
    enter(field("BankEdit"));
    EXPECT_EQ(kb.stateOf(field("BankEdit")), ImeState::Closed);
}

TEST_F(EditWindow, NoSwitchingWhileImeControlIsInactive)
{
    FakeKeyboard kb;
    ImeControlActive = false; // the installer
    KanaMode = true;
    enter(field("BankEdit"));
    enter(field("CodeEdit"));
    enter(field("ShitenEdit"));
    EXPECT_TRUE(kb.presses.empty());
    // With the control inactive, fields are entered and left without a key press or closing, and
    // the saved state stays DontCare.
    EXPECT_TRUE(kb.closings.empty());
    EXPECT_EQ(SavedImeState, ImeState::DontCare);
}

TEST_F(EditWindow, WithoutAKanaLockKanaFieldsKeepTheInputMethodInKanaMode)
{
    FakeKeyboard kb;
    // With no kana lock to switch, kana mode would leave no way to enter kana if the input method
    // were closed as well.
    kb.kanaAvailable = false;
    ImeControlActive = true;
    KanaMode = true;
    kb.userSetsInputMethod(field("BankEdit"), ImeState::Open);
    enter(field("BankEdit"));
    EXPECT_EQ(kb.stateOf(field("BankEdit")), ImeState::Open); // not closed: kana come through it
    enter(field("CodeEdit"));
    EXPECT_EQ(kb.stateOf(field("CodeEdit")), ImeState::Closed);
    enter(field("ShitenEdit"));
    EXPECT_EQ(kb.stateOf(field("ShitenEdit")), ImeState::Open);
    // No key press is sent, since the keyboard has no lock that it could turn on.
    EXPECT_TRUE(kb.presses.empty());
}

// --- TComboBoxEx / TCheckBoxEx -------------------------------------------------------

namespace {
// The window owns the combo. The first of the three items is current from the start, which the
// tests below rely on.
TComboBoxEx* makeCombo(QWidget* parent, bool editable)
{
    auto* c = new TComboBoxEx(parent);
    c->setObjectName(QStringLiteral("ShubetsuComboBox"));
    c->setEditable(editable);
    c->addItems({QStringLiteral("普通"), QStringLiteral("当座"), QStringLiteral("その他")});
    c->setGeometry(220, 10, 120, 24);
    c->show();
    return c;
}
} // namespace

TEST_F(EditWindow, ComboDataChangeAndReturn)
{
    TComboBoxEx* c = makeCombo(window.get(), false);
    int changes = 0, returns = 0;
    c->OnDataChange = [&](QObject* s) {
        EXPECT_EQ(s, c);
        ++changes;
    };
    c->OnReturn = [&](QObject*) { ++returns; };
    enter(c);
    // Entering and leaving without a choice raises nothing, just as in an edit field.
    enter(field("NameEdit"));
    EXPECT_EQ(changes, 0);
    enter(c);
    QTest::keyClick(c, Qt::Key_Down); // 普通 -> 当座
    EXPECT_EQ(c->currentText(), QStringLiteral("当座"));
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    // The change is raised on leaving, not when Down moves the choice from the first to the second
    // item.
    enter(field("NameEdit"));
    EXPECT_EQ(changes, 1);
}

TEST_F(EditWindow, ComboEscSwapsTheTextWithTheRememberedOne)
{
    TComboBoxEx* c = makeCombo(window.get(), true);
    c->setEditText(QStringLiteral("abc"));
    enter(c);
    // Changed after entering, so the remembered text is still "abc". Esc shows it and remembers
    // "xyz" in its place, and a second Esc swaps them back.
    c->setEditText(QStringLiteral("xyz"));
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_EQ(c->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(c->lineEdit()->selectedText(), QStringLiteral("abc"));
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_EQ(c->currentText(), QStringLiteral("xyz"));

    // A list that cannot be edited swaps in the same way by selecting the item: from the third
    // back to the second, then to the third again.
    TComboBoxEx* list = makeCombo(window.get(), false);
    list->setCurrentIndex(1);
    enter(list);
    list->setCurrentIndex(2);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(list->currentText(), QStringLiteral("当座"));
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(list->currentText(), QStringLiteral("その他"));
}

TEST_F(EditWindow, ComboDropDownSelectsTheItemEqualToTheText)
{
    TComboBoxEx* c = makeCombo(window.get(), true);
    c->setEditText(QStringLiteral("当座"));
    // Setting the edit text does not move the current index in Qt, so it still points to the first
    // item here.
    EXPECT_EQ(c->currentIndex(), 0);
    // Opening the list looks up the item equal to the text and makes it current, so the
    // highlighted item matches what the field shows.
    c->showPopup();
    EXPECT_EQ(c->currentIndex(), 1);
    c->hidePopup();
}

TEST_F(EditWindow, CheckBoxAsksOnCheckBeforeToggling)
{
    auto* box = new TCheckBoxEx(QStringLiteral("ｶﾀｶﾅ入力"), window.get());
    box->show();
    bool allow = false;
    int asked = 0;
    // The return value decides whether the toggle goes ahead; false leaves the box as it was.
    box->OnCheck = [&](QObject*) {
        ++asked;
        return allow;
    };
    box->click();
    EXPECT_FALSE(box->isChecked());
    allow = true;
    box->click();
    EXPECT_TRUE(box->isChecked());
    // The question is asked on each of the two clicks, including the one it refused.
    EXPECT_EQ(asked, 2);
    int returns = 0;
    box->OnReturn = [&](QObject*) { ++returns; };
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
}

TEST_F(EditWindow, AnEditableComboTakesOnlyTheFirstLineOfAPaste)
{
    TComboBoxEx* c = makeCombo(window.get(), true);
    enter(c);
    c->lineEdit()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("当座\r\nその他"));
    // The paste goes to the focused widget as from a user, and replaces the selected text with the
    // part before the CR LF.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c->currentText(), QStringLiteral("当座"));
}

namespace {

// The ways in which text can reach a field. They take different routes through Qt, so a rule that
// holds for one need not hold for another.
enum class Way { Keys, TypedText, InputMethod, Paste, MenuPaste, Drop };

// Names the way in failure messages, since the tests loop over several of them.
const char* wayName(Way w)
{
    switch (w) {
    case Way::Keys:
        return "keys";
    case Way::TypedText:
        return "typed";
    case Way::InputMethod:
        return "input method";
    case Way::Paste:
        return "paste";
    case Way::MenuPaste:
        return "menu paste";
    case Way::Drop:
        return "drop";
    }
    // Reached only with a value outside the enum; the switch covers each of its names.
    return "?";
}

// Brings text into the focused field the way the user does.
void bringIn(Way way, const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    // ASSERT is possible because the function returns void, but it ends only bringIn: the calling
    // test goes on and fails at its own check.
    ASSERT_NE(w, nullptr);
    switch (way) {
    case Way::Keys:
        QTest::keyClicks(w, text);
        break;
    case Way::TypedText:
        typeText(w, text);
        break;
    case Way::InputMethod: {
        // First the composition is shown as preedit text, then a second event commits it, in the
        // order an input method sends them.
        QInputMethodEvent compose(text, {});
        QApplication::sendEvent(w, &compose);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(w, &commit);
        break;
    }
    case Way::Paste:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::MenuPaste: {
        // The field's own context menu, opened from the keyboard, and its
        // paste item.
        QApplication::clipboard()->setText(text);
        // A keyboard context-menu event carries its own position, so no mouse event is needed that
        // would move the caret.
        QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(10, 10), w->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(w, &open);
        // The menu is still open when sendEvent returns, so it can be picked up as the active
        // popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* paste = nullptr;
        // The item's text may carry the shortcut after a tab, so only the part before it is
        // compared. Taking the name through tr() keeps the match right when Qt is translated.
        for (QAction* a : menu->actions())
            if (a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
                paste = a;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        // Triggering the action from code does not close the menu, and an open popup would take
        // the input meant for the field.
        menu->close();
        break;
    }
    case Way::Drop: {
        QMimeData data;
        data.setText(text);
        const QPoint at(190, 12);
        // The enter and move events go ahead of the drop, as they do when a user drags text over
        // the field.
        QDragEnterEvent dragEnter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dragEnter);
        QDragMoveEvent dragMove(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dragMove);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        break;
    }
    }
}

} // namespace

// A text longer than the limit, put in by the program and shortened by the
// user, cannot grow again by a paste, the menu's paste or a composition,
// also when what they give is the text the field had before the Backspace;
// an undo still brings that text back.
TEST_F(EditWindow, TextBroughtInCannotGrowBackBeyondTheLimit)
{
    BeepCounter beeps;
    TEditEx* e = field("NameEdit");
    e->setMaxLength(3);
    e->setText(QStringLiteral("abcdef"));
    enter(e);
    QTest::keyClick(e, Qt::Key_End);
    // Leaves 5 characters against a limit of 3, so any growth has to be refused, even by one
    // character.
    QTest::keyClick(e, Qt::Key_Backspace);
    ASSERT_EQ(e->text(), QStringLiteral("abcde"));
    for (Way way : {Way::Paste, Way::MenuPaste, Way::InputMethod}) {
        // The result would be "abcdef", the same text the field held one undo step ago. It must be
        // refused all the same and not be taken for an undo.
        bringIn(way, QStringLiteral("f"));
        EXPECT_EQ(e->text(), QStringLiteral("abcde")) << wayName(way);
    }
    EXPECT_EQ(beeps.count(), 3);
    // The undo may go back beyond the limit, because it restores text that the field already had.
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("abcdef"));
}

TEST_F(EditWindow, ABankCharacterFieldTakesWhatIsTypedOrPastedAsBankCharacters)
{
    struct Case {
        Way way;
        QString text;
        QString expected; // brought into an empty field
    };
    // The cases show the conversion rules: kana become half-width katakana, a voiced mark becomes
    // a character of its own (ガ to ｶﾞ), small kana become full-sized (キャッシュ to ｷﾔﾂｼﾕ), ヲ becomes
    // ｵ, the long mark becomes a hyphen and letters become capitals. Line breaks still cut the
    // text. Characters without such a form stay as they are.
    const Case cases[] = {
        {Way::InputMethod, QStringLiteral("やまだ たろう"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")},
        {Way::InputMethod, QStringLiteral("ヤマダ\u3000タロウ"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")},
        {Way::InputMethod, QStringLiteral("キャッシュ"), QStringLiteral("ｷﾔﾂｼﾕ")},
        {Way::TypedText, QStringLiteral("やまだ たろう"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ")},
        {Way::TypedText, QStringLiteral("ガパヴヲー"), QStringLiteral("ｶﾞﾊﾟｳﾞｵ-")},
        {Way::TypedText, QStringLiteral("ｶ)ﾔﾏﾀﾞｰ"), QStringLiteral("ｶ)ﾔﾏﾀﾞ-")},
        {Way::Keys, QStringLiteral("abc 123"), QStringLiteral("ABC 123")},
        {Way::Paste, QStringLiteral("ﾔﾏﾀﾞｰ abc"), QStringLiteral("ﾔﾏﾀﾞ- ABC")},
        {Way::Paste, QStringLiteral("ＡＢＣ（１２３）"), QStringLiteral("ABC(123)")},
        {Way::Paste, QStringLiteral("やまだ\r\nたろう"), QStringLiteral("ﾔﾏﾀﾞ")},
        {Way::MenuPaste, QStringLiteral("ﾔﾏﾀﾞｰ abc"), QStringLiteral("ﾔﾏﾀﾞ- ABC")},
        {Way::MenuPaste, QStringLiteral("ぎんこう\nしてん"), QStringLiteral("ｷﾞﾝｺｳ")},
        {Way::Drop, QStringLiteral("「やまだ」"), QStringLiteral("｢ﾔﾏﾀﾞ｣")},
        {Way::Drop, QStringLiteral("ぎんこう\nしてん"), QStringLiteral("ｷﾞﾝｺｳ")},
        // No bank form: stays as typed for the check to name.
        {Way::InputMethod, QStringLiteral("山田"), QStringLiteral("山田")},
        {Way::Paste, QStringLiteral("ヤ・マ！"), QStringLiteral("ﾔ・ﾏ！")},
    };
    TEditEx* e = field("BankEdit");
    // The conversion is off until it is asked for, even in a kana field.
    EXPECT_FALSE(e->BankCharacters());
    e->setBankCharacters(true);
    enter(e);
    for (const Case& c : cases) {
        // Each case expects the result in an empty field, and without clearing, the texts would
        // add up.
        e->clear();
        bringIn(c.way, c.text);
        EXPECT_EQ(e->text(), c.expected) << wayName(c.way) << ": " << c.text.toStdString();
    }
}

TEST_F(EditWindow, WithoutBankCharactersTheFieldKeepsWhatIsTyped)
{
    TEditEx* e = field("BankEdit");
    enter(e);
    for (Way way : {Way::TypedText, Way::InputMethod, Way::Paste, Way::MenuPaste, Way::Drop}) {
        e->clear();
        // Full-width kana, the half-width long mark and small letters would all change under the
        // conversion, so each would show if it ran.
        bringIn(way, QStringLiteral("やまだｰ abc"));
        EXPECT_EQ(e->text(), QStringLiteral("やまだｰ abc")) << wayName(way);
    }
}

TEST_F(EditWindow, TextSetByTheProgramIsNotConverted)
{
    TEditEx* e = field("BankEdit");
    e->setBankCharacters(true);
    // Program text goes in as it is, even with the conversion on.
    e->setText(QStringLiteral("やまだｰ abc"));
    EXPECT_EQ(e->text(), QStringLiteral("やまだｰ abc"));
    enter(e);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    typeText(QApplication::focusWidget(), QStringLiteral("ぎ"));
    // Only the incoming "ぎ" is converted, to ｷﾞ; the unconverted text already in the field is left
    // alone.
    EXPECT_EQ(e->text(), QStringLiteral("やまだｰ abcｷﾞ"));
}

TEST_F(EditWindow, ConvertedTypingKeepsEscUndoAndTheByteLimit)
{
    BeepCounter beeps;
    ScriptedMessages messages;
    TEditEx* e = field("BankEdit");
    e->setBankCharacters(true);
    // The limit applies to the converted text, in which each half-width character is one byte.
    e->setMaxLength(4);
    e->setText(QStringLiteral("ｱ"));
    enter(e);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    // Full-width letters take one byte each once converted: "ｱAB" fits in 4.
    typeText(QApplication::focusWidget(), QStringLiteral("ａｂ"));
    EXPECT_EQ(e->text(), QStringLiteral("ｱAB"));
    // ガ becomes two bytes: 5 would be too long.
    typeText(QApplication::focusWidget(), QStringLiteral("ガ"));
    EXPECT_EQ(e->text(), QStringLiteral("ｱAB"));
    // The text holds 3 bytes and ｶﾞ would add 2, which makes 5 against a limit of 4.
    EXPECT_EQ(beeps.count(), 1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("が"));
    // The same sound as hiragana from the input method is converted first and then refused for its
    // length in the same way.
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(e->text(), QStringLiteral("ｱAB"));
    EXPECT_EQ(beeps.count(), 2);
    // A character Shift-JIS cannot hold is still refused and named.
    typeText(QApplication::focusWidget(), QStringLiteral("한"));
    EXPECT_EQ(e->text(), QStringLiteral("ｱAB"));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));
    // Esc undoes the converted typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(e->text(), QStringLiteral("ｱ"));
}

TEST_F(EditWindow, EscUndoesAConvertedEditWhateverBroughtItIn)
{
    TEditEx* e = field("BankEdit");
    e->setBankCharacters(true);
    for (Way way : {Way::Keys, Way::TypedText, Way::InputMethod, Way::Paste, Way::MenuPaste}) {
        e->setText(QStringLiteral("ｱ"));
        // Leaving and entering again starts each way from a freshly entered field, so Esc has only
        // this pass's edit to undo.
        enter(field("NameEdit"));
        enter(e);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        // Key clicks can send only what a key stands for, so this way brings in Latin letters,
        // whose conversion shows as capitals.
        bringIn(way, way == Way::Keys ? QStringLiteral("bc") : QStringLiteral("がー"));
        EXPECT_EQ(e->text(), way == Way::Keys ? QStringLiteral("ｱBC") : QStringLiteral("ｱｶﾞ-")) << wayName(way);
        // One Esc must go back to the text before the edit, without stopping at an unconverted
        // form in between.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(e->text(), QStringLiteral("ｱ")) << "Esc after " << wayName(way);
    }
}

TEST_F(EditWindow, TheContextMenuPasteIsCheckedLikeCtrlV)
{
    ScriptedMessages messages;
    BeepCounter beeps;
    TEditEx* e = field("NameEdit");
    e->setMaxLength(6);
    enter(e);
    // The line is cut before the length is measured: the "1500" that remains is 4 bytes and fits
    // in 6.
    bringIn(Way::MenuPaste, QStringLiteral("1500\r\n99"));
    EXPECT_EQ(e->text(), QStringLiteral("1500"));
    bringIn(Way::MenuPaste, QStringLiteral("한"));
    EXPECT_EQ(e->text(), QStringLiteral("1500"));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));
    bringIn(Way::MenuPaste, QStringLiteral("山田")); // 4 more bytes: too long
    EXPECT_EQ(e->text(), QStringLiteral("1500"));
    // With "1500" in the field, 4 more bytes would make 8. The refused character above gave a
    // message, so this is the first beep.
    EXPECT_EQ(beeps.count(), 1);
}

TEST_F(EditWindow, AnAltChordNoButtonTakesTypesNothing)
{
    // A button whose mnemonic is off (a disabled command) takes no Alt+S.
    auto* save = NewColorBitBtn(window.get(), "SaveBitBtn", QStringLiteral("保存(&S)"));
    save->setGeometry(220, 10, 100, 30);
    save->show();
    save->setEnabled(false);
    enter(name);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AB"));
    // S belongs to the disabled button, N and 1 to no button at all. In each case the letter must
    // not end up in the field as text.
    for (Qt::Key k : {Qt::Key_S, Qt::Key_N, Qt::Key_1})
        QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
    EXPECT_EQ(name->text(), QStringLiteral("AB"));
}

// A paste is an undo step of its own, however it comes (Ctrl+V, the menu):
// Esc after it takes back the paste and leaves what was typed before it;
// what is typed after it is again a step of its own.
TEST_F(EditWindow, APasteIsAnUndoStepOfItsOwn)
{
    TEditEx* e = field("NameEdit");
    for (Way way : {Way::Paste, Way::MenuPaste}) {
        e->setText(QString());
        enter(e);
        // Typed directly before the paste, so that the two would merge into one undo step if the
        // paste did not begin its own.
        QTest::keyClicks(e, QStringLiteral("ab"));
        bringIn(way, QStringLiteral("XY"));
        QTest::keyClicks(e, QStringLiteral("c"));
        ASSERT_EQ(e->text(), QStringLiteral("abXYc")) << wayName(way);
        // Takes back the "c" alone, which shows that typing after a paste does not join the
        // paste's step.
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QStringLiteral("abXY")) << wayName(way);
        // Esc undoes one step, here the paste, and leaves the typed "ab".
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_EQ(e->text(), QStringLiteral("ab")) << "Esc after " << wayName(way);
        // In an emptied field as well.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        bringIn(way, QStringLiteral("Z"));
        // The undo must stop at the emptied field. If the paste shared a step with the deletion,
        // the earlier text would come back here.
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->text(), QString()) << wayName(way);
    }
}

// A composition of the input method still open is committed into the field
// when the user leaves it, clicks into it or a command asks for it, as an
// input method would commit it; where none does, the field does it itself.
TEST_F(EditWindow, AnOpenCompositionIsCommittedWhenTheUserMovesOn)
{
    TEditEx* e = field("BankEdit");
    e->setBankCharacters(true);
    e->setMaxLength(4);
    // Starts from "ｱ" with the caret behind it and leaves a composition open. Until it is
    // committed its text is in composition() only and not in text().
    const auto open = [&](const QString& text) {
        e->setText(QStringLiteral("ｱ"));
        enter(e);
        QTest::keyClick(e, Qt::Key_End);
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(e, &preedit);
        ASSERT_EQ(e->composition(), text);
        ASSERT_EQ(e->text(), QStringLiteral("ｱ"));
    };
    int changes = 0;
    e->OnDataChange = [&](QObject*) { ++changes; };
    open(QStringLiteral("がー"));
    // The composition is committed before the field compares its text, so the one OnDataChange
    // already covers "ｱｶﾞ-". That is 4 bytes and just fits the limit.
    enter(field("NameEdit"));
    EXPECT_EQ(e->text(), QStringLiteral("ｱｶﾞ-"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(e->composition().isEmpty());

    open(QStringLiteral("や"));
    // Returns true when there was a composition to commit; the second call finds none and returns
    // false.
    EXPECT_TRUE(e->commitComposition());
    EXPECT_EQ(e->text(), QStringLiteral("ｱﾔ"));
    EXPECT_FALSE(e->commitComposition());

    open(QStringLiteral("き"));
    // The click lands at the left edge, yet the text goes in where it was being composed, behind
    // "ｱ". Committed after the caret had moved, it would stand in front.
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(2, e->height() / 2));
    EXPECT_EQ(e->text(), QStringLiteral("ｱｷ"));

    // Beyond the limit it is refused as typing would be.
    BeepCounter beeps;
    open(QStringLiteral("やまだたろう"));
    // The result is true although the text is refused: 7 bytes after conversion do not fit beside
    // the one already there. The return value tells that a composition was open, not that it was
    // accepted.
    EXPECT_TRUE(e->commitComposition());
    EXPECT_EQ(e->text(), QStringLiteral("ｱ"));
    EXPECT_EQ(beeps.count(), 1);
}

// The wheel over a drop-down list chooses only while the list has the
// focus; over a list without it, it changes neither the choice nor the
// focus.
TEST_F(EditWindow, TheWheelChoosesOnlyInTheFocusedList)
{
    TComboBoxEx* c = makeCombo(window.get(), false);
    c->setCurrentIndex(1);
    enter(field("NameEdit"));
    // Sends the wheel event straight to the combo whatever has the focus. One notch is 120 units,
    // and a negative delta turns towards later items.
    const auto wheel = [&](int delta) {
        const QPointF at(c->width() / 2.0, c->height() / 2.0);
        QWheelEvent w(at, c->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &w);
    };
    wheel(-120);
    // Without the focus, the list keeps its second item and the focus stays in the edit field.
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), field("NameEdit"));
    enter(c);
    wheel(-120);
    // The same notch that did nothing before now moves the choice from index 1 to 2, so the focus
    // alone makes the difference.
    EXPECT_EQ(c->currentIndex(), 2);
    wheel(120);
    EXPECT_EQ(c->currentIndex(), 1);
}
