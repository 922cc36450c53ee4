// The main window's withdrawal date against the banks' calendar: the full
// date beside the month and day, the submission deadline in the status line,
// its option, and the check before the request file is written.
#include "app/deadlineform.h"
#include "app/mainform.h"
#include "controls/labelex.h"
#include "foundation/datafile.h"
#include "platform/clock.h"
#include "platform/messages.h"

#include <QAction>
#include <QPalette>

namespace kelbrin {
namespace {

const QColor kWarningColor = Qt::red;

void setPanelText(TPanelEx* panel, const QString& text, bool warning, const QString& tip)
{
    // Each call starts again from the parent's palette, so the red of an earlier warning does not
    // stay on the panel when the next text is an ordinary one.
    QPalette p = panel->parentWidget()->palette();
    if (warning)
        p.setColor(QPalette::WindowText, kWarningColor);
    panel->setPalette(p);
    panel->setText(text);
    panel->setToolTip(tip);
}

} // namespace

void TMainForm::BuildWithdrawalDate(QWidget* titlePanel)
{
    WithdrawalDateLabel = new TLabelEx(titlePanel);
    WithdrawalDateLabel->setObjectName(QStringLiteral("WithdrawalDateLabel"));
    WithdrawalDateLabel->setAutoSize(false);
    WithdrawalDateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(WithdrawalDateLabel, 598, 30, 252, 22);
}

// Nothing is cached here: the result is worked out on each call from the month and day texts, the
// current day and submitDays_. CheckWithdrawalDate relies on this when it asks again after
// changing the date.
WithdrawalCheck TMainForm::CurrentWithdrawal() const
{
    return CheckWithdrawal(holidays_.calendar, DataSet.MonthText, DataSet.DayText, CurrentDateTime().date(),
                           submitDays_);
}

void TMainForm::UpdateWithdrawalDate()
{
    // Both controls start as null, so a call made while the window is still being built does
    // nothing until the label and the panel both exist.
    if (!WithdrawalDateLabel || !DeadlinePanel)
        return;
    const QDate today = CurrentDateTime().date();
    shownToday_ = today;
    const WithdrawalCheck c = CurrentWithdrawal();
    using State = WithdrawalCheck::State;

    // Beside the month and day.
    QString date;
    bool holiday = false;
    if (c.state != State::NoDate) {
        // 29 February in a year without one is told as missing, in red, whether or not the
        // calendar could check it. This case comes first because there is no such date to format.
        if (c.day.leapDayMissing) {
            date = QStringLiteral("%1年2月29日はありません").arg(c.day.date.year());
            holiday = true;
        } else {
            date = FullDateText(c.day.date);
            // Only a checked date can be called a bank holiday. An unchecked one is still shown in
            // full, but without the red and without the added words.
            holiday = c.state == State::Checked && c.bankHoliday;
            if (holiday)
                date += QStringLiteral(" 銀行休業日");
        }
    }
    WithdrawalDateLabel->setText(date);
    WithdrawalDateLabel->setFontColor(holiday ? kWarningColor : QColor());

    // The status line: the deadline, or once why the date cannot be checked.
    QString status;
    QString tip;
    const bool wanted = c.state != State::NoDate;
    // A missing or damaged holiday file is reported even when no date is entered. With the file
    // loaded, the text stays empty for NoDate, which also clears what an earlier date left in the
    // panel.
    switch (holidays_.state) {
    case HolidayFileRead::State::Missing:
        status = QStringLiteral("休日データがないため日付を確認できません");
        tip = QString::fromStdString(DataFilePath(kHolidayFileName)) + QStringLiteral(" がありません");
        break;
    case HolidayFileRead::State::Damaged:
        status = QStringLiteral("休日データが壊れていて日付を確認できません");
        tip = holidays_.problem;
        break;
    case HolidayFileRead::State::Loaded:
        if (c.state == State::Unchecked && wanted) {
            status = QStringLiteral("休日データの範囲外のため日付を確認できません");
            tip = QStringLiteral("休日データは%1年から%2年までです")
                      .arg(holidays_.calendar.FirstYear())
                      .arg(holidays_.calendar.LastYear());
        } else if (c.state == State::Checked) {
            status = QStringLiteral("提出期限: ") + MonthDayText(c.deadline);
        }
        break;
    }
    setPanelText(DeadlinePanel, status, c.state == State::Checked && c.deadlinePassed, tip);
}

// Only the month and day go into the set; the year of the date is dropped. 5 April is stored as
// "4" and "5", without leading zeros.
void TMainForm::SetWithdrawalDate(const QDate& date)
{
    DataSet.SetMonthText(QString::number(date.month()));
    DataSet.SetDayText(QString::number(date.day()));
}

// Asks up to two questions, the holiday first and then the deadline. いいえ to the first keeps the
// date and still goes on to the second, so a holiday whose deadline has passed brings up both.
bool TMainForm::CheckWithdrawalDate()
{
    WithdrawalCheck c = CurrentWithdrawal();
    if (c.state != WithdrawalCheck::State::Checked)
        return true;
    if (c.bankHoliday) {
        const QString next = MonthDayText(c.nextBusinessDay);
        const QString text =
            c.day.leapDayMissing
                ? QStringLiteral("お引落指定日（2月29日）は%1年にはありません。翌営業日の%2に変更しますか？")
                      .arg(c.day.date.year())
                      .arg(next)
                : QStringLiteral("お引落指定日（%1）は銀行休業日です。翌営業日の%2に変更しますか？")
                      .arg(MonthDayText(c.day.date), next);
        switch (Messages::choice(this, MessageKind::Question, text)) {
        case Answer::Cancel:
            return false;
        case Answer::Yes:
            SetWithdrawalDate(c.nextBusinessDay);
            // The deadline belongs to the date, so after the change it is worked out again;
            // otherwise the second question would judge the date just given up.
            c = CurrentWithdrawal();
            break;
        case Answer::No:
            break;
        }
    }
    // The state is tested a second time because c may now describe the new date, and its deadline
    // counts only if the calendar could check that date too.
    if (c.state == WithdrawalCheck::State::Checked && c.deadlinePassed) {
        // After いいえ a missing 29 February can still reach this point, so it is named as it was
        // entered and not taken from c.day.date.
        const QString shown = c.day.leapDayMissing ? QStringLiteral("2月29日") : MonthDayText(c.day.date);
        const QString text = QStringLiteral("お引落指定日（%1）のデータ提出期限の%2を過ぎています。\r"
                                            "期限に間に合う最初の営業日の%3に変更しますか？")
                                 .arg(shown, MonthDayText(c.deadline), MonthDayText(c.earliest));
        switch (Messages::choice(this, MessageKind::Warning, text)) {
        case Answer::Cancel:
            return false;
        case Answer::Yes:
            SetWithdrawalDate(c.earliest);
            break;
        case Answer::No:
            break;
        }
    }
    return true;
}

void TMainForm::DeadlineMenuClick()
{
    TDeadlineForm form(submitDays_, this);
    if (form.exec() != mrOk)
        return;
    // Kept at once; with the folder read-only, for this run only.
    try {
        SetSubmitBusinessDays(form.Days());
    } catch (const std::exception& e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    // The value is read back from the settings rather than taken from the dialog, so after a
    // failed write submitDays_ follows what the settings report and not what was typed.
    submitDays_ = SubmitBusinessDays();
    UpdateWithdrawalDate();
}

} // namespace kelbrin
