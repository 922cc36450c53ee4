#pragma once
// Where a file chooser starts: the folder of the last file chosen in it,
// remembered for the run and kept in Tovane.ini under a key of its own (not
// while the data folder is read-only, when the run alone remembers it).
// Keeping it never fails the command: it only decides where the chooser
// opens another time.
#include <QString>

#include <string_view>

namespace kelbrin {

// The folder kept under section/key, else `fallback` (a folder that is
// not there any more is the chooser's to deal with).
QString LastChosenFolder(std::string_view section, std::string_view key, const QString& fallback);
void KeepChosenFolder(std::string_view section, std::string_view key, const QString& folder);

} // namespace kelbrin
