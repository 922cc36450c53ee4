#include "installer/setup.h"

#include "installer/setupform.h"
#include "installer/setupservices.h"
#include "installer/startdlg.h"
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
    QApplication::setApplicationName(setup::ApplicationTitle());
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 10));
    Messages::setDefaultCaption(setup::ApplicationTitle());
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
