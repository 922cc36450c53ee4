// The installation driven through the directory dialog as the user drives
// it, over a machine in a temporary folder.
#include "installer/core/fileops.h"
#include "menuplaces.h"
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
const QString kRunning = QStringLiteral("Kelbrinが実行中です。終了してからインストールしてください");
// Both entry paths are relative to the machine's root and need machine.path(). The shared place is
// tried first; the user's own is the fallback when the shared folders cannot be made.
const std::string kMenuEntry = "/usr/local/share/applications/Kelbrin.desktop";
const std::string kUserMenuEntry = "/home/u/.local/share/applications/Kelbrin.desktop";

// The text holds the folder exactly as it stands in the edit, with no tilde expanded and no slash
// added, so callers pass the edit's text and not the resolved target. The \r parts the two lines
// of the box.
QString question(const QString& typed)
{
    return QStringLiteral("Kelbrinを") + typed + QStringLiteral("ﾃﾞｨﾚｸﾄﾘにｲﾝｽﾄｰﾙします\rこのまま続けてもいいですか？");
}

// What a first installation puts into its folder.
const std::vector<std::string> kFreshInstallation = {"BankCode.dat", "Holiday.dat", "Tovane", "Tovane.lck", "Uninst"};

// An earlier installation's files.
void fillOldInstallation(const std::string& dir, bool withProgram)
{
    // The contents differ from what the distribution holds, so a test can tell a carried file from
    // a new one by its bytes. There is no Holiday.dat here: a test that wants old holidays writes
    // them itself. Without the program the data is still carried, but the folder is then left as
    // it was.
    fs::create_directories(dir);
    writeBytes(dir + "/Custom.dat", "old customers");
    writeBytes(dir + "/BankCode.dat", "old code table");
    writeBytes(dir + "/Save.old", "old save");
    writeBytes(dir + "/Tovane.ini", "[OPTION]\r\nKana=0\r\n");
    if (withProgram)
        writeBytes(dir + "/Tovane", "old program");
}

// An earlier installation with its program, recorded as the setup records
// it; its folder.
std::string RecordOldInstallation(SetupMachine& m, const std::string& dir = "/home/u/Tovane/")
{
    // The path comes back with the slash of dir kept, and callers append file names straight to
    // it, so a dir passed here has to end in a slash.
    const std::string earlier = m.path(dir);
    fillOldInstallation(earlier, true);
    m.recordInstallation(earlier);
    return earlier;
}

// Opens the dialog, types the target (unless empty), queues the answers and
// presses Enter where the focus is.
std::unique_ptr<TStartDlg> Install(SetupMachine& m, const std::string& typed, std::initializer_list<bool> answers)
{
    // The whole installation runs while the Return key is being handled, so the answers must be
    // queued before it and the outcome can be read as soon as this returns. The caller keeps the
    // dialog to look at its result, its visibility and its edit. An empty typed text means the
    // proposed folder, not an empty target.
    auto d = OpenStartDlg();
    if (!typed.empty())
        TypeTarget(*d, QString::fromStdString(typed));
    m.messages.queueAnswers(answers);
    // Typing leaves the focus in the edit, while an untouched dialog has it on the install button;
    // Enter has to start the installation from either.
    EXPECT_TRUE(focused() == d->InstallEdit || focused() == d->OKBtn);
    QTest::keyClick(focused(), Qt::Key_Return);
    return d;
}

// The dialog is declared after the machine and so destroyed before it, while the folders and
// scripted messages are still in place. Tests that loop over cases build a new SetupMachine for
// each one, so that no case sees files left by another.
class SetupFlow : public ::testing::Test {
protected:
    SetupMachine machine;
    std::unique_ptr<TStartDlg> dlg;
};

} // namespace

TEST_F(SetupFlow, FirstInstallationIntoTheHomeFolder)
{
    // The proposed folder is shown without a slash, while the target used for comparison has one,
    // as the records and launchers do.
    dlg = OpenStartDlg();
    const std::string target = machine.path("/home/u/Tovane/");
    EXPECT_EQ(dlg->InstallEdit->text(), QString::fromStdString(machine.path("/home/u/Tovane")));
    EXPECT_EQ(focused(), dlg->OKBtn);
    // Answering No first shows that the question comes before any writing, and that the same
    // dialog can be used again straight away.
    machine.messages.queueAnswer(false);
    QTest::keyClick(focused(), Qt::Key_Return); // Enter on the focused install button
    // The question answered No: nothing happens.
    ASSERT_EQ(machine.messages.count(), 1u);
    EXPECT_EQ(machine.messages.last().kind, MessageKind::Question);
    EXPECT_EQ(machine.messages.last().caption, QStringLiteral("確認"));
    EXPECT_EQ(machine.messages.last().text, question(dlg->InstallEdit->text()));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->OKBtn->isEnabled());

    // Without the clear, the list compared below would still begin with the question that was
    // answered No.
    machine.messages.clear();
    machine.messages.queueAnswer(true);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(texts(machine.messages), (QStringList{question(dlg->InstallEdit->text()), kDone}));
    EXPECT_EQ(machine.messages.last().caption, kTitle);

    EXPECT_EQ(readBytes(target + "Tovane"), kNewProgram);
    struct stat st { };
    ASSERT_EQ(::stat((target + "Tovane").c_str(), &st), 0);
    // The mask 0111 covers the execute bits of owner, group and others, and all three must be set.
    // The compressed files carry no such mode, so the setup has to set it.
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "the program must be executable";
    EXPECT_EQ(readBytes(target + "BankCode.dat"), kNewCodeTable);
    EXPECT_EQ(readBytes(target + "Holiday.dat"), kNewHolidays);
    EXPECT_EQ(readBytes(target + "Uninst"), "setup") << "the uninstaller is the setup itself";
    ASSERT_EQ(::stat((target + "Uninst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "the uninstaller must be executable";
    // namesIn sorts by bytes, so the expected list must be kept in that order too. Comparing the
    // whole folder also catches stray files, such as a compressed original or a temporary copy
    // left behind; Tovane.lck belongs there.
    EXPECT_EQ(namesIn(target), kFreshInstallation);

    EXPECT_EQ(readBytes(machine.path("/home/u/.config/Kelbrin/win.ini")), "[Tovane]\r\nInstallDir=" + target + "\r\n");
    EXPECT_EQ(readBytes(machine.path("/home/u/.config/Kelbrin/uninstall.ini")),
              "[Tovane]\r\nDisplayName=Kelbrin\r\nUninstallString=" + target + "Uninst\r\n");

    const std::string entry = machine.path(kMenuEntry);
    // The closing newline is part of the searched text, so a longer path that merely begins with
    // the target does not pass. Exec has its path in quotes, Path has none.
    EXPECT_NE(readBytes(entry).find("Exec=\"" + target + "Tovane\"\n"), std::string::npos);
    EXPECT_NE(readBytes(entry).find("Path=" + target + "\n"), std::string::npos);
    EXPECT_NE(readBytes(machine.path("/usr/local/share/applications/Kelbrin-Uninst.desktop"))
                  .find("Exec=\"" + target + "Uninst\"\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(machine.path("/usr/local/share/icons/hicolor/scalable/apps/kelbrin.svg")));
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
    // The three outcome flags build on one another. Carried alone means the files were copied and
    // the earlier folder was left whole; emptied means the originals were deleted after the move;
    // removed means that nothing else was in the folder, so it went as well. With notes.txt
    // inside, a move gives emptied but not removed. Re-installing into the same folder carries in
    // the sense that the data is still there afterwards.
    struct Case {
        const char* name;
        const char* earlier; // recorded folder ("" for none)
        bool earlierHasProgram;
        bool earlierHasOtherFile;
        const char* target;              // typed
        bool carried;                    // the earlier files appear in the target
        bool earlierEmptied;             // its carried files deleted
        bool earlierRemoved;             // the folder itself gone
        bool earlierHasHolidays = false; // installed after the public holidays came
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
        {"move, the earlier folder has its holidays", "/home/u/Tovane/", true, false, "/opt/kelbrin", true, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string earlier = m.path(c.earlier);
        fillOldInstallation(earlier, c.earlierHasProgram);
        if (c.earlierHasOtherFile)
            writeBytes(earlier + "/notes.txt", "mine");
        if (c.earlierHasHolidays)
            writeBytes(earlier + "/Holiday.dat", "old holidays");
        // Recorded exactly as the case spells it, with or without the slash, since the setup must
        // cope with both.
        m.recordInstallation(earlier);
        // A single Yes is enough because none of these targets holds data that would have to be
        // replaced. The two boxes are then the question and the completion.
        auto d = Install(m, m.path(c.target), {true});
        ASSERT_EQ(d->result(), mrOk) << joined(m.messages);
        EXPECT_EQ(m.messages.count(), 2u) << joined(m.messages);

        // The record is compared character by character further down, so the different spellings
        // of one folder are first brought to a single form and then given the slash the setup
        // writes.
        const std::string target = install::AbsolutePath(m.path(c.target)) + "/";
        // The program is the new one in each case, also where "old program" stood in the same
        // folder: data is kept, the program is not.
        EXPECT_EQ(readBytes(target + "Tovane"), kNewProgram);
        if (c.carried) {
            EXPECT_EQ(readBytes(target + "Custom.dat"), "old customers");
            EXPECT_EQ(readBytes(target + "BankCode.dat"), "old code table") << "a carried table is kept";
            EXPECT_EQ(readBytes(target + "Save.old"), "old save");
            EXPECT_EQ(readBytes(target + "Tovane.ini"), "[OPTION]\r\nKana=0\r\n");
            // The holidays are put in only where there are none.
            EXPECT_EQ(readBytes(target + "Holiday.dat"), c.earlierHasHolidays ? "old holidays" : kNewHolidays);
        } else {
            // On the removable medium there is a complete earlier installation, yet the target
            // must look like a first one: nothing may be taken from there, and the code table is
            // the distribution's.
            EXPECT_EQ(namesIn(target), kFreshInstallation);
            EXPECT_EQ(readBytes(target + "BankCode.dat"), kNewCodeTable);
        }
        // The strongest outcome is asked first, because a removed folder is also an emptied one
        // and namesIn would give an empty list for it.
        if (c.earlierRemoved) {
            EXPECT_FALSE(fs::exists(earlier));
        } else if (c.earlierEmptied) {
            EXPECT_EQ(namesIn(earlier), (std::vector<std::string>{"notes.txt"}));
        } else if (!install::SameDirectory(earlier, target)) {
            // Reached by the folder without the program and by the one on the removable medium. A
            // re-installation does not come here, because its folder rightly holds the new files
            // as well.
            std::vector<std::string> expected = {"BankCode.dat", "Custom.dat", "Save.old", "Tovane.ini"};
            if (c.earlierHasProgram)
                expected.push_back("Tovane");
            // The folder under /media/usb must come out without a lock file: the setup is expected
            // to leave that medium untouched.
            if (!setup::IsOnRemovableMedium(earlier))
                expected.push_back("Tovane.lck"); // the lock the setup held there
            // The names added last are out of order ("Tovane" belongs before "Tovane.ini"), while
            // namesIn returns a sorted list.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(namesIn(earlier), expected) << "the earlier installation stays whole";
        }
        EXPECT_EQ(readBytes(m.path("/home/u/.config/Kelbrin/win.ini")), "[Tovane]\r\nInstallDir=" + target + "\r\n");
    }
}

TEST_F(SetupFlow, ADamagedDistributionSetIsRefusedBeforeAnythingChanges)
{
    // XOR keeps the file's length and changes the chosen bits. In the magic, 'S' 0x53 becomes
    // 0x52: the file no longer counts as compressed and is taken as it stands, so the message
    // compares its packed size with the 5017 bytes of the program. At offset 15 the literal 0x7F
    // becomes 0x5F: the stream still expands to the right size, and the checksum alone gives it
    // away.
    const auto flip = [](SetupMachine& m, const char* file, std::size_t at, char bit) {
        std::string bytes = readBytes(m.path(file));
        bytes[at] = char(bytes[at] ^ bit);
        writeBytes(m.path(file), bytes);
    };
    // The first item after the header's 14 bytes and the flag byte is a
    // literal (the program starts with 0x7F).
    struct Case {
        const char* name;
        // Runs after the earlier installation is recorded and before the snapshot, so the damage
        // itself is part of the state that must stay unchanged.
        std::function<void(SetupMachine&)> damage;
        // The file the user is told about is not always the one damaged: where the manifest lacks
        // a line, the message names the data file that has none.
        const char* file; // named in the message
        QString reason;   // the second line of the message
    } cases[] = {
        {"a bit flipped in the magic", [&](SetupMachine& m) { flip(m, "/dist/Tovane.ex_", 0, 0x01); },
         "/dist/Tovane.ex_",
         QString::fromUtf8(("展開した大きさが" + std::to_string(szdd::Compress(kNewProgram, 'e').size()) +
                            "バイトで、" + std::to_string(kNewProgram.size()) + "バイトではありません")
                               .c_str())},
        {"a literal byte flipped", [&](SetupMachine& m) { flip(m, "/dist/Tovane.ex_", 15, 0x20); }, "/dist/Tovane.ex_",
         QStringLiteral("内容がSHA-256と合いません")},
        {"the program cut short",
         [](SetupMachine& m) {
             // The header still promises 5017 bytes but the items end after 200 bytes of file, so
             // expanding fails before there is any content to check against the manifest.
             writeBytes(m.path("/dist/Tovane.ex_"), szdd::Compress(kNewProgram, 'e').substr(0, 200));
         },
         "/dist/Tovane.ex_", QStringLiteral("展開できません")},
        {"the program missing", [](SetupMachine& m) { fs::remove(m.path("/dist/Tovane.ex_")); }, "/dist/Tovane.ex_",
         QStringLiteral("読めません (No such file or directory)")},
        {"the code table missing", [](SetupMachine& m) { fs::remove(m.path("/dist/BankCode.da_")); },
         "/dist/BankCode.da_", QStringLiteral("読めません (No such file or directory)")},
        {"no line for the code table",
         [](SetupMachine& m) {
             // This manifest lacks the lines of both data files, and the code table is the one
             // named. The expected message therefore also fixes the order of the checks: the code
             // table before the holidays.
             writeBytes(m.path("/dist/Kelbrin.sha256"),
                        install::ManifestText({install::DescribeExpanded("Tovane.ex_", kNewProgram)}));
         },
         "/dist/BankCode.da_", QStringLiteral("Kelbrin.sha256に載っていません")},
        {"the holidays missing", [](SetupMachine& m) { fs::remove(m.path("/dist/Holiday.da_")); }, "/dist/Holiday.da_",
         QStringLiteral("読めません (No such file or directory)")},
        {"no line for the holidays",
         [](SetupMachine& m) {
             writeBytes(m.path("/dist/Kelbrin.sha256"),
                        install::ManifestText({install::DescribeExpanded("Tovane.ex_", kNewProgram),
                                               install::DescribeExpanded("BankCode.da_", kNewCodeTable)}));
         },
         "/dist/Holiday.da_", QStringLiteral("Kelbrin.sha256に載っていません")},
        {"no manifest", [](SetupMachine& m) { fs::remove(m.path("/dist/Kelbrin.sha256")); }, "/dist/Kelbrin.sha256",
         QStringLiteral("読めません (No such file or directory)")},
        {"a malformed manifest",
         [](SetupMachine& m) { writeBytes(m.path("/dist/Kelbrin.sha256"), "abc 12 Tovane.ex_\n"); },
         "/dist/Kelbrin.sha256", QStringLiteral("1行目が読めません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string earlier = RecordOldInstallation(m);
        c.damage(m);
        // The snapshot holds names and bytes, so a target folder made too early, a changed record
        // or a forgotten lock file would each show up as a difference.
        const auto before = m.snapshot();
        // The one Yes goes to the installation question. The distribution is checked after it, so
        // the refusal is the second box, and the dialog then closes with mrNo.
        auto d = Install(m, m.path("/opt/kelbrin"), {true});
        EXPECT_EQ(d->result(), mrNo);
        ASSERT_EQ(m.messages.count(), 2u) << joined(m.messages);
        EXPECT_EQ(m.messages.last().kind, MessageKind::Error);
        EXPECT_EQ(m.messages.last().lines(),
                  (QStringList{QString::fromStdString("配布ﾌｧｲﾙ" + m.path(c.file) + "が正しくありません"), c.reason,
                               QStringLiteral("Kelbrinはｲﾝｽﾄｰﾙしませんでした")}));
        EXPECT_EQ(m.snapshot(), before) << "nothing changed";
    }
}

TEST_F(SetupFlow, KelbrinRunningFromTheEarlierOrTheChosenFolderIsRefused)
{
    struct Case {
        const char* name;
        const char* locked; // the folder a running Kelbrin holds
        const char* typed;
    } cases[] = {
        {"running from the recorded folder, moving", "/home/u/Tovane", "/opt/kelbrin"},
        {"running from the recorded folder, re-installing", "/home/u/Tovane", "/home/u/Tovane"},
        {"running from the chosen folder", "/opt/kelbrin", "/opt/kelbrin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        RecordOldInstallation(m);
        // Both folders are filled in each case. The lock holder creates the lock file but not its
        // folder, so the folder must exist before the lock is taken.
        fillOldInstallation(m.path("/opt/kelbrin"), true);
        // Started before the snapshot because taking the lock creates Tovane.lck. It is declared
        // after the machine, so the other process has ended before the machine's folder goes.
        LockHolder kelbrin(m.path(c.locked));
        const auto before = m.snapshot();
        auto d = Install(m, m.path(c.typed), {}); // refused before the question
        ASSERT_EQ(m.messages.count(), 1u) << joined(m.messages);
        EXPECT_EQ(m.messages.last().text, kRunning);
        EXPECT_EQ(m.messages.last().kind, MessageKind::Error);
        EXPECT_TRUE(d->isVisible()) << "the user may end Kelbrin and try again";
        EXPECT_TRUE(d->OKBtn->isEnabled());
        EXPECT_EQ(m.snapshot(), before);
    }
}

TEST_F(SetupFlow, AChosenFolderWithDataOfItsOwnIsReplacedOnlyWhenTheUserAgrees)
{
    const std::string earlier = RecordOldInstallation(machine);
    const std::string target = machine.path("/opt/kelbrin/");
    fs::create_directories(target);
    // The four files stand for different situations: Custom.dat clashes and its backup name is
    // already taken, BankCode.dat clashes and has no backup yet, and Regist.dat has no counterpart
    // in the earlier installation. The question therefore lists BankCode.dat and Custom.dat and
    // nothing else.
    writeBytes(target + "Custom.dat", "customers of its own");
    writeBytes(target + "Custom.dat.bak", "an older backup");
    writeBytes(target + "Regist.dat", "company of its own");
    writeBytes(target + "BankCode.dat", "code table of its own");
    const QString ask =
        QString::fromStdString(target + "には既にKelbrinのデータがあります。\rBankCode.dat、Custom.dat\r" + earlier +
                               "のデータで置き換えますか？（元のﾌｧｲﾙは名前に.bakを付けて残します）");

    // No: nothing changes, the dialog stays.
    const auto before = machine.snapshot();
    // Yes to the installation, then No to the replacing: the second answer must stop everything
    // before the first write.
    dlg = Install(machine, target, {true, false});
    EXPECT_EQ(texts(machine.messages), (QStringList{question(QString::fromStdString(target)), ask}))
        << joined(machine.messages);
    EXPECT_EQ(machine.messages.last().kind, MessageKind::Question);
    EXPECT_TRUE(dlg->isVisible());
    // Neither folder held a Tovane.lck before, so this also demands that no lock file stays behind
    // after a No.
    EXPECT_EQ(machine.snapshot(), before);

    // Yes: the carried files replace them; the replaced ones are kept.
    machine.messages.clear();
    // The same dialog goes through both questions again; the earlier Yes is not remembered.
    machine.messages.queueAnswers({true, true});
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(dlg->result(), mrOk) << joined(machine.messages);
    EXPECT_EQ(texts(machine.messages), (QStringList{question(QString::fromStdString(target)), ask, kDone}));
    EXPECT_EQ(readBytes(target + "Custom.dat"), "old customers");
    // Custom.dat.bak exists, so the replaced file gets the next name, Custom.dat.2.bak. For
    // BankCode.dat the plain .bak name is free and is used.
    EXPECT_EQ(readBytes(target + "Custom.dat.2.bak"), "customers of its own") << "the older backup is not replaced";
    EXPECT_EQ(readBytes(target + "Custom.dat.bak"), "an older backup");
    EXPECT_EQ(readBytes(target + "BankCode.dat"), "old code table");
    EXPECT_EQ(readBytes(target + "BankCode.dat.bak"), "code table of its own");
    EXPECT_EQ(readBytes(target + "Regist.dat"), "company of its own") << "nothing carried replaces it";
    // The move went through completely, so the earlier folder was emptied and removed, just as in
    // a move to an empty target.
    EXPECT_FALSE(fs::exists(earlier));
}

TEST_F(SetupFlow, AFileThatCannotBeCarriedStopsWithOneMessageAndChangesNothingRecorded)
{
    const std::string earlier = machine.path("/home/u/Tovane/");
    fillOldInstallation(earlier, true);
    // Reading a folder as a file fails with "Is a directory" for any user. Taking away read
    // permission would not stop a test run as root.
    fs::create_directories(earlier + "Group.dat"); // cannot be read as a file
    // The snapshots compare names as well, so the lock file is put there beforehand; otherwise one
    // made by the setup in this folder would count as a change.
    writeBytes(earlier + "Tovane.lck", "");
    machine.recordInstallation(earlier);
    const std::string target = machine.path("/opt/kelbrin/");
    const auto before = machine.snapshot();
    dlg = Install(machine, target, {true});
    // The failure comes after the question, so the dialog ends with mrNo and a single error box,
    // with no completion after it.
    EXPECT_EQ(dlg->result(), mrNo);
    ASSERT_EQ(machine.messages.count(), 2u) << joined(machine.messages);
    EXPECT_EQ(machine.messages.last().kind, MessageKind::Error);
    EXPECT_EQ(machine.messages.last().lines(),
              (QStringList{QString::fromStdString(earlier + "のﾃﾞｰﾀを" + target + "へ移せませんでした"),
                           QStringLiteral("Group.dat: Is a directory"),
                           QString::fromStdString("Kelbrinは" + earlier + "のまま変わりません")}));
    EXPECT_EQ(machine.snapshot(), before) << "the target is taken back, the records and the earlier folder stay";
}

TEST_F(SetupFlow, AFolderThatCannotBeWrittenIsOneMessageWithTheSystemsReason)
{
    struct Case {
        const char* name;
        const char* typed;
        std::function<void(SetupMachine&)> prepare;
        // Largest size a file may reach, standing in for a full disk. The new program needs 5017
        // bytes and does not fit into 4096, while the small data files do, so the copying breaks
        // off part-way.
        rlim_t limit; // 0: none
        const char* reason;
    } cases[] = {
        {"a path through a regular file", "/home/u/file/Kelbrin",
         [](SetupMachine& m) { writeBytes(m.path("/home/u/file"), "a file"); }, 0, "Not a directory"},
        {"a file where the folder goes", "/home/u/Tovane",
         [](SetupMachine& m) { writeBytes(m.path("/home/u/Tovane"), "a file"); }, 0, "File exists"},
        {"the disk full part-way", "/opt/new/kelbrin", [](SetupMachine&) {}, 4096, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        // The earlier installation is kept away from /home/u/Tovane because one case needs a
        // regular file at that very path.
        RecordOldInstallation(m, "/home/u/old/");
        c.prepare(m);
        const auto before = m.snapshot();
        std::unique_ptr<TStartDlg> d;
        {
            // The guard lives in this inner block so that the limit is lifted before the results
            // are compared. The optional stays empty for the cases with limit 0.
            std::optional<FileSizeLimitGuard> full;
            if (c.limit)
                full.emplace(c.limit);
            d = Install(m, m.path(c.typed), {true});
        }
        EXPECT_EQ(d->result(), mrNo);
        ASSERT_EQ(m.messages.count(), 2u) << joined(m.messages);
        // The message names the folder with a slash added, although it was typed without one, and
        // gives the system's own reason on a line by itself.
        EXPECT_EQ(m.messages.last().lines(),
                  (QStringList{QString::fromStdString("ﾃﾞｨﾚｸﾄﾘ" + m.path(c.typed) + "/に書き込めません"),
                               QString::fromUtf8(c.reason), QStringLiteral("Kelbrinはｲﾝｽﾄｰﾙしませんでした")}));
        // For /opt/new/kelbrin the parents did not exist either, so taking back has to remove /opt
        // and /opt/new as well as the target.
        EXPECT_EQ(m.snapshot(), before) << "folders made and files copied are taken back";
    }
}

TEST_F(SetupFlow, AFolderTypedWithTildeIsUnderTheHomeFolder)
{
    const std::string cwd = fs::current_path();
    // Taken literally, "~/Kelbrin" would be a relative path. Running from inside the machine makes
    // such a folder appear as /dist/~, where the last check looks for it, and not in the directory
    // the tests were started from.
    fs::current_path(machine.path("/dist"));
    dlg = Install(machine, "~/Kelbrin", {true});
    // Set back before the assertion, which would leave the test early, and before the temporary
    // folder that is now the current directory goes away.
    fs::current_path(cwd);
    ASSERT_EQ(dlg->result(), mrOk) << joined(machine.messages);
    EXPECT_EQ(machine.messages.shown()[0].text, question(QStringLiteral("~/Kelbrin"))) << "asked as typed";
    EXPECT_EQ(readBytes(machine.path("/home/u/Kelbrin/Tovane")), kNewProgram);
    EXPECT_FALSE(fs::exists(machine.path("/dist/~")));
}

TEST_F(SetupFlow, RefusedTargetsLeaveTheDialogOpenAndNothingWritten)
{
    // Made before the snapshot, so the link itself is not a difference. It gives the distribution
    // folder a second name that comparing the texts of two paths would miss.
    fs::create_directory_symlink(machine.path("/dist"), machine.path("/link-to-dist"));
    const QString emptyText = QStringLiteral("ﾃﾞｨﾚｸﾄﾘを入力して下さい");
    const QString sameText = QStringLiteral("転送元と同じﾃﾞｨﾚｸﾄﾘにはｲﾝｽﾄｰﾙできません");
    struct Case {
        const char* name;
        // "///" must count as no folder at all and get the same message as an empty edit, not be
        // taken for the root.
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
    const auto before = machine.snapshot();
    // One dialog serves all the cases in turn, so each refusal must also leave it fit for the next
    // try.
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
        // The edit keeps what was typed, without tidying, so the user can correct it. For the
        // empty case this holds because Qt treats a null QString as equal to an empty one.
        EXPECT_EQ(dlg->InstallEdit->text(), c.typed) << c.name;
        EXPECT_TRUE(dlg->OKBtn->isEnabled()) << c.name;
    }
    EXPECT_EQ(machine.snapshot(), before);
}

TEST_F(SetupFlow, MenuFallsBackToTheUserFolderWithoutAWord)
{
    fs::create_directories(machine.path("/usr/local"));
    // A regular file in the place of a folder blocks anything below it, for root as well, which
    // permissions would not do.
    writeBytes(machine.path("/usr/local/share"), "a file where the shared folders would be");
    dlg = Install(machine, "", {true});
    ASSERT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(texts(machine.messages), (QStringList{question(dlg->InstallEdit->text()), kDone}));
    EXPECT_TRUE(fs::exists(machine.path(kUserMenuEntry)));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.local/share/applications/Kelbrin-Uninst.desktop")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.local/share/icons/hicolor/scalable/apps/kelbrin.svg")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.config/menus/applications-merged/kelbrin-口座振替.menu")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.local/share/desktop-directories/kelbrin-口座振替.directory")));
    // Only /usr/local/share was blocked, and /etc could have been written. The menu must still go
    // to the user's folders as a whole, with no half of it left in the shared ones.
    EXPECT_FALSE(fs::exists(machine.path("/etc/xdg/menus")));
}

// Kelbrin and its uninstaller stand in the sub-menu 口座振替 and nowhere
// else, in the menus of two desktops, whichever folder the menu went to.
TEST(SetupMenu, ShowsKelbrinOnceUnderItsSubMenu)
{
    // In the order the sort below produces: '-' comes before '.', so the uninstaller is first. An
    // entry that also showed up in another sub-menu would make the list longer and fail the
    // comparison.
    const std::vector<MenuPlace> once{{"口座振替", "Kelbrin-Uninst.desktop"}, {"口座振替", "Kelbrin.desktop"}};
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "the menu for every user" : "the user's own menu");
        SetupMachine m;
        if (!shared) {
            fs::create_directories(m.path("/usr/local"));
            writeBytes(m.path("/usr/local/share"), "a file where the shared folders would be");
        }
        auto d = Install(m, "", {true});
        ASSERT_EQ(d->result(), mrOk) << joined(m.messages);
        for (const char* layout : {"lxde-", "gnome-"}) {
            auto [places, problem] = MenuPlaces(m.root(), "/home/u", layout, "Kelbrin");
            ASSERT_EQ(problem, "") << layout;
            // Sorted by entry name because the order within a menu is not what is tested here.
            std::sort(places.begin(), places.end(),
                      [](const MenuPlace& a, const MenuPlace& b) { return a.entry < b.entry; });
            EXPECT_EQ(places, once) << layout;
        }
    }
}

TEST_F(SetupFlow, NoMenuFolderAtAllEndsWithNoAfterTheRecords)
{
    fs::create_directories(machine.path("/usr/local"));
    writeBytes(machine.path("/usr/local/share"), "blocked");
    fs::create_directories(machine.path("/home/u/.local"));
    writeBytes(machine.path("/home/u/.local/share"), "blocked");
    dlg = Install(machine, "", {true});
    // The result is No although the program is installed: the files and the records are written
    // before the menu and are not taken back, so the user can make the icon by hand as the message
    // asks.
    EXPECT_EQ(dlg->result(), mrNo);
    EXPECT_EQ(
        texts(machine.messages),
        (QStringList{
            question(dlg->InstallEdit->text()),
            QStringLiteral(
                "Kelbrinのプログラムグループを作成できませんでした\rグループを作成してアイコンを登録して下さい")}));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/.config/Kelbrin/win.ini")));
    EXPECT_TRUE(fs::exists(machine.path("/home/u/Tovane/Tovane")));
    // The desktop icon comes after the menu, so it is not made when the menu fails.
    EXPECT_FALSE(fs::exists(machine.path("/home/u/Desktop/Kelbrin.desktop")));
}

TEST_F(SetupFlow, TheDesktopIconFollowsAMoveEvenWhenNoNewOneIsAsked)
{
    struct Case {
        const char* name;
        bool ticked;
        bool earlierIcon; // the desktop holds the earlier installation's icon
        bool expectIcon;
    } cases[] = {
        {"box cleared, no icon before", false, false, false},
        {"box cleared, the earlier icon is moved along", false, true, true},
        {"box ticked", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string earlier = RecordOldInstallation(m);
        const std::string icon = m.path("/home/u/Desktop/Kelbrin.desktop");
        // This is the text the setup itself writes for a program in the earlier folder, so the
        // icon starts out pointing there and must afterwards point to the new one.
        if (c.earlierIcon)
            writeBytes(icon, install::DesktopEntryText(setup::ProgramEntry(earlier)));
        auto d = OpenStartDlg();
        // A click toggles the box, so it is made only when the state differs from the wanted one.
        // The box has to be set before Enter, which is why Install is not used here.
        if (d->DesktopCheckBox->isChecked() != c.ticked)
            QTest::mouseClick(d->DesktopCheckBox, Qt::LeftButton);
        EXPECT_EQ(d->DesktopCheckBox->isChecked(), c.ticked);
        TypeTarget(*d, QString::fromStdString(m.path("/opt/kelbrin")));
        m.messages.queueAnswer(true);
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_EQ(d->result(), mrOk) << joined(m.messages);
        // The entry is built from the folder with its slash, while the target was typed without
        // one.
        if (c.expectIcon)
            EXPECT_EQ(readBytes(icon), install::DesktopEntryText(setup::ProgramEntry(m.path("/opt/kelbrin/"))));
        else
            EXPECT_TRUE(namesIn(m.path("/home/u/Desktop")).empty());
    }
}

// The desktop folder is the one the user's settings name (user-dirs.dirs);
// an icon asked for that cannot be made is said with the completion.
TEST(SetupDesktop, TheIconGoesWhereTheUsersSettingsSayOrTheCompletionSaysWhyNot)
{
    struct Case {
        const char* name;
        const char* userDirs;          // nullptr: no user-dirs.dirs
        std::vector<std::string> made; // folders made under the home, replacing Desktop
        // A path ending in an extra "x" makes Kelbrin.desktop a folder that is not empty, so no
        // file can be written or renamed into its place.
        const char* blocked;           // a folder where the icon's file would go, nullptr: none
        bool ticked;
        const char* icon; // where the icon must be, under the home; nullptr: nowhere
        const char* note; // the completion's second line ("%1" the home), nullptr: none
    } cases[] = {
        {"the usual desktop", nullptr, {"Desktop"}, nullptr, true, "/Desktop/Kelbrin.desktop", nullptr},
        {"the desktop the settings name",
         "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
         {"デスクトップ", "Desktop"},
         nullptr,
         true,
         "/デスクトップ/Kelbrin.desktop",
         nullptr},
        {"no desktop folder",
         nullptr,
         {},
         nullptr,
         true,
         nullptr,
         "ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞ %1/Desktop がないため、ｱｲｺﾝはつくりませんでした"},
        {"the named desktop is not there",
         "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n",
         {"Desktop"},
         nullptr,
         true,
         nullptr,
         "ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞ %1/デスクトップ がないため、ｱｲｺﾝはつくりませんでした"},
        {"the settings switch the desktop off",
         "XDG_DESKTOP_DIR=\"$HOME/\"\n",
         {"Desktop"},
         nullptr,
         true,
         nullptr,
         "ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞがないため、ｱｲｺﾝはつくりませんでした"},
        {"the icon cannot be written",
         nullptr,
         {"Desktop"},
         "Desktop/Kelbrin.desktop/x",
         true,
         nullptr,
         "ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞ %1/Desktop にｱｲｺﾝをつくれませんでした"},
        {"no desktop folder and no icon asked for", nullptr, {}, nullptr, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string home = m.path("/home/u");
        // The machine comes with a Desktop folder; it is removed so that the case's own list alone
        // decides which folders exist.
        fs::remove_all(home + "/Desktop");
        for (const std::string& f : c.made)
            fs::create_directories(home + "/" + f);
        if (c.blocked)
            fs::create_directories(home + "/" + c.blocked);
        if (c.userDirs) {
            fs::create_directories(home + "/.config");
            writeBytes(home + "/.config/user-dirs.dirs", c.userDirs);
        }
        auto d = OpenStartDlg();
        if (d->DesktopCheckBox->isChecked() != c.ticked)
            QTest::mouseClick(d->DesktopCheckBox, Qt::LeftButton);
        m.messages.queueAnswer(true);
        QTest::keyClick(focused(), Qt::Key_Return);
        ASSERT_EQ(d->result(), mrOk) << joined(m.messages);
        // A missing icon does not make the installation fail: the reason is added to the
        // completion as a second line, and the box is still an information. Notes without "%1"
        // stay as they are.
        const QString done =
            c.note ? kDone + QLatin1Char('\r') + QString::fromUtf8(c.note).arg(QString::fromStdString(home)) : kDone;
        EXPECT_EQ(m.messages.last().text, done);
        EXPECT_EQ(m.messages.last().kind, MessageKind::Information);
        if (c.icon) {
            EXPECT_EQ(readBytes(home + c.icon),
                      install::DesktopEntryText(setup::ProgramEntry(m.path("/home/u/Tovane/"))));
        }
        for (const char* place : {"/Desktop/Kelbrin.desktop", "/デスクトップ/Kelbrin.desktop"}) {
            if (!c.icon || std::string(c.icon) != place) {
                // Asks for a regular file and not for mere existence, because in the blocked case
                // a folder of that name stands there. The loop also checks that a renamed desktop
                // gets the icon instead of /Desktop and not in addition to it.
                EXPECT_FALSE(fs::is_regular_file(home + place)) << place;
            }
        }
    }
}

TEST_F(SetupFlow, LauncherEntriesAreCompleteAndValid)
{
    ASSERT_TRUE(haveTool("desktop-file-validate")) << "desktop-file-validate is needed (Debian desktop-file-utils)";
    // The space and the percent sign are the point of this folder. In Exec a single % would begin
    // a field code, so it must be doubled; Path is a plain value and keeps the single one.
    const std::string typed = machine.path("/opt/My 100% Apps/Kelbrin");
    dlg = Install(machine, typed, {true});
    ASSERT_EQ(dlg->result(), mrOk) << joined(machine.messages);
    const std::string entry = machine.path(kMenuEntry);
    // The whole text is compared, so a key added, dropped or moved in the launcher has to be
    // changed here as well.
    EXPECT_EQ(readBytes(entry), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Kelbrin\n"
                                "Comment=口座振替の請求データを作り、銀行の結果を読みます\n"
                                "Icon=kelbrin\n"
                                "Exec=\"" +
                                    machine.path("/opt/My 100%% Apps/Kelbrin/Tovane") +
                                    "\"\n"
                                    "Path=" +
                                    typed +
                                    "/\n"
                                    "Terminal=false\n"
                                    "StartupWMClass=Kelbrin\n");
    // The sub-menu's .directory file goes through the same check as the launchers. The paths are
    // quoted for the shell because of the machine's folder names.
    for (const std::string& file : {entry, machine.path("/usr/local/share/applications/Kelbrin-Uninst.desktop"),
                                    machine.path("/home/u/Desktop/Kelbrin.desktop"),
                                    machine.path("/usr/local/share/desktop-directories/kelbrin-口座振替.directory")})
        EXPECT_EQ(runShell("desktop-file-validate " + shellQuote(file)), 0) << file;
}

TEST_F(SetupFlow, ARecordThatCannotBeWrittenKeepsTheEarlierInstallation)
{
    const std::string earlier = RecordOldInstallation(machine, "/srv/old/");
    // The uninstall record cannot be written: a folder stands where it goes.
    fs::create_directories(machine.path("/home/u/.config/Kelbrin/uninstall.ini"));
    dlg = Install(machine, machine.path("/opt/kelbrin"), {true});
    EXPECT_EQ(dlg->result(), mrNo);
    EXPECT_EQ(machine.messages.last().text, QStringLiteral("Kelbrinのｲﾝｽﾄｰﾙ先を記録できませんでした"));
    EXPECT_EQ(machine.messages.last().kind, MessageKind::Error);
    // The earlier files are deleted only after the records are written, so a failure here leaves
    // that installation complete and usable.
    EXPECT_EQ(readBytes(earlier + "Tovane"), "old program");
    EXPECT_EQ(readBytes(earlier + "Custom.dat"), "old customers");
    EXPECT_FALSE(fs::exists(machine.path("/opt/kelbrin"))) << "the target is taken back";
    // The menu is made after the records, so there must be no launcher pointing to a target that
    // was taken back.
    EXPECT_FALSE(fs::exists(machine.path("/usr/local/share/applications")));
}
