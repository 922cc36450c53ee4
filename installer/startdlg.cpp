#include "installer/startdlg.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "installer/core/fileops.h"
#include "installer/core/shortcut.h"
#include "installer/selectdirdlg.h"
#include "installer/setupservices.h"
#include "platform/busycursor.h"
#include "platform/folders.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QStyle>
#include <unistd.h>

namespace kelbrin {

namespace {

const QString kErrorCaption = QStringLiteral("ｴﾗｰ");
const QString kQuestionCaption = QStringLiteral("確認");
// What carries over from an earlier installation, and what is removed there.
const char* const kCarriedMasks[] = {"*.dat", "*.old", "Tovane.*", "Tovane"};

std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

} // namespace

TStartDlg::TStartDlg(QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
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
    TSelectDirDlg chooser(InstallEdit->text(), this);
    if (chooser.exec() == mrOk)
        InstallEdit->setText(chooser.Directory());
}

void TStartDlg::errorBox(const QString& text) { Messages::error(this, text, kErrorCaption); }

void TStartDlg::reportFile(const std::string& text) { errorBox(QString::fromUtf8(text)); }

void TStartDlg::OKBtnClick()
{
    const QString typed = InstallEdit->text();
    // A text of slashes only names no folder to install into (and would be
    // the root): it counts as empty.
    const std::string trimmed = withoutTrailingSlashes(utf8(typed));
    if (trimmed.empty()) {
        errorBox(QStringLiteral("ﾃﾞｨﾚｸﾄﾘを入力して下さい"));
        return;
    }
    const std::string source = withSlash(ExecutableDirectory());
    const std::string target = withSlash(install::AbsolutePath(trimmed));
    if (install::SameDirectory(source, target)) {
        errorBox(QStringLiteral("転送元と同じﾃﾞｨﾚｸﾄﾘにはｲﾝｽﾄｰﾙできません"));
        return;
    }
    if (!Messages::question(this,
                            QStringLiteral("Kelbrinを") + typed +
                                QStringLiteral("ﾃﾞｨﾚｸﾄﾘにｲﾝｽﾄｰﾙします\rこのまま続けてもいいですか？"),
                            kQuestionCaption))
        return;

    BusyCursor busy;
    OKBtn->setEnabled(false);
    const auto report = [this](const std::string& text) { reportFile(text); };

    if (!install::IsDirectory(target))
        install::MakeDirectoryPath(target);

    // The earlier installation, when it is another folder on a fixed medium.
    const std::string previous = previousDir_.empty() ? std::string() : withSlash(previousDir_);
    const bool earlier = !withoutTrailingSlashes(previousDir_).empty() &&
                         !install::SameDirectory(previous, target) && !setup::IsOnRemovableMedium(previous);
    bool carriedAll = true;
    if (earlier) {
        for (const char* mask : kCarriedMasks)
            carriedAll = install::CopyFiles(previous, mask, target, report) && carriedAll;
    }

    bool copied = install::ExpandCopyFile(source + setup::kCompressedProgram, target + setup::kProgram) &&
                  install::MakeExecutable(target + setup::kProgram);
    // An existing code table, also one carried over, is the user's: kept.
    if (copied && ::access((target + setup::kCodeTable).c_str(), F_OK) != 0)
        copied = install::ExpandCopyFile(source + setup::kCompressedCodeTable, target + setup::kCodeTable);
    if (!copied) {
        busy.release();
        errorBox(QStringLiteral("Kelbrinを選択したﾃﾞｨﾚｸﾄﾘにｺﾋﾟｰできませんでした\rﾃﾞｨｽｸに空きがあるかﾁｪｯｸしてください"));
        done(mrNo);
        return;
    }

    // The records come before the earlier installation goes, so that the
    // only recorded installation is never the one deleted.
    try {
        install::MakeDirectoryPath(windowsDir_);
        ini::WriteString(windowsDir_ + "win.ini", setup::kSection, setup::kInstallDirKey, target);
        const std::string uninstall = windowsDir_ + "uninstall.ini";
        ini::WriteString(uninstall, setup::kSection, "DisplayName", "Kelbrin");
        ini::WriteString(uninstall, setup::kSection, "UninstallString", source + setup::kUninstaller);
    } catch (const Error&) {
        busy.release();
        errorBox(QStringLiteral("Kelbrinのｲﾝｽﾄｰﾙ先を記録できませんでした"));
        done(mrNo);
        return;
    }

    if (earlier && carriedAll && install::IsRegularFile(previous + setup::kProgram)) {
        for (const char* mask : kCarriedMasks)
            install::DeleteFiles(previous, mask, report);
        ::rmdir(withoutTrailingSlashes(previous).c_str());
    }

    const std::string program = target + setup::kProgram;
    const FolderService& folders = CurrentFolders();
    bool grouped = false;
    for (SpecialFolder id : {SpecialFolder::CommonPrograms, SpecialFolder::Programs}) {
        try {
            install::PlaceShortcut(folders, program, id, setup::kMenuFolder, setup::kLinkName);
            grouped = true;
            break;
        } catch (const Error&) {
        }
    }
    if (!grouped) {
        busy.release();
        errorBox(QStringLiteral("Kelbrinのプログラムグループを作成できませんでした\rグループを作成してアイコンを登録して下さい"));
        done(mrNo);
        return;
    }
    if (DesktopCheckBox->isChecked()) {
        try {
            install::PlaceShortcut(folders, program, SpecialFolder::DesktopDirectory, "", setup::kLinkName);
        } catch (const Error&) {
        }
    }

    busy.release();
    Messages::information(this, QStringLiteral("Kelbrinを正常にｲﾝｽﾄｰﾙしました"), setup::ApplicationTitle());
    done(mrOk);
}

} // namespace kelbrin
