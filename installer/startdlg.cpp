#include "installer/startdlg.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "installer/core/fileops.h"
#include "installer/core/installation.h"
#include "installer/core/manifest.h"
#include "installer/core/shortcut.h"
#include "installer/selectdirdlg.h"
#include "installer/setupservices.h"
#include "platform/busycursor.h"
#include "platform/folders.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QStyle>
#include <tuple>
#include <unistd.h>

namespace kelbrin {

namespace {

const QString kErrorCaption = QStringLiteral("ｴﾗｰ");
const QString kQuestionCaption = QStringLiteral("確認");
const QString kRunningText = QStringLiteral("Kelbrinが実行中です。終了してからインストールしてください");

std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Why the desktop icon asked for is not there; "" when it is. The desktop
// folder is the one the user's settings name (folder "" when they switch
// it off).
QString placeDesktopIcon(const FolderService& folders, const std::string& target)
{
    const std::string folder = folders.specialFolder(SpecialFolder::DesktopDirectory);
    const QString shown = QString::fromUtf8(withoutTrailingSlashes(folder));
    if (folder.empty())
        return QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞがないため、ｱｲｺﾝはつくりませんでした");
    if (!install::IsDirectory(folder))
        return QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞ %1 がないため、ｱｲｺﾝはつくりませんでした").arg(shown);
    try {
        install::PlaceShortcut(folders, setup::ProgramEntry(target), SpecialFolder::DesktopDirectory);
    } catch (const Error&) {
        return QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟのﾌｫﾙﾀﾞ %1 にｱｲｺﾝをつくれませんでした").arg(shown);
    }
    return {};
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A file of the distribution set that is damaged or missing.
QString setProblemText(const install::SetProblem& p)
{
    return QString::fromUtf8("配布ﾌｧｲﾙ" + p.file + "が正しくありません\r" + p.reason +
                             "\rKelbrinはｲﾝｽﾄｰﾙしませんでした");
}

// A target that cannot be made or written, with the system's reason.
QString folderText(const std::string& target, int error)
{
    return QString::fromUtf8("ﾃﾞｨﾚｸﾄﾘ" + target + "に書き込めません\r" + install::ErrorText(error) +
                             "\rKelbrinはｲﾝｽﾄｰﾙしませんでした");
}

QString replaceQuestion(const std::string& target, const std::string& previous, const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : "、") + n;
    return QString::fromUtf8(target + "には既にKelbrinのデータがあります。\r" + list + "\r" + previous +
                             "のデータで置き換えますか？（元のﾌｧｲﾙは名前に.bakを付けて残します）");
}

} // namespace

TStartDlg::TStartDlg(QWidget* parent) : TSizableForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("StartDlg"));
    setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ選択"));
    setDesignClientSize(402, 215);

    auto* frame = new TPanelEx(this);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setBevelOuter(bvLowered);
    frame->setBorderScaled(true);
    place(frame, 8, 8, 386, 36);
    auto* heading = new TLabelEx(QStringLiteral("Kelbrinのｲﾝｽﾄｰﾙ先ﾃﾞｨﾚｸﾄﾘを選択します"), frame);
    heading->setObjectName(QStringLiteral("HeadingLabel"));
    heading->setAutoSize(false);
    place(heading, 10, 7, 366, 22);

    InstallLabel = new TLabelEx(QStringLiteral("ｲﾝｽﾄｰﾙ先ﾃﾞｨﾚｸﾄﾘ"), this);
    InstallLabel->setObjectName(QStringLiteral("InstallLabel"));
    InstallLabel->setAutoSize(false);
    place(InstallLabel, 16, 56, 200, 20);
    InstallEdit = new TEditEx(this);
    InstallEdit->setObjectName(QStringLiteral("InstallEdit"));
    InstallEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    InstallEdit->setArrangement(arTop);
    InstallEdit->setMultiLine(true);
    place(InstallEdit, 16, 78, 289, 26);

    ReferenceBitBtn = new TColorBitBtn(QStringLiteral("参照"), this);
    ReferenceBitBtn->setObjectName(QStringLiteral("ReferenceBitBtn"));
    place(ReferenceBitBtn, 312, 77, 75, 28);
    connect(ReferenceBitBtn, &QPushButton::clicked, this, &TStartDlg::ReferenceBitBtnClick);

    DesktopCheckBox = new TCheckBoxEx(QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟにKelbrinのｱｲｺﾝをつくる"), this);
    DesktopCheckBox->setObjectName(QStringLiteral("DesktopCheckBox"));
    DesktopCheckBox->setChecked(true);
    place(DesktopCheckBox, 16, 118, 370, 24);

    OKBtn = new TColorBitBtn(QStringLiteral("ｲﾝｽﾄｰﾙ"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    place(OKBtn, 200, 170, 90, 32);
    connect(OKBtn, &QPushButton::clicked, this, &TStartDlg::OKBtnClick);
    CancelBtn = new TColorBitBtn(QStringLiteral("中止"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setCancel(true);
    CancelBtn->setModalResult(mrCancel);
    place(CancelBtn, 298, 170, 90, 32);

    FormCreate();

    ScaleToScreen();
    centerOnScreen();
    OKBtn->setFocus();
}

void TStartDlg::FormCreate()
{
    const FolderService& folders = CurrentFolders();
    windowsDir_ = folders.settingsDirectory();
    InstallEdit->setText(QString::fromUtf8(folders.homeDirectory() + setup::kProgram));
    previousDir_ = ini::ReadString(windowsDir_ + "win.ini", setup::kSection, setup::kInstallDirKey).value_or("");
    if (!previousDir_.empty())
        InstallEdit->setText(QString::fromUtf8(previousDir_));
}

void TStartDlg::ReferenceBitBtnClick()
{
    const std::string typed = install::ExpandHome(utf8(InstallEdit->text()), CurrentFolders().homeDirectory());
    TSelectDirDlg chooser(QString::fromUtf8(typed), this);
    if (chooser.exec() == mrOk)
        InstallEdit->setText(chooser.Directory());
}

void TStartDlg::errorBox(const QString& text) { Messages::error(this, text, kErrorCaption); }

void TStartDlg::OKBtnClick()
{
    const QString typed = InstallEdit->text();
    // A text of slashes only names no folder to install into (and would be
    // the root): it counts as empty.
    const std::string trimmed =
        withoutTrailingSlashes(install::ExpandHome(utf8(typed), CurrentFolders().homeDirectory()));
    if (trimmed.empty()) {
        errorBox(QStringLiteral("ﾃﾞｨﾚｸﾄﾘを入力して下さい"));
        return;
    }
    const std::string source = install::WithSlash(ExecutableDirectory());
    const std::string target = install::WithSlash(install::AbsolutePath(trimmed));
    if (install::SameDirectory(source, target)) {
        errorBox(QStringLiteral("転送元と同じﾃﾞｨﾚｸﾄﾘにはｲﾝｽﾄｰﾙできません"));
        return;
    }
    // The earlier installation, when it is another folder on a fixed medium.
    const std::string recorded = previousDir_.empty() ? std::string() : install::WithSlash(previousDir_);
    const bool earlier = !withoutTrailingSlashes(previousDir_).empty() && !install::SameDirectory(recorded, target) &&
                         !setup::IsOnRemovableMedium(recorded);
    if (setup::KelbrinRunsIn(recorded) || setup::KelbrinRunsIn(target)) {
        errorBox(kRunningText);
        return;
    }
    if (!Messages::question(this,
                            QStringLiteral("Kelbrinを") + typed +
                                QStringLiteral("ﾃﾞｨﾚｸﾄﾘにｲﾝｽﾄｰﾙします\rこのまま続けてもいいですか？"),
                            kQuestionCaption))
        return;
    const std::string previous = earlier ? recorded : std::string();
    if (earlier) {
        const std::vector<std::string> replaced = install::NamesThatWouldBeReplaced(previous, target);
        if (!replaced.empty() &&
            !Messages::question(this, replaceQuestion(target, previous, replaced), kQuestionCaption))
            return;
    }
    runInstallation(source, target, previous);
}

void TStartDlg::runInstallation(const std::string& source, const std::string& target, const std::string& previous)
{
    BusyCursor busy;
    OKBtn->setEnabled(false);
    install::TargetChanges changes;
    const auto stop = [&](const QString& text) {
        changes.undo();
        busy.release();
        errorBox(text);
        done(mrNo);
    };

    // The distribution set, expanded in memory and compared with its manifest
    // before anything changes.
    const install::ManifestRead manifest = install::ReadManifest(source);
    const install::VerifiedFile program = install::ExpandVerified(source, setup::kCompressedProgram, manifest.entries);
    const install::VerifiedFile table = install::ExpandVerified(source, setup::kCompressedCodeTable, manifest.entries);
    const install::VerifiedFile holidays =
        install::ExpandVerified(source, setup::kCompressedHolidayTable, manifest.entries);
    for (const auto& problem : {manifest.problem, program.problem, table.problem, holidays.problem}) {
        if (problem) {
            stop(setProblemText(*problem));
            return;
        }
    }

    // The target, made and tried; the folders' locks, so that no Kelbrin
    // starts there meanwhile.
    int error = 0;
    changes.madeFolders(install::MakeDirectoryPathNoting(target, &error));
    if (!install::IsDirectory(target) || !install::CanWriteInto(target, &error)) {
        stop(folderText(target, error));
        return;
    }
    for (const std::string& folder : {target, previous}) {
        if (folder.empty())
            continue;
        const bool hadLock = fileExists(folder + kLockFileName);
        const bool held = folderLocks_.tryLock(folder) == FolderLock::Busy;
        changes.wrote(folder + kLockFileName, hadLock);
        if (held) {
            stop(kRunningText);
            return;
        }
    }

    if (!previous.empty()) {
        const std::vector<install::FileFailure> failures = install::CarryOver(previous, target, changes);
        if (!failures.empty()) {
            stop(QString::fromUtf8(previous + "のﾃﾞｰﾀを" + target + "へ移せませんでした\r" +
                                   install::FailureLines(failures) + "Kelbrinは" + previous + "のまま変わりません"));
            return;
        }
    }

    // The program, the first code table (an existing one, also one carried
    // over, is the user's), the public holidays (likewise only where there
    // are none) and the uninstaller.
    const std::string programPath = target + setup::kProgram;
    const std::string tablePath = target + setup::kCodeTable;
    const std::string holidayPath = target + setup::kHolidayTable;
    const std::string uninstaller = target + setup::kUninstaller;
    const bool hadProgram = fileExists(programPath);
    const bool hadUninstaller = fileExists(uninstaller);
    bool written = install::WriteFileLike(programPath, program.bytes, source + setup::kCompressedProgram, &error) &&
                   install::MakeExecutable(programPath);
    changes.wrote(programPath, hadProgram);
    for (const auto& [path, file, compressed] : {std::tuple{tablePath, &table, setup::kCompressedCodeTable},
                                                 std::tuple{holidayPath, &holidays, setup::kCompressedHolidayTable}}) {
        if (written && !fileExists(path)) {
            written = install::WriteFileLike(path, file->bytes, source + compressed, &error);
            changes.wrote(path, false);
        }
    }
    if (written) {
        written = install::CopyOneFile(ExecutablePath(), uninstaller, &error) && install::MakeExecutable(uninstaller);
        changes.wrote(uninstaller, hadUninstaller);
    }
    if (!written) {
        stop(folderText(target, error));
        return;
    }

    // The records come before the earlier installation goes, so that the
    // only recorded installation is never the one deleted.
    try {
        install::MakeDirectoryPath(windowsDir_);
        ini::WriteString(windowsDir_ + "win.ini", setup::kSection, setup::kInstallDirKey, target);
        const std::string uninstall = windowsDir_ + "uninstall.ini";
        ini::WriteString(uninstall, setup::kSection, "DisplayName", "Kelbrin");
        ini::WriteString(uninstall, setup::kSection, "UninstallString", uninstaller);
    } catch (const Error&) {
        stop(QStringLiteral("Kelbrinのｲﾝｽﾄｰﾙ先を記録できませんでした"));
        return;
    }
    changes.keep();

    const FolderService& folders = CurrentFolders();
    std::string desktopEntry;
    try {
        desktopEntry =
            install::GetSpecialFolderPath(folders, SpecialFolder::DesktopDirectory) + setup::kLinkName + ".desktop";
    } catch (const Error&) {
    }
    // A desktop icon of the earlier installation would start a program that
    // is gone: it follows the move even when no new icon was asked for.
    const bool movedIcon = !previous.empty() && !desktopEntry.empty() &&
                           install::EntryStartsProgram(desktopEntry, previous + setup::kProgram);
    if (!previous.empty() && install::IsRegularFile(previous + setup::kProgram)) {
        const std::vector<install::FileFailure> left = install::RemoveInstallation(previous, false);
        if (!left.empty()) {
            errorBox(QString::fromUtf8(previous + "の次のﾌｧｲﾙを削除できませんでした\r" + install::FailureLines(left)));
        }
    }

    bool grouped = false;
    for (SpecialFolder id : {SpecialFolder::CommonPrograms, SpecialFolder::Programs}) {
        try {
            install::PlaceMenu(folders, id, setup::kMenuFolder,
                               {setup::ProgramEntry(target), setup::UninstallerEntry(target)}, setup::KelbrinIcon());
            grouped = true;
            break;
        } catch (const Error&) {
        }
    }
    if (!grouped) {
        busy.release();
        errorBox(QStringLiteral(
            "Kelbrinのプログラムグループを作成できませんでした\rグループを作成してアイコンを登録して下さい"));
        done(mrNo);
        return;
    }
    // An icon asked for and not made is said with the completion; one that
    // only followed the move goes without a word, as before.
    QString desktopNote;
    if (DesktopCheckBox->isChecked() || movedIcon) {
        desktopNote = placeDesktopIcon(folders, target);
        if (!DesktopCheckBox->isChecked())
            desktopNote.clear();
    }

    busy.release();
    Messages::information(this,
                          QStringLiteral("Kelbrinを正常にｲﾝｽﾄｰﾙしました") +
                              (desktopNote.isEmpty() ? QString() : QLatin1Char('\r') + desktopNote),
                          setup::ApplicationTitle());
    done(mrOk);
}

} // namespace kelbrin
