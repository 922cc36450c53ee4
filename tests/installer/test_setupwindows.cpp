// The setup's windows: the welcome dialog's keys, the directory chooser
// reached through "参照", one setup at a time, and screenshots of the
// backdrop with the welcome dialog and of the directory dialogs.
#include "installer/core/fileops.h"
#include "installer/selectdirdlg.h"
#include "installer/setup.h"
#include "installer/setupform.h"
#include "installer/welcomedlg.h"
#include "setupfixture.h"
#include "tests/support/modalscript.h"

#include "controls/labelex.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QListView>
#include <QPainter>
#include <QTimer>
#include <QTreeView>

using namespace kelbrin;
using namespace kelbrin::test;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

// Runs `drive` on the chooser once it is open and active (it is modal: the
// click that opens it returns only when it closes). The chooser must open,
// and close within the wait limit.
std::unique_ptr<ModalScript> WhenChooserOpens(std::function<void(TSelectDirDlg&)> drive, bool& ran)
{
    // `drive` is copied into the script, but `ran` is held by reference, so the caller's flag must
    // outlive the script. The assertion leaves only this lambda: with the wrong window, `ran`
    // stays false and the caller's own check on it fails too.
    return std::make_unique<ModalScript>([drive, &ran](QWidget* w) {
        auto* chooser = qobject_cast<TSelectDirDlg*>(w);
        ASSERT_NE(chooser, nullptr) << "opened " << w->objectName().toStdString();
        ran = true;
        drive(*chooser);
    });
}

// Returns void because ASSERT_TRUE needs it. A failed save ends this helper alone, and the test
// that called it goes on.
void saveScreenshot(const QPixmap& pixmap, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    ASSERT_TRUE(pixmap.save(dir + QLatin1Char('/') + name)) << name.toStdString();
}

} // namespace

TEST(WelcomeDlg, NextHasTheFocusAndEnterOrEscCloseIt)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
    } cases[] = {
        {"Enter on 次へ", Qt::Key_Return, mrOk},
        {"Esc", Qt::Key_Escape, mrCancel},
    };
    for (const Case& c : cases) {
        TWelcomeDlg dlg;
        int result = -1;
        {
            // The script has to exist before exec(), which runs its own event loop and returns
            // only when the dialog has closed. A key sent from after that call would come too
            // late.
            ModalScript script([&](QWidget* w) {
                EXPECT_EQ(w, &dlg) << c.name;
                EXPECT_EQ(focused(), dlg.OKBtn) << c.name;
                QTest::keyClick(focused(), c.key);
            });
            result = dlg.exec();
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ようこそ"));
    }
}

TEST(SelectDirDlg, ReferenceSetsTheEditOnOkOnly)
{
    SetupMachine machine;
    fs::create_directories(machine.path("/opt/apps"));
    // Only named here, never created. All the cases share one machine, so the check after the loop
    // covers each of them.
    const QString newFolder = QString::fromStdString(machine.path("/opt/apps/新しいフォルダ"));
    struct Case {
        const char* name;
        QString start;       // in InstallEdit before "参照"
        QString expectShown; // the chooser's folder name when it opens
        QString typed;       // typed into the chooser ("" types nothing)
        Qt::Key key;         // how the chooser is left
        QString result;      // InstallEdit afterwards
    } cases[] = {
        {"an existing folder, a new name typed, OK", QString::fromStdString(machine.path("/opt/apps")),
         QString::fromStdString(machine.path("/opt/apps")), newFolder, Qt::Key_Return, newFolder},
        {"typed then cancelled", QString::fromStdString(machine.path("/opt/apps")),
         QString::fromStdString(machine.path("/opt/apps")), newFolder, Qt::Key_Escape,
         QString::fromStdString(machine.path("/opt/apps"))},
        {"a folder not made yet stays named", QString::fromStdString(machine.path("/opt/apps/new/deeper")),
         QString::fromStdString(machine.path("/opt/apps/new/deeper")), QString(), Qt::Key_Return,
         QString::fromStdString(machine.path("/opt/apps/new/deeper"))},
        {"the home folder as ~", QStringLiteral("~/Tovane"), QString::fromStdString(machine.path("/home/u/Tovane")),
         QString(), Qt::Key_Return, QString::fromStdString(machine.path("/home/u/Tovane"))},
    };
    // A case left with Enter expects the chooser's text in InstallEdit, one left with Esc expects
    // the starting text. In the last row nothing is typed, yet "~/Tovane" must come back as the
    // full path under /home/u, since that is what the chooser showed.
    for (const Case& c : cases) {
        auto dlg = OpenStartDlg();
        TypeTarget(*dlg, c.start);
        bool ran = false;
        auto script = WhenChooserOpens(
            [&](TSelectDirDlg& chooser) {
                EXPECT_EQ(chooser.DirectoryEdit->text(), c.expectShown) << c.name;
                // The tree stands at the nearest folder that exists.
                auto* model = qobject_cast<QFileSystemModel*>(chooser.DirectoryTreeView->model());
                ASSERT_TRUE(model);
                // The edit and the tree may name different folders. For /opt/apps/new/deeper the
                // test has made only /opt/apps, so the tree is expected there while the edit keeps
                // the whole path.
                const std::string nearest = install::NearestExistingFolder(c.expectShown.toStdString());
                EXPECT_EQ(model->filePath(chooser.DirectoryTreeView->currentIndex()).toStdString(), nearest) << c.name;
                EXPECT_FALSE(chooser.FileListView->isEnabled()) << c.name;
                EXPECT_EQ(focused(), chooser.DirectoryEdit) << c.name;
                if (!c.typed.isEmpty()) {
                    // Ctrl+A selects the path already in the edit, so the typed one replaces it
                    // instead of being inserted into it.
                    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                    kelbrin::testing::typeText(focused(), c.typed);
                }
                QTest::keyClick(focused(), c.key);
            },
            ran);
        QTest::mouseClick(dlg->ReferenceBitBtn, Qt::LeftButton);
        script.reset();
        EXPECT_TRUE(ran) << c.name;
        EXPECT_EQ(dlg->InstallEdit->text(), c.result) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name;
        // Naming a folder that does not exist yet must not raise a message at this stage.
        EXPECT_EQ(machine.messages.count(), 0u) << c.name;
    }
    EXPECT_FALSE(fs::exists(newFolder.toStdString())) << "the chooser creates no folder";
}

TEST(SetupScreenshots, BackdropWithWelcomeAndTheDirectoryDialogs)
{
    SetupMachine machine;
    TSetupForm backdrop;
    backdrop.resize(1024, 768);
    TWelcomeDlg welcome;
    // grab() renders a window that was never shown, so neither the backdrop nor the dialogs need
    // show() or an event loop here.
    QPixmap shot = backdrop.grab();
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // pixmap is saved.
        QPainter p(&shot);
        const QPixmap dialog = welcome.grab();
        // Centres the dialog by halving the space left over: one 400 pixels wide on the 1024 wide
        // backdrop would start at x = 312.
        p.drawPixmap((shot.width() - dialog.width()) / 2, (shot.height() - dialog.height()) / 2, dialog);
    }
    EXPECT_EQ(backdrop.TitleLabel->text(), QStringLiteral("Kelbrin\u3000セットアップ"));
    EXPECT_EQ(backdrop.TitleLabel->geometry(), QRect(0, 0, 1024, 145));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. The +1 therefore
    // asks that the two labels touch without a gap, and 767 below is the last row of a form 768
    // high.
    EXPECT_EQ(backdrop.NoticeLabel1->geometry().bottom() + 1, backdrop.NoticeLabel2->geometry().top());
    EXPECT_EQ(backdrop.BottomLabel->geometry().bottom(), 767);
    saveScreenshot(shot, QStringLiteral("setup_welcome.png"));

    TStartDlg start;
    saveScreenshot(start.grab(), QStringLiteral("setup_startdlg.png"));
    TSelectDirDlg chooser(QString::fromStdString(machine.path("/home/u")));
    saveScreenshot(chooser.grab(), QStringLiteral("setup_selectdir.png"));
}

namespace {

// Answers each dialog of the setup as it opens with the next key, sent to
// the widget that has the focus; records the dialogs in the order they came
// and whether the backdrop stood behind them.
class DialogScript : public QObject {
public:
    // An interval of 0 fires whenever the event loop is idle, including the nested loop of a modal
    // dialog. The script can thus be made before the setup starts and still meet each dialog as it
    // opens.
    explicit DialogScript(std::vector<Qt::Key> keys) : keys_(std::move(keys))
    {
        poll_.setInterval(0);
        connect(&poll_, &QTimer::timeout, this, [this] { step(); });
        poll_.start();
    }
    std::vector<QString> seen;
    // Once false it stays false. It also stays true when no dialog came at all, so it means
    // something only together with `seen`.
    bool backdropBehind = true;

private:
    void step()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        // The timer keeps firing while a dialog waits, so the one already handled is skipped. Once
        // the keys run out, later dialogs are no longer recorded either.
        if (!dialog || dialog == last_ || keys_.empty())
            return;
        // Set before the wait below, which runs the event loop and can let the timer call step()
        // again. The nested call then finds the same dialog and returns without using up a key.
        last_ = dialog;
        seen.push_back(dialog->objectName());
        auto* backdrop = qobject_cast<TSetupForm*>(dialog->parentWidget());
        backdropBehind =
            backdropBehind && backdrop && backdrop->isVisible() && (backdrop->windowState() & Qt::WindowMaximized);
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        const Qt::Key key = keys_.front();
        // The key is taken off the list before it is sent. With Return, Escape the first key may
        // open the next dialog while keyClick() is still running, and step() must then find Escape
        // at the front.
        keys_.erase(keys_.begin());
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    std::vector<Qt::Key> keys_;
    // Only compared, never dereferenced, so it may outlive the dialog it points to.
    QWidget* last_ = nullptr;
    QTimer poll_;
};

} // namespace

TEST(SetupWindows, WelcomeThenDirectoryDialogOverTheBackdrop)
{
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        std::vector<QString> seen;
        bool installed;
    } cases[] = {
        {"中止 on the welcome dialog", {Qt::Key_Escape}, {QStringLiteral("WelcomeDlg")}, false},
        {"次へ, then 中止",
         {Qt::Key_Return, Qt::Key_Escape},
         {QStringLiteral("WelcomeDlg"), QStringLiteral("StartDlg")},
         false},
        {"次へ, then ｲﾝｽﾄｰﾙ",
         {Qt::Key_Return, Qt::Key_Return},
         {QStringLiteral("WelcomeDlg"), QStringLiteral("StartDlg")},
         true},
    };
    for (const Case& c : cases) {
        // A new machine for each case, so that files installed by one cannot satisfy or spoil the
        // checks of the next.
        SetupMachine m;
        if (c.installed)
            m.messages.queueAnswer(true); // the confirmation
        DialogScript script(c.keys);
        ShowSetupWindows();
        EXPECT_EQ(script.seen, c.seen) << c.name;
        EXPECT_TRUE(script.backdropBehind) << c.name;
        EXPECT_EQ(fs::exists(m.path("/home/u/Tovane/Tovane")), c.installed) << c.name;
        EXPECT_EQ(fs::exists(m.path("/home/u/.config/Kelbrin/win.ini")), c.installed) << c.name;
        // A finished installation shows two messages, the confirmation answered above and one
        // more. Cancelling shows none.
        EXPECT_EQ(m.messages.count(), c.installed ? 2u : 0u) << c.name;
    }
}

TEST(SetupWindows, ASecondSetupSaysSoAndEnds)
{
    SetupMachine m;
    fs::create_directories(m.path("/home/u/.config/Kelbrin"));
    {
        LockHolder first(m.path("/home/u/.config/Kelbrin"));
        // The key is there although no dialog is expected: with an empty list step() would return
        // before recording anything, and `seen` would be empty whatever opened.
        DialogScript script({Qt::Key_Escape});
        EXPECT_EQ(SetupMain(false), 1);
        EXPECT_TRUE(script.seen.empty()) << "no window of the setup opened";
        ASSERT_EQ(m.messages.count(), 1u);
        EXPECT_EQ(m.messages.last().kind, MessageKind::Error);
        EXPECT_EQ(m.messages.last().text,
                  QStringLiteral("Kelbrinのｲﾝｽﾄｰﾗが既に実行中です\r先に起動したｲﾝｽﾄｰﾗを終了してください"));
        EXPECT_EQ(SetupMain(true), 1) << "nor an uninstaller";
    }
    // Once the first has ended, a setup runs; cancelled, it leaves no lock
    // file behind in a folder without records.
    m.messages.clear();
    DialogScript script({Qt::Key_Escape});
    // A cancelled setup returns 0, whereas the one refused because of the lock returned 1.
    EXPECT_EQ(SetupMain(false), 0);
    EXPECT_EQ(script.seen, std::vector<QString>{QStringLiteral("WelcomeDlg")});
    // The folder itself must be gone, even though this test created it and not the setup.
    EXPECT_FALSE(fs::exists(m.path("/home/u/.config/Kelbrin")));
}
