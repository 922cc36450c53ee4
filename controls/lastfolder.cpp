#include "controls/lastfolder.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/settings.h"

#include <QFile>

#include <map>
#include <string>

namespace kelbrin {
namespace {

// This run's folders, by section and key.
std::map<std::string, QString>& runFolders()
{
    static std::map<std::string, QString> folders;
    return folders;
}

std::string nameOf(std::string_view section, std::string_view key)
{
    return std::string(section) + '/' + std::string(key);
}

} // namespace

QString LastChosenFolder(std::string_view section, std::string_view key, const QString& fallback)
{
    if (const auto it = runFolders().find(nameOf(section, key)); it != runFolders().end())
        return it->second;
    if (const std::optional<std::string> kept = ini::ReadString(SettingsPath(), section, key); kept && !kept->empty())
        return QFile::decodeName(kept->c_str());
    return fallback;
}

void KeepChosenFolder(std::string_view section, std::string_view key, const QString& folder)
{
    runFolders()[nameOf(section, key)] = folder;
    if (DataFolderReadOnly())
        return;
    try {
        // Quoted, so that spaces at either end survive the reader's trimming.
        ini::WriteString(SettingsPath(), section, key, '"' + QFile::encodeName(folder).toStdString() + '"');
    } catch (const Error&) {
        // Only where the chooser opens another time; this run remembers it.
    }
}

} // namespace kelbrin
