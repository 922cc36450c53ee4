// The uninstaller over an installation the setup made on the test machine:
// what it removes, what it keeps, when it refuses; screenshots of its
// question and of the menu entries with the program's icon.
#include "installer/setup.h"
#include "installer/uninstall.h"
#include "modalscript.h"
#include "setupfixture.h"

#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>

using namespace kelbrin;
using namespace kelbrin::test;
namespace fs = std::filesystem;

namespace {

// The middle line of the uninstaller's first question, which is compared line by line.
const QString kContinue = QStringLiteral("ﾌﾟﾛｸﾞﾗﾑとﾒﾆｭｰ、ﾃﾞｽｸﾄｯﾌﾟのｱｲｺﾝを削除します");

QString screenshotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Installs Kelbrin into /home/u/Tovane through the directory dialog and
// gives it data of the user's.
std::string InstallWithData(SetupMachine& m)
{
    {
        auto d = OpenStartDlg();
        // Queued before the key is sent, because Enter starts the installation and its
        // confirmation needs the answer at once.
        m.messages.queueAnswer(true);
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(d->result(), mrOk);
    }
    // The trailing slash lets file names be appended directly. The uninstaller's messages are
    // expected to show the folder in this form too.
    const std::string dir = m.path("/home/u/Tovane/");
    writeBytes(dir + "Custom.dat", "customers");
    writeBytes(dir + "Tovane.ini", "[OPTION]\r\nKana=1\r\n");
    // Drops the messages of the installation, so that the callers count from zero.
    m.messages.clear();
    return dir;
}

// Every file of the installation outside its folder.
std::vector<std::string> launcherFiles(SetupMachine& m)
{
    // The paths are returned as listed, without the test machine's root, which keeps failure
    // output short. A complete installation yields all seven; the last one is a folder.
    std::vector<std::string> found;
    for (const char* p :
         {"/usr/local/share/applications/Kelbrin.desktop", "/usr/local/share/applications/Kelbrin-Uninst.desktop",
          "/usr/local/share/icons/hicolor/scalable/apps/kelbrin.svg",
          "/usr/local/share/desktop-directories/kelbrin-口座振替.directory",
          "/etc/xdg/menus/applications-merged/kelbrin-口座振替.menu", "/home/u/Desktop/Kelbrin.desktop",
          "/home/u/.config/Kelbrin"})
        if (fs::exists(m.path(p)))
            found.push_back(p);
    return found;
}

} // namespace

TEST(Uninstaller, StartedAsUninstOrWithTheOption)
{
    // Either the option or the executable's name is enough. The name must match in full: Uninst
    // counts, Uninst.sh does not.
    struct Case {
        const char* exe;
        std::vector<const char*> args;
        bool uninstall;
    } cases[] = {
        {"/dist/Setup", {"Setup"}, false},
        {"/dist/Setup", {"Setup", "--uninstall"}, true},
        {"/home/u/Tovane/Uninst", {"Uninst"}, true},
        {"/home/u/Tovane/Uninst.sh", {"Uninst.sh"}, false},
    };
    for (const Case& c : cases) {
        ExecutablePathGuard exe(c.exe);
        // Built afresh for each case because the function takes char** like main(). No null
        // pointer ends the array, so the count passed along is what bounds it.
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(RunsAsUninstaller(int(argv.size()), argv.data()), c.uninstall) << c.exe << " " << c.args.size();
    }
}

TEST(Uninstaller, RemovesKelbrinAndKeepsOrRemovesTheData)
{
    struct Case {
        const char* name;
        std::initializer_list<bool> answers; // continue, keep the data
        std::vector<std::string> left;       // in the folder afterwards
        QString done;
    } cases[] = {
        {"data kept (the default)",
         {true, true},
         {"BankCode.dat", "Custom.dat", "Holiday.dat", "Tovane.ini", "Tovane.lck"},
         QString()},
        {"data removed too", {true, false}, {}, QStringLiteral("Kelbrinをｱﾝｲﾝｽﾄｰﾙしました")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string dir = InstallWithData(m);
        // Makes sure that everything was there to begin with. Without this, the check at the end
        // that nothing is left could pass after an incomplete installation.
        ASSERT_EQ(launcherFiles(m).size(), 7u);
        ExecutablePathGuard uninst(dir + "Uninst");
        // The answers are used in the order of the questions: first whether to continue, then
        // whether to keep the data.
        m.messages.queueAnswers(c.answers);
        EXPECT_EQ(SetupMain(true), 0);

        // Two questions and the closing message. This is an ASSERT because the lines below index
        // into the list.
        ASSERT_EQ(m.messages.count(), 3u) << joined(m.messages);
        EXPECT_EQ(m.messages.shown()[0].lines(),
                  (QStringList{QString::fromStdString("Kelbrinを" + dir + "からｱﾝｲﾝｽﾄｰﾙします"), kContinue,
                               QStringLiteral("このまま続けてもいいですか？")}));
        EXPECT_EQ(m.messages.shown()[1].kind, MessageKind::Question);
        EXPECT_EQ(m.messages.shown()[1].lines()[1], QString::fromStdString("はい: " + dir + "にそのまま残します"));
        // The text for kept data names the folder, whose path is known only once the machine
        // exists, so it is put together here and not in the table.
        const QString done =
            c.done.isEmpty()
                ? QString::fromStdString("Kelbrinをｱﾝｲﾝｽﾄｰﾙしました\rﾃﾞｰﾀﾌｧｲﾙは" + dir + "に残してあります")
                : c.done;
        EXPECT_EQ(m.messages.last().text, done);
        EXPECT_EQ(m.messages.last().kind, MessageKind::Information);

        EXPECT_EQ(namesIn(dir), c.left);
        // The folder goes only when nothing is left in it. With the data kept it has to stay.
        EXPECT_EQ(fs::exists(dir), !c.left.empty());
        if (!c.left.empty()) {
            EXPECT_EQ(readBytes(dir + "Custom.dat"), "customers");
        }
        // The streamed part is evaluated only when the check fails, that is when the list has an
        // entry, so front() is never called on an empty list.
        EXPECT_TRUE(launcherFiles(m).empty()) << launcherFiles(m).front();
    }
}

TEST(Uninstaller, RefusesOrStopsWithoutChangingAnything)
{
    struct Case {
        const char* name;
        bool running;
        std::initializer_list<bool> answers;
        QString text; // the last message
    } cases[] = {
        {"Kelbrin runs", true, {}, QStringLiteral("Kelbrinが実行中です。終了してからアンインストールしてください")},
        {"the user declines", false, {false}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        const std::string dir = InstallWithData(m);
        ExecutablePathGuard uninst(dir + "Uninst");
        // Optional so that the lock is taken only in the case where Kelbrin runs. Declared out
        // here, it is held until the snapshots have been compared.
        std::optional<LockHolder> kelbrin;
        if (c.running)
            kelbrin.emplace(dir);
        // Taken after the lock, so that whatever the lock holder itself puts on the disk is in
        // both snapshots.
        const auto before = m.snapshot();
        m.messages.queueAnswers(c.answers);
        EXPECT_EQ(SetupMain(true), 0);
        // One message in either case: the refusal when Kelbrin runs, or the first question when
        // the user declines. For the latter only the number is checked, not the text.
        ASSERT_EQ(m.messages.count(), 1u);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(m.messages.last().text, c.text);
        }
        EXPECT_EQ(m.snapshot(), before);
    }
}

TEST(Uninstaller, NothingInstalledSaysSo)
{
    SetupMachine m;
    const auto before = m.snapshot();
    // Called directly, not through SetupMain(), with no answer queued, since a plain notice is
    // expected and no question.
    UninstallKelbrin();
    ASSERT_EQ(m.messages.count(), 1u);
    EXPECT_EQ(m.messages.last().text, QStringLiteral("Kelbrinはｲﾝｽﾄｰﾙされていません"));
    EXPECT_EQ(m.snapshot(), before);
}

namespace {

// Shows each box for real, saves a screenshot of it and answers it with
// Enter on the focused button (the default: はい, OK).
class ScreenshotMessages : public MessageService {
public:
    // Takes the place of the current message service for as long as the object lives; the
    // destructor puts the earlier one back. In the test below it is declared after the machine and
    // so is destroyed before it.
    explicit ScreenshotMessages(std::vector<QString> names) : names_(std::move(names))
    {
        previous_ = InstallMessageService(this);
    }
    ~ScreenshotMessages() override { InstallMessageService(previous_); }

    std::vector<QString> texts;

    bool show(QWidget* parent, MessageKind kind, const QString& caption, const QString& text) override
    {
        texts.push_back(text);
        // The text has already been added, so the first box has size 1 and takes names_[0]. A box
        // beyond the list gets no screenshot but is still answered.
        const QString name = texts.size() <= names_.size() ? names_[texts.size() - 1] : QString();
        // Set up before the real box is shown, since that call returns only once the box has been
        // answered.
        kelbrin::testing::ModalScript answer([name](QWidget* box) {
            // EXPECT and not ASSERT, so that Enter is sent even to an unexpected window and the
            // test does not hang on it.
            EXPECT_TRUE(qobject_cast<QMessageBox*>(box));
            if (!name.isEmpty()) {
                EXPECT_TRUE(box->grab().save(screenshotPath(name))) << name.toStdString();
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        return real_.show(parent, kind, caption, text);
    }

private:
    std::vector<QString> names_;
    QtMessageService real_;
    MessageService* previous_ = nullptr;
};

} // namespace

TEST(UninstallerScreenshots, TheQuestionsAndTheMenuWithItsIcon)
{
    SetupMachine m;
    const std::string dir = InstallWithData(m);

    // The icon as the menu shows it, from the file installed into the theme.
    const QString svg = QString::fromStdString(m.path("/usr/local/share/icons/hicolor/scalable/apps/kelbrin.svg"));
    QImageReader reader(svg);
    ASSERT_TRUE(reader.canRead()) << "the SVG image plugin is needed (Debian libqt6svg6): "
                                  << reader.errorString().toStdString();
    // Set before read(), so that the SVG is drawn at 128 pixels and not enlarged afterwards from a
    // smaller picture.
    reader.setScaledSize(QSize(128, 128));
    const QImage big = reader.read();
    ASSERT_FALSE(big.isNull());
    EXPECT_TRUE(big.save(screenshotPath(QStringLiteral("kelbrin_icon.png"))));
    // A second reader on the same file, because the first has already read its image.
    QImageReader small(svg);
    small.setScaledSize(QSize(32, 32));
    const QImage icon = small.read();
    QImage menu(360, 130, QImage::Format_ARGB32);
    menu.fill(QColor(0xf6, 0xf5, 0xf4));
    {
        QPainter p(&menu);
        p.setFont(QFont(QStringLiteral("IPAGothic"), 11));
        p.drawImage(10, 8, icon);
        p.drawText(52, 30, QStringLiteral("口座振替  ▸"));
        // The highlighted row is 40 pixels high from y = 48. The 32 pixel icon drawn at y = 52
        // leaves 4 pixels above and below.
        p.fillRect(0, 48, 360, 40, QColor(0xd0, 0xe2, 0xf5));
        p.drawImage(28, 52, icon);
        p.drawText(70, 74, QStringLiteral("Kelbrin"));
        p.drawImage(28, 92, icon);
        p.drawText(70, 114, QStringLiteral("Kelbrinのアンインストール"));
    }
    EXPECT_TRUE(menu.save(screenshotPath(QStringLiteral("menu_entries.png"))));

    ExecutablePathGuard uninst(dir + "Uninst");
    // The names follow the order in which the boxes appear: the question, the choice about the
    // data, the closing message.
    ScreenshotMessages boxes({QStringLiteral("uninstall_question.png"), QStringLiteral("uninstall_keep_data.png"),
                              QStringLiteral("uninstall_done.png")});
    UninstallKelbrin();
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(readBytes(dir + "Custom.dat"), "customers") << "Enter on the question keeps the data";
    // The program is gone while the data beside it remains, which shows that Enter also agreed to
    // the first question.
    EXPECT_FALSE(fs::exists(dir + "Tovane"));
}
