#pragma once
// The setup program: the backdrop, the welcome dialog and, after "次へ", the
// directory dialog; the program ends when the directory dialog closes,
// whatever its result.
namespace kelbrin {

int RunSetup(int argc, char** argv);

// The windows of the setup in order, in the running application: the
// backdrop shown, the welcome dialog, then the directory dialog when the
// welcome dialog closed with OK. Returns when the last dialog closed.
void ShowSetupWindows();

} // namespace kelbrin
