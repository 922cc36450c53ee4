#pragma once
// The directory dialog of the setup and the installation it runs.
//
// The target is chosen in InstallEdit (the recorded installation when there
// is one, $HOME/Tovane otherwise); "ｲﾝｽﾄｰﾙ" expands the program and the bank
// code table into it, carries an earlier installation's files over, records
// the target in win.ini and the uninstall record, removes the earlier
// installation and puts Kelbrin into the application menu (sub-menu 口座振替)
// and, when asked, onto the desktop. From the moment the user confirms, every
// way ends the dialog: mrOk when all went well, mrNo otherwise.
#include "controls/sizableform.h"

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
    void reportFile(const std::string& text);

    std::string windowsDir_;
    std::string previousDir_;
};

} // namespace kelbrin
