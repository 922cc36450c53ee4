#pragma once
// The program's application object and its start and end.
#include <QApplication>
#include <memory>

namespace kelbrin {

class TMainForm;
class TGroupForm;
class TBankCodeForm;
class TInputForm;

// An error that reaches the event loop is shown in an error box with its
// message, and the program goes on.
class TovaneApplication : public QApplication {
public:
    TovaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that no window caught.
void ShowApplicationError(const std::exception& e);

// The windows that live as long as the program, created in this order.
struct ProgramWindows {
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TGroupForm> group;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TInputForm> input;
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
};

// Creates the windows in their order (main window, group editor, bank code
// dialog, input assistant); errors of a creation handler are shown and the program goes on.
std::unique_ptr<ProgramWindows> CreateProgramWindows();

// Runs the program until the main window is closed. Returns the exit code.
int RunTovane(int argc, char** argv);

} // namespace kelbrin
