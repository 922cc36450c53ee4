// The result window after the result: the request set of a second
// withdrawal from the failed rows, recording the result into the history,
// and the mark of customers who failed at the previous withdrawal too.
#include "bank/answerform.h"
#include "bank/core/resultcheck.h"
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

void TAnswerForm::SetRedebitTarget(TransferDataSet* set)
{
    redebitTarget_ = set;
    UpdateCommands();
}

QString TAnswerForm::MarkRepeatedFailures()
{
    repeatedRows_.clear();
    if (!file_ || failedRows_.empty())
        return QString();
    const std::vector<HistoryCustomer> customers = ResultCustomers(*file_);
    const std::string mark = sjis::fromUnicode(QStringLiteral("　前回も振替不可"));
    const int fixed = data_.FixedRows();
    const QDate today = CurrentDateTime().date();
    for (const ResultGroup& g : file_->groups) {
        if (g.rowCount == 0 || !g.answered)
            continue;
        // Before the day the group stands for; without a day, before today.
        const QDate day = ResultWithdrawalDay(g.header, today).value_or(today);
        const std::vector<HistoryCustomer> of(customers.begin() + static_cast<std::ptrdiff_t>(g.firstRow),
                                              customers.begin() + static_cast<std::ptrdiff_t>(g.firstRow + g.rowCount));
        std::vector<bool> previous;
        try {
            previous = FailedPreviouslyInHistory(of, day.toString(QStringLiteral("yyyyMMdd")).toStdString());
        } catch (const EHistoryFileError& e) {
            repeatedRows_.clear();
            return e.message();
        } catch (const Error& e) {
            repeatedRows_.clear();
            return QStringLiteral("履歴ファイルを読めないため、前回の振替結果は表示できません\r%1").arg(e.message());
        }
        for (std::size_t k = 0; k < g.rowCount; ++k) {
            const std::size_t index = g.firstRow + k;
            if (!previous[k] || !file_->Failed(index))
                continue;
            const int row = fixed + static_cast<int>(index);
            data_.SetCell(rcResult, row, file_->Cell(index, rcResult) + mark);
            repeatedRows_.push_back(row);
        }
    }
    return QString();
}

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
    if (!ResultAnswered(*file_)) {
        // The company's own request file: nothing the bank did is in it.
        Messages::error(this, QStringLiteral("振替結果が入っていないため%1できません").arg(what));
        return false;
    }
    return true;
}

void TAnswerForm::RedebitBitBtnClick()
{
    if (!redebitTarget_ || !WholeResult(QStringLiteral("再振替データを作成")))
        return;
    // Groups of different requesters or company accounts make no one request
    // set: the group shown, when the user says so.
    std::optional<std::size_t> group;
    if (file_->GroupCount() > 1 && !GroupsShareRequester(*file_)) {
        if (!Messages::question(this, QStringLiteral("このファイルには依頼人またはご入金口座の異なるグループがあります。\r"
                                                     "表示している%1の振替不可から再振替データを作成します。いいですか？")
                                          .arg(ResultGroupCaption(*file_, group_))))
            return;
        group = group_;
    }
    const RedebitCounts counts = CountRedebitRows(*file_, group);
    if (counts.failed == 0) {
        Messages::information(this, QStringLiteral("振替不可のデータがありません"));
        return;
    }
    TransferDataSet& set = *redebitTarget_;
    set.CommitPendingEdit();
    if (set.IsUnsaved() && !Messages::question(this, UnsavedSetQuestionText()))
        return;
    RedebitRows rows = RedebitRows::Failed;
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
        BusyCursor busy;
        taken = BuildRedebitSet(*file_, rows, set, group);
    }
    Messages::information(this, QStringLiteral("再振替データ%1件を作成しました。\rお引落指定日を入力してください").arg(taken));
}

void TAnswerForm::HistoryBitBtnClick()
{
    if (DataFolderReadOnly() || !WholeResult(QStringLiteral("履歴に記録")))
        return;
    const std::size_t groups = file_->GroupCount();
    const QDate today = CurrentDateTime().date();
    std::vector<QDate> days;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::optional<QDate> day = ResultWithdrawalDay(file_->groups[g].header, today);
        if (!day) {
            const QString where = groups > 1 ? QStringLiteral("グループ%1の").arg(g + 1) : QString();
            Messages::error(this, QStringLiteral("%1お引落指定日が正しくないため履歴に記録できません").arg(where));
            return;
        }
        days.push_back(*day);
    }
    const ResultHistoryRows rows = ResultHistoryRecords(*file_, days);
    if (!rows.problem.isEmpty()) {
        Messages::error(this, rows.problem);
        return;
    }
    // Totals that do not agree with the rows are said before the question.
    QString before;
    for (std::size_t g = 0; g < groups; ++g) {
        const QString totals = GroupTotalsText(*file_, g);
        if (!totals.isEmpty())
            before += (groups > 1 ? QStringLiteral("グループ%1: ").arg(g + 1) : QString()) + totals + u'\r';
    }
    QString what;
    if (groups == 1) {
        what = QStringLiteral("%1の振替結果%2件").arg(FullDateText(days.front())).arg(rows.records.size());
    } else {
        QStringList parts;
        for (std::size_t g = 0; g < groups; ++g)
            parts << QStringLiteral("%1 %2件").arg(FullDateText(days[g])).arg(file_->groups[g].rowCount);
        what = QStringLiteral("%1グループの振替結果%2件（%3）")
                   .arg(groups)
                   .arg(rows.records.size())
                   .arg(parts.join(QStringLiteral("、")));
    }
    if (!Messages::question(this, before + QStringLiteral("%1を履歴に記録します。\rいいですか？").arg(what)))
        return;
    std::optional<BusyCursor> busy(std::in_place);
    try {
        const HistoryRecording done = RecordHistory(rows.records);
        busy.reset();
        if (done.alreadyRecorded)
            Messages::information(this, groups == 1 ? QStringLiteral("%1のこの振替結果は履歴に記録済みです")
                                                          .arg(FullDateText(days.front()))
                                                    : QStringLiteral("この振替結果は履歴に記録済みです"));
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
