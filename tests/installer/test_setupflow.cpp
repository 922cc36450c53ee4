// The installation driven through the directory dialog as the user drives
// it, over a machine in a temporary folder.
#include "installer/core/fileops.h"
#include "setupfixture.h"
#include "../installer/core/tooling.h"

#include "controls/buttons.h"
#include "controls/editex.h"

#include <QCheckBox>
#include <sys/stat.h>

using namespace kelbrin;
using namespace kelbrin::test;
namespace fs = std::filesystem;

namespace {

const QString kErrorCaption = QStringLiteral("ｴﾗｰ");
const QString kTitle = QStringLiteral("Kelbrinｲﾝｽﾄｰﾗ");
const QString kDone = QStringLiteral("Kelbrinを正常にｲﾝｽﾄｰﾙしました");
const QString kCopyFailed =
    QStringLiteral("Kelbrinを選択したﾃﾞｨﾚｸﾄﾘにｺﾋﾟｰできませんでした\rﾃﾞｨｽｸに空きがあるかﾁｪｯｸしてください");

QString question(const QString& typed)
{
    return QStringLiteral("Kelbrinを") + typed + QStringLiteral("ﾃﾞｨﾚｸﾄﾘにｲﾝｽﾄｰﾙします\rこのまま続けてもいいですか？");
}

QStringList texts(const ScriptedMessages& m)
{
    QStringList out;
    for (const auto& s : m.shown())
        out << s.text;
    return out;
}

std::vector<std::string> namesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (!fs::is_directory(dir))
        return names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An earlier installation's files.
void fillOldInstallation(const std::string& dir, bool withProgram)
{
    fs::create_directories(dir);
    writeBytes(dir + "/Custom.dat", "old customers");
    writeBytes(dir + "/BankCode.dat", "old code table");
    writeBytes(dir + "/Save.old", "old save");
    writeBytes(dir + "/Tovane.ini", "[OPTION]\r\nKana=0\r\n");
    if (withProgram)
        writeBytes(dir + "/Tovane", "old program");
}

class SetupFlow : public ::testing::Test {
protected:
    // Presses Enter where the focus is (the edit or the install button) and
    // answers the question.
    void InstallWithEnter(bool yes = true)
    {
        machine.messages.queueAnswer(yes);
        ASSERT_TRUE(focused() == dlg->InstallEdit || focused() == dlg->OKBtn);
        QTest::keyClick(focused(), Qt::Key_Return);
    }

    SetupMachine machine;
    std::unique_ptr<TStartDlg> dlg;
};

} // namespace

TEST_F(SetupFlow, FirstInstallationIntoTheHomeFolder)
{
    dlg = OpenStartDlg();
    const std::string target = machine.path("/home/u/Tovane/");
    EXPECT_EQ(dlg->InstallEdit->text(), QString::fromStdString(machine.path("/home/u/Tovane")));
    EXPECT_EQ(focused(), dlg->OKBtn);
    QTest::keyClick(focused(), Qt::Key_Return); // Enter on the focused install button
    // No answer queued: the question is answered No, nothing happens.
    ASSERT_EQ(machine.messages.count(), 1u);
    EXPECT_EQ(machine.messages.last().kind, MessageKind::Question);
    EXPECT_EQ(machine.messages.last().caption, QStringLiteral("確認"));
    EXPECT_EQ(machine.messages.last().text, question(dlg->InstallEdit->text()));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->OKBtn->isEnabled());

    machine.messages.clear();
    machine.messages.queueAnswer(true);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(texts(machine.messages), (QStringList{question(dlg->InstallEdit->text()), kDone}));
    EXPECT_EQ(machine.messages.last().caption, kTitle);

    EXPECT_EQ(readBytes(target + "Tovane"), kNewProgram);
    struct stat st {};
    ASSERT_EQ(::stat((target + "Tovane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "the program must be executable";
    EXPECT_EQ(readBytes(target + "BankCode.dat"), kNewCodeTable);
    EXPECT_EQ(namesIn(target), (std::vector<std::string>{"BankCode.dat", "Tovane"}));

    EXPECT_EQ(readBytes(machine.path("/home/u/.config/Kelbrin/win.ini")),
              "[Tovane]\r\nInstallDir=" + target + "\r\n");
    EXPECT_EQ(readBytes(machine.path("/home/u/.config/Kelbrin/uninstall.ini")),
              "[Tovane]\r\nDisplayName=Kelbrin\r\nUninstallString=" + machine.path("/dist/Uninst") + "\r\n");

    const std::string entry = machine.path("/usr/local/share/applications/口座振替/Kelbrin.desktop");
    EXPECT_NE(readBytes(entry).find("Exec=\"" + target + "Tovane\"\n"), std::string::npos);
    EXPECT_NE(readBytes(entry).find("Path=" + target + "\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(machine.path("/etc/xdg/menus/applications-merged/kelbrin-口座振替.menu")));
    EXPECT_TRUE(fs::exists(machine.path("/usr/local/share/desktop-directories/kelbrin-口座振替.directory")));
    EXPECT_EQ(readBytes(machine.path("/home/u/Desktop/Kelbrin.desktop")), readBytes(entry));

    // The next run shows the recorded folder, with its slash.
    dlg.reset();
    dlg = OpenStartDlg();
    EXPECT_EQ(dlg->InstallEdit->text(), QString::fromStdString(target));
    EXPECT_EQ(dlg->PreviousDirectory(), target);
}

TEST_F(SetupFlow, EarlierInstallations)
{
    struct Case {
        const char* name;
        const char* earlier;      // recorded folder ("" for none)
        bool earlierHasProgram;
        bool earlierHasOtherFile;
        const char* target;       // typed
        bool carried;             // the earlier files appear in the target
        bool earlierEmptied;      // its carried files deleted
        bool earlierRemoved;      // the folder itself gone
    } cases[] = {
        {"re-installation into the recorded folder", "/home/u/Tovane/", true, false, "/home/u/Tovane", true, false,
         false},
        {"recorded folder written without its slash", "/home/u/Tovane", true, false, "/home/u/Tovane/", true, false,
         false},
        {"move to a new folder", "/home/u/Tovane/", true, false, "/opt/kelbrin", true, true, true},
        {"move, the earlier folder holds another file", "/home/u/Tovane/", true, true, "/opt/kelbrin", true, true,
         false},
        {"earlier folder without the program", "/home/u/Tovane/", false, false, "/opt/kelbrin", true, false, false},
        {"earlier folder on a removable medium", "/media/usb/Tovane/", true, false, "/opt/kelbrin", false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string earlier = m.path(c.earlier);
        fillOldInstallation(earlier, c.earlierHasProgram);
        if (c.earlierHasOtherFile)
            writeBytes(earlier + "/notes.txt", "mine");
        m.recordInstallation(earlier);
        auto d = OpenStartDlg();
        TypeTarget(*d, QString::fromStdString(m.path(c.target)));
        m.messages.queueAnswer(true);
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_EQ(d->result(), mrOk) << texts(m.messages).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m.messages.count(), 2u) << texts(m.messages).join(QLatin1Char('|')).toStdString();

        const std::string target = install::AbsolutePath(m.path(c.target)) + "/";
        EXPECT_EQ(readBytes(target + "Tovane"), kNewProgram);
        if (c.carried) {
            EXPECT_EQ(readBytes(target + "Custom.dat"), "old customers");
            EXPECT_EQ(readBytes(target + "BankCode.dat"), "old code table") << "a carried table is kept";
            EXPECT_EQ(readBytes(target + "Save.old"), "old save");
            EXPECT_EQ(readBytes(target + "Tovane.ini"), "[OPTION]\r\nKana=0\r\n");
        } else {
            EXPECT_EQ(namesIn(target), (std::vector<std::string>{"BankCode.dat", "Tovane"}));
            EXPECT_EQ(readBytes(target + "BankCode.dat"), kNewCodeTable);
        }
        if (c.earlierRemoved) {
            EXPECT_FALSE(fs::exists(earlier));
        } else if (c.earlierEmptied) {
            EXPECT_EQ(namesIn(earlier), (std::vector<std::string>{"notes.txt"}));
        } else if (!install::SameDirectory(earlier, target)) {
            std::vector<std::string> expected = {"BankCode.dat", "Custom.dat", "Save.old", "Tovane.ini"};
            if (c.earlierHasProgram)
                expected.push_back("Tovane");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(namesIn(earlier), expected) << "the earlier installation stays whole";
        }
        EXPECT_EQ(readBytes(m.path("/home/u/.config/Kelbrin/win.ini")), "[Tovane]\r\nInstallDir=" + target + "\r\n");
    }
}

TEST_F(SetupFlow, AFileThatCannotBeCarriedKeepsTheEarlierInstallation)
{
    const std::string earlier = machine.path("/home/u/Tovane/");
    fillOldInstallation(earlier, true);
    machine.recordInstallation(earlier);
    fs::create_directories(machine.path("/opt/kelbrin/Custom.dat")); // a folder where the file goes
    dlg = OpenStartDlg();
    TypeTarget(*dlg, QString::fromStdString(machine.path("/opt/kelbrin")));
    InstallWithEnter();
    EXPECT_EQ(dlg->result(), mrOk);
    const QString carryError = QString::fromStdString(earlier + "Custom.datファイルを" + machine.path("/opt/kelbrin/") +
                                                      "Custom.datへコピーできません");
    EXPECT_EQ(texts(machine.messages), (QStringList{question(QString::fromStdString(machine.path("/opt/kelbrin"))),
                                                    carryError, kDone}));
    EXPECT_EQ(machine.messages.shown()[1].kind, MessageKind::Error);
    EXPECT_EQ(readBytes(machine.path("/opt/kelbrin/Save.old")), "old save") << "the other files came along";
    EXPECT_EQ(readBytes(earlier + "Custom.dat"), "old customers");
    EXPECT_EQ(readBytes(earlier + "Tovane"), "old program") << "nothing of the earlier installation deleted";
}

TEST_F(SetupFlow, RefusedTargetsLeaveTheDialogOpenAndNothingWritten)
{
    fs::create_directory_symlink(machine.path("/dist"), machine.path("/link-to-dist"));
    const QString emptyText = QStringLiteral("ﾃﾞｨﾚｸﾄﾘを入力して下さい");
    const QString sameText = QStringLiteral("転送元と同じﾃﾞｨﾚｸﾄﾘにはｲﾝｽﾄｰﾙできません");
    struct Case {
        const char* name;
        QString typed;
        QString error;
    } cases[] = {
        {"empty", QString(), emptyText},
        {"slashes only", QStringLiteral("///"), emptyText},
        {"the distribution folder", QString::fromStdString(machine.path("/dist")), sameText},
        {"with trailing slashes", QString::fromStdString(machine.path("/dist///")), sameText},
        {"through a symbolic link", QString::fromStdString(machine.path("/link-to-dist/")), sameText},
        {"through dot-dot", QString::fromStdString(machine.path("/home/../dist")), sameText},
    };
    dlg = OpenStartDlg();
    for (const Case& c : cases) {
        machine.messages.clear();
        TypeTarget(*dlg, c.typed);
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_EQ(machine.messages.count(), 1u) << c.name;
        EXPECT_EQ(machine.messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(machine.messages.last().caption, kErrorCaption) << c.name;
        EXPECT_EQ(machine.messages.last().text, c.error) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name;
        EXPECT_EQ(dlg->InstallEdit->text(), c.typed) << c.name;
        EXPECT_TRUE(dlg->OKBtn->isEnabled()) << c.name;
    }
    EXPECT_EQ(namesIn(machine.path("/dist")), (std::vector<std::string>{"BankCode.da_", "Setup", "Tovane.ex_"}));
    EXPECT_FALSE(fs::exists(machine.path("/home/u/.config")));
}

TEST_F(SetupFlow, MenuFallsBackToTheUserFolderWithoutAWord)
{
    fs::create_directories(machine.path("/usr/local"));
    writeBytes(machine.path("/usr/local/share"), "a file where the shared folders would be");
    dlg = OpenStartDlg();
    InstallWithEnter();
    ASSERT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(texts(machine.messages), (QStringList{question(dlg->InstallEdit->text()), kDone}));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.local/share/applications/口座振替/Kelbrin.desktop")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.config/menus/applications-merged/kelbrin-口座振替.menu")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.local/share/desktop-directories/kelbrin-口座振替.directory")));
    EXPECT_FALSE(fs::exists(machine.path("/etc/xdg/menus")));
}

TEST_F(SetupFlow, NoMenuFolderAtAllEndsWithNoAfterTheRecords)
{
    fs::create_directories(machine.path("/usr/local"));
    writeBytes(machine.path("/usr/local/share"), "blocked");
    fs::create_directories(machine.path("/home/u/.local"));
    writeBytes(machine.path("/home/u/.local/share"), "blocked");
    dlg = OpenStartDlg();
    InstallWithEnter();
    EXPECT_EQ(dlg->result(), mrNo);
    EXPECT_EQ(texts(machine.messages),
              (QStringList{question(dlg->InstallEdit->text()),
                           QStringLiteral("Kelbrinのプログラムグループを作成できませんでした\rグループを作成してアイコンを登録して下さい")}));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.config/Kelbrin/win.ini")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/Tovane/Tovane")));
    EXPECT_FALSE(fs::exists(machine.path("/home/u/Desktop/Kelbrin.desktop")));
}

TEST_F(SetupFlow, ClearedDesktopBoxMakesNoDesktopEntry)
{
    dlg = OpenStartDlg();
    EXPECT_TRUE(dlg->DesktopCheckBox->isChecked());
    QTest::mouseClick(dlg->DesktopCheckBox, Qt::LeftButton);
    EXPECT_FALSE(dlg->DesktopCheckBox->isChecked());
    TypeTarget(*dlg, dlg->InstallEdit->text());
    InstallWithEnter();
    ASSERT_EQ(dlg->result(), mrOk);
    EXPECT_TRUE(fs::exists(machine.path("/usr/local/share/applications/口座振替/Kelbrin.desktop")));
    EXPECT_TRUE(namesIn(machine.path("/home/u/Desktop")).empty());
}

TEST_F(SetupFlow, TargetWithSpaceAndPercentGivesValidEntries)
{
    ASSERT_TRUE(haveTool("desktop-file-validate")) << "desktop-file-validate is needed (Debian desktop-file-utils)";
    dlg = OpenStartDlg();
    const std::string typed = machine.path("/opt/My 100% Apps/Kelbrin");
    TypeTarget(*dlg, QString::fromStdString(typed));
    InstallWithEnter();
    ASSERT_EQ(dlg->result(), mrOk);
    const std::string entry = machine.path("/usr/local/share/applications/口座振替/Kelbrin.desktop");
    const std::string text = readBytes(entry);
    EXPECT_NE(text.find("Exec=\"" + machine.path("/opt/My 100%% Apps/Kelbrin/Tovane") + "\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Path=" + typed + "/\n"), std::string::npos) << text;
    for (const std::string& file : {entry, machine.path("/home/u/Desktop/Kelbrin.desktop"),
                                    machine.path("/usr/local/share/desktop-directories/kelbrin-口座振替.directory")})
        EXPECT_EQ(runShell("desktop-file-validate " + shellQuote(file)), 0) << file;
}

TEST_F(SetupFlow, AProgramThatCannotBeExpandedRecordsNothing)
{
    struct Case {
        const char* name;
        std::function<void(SetupMachine&)> breakIt;
    } cases[] = {
        {"compressed program missing", [](SetupMachine& m) { fs::remove(m.path("/dist/Tovane.ex_")); }},
        {"compressed program truncated",
         [](SetupMachine& m) {
             writeBytes(m.path("/dist/Tovane.ex_"), szdd::Compress(kNewProgram, 'e').substr(0, 200));
         }},
        {"code table missing", [](SetupMachine& m) { fs::remove(m.path("/dist/BankCode.da_")); }},
        {"target cannot be made",
         [](SetupMachine& m) { writeBytes(m.path("/home/u/Tovane"), "a file where the folder goes"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        c.breakIt(m);
        auto d = OpenStartDlg();
        m.messages.queueAnswer(true);
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(d->result(), mrNo);
        ASSERT_EQ(m.messages.count(), 2u);
        EXPECT_EQ(m.messages.last().text, kCopyFailed);
        EXPECT_EQ(m.messages.last().kind, MessageKind::Error);
        EXPECT_FALSE(fs::exists(m.path("/home/u/.config")));
        EXPECT_FALSE(fs::exists(m.path("/usr/local/share/applications")));
        if (std::string(c.name) == "compressed program truncated") {
            EXPECT_FALSE(fs::exists(m.path("/home/u/Tovane/Tovane"))) << "no half expanded program";
        }
    }
}

TEST_F(SetupFlow, ARecordThatCannotBeWrittenKeepsTheEarlierInstallation)
{
    const std::string earlier = machine.path("/srv/old/");
    fillOldInstallation(earlier, true);
    machine.recordInstallation(earlier);
    // The uninstall record cannot be written: a folder stands where it goes.
    fs::create_directories(machine.path("/home/u/.config/Kelbrin/uninstall.ini"));
    dlg = OpenStartDlg();
    TypeTarget(*dlg, QString::fromStdString(machine.path("/opt/kelbrin")));
    InstallWithEnter();
    EXPECT_EQ(dlg->result(), mrNo);
    EXPECT_EQ(machine.messages.last().text, QStringLiteral("Kelbrinのｲﾝｽﾄｰﾙ先を記録できませんでした"));
    EXPECT_EQ(machine.messages.last().kind, MessageKind::Error);
    EXPECT_EQ(readBytes(earlier + "Tovane"), "old program");
    EXPECT_EQ(readBytes(earlier + "Custom.dat"), "old customers");
    EXPECT_FALSE(fs::exists(machine.path("/usr/local/share/applications")));
}
