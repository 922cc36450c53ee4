// The setup's windows: the welcome dialog's keys, the directory chooser
// reached through "参照", and screenshots of the backdrop with the welcome
// dialog and of the directory dialogs.
#include "installer/selectdirdlg.h"
#include "installer/setup.h"
#include "installer/setupform.h"
#include "installer/welcomedlg.h"
#include "setupfixture.h"
#include "tests/support/modalscript.h"

#include "controls/labelex.h"

#include <QComboBox>
#include <QDir>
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
    return std::make_unique<ModalScript>([drive, &ran](QWidget* w) {
        auto* chooser = qobject_cast<TSelectDirDlg*>(w);
        ASSERT_NE(chooser, nullptr) << "opened " << w->objectName().toStdString();
        ran = true;
        drive(*chooser);
    });
}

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
        {"a missing start opens at the current folder", QString::fromStdString(machine.path("/nowhere")),
         QDir::currentPath(), QString(), Qt::Key_Return, QDir::currentPath()},
    };
    for (const Case& c : cases) {
        auto dlg = OpenStartDlg();
        TypeTarget(*dlg, c.start);
        bool ran = false;
        auto script = WhenChooserOpens(
            [&](TSelectDirDlg& chooser) {
                EXPECT_EQ(chooser.DirectoryEdit->text(), c.expectShown) << c.name;
                EXPECT_FALSE(chooser.FileListView->isEnabled()) << c.name;
                EXPECT_EQ(focused(), chooser.DirectoryEdit) << c.name;
                if (!c.typed.isEmpty()) {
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
    QPixmap shot = backdrop.grab();
    {
        QPainter p(&shot);
        const QPixmap dialog = welcome.grab();
        p.drawPixmap((shot.width() - dialog.width()) / 2, (shot.height() - dialog.height()) / 2, dialog);
    }
    EXPECT_EQ(backdrop.TitleLabel->text(), QStringLiteral("Kelbrin\u3000セットアップ"));
    EXPECT_EQ(backdrop.TitleLabel->geometry(), QRect(0, 0, 1024, 145));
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
    explicit DialogScript(std::vector<Qt::Key> keys) : keys_(std::move(keys))
    {
        poll_.setInterval(0);
        connect(&poll_, &QTimer::timeout, this, [this] { step(); });
        poll_.start();
    }
    std::vector<QString> seen;
    bool backdropBehind = true;

private:
    void step()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == last_ || keys_.empty())
            return;
        last_ = dialog;
        seen.push_back(dialog->objectName());
        auto* backdrop = qobject_cast<TSetupForm*>(dialog->parentWidget());
        backdropBehind = backdropBehind && backdrop && backdrop->isVisible() &&
                         (backdrop->windowState() & Qt::WindowMaximized);
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        const Qt::Key key = keys_.front();
        keys_.erase(keys_.begin());
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    std::vector<Qt::Key> keys_;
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
        {"次へ, then 中止", {Qt::Key_Return, Qt::Key_Escape},
         {QStringLiteral("WelcomeDlg"), QStringLiteral("StartDlg")}, false},
        {"次へ, then ｲﾝｽﾄｰﾙ", {Qt::Key_Return, Qt::Key_Return},
         {QStringLiteral("WelcomeDlg"), QStringLiteral("StartDlg")}, true},
    };
    for (const Case& c : cases) {
        SetupMachine m;
        m.messages.queueAnswer(true);
        DialogScript script(c.keys);
        ShowSetupWindows();
        EXPECT_EQ(script.seen, c.seen) << c.name;
        EXPECT_TRUE(script.backdropBehind) << c.name;
        EXPECT_EQ(fs::exists(m.path("/home/u/Tovane/Tovane")), c.installed) << c.name;
        EXPECT_EQ(fs::exists(m.path("/home/u/.config/Kelbrin/win.ini")), c.installed) << c.name;
        EXPECT_EQ(m.messages.count(), c.installed ? 2u : 0u) << c.name;
    }
}
