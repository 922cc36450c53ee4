#include "app/datafolder.h"

#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "platform/messages.h"

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kelbrin {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder and the folders above it that are missing; 0 or the
// error of the first one that could not be made.
int makeFolder(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return isDirectory(folder) ? 0 : ENOTDIR;
}

} // namespace

std::optional<DataFolderChoice> PrepareDataFolder()
{
    DataFolderChoice choice = CurrentFolders().dataFolder(ExecutableDirectory());
    switch (choice.kind) {
    case DataFolderChoice::Kind::BesideProgram:
        SetDataDirectory({});
        return choice;
    case DataFolderChoice::Kind::UserFolder:
        if (const int error = makeFolder(choice.folder)) {
            Messages::error(nullptr, QStringLiteral("データフォルダ「%1」を作成できません。\r%2")
                                         .arg(text(choice.folder), QString::fromLocal8Bit(std::strerror(error))));
            return std::nullopt;
        }
        break;
    case DataFolderChoice::Kind::OfficeFolder:
        if (choice.folder.empty()) {
            Messages::error(nullptr,
                            QStringLiteral("%1 のデータフォルダの指定「%2」はフォルダの絶対パスではありません。")
                                .arg(text(choice.setting), text(choice.value)));
            return std::nullopt;
        }
        if (!isDirectory(choice.folder)) {
            Messages::error(nullptr,
                            QStringLiteral("データフォルダ「%1」が見つかりません。\r%2 の指定を確かめてください。")
                                .arg(text(choice.folder), text(choice.setting)));
            return std::nullopt;
        }
        break;
    }
    SetDataDirectory(choice.folder);
    return choice;
}

void PutFirstTables(const std::string& tables)
{
    if (tables.empty())
        return;
    QStringList failures;
    for (const char* name : kFirstTables) {
        const std::string target = DataDirectory() + name;
        struct stat st;
        if (::lstat(target.c_str(), &st) == 0)
            continue; // the user's, readable or not
        try {
            CreateFileWhole(target, ReadWholeFile(tables + name));
        } catch (const Error& e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    if (!failures.isEmpty())
        Messages::error(nullptr, QStringLiteral("データフォルダに最初の表を用意できませんでした。\r") +
                                     failures.join(QLatin1Char('\r')));
}

} // namespace kelbrin
