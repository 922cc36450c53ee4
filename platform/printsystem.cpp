#include "platform/printsystem.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <ctime>
#include <dlfcn.h>

namespace kelbrin {

namespace {

PrintSystem*& installed()
{
    static PrintSystem* s = nullptr;
    return s;
}

CupsPrintSystem& platformPrintSystem()
{
    static CupsPrintSystem s;
    return s;
}

// A printer named with an instance ("Office/draft") is queued on the printer.
QString queueName(const QString& printer) { return printer.section(QLatin1Char('/'), 0, 0); }

} // namespace

PrintSystem& CurrentPrintSystem()
{
    PrintSystem* s = installed();
    return s ? *s : platformPrintSystem();
}

PrintSystem* InstallPrintSystem(PrintSystem* service)
{
    PrintSystem* old = installed();
    installed() = service;
    return old;
}

// ---- What the backend reads ------------------------------------------------------

namespace cups {

Queue QueueFromAttributes(const std::vector<std::pair<QString, QString>>& attributes)
{
    Queue q;
    for (const auto& [name, value] : attributes) {
        if (name == QLatin1String("printer-is-accepting-jobs")) {
            if (value == QLatin1String("false") || value == QLatin1String("0"))
                q.accepting = false;
            else if (value == QLatin1String("true") || value == QLatin1String("1"))
                q.accepting = true;
        } else if (name == QLatin1String("printer-state")) {
            // A number from the printer list, a keyword from a request.
            const QString v = value.trimmed();
            bool ok = false;
            int state = v.toInt(&ok);
            if (!ok)
                state = v == QLatin1String("idle")         ? kPrinterIdle
                        : v == QLatin1String("processing") ? kPrinterProcessing
                        : v == QLatin1String("stopped")    ? kPrinterStopped
                                                           : 0;
            if (state >= kPrinterIdle && state <= kPrinterStopped)
                q.state = state;
        } else if (name == QLatin1String("printer-state-message")) {
            q.message = value.trimmed();
        } else if (name == QLatin1String("printer-state-reasons")) {
            q.reasons.clear();
            for (const QString& r : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString reason = r.trimmed();
                if (!reason.isEmpty() && reason != QLatin1String("none"))
                    q.reasons << reason;
            }
        }
    }
    return q;
}

const Job* NewJob(const std::vector<Job>& jobs, int lastIdBefore, const QString& title)
{
    const Job* newest = nullptr;
    for (const Job& j : jobs)
        if (j.id > lastIdBefore && j.title == title && (!newest || j.id > newest->id))
            newest = &j;
    return newest;
}

namespace {

// What the printer's state adds to a reason: the administrator's message, or
// the known reasons in words.
QString queueDetail(const Queue& queue)
{
    if (!queue.message.isEmpty())
        return queue.message;
    struct Known {
        const char* keyword;
        const char16_t* text;
    };
    static const Known known[] = {
        {"media-empty", u"用紙がありません。"},
        {"media-needed", u"用紙がありません。"},
        {"media-jam", u"紙詰まりです。"},
        {"toner-empty", u"トナーがありません。"},
        {"marker-supply-empty", u"インクまたはトナーがありません。"},
        {"door-open", u"カバーが開いています。"},
        {"cover-open", u"カバーが開いています。"},
        {"offline", u"プリンタがオフラインです。"},
        {"connecting-to-device", u"プリンタに接続できません。"},
        {"paused", u"プリンタが一時停止しています。"},
    };
    QStringList words;
    for (const QString& reason : queue.reasons) {
        // "-error", "-warning" and "-report" only say how serious it is.
        QString keyword = reason;
        for (const char* suffix : {"-error", "-warning", "-report"})
            if (keyword.endsWith(QLatin1String(suffix)))
                keyword.chop(int(qstrlen(suffix)));
        for (const Known& k : known)
            if (keyword == QLatin1String(k.keyword) && !words.contains(QString::fromUtf16(k.text)))
                words << QString::fromUtf16(k.text);
    }
    return words.join(QString());
}

QString withDetail(const QString& first, const Queue& queue)
{
    const QString detail = queueDetail(queue);
    return detail.isEmpty() ? first : first + QLatin1Char('\r') + detail;
}

} // namespace

QString RefusalReason(int status, const QString& serverText, const QString& printer, const Queue& queue)
{
    const QString name = QStringLiteral("「%1」").arg(printer);
    switch (status) {
    case kStatusNotAcceptingJobs:
        return withDetail(QStringLiteral("プリンタ%1は印刷を受け付けていません。").arg(name), queue);
    case kStatusNotFound:
        return QStringLiteral("プリンタ%1が見つかりません。").arg(name);
    case kStatusForbidden:
    case kStatusNotAuthenticated:
    case kStatusNotAuthorized:
        return QStringLiteral("プリンタ%1で印刷する権限がありません。").arg(name);
    case kStatusServiceUnavailable:
        return QStringLiteral("印刷システム（CUPS）に接続できません。");
    default:
        break;
    }
    if (!queue.accepting)
        return withDetail(QStringLiteral("プリンタ%1は印刷を受け付けていません。").arg(name), queue);
    const QString text = serverText.trimmed();
    return text.isEmpty() ? QStringLiteral("印刷システムがジョブを受け付けませんでした（%1）。")
                                .arg(QStringLiteral("0x%1").arg(status, 4, 16, QLatin1Char('0')))
                          : text;
}

QString JobFailureReason(int jobState, const QString& printer, const Queue& queue)
{
    const QString name = QStringLiteral("「%1」").arg(printer);
    switch (jobState) {
    case kJobStopped:
        return withDetail(QStringLiteral("プリンタ%1が停止しているため、印刷が止まっています。").arg(name), queue);
    case kJobCanceled:
        return withDetail(QStringLiteral("プリンタ%1で印刷が取り消されました。").arg(name), queue);
    case kJobAborted:
        return withDetail(QStringLiteral("プリンタ%1で印刷が中止されました。").arg(name), queue);
    default:
        return {};
    }
}

QString WaitingReason(const QString& printer, const Queue& queue)
{
    if (queue.state != kPrinterStopped)
        return {};
    // The administrator's reason, when given ("paused" alone says no more
    // than the first line).
    Queue detail = queue;
    detail.reasons.removeAll(QStringLiteral("paused"));
    return withDetail(
        QStringLiteral("プリンタ「%1」は停止しています。プリンタが再開されると印刷されます。").arg(printer), detail);
}

} // namespace cups

// ---- libcups, loaded at run time -------------------------------------------------
// Only the calls and the three records below are used; their layout is that
// of libcups.so.2.

struct CupsPrintSystem::Library {
    struct Option {
        char* name;
        char* value;
    };
    struct Dest {
        char* name;
        char* instance;
        int isDefault;
        int optionCount;
        Option* options;
    };
    struct JobRec {
        int id;
        char* dest;
        char* title;
        char* user;
        char* format;
        int state;
        int size;
        int priority;
        time_t completedTime;
        time_t creationTime;
        time_t processingTime;
    };
    static constexpr int kWhichJobsAll = -1;
    static constexpr int kOpGetPrinterAttributes = 0x000B;
    static constexpr int kTagOperation = 0x01;
    static constexpr int kTagZero = 0x00;
    static constexpr int kTagUri = 0x45;

    using GetDestsFn = int (*)(Dest**);
    using FreeDestsFn = void (*)(int, Dest*);
    using GetJobsFn = int (*)(JobRec**, const char*, int, int);
    using FreeJobsFn = void (*)(int, JobRec*);
    using LastErrorFn = int (*)();
    using LastErrorStringFn = const char* (*)();
    using NewRequestFn = void* (*)(int);
    using AddStringFn = void* (*)(void*, int, int, const char*, const char*, const char*);
    using DoRequestFn = void* (*)(void*, void*, const char*);
    using DeleteFn = void (*)(void*);
    using FirstAttributeFn = void* (*)(void*);
    using NextAttributeFn = void* (*)(void*);
    using AttributeStringFn = size_t (*)(void*, char*, size_t);
    using GetNameFn = const char* (*)(void*);

    void* handle = nullptr;
    GetDestsFn getDests = nullptr;
    FreeDestsFn freeDests = nullptr;
    GetJobsFn getJobs = nullptr;
    FreeJobsFn freeJobs = nullptr;
    LastErrorFn lastError = nullptr;
    LastErrorStringFn lastErrorString = nullptr;
    NewRequestFn newRequest = nullptr;
    AddStringFn addString = nullptr;
    DoRequestFn doRequest = nullptr;
    DeleteFn deleteIpp = nullptr;
    FirstAttributeFn firstAttribute = nullptr;
    NextAttributeFn nextAttribute = nullptr;
    AttributeStringFn attributeString = nullptr;
    GetNameFn getName = nullptr;

    static Library* open()
    {
        void* h = dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!h)
            return nullptr;
        auto* l = new Library;
        l->handle = h;
        bool all = true;
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
            all = all && fn;
        };
        bind(l->getDests, "cupsGetDests");
        bind(l->freeDests, "cupsFreeDests");
        bind(l->getJobs, "cupsGetJobs");
        bind(l->freeJobs, "cupsFreeJobs");
        bind(l->lastError, "cupsLastError");
        bind(l->lastErrorString, "cupsLastErrorString");
        bind(l->newRequest, "ippNewRequest");
        bind(l->addString, "ippAddString");
        bind(l->doRequest, "cupsDoRequest");
        bind(l->deleteIpp, "ippDelete");
        bind(l->firstAttribute, "ippFirstAttribute");
        bind(l->nextAttribute, "ippNextAttribute");
        bind(l->attributeString, "ippAttributeString");
        bind(l->getName, "ippGetName");
        if (!all) {
            dlclose(h);
            delete l;
            return nullptr;
        }
        return l;
    }

    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};

CupsPrintSystem::CupsPrintSystem() : lib_(Library::open()) { }

CupsPrintSystem::~CupsPrintSystem() { delete lib_; }

bool CupsPrintSystem::loaded() const { return lib_ != nullptr; }

QStringList CupsPrintSystem::printers()
{
    QStringList names;
    if (!lib_)
        return names;
    Library::Dest* dests = nullptr;
    const int count = lib_->getDests(&dests);
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromLocal8Bit(dests[i].name);
        if (dests[i].instance)
            name += QLatin1Char('/') + QString::fromLocal8Bit(dests[i].instance);
        names << name;
    }
    lib_->freeDests(count, dests);
    return names;
}

QString CupsPrintSystem::defaultPrinter()
{
    QString name;
    if (!lib_)
        return name;
    Library::Dest* dests = nullptr;
    const int count = lib_->getDests(&dests);
    for (int i = 0; i < count; ++i)
        if (dests[i].isDefault) {
            name = QString::fromLocal8Bit(dests[i].name);
            if (dests[i].instance)
                name += QLatin1Char('/') + QString::fromLocal8Bit(dests[i].instance);
        }
    lib_->freeDests(count, dests);
    return name;
}

cups::Queue CupsPrintSystem::queue(const QString& printer)
{
    std::vector<std::pair<QString, QString>> attributes;
    if (!lib_)
        return {};
    void* request = lib_->newRequest(Library::kOpGetPrinterAttributes);
    const QByteArray uri = "ipp://localhost/printers/" + QUrl::toPercentEncoding(queueName(printer));
    lib_->addString(request, Library::kTagOperation, Library::kTagUri, "printer-uri", nullptr, uri.constData());
    // The request is freed by cupsDoRequest.
    if (void* response = lib_->doRequest(nullptr, request, "/")) {
        for (void* a = lib_->firstAttribute(response); a; a = lib_->nextAttribute(response)) {
            const char* name = lib_->getName(a);
            if (!name)
                continue;
            char buffer[2048];
            lib_->attributeString(a, buffer, sizeof buffer);
            attributes.emplace_back(QString::fromUtf8(name), QString::fromUtf8(buffer));
        }
        lib_->deleteIpp(response);
    }
    return cups::QueueFromAttributes(attributes);
}

std::vector<cups::Job> CupsPrintSystem::jobs(const QString& printer)
{
    std::vector<cups::Job> out;
    if (!lib_)
        return out;
    Library::JobRec* jobs = nullptr;
    const QByteArray name = queueName(printer).toLocal8Bit();
    const int count = lib_->getJobs(&jobs, name.constData(), 1, Library::kWhichJobsAll);
    for (int i = 0; i < count; ++i)
        out.push_back({jobs[i].id, QString::fromUtf8(jobs[i].title ? jobs[i].title : ""), jobs[i].state});
    if (count > 0)
        lib_->freeJobs(count, jobs);
    return out;
}

void CupsPrintSystem::jobStarting(const QString& printer, const QString& title)
{
    printer_ = printer;
    title_ = title;
    lastIdBefore_ = 0;
    for (const cups::Job& j : jobs(printer))
        lastIdBefore_ = std::max(lastIdBefore_, j.id);
}

PrintJobCheck CupsPrintSystem::jobHandedOver()
{
    if (!lib_ || printer_.isEmpty())
        return {};
    // First, before any other request replaces it: the server's answer to
    // the hand-over.
    const int status = lib_->lastError();
    const char* text = lib_->lastErrorString();
    const QString serverText = QString::fromUtf8(text ? text : "");
    const QString printer = printer_;
    printer_.clear();
    if (status >= cups::kStatusFirstFailure)
        return {true, cups::RefusalReason(status, serverText, printer, queue(printer)), {}};
    const std::vector<cups::Job> all = jobs(printer);
    const cups::Job* job = cups::NewJob(all, lastIdBefore_, title_);
    const cups::Queue q = queue(printer);
    if (job) {
        const QString reason = cups::JobFailureReason(job->state, printer, q);
        if (!reason.isEmpty())
            return {true, reason, {}};
    }
    return {false, {}, cups::WaitingReason(printer, q)};
}

// ---------------------------------------------------------------------------------

FakePrintSystem::FakePrintSystem() { previous_ = InstallPrintSystem(this); }

FakePrintSystem::~FakePrintSystem() { InstallPrintSystem(previous_); }

void FakePrintSystem::jobStarting(const QString& printer, const QString& title) { starting_ = {printer, title}; }

PrintJobCheck FakePrintSystem::jobHandedOver()
{
    jobs.push_back(starting_);
    return check;
}

} // namespace kelbrin
