#pragma once
// The print system: which printers are installed, and what became of a job
// handed to one of them.
//
// Qt prints through the print system but says nothing when it refuses a job
// (a queue that rejects jobs, a printer removed meanwhile) or aborts it at
// once: the painter ends as if all went well. So right before a job is
// handed over the caller says jobStarting(), and right after (the painter
// ended) jobHandedOver() tells whether the job failed, and why, in words for
// the user.
//
// On Linux the print system is CUPS, which Qt's print plug-in talks to. The
// backend loads libcups at run time (the library that plug-in uses, so the
// two share one connection state and building needs no CUPS development
// files). The answer the server gave to the hand-over is libcups' last status
// of this thread; the job itself is the newest job of the user on that
// printer with the job's title that was not there before. Where libcups is
// not there, no printer is installed and a job cannot be checked.
#include <QString>
#include <QStringList>
#include <vector>

namespace kelbrin {

struct PrintJobCheck {
    bool failed = false;
    QString reason; // why, for the user; empty when the job did not fail
    // A job taken that waits: its printer is stopped (an administrator paused
    // it), and the job prints once the printer is started again. Why, for
    // the user; empty when nothing holds the job back.
    QString waiting;
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    // The installed printers (empty: none).
    virtual QStringList printers() = 0;
    // The default printer; "" when there is none.
    virtual QString defaultPrinter() = 0;
    // Right before a job named `title` is handed to `printer`.
    virtual void jobStarting(const QString& printer, const QString& title) = 0;
    // Right after it was handed over.
    virtual PrintJobCheck jobHandedOver() = 0;
};

// The service in use (the platform's one unless another was installed).
PrintSystem& CurrentPrintSystem();
// Installs a service; nullptr restores the platform's one. Returns the
// previous service (nullptr when it was the platform's one).
PrintSystem* InstallPrintSystem(PrintSystem* service);

// ---- What the CUPS backend reads, as plain data --------------------------------

namespace cups {

// IPP printer states and job states.
inline constexpr int kPrinterIdle = 3;
inline constexpr int kPrinterProcessing = 4;
inline constexpr int kPrinterStopped = 5;
inline constexpr int kJobPending = 3;
inline constexpr int kJobHeld = 4;
inline constexpr int kJobProcessing = 5;
inline constexpr int kJobStopped = 6;
inline constexpr int kJobCanceled = 7;
inline constexpr int kJobAborted = 8;
inline constexpr int kJobCompleted = 9;

// IPP status codes of a request (the server's answer to the hand-over).
inline constexpr int kStatusOk = 0x0000;
inline constexpr int kStatusForbidden = 0x0401;
inline constexpr int kStatusNotAuthenticated = 0x0402;
inline constexpr int kStatusNotAuthorized = 0x0403;
inline constexpr int kStatusNotFound = 0x0406;
inline constexpr int kStatusServiceUnavailable = 0x0503;
inline constexpr int kStatusNotAcceptingJobs = 0x0506;
// Codes below this one are successes.
inline constexpr int kStatusFirstFailure = 0x0100;

// A printer queue as the server describes it.
struct Queue {
    bool accepting = true;    // "printer-is-accepting-jobs"
    int state = kPrinterIdle; // "printer-state"
    QString message;          // "printer-state-message", the administrator's reason
    QStringList reasons;      // "printer-state-reasons", "none" left out
};

// A queue from its attributes as text, by name (what cupsGetDests and a
// printer-attributes request give): "true"/"false", the state as a number or
// its keyword ("idle", "processing", "stopped"), the reasons separated by
// commas. Missing or unreadable values keep the defaults of Queue.
Queue QueueFromAttributes(const std::vector<std::pair<QString, QString>>& attributes);

struct Job {
    int id = 0;
    QString title;
    int state = kJobPending;
};

// The job that came with the hand-over: the newest job titled `title` whose
// id is above `lastIdBefore`; nullptr when there is none (the server kept no
// record of it, or never took it).
const Job* NewJob(const std::vector<Job>& jobs, int lastIdBefore, const QString& title);

// Why the server refused the job, for the user: `status` is its answer to the
// hand-over, `serverText` the text it gave with it, `queue` the printer's
// state as read afterwards.
QString RefusalReason(int status, const QString& serverText, const QString& printer, const Queue& queue);

// Why the job failed, or "" when its state is not a failure (pending, held,
// processing, completed). A job stopped, cancelled or aborted right after it
// was handed over failed.
QString JobFailureReason(int jobState, const QString& printer, const Queue& queue);

// Why a job the queue took waits, or "" when the printer is not stopped:
// a stopped printer keeps its jobs until it is started again.
QString WaitingReason(const QString& printer, const Queue& queue);

} // namespace cups

// The Linux backend.
class CupsPrintSystem : public PrintSystem {
public:
    CupsPrintSystem();
    ~CupsPrintSystem() override;
    CupsPrintSystem(const CupsPrintSystem&) = delete;
    CupsPrintSystem& operator=(const CupsPrintSystem&) = delete;

    // Whether libcups could be loaded.
    bool loaded() const;

    QStringList printers() override;
    QString defaultPrinter() override;
    void jobStarting(const QString& printer, const QString& title) override;
    PrintJobCheck jobHandedOver() override;

    // The queue and the user's jobs on a printer, as the server tells them.
    cups::Queue queue(const QString& printer);
    std::vector<cups::Job> jobs(const QString& printer);

private:
    struct Library;
    Library* lib_ = nullptr;
    QString printer_;
    QString title_;
    int lastIdBefore_ = 0;
};

// Test double. Installs itself while it lives. Holds the printers and the
// check the next jobs get, and records every job handed over.
class FakePrintSystem : public PrintSystem {
public:
    FakePrintSystem();
    ~FakePrintSystem() override;
    FakePrintSystem(const FakePrintSystem&) = delete;
    FakePrintSystem& operator=(const FakePrintSystem&) = delete;

    QStringList installed{QStringLiteral("Office")};
    QString defaultName;
    PrintJobCheck check; // what every job handed over gets

    struct HandedOver {
        QString printer;
        QString title;
    };
    std::vector<HandedOver> jobs; // in order

    QStringList printers() override { return installed; }
    QString defaultPrinter() override { return defaultName; }
    void jobStarting(const QString& printer, const QString& title) override;
    PrintJobCheck jobHandedOver() override;

private:
    PrintSystem* previous_ = nullptr;
    HandedOver starting_;
};

} // namespace kelbrin
