// The result window after the result: the request set of a second
// withdrawal from the failed rows, recording the result into the history,
// and the mark of customers who failed at the previous withdrawal too.
#include "bank/answerform.h"
#include "bank/core/resulthistory.h"
#include "controls/buttons.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "workspace/set/bankcalendar.h"
#include "workspace/set/transferdataset.h"

#include <optional>

namespace kelbrin {

// The set is kept as a bare pointer, so it must outlive the window's use of it. While file_ is
// null the button stays disabled, even with a set given.
void TAnswerForm::SetRedebitTarget(TransferDataSet* set)
{
    redebitTarget_ = set;
    RedebitBitBtn->setEnabled(set != nullptr && file_ != nullptr);
}

// Works from failedRows_, which must be filled first. An empty return means there is nothing to
// report; an unreadable history gives a text for the caller to show, and no row is marked.
QString TAnswerForm::MarkRepeatedFailures()
{
    repeatedRows_.clear();
    if (!file_ || failedRows_.empty())
        return QString();
    // Before the day this result stands for; without a day, before today.
    const QDate today = CurrentDateTime().date();
    const QDate day = ResultWithdrawalDay(file_->header, today).value_or(today);
    std::vector<bool> previous;
    try {
        // The answer is read by record index, in the order of the customers passed in. The day
        // goes over as text such as 20240527.
        previous = FailedPreviouslyInHistory(ResultCustomers(*file_), day.toString(QStringLiteral("yyyyMMdd")).toStdString());
    } catch (const EHistoryFileError& e) {
        return e.message();
    } catch (const Error& e) {
        return QStringLiteral("履歴ファイルを読めないため、前回の振替結果は表示できません\r%1").arg(e.message());
    }
    const std::string mark = sjis::fromUnicode(QStringLiteral("　前回も振替不可"));
    const int fixed = data_.FixedRows();
    for (const int row : failedRows_) {
        // failedRows_ holds grid rows, which count the title rows too: with one fixed row, grid
        // row 3 is record 2.
        const std::size_t index = static_cast<std::size_t>(row - fixed);
        if (!previous[index])
            continue;
        // The cell is rebuilt from the file's own text, not from the grid, so a second run does
        // not append the mark twice.
        data_.SetCell(rcResult, row, file_->Cell(index, rcResult) + mark);
        repeatedRows_.push_back(row);
    }
    return QString();
}

// Reports the obstacle itself, so callers just return on false. `what` is the action's name, set
// into the message.
bool TAnswerForm::WholeResult(const QString& what)
{
    if (!file_ || file_->problem != ResultProblem::None) {
        Messages::error(this, QStringLiteral("振替結果を最後まで読めなかったため%1できません").arg(what));
        return false;
    }
    if (file_->RowCount() == 0) {
        Messages::information(this, QStringLiteral("振替結果のデータがありません"));
        return false;
    }
    return true;
}

void TAnswerForm::RedebitBitBtnClick()
{
    if (!redebitTarget_ || !WholeResult(QStringLiteral("再振替データを作成")))
        return;
    const RedebitCounts counts = CountRedebitRows(*file_);
    if (counts.failed == 0) {
        Messages::information(this, QStringLiteral("振替不可のデータがありません"));
        return;
    }
    TransferDataSet& set = *redebitTarget_;
    // Must come before IsUnsaved, so that an edit still open is in the set when the question is
    // decided.
    set.CommitPendingEdit();
    if (set.IsUnsaved() && !Messages::question(this, UnsavedSetQuestionText()))
        return;
    RedebitRows rows = RedebitRows::Failed;
    // Asked only when the answer makes a difference: with 5 failed rows, 3 of them 資金不足, the user
    // chooses; with 0 or 5 of 5, all failed rows are taken.
    if (counts.insufficient > 0 && counts.insufficient < counts.failed) {
        switch (Messages::choice(this, MessageKind::Question,
                                 QStringLiteral("振替不可の%1件から再振替データを作成します。\r"
                                                "資金不足の%2件だけにしますか？")
                                     .arg(counts.failed)
                                     .arg(counts.insufficient))) {
        case Answer::Yes:
            rows = RedebitRows::InsufficientFunds;
            break;
        case Answer::No:
            break;
        case Answer::Cancel:
            return;
        }
    }
    int taken = 0;
    {
        // The block ends the busy cursor before the message appears.
        BusyCursor busy;
        taken = BuildRedebitSet(*file_, rows, set);
    }
    Messages::information(this, QStringLiteral("再振替データ%1件を作成しました。\rお引落指定日を入力してください").arg(taken));
}

void TAnswerForm::HistoryBitBtnClick()
{
    if (DataFolderReadOnly() || !WholeResult(QStringLiteral("履歴に記録")))
        return;
    // Unlike the marking, this does not fall back to today: without a valid day nothing is
    // recorded.
    const std::optional<QDate> day = ResultWithdrawalDay(file_->header, CurrentDateTime().date());
    if (!day) {
        Messages::error(this, QStringLiteral("お引落指定日が正しくないため履歴に記録できません"));
        return;
    }
    const ResultHistoryRows rows = ResultHistoryRecords(*file_, *day);
    if (!rows.problem.isEmpty()) {
        Messages::error(this, rows.problem);
        return;
    }
    if (!Messages::question(this, QStringLiteral("%1の振替結果%2件を履歴に記録します。\rいいですか？")
                                      .arg(FullDateText(*day))
                                      .arg(rows.records.size())))
        return;
    // Declared outside the try so that the handlers can reach it too: each path ends the busy
    // cursor before its message opens.
    std::optional<BusyCursor> busy(std::in_place);
    try {
        const HistoryRecording done = RecordHistory(rows.records);
        busy.reset();
        if (done.alreadyRecorded)
            Messages::information(this, QStringLiteral("%1のこの振替結果は履歴に記録済みです").arg(FullDateText(*day)));
        else
            Messages::information(this, QStringLiteral("%1件を履歴に記録しました").arg(done.added));
    } catch (const EHistoryFileError& e) {
        busy.reset();
        Messages::error(this, e.message());
    } catch (const Error& e) {
        busy.reset();
        Messages::error(this, QStringLiteral("履歴に記録できませんでした\r%1").arg(e.message()));
    }
}

} // namespace kelbrin
