#include "installer/uninstall.h"

#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "installer/core/fileops.h"
#include "installer/core/installation.h"
#include "installer/core/shortcut.h"
#include "installer/setupservices.h"
#include "platform/folders.h"
#include "platform/instancelock.h"
#include "platform/messages.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kelbrin {

namespace {

const QString kQuestionCaption = QStringLiteral("確認");
const QString kErrorCaption = QStringLiteral("ｴﾗｰ");

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The installation to remove: the recorded one, else the uninstaller's own
// folder when the program is there; "" when there is none.
std::string installationFolder(const std::string& records)
{
    const std::string recorded =
        ini::ReadString(records + "win.ini", setup::kSection, setup::kInstallDirKey).value_or("");
    if (!recorded.empty())
        return install::WithSlash(recorded);
    const std::string own = install::WithSlash(ExecutableDirectory());
    return ::access((own + setup::kProgram).c_str(), F_OK) == 0 ? own : std::string();
}

void append(std::vector<install::FileFailure>& to, const std::vector<install::FileFailure>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

void removeRecord(const std::string& path, std::vector<install::FileFailure>& failures)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        failures.push_back({path, install::ErrorText(errno)});
}

} // namespace

bool RunsAsUninstaller(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--uninstall") == 0)
            return true;
    }
    return baseName(ExecutablePath()) == setup::kUninstaller;
}

void UninstallKelbrin()
{
    const FolderService& folders = CurrentFolders();
    const std::string records = folders.settingsDirectory();
    const std::string dir = installationFolder(records);
    if (dir.empty()) {
        Messages::information(nullptr, QStringLiteral("Kelbrinはｲﾝｽﾄｰﾙされていません"));
        return;
    }
    const QString where = QString::fromUtf8(dir);
    const QString running = QStringLiteral("Kelbrinが実行中です。終了してからアンインストールしてください");
    if (setup::KelbrinRunsIn(dir)) {
        Messages::error(nullptr, running, kErrorCaption);
        return;
    }
    if (!Messages::question(nullptr,
                            QStringLiteral("Kelbrinを") + where +
                                QStringLiteral("からｱﾝｲﾝｽﾄｰﾙします\rﾌﾟﾛｸﾞﾗﾑとﾒﾆｭｰ、ﾃﾞｽｸﾄｯﾌﾟのｱｲｺﾝを削除します\r"
                                               "このまま続けてもいいですか？"),
                            kQuestionCaption))
        return;
    const bool keepData =
        Messages::question(nullptr,
                           QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙ（請求先、会社、保存したﾃﾞｰﾀ、設定）を残しますか？\r"
                                          "はい: ") +
                               where + QStringLiteral("にそのまま残します\rいいえ: ﾃﾞｰﾀﾌｧｲﾙも削除します"),
                           kQuestionCaption);

    // Held while the files go, so that no Kelbrin starts there meanwhile.
    PlatformInstanceLock lock;
    if (lock.tryLock(dir) == FolderLock::Busy) {
        Messages::error(nullptr, running, kErrorCaption);
        return;
    }

    std::vector<install::FileFailure> failures;
    for (SpecialFolder id : {SpecialFolder::CommonPrograms, SpecialFolder::Programs})
        append(failures,
               install::RemoveMenu(folders, id, setup::kMenuFolder, setup::MenuEntryNames(), setup::kIconName));
    const std::string program = dir + setup::kProgram;
    try {
        const std::string desktop =
            install::GetSpecialFolderPath(folders, SpecialFolder::DesktopDirectory) + setup::kLinkName + ".desktop";
        if (install::EntryStartsProgram(desktop, program))
            removeRecord(desktop, failures);
    } catch (const Error&) {
    }
    append(failures, install::RemoveInstallation(dir, keepData));
    removeRecord(records + "uninstall.ini", failures);
    removeRecord(records + "win.ini", failures);

    if (!failures.empty()) {
        Messages::error(nullptr,
                        QString::fromUtf8("次のﾌｧｲﾙを削除できませんでした\r" + install::FailureLines(failures)),
                        kErrorCaption);
    }
    if (keepData)
        Messages::information(nullptr, QStringLiteral("Kelbrinをｱﾝｲﾝｽﾄｰﾙしました\rﾃﾞｰﾀﾌｧｲﾙは") + where +
                                           QStringLiteral("に残してあります"));
    else
        Messages::information(nullptr, QStringLiteral("Kelbrinをｱﾝｲﾝｽﾄｰﾙしました"));
}

} // namespace kelbrin
