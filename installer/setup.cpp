#include "installer/setup.h"

#include "installer/setupform.h"
#include "installer/setupservices.h"
#include "installer/startdlg.h"
#include "installer/uninstall.h"
#include "installer/welcomedlg.h"
#include "platform/messages.h"
#include "platform/qttranslation.h"

#include <QApplication>
#include <QFont>

namespace kelbrin {

int RunSetup(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtTranslation(app); // the folder chooser and its questions in the user's language
    const bool uninstall = RunsAsUninstaller(argc, argv);
    const QString title = uninstall ? setup::UninstallerTitle() : setup::ApplicationTitle();
    QApplication::setApplicationName(title);
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));
    Messages::setDefaultCaption(title);
    return SetupMain(uninstall);
}

int SetupMain(bool uninstall)
{
    setup::OneSetupAtATime one;
    if (one.refused()) {
        Messages::error(nullptr,
                        QStringLiteral("Kelbrinのｲﾝｽﾄｰﾗが既に実行中です\r先に起動したｲﾝｽﾄｰﾗを終了してください"),
                        QStringLiteral("ｴﾗｰ"));
        return 1;
    }
    if (uninstall)
        UninstallKelbrin();
    else
        ShowSetupWindows();
    return 0;
}

void ShowSetupWindows()
{
    TSetupForm backdrop;
    TStartDlg start(&backdrop); // reads the recorded installation now
    TWelcomeDlg welcome(&backdrop);
    backdrop.show();
    if (welcome.exec() == mrOk)
        start.exec();
}

} // namespace kelbrin
