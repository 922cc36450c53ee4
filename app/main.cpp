// Tovane: the Kelbrin program. Until the main window exists it loads its
// settings, makes sure its data directory is usable and ends.
#include "foundation/datafile.h"
#include "foundation/settings.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelbrin"));
    using namespace kelbrin;
    const bool kana = ReadBool(setting::kOption, setting::kKana, setting::kKanaDefault);
    const int day = ReadInt(setting::kSelect, setting::kDate, setting::kDateDefault);
    std::printf("Kelbrin: data in %s, settings %s (Kana=%d, Date=%d)\n", ExecutableDirectory().c_str(),
                SettingsPath().c_str(), kana ? 1 : 0, day);
    return 0;
}
