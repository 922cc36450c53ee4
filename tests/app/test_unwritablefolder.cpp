// The program in a folder where it cannot write: its windows are still made
// and work, each failed write is reported once, and the program still ends
// normally.
#include "app/application.h"
#include "app/mainform.h"
#include "apptest.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "masters/groupform.h"
#include "modalscript.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "guards.h"
#include "testdir.h"
#include "typetext.h"
#include "workspace/inputform.h"
#include "workspace/selectform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::testing::focused;
using kelbrin::testing::focusInto;
using kelbrin::testing::ModalScript;

namespace {

const QString kGroupNotCreated = QStringLiteral("Groupが作成できません Code=-1");
const QString kBankCodeNotCreated = QStringLiteral("BankCodeが作成できません Code=-1");

} // namespace

TEST(UnwritableFolder, SettingsThatCannotBeWrittenAreReportedOnceAndTheProgramStillEnds)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    auto windows = CreateProgramWindows();
    windows->main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->main.get()));
    windows->input->move(40, 30);
    windows->main->KanaMenu->trigger();

    // Tovane.ini cannot be replaced: a directory stands where it belongs.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(SettingsPath())));
    QTest::mouseClick(windows->main->ExitBitBtn, Qt::LeftButton);
    EXPECT_FALSE(windows->main->isVisible());
    windows.reset();

    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_TRUE(messages.last().text.contains(QString::fromStdString(SettingsPath())));
    // Everything else of the end was still done.
    EXPECT_FALSE(ImeControlActive);
}

TEST(UnwritableFolder, AGroupFileThatCannotBeCreatedStopsNoWindow)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    // The program's folder runs through a regular file: nothing can be
    // created or written there, not even by root.
    kelbrin::test::WriteBytes(dir.path("file"), "x");
    kelbrin::test::ExecutablePathGuard folder(dir.path("file/Tovane"));
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    auto windows = CreateProgramWindows();
    windows->main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->main.get()));

    // Creating the windows reported each file once and went on.
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[0].text, kGroupNotCreated);
    EXPECT_EQ(messages.shown()[1].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[1].text, kBankCodeNotCreated);
    ASSERT_NE(windows->group, nullptr);
    ASSERT_NE(windows->input, nullptr);
    TGroupForm* group = windows->group.get();

    // The group editor opens from its command with ten empty names; registering
    // fails with its own message and keeps the window open.
    messages.clear();
    messages.queueAnswers({true, true});
    {
        ModalScript dialog([&](QWidget* w) {
            ASSERT_EQ(w, group);
            for (int n = 1; n <= 10; ++n)
                EXPECT_EQ(group->GroupName(n), "") << n;
            TStrColGridView* g = group->GroupStrColGrid;
            ASSERT_TRUE(focusInto(g));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(1, 1).center());
            QWidget* editor = focused();
            ASSERT_EQ(editor, g->editor());
            kelbrin::testing::typeText(editor, QStringLiteral("東京"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::mouseClick(group->RegistBitBtn, Qt::LeftButton);
            EXPECT_TRUE(group->isVisible());
            QTest::mouseClick(group->CancelBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(windows->main->GroupBitBtn, Qt::LeftButton);
    }
    EXPECT_FALSE(group->isVisible());
    ASSERT_EQ(messages.count(), 3u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("グループ名を登録します。いいですか？"));
    EXPECT_EQ(messages.shown()[1].kind, MessageKind::Error);
    EXPECT_EQ(messages.shown()[1].lines(),
              QStringList({QStringLiteral("グループ名を登録できません。"), kGroupNotCreated}));
    EXPECT_EQ(messages.shown()[2].text, QStringLiteral("入力したグループ名を全て取消します。いいですか？"));

    // The extraction dialog opens too (it only reads), after telling the user.
    messages.clear();
    {
        ModalScript dialog([&](QWidget* w) {
            auto* form = qobject_cast<TSelectForm*>(w);
            ASSERT_NE(form, nullptr);
            ASSERT_EQ(messages.count(), 1u);
            EXPECT_EQ(messages.last().text, kGroupNotCreated);
            EXPECT_EQ(form->GroupStrColGrid->DisplayText(1, 1), QString());
            QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(windows->main->SelectBitBtn, Qt::LeftButton);
    }
    // Closing it could not keep the day: that is said too.
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("Tovane.ini")));

    messages.clear();
    windows.reset();
    EXPECT_EQ(messages.count(MessageKind::Error), 1u);
}

// The real program, started by a user who cannot write to its folder (the
// folder and the program belong to root, mode 0755): it opens, says once
// what it cannot create and once what it cannot write, and ends normally.
TEST(TovaneProgram, FromAFolderTheUserCannotWriteItOpensReportsOnceAndEndsNormally)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QFile::Permissions open755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), open755));
    const QString exe = folder.filePath(QStringLiteral("Tovane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVANE_BINARY), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, open755));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELBRIN_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), exe});
    ASSERT_TRUE(p.waitForStarted(10000)) << "setpriv could not be started";
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(10000);
        FAIL() << "the program did not end";
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();

    QStringList said;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line == QStringLiteral("shown") || line.startsWith(QStringLiteral("message: ")))
            said << line;
    ASSERT_EQ(said.size(), 4) << out.toStdString();
    EXPECT_EQ(said[0], QStringLiteral("message: ") + kGroupNotCreated);
    EXPECT_EQ(said[1], QStringLiteral("message: ") + kBankCodeNotCreated);
    EXPECT_EQ(said[2], QStringLiteral("shown"));
    EXPECT_TRUE(said[3].startsWith(QStringLiteral("message: ")));
    EXPECT_TRUE(said[3].contains(folder.filePath(QStringLiteral("Tovane.ini")))) << said[3].toStdString();
    // Nothing was created in the folder.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Group.dat"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("BankCode.dat"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Tovane.ini"))));
}
