#pragma once
// The setup program: the backdrop, the welcome dialog and, after "次へ", the
// directory dialog; the program ends when the directory dialog closes,
// whatever its result.
namespace kelbrin {

int RunSetup(int argc, char** argv);

} // namespace kelbrin
