#pragma once
// The directory chooser of the setup: the mounted file systems stand for the
// drives, a tree of their folders, the files of the chosen folder greyed (to
// see, not to pick), and the folder's name, which may be edited to a folder
// that does not exist yet. It creates no folder.
#include "controls/sizableform.h"

class QComboBox;
class QFileSystemModel;
class QListView;
class QTreeView;

namespace kelbrin {

class TColorBitBtn;
class TEditEx;

class TSelectDirDlg : public TSizableForm {
    Q_OBJECT
public:
    // Opens at start, or at the nearest folder above it when it does not
    // exist yet (the current folder when start is empty).
    explicit TSelectDirDlg(const QString& start, QWidget* parent = nullptr);

    // The folder as typed or selected.
    QString Directory() const;

    QComboBox* DriveComboBox = nullptr;
    QTreeView* DirectoryTreeView = nullptr;
    QListView* FileListView = nullptr;
    TEditEx* DirectoryEdit = nullptr;
    TColorBitBtn* OKBtn = nullptr;
    TColorBitBtn* CancelBtn = nullptr;

private:
    void showFolder(const QString& path);
    void DriveComboBoxChange(int index);

    QFileSystemModel* folders_ = nullptr;
    QFileSystemModel* files_ = nullptr;
};

} // namespace kelbrin
