// szddpack <file> <compressed file> [<manifest>]: writes the compressed form
// of a file, as the installer's distribution set carries it. The header keeps
// the last character of the file's name. With a manifest, the line of the
// compressed file there (size and SHA-256 of the file) is written or
// replaced; the setup checks each file it expands against it.
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "installer/core/manifest.h"
#include "installer/core/szdd.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: szddpack <file> <compressed file> [<manifest>]\n");
        return 2;
    }
    try {
        using namespace kelbrin;
        const std::string in = argv[1];
        const std::string out = argv[2];
        const std::string bytes = ReadWholeFile(in);
        const char last = in.empty() ? '\0' : in.back();
        ReplaceFileAtomically(out, szdd::Compress(bytes, last));
        if (argc == 4) {
            const std::string manifest = argv[3];
            std::vector<install::ManifestEntry> entries;
            if (FileExists(manifest))
                entries = install::ParseManifest(ReadWholeFile(manifest));
            entries = install::WithEntry(entries, install::DescribeExpanded(baseName(out), bytes));
            ReplaceFileAtomically(manifest, install::ManifestText(entries));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "szddpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
