// The result window after the result: the request set of a second
// withdrawal from the failed rows, recording the result into the history,
// and the mark of customers who failed at the previous withdrawal too.
#include "bank/answerform.h"
#include "bank/carryform.h"
#include "bank/core/recordformat.h"
#include "bank/core/resultcheck.h"
#include "bank/core/resulthistory.h"
#include "bank/core/resultstates.h"
#include "controls/buttons.h"
#include "foundation/datafile.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "workspace/set/bankcalendar.h"
#include "workspace/set/transferdataset.h"

#include <optional>

namespace kelbrin {

// The pointer is kept, not the set, so the set must outlive its use by this window. With null,
// RedebitBitBtnClick returns before asking anything.
void TAnswerForm::SetRedebitTarget(TransferDataSet* set)
{
    redebitTarget_ = set;
    UpdateCommands();
}

// Looks the customers up group by group, because each group has its own withdrawal day to search
// before. An empty string means that nothing kept the history from being read, not that a row was
// marked.
QString TAnswerForm::MarkRepeatedFailures()
{
    // Cleared before the early return, so that rows marked for a file shown earlier do not remain.
    repeatedRows_.clear();
    if (!file_ || failedRows_.empty())
        return QString();
    const std::vector<HistoryCustomer> customers = ResultCustomers(*file_);
    const std::string mark = sjis::fromUnicode(QStringLiteral("　前回も振替不可"));
    // Record 0 sits just below the title rows: with one fixed row, record 4 of the file is grid
    // row 5.
    const int fixed = data_.FixedRows();
    const QDate today = CurrentDateTime().date();
    for (const ResultGroup& g : file_->groups) {
        if (g.rowCount == 0 || !g.answered)
            continue;
        // Before the day the group stands for; without a day, before today.
        const QDate day = ResultWithdrawalDay(g.header, today).value_or(today);
        // The customers are listed for the whole file, so the group's part is cut out: firstRow 3
        // and rowCount 2 take entries 3 and 4. The answers in `previous` then count from the start
        // of the group, not of the file.
        const std::vector<HistoryCustomer> of(customers.begin() + static_cast<std::ptrdiff_t>(g.firstRow),
                                              customers.begin() + static_cast<std::ptrdiff_t>(g.firstRow + g.rowCount));
        std::vector<bool> previous;
        try {
            previous = FailedPreviouslyInHistory(of, day.toString(QStringLiteral("yyyyMMdd")).toStdString());
        } catch (const EHistoryFileError& e) {
            // Handled ahead of the general Error because its message is shown as it stands, while
            // other errors get a sentence saying what cannot be displayed.
            repeatedRows_.clear();
            return e.message();
        } catch (const Error& e) {
            repeatedRows_.clear();
            return QStringLiteral("履歴ファイルを読めないため、前回の振替結果は表示できません\r%1").arg(e.message());
        }
        for (std::size_t k = 0; k < g.rowCount; ++k) {
            const std::size_t index = g.firstRow + k;
            // Both failures are needed: a customer who failed last time but was debited now gets
            // no mark.
            if (!previous[k] || !file_->Failed(index))
                continue;
            const int row = fixed + static_cast<int>(index);
            // The text is built from the file's cell, not from the grid's, so marking the same row
            // again does not append the mark twice.
            data_.SetCell(rcResult, row, file_->Cell(index, rcResult) + mark);
            repeatedRows_.push_back(row);
        }
    }
    return QString();
}

// Tells the user the reason itself, so callers just return on false. After true, file_ is set and
// has at least one row, which the callers rely on when they use it without a check.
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

// Gives one day per group, in the order of the groups, or none at all: the first bad header ends
// the search. An empty `what` keeps it silent, as CarriedOverRows needs. file_ must be set.
std::optional<std::vector<QDate>> TAnswerForm::GroupDays(const QString& what)
{
    const std::size_t groups = file_->GroupCount();
    const QDate today = CurrentDateTime().date();
    std::vector<QDate> days;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::optional<QDate> day = ResultWithdrawalDay(file_->groups[g].header, today);
        if (!day) {
            if (!what.isEmpty()) {
                const QString where = groups > 1 ? QStringLiteral("グループ%1の").arg(g + 1) : QString();
                Messages::error(this, QStringLiteral("%1お引落指定日が正しくないため%2できません").arg(where, what));
            }
            return std::nullopt;
        }
        days.push_back(*day);
    }
    return days;
}

// The result may be empty, so a caller must compare a row's index with its size before reading it.
std::vector<bool> TAnswerForm::CarriedOverRows()
{
    // Without the days, the history's rows or a master to read, nothing is
    // known to be carried: the re-debit takes every row chosen.
    const std::optional<std::vector<QDate>> days = GroupDays(QString());
    const std::string path = CustomerMasterPath();
    if (!days || !FileExists(path))
        return {};
    const ResultHistoryRows rows = ResultHistoryRecords(*file_, *days);
    if (!rows.problem.isEmpty())
        return {};
    try {
        return CarriedRows(ReadWholeFile(path), rows.records);
    } catch (const Error&) {
        return {};
    }
}

// Every question comes before BuildRedebitSet, so an answer that stops the command leaves the main
// window's set without the new rows. WholeResult goes first because the rest uses file_ unchecked.
void TAnswerForm::RedebitBitBtnClick()
{
    if (!redebitTarget_ || !WholeResult(QStringLiteral("再振替データを作成")))
        return;
    // Groups of different requesters or company accounts make no one request
    // set: the group shown, when the user says so.
    std::optional<std::size_t> group;
    if (file_->GroupCount() > 1 && !GroupsShareRequester(*file_)) {
        if (!Messages::question(this,
                                QStringLiteral("このファイルには依頼人またはご入金口座の異なるグループがあります。\r"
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
    // An amount carried over to the next regular debit is taken there: the
    // re-debit leaves it out, so that the customer is not debited twice.
    std::vector<bool> carried;
    {
        BusyCursor busy;
        carried = CarriedOverRows();
    }
    // The rows looked at are from `from` up to but not including `to`: the whole file, or only the
    // group shown when its groups cannot be joined.
    std::size_t from = 0, to = file_->RowCount();
    if (group) {
        from = file_->groups[*group].firstRow;
        to = from + file_->groups[*group].rowCount;
    }
    int carriedFailed = 0, carriedInsufficient = 0;
    // When nothing is known to be carried, `carried` is empty, the loop does not run and both
    // counts stay 0.
    for (std::size_t i = from; i < to && i < carried.size(); ++i) {
        if (!carried[i] || !file_->Failed(i))
            continue;
        ++carriedFailed;
        // The comparison adds 1 for a result byte of '1', the same test that picks the 資金不足 rows
        // further down.
        carriedInsufficient += file_->Record(i)[dat::Result.offset] == '1';
    }
    if (carriedFailed == counts.failed) {
        Messages::information(
            this, QStringLiteral("振替不可の%1件は全て次回の請求に繰り越しているため、再振替データは作成しません")
                      .arg(counts.failed));
        return;
    }
    TransferDataSet& set = *redebitTarget_;
    // An edit still open in the main window is committed first, so that the unsaved check below
    // takes it into account.
    set.CommitPendingEdit();
    if (set.IsUnsaved() && !Messages::question(this, UnsavedSetQuestionText()))
        return;
    RedebitRows rows = RedebitRows::Failed;
    const int insufficient = counts.insufficient - carriedInsufficient;
    // Asked only when the answer makes a difference. With 10 failed rows of which 3 are carried,
    // and 6 資金不足 of which 2 are carried, the choice is 4 out of 7. With 0 or 7 out of 7 there is
    // nothing to choose, and all failed rows are taken.
    if (insufficient > 0 && insufficient < counts.failed - carriedFailed) {
        switch (Messages::choice(this, MessageKind::Question,
                                 QStringLiteral("振替不可の%1件から再振替データを作成します。\r"
                                                "資金不足の%2件だけにしますか？")
                                     .arg(counts.failed - carriedFailed)
                                     .arg(insufficient))) {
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
        taken = BuildRedebitSet(*file_, rows, set, group, carried);
    }
    // What went into a re-debit is not carried over when this result is
    // recorded afterwards.
    redebited_.resize(file_->RowCount(), false);
    // This loop must select the same rows as BuildRedebitSet did above. Flags from an earlier run
    // are kept, so re-debits made from one group after another add up.
    int left = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (!file_->Failed(i) ||
            (rows == RedebitRows::InsufficientFunds && file_->Record(i)[dat::Result.offset] != '1'))
            continue;
        if (i < carried.size() && carried[i])
            ++left;
        else
            redebited_[i] = true;
    }
    if (left > 0)
        Messages::information(
            this, QStringLiteral("再振替データ%1件を作成しました（次回の請求に繰り越した%2件は含めていません）。\r"
                                 "お引落指定日を入力してください")
                      .arg(taken)
                      .arg(left));
    else
        Messages::information(
            this, QStringLiteral("再振替データ%1件を作成しました。\rお引落指定日を入力してください").arg(taken));
}

// Runs inside RecordHistory, before the history is written; true lets the recording go on, even
// when no customer changes. `busy` belongs to the caller: it is switched off for each dialog and
// on again when work continues.
bool TAnswerForm::RecordCustomerStates(const std::vector<HistoryRecord>& records, std::optional<BusyCursor>& busy,
                                       MasterWrite& master)
{
    const std::string path = CustomerMasterPath();
    if (!FileExists(path))
        return true; // no customers to change
    ResultStatePlan plan;
    try {
        master.old = ReadWholeFile(path);
        plan = PlanResultStates(master.old, records);
    } catch (const Error& e) {
        // The master is never written over unread.
        master.old.clear();
        busy.reset();
        const bool go = Messages::question(
            this, QStringLiteral(
                      "請求先マスタを読めないため、請求先の状態（新規・変更、要確認、前月繰越）は変わりません。\r%1\r"
                      "振替結果を履歴にだけ記録しますか？")
                      .arg(e.message()));
        busy.emplace();
        // Going on from here leaves master.written false, so PutMasterBack will not touch the file
        // that could not be read.
        return go;
    }
    // The 資金不足 rows to offer: not those put into a re-debit set here.
    std::vector<bool> accepted(plan.offers.size(), true);
    // The dialog's rows and their places in plan.offers run in parallel. With three offers and the
    // middle one re-debited, offeredAt is 0, 2; checks of true, false then make `accepted` true,
    // false, false.
    std::vector<TCarryForm::Row> offered;
    std::vector<std::size_t> offeredAt;
    for (std::size_t k = 0; k < plan.offers.size(); ++k) {
        const CarryOffer& o = plan.offers[k];
        // redebited_ can be shorter than the file, or empty when no re-debit was made here, hence
        // the size test.
        if (o.row < redebited_.size() && redebited_[o.row]) {
            accepted[k] = false;
            continue;
        }
        offered.push_back({records[o.row], o.carriedNow});
        offeredAt.push_back(k);
    }
    if (!offered.empty()) {
        busy.reset();
        TCarryForm form(offered, this);
        // Cancelling stops the whole recording, and at this point neither the master nor the
        // history has been written.
        if (form.exec() != mrOk)
            return false;
        const std::vector<bool> checked = form.Accepted();
        for (std::size_t i = 0; i < offeredAt.size(); ++i)
            accepted[offeredAt[i]] = checked[i];
        busy.emplace();
    }
    // Counted first: a result that changes no customer leaves the file alone.
    master.counts = ResultStateCounts{};
    // A trial run whose output is thrown away; only the counts are wanted.
    WriteResultStates(master.old, plan, records, accepted, master.counts, [](std::string_view) {});
    if (!master.counts.Any())
        return true;
    try {
        // The real write counts into a variable of its own, so the trial run's counts, which the
        // final message shows, stay untouched.
        ResultStateCounts written;
        ReplaceFileAtomicallyWith(path, [&](const std::function<void(std::string_view)>& write) {
            WriteResultStates(master.old, plan, records, accepted, written, write);
        });
        // Set only once the replacement has succeeded, since PutMasterBack takes it as the sign
        // that there is something to undo.
        master.written = true;
    } catch (const Error& e) {
        busy.reset();
        Messages::error(
            this,
            QStringLiteral("請求先マスタに書き込めないため、振替結果を履歴に記録しませんでした\r%1").arg(e.message()));
        return false;
    }
    return true;
}

// The text returned starts with a line break, ready to be appended to the caller's error. It is
// empty when the master was never written or has been restored.
QString TAnswerForm::PutMasterBack(MasterWrite& master)
{
    if (!master.written)
        return QString();
    try {
        ReplaceFileAtomically(CustomerMasterPath(), master.old);
        master.written = false;
        return QString();
    } catch (const Error& e) {
        return QStringLiteral("\r請求先マスタの状態を元に戻せませんでした: %1").arg(e.message());
    }
}

namespace {

// "新規・変更の終了 2件、要確認 1件…": what recording did to the customers.
QString ResultStatesText(const ResultStateCounts& c)
{
    // Counts of zero are left out, so the caller checks Any() first to avoid a heading with
    // nothing after it.
    QStringList parts;
    if (c.newCleared)
        parts << QStringLiteral("新規・変更の終了 %1件").arg(c.newCleared);
    if (c.checkMarked)
        parts << QStringLiteral("要確認 %1件").arg(c.checkMarked);
    if (c.carried)
        parts << QStringLiteral("前月繰越 %1件").arg(c.carried);
    if (c.carryCleared)
        parts << QStringLiteral("繰越の精算 %1件").arg(c.carryCleared);
    return parts.join(QStringLiteral("、"));
}

} // namespace

// Everything that can refuse the recording is checked before the question. A read-only data folder
// ends the command without a message.
void TAnswerForm::HistoryBitBtnClick()
{
    if (DataFolderReadOnly() || !WholeResult(QStringLiteral("履歴に記録")))
        return;
    const std::size_t groups = file_->GroupCount();
    const std::optional<std::vector<QDate>> groupDays = GroupDays(QStringLiteral("履歴に記録"));
    if (!groupDays)
        return;
    const std::vector<QDate>& days = *groupDays;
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
    // Held in an optional so that it can be ended before a message box appears, both here and in
    // RecordCustomerStates.
    std::optional<BusyCursor> busy(std::in_place);
    // The customers' states (Custom.dat) are written just before the
    // history, once the result is known to be new; a history that then
    // cannot be written gives the master its old bytes back.
    MasterWrite master;
    try {
        const HistoryRecording done =
            RecordHistory(rows.records, [&] { return RecordCustomerStates(rows.records, busy, master); });
        busy.reset();
        // No message is needed: the user either cancelled or has already been told why.
        if (done.stopped)
            return;
        if (done.alreadyRecorded) {
            Messages::information(
                this, groups == 1
                          ? QStringLiteral("%1のこの振替結果は履歴に記録済みです").arg(FullDateText(days.front()))
                          : QStringLiteral("この振替結果は履歴に記録済みです"));
            return;
        }
        QString text = QStringLiteral("%1件を履歴に記録しました").arg(done.added);
        if (master.counts.Any())
            text += QStringLiteral("\r請求先の状態: ") + ResultStatesText(master.counts);
        Messages::information(this, text);
    } catch (const EHistoryFileError& e) {
        busy.reset();
        // The argument is evaluated before the box opens, so the master is already restored, or
        // the failure to do so is in the text, when the user reads it.
        Messages::error(this, e.message() + PutMasterBack(master));
    } catch (const Error& e) {
        busy.reset();
        Messages::error(this,
                        QStringLiteral("履歴に記録できませんでした\r%1").arg(e.message()) + PutMasterBack(master));
    }
}

} // namespace kelbrin
