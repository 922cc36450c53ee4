// The tables a large office holds in memory, at 10,000, 100,000 and
// 1,000,000 customers (--customers=N,N,... for others; --rounds=R, 5 unless
// given), each step as the user waits for it and in a fresh process (a cold
// allocator), beside its floor measured in the same process (bench/floors.h),
// and the process's memory after the step beside the size of the file the
// step handles:
//
//   extraction  all customers into the request set (the dialog's "抽出"),
//               against read(2) of Custom.dat split at its records;
//   open        a saved set from its slot into the set, with the state later
//               edits are measured against (the dialog's "開く" and what the
//               main window does after it), against read(2) of the slot's two
//               files split at their records;
//   save        the set opened from that slot, one amount changed, saved into
//               it again and marked unchanged, against a durable replace of
//               the same three files' bytes;
//   editor      the customer editor opened over Custom.dat and shown, against
//               read(2) of Custom.dat split at its records and a bare window
//               of the editor's size shown (bench/windowfloor.h);
//   floppy      the floppy command's check and the writing of the request
//               file of a set of 999,999 payable rows (the trailer's most; as
//               many as there are customers below that) into the folder
//               standing for the floppy, against a durable replace of the
//               request file's bytes.
//
// Goals, each a ratio within one run: every step at most 5 times its floor,
// and the memory the data takes after it at most 3 times the file: the
// process's resident size after the step less that of the bare process (the
// program and its libraries running with the main window's empty request
// set; for the editor, the program's windows made and its main window
// shown, before anything was read). The resident size itself is shown too,
// and the growth during the step and its peak over the process before it. The
// machine may be shared: the medians of the rounds are shown, with the
// quartiles of the step.
#include "benchutil.h"
#include "floors.h"
#include "freshrun.h"
#include "windowfloor.h"

#include "app/application.h"
#include "app/mainform.h"
#include "bank/bankcodeform.h"
#include "bank/core/requestwriter.h"
#include "foundation/datafile.h"
#include "masters/customform.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "platform/messages.h"
#include "workspace/set/extraction.h"
#include "workspace/set/outputcheck.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kelbrin;
namespace fs = std::filesystem;

namespace {

constexpr int kMostRequestRows = 999999;
constexpr double kTimeGoal = 5;
constexpr double kMemoryGoal = 3;

const QDateTime kSaveTime(QDate(2024, 3, 15), QTime(14, 5));

// A folder for one size: Custom.dat, Regist.dat, slot 1 holding the
// extraction of all customers, slot 2 a set of payable rows only, and the
// folder that stands for the floppy.
std::string makeOffice(int customers)
{
    char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    SetExecutablePathOverride(dir + "/Tovane");
    std::string company;
    AppendRecord(company, {"1234567890", "\xc3\xbd\xc4", "\xce\xdd\xc3\xdd", "\x95\x81\x92\xca", "7654321", "\x81\xfc",
                           "FD000001", "\xb6)\xc3\xbd\xc4", "0123", "456"});
    ReplaceFileAtomically(EnsureDataFile(kCompanyMasterName), company);
    TStrColGrid slotList;
    SetUpSlotGrid(slotList);
    ReplaceFileAtomically(EnsureDataFile(kSlotIndexName), SlotIndexBytes(slotList));
    {
        // Slot 2: every amount payable.
        std::string payable = bench::SampleCustomerMaster(std::min(customers, kMostRequestRows), true);
        ReplaceFileAtomically(EnsureDataFile(kCustomerMasterName), payable);
        TransferDataSet set;
        ExtractTransferData(set, 0, 4, 26);
        SaveSetToSlot(set, slotList, 2, kSaveTime);
    }
    ReplaceFileAtomically(DataFilePath(kCustomerMasterName), bench::SampleCustomerMaster(customers));
    TransferDataSet set;
    ExtractTransferData(set, 0, 4, 26);
    SaveSetToSlot(set, slotList, 1, kSaveTime);
    fs::create_directory(dir + "/floppy");
    return dir;
}

// ---- The steps, each in its own process -------------------------------------

// Every question answered Yes, nothing shown.
class AnswerYes : public MessageService {
public:
    bool show(QWidget*, MessageKind, const QString&, const QString&) override { return true; }
};

struct Step {
    const char* name;
    const char* what;  // what is measured
    const char* floor; // what the floor is
    // The file whose size the memory is set beside.
    std::string (*file)();
    bench::FreshResult (*run)(bool floorFirst);
    // For a step that reads files: the same bytes read through one 1 MiB
    // buffer, keeping nothing, shown beside the floor (null: none).
    std::vector<std::string> (*reads)() = nullptr;
};

// The strictest floor of a reading step, measured after the step and its
// floor in the same process.
void addReference(bench::FreshResult& r, std::vector<std::string> (*reads)())
{
    if (!reads)
        return;
    const std::vector<std::string> files = reads();
    r.referenceMs = bench::TimeOnce([&] {
                        for (const std::string& f : files)
                            bench::ReadThroughFloor(f);
                    }).wall;
}

std::string customFile() { return DataFilePath(kCustomerMasterName); }
std::string detailFile() { return DataFilePath(SlotDetailName(1)); }
std::string requestFile() { return DataFilePath(SlotDetailName(2)); }
std::vector<std::string> customReads() { return {customFile()}; }
std::vector<std::string> slotReads() { return {DataFilePath(SlotHeaderName(1)), detailFile()}; }

void failed(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

bench::FreshResult runExtraction(bool floorFirst)
{
    TransferDataSet set; // the main window's, empty
    const bench::Memory bare = bench::ProcessMemory();
    return bench::MeasureFresh(
        floorFirst, bare, [] { bench::ReadFloor(customFile()); },
        [&] {
            ExtractTransferData(set, 0, 4, 26);
            if (set.DataStrColGrid.RowCount() < 2)
                failed("nothing extracted");
        });
}

bench::FreshResult runOpen(bool floorFirst)
{
    TransferDataSet set; // the main window's, empty
    const bench::Memory bare = bench::ProcessMemory();
    return bench::MeasureFresh(
        floorFirst, bare,
        [] {
            bench::ReadFloor(DataFilePath(SlotHeaderName(1)));
            bench::ReadFloor(detailFile());
        },
        [&] {
            OpenSlot(set, 1);
            set.MarkUnchanged();
            set.SetStatus(SavedDataText(), QString());
            if (set.IsUnsaved())
                failed("opened set counts as changed");
        });
}

bench::FreshResult runSave(bool floorFirst)
{
    TransferDataSet set; // the main window's, empty
    const bench::Memory bare = bench::ProcessMemory();
    OpenSlot(set, 1);
    set.MarkUnchanged();
    TStrColGrid slotList;
    SetUpSlotGrid(slotList);
    LoadSlotIndex(slotList);
    // One amount typed and committed, as the user would before saving (each
    // round saves another).
    set.DataStrColGrid.SetCell(dcSeikyuu, 1, set.DataStrColGrid.CellText(dcSeikyuu, 1) == "1234" ? "4321" : "1234");
    set.CommitPendingEdit();
    if (!set.IsUnsaved())
        failed("the edit did not count");
    return bench::MeasureFresh(
        floorFirst, bare,
        [&] {
            // The same bytes, made first (not timed).
            const std::string bytes[3] = {SlotDetailBytes(set), SlotHeaderBytes(set, "04", "26"),
                                          SlotIndexBytes(slotList)};
            return bench::TimeOnce([&] {
                       for (int i = 0; i < 3; ++i)
                           bench::DurableReplace(DataFilePath("Floor" + std::to_string(i)), bytes[i]);
                   })
                .wall;
        },
        [&] {
            if (set.DetailsChanged)
                set.RecalcTotals();
            SaveSetToSlot(set, slotList, 1, kSaveTime);
            set.MarkUnchanged();
            set.SetStatus(SavedDataText(), QString());
            if (set.IsUnsaved())
                failed("saved set counts as changed");
        });
}

bench::FreshResult runEditor(bool floorFirst)
{
    int argc = 1;
    char name[] = "bench_tables";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program as the user has it when he opens the editor: its
    // application (font, style) and its windows, the main window shown.
    TovaneApplication app(argc, argv);
    AnswerYes yes;
    InstallMessageService(&yes);
    const std::unique_ptr<ProgramWindows> windows = CreateProgramWindows();
    if (!windows || !windows->main)
        failed("the program's windows were not made");
    windows->main->show();
    QApplication::processEvents();
    const GroupTable groups = windows->group ? windows->group->Groups() : GroupTable{};
    const bench::Memory bare = bench::ProcessMemory();
    const QSize size = bench::CustomerEditorSize();
    std::unique_ptr<TCustomForm> form;
    const bench::FreshResult r = bench::MeasureFresh(
        floorFirst, bare, [&] { return bench::ReadAndShowFloor(customFile(), size); },
        [&] {
            // As the main window's 請求先 button makes it.
            form = std::make_unique<TCustomForm>(windows->bank.get(), groups, windows->main.get());
            form->show();
            QApplication::processEvents();
            if (form->Grid().RowCount() < 2 || form->Modified())
                failed("the editor did not open its list");
        });
    if (form->size() != size) {
        std::fprintf(stderr, "the editor is %dx%d, the floor's window %dx%d\n", form->width(), form->height(),
                     size.width(), size.height());
        failed("the floor's window is not of the editor's size");
    }
    return r;
}

bench::FreshResult runFloppy(bool floorFirst)
{
    TransferDataSet set; // the main window's, empty
    const bench::Memory bare = bench::ProcessMemory();
    OpenSlot(set, 2);
    set.MarkUnchanged();
    const std::string folder = fs::path(DataFilePath("x")).parent_path().string() + "/floppy";
    return bench::MeasureFresh(
        floorFirst, bare,
        [&] {
            const std::string bytes = BuildRequestFile(set).bytes; // made first, not timed
            return bench::TimeOnce([&] { bench::DurableReplace(folder + "/floor", bytes); }).wall;
        },
        [&] {
            // As the main window's command: the totals, the check, then the
            // file made as it is written.
            if (set.DetailsChanged)
                set.RecalcTotals();
            if (CheckForOutput(set))
                failed("the set does not pass the check");
            if (WriteCheckedRequestFile(folder, set).result != RequestWrite::Written)
                failed("the request file was not written");
            set.MarkUnchanged();
        });
}

const std::vector<Step>& steps()
{
    static const std::vector<Step> s = {
        {"extraction", "extraction of all customers", "read(2) of Custom.dat + split", customFile, runExtraction,
         customReads},
        {"open", "open of slot 1 with its change state", "read(2) of its two files + split", detailFile, runOpen,
         slotReads},
        {"save", "save into slot 1 with its change state", "durable replace of the three files", detailFile, runSave},
        {"editor", "customer editor open and shown", "read(2) of Custom.dat + split + a bare window shown", customFile,
         runEditor, customReads},
        {"floppy", "floppy check + write of the request file", "durable replace of the file's bytes", requestFile,
         runFloppy},
    };
    return s;
}

std::vector<int> numbers(const std::string& text)
{
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stoi(item));
    return out;
}

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    if (const auto call = bench::FreshCallOf(argc, argv)) {
        // A child: the folder and the step.
        SetExecutablePathOverride(call->args.at(0) + "/Tovane");
        for (const Step& s : steps())
            if (call->step == s.name) {
                bench::FreshResult r = s.run(call->floorFirst);
                addReference(r, s.reads);
                bench::PrintFreshResult(r);
                std::fflush(stdout);
                std::_Exit(0); // the memory is measured; nothing to give back
            }
        return 2;
    }

    std::vector<int> sizes = {10000, 100000, 1000000};
    int rounds = 5;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--customers=", 0) == 0)
            sizes = numbers(a.substr(12));
        else if (a.rfind("--prepare=", 0) == 0) {
            // The folder of one size, kept, for running a step by hand
            // (--fresh=<step> floor-first <folder>) under a profiler.
            std::printf("%s\n", makeOffice(std::stoi(a.substr(10))).c_str());
            return 0;
        } else if (a.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::stoi(a.substr(9)));
        else if (a.rfind("--steps=", 0) == 0) {
            std::stringstream in(a.substr(8));
            std::string item;
            while (std::getline(in, item, ','))
                only.push_back(item);
        }
    }
    // What the customer editor costs without data: its window over an empty
    // master (its controls, fonts and layout), for reading the editor's
    // figures at the smaller sizes.
    if (only.empty() || std::find(only.begin(), only.end(), "editor") != only.end()) {
        char tmpl[] = "/tmp/kelbrin-bench-XXXXXX";
        const std::string empty = ::mkdtemp(tmpl);
        ReplaceFileAtomically(empty + "/Custom.dat", std::string());
        std::vector<bench::FreshResult> runs;
        for (int r = 0; r < rounds; ++r)
            if (const auto result = bench::RunFresh("editor", r % 2 == 0, {empty}))
                runs.push_back(*result);
        if (!runs.empty()) {
            const bench::FreshSummary m = bench::Summarize(runs);
            std::printf("the customer editor over an empty master: %.1f ms (%.1f-%.1f), %.1f MiB; a bare window of "
                        "its size: %.1f ms, ratio %.2f\n",
                        m.stepMs, m.stepLow, m.stepHigh, MiB(m.data), m.floorMs, m.stepMs / m.floorMs);
        }
        std::error_code ec;
        fs::remove_all(empty, ec);
    }
    std::printf("%-9s %-10s %9s %9s %6s %9s %9s %9s %9s %7s %8s %8s\n", "customers", "step", "step ms", "floor ms",
                "ratio", "read-thru", "file MiB", "after MiB", "data MiB", "x file", "grown", "peak+");
    for (const int n : sizes) {
        const std::string dir = makeOffice(n);
        for (const Step& s : steps()) {
            if (!only.empty() && std::find(only.begin(), only.end(), s.name) == only.end())
                continue;
            std::vector<bench::FreshResult> runs;
            for (int r = 0; r < rounds; ++r)
                if (const auto result = bench::RunFresh(s.name, r % 2 == 0, {dir}))
                    runs.push_back(*result);
            if (runs.empty()) {
                std::printf("%-9d %-10s failed\n", n, s.name);
                continue;
            }
            const bench::FreshSummary m = bench::Summarize(runs);
            const double file = bench::FileSize(s.file());
            const double ratio = m.stepMs / m.floorMs;
            const double memory = m.data / file;
            const bool met = ratio <= kTimeGoal && memory <= kMemoryGoal;
            char reference[32] = "-";
            if (s.reads)
                std::snprintf(reference, sizeof reference, "%.1f", m.referenceMs);
            std::printf("%-9d %-10s %9.1f %9.1f %6.2f %9s %9.1f %9.1f %9.1f %7.2f %8.1f %8.1f%s\n", n, s.name, m.stepMs,
                        m.floorMs, ratio, reference, MiB(file), MiB(m.residentAfter), MiB(m.data), memory, MiB(m.grown),
                        MiB(m.peakGrown), met ? "" : "  OVER");
            std::printf("%-9s %-10s %s, against %s; step %.1f-%.1f ms (quartiles), %d rounds\n", "", "", s.what,
                        s.floor, m.stepLow, m.stepHigh, m.runs);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::printf("goals: each step <= %g x its floor (ratio), the data in memory after it <= %g x the file (x file: "
                "resident after the step less the bare process, over the file's size); read-thru: the same bytes "
                "read(2) through one 1 MiB buffer keeping nothing, for reference; grown: what the step added, "
                "peak+: its peak over the process before it\n",
                kTimeGoal, kMemoryGoal);
    return 0;
}
