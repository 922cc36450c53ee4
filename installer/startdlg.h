#pragma once
// The directory dialog of the setup and the installation it runs.
//
// The target is chosen in InstallEdit (the recorded installation when there
// is one, $HOME/Tovane otherwise; "~" stands for the home folder); "ｲﾝｽﾄｰﾙ"
// expands the program and the bank code table into it, carries an earlier
// installation's files over, puts the uninstaller beside the program,
// records the target in win.ini and the uninstall record, removes the earlier
// installation and puts Kelbrin into the application menu (sub-menu 口座振替,
// with the uninstaller) and, when asked, onto the desktop.
//
// Nothing changes while Kelbrin runs from the earlier or the chosen folder,
// nor before the distribution set has been expanded in memory and found equal
// to its manifest. Data of the chosen folder's own is replaced only when the
// user agrees, and kept beside as *.bak. Until the target is recorded, a
// failure undoes what was done in the target, so the earlier installation
// stays the recorded one, whole. From the moment the user confirms (and the
// folders are not refused as in use or holding data), every way ends the
// dialog: mrOk when all went well, mrNo otherwise.
#include "controls/sizableform.h"
#include "platform/instancelock.h"

#include <string>

class QCheckBox;

namespace kelbrin {

class TColorBitBtn;
class TEditEx;
class TLabelEx;

class TStartDlg : public TSizableForm {
    Q_OBJECT
public:
    explicit TStartDlg(QWidget* parent = nullptr);

    TLabelEx* InstallLabel = nullptr;
    TEditEx* InstallEdit = nullptr;
    TColorBitBtn* ReferenceBitBtn = nullptr;
    QCheckBox* DesktopCheckBox = nullptr;
    TColorBitBtn* OKBtn = nullptr;
    TColorBitBtn* CancelBtn = nullptr;

    // The folder of the records (win.ini) and the recorded installation
    // ("" when there is none), as read when the dialog was created.
    const std::string& WindowsDirectory() const { return windowsDir_; }
    const std::string& PreviousDirectory() const { return previousDir_; }

    void ReferenceBitBtnClick();
    void OKBtnClick();

private:
    void FormCreate();
    void errorBox(const QString& text);
    // The installation once the user agreed; previous is "" when nothing is
    // carried over.
    void runInstallation(const std::string& source, const std::string& target, const std::string& previous);

    std::string windowsDir_;
    std::string previousDir_;
    PlatformInstanceLock folderLocks_; // the earlier and the chosen folder while installing
};

} // namespace kelbrin
