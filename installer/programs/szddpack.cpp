// szddpack <file> <compressed file>: writes the compressed form of a file, as
// the installer's distribution set carries it. The header keeps the last
// character of the file's name.
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "installer/core/szdd.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: szddpack <file> <compressed file>\n");
        return 2;
    }
    try {
        const std::string in = argv[1];
        const std::string bytes = kelbrin::ReadWholeFile(in);
        const char last = in.empty() ? '\0' : in.back();
        kelbrin::ReplaceFileAtomically(argv[2], kelbrin::szdd::Compress(bytes, last));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "szddpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
