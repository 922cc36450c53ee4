// "結果(&A)…": where the result file comes from (the floppy, the folder
// standing for it, or any file the user chooses or drops), and the result
// window over it.
#include "bank/answerform.h"

#include "controls/lastfolder.h"
#include "foundation/settings.h"
#include "platform/busycursor.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kelbrin {
namespace {

constexpr std::string_view kResultFolderKey = "ResultFolder";

// Where the chooser starts: the folder of the last file chosen, else the
// folder standing for the floppy, else the home folder.
QString chooserFolder()
{
    const std::string floppy = FloppyFolder();
    return LastChosenFolder(setting::kFloppy, kResultFolderKey,
                            floppy.empty() ? QDir::homePath() : QFile::decodeName(floppy.c_str()));
}

// Any file: a bank's download is named by the bank ("kekka_20270125.txt").
std::optional<std::string> chooseResultFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("口座振替処理結果のファイルを開く"), chooserFolder());
    dialog.setObjectName(QStringLiteral("ResultFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("すべてのファイル (*)"), QStringLiteral("テキストファイル (*.txt)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    KeepChosenFolder(setting::kFloppy, kResultFolderKey, QFileInfo(path).absolutePath());
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString AnswerPromptText(const std::string& folder)
{
    return ResultPromptText(folder) + QStringLiteral("\rファイルを選んで開くときは \"いいえ\" を押してください");
}

std::optional<std::string> DroppedResultFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return std::nullopt;
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return std::nullopt;
    return QFile::encodeName(path).toStdString();
}

void ShowResultFile(QWidget* parent, const std::string& path, TransferDataSet* redebitTarget,
                    TAnswerForm::PrintHandler print)
{
    TAnswerForm form(parent);
    form.FilePath = path;
    form.OnPrint = std::move(print);
    form.SetRedebitTarget(redebitTarget);
    form.exec();
}

void RunAnswerCommand(QWidget* parent, TransferDataSet* redebitTarget, TAnswerForm::PrintHandler print)
{
    switch (Messages::choice(parent, MessageKind::Question, AnswerPromptText(FloppyFolder()))) {
    case Answer::Yes:
        break;
    case Answer::No:
        if (const std::optional<std::string> path = chooseResultFile(parent))
            ShowResultFile(parent, *path, redebitTarget, std::move(print));
        return;
    case Answer::Cancel:
        return;
    }
    std::optional<BusyCursor> busy(std::in_place);
    const BankMedium medium = CurrentBankMedium();
    const TransferFileLocation found = FindTransferFile(medium.root);
    busy.reset();
    switch (found.result) {
    case TransferFileSearch::NoMedium:
        Messages::error(parent, NoResultMediumText(medium.isFolder, medium.root.value_or(std::string())));
        return;
    case TransferFileSearch::NoFile:
        Messages::error(parent, NoTransferFileText());
        return;
    case TransferFileSearch::Found:
        break;
    }
    ShowResultFile(parent, found.path, redebitTarget, std::move(print));
}

} // namespace kelbrin
