#pragma once
// The program's data folder at start: beside the program, in the user's data
// folder or in the office's folder, as the folder service decides
// (platform/folders.h).
//
// Beside the program nothing changes: the data file store looks there by
// itself. Otherwise the data file store, the settings and the lock are
// pointed at the chosen folder; the user's own folder is made when it is not
// there yet (for the user alone, 0700), while the office's folder must be
// there (an office share that is not mounted is not replaced by an empty
// folder). Once the program may write there (it holds the lock), the first
// bank code table and the public holidays are put where the folder has none;
// a table that is there, readable or not, is never replaced.
#include "platform/folders.h"

#include <optional>
#include <string>

namespace kelbrin {

// The tables put into a new data folder.
inline constexpr const char* kFirstTables[] = {"BankCode.dat", "Holiday.dat"};

// Asks the folder service in use where the program in ExecutableDirectory()
// keeps its data and points the data file store there. Nothing when the
// program cannot start there: the user has been told why.
std::optional<DataFolderChoice> PrepareDataFolder();

// Puts the first tables from the folder `tables` into the data folder where
// it has none. Tells the user of a table that could not be put there; the
// program goes on without it.
void PutFirstTables(const std::string& tables);

} // namespace kelbrin
