// The print system: what the CUPS backend makes of what the server says, and
// the fake the report tests use. The backend against a real server is in
// tests/reports/test_printqueue.cpp.
#include "platform/printsystem.h"

#include <gtest/gtest.h>

using namespace kelbrin;
using namespace kelbrin::cups;

namespace {

std::string s(const QString& q) { return q.toStdString(); }

} // namespace

TEST(PrintSystemParsing, AQueueIsReadFromItsAttributes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> attributes;
        bool accepting;
        int state;
        QString message;
        QStringList reasons;
    };
    const Case cases[] = {
        {"nothing said", {}, true, kPrinterIdle, {}, {}},
        {"from the printer list",
         {{"printer-is-accepting-jobs", "false"}, {"printer-state", "5"}, {"printer-state-reasons", "paused"}},
         false,
         kPrinterStopped,
         {},
         {"paused"}},
        {"from a request: keywords and a message",
         {{"printer-is-accepting-jobs", "true"},
          {"printer-state", "processing"},
          {"printer-state-message", " トナー切れ "},
          {"printer-state-reasons", "toner-empty-error,media-empty-warning"}},
         true,
         kPrinterProcessing,
         QStringLiteral("トナー切れ"),
         {"toner-empty-error", "media-empty-warning"}},
        {"\"none\" is no reason", {{"printer-state-reasons", "none"}}, true, kPrinterIdle, {}, {}},
        {"unreadable values keep the defaults",
         {{"printer-is-accepting-jobs", "maybe"}, {"printer-state", "9"}, {"printer-state", "sleeping"}},
         true,
         kPrinterIdle,
         {},
         {}},
        {"other attributes are passed over",
         {{"printer-name", "Office"}, {"printer-is-accepting-jobs", "0"}, {"printer-state", "idle"}},
         false,
         kPrinterIdle,
         {},
         {}},
    };
    for (const Case& c : cases) {
        const Queue q = QueueFromAttributes(c.attributes);
        EXPECT_EQ(q.accepting, c.accepting) << c.name;
        EXPECT_EQ(q.state, c.state) << c.name;
        EXPECT_EQ(s(q.message), s(c.message)) << c.name;
        EXPECT_EQ(q.reasons, c.reasons) << c.name;
    }
}

TEST(PrintSystemParsing, TheNewJobIsTheNewestOfItsTitleAfterTheMark)
{
    const std::vector<Job> jobs = {
        {3, QStringLiteral("口座振替データ"), kJobCompleted}, // before the mark
        {7, QStringLiteral("請求先マスタ"), kJobPending},     // another title
        {9, QStringLiteral("口座振替データ"), kJobAborted},
        {8, QStringLiteral("口座振替データ"), kJobCompleted},
    };
    struct Case {
        const char* name;
        int mark;
        QString title;
        int id; // 0: none
    };
    const Case cases[] = {
        {"the newest after the mark", 5, QStringLiteral("口座振替データ"), 9},
        {"only what came after the mark", 9, QStringLiteral("口座振替データ"), 0},
        {"by its title", 0, QStringLiteral("請求先マスタ"), 7},
        {"no job of that title", 0, QStringLiteral("その他"), 0},
    };
    for (const Case& c : cases) {
        const Job* j = NewJob(jobs, c.mark, c.title);
        EXPECT_EQ(j ? j->id : 0, c.id) << c.name;
    }
    EXPECT_EQ(NewJob({}, 0, QStringLiteral("x")), nullptr);
}

TEST(PrintSystemParsing, ARefusalIsExplainedInTheUsersWords)
{
    Queue rejecting;
    rejecting.accepting = false;
    rejecting.message = QStringLiteral("トナー交換中");
    Queue jammed;
    jammed.reasons = {QStringLiteral("media-jam-error"), QStringLiteral("toner-empty-warning")};
    struct Case {
        const char* name;
        int status;
        QString serverText;
        Queue queue;
        QString reason;
    };
    const Case cases[] = {
        {"a queue that rejects jobs, with the administrator's reason", kStatusNotAcceptingJobs, "not accepting",
         rejecting, QStringLiteral("プリンタ「Office」は印刷を受け付けていません。\rトナー交換中")},
        {"a queue that rejects jobs, with the printer's reasons", kStatusNotAcceptingJobs, "", jammed,
         QStringLiteral("プリンタ「Office」は印刷を受け付けていません。\r紙詰まりです。トナーがありません。")},
        {"a printer removed meanwhile",
         kStatusNotFound,
         "",
         {},
         QStringLiteral("プリンタ「Office」が見つかりません。")},
        {"not allowed", kStatusNotAuthorized, "", {}, QStringLiteral("プリンタ「Office」で印刷する権限がありません。")},
        {"no server", kStatusServiceUnavailable, "", {}, QStringLiteral("印刷システム（CUPS）に接続できません。")},
        {"another status on a rejecting queue", 0x0500, "internal", rejecting,
         QStringLiteral("プリンタ「Office」は印刷を受け付けていません。\rトナー交換中")},
        {"another status: the server's own text", 0x0400, " Bad request ", {}, QStringLiteral("Bad request")},
        {"another status without a text",
         0x0400,
         "",
         {},
         QStringLiteral("印刷システムがジョブを受け付けませんでした（0x0400）。")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(RefusalReason(c.status, c.serverText, QStringLiteral("Office"), c.queue)), s(c.reason)) << c.name;
}

TEST(PrintSystemParsing, OnlyAStoppedCancelledOrAbortedJobHasFailed)
{
    Queue offline;
    offline.reasons = {QStringLiteral("offline-report"), QStringLiteral("unknown-thing")};
    struct Case {
        int state;
        QString reason;
    };
    const Case cases[] = {
        {kJobPending, {}},
        {kJobHeld, {}},
        {kJobProcessing, {}},
        {kJobCompleted, {}},
        {kJobStopped,
         QStringLiteral("プリンタ「Office」が停止しているため、印刷が止まっています。\rプリンタがオフラインです。")},
        {kJobCanceled, QStringLiteral("プリンタ「Office」で印刷が取り消されました。\rプリンタがオフラインです。")},
        {kJobAborted, QStringLiteral("プリンタ「Office」で印刷が中止されました。\rプリンタがオフラインです。")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(JobFailureReason(c.state, QStringLiteral("Office"), offline)), s(c.reason)) << "state " << c.state;
}

// A stopped (paused) printer takes jobs and keeps them until it is started
// again: the job waits, with the administrator's reason when he gave one.
TEST(PrintSystemParsing, AJobOnAStoppedPrinterWaitsForIt)
{
    struct Case {
        const char* name;
        int state;
        QString message;
        QStringList reasons;
        QString waiting;
    };
    const QString first = QStringLiteral("プリンタ「Office」は停止しています。プリンタが再開されると印刷されます。");
    const Case cases[] = {
        {"idle", kPrinterIdle, {}, {}, {}},
        {"printing", kPrinterProcessing, {}, {QStringLiteral("media-empty-warning")}, {}},
        {"paused", kPrinterStopped, {}, {QStringLiteral("paused")}, first},
        {"paused with a reason",
         kPrinterStopped,
         QStringLiteral("トナー交換中"),
         {QStringLiteral("paused")},
         first + QStringLiteral("\rトナー交換中")},
        {"stopped by what the printer says",
         kPrinterStopped,
         {},
         {QStringLiteral("media-jam-error")},
         first + QStringLiteral("\r紙詰まりです。")},
    };
    for (const Case& c : cases) {
        Queue q;
        q.state = c.state;
        q.message = c.message;
        q.reasons = c.reasons;
        EXPECT_EQ(s(WaitingReason(QStringLiteral("Office"), q)), s(c.waiting)) << c.name;
    }
}

TEST(PrintSystem, TheFakeStandsInWhileItLivesAndRecordsTheJobs)
{
    PrintSystem* platform = &CurrentPrintSystem();
    {
        FakePrintSystem fake;
        EXPECT_EQ(&CurrentPrintSystem(), &fake);
        EXPECT_EQ(CurrentPrintSystem().printers(), QStringList{QStringLiteral("Office")});
        fake.check = {true, QStringLiteral("理由"), {}};
        CurrentPrintSystem().jobStarting(QStringLiteral("Office"), QStringLiteral("請求先マスタ"));
        const PrintJobCheck check = CurrentPrintSystem().jobHandedOver();
        EXPECT_TRUE(check.failed);
        ASSERT_EQ(fake.jobs.size(), 1u);
        EXPECT_EQ(fake.jobs[0].title, QStringLiteral("請求先マスタ"));
    }
    EXPECT_EQ(&CurrentPrintSystem(), platform);
}
