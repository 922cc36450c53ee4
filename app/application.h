#pragma once
// The program's application object and its start and end.
#include <QApplication>
#include <memory>
#include <optional>
#include <string>

namespace kelbrin {

class TMainForm;
class TGroupForm;
class TBankCodeForm;
class TInputForm;

// The id of the menu entry that starts the program (the desktop file name it
// announces): the entry Setup makes, or the package's one (the id of its
// AppStream metadata too).
inline constexpr const char* kSetupEntryId = "Kelbrin";
inline constexpr const char* kPackageEntryId = KELBRIN_APP_ID;

// An error that reaches the event loop is shown in an error box with its
// message, and the program goes on.
class TovaneApplication : public QApplication {
public:
    TovaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that no window caught.
void ShowApplicationError(const std::exception& e);

// How this program uses its data folder. Only one program at a time writes
// to a folder; a second one on the same folder may only read it.
enum class DataAccess { ReadWrite, ReadOnly };

// The question asked when another program holds the data folder.
inline constexpr const char16_t* kFolderInUseQuestion = u"Kelbrinは他で使用中です。参照のみで開きますか？";

// Takes the lock of the data folder. When another program holds it, asks
// whether to open read-only: ReadOnly on Yes, nothing on No (the program then
// ends). Where no lock can be taken at all (a folder the user may only read,
// a file system without locks) the program opens as it always did: it cannot
// write there either, and each write that fails says so.
std::optional<DataAccess> OpenDataFolder();

// The windows that live as long as the program, created in this order.
struct ProgramWindows {
    DataAccess access = DataAccess::ReadWrite;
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
// Read-only, the data folder is switched to read-only for as long as the
// windows live (no file created, settings kept for the run), and the group
// editor and the bank code dialog are not made: they serve only commands
// that write, and the table would be written at the end. Every command that
// writes to the data folder is disabled.
std::unique_ptr<ProgramWindows> CreateProgramWindows(DataAccess access = DataAccess::ReadWrite);

// The start of the program: OpenDataFolder; with the folder's lock, the first
// tables from the folder firstTables where the data folder has none
// (PutFirstTables; "" for none); then the windows for the access it gives.
// nullptr when the user chose not to open.
std::unique_ptr<ProgramWindows> StartProgramWindows(const std::string& firstTables = {});

// Runs the program until the main window is closed. Returns the exit code.
int RunTovane(int argc, char** argv);

} // namespace kelbrin
