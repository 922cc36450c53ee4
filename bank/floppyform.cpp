/*
 * Asks for confirmation before the request file is made, then writes it either to the bank's
 * medium or to a path the user picks. Both buttons end in FinishWrite, which alone decides from
 * the outcome whether the dialog closes and with which result. RunFloppyCommand drives the dialog
 * and takes mrYes as the only sign that a file exists; only then is the set marked unchanged. The
 * line break form is fixed when the dialog is made, while the medium is looked up again at each
 * press.
 */
#include "bank/floppyform.h"

#include "bank/core/requestwriter.h"
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/lastfolder.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "workspace/set/transferdataset.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>

#include <algorithm>

namespace kelbrin {

namespace {

// The caller gives only the horizontal alignment; vertical centring is added here. Automatic
// sizing is off so that the label keeps the rectangle place() gives it.
TLabelEx* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align)
{
    auto* l = new TLabelEx(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoSize(false);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

QString RequestFormText(LineBreaks breaks)
{
    return breaks == LineBreaks::Omitted ? QStringLiteral("形式：改行なし（レコードを続けて書きます）")
                                         : QStringLiteral("形式：改行あり（1件ごとにCR LF）");
}

// breaks_ is read from the settings once, so the form named in FormLabel is the one both buttons
// write.
TFloppyForm::TFloppyForm(TransferDataSet& set, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), set_(set),
      breaks_(ChosenLineBreaks())
{
    setObjectName(QStringLiteral("FloppyForm"));
    setWindowTitle(QStringLiteral("フロッピー作成の確認"));
    // One line more than the floppy's own dialog had: the form written.
    setDesignClientSize(480, 287);

    // Serves the texts of the dialog only; StartBitBtnClick asks for the medium again.
    const BankMedium medium = CurrentBankMedium();
    const std::string folder = medium.isFolder ? medium.root.value_or(std::string()) : std::string();

    TitleLabel = MakeLabel(this, "TitleLabel", QStringLiteral("★ 表示している口座振替データでフロッピーを作成します"),
                           Qt::AlignHCenter);
    TitleLabel->setCtl3DStyle(bvLowered);
    place(TitleLabel, 8, 8, 464, 32);

    InsertLabel = MakeLabel(this, "InsertLabel", QStringLiteral("ドライブにフロッピーを入れてください"), Qt::AlignLeft);
    place(InsertLabel, 40, 56, 420, 24);
    ReadyLabel =
        MakeLabel(this, "ReadyLabel", QStringLiteral("準備が出来たら \"はい\" を押してください"), Qt::AlignLeft);
    place(ReadyLabel, 40, 84, 420, 24);
    FormLabel = MakeLabel(this, "FormLabel", RequestFormText(breaks_), Qt::AlignLeft);
    place(FormLabel, 40, 112, 420, 24);

    NotePanel = new TPanelEx(this);
    NotePanel->setObjectName(QStringLiteral("NotePanel"));
    NotePanel->setBevelOuter(bvLowered);
    NotePanel->setBorderScaled(true);
    place(NotePanel, 8, 152, 464, 64);
    TwoDisksLabel =
        MakeLabel(NotePanel, "TwoDisksLabel", QStringLiteral("フロッピーは２枚用意してください"), Qt::AlignLeft);
    place(TwoDisksLabel, 24, 8, 420, 22);
    OverwriteLabel = MakeLabel(NotePanel, "OverwriteLabel",
                               QStringLiteral("フロッピーの既存データはすべて上書きされます"), Qt::AlignLeft);
    place(OverwriteLabel, 24, 34, 420, 22);
    // The labels were made with the floppy's wording, which makes no sense for a folder, so both
    // texts are exchanged.
    if (medium.isFolder) {
        // Only the file of that name is replaced; nothing else in the folder.
        TwoDisksLabel->setText(QStringLiteral("ファイル名：") +
                               sjis::toUnicode(set.HeaderStrColGrid.CellText(hcFileName, 1)));
        OverwriteLabel->setText(QStringLiteral("フォルダにある同じ名前のファイルは上書きされます"));
    }

    StartBitBtn = new TColorBitBtn(QStringLiteral("はい(&Y)"), this);
    StartBitBtn->setObjectName(QStringLiteral("StartBitBtn"));
    StartBitBtn->setDefault(true);
    place(StartBitBtn, 40, 236, 96, 34);
    connect(StartBitBtn, &QPushButton::clicked, this, [this] { StartBitBtnClick(); });

    SaveAsBitBtn = new TColorBitBtn(QStringLiteral("名前を付けて保存(&A)…"), this);
    SaveAsBitBtn->setObjectName(QStringLiteral("SaveAsBitBtn"));
    SaveAsBitBtn->setToolTip(
        QStringLiteral("インターネットバンキングに送るファイルを、名前と保存先を選んで作成します"));
    place(SaveAsBitBtn, 148, 236, 184, 34);
    connect(SaveAsBitBtn, &QPushButton::clicked, this, [this] { SaveAsBitBtnClick(); });

    StopBitBtn = new TColorBitBtn(QStringLiteral("いいえ(&N)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    // mrNo makes RunFloppyCommand return false without touching the set.
    StopBitBtn->setModalResult(mrNo);
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 344, 236, 96, 34);

    ScaleToScreen();
    // Taken after ScaleToScreen, so that the limit is the scaled size; the dialog cannot be made
    // larger than its layout.
    setMaxWidth(width());
    setMaxHeight(height());
    if (medium.isFolder) {
        // The folder named in place of the floppy, shortened in the middle
        // when the line cannot hold it; the whole path in the tip.
        const QString prefix = QStringLiteral("作成先フォルダ：");
        const QString path = QDir::toNativeSeparators(QFile::decodeName(folder.c_str()));
        // Measured after scaling, since label width and font must be the final ones. With a label
        // 420 wide and a prefix of 120, the path gets 420 - 120 - 8 = 292; a prefix wider than the
        // label gives 0 rather than a negative width.
        const QFontMetrics fm = InsertLabel->fontMetrics();
        const int room = InsertLabel->width() - fm.horizontalAdvance(prefix) - 8;
        InsertLabel->setText(prefix + fm.elidedText(path, Qt::ElideMiddle, std::max(room, 0)));
        InsertLabel->setToolTip(path);
    }
    centerOnScreen();
    StartBitBtn->setFocus();
}

// The medium is looked up at each press, so a disk put in after a failed try is found without
// reopening the dialog.
void TFloppyForm::StartBitBtnClick()
{
    const BankMedium medium = CurrentBankMedium();
    const RequestWriteOutcome out =
        checked_ ? WriteCheckedRequestFile(medium.root, set_, breaks_) : WriteRequestFile(medium.root, set_, breaks_);
    FinishWrite(out.result, MessageForRequestWrite(out, medium.isFolder, medium.root.value_or(std::string())));
}

// Shared by both buttons, so a failed save under a chosen name leaves the dialog open just as a
// failed floppy does.
void TFloppyForm::FinishWrite(RequestWrite result, const RequestWriteMessage& message)
{
    switch (result) {
    case RequestWrite::Written:
        // Kept for RunFloppyCommand, which shows it once the dialog has closed.
        writtenText_ = message.text;
        done(mrYes);
        return;
    case RequestWrite::BadFileName:
    // Another disk or folder would not help here, because the fault lies in the set itself; the
    // dialog closes so that the user can correct it.
    case RequestWrite::Refused:
        Messages::error(this, message.text);
        done(mrAbort);
        return;
    case RequestWrite::NoMedium:
    case RequestWrite::ReadOnly:
    case RequestWrite::Failed:
        Messages::error(this, message.text);
        return; // another disk or folder, and "はい" again
    }
}

namespace {

constexpr std::string_view kRequestFolderKey = "RequestFolder";

// Where the chooser starts: the folder of the last file saved so, else the
// folder standing for the floppy, else the home folder.
QString saveAsFolder()
{
    // The floppy folder or the home folder is only the fallback handed to LastChosenFolder. The
    // key must stay the one SaveAsBitBtnClick keeps the folder under.
    const std::string floppy = FloppyFolder();
    return LastChosenFolder(setting::kFloppy, kRequestFolderKey,
                            floppy.empty() ? QDir::homePath() : QFile::decodeName(floppy.c_str()));
}

} // namespace

void TFloppyForm::SaveAsBitBtnClick()
{
    const QString name = sjis::toUnicode(set_.HeaderStrColGrid.CellText(hcFileName, 1));
    QFileDialog dialog(this, QStringLiteral("口座振替ファイルを名前を付けて保存"), saveAsFolder());
    dialog.setObjectName(QStringLiteral("RequestFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Replacing a file is asked below, through the program's own message boxes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("すべてのファイル (*)")});
    dialog.selectFile(name);
    // Each refusal goes round again with the same chooser object instead of building a new one.
    // Cancelling leaves the method with nothing written and the confirmation still open.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString path = dialog.selectedFiles().constFirst();
        const QFileInfo info(path);
        // A folder is turned away before the question about replacing, which is meant for files
        // only.
        if (info.isDir()) {
            Messages::error(this, QStringLiteral("ファイル名を入力してください"));
            continue;
        }
        if (info.exists() &&
            !Messages::question(this, QStringLiteral("「%1」はもうあります。\r置き換えます。いいですか？")
                                          .arg(QDir::toNativeSeparators(path))))
            continue;
        // Kept before the write, so the next chooser starts in this folder even when the write
        // fails.
        KeepChosenFolder(setting::kFloppy, kRequestFolderKey, info.absolutePath());
        // The writer takes the path as bytes in the system's file name encoding, not as a QString.
        const std::string target = QFile::encodeName(path).toStdString();
        const RequestWriteOutcome out =
            checked_ ? WriteCheckedRequestFileAs(target, set_, breaks_) : WriteRequestFileAs(target, set_, breaks_);
        FinishWrite(out.result, MessageForRequestSaveAs(out));
        // One write per press: after a failure the chooser is gone, and the user starts again from
        // the button.
        return;
    }
}

// The form stays alive to the end of the function, so its text can still be read after exec has
// returned.
bool RunFloppyCommand(QWidget* parent, TransferDataSet& set, bool checked)
{
    TFloppyForm form(set, parent);
    form.SetChecked(checked);
    // mrNo and mrAbort both end here, before the set is marked, so its unsaved changes still count
    // as unsaved.
    if (form.exec() != mrYes)
        return false;
    Messages::information(parent, form.WrittenText());
    // Written to the bank's medium counts as saved: later edits are
    // measured against it.
    set.MarkUnchanged();
    set.SetStatus(set.NamePanel, QString());
    return true;
}

} // namespace kelbrin
