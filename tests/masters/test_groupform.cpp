// The group editor driven through its keys: Esc and Enter go to the widget
// that has the focus (the always-shown editor of its grid), and names stored
// with bytes that are not valid Shift-JIS pass through untouched.
#include "controls/buttons.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "testdir.h"
#include "typetext.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;

namespace {

std::string sj(const QString& s) { return sjis::fromUnicode(s); }

QWidget* focused() { return QApplication::focusWidget(); }

class GroupFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GroupTable names;
        names[0] = sj(QStringLiteral("東京"));
        names[1] = sj(QStringLiteral("横浜"));
        SaveGroupTable(dir.data("Group"), names);
    }
    void TearDown() override { form.reset(); }

    // Created as the program creates it at start, then shown by its command.
    void Open()
    {
        if (!form)
            form = std::make_unique<TGroupForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_EQ(focused(), form->GroupStrColGrid->editor());
    }
    void Type(const QString& text) { kelbrin::testing::typeText(focused(), text); }
    void Key(Qt::Key key) { QTest::keyClick(focused(), key); }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    std::unique_ptr<TGroupForm> form;
};

const QString kCancelQuestion = QStringLiteral("入力したグループ名を全て取消します。いいですか？");

} // namespace

TEST_F(GroupFormTest, EscWithoutChangesClosesWithoutAQuestion)
{
    Open();
    Key(Qt::Key_Escape);
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
}

// Esc right after typing presses 取消 and does nothing else: 取消 asks about
// the name typed; いいえ keeps it, はい drops it.
TEST_F(GroupFormTest, EscRightAfterTypingAsksAboutWhatWasTyped)
{
    Open();
    Key(Qt::Key_End);
    Type(QStringLiteral("Z"));
    ASSERT_TRUE(form->RegistBitBtn->isEnabled());

    messages.queueAnswer(false);
    Key(Qt::Key_Escape);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, kCancelQuestion);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->GroupStrColGrid->editor()->text(), QStringLiteral("東京Z"));
    EXPECT_EQ(form->GroupName(1), sj(QStringLiteral("東京Z")));

    messages.queueAnswer(true);
    Key(Qt::Key_Escape);
    EXPECT_EQ(messages.count(), 2u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->GroupName(1), sj(QStringLiteral("東京")));
}

// A name registered stays registered: shown again, the editor holds it with
// nothing of the earlier showing to undo; Esc closes without a question and
// Ctrl+Z brings nothing back.
TEST_F(GroupFormTest, ANameRegisteredIsNotUndoneWhenTheWindowIsShownAgain)
{
    Open();
    Key(Qt::Key_End);
    Type(QStringLiteral("Q"));
    messages.queueAnswer(true); // グループ名を登録せずに終了しようとしています。登録しますか？
    form->close();
    ASSERT_FALSE(form->isVisible());
    GroupTable names;
    names[0] = sj(QStringLiteral("東京Q"));
    names[1] = sj(QStringLiteral("横浜"));
    const std::string registered = GroupTableBytes(names);
    ASSERT_EQ(ReadBytes(dir.data("Group")), registered);

    Open();
    QLineEdit* editor = form->GroupStrColGrid->editor();
    EXPECT_EQ(editor->text(), QStringLiteral("東京Q"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("東京Q"));
    EXPECT_FALSE(editor->isUndoAvailable());
    Key(Qt::Key_Escape);
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->GroupName(1), sj(QStringLiteral("東京Q")));

    Open();
    QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("東京Q"));
    EXPECT_FALSE(form->RegistBitBtn->isEnabled());
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_EQ(ReadBytes(dir.data("Group")), registered);
}

TEST_F(GroupFormTest, EscAfterAChangeAsksAndNoKeepsTheWindowOpen)
{
    Open();
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("大阪"));
    Key(Qt::Key_Return); // the name is left: a change
    EXPECT_EQ(form->GroupStrColGrid->model().Row(), 2);
    EXPECT_TRUE(form->RegistBitBtn->isEnabled());

    messages.queueAnswer(false);
    Key(Qt::Key_Escape);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().text, kCancelQuestion);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->GroupName(1), sj(QStringLiteral("大阪")));

    messages.queueAnswer(true);
    Key(Qt::Key_Escape);
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().text, kCancelQuestion);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->GroupName(1), sj(QStringLiteral("東京"))); // read again from the file
}

TEST_F(GroupFormTest, NamesWithBytesThatDoNotDecodeRaiseNoBoxAndKeepTheirBytes)
{
    GroupTable names;
    names[0] = "\x80";
    names[2] = "A\x81";
    SaveGroupTable(dir.data("Group"), names);
    const std::string before = ReadBytes(dir.data("Group"));
    Open();
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    QTest::mouseClick(form->CancelBitBtn, Qt::LeftButton); // 取消
    EXPECT_FALSE(form->isVisible());
    Open();
    form->close(); // the close box
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_EQ(form->GroupName(1), "\x80");
    EXPECT_EQ(form->GroupName(3), "A\x81");

    // Registering another name writes the others back byte for byte.
    Open();
    Key(Qt::Key_Down);
    const int row = form->GroupStrColGrid->model().Row();
    ASSERT_NE(row, 1);
    ASSERT_NE(row, 3);
    Type(QStringLiteral("大阪"));
    Key(Qt::Key_Return);
    messages.queueAnswer(true);
    QTest::mouseClick(form->RegistBitBtn, Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("グループ名を登録します。いいですか？"));
    names[row - 1] = sj(QStringLiteral("大阪"));
    EXPECT_EQ(ReadBytes(dir.data("Group")), GroupTableBytes(names));
    EXPECT_NE(ReadBytes(dir.data("Group")), before);
}

// Group.dat cannot be read when the names are to be read again (a directory
// stands where it belongs): 取消 and the close box answered いいえ still drop
// what was typed, and the names registered before come back.
TEST_F(GroupFormTest, ChangesAreDroppedEvenWhenTheFileCannotBeReadAgain)
{
    Open();
    std::filesystem::remove(dir.data("Group"));
    std::filesystem::create_directory(dir.data("Group"));
    struct Case {
        const char* what;
        bool closeBox;
    };
    for (const Case& c : {Case{"取消", false}, Case{"the close box", true}}) {
        if (!form->isVisible())
            Open();
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("大阪"));
        EXPECT_TRUE(form->RegistBitBtn->isEnabled()) << c.what;
        messages.queueAnswer(!c.closeBox); // 取消: はい; the close box's 登録しますか？: いいえ
        if (c.closeBox)
            form->close();
        else
            QTest::mouseClick(form->CancelBitBtn, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible()) << c.what;
        EXPECT_EQ(form->GroupName(1), sj(QStringLiteral("東京"))) << c.what;
        EXPECT_FALSE(form->Modified()) << c.what;
        EXPECT_FALSE(form->RegistBitBtn->isEnabled()) << c.what;
    }
    EXPECT_EQ(messages.count(), 2u);
}
