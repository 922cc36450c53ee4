#include "app/deadlineform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "platform/messages.h"
#include "workspace/set/bankcalendar.h"

namespace kelbrin {

TDeadlineForm::TDeadlineForm(int days, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), days_(days)
{
    setObjectName(QStringLiteral("DeadlineForm"));
    setWindowTitle(QStringLiteral("データ提出期限"));
    setDesignClientSize(360, 150);
    NewTitleLabel(this, QStringLiteral("★ 引落日の何営業日前までにデータを提出しますか"), 8, 8, 344, 30);

    place(new TLabelEx(QStringLiteral("引落日の"), this), 60, 56, 80, 24);
    DaysSpinEdit = new TSpinEdit(this);
    DaysSpinEdit->setObjectName(QStringLiteral("DaysSpinEdit"));
    DaysSpinEdit->setAlignment(Qt::AlignCenter);
    DaysSpinEdit->setMaxLength(2);
    DaysSpinEdit->setMinValue(kSubmitDaysMin);
    DaysSpinEdit->setMaxValue(kSubmitDaysMax);
    DaysSpinEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    DaysSpinEdit->setValue(days);
    place(DaysSpinEdit, 140, 52, 60, 28);
    place(new TLabelEx(QStringLiteral("営業日前"), this), 206, 56, 80, 24);

    OKBitBtn = new TColorBitBtn(QStringLiteral("OK"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setDefault(true);
    place(OKBitBtn, 140, 108, 100, 30);
    connect(OKBitBtn, &QPushButton::clicked, this, [this] { OKBitBtnClick(); });
    StopBitBtn = new TColorBitBtn(QStringLiteral("キャンセル"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 250, 108, 100, 30);
    connect(StopBitBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    centerOnScreen();
    DaysSpinEdit->setFocus();
    DaysSpinEdit->selectAll();
}

void TDeadlineForm::OKBitBtnClick()
{
    // A number typed and not yet left goes through the field's limits, as in
    // the other spin fields: 25 becomes 20.
    if (!ParseWholeNumber(DaysSpinEdit->text().trimmed())) {
        Messages::error(
            this, QStringLiteral("%1から%2までの営業日数を入力してください").arg(kSubmitDaysMin).arg(kSubmitDaysMax));
        DaysSpinEdit->setFocus();
        DaysSpinEdit->selectAll();
        return;
    }
    DaysSpinEdit->setValue(DaysSpinEdit->value());
    days_ = DaysSpinEdit->value();
    done(mrOk);
}

} // namespace kelbrin
