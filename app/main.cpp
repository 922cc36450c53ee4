// Tovane: the Kelbrin program.
#include "app/application.h"

int main(int argc, char** argv) { return kelbrin::RunTovane(argc, argv); }
