// Printing to a real print queue: a CUPS server of the test's own (its
// configuration, spool and socket in a temporary folder) with one queue,
// "KelbrinTest", a PDF printer whose output goes to a file. The list goes
// there through Qt's print dialog as a user sends it, and the output is read
// back with poppler's tools. A queue that rejects jobs is reported; a queue
// that is stopped takes the job, and the user is told it waits.
//
// The server runs as root (it hands the filters to the user lp), so the
// tests are skipped for any other user. They run in a program of their own:
// libcups takes the server from CUPS_SERVER once per program.
#include "platform/messages.h"
#include "platform/printsystem.h"
#include "reports/printform.h"
#include "reports/reportpreview.h"
#include "tests/reports/reportfixture.h"
#include "tests/reports/reporttools.h"
#include "tests/support/modalscript.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kelbrin {
namespace {

using testing::ModalScript;
namespace fs = std::filesystem;

const QString kQueue = QStringLiteral("KelbrinTest");
const char* kPdfPrinterPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Runs a CUPS tool against the test's server; its output, or a failure.
QString runCups(const QString& program, QStringList args, const QString& socket, bool* ok = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForStarted(10000) && p.waitForFinished(30000);
    const bool good = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = good;
    else
        EXPECT_TRUE(good) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                          << p.readAll().toStdString();
    return QString::fromUtf8(p.readAll());
}

// The server: started once for the program, ended with it.
class CupsServer {
public:
    // Starts the server with the queue; "" when it runs, otherwise why not.
    QString start()
    {
        root_ = std::make_unique<test::TempDir>();
        const std::string d = root_->path();
        // The filters run as the user lp: the folders are theirs to pass.
        fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
        for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out"})
            fs::create_directories(d + "/" + sub);
        fs::permissions(d + "/out", fs::perms::all);
        socket = QString::fromStdString(d + "/cups.sock");
        output = QString::fromStdString(d + "/out/job.pdf");
        test::writeBytes(d + "/conf/cups-files.conf",
                         "ServerRoot " + d + "/conf\nRequestRoot " + d + "/spool\nTempDir " + d +
                             "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                             "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                             "/log/page_log\nPrintcap " + d +
                             "/printcap\nFileDevice Yes\nUser lp\nGroup lp\n"
                             "SystemGroup root\n");
        test::writeBytes(d + "/conf/cupsd.conf",
                         "Listen " + d +
                             "/cups.sock\nLogLevel info\nWebInterface No\nBrowsing No\n"
                             "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), QString::fromStdString(d + "/conf/cupsd.conf"),
                       QStringLiteral("-s"), QString::fromStdString(d + "/conf/cups-files.conf")});
        if (!server_.waitForStarted(10000))
            return QStringLiteral("cupsd did not start (cups installed?)");
        // The scheduler answers once it listens.
        const QDeadlineTimer deadline(20000);
        bool running = false;
        while (!running && !deadline.hasExpired() && server_.state() == QProcess::Running) {
            QTest::qWait(100);
            runCups(QStringLiteral("/usr/bin/lpstat"), {QStringLiteral("-r")}, socket, &running);
        }
        if (!running)
            return QStringLiteral("cupsd did not answer: ") + QString::fromUtf8(server_.readAll());
        bool added = false;
        const QString said =
            runCups(QStringLiteral("/usr/sbin/lpadmin"),
                    {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file://") + output, QStringLiteral("-P"), QString::fromLatin1(kPdfPrinterPpd)},
                    socket, &added);
        if (!added)
            return QStringLiteral("lpadmin could not add the queue: ") + said;
        // This program's libcups, and with it Qt, asks this server.
        qputenv("CUPS_SERVER", socket.toUtf8());
        return {};
    }

    void stop()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) {
                server_.kill();
                server_.waitForFinished(10000);
            }
        }
        root_.reset();
    }

    QString socket;
    QString output; // what the queue printed

private:
    std::unique_ptr<test::TempDir> root_;
    QProcess server_;
};

class PrintQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0)
            return;
        server = new CupsServer;
        failure = new QString(server->start());
    }
    static void TearDownTestSuite()
    {
        if (server)
            server->stop();
        delete server;
        delete failure;
        server = nullptr;
        failure = nullptr;
    }
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the test's own CUPS server runs only as root";
        ASSERT_TRUE(failure && failure->isEmpty()) << (failure ? failure->toStdString() : std::string());
        QFile::remove(server->output);
        runCups(QStringLiteral("/usr/sbin/cupsaccept"), {kQueue}, server->socket);
        runCups(QStringLiteral("/usr/sbin/cupsenable"), {kQueue}, server->socket);
    }

    // Waits for the newest job on the queue to end; its state.
    int waitForTheJob()
    {
        CupsPrintSystem cups;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const std::vector<cups::Job> jobs = cups.jobs(kQueue);
            if (!jobs.empty()) {
                const auto newest =
                    std::max_element(jobs.begin(), jobs.end(), [](auto& a, auto& b) { return a.id < b.id; });
                // A completed job has its output written.
                if (newest->state >= cups::kJobStopped &&
                    (newest->state != cups::kJobCompleted || QFileInfo::exists(server->output)))
                    return newest->state;
            }
            QTest::qWait(100);
        }
        ADD_FAILURE() << "the job did not end within 30 seconds";
        return 0;
    }

    static CupsServer* server;
    static QString* failure;
};

CupsServer* PrintQueue::server = nullptr;
QString* PrintQueue::failure = nullptr;

TEST_F(PrintQueue, TheBackendSeesTheQueueAndItsState)
{
    CupsPrintSystem cups;
    ASSERT_TRUE(cups.loaded());
    EXPECT_TRUE(cups.printers().contains(kQueue));
    EXPECT_TRUE(cups.queue(kQueue).accepting);
    runCups(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("-r"), QStringLiteral("トナー交換中"), kQueue},
            server->socket);
    const cups::Queue rejecting = cups.queue(kQueue);
    EXPECT_FALSE(rejecting.accepting);
    EXPECT_EQ(rejecting.message, QStringLiteral("トナー交換中"));
}

// "Pages from 2 to 3" of a 7-page list, two copies, to the queue: exactly
// those pages, twice, under the report's title.
TEST_F(PrintQueue, ThePagesAndCopiesChosenReachTheQueue)
{
    ScriptedMessages messages;
    const auto set = test::setOfPages(7);
    TPrintForm form(*set);
    form.show();
    QString status;
    test::withPreview(form, [&](TReportPreview& preview) {
        ModalScript dialog([&](QWidget* w) { test::answerPrintDialog(w, kQueue, {}, {"printRange", 2, 3, 2, true}); });
        QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
        status = preview.StatusBar->text();
    });
    EXPECT_EQ(messages.count(), 0u) << messages.last().text.toStdString();
    EXPECT_EQ(status, QStringLiteral("プリンタ「KelbrinTest」に送りました"));
    EXPECT_EQ(waitForTheJob(), cups::kJobCompleted);
    CupsPrintSystem cups;
    const std::vector<cups::Job> jobs = cups.jobs(kQueue);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().title, QStringLiteral("口座振替データ"));
    ASSERT_TRUE(QFileInfo::exists(server->output));
    EXPECT_EQ(test::pdfPageCount(server->output), 4);
    EXPECT_EQ(test::pdfFootNumbers(server->output), std::vector<int>({2, 3, 2, 3}));
}

// The print system's word on the job, from the server (a queue that rejects
// jobs) and through the fake (a job it reports failed).
TEST_F(PrintQueue, AJobThatFailsIsReportedWithItsReason)
{
    struct Case {
        const char* name;
        bool reject; // the queue rejects jobs
        bool fake;   // the fake print system reports the job failed
        QString message;
    };
    const Case cases[] = {
        {"the queue rejects jobs", true, false,
         QStringLiteral("印刷できませんでした。\rプリンタ「KelbrinTest」は印刷を受け付けていません。\rトナー交換中")},
        {"the print system says the job failed", false, true,
         QStringLiteral("印刷できませんでした。\rプリンタ「KelbrinTest」で印刷が中止されました。")},
    };
    const auto set = test::makeSet(test::payableRows(3));
    for (const Case& c : cases) {
        if (c.reject)
            runCups(QStringLiteral("/usr/sbin/cupsreject"),
                    {QStringLiteral("-r"), QStringLiteral("トナー交換中"), kQueue}, server->socket);
        std::unique_ptr<FakePrintSystem> fake;
        if (c.fake) {
            fake = std::make_unique<FakePrintSystem>();
            fake->installed = {kQueue};
            fake->check = {true, QStringLiteral("プリンタ「KelbrinTest」で印刷が中止されました。"), {}};
        }
        ScriptedMessages messages;
        TPrintForm form(*set);
        form.show();
        test::withPreview(form, [&](TReportPreview& preview) {
            ModalScript dialog([&](QWidget* w) { test::answerPrintDialog(w, kQueue, {}, {"printAll"}); });
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
            EXPECT_TRUE(preview.isVisible()) << c.name;
            EXPECT_EQ(preview.StatusBar->text(),
                      QStringLiteral("印刷できませんでした：") + c.message.section('\r', 1, 1))
                << c.name;
        });
        ASSERT_EQ(messages.count(), 1u) << c.name;
        EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
        EXPECT_EQ(messages.last().text, c.message) << c.name;
        if (c.fake) {
            ASSERT_EQ(fake->jobs.size(), 1u) << c.name;
            EXPECT_EQ(fake->jobs[0].printer, kQueue) << c.name;
            EXPECT_EQ(fake->jobs[0].title, QStringLiteral("口座振替データ")) << c.name;
        }
        runCups(QStringLiteral("/usr/sbin/cupsaccept"), {kQueue}, server->socket);
    }
}

// One preview, three jobs: the status line tells each one's fate, never the
// one before: sent; refused by a queue that rejects jobs; taken by a stopped
// queue, where it waits, and printed once the queue is started again.
TEST_F(PrintQueue, TheStatusLineTellsWhatBecameOfTheLastJob)
{
    const auto set = test::makeSet(test::payableRows(3));
    ScriptedMessages messages;
    TPrintForm form(*set);
    form.show();
    std::vector<QString> statuses;
    test::withPreview(form, [&](TReportPreview& preview) {
        auto print = [&] {
            ModalScript dialog([&](QWidget* w) { test::answerPrintDialog(w, kQueue, {}, {"printAll"}); });
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
            statuses.push_back(preview.StatusBar->text());
        };
        print();
        EXPECT_EQ(waitForTheJob(), cups::kJobCompleted);

        runCups(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("-r"), QStringLiteral("トナー交換中"), kQueue},
                server->socket);
        print();
        preview.grab().save(test::screenshotPath(QStringLiteral("preview_queue_refused")));
        runCups(QStringLiteral("/usr/sbin/cupsaccept"), {kQueue}, server->socket);

        QFile::remove(server->output);
        runCups(QStringLiteral("/usr/sbin/cupsdisable"), {QStringLiteral("-r"), QStringLiteral("用紙補充中"), kQueue},
                server->socket);
        print();
        preview.grab().save(test::screenshotPath(QStringLiteral("preview_queue_stopped")));
    });
    EXPECT_EQ(
        statuses,
        std::vector<QString>({
            QStringLiteral("プリンタ「KelbrinTest」に送りました"),
            QStringLiteral("印刷できませんでした：プリンタ「KelbrinTest」は印刷を受け付けていません。"),
            QStringLiteral("プリンタ「KelbrinTest」に送りました。プリンタが停止しているため、再開されると印刷されます"),
        }));
    ASSERT_EQ(messages.count(), 2u) << messages.shownTexts().toStdString();
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(
        messages.shown()[0].text,
        QStringLiteral("印刷できませんでした。\rプリンタ「KelbrinTest」は印刷を受け付けていません。\rトナー交換中"));
    EXPECT_EQ(messages.shown()[1].kind, MessageKind::Warning);
    EXPECT_EQ(
        messages.shown()[1].text,
        QStringLiteral("プリンタ「KelbrinTest」は停止しています。プリンタが再開されると印刷されます。\r用紙補充中"));

    // The job waited in the queue, and prints once the queue is started.
    CupsPrintSystem cups;
    std::vector<cups::Job> jobs = cups.jobs(kQueue);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().state, cups::kJobPending);
    EXPECT_FALSE(QFileInfo::exists(server->output));
    runCups(QStringLiteral("/usr/sbin/cupsenable"), {kQueue}, server->socket);
    EXPECT_EQ(waitForTheJob(), cups::kJobCompleted);
    EXPECT_EQ(test::pdfPageCount(server->output), 1);
}

// キャンセル while the list is printed to the queue: the pages painted so far
// do not reach the printer, and the status line says the print was
// cancelled. The next print goes whole.
TEST_F(PrintQueue, APrintStoppedWithCancelSendsNothingToTheQueue)
{
    ScriptedMessages messages;
    const auto set = test::setOfPages(6);
    TPrintForm form(*set);
    form.show();
    CupsPrintSystem cups;
    const size_t jobsBefore = cups.jobs(kQueue).size();
    std::vector<QString> status;
    test::withPreview(form, [&](TReportPreview& preview) {
        for (const bool cancel : {true, false}) {
            preview.OnPrintProgress = [&](QProgressDialog& progress, int page, int) {
                if (cancel && page == 2)
                    QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
            };
            ModalScript dialog([&](QWidget* w) { test::answerPrintDialog(w, kQueue, {}, {"printAll"}); });
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
            status.push_back(preview.StatusBar->text());
            if (cancel) {
                EXPECT_EQ(cups.jobs(kQueue).size(), jobsBefore);
                EXPECT_FALSE(QFileInfo::exists(server->output));
            }
        }
    });
    EXPECT_EQ(messages.count(), 0u) << messages.last().text.toStdString();
    EXPECT_EQ(status, std::vector<QString>({QStringLiteral("印刷をキャンセルしました"),
                                            QStringLiteral("プリンタ「KelbrinTest」に送りました")}));
    EXPECT_EQ(waitForTheJob(), cups::kJobCompleted);
    EXPECT_EQ(cups.jobs(kQueue).size(), jobsBefore + 1);
    EXPECT_EQ(test::pdfPageCount(server->output), 6);
}

} // namespace
} // namespace kelbrin
