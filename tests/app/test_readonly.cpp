// Two clerks, one data folder: the program that finds the folder's lock held
// by another asks whether to open read-only; read-only, every command that
// writes to the folder is off and the program writes nothing there, from its
// start to its end.
#include "app/application.h"
#include "app/mainform.h"
#include "apptest.h"
#include "deadline.h"
#include "bank/bankcodeform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "masters/registform.h"
#include "modalscript.h"
#include "platform/clock.h"
#include "platform/instancelock.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "testdir.h"
#include "workspace/inputform.h"
#include "workspace/openform.h"
#include "workspace/selectform.h"
#include "workspace/set/extraction.h"
#include "workspace/set/saveslots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::testing::distinctCustomer;
using kelbrin::testing::ModalScript;
using kelbrin::testing::sampleCompany;
using kelbrin::testing::sj;

namespace {

const QString kInUse = QStringLiteral("Kelbrinは他で使用中です。参照のみで開きますか？");

// What a file is: its bytes, its inode (a file replaced through a rename gets
// a new one) and its modification time in nanoseconds.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    long long mtime = 0;
    bool operator==(const FileState&) const = default;
};

// Every entry of a folder by name.
std::map<std::string, FileState> snapshot(const std::string& folder)
{
    std::map<std::string, FileState> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st { };
        const std::string path = entry.path().string();
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        FileState f;
        f.inode = st.st_ino;
        f.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode))
            f.bytes = kelbrin::test::ReadBytes(path);
        out[entry.path().filename().string()] = f;
    }
    return out;
}

std::string names(const std::map<std::string, FileState>& files)
{
    std::string out;
    for (const auto& [name, state] : files)
        out += name + " ";
    return out;
}

// The folder as the other clerk's program leaves it while it runs: the
// masters, one saved set in slot 1, the settings, the group file and the bank
// code table that every start creates.
void populate(const ProgramDir& dir)
{
    CompanyMaster company = sampleCompany();
    // A second account of the company, to change the set's account to.
    company[1] = company[0];
    company[1].Account = "7654329";
    SaveCompanyMaster(dir.data("Regist"), company);
    SaveCustomerMaster(dir.data("Custom"), {distinctCustomer("A1", "1000", {3}), distinctCustomer("A2", "500", {1}),
                                            distinctCustomer("A5", "2500", {3, 10})});
    GroupTable groups;
    groups[2] = sj(QStringLiteral("毎月25日"));
    SaveGroupTable(dir.data("Group"), groups);
    FakeKeyboard keyboard;
    auto windows = CreateProgramWindows(DataAccess::ReadWrite);
    ExtractTransferData(windows->main->DataSet, 0, 3, 25);
    TStrColGrid slotList;
    SetUpSlotGrid(slotList);
    LoadSlotIndex(slotList);
    SaveSetToSlot(windows->main->DataSet, slotList, 1, QDateTime(QDate(1997, 3, 15), QTime(9, 5)));
    windows->main->DataSet.HeaderChanged = false;
    windows->main->DataSet.DetailsChanged = false;
    windows.reset();
}

struct Control {
    const char* name;
    bool enabled;
};

// Whether each control that carries a command is enabled as the table says.
void expectCommands(TMainForm* main, std::initializer_list<Control> controls)
{
    for (const Control& c : controls) {
        const QString name = QString::fromLatin1(c.name);
        if (auto* action = main->findChild<QAction*>(name))
            EXPECT_EQ(action->isEnabled(), c.enabled) << c.name;
        else if (auto* widget = main->findChild<QWidget*>(name))
            EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
        else
            ADD_FAILURE() << "no control " << c.name;
    }
}

// A window that must not open for a step.
ModalScript noWindow(const char* step)
{
    return ModalScript([step](QWidget* w) { ADD_FAILURE() << step << " opened " << w->objectName().toStdString(); },
                       10000, false);
}

// Waits, while `program` runs, for what it does at once on starting: a
// program that stops or does not get there fails within the wait limit.
bool waitFor(const std::function<bool()>& done, QProcess& program)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (program.state() != QProcess::Running || waited.elapsed() > kelbrin::testing::WaitLimitMs())
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

TEST(ReadOnlyStart, AnsweredYesEveryWritingCommandIsOffReadingStillWorksAndTheEndWritesNothing)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    populate(dir);
    const auto before = snapshot(dir.root());
    ASSERT_EQ(before.count("Save.dat"), 1u) << names(before);
    ASSERT_EQ(before.count("Tovane.ini"), 1u) << names(before);
    const int dayBefore = ReadInt(setting::kSelect, setting::kDate, -1);

    FakeInstanceLock lock(FolderLock::Busy);
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    messages.queueAnswer(true);
    auto windows = StartProgramWindows();
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().text, kInUse);
    ASSERT_EQ(lock.folders.size(), 1u);
    EXPECT_EQ(lock.folders[0], dir.root() + "/");
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->access, DataAccess::ReadOnly);
    TMainForm* main = windows->main.get();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_TRUE(main->ReadOnly());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelbrin [参照のみ]"));
    EXPECT_EQ(main->StatusBar->text(), QStringLiteral("参照のみで開いています（他のKelbrinがこのフォルダを使用中）"));
    {
        // A picture to look at.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(folder);
        main->grab().save(folder + QStringLiteral("/readonly-main.png"));
    }
    // The windows that only serve writing commands are not made.
    EXPECT_EQ(windows->group, nullptr);
    EXPECT_EQ(windows->bank, nullptr);
    EXPECT_NE(windows->input, nullptr);

    expectCommands(main,
                   {
                       {"SelectBitBtn", true},    {"KN1", true},         {"OpenBitBtn", true},   {"KO1", true},
                       {"SaveBitBtn", false},     {"KS1", false},        {"PrintBitBtn", true},  {"KP2", true},
                       {"FloppyBitBtn", true},    {"F1", true},          {"AnswerBitBtn", true}, {"KA1", true},
                       {"RegistBitBtn", false},   {"KR1", false},        {"GroupBitBtn", false}, {"G1", false},
                       {"CustomerBitBtn", false}, {"KM1", false},        {"ExitBitBtn", true},   {"KX1", true},
                       {"ChangeBitBtn", true},    {"InputBitBtn", true}, {"KanaMenu", true},     {"FolderMenu", false},
                       {"VersionMenu", true},
                   });

    // Their handlers do nothing, however they are reached.
    {
        auto guard = noWindow("a handler");
        main->SaveBitBtnClick();
        main->RegistBitBtnClick();
        main->GroupBitBtnClick();
        main->CustomerBitBtnClick();
        main->FolderMenuClick();
    }
    {
        ModalScript dialog([](QWidget* w) {
            auto* form = qobject_cast<TOpenForm*>(w);
            ASSERT_NE(form, nullptr);
            QTest::mouseClick(form->OpenBitBtn, Qt::LeftButton);
        });
        messages.queueAnswer(true);
        QTest::mouseClick(main->OpenBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(main->IraiCodeData->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(main->DataSet.TotalStrColGrid.Cell(0, 1), "3");
    EXPECT_EQ(main->DataSet.TotalStrColGrid.Cell(1, 1), "4000");

    // The company account of the set may be changed: the company master
    // editor opens to choose only.
    {
        ModalScript dialog([](QWidget* w) {
            auto* form = qobject_cast<TRegistForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(form->RegistBitBtn->isEnabled());
            QTest::mouseClick(form->NextBitBtn, Qt::LeftButton);
            QTest::mouseClick(form->SelectBitBtn, Qt::LeftButton);
        });
        QTest::mouseClick(main->ChangeBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(main->DataSet.HeaderStrColGrid.Cell(hcAccount, 1), "7654329");
    EXPECT_TRUE(main->DataSet.HeaderChanged);

    // A new set may be extracted (the day chosen is kept for this run only)
    // and its amounts typed with the input assistant.
    {
        ModalScript dialog([](QWidget* w) {
            auto* form = qobject_cast<TSelectForm*>(w);
            ASSERT_NE(form, nullptr);
            auto* all = form->findChild<QRadioButton*>(QStringLiteral("RadioButton0"));
            ASSERT_NE(all, nullptr);
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(all->height() / 2, all->height() / 2));
            form->DaySpinEdit->setValue(27);
            QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
        });
        messages.queueAnswer(true); // the set changed: go on
        QTest::mouseClick(main->SelectBitBtn, Qt::LeftButton);
    }
    EXPECT_EQ(main->DataSet.TotalStrColGrid.Cell(0, 1), "3");
    EXPECT_EQ(main->DataSet.TotalStrColGrid.Cell(1, 1), "4000");
    EXPECT_EQ(ReadInt(setting::kSelect, setting::kDate, 0), 27);
    QTest::mouseClick(main->InputBitBtn, Qt::LeftButton);
    EXPECT_TRUE(windows->input->isVisible());
    windows->input->move(windows->input->x() + 40, windows->input->y() + 30);

    // The katakana option may be switched for this run; it is not kept.
    const auto restoreKana = qScopeGuard([kana = KanaMode] { KanaMode = kana; });
    main->KanaMenu->trigger();
    EXPECT_FALSE(KanaMode);
    messages.queueAnswer(true); // end without saving
    QTest::mouseClick(main->ExitBitBtn, Qt::LeftButton);
    EXPECT_FALSE(main->isVisible());
    windows.reset();

    ASSERT_EQ(messages.count(), 4u) << messages.last().text.toStdString();
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("#1の口座振替データを取出します。いいですか？"));
    EXPECT_EQ(messages.shown()[2].lines().value(0),
              QStringLiteral("データが変更されていますが、保存もフロッピー作成もしていません。"));
    EXPECT_EQ(messages.shown()[3].lines().value(0),
              QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。"));
    const auto after = snapshot(dir.root());
    EXPECT_EQ(names(after), names(before));
    for (const auto& [name, state] : before)
        EXPECT_TRUE(after.count(name) && after.at(name) == state) << name << " was written";
    EXPECT_TRUE(ReadBool(setting::kOption, setting::kKana, false));
    EXPECT_EQ(ReadInt(setting::kSelect, setting::kDate, -1), dayBefore) << "the file's day again once the run is over";
}

TEST(ReadOnlyStart, OnAFolderWithNothingInItNothingIsCreatedAndThereIsNothingToOpen)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    FakeInstanceLock lock(FolderLock::Busy);
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    messages.queueAnswer(true);
    auto windows = StartProgramWindows();
    ASSERT_NE(windows, nullptr);
    TMainForm* main = windows->main.get();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // No saved set and no company master: their windows would create the files.
    expectCommands(main, {{"OpenBitBtn", false}, {"KO1", false}, {"ChangeBitBtn", false}});
    {
        auto guard = noWindow("a reading handler");
        main->OpenBitBtnClick();
        main->ChangeBitBtnClick();
    }
    QTest::mouseClick(main->ExitBitBtn, Qt::LeftButton);
    windows.reset();
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_EQ(names(snapshot(dir.root())), "");
}

TEST(ReadOnlyStart, AnsweredNoTheProgramEndsWithoutAWindowAndWritesNothing)
{
    struct Case {
        const char* name;
        bool populated;
    };
    const Case cases[] = {{"a folder in use", true}, {"an empty folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDir dir;
        if (c.populated)
            populate(dir);
        const auto before = snapshot(dir.root());
        FakeInstanceLock lock(FolderLock::Busy);
        ScriptedMessages messages;
        FakeKeyboard keyboard;
        messages.queueAnswer(false);
        const int windowsBefore = QApplication::topLevelWidgets().size();
        auto windows = StartProgramWindows();
        EXPECT_EQ(windows, nullptr);
        ASSERT_EQ(messages.count(), 1u);
        EXPECT_EQ(messages.last().text, kInUse);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
        EXPECT_TRUE(keyboard.presses.empty());
        EXPECT_TRUE(snapshot(dir.root()) == before) << names(snapshot(dir.root()));
    }
}

TEST(ReadOnlyStart, AFolderThatIsFreeOrCannotBeLockedOpensAsAlwaysWithoutAQuestion)
{
    ScreenOverride screen{QSize(1024, 768)};
    const FolderLock results[] = {FolderLock::Taken, FolderLock::Unavailable};
    for (FolderLock result : results) {
        SCOPED_TRACE(result == FolderLock::Taken ? "taken" : "unavailable");
        ProgramDir dir;
        populate(dir);
        FakeInstanceLock lock(result);
        ScriptedMessages messages;
        FakeKeyboard keyboard;
        auto windows = StartProgramWindows();
        ASSERT_NE(windows, nullptr);
        EXPECT_EQ(messages.count(), 0u);
        EXPECT_EQ(lock.folders.size(), 1u);
        EXPECT_EQ(windows->access, DataAccess::ReadWrite);
        EXPECT_NE(windows->group, nullptr);
        EXPECT_NE(windows->bank, nullptr);
        EXPECT_NE(windows->input, nullptr);
        TMainForm* main = windows->main.get();
        EXPECT_FALSE(main->ReadOnly());
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelbrin"));
        EXPECT_EQ(main->StatusBar->text(), QString());
        expectCommands(main, {{"SelectBitBtn", true},
                              {"KN1", true},
                              {"SaveBitBtn", true},
                              {"KS1", true},
                              {"RegistBitBtn", true},
                              {"KR1", true},
                              {"GroupBitBtn", true},
                              {"G1", true},
                              {"CustomerBitBtn", true},
                              {"KM1", true},
                              {"InputBitBtn", true},
                              {"FolderMenu", true},
                              {"OpenBitBtn", true},
                              {"ChangeBitBtn", true}});
        // The option is kept at the end, as always.
        const auto restoreKana = qScopeGuard([kana = KanaMode] { KanaMode = kana; });
        main->KanaMenu->trigger();
        windows.reset();
        EXPECT_FALSE(ReadBool(setting::kOption, setting::kKana, true));
    }
}

// Two real programs on one folder: the second asks and, answered No (a
// start-up probe answers every question No), ends without a window and
// without writing; once the first is killed, a third opens as usual.
TEST(TovaneProgram, TwoProgramsOnOneFolderTheSecondAsksAndAKilledFirstBlocksNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString exe = folder.filePath(QStringLiteral("Tovane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVANE_BINARY), exe));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("KELBRIN_STARTUP_PROBE"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted(kelbrin::testing::WaitLimitMs()));
    auto stopFirst = qScopeGuard([&] {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(kelbrin::testing::WaitLimitMs());
        }
    });
    // The first program holds the lock and has made the files of its start.
    const std::string root = folder.path().toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            return PlatformInstanceLock::IsHeld(root) && QFile::exists(folder.filePath(QStringLiteral("BankCode.dat")));
        },
        first))
        << "the first program took no lock";
    const auto before = snapshot(root);

    auto probe = [&](QStringList& said) {
        QProcess p;
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("KELBRIN_STARTUP_PROBE"), QStringLiteral("1"));
        p.setProcessEnvironment(e);
        p.start(exe, {});
        if (!p.waitForStarted(kelbrin::testing::WaitLimitMs()))
            return -1;
        // A start-up probe ends as soon as its window is shown or refused.
        if (!p.waitForFinished(kelbrin::testing::WaitLimitMs())) {
            p.kill();
            p.waitForFinished(kelbrin::testing::WaitLimitMs());
            return -2;
        }
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line == QStringLiteral("shown") || line.startsWith(QStringLiteral("message: ")))
                said << line;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    };

    QStringList second;
    EXPECT_EQ(probe(second), 0);
    EXPECT_EQ(second, QStringList{QStringLiteral("message: ") + kInUse});
    EXPECT_TRUE(snapshot(root) == before) << names(snapshot(root));
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first program dies without ending: its lock goes with it.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(kelbrin::testing::WaitLimitMs()));
    EXPECT_FALSE(PlatformInstanceLock::IsHeld(root));
    QStringList third;
    EXPECT_EQ(probe(third), 0);
    EXPECT_EQ(third, QStringList{QStringLiteral("shown")});
    EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromLatin1(kLockFileName))));
}
