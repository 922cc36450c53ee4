// Setup: installs Kelbrin from the distribution folder it lies in.
#include "installer/setup.h"

int main(int argc, char** argv) { return kelbrin::RunSetup(argc, argv); }
