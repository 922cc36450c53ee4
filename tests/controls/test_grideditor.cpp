// What the user brings into the grid's in-place editor: pasted text (through
// the clipboard, to the focused editor), the editor's length limit, cells
// whose stored bytes are not valid Shift-JIS, Esc going on to the window's
// cancel button, and how a text wider than its cell is drawn.
#include "controls/buttons.h"
#include "controls/singleline.h"
#include "controls/sizableform.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "platform/beep.h"
#include "platform/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kelbrin;

namespace {

std::string cp932(const QString& s) { return sjis::fromUnicode(s); }

QWidget* focused() { return QApplication::focusWidget(); }

// Ctrl+V to the focused widget with the text on the real clipboard.
void paste(const QString& text)
{
    QApplication::clipboard()->setText(text);
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
}

// A dialog with a grid of names (a title column and one name column, the
// editor always shown, as in the group editor) and a field after it.
class GridEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TSizableForm>();
        form->resize(500, 400);
        grid = new TStrColGridView(form.get());
        grid->setObjectName(QStringLiteral("GroupStrColGrid"));
        grid->setGeometry(0, 0, 480, 300);
        TStrColGrid& g = grid->model();
        g.SetColCount(2);
        g.SetRowCount(5);
        grid->setColWidths({80, 360});
        for (int r = 1; r < 5; ++r)
            g.SetCell(0, r, "#" + std::to_string(r));
        g.SetOptions(g.Options() | goEditing | goAlwaysShowEditor);
        g.PlaceCurrentCell(1, 1);
        other = new QLineEdit(form.get());
        other->setObjectName(QStringLiteral("OtherEdit"));
        other->setGeometry(0, 320, 100, 24);
    }
    void TearDown() override { form.reset(); }

    void Show()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), grid->editor());
    }
    TStrColGrid& m() { return grid->model(); }

    std::unique_ptr<TSizableForm> form;
    TStrColGridView* grid = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(GridEditorTest, PastedTextKeepsOnlyItsFirstLine)
{
    struct Case {
        const char* name;
        QString pasted;
        const char* cell; // the cell after the paste at the end of "12"
    };
    const Case cases[] = {
        {"CR", QStringLiteral("3\r4"), "123"},
        {"LF", QStringLiteral("3\n4"), "123"},
        {"CR LF", QStringLiteral("3\r\n4"), "123"},
        {"NUL", QStringLiteral("3") + QChar(0) + QStringLiteral("4"), "123"},
        {"a line break first", QStringLiteral("\n45"), "12"},
        {"one line", QStringLiteral("34"), "1234"},
    };
    Show();
    for (const Case& c : cases) {
        m().SetCell(1, 1, "12");
        QTest::keyClick(focused(), Qt::Key_End);
        paste(c.pasted);
        EXPECT_EQ(m().Cell(1, 1), c.cell) << c.name;
        EXPECT_EQ(grid->editor()->text(), QString::fromLatin1(c.cell)) << c.name;
    }
    // Over a selection the first line replaces it.
    grid->editor()->selectAll();
    paste(QStringLiteral("東京\r\n大阪"));
    EXPECT_EQ(m().Cell(1, 1), cp932(QStringLiteral("東京")));
}

TEST_F(GridEditorTest, APastedCharacterShiftJisCannotHoldIsNamedAlone)
{
    ScriptedMessages messages;
    m().SetCell(1, 1, cp932(QStringLiteral("東京")));
    Show();
    QTest::keyClick(focused(), Qt::Key_End);
    paste(QStringLiteral("山田한"));
    QCoreApplication::processEvents(); // the box opens once the key is done
    EXPECT_EQ(m().Cell(1, 1), cp932(QStringLiteral("東京")));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));
}

// The input method in the cell's editor: a composition begun over the
// selection and refused as it commits (a character Shift-JIS cannot hold)
// gives the text and the selection back, and what is typed next is undone
// on its own; a composition still open comes into the cell when the user
// clicks into the editor, and when a command asks for it, whose refusal box
// is shown before the command goes on.
TEST_F(GridEditorTest, WhatTheInputMethodComposesBelongsToTheCell)
{
    ScriptedMessages messages;
    m().SetCell(1, 1, cp932(QStringLiteral("東京")));
    Show();
    QLineEdit* e = grid->editor();
    const auto preedit = [&](const QString& text) {
        QInputMethodEvent event(text, {});
        QApplication::sendEvent(focused(), &event);
    };
    const auto commit = [&](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(focused(), &event);
    };
    ASSERT_EQ(e->selectedText(), QStringLiteral("東京"));
    preedit(QStringLiteral("€"));
    EXPECT_EQ(e->text(), QString()); // the selection goes as the composition begins
    commit(QStringLiteral("€"));
    QCoreApplication::processEvents();
    EXPECT_EQ(e->text(), QStringLiteral("東京"));
    EXPECT_EQ(e->selectedText(), QStringLiteral("東京"));
    EXPECT_EQ(m().Cell(1, 1), cp932(QStringLiteral("東京")));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("「€」(U+20AC) はシフトJISで扱えない文字のため入力できません。"));

    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClicks(e, QStringLiteral("1"));
    commit(QStringLiteral("€"));
    QCoreApplication::processEvents();
    QTest::keyClicks(e, QStringLiteral("2"));
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("東京1")) << "the typing after the refusal is a step of its own";

    // Left open, then a click into the editor.
    preedit(QStringLiteral("大阪"));
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2));
    EXPECT_EQ(m().Cell(1, 1), cp932(QStringLiteral("東京1大阪")));

    // Left open, then a command: the refusal comes first.
    const std::size_t before = messages.count();
    QTest::keyClick(e, Qt::Key_End);
    preedit(QStringLiteral("€"));
    EXPECT_TRUE(CommitFocusedComposition(form.get()));
    grid->ShowPendingRefusals();
    EXPECT_EQ(messages.count(), before + 1);
    EXPECT_EQ(m().Cell(1, 1), cp932(QStringLiteral("東京1大阪")));
    EXPECT_FALSE(CommitFocusedComposition(form.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.count(), before + 1) << "the refusal is shown once";
}

TEST_F(GridEditorTest, EscUndoesThenPressesTheCancelButton)
{
    auto* cancel = new TColorBitBtn(QStringLiteral("取消(&C)"), form.get());
    cancel->setObjectName(QStringLiteral("CancelBitBtn"));
    cancel->setGeometry(380, 320, 100, 30);
    cancel->setCancel(true);
    cancel->setModalResult(mrCancel);
    int clicks = 0;
    QString textWhenClicked;
    QObject::connect(cancel, &QAbstractButton::clicked, [&] {
        ++clicks;
        textWhenClicked = grid->editor()->text();
    });
    std::vector<QChar> keys;
    grid->OnKeyPress = [&](QObject*, QChar& key) { keys.push_back(key); };
    m().SetCell(1, 1, cp932(QStringLiteral("東京")));
    Show();
    QTest::keyClicks(focused(), QStringLiteral("abc"));
    EXPECT_EQ(m().Cell(1, 1), "abc");
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(textWhenClicked, QStringLiteral("東京")); // the editor's own undo came first
    EXPECT_EQ(m().Cell(1, 1), cp932(QStringLiteral("東京")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(form->result(), mrCancel);
    // The cancel button took the key: the grid's key hook never saw Esc.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), QChar(27)), 0);
}

TEST_F(GridEditorTest, TypingBeyondTheEditorLimitKeepsTheFirstCharacters)
{
    BeepCounter beeps;
    grid->SetEditorMaxLength(10);
    m().SetCell(1, 2, "123456789012345"); // put in by the program: shown whole
    Show();
    QTest::keyClicks(focused(), QStringLiteral("123456789012345678901234567890"));
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(m().Cell(1, 1), "1234567890");
    EXPECT_EQ(beeps.count(), 20);

    grid->editor()->selectAll();
    paste(QStringLiteral("98765432109876"));
    EXPECT_EQ(m().Cell(1, 1), "9876543210");

    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("123456789012345"));
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClicks(focused(), QStringLiteral("6"));
    EXPECT_EQ(m().Cell(1, 2), "123456789012345"); // it cannot grow
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(m().Cell(1, 2), "12345678901234"); // but it can shrink

    grid->SetEditorMaxLength(0); // no limit
    QTest::keyClicks(focused(), QStringLiteral("56"));
    EXPECT_EQ(m().Cell(1, 2), "1234567890123456");
}

// Names stored with bytes that are not valid Shift-JIS show U+FFFD. Nothing
// the user did not type is refused, and the stored bytes stay as they are.
TEST_F(GridEditorTest, StoredBytesThatDoNotDecodeAreKeptAndNeverRefused)
{
    ScriptedMessages messages;
    const std::string stored[] = {"\x80",
                                  "A\x80"
                                  "B",
                                  "\xED\x40", cp932(QStringLiteral("東京"))};
    for (int r = 1; r <= 4; ++r)
        m().SetCell(1, r, stored[r - 1]);
    Show();
    EXPECT_EQ(grid->editor()->text(), QString(QChar(0xFFFD)));

    // Across every row and back, then out of the grid and back in.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(focused(), Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(focused(), Qt::Key_Up);
    other->setFocus(Qt::TabFocusReason);
    grid->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.count(), 0u);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(m().Cell(1, r), stored[r - 1]) << "row " << r;

    // Typing around such a character keeps its bytes.
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(m().Row(), 2);
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClicks(focused(), QStringLiteral("X"));
    EXPECT_EQ(m().Cell(1, 2), "A\x80"
                              "BX");
    QTest::keyClick(focused(), Qt::Key_Home);
    QTest::keyClicks(focused(), QStringLiteral("Z"));
    EXPECT_EQ(m().Cell(1, 2), "ZA\x80"
                              "BX");
    QTest::keyClick(focused(), Qt::Key_Backspace);
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(m().Cell(1, 2), "A\x80"
                              "B");
    // Deleting it is the user's doing.
    QTest::keyClick(focused(), Qt::Key_Left);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(m().Cell(1, 2), "AB");
    EXPECT_EQ(messages.count(), 0u);

    // A pasted character that Shift-JIS cannot hold is named, not the stored one.
    QTest::keyClick(focused(), Qt::Key_Up);
    QTest::keyClick(focused(), Qt::Key_End);
    paste(QStringLiteral("山田한"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m().Cell(1, 1), "\x80");
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("「한」(U+D55C) はシフトJISで扱えない文字のため入力できません。"));
}

TEST_F(GridEditorTest, UndoBringsBackTheStoredBytes)
{
    ScriptedMessages messages;
    m().SetCell(1, 1, "A\x80");
    Show();
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClick(focused(), Qt::Key_Backspace);
    EXPECT_EQ(m().Cell(1, 1), "A");
    QTest::keyClick(focused(), Qt::Key_Escape); // no cancel button: the editor's undo
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("A") + QChar(0xFFFD));
    EXPECT_EQ(m().Cell(1, 1), "A\x80");
    grid->editor()->selectAll();
    QTest::keyClicks(focused(), QStringLiteral("B"));
    EXPECT_EQ(m().Cell(1, 1), "B");
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(m().Cell(1, 1), "A\x80");
    EXPECT_EQ(messages.count(), 0u);
}

TEST_F(GridEditorTest, TextWiderThanItsCellIsDrawnWithAnEllipsis)
{
    TStrColGrid& g = m();
    g.SetCellAlignment(1, 0, taRightJustify);
    g.SetCellFormat(1, 0, 1); // amounts
    grid->setColWidth(1, 90);
    g.SetCell(1, 1, "123456789012345678901234567890");
    g.SetCell(1, 2, "1500");
    g.SetCell(1, 3, cp932(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ ﾔﾏﾀﾞ ﾀﾛｳ ﾔﾏﾀﾞ ﾀﾛｳ ﾔﾏﾀﾞ ﾀﾛｳ")));
    Show();
    const QFontMetrics fm = grid->fontMetrics();
    for (int row : {1, 3}) {
        const QString full = grid->DisplayText(1, row);
        const QString drawn = grid->DrawnText(1, row);
        ASSERT_GT(fm.horizontalAdvance(full), 90 - 4) << "row " << row;
        EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
        EXPECT_LE(fm.horizontalAdvance(drawn), 90 - 4) << drawn.toStdString();
        EXPECT_TRUE(full.startsWith(drawn.chopped(1))) << drawn.toStdString();
    }
    EXPECT_EQ(grid->DrawnText(1, 2), QStringLiteral("1,500"));
}

TEST_F(GridEditorTest, AnAltChordNoButtonTakesTypesNothingIntoTheCell)
{
    auto* save = NewColorBitBtn(form.get(), "SaveBitBtn", QStringLiteral("保存(&S)"));
    save->setGeometry(120, 320, 100, 30);
    save->setEnabled(false);
    Show();
    QTest::keyClicks(focused(), QStringLiteral("AB"));
    for (Qt::Key k : {Qt::Key_S, Qt::Key_N, Qt::Key_1})
        QTest::keyClick(focused(), k, Qt::AltModifier);
    EXPECT_EQ(grid->editor()->text(), QStringLiteral("AB"));
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(m().Cell(1, 1), "AB");
}
