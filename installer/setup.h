#pragma once
// The setup program: the backdrop, the welcome dialog and, after "次へ", the
// directory dialog; the program ends when the directory dialog closes,
// whatever its result. Started as the uninstaller (see uninstall.h) it
// removes Kelbrin instead.
namespace kelbrin {

int RunSetup(int argc, char** argv);

// In the running application: one setup or uninstaller at a time (a second
// one says so and ends, returning 1), then the setup's windows or the
// uninstallation. Returns the exit status.
int SetupMain(bool uninstall);

// The windows of the setup in order, in the running application: the
// backdrop shown, the welcome dialog, then the directory dialog when the
// welcome dialog closed with OK. Returns when the last dialog closed.
void ShowSetupWindows();

} // namespace kelbrin
