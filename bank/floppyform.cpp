#include "bank/floppyform.h"

#include "bank/core/requestwriter.h"
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "workspace/set/transferdataset.h"

namespace kelbrin {

namespace {

TLabelEx* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align)
{
    auto* l = new TLabelEx(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoSize(false);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

TFloppyForm::TFloppyForm(TransferDataSet& set, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), set_(set)
{
    setObjectName(QStringLiteral("FloppyForm"));
    setWindowTitle(QStringLiteral("フロッピー作成の確認"));
    setDesignClientSize(480, 259);

    TitleLabel = MakeLabel(this, "TitleLabel", QStringLiteral("★ 表示している口座振替データでフロッピーを作成します"),
                           Qt::AlignHCenter);
    TitleLabel->setCtl3DStyle(bvLowered);
    place(TitleLabel, 8, 8, 464, 32);

    InsertLabel = MakeLabel(this, "InsertLabel", QStringLiteral("ドライブにフロッピーを入れてください"), Qt::AlignLeft);
    place(InsertLabel, 40, 56, 400, 24);
    ReadyLabel = MakeLabel(this, "ReadyLabel", QStringLiteral("準備が出来たら \"はい\" を押してください"), Qt::AlignLeft);
    place(ReadyLabel, 40, 84, 400, 24);

    NotePanel = new TPanelEx(this);
    NotePanel->setObjectName(QStringLiteral("NotePanel"));
    NotePanel->setBevelOuter(bvLowered);
    NotePanel->setBorderScaled(true);
    place(NotePanel, 8, 124, 464, 64);
    TwoDisksLabel = MakeLabel(NotePanel, "TwoDisksLabel", QStringLiteral("フロッピーは２枚用意してください"), Qt::AlignLeft);
    place(TwoDisksLabel, 24, 8, 420, 22);
    OverwriteLabel = MakeLabel(NotePanel, "OverwriteLabel", QStringLiteral("フロッピーの既存データはすべて上書きされます"),
                               Qt::AlignLeft);
    place(OverwriteLabel, 24, 34, 420, 22);

    StartBitBtn = new TColorBitBtn(QStringLiteral("はい(&Y)"), this);
    StartBitBtn->setObjectName(QStringLiteral("StartBitBtn"));
    StartBitBtn->setDefault(true);
    place(StartBitBtn, 136, 208, 96, 34);
    connect(StartBitBtn, &QPushButton::clicked, this, [this] { StartBitBtnClick(); });

    StopBitBtn = new TColorBitBtn(QStringLiteral("いいえ(&N)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setModalResult(mrNo);
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 248, 208, 96, 34);

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    centerOnScreen();
    StartBitBtn->setFocus();
}

void TFloppyForm::StartBitBtnClick()
{
    const BankMedium medium = CurrentBankMedium();
    const RequestWriteOutcome out = WriteRequestFile(medium.root, set_);
    const RequestWriteMessage message = MessageForRequestWrite(out, medium.isFolder, medium.root.value_or(std::string()));
    switch (out.result) {
    case RequestWrite::Written:
        writtenText_ = message.text;
        done(mrYes);
        return;
    case RequestWrite::BadFileName:
    case RequestWrite::Refused:
        Messages::error(this, message.text);
        done(mrAbort);
        return;
    case RequestWrite::NoMedium:
    case RequestWrite::ReadOnly:
    case RequestWrite::Failed:
        Messages::error(this, message.text);
        return; // another disk, and "はい" again
    }
}

bool RunFloppyCommand(QWidget* parent, TransferDataSet& set)
{
    TFloppyForm form(set, parent);
    if (form.exec() != mrYes)
        return false;
    Messages::information(parent, form.WrittenText());
    // Written to the bank's medium counts as saved.
    set.HeaderChanged = false;
    set.DetailsChanged = false;
    set.SetStatus(set.NamePanel, QString());
    return true;
}

} // namespace kelbrin
