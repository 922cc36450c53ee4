#include "installer/selectdirdlg.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "installer/core/fileops.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QStorageInfo>
#include <QTreeView>

namespace kelbrin {

TSelectDirDlg::TSelectDirDlg(const QString& start, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SelectDirDlg"));
    setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ選択"));
    setDesignClientSize(440, 320);

    auto* nameLabel = new TLabelEx(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名"), this);
    nameLabel->setObjectName(QStringLiteral("DirectoryLabel"));
    nameLabel->setAutoSize(false);
    place(nameLabel, 8, 8, 200, 20);
    DirectoryEdit = new TEditEx(this);
    DirectoryEdit->setObjectName(QStringLiteral("DirectoryEdit"));
    DirectoryEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(DirectoryEdit, 8, 30, 424, 24);

    DirectoryTreeView = new QTreeView(this);
    DirectoryTreeView->setObjectName(QStringLiteral("DirectoryTreeView"));
    place(DirectoryTreeView, 8, 62, 212, 212);
    FileListView = new QListView(this);
    FileListView->setObjectName(QStringLiteral("FileListView"));
    FileListView->setEnabled(false);
    place(FileListView, 228, 62, 204, 180);

    auto* driveLabel = new TLabelEx(QStringLiteral("ﾄﾞﾗｲﾌﾞ"), this);
    driveLabel->setObjectName(QStringLiteral("DriveLabel"));
    driveLabel->setAutoSize(false);
    place(driveLabel, 228, 250, 60, 24);
    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    place(DriveComboBox, 290, 250, 142, 24);

    OKBtn = new TColorBitBtn(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setModalResult(mrOk);
    place(OKBtn, 250, 284, 88, 28);
    CancelBtn = new TColorBitBtn(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setCancel(true);
    CancelBtn->setModalResult(mrCancel);
    place(CancelBtn, 344, 284, 88, 28);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders_->setRootPath(QStringLiteral("/"));
    DirectoryTreeView->setModel(folders_);
    for (int c = 1; c < folders_->columnCount(); ++c)
        DirectoryTreeView->hideColumn(c);
    DirectoryTreeView->header()->hide();
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::Hidden);
    FileListView->setModel(files_);

    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            DriveComboBox->addItem(volume.rootPath(), volume.rootPath());
    }
    connect(DriveComboBox, &QComboBox::activated, this, &TSelectDirDlg::DriveComboBoxChange);
    connect(DirectoryTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                const QString path = folders_->filePath(current);
                DirectoryEdit->setText(path);
                FileListView->setRootIndex(files_->setRootPath(path));
            });

    // A folder that is not there yet opens at the nearest folder above it
    // that is, and stays the folder named.
    const QString at = start.isEmpty()
                           ? QDir::currentPath()
                           : QString::fromUtf8(install::NearestExistingFolder(start.toUtf8().toStdString()));
    showFolder(at);
    DirectoryEdit->setText(start.isEmpty() ? at : start);

    ScaleToScreen();
    centerOnScreen();
    DirectoryEdit->setFocus();
}

QString TSelectDirDlg::Directory() const { return DirectoryEdit->text(); }

void TSelectDirDlg::showFolder(const QString& path)
{
    const QModelIndex index = folders_->index(path);
    if (index.isValid()) {
        DirectoryTreeView->setCurrentIndex(index);
        DirectoryTreeView->scrollTo(index);
    }
    FileListView->setRootIndex(files_->setRootPath(path));
    // The drive holding the folder: the longest mount point above it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox->count(); ++i) {
        QString root = DriveComboBox->itemData(i).toString();
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if ((path + QLatin1Char('/')).startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0)
        DriveComboBox->setCurrentIndex(best);
}

void TSelectDirDlg::DriveComboBoxChange(int index)
{
    const QString root = DriveComboBox->itemData(index).toString();
    showFolder(root);
    DirectoryEdit->setText(root);
}

} // namespace kelbrin
