#include "app/application.h"
#include "foundation/datafile.h"

#include "app/datafolder.h"
#include "app/deferrediconstyle.h"
#include "app/mainform.h"
#include "bank/bankcodeform.h"
#include "controls/buttons.h"
#include "controls/strcolgridview.h"
#include "foundation/errors.h"
#include "masters/groupform.h"
#include "platform/instancelock.h"
#include "platform/messages.h"
#include "platform/qttranslation.h"
#include "workspace/inputform.h"

#include <QFileInfo>
#include <QFont>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace kelbrin {

TovaneApplication::TovaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kelbrin"));
    setDesktopFileName(QString::fromLatin1(kSetupEntryId));
    setFont(QFont(QStringLiteral("IPAGothic"), 10));
    setStyle(new TDeferredIconStyle); // the application owns it
    setQuitOnLastWindowClosed(false);
}

bool TovaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowApplicationError(e);
    }
    return false;
}

void ShowApplicationError(const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    Messages::error(nullptr, text.isEmpty() ? QStringLiteral("エラーが発生しました。") : text);
}

ProgramWindows::ProgramWindows() = default;

ProgramWindows::~ProgramWindows()
{
    // The end of the program: the assistant writes its place, the main window
    // puts the keyboard back and writes its options, the bank code table is
    // written when it changed, then the windows go.
    // Nothing stops the closing: what could not be written is lost, and the
    // user is told once.
    QStringList failures;
    auto run = [&failures](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            if (!failures.contains(text))
                failures << text;
        }
    };
    if (input)
        run([this] { input->FormDestroy(); });
    if (main)
        run([this] { main->FormDestroy(); });
    if (bank)
        run([this] { bank->FormDestroy(); });
    run([this] { input.reset(); });
    run([this] { bank.reset(); });
    run([this] { group.reset(); });
    run([this] { main.reset(); });
    if (!failures.isEmpty())
        Messages::error(nullptr, failures.join(QLatin1Char('\r')));
    if (access == DataAccess::ReadOnly)
        SetDataFolderReadOnly(false);
}

namespace {

template <class F>
auto createShowingErrors(F&& create) -> decltype(create())
{
    try {
        return create();
    } catch (const std::exception& e) {
        ShowApplicationError(e);
        return nullptr;
    }
}

} // namespace

std::optional<DataAccess> OpenDataFolder()
{
    switch (LockDataFolder()) {
    case FolderLock::Taken:
    case FolderLock::Unavailable:
        return DataAccess::ReadWrite;
    case FolderLock::Busy:
        break;
    }
    if (!Messages::question(nullptr, QString::fromUtf16(kFolderInUseQuestion)))
        return std::nullopt;
    return DataAccess::ReadOnly;
}

std::unique_ptr<ProgramWindows> CreateProgramWindows(DataAccess access)
{
    auto w = std::make_unique<ProgramWindows>();
    w->access = access;
    w->main = std::make_unique<TMainForm>();
    if (access == DataAccess::ReadOnly) {
        SetDataFolderReadOnly(true);
        w->main->SetReadOnly();
    } else {
        w->group = createShowingErrors([] { return std::make_unique<TGroupForm>(); });
        w->main->SetGroupForm(w->group.get());
        w->bank = createShowingErrors([] { return std::make_unique<TBankCodeForm>(); });
        w->main->SetBankCodeForm(w->bank.get());
    }
    w->input = createShowingErrors(
        [&] { return std::make_unique<TInputForm>(w->main->DataSet, w->main->DataStrColGrid, w->main->InputBitBtn); });
    w->main->SetInputForm(w->input.get());
    return w;
}

std::unique_ptr<ProgramWindows> StartProgramWindows(const std::string& firstTables)
{
    const std::optional<DataAccess> access = OpenDataFolder();
    if (!access)
        return nullptr;
    if (*access == DataAccess::ReadWrite)
        PutFirstTables(firstTables);
    return CreateProgramWindows(*access);
}

namespace {

// In a start-up measurement nobody is there to answer a message box: each box
// is printed as "message: " and its text (lines joined by a space) and taken
// as closed, a question as answered No.
class PrintedMessages : public MessageService {
public:
    bool show(QWidget*, MessageKind kind, const QString&, const QString& text) override
    {
        QString line = Messages::displayText(text);
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::fputs(("message: " + line + "\n").toUtf8().constData(), stdout);
        std::fflush(stdout);
        return kind != MessageKind::Question;
    }
};

} // namespace

int RunTovane(int argc, char** argv)
{
    TovaneApplication app(argc, argv);
    const QString qtTexts = InstallQtTranslation(app);
    const bool probe = qEnvironmentVariableIsSet("KELBRIN_STARTUP_PROBE");
    PrintedMessages printed;
    if (probe) {
        InstallMessageService(&printed);
        // Which of Qt's translations the standard dialogs use.
        const QString line = QStringLiteral("qt-translation: ") +
                             (qtTexts.isEmpty() ? QStringLiteral("none") : QFileInfo(qtTexts).fileName());
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    }
    const std::optional<DataFolderChoice> data = PrepareDataFolder();
    // Installed by the package manager, the program is its menu entry's.
    if (data && data->kind != DataFolderChoice::Kind::BesideProgram)
        app.setDesktopFileName(QString::fromLatin1(kPackageEntryId));
    auto windows = data ? StartProgramWindows(data->tables) : nullptr;
    if (!windows) {
        if (probe)
            InstallMessageService(nullptr);
        return data ? 0 : 1;
    }
    // Closing the main window ends the program.
    QObject::connect(windows->main.get(), &TMainForm::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    windows->main->show();
    // Start-up measurement: with KELBRIN_STARTUP_PROBE set, the program says
    // "shown" once the main window is on screen and ends at once.
    if (probe) {
        QTimer::singleShot(0, &app, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    const int code = app.exec();
    windows.reset();
    if (probe)
        InstallMessageService(nullptr);
    return code;
}

} // namespace kelbrin
