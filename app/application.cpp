#include "app/application.h"

#include "app/mainform.h"
#include "controls/buttons.h"
#include "controls/strcolgridview.h"
#include "foundation/errors.h"
#include "masters/groupform.h"
#include "platform/messages.h"
#include "workspace/inputform.h"

#include <QFont>
#include <QTimer>
#include <cstdio>

namespace kelbrin {

TovaneApplication::TovaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kelbrin"));
    setFont(QFont(QStringLiteral("IPAGothic"), 10));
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
    // The assistant writes its place, the main window its options, as they go.
    input.reset();
    group.reset();
    main.reset();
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

std::unique_ptr<ProgramWindows> CreateProgramWindows()
{
    auto w = std::make_unique<ProgramWindows>();
    w->main = std::make_unique<TMainForm>();
    w->group = createShowingErrors([] { return std::make_unique<TGroupForm>(); });
    w->main->SetGroupForm(w->group.get());
    // The bank code dialog, which holds the bank code table, is created here,
    // between the group editor and the input assistant, once it exists.
    w->input = createShowingErrors([&] {
        return std::make_unique<TInputForm>(w->main->DataSet, w->main->DataStrColGrid, w->main->InputBitBtn);
    });
    w->main->SetInputForm(w->input.get());
    return w;
}

int RunTovane(int argc, char** argv)
{
    TovaneApplication app(argc, argv);
    auto windows = CreateProgramWindows();
    // Closing the main window ends the program.
    QObject::connect(windows->main.get(), &TMainForm::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    windows->main->show();
    // Start-up measurement: with KELBRIN_STARTUP_PROBE set, the program says
    // "shown" once the main window is on screen and ends at once.
    if (qEnvironmentVariableIsSet("KELBRIN_STARTUP_PROBE")) {
        QTimer::singleShot(0, &app, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    const int code = app.exec();
    windows.reset();
    return code;
}

} // namespace kelbrin
