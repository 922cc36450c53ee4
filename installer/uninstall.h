#pragma once
// The uninstaller: the setup program copied beside Kelbrin as "Uninst" (or
// started as "Setup --uninstall"), in the application menu as
// "Kelbrinのアンインストール".
//
// It removes the recorded installation (or, with none recorded, the one in
// its own folder): the program and the uninstaller, the menu entries, the
// icon and the desktop entry, and the records. It asks first, and then
// whether to keep the data files (yes, the default, keeps them where they
// are and says where). It refuses while Kelbrin runs from that folder, and
// holds the folder's lock while it works so that none starts meanwhile.
#include <string>

namespace kelbrin {

// Whether the program runs as the uninstaller: started under the name
// "Uninst", or with the argument "--uninstall".
bool RunsAsUninstaller(int argc, char** argv);

// The uninstallation with its questions and messages. Returns when done.
void UninstallKelbrin();

} // namespace kelbrin
