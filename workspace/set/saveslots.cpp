#include "workspace/set/saveslots.h"

#include "foundation/datafile.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "workspace/set/transferdataset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelbrin {
namespace {

std::string twoDigits(const char* prefix, int slot)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%2.2d", prefix, slot);
    return buf;
}

// Calls f(recordText) for each NUL-terminated record; bytes after the last
// NUL are no record. Stops early when f returns false.
template <class F>
void forEachRecord(std::string_view bytes, F&& f)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* nul = std::memchr(bytes.data() + start, '\0', bytes.size() - start);
        if (!nul)
            return;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
        if (!f(bytes.substr(start, end - start)))
            return;
        start = end + 1;
    }
}

// What a slot file held before a save overwrote it, to put it back when a
// later step fails. The old file is kept under a second name (a hard link,
// so nothing is copied); where the file system gives no link, its bytes are
// read instead.
class FileBackup {
public:
    // Throws EInOutError when the file exists and can be neither linked nor
    // read: without its old content, a failed save could not give it back.
    explicit FileBackup(const std::string& path) : path_(path)
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return; // no old file: putting it back removes the new one
        if (S_ISLNK(st.st_mode)) {
            // The file the link points to is replaced, and put back.
            char* real = ::realpath(path.c_str(), nullptr);
            if (real) {
                path_ = real;
                std::free(real);
            }
        }
        const std::size_t slash = path_.rfind('/');
        keep_ = path_.substr(0, slash + 1) + "." + path_.substr(slash + 1) + ".old";
        ::unlink(keep_.c_str()); // left by a save that never finished
        if (::link(path_.c_str(), keep_.c_str()) == 0) {
            linked_ = true;
            return;
        }
        keep_.clear();
        if (FileExists(path_))
            content_ = ReadWholeFile(path_);
    }
    ~FileBackup()
    {
        if (linked_)
            ::unlink(keep_.c_str());
    }
    FileBackup(const FileBackup&) = delete;
    FileBackup& operator=(const FileBackup&) = delete;

    void restore() noexcept
    {
        try {
            if (linked_) {
                if (::rename(keep_.c_str(), path_.c_str()) == 0)
                    linked_ = false;
            } else if (content_) {
                ReplaceFileAtomically(path_, *content_);
            } else {
                ::unlink(path_.c_str());
            }
        } catch (const Error&) {
            // Nothing more can be done; the step's own error is reported.
        }
    }

private:
    std::string path_;
    std::string keep_;
    bool linked_ = false;
    std::optional<std::string> content_;
};

// The integer of a saved month or day, kept within [lo, hi], as the spin
// edit shows it; empty when the text is not a number.
QString clampedDateText(std::string_view field, int lo, int hi)
{
    const std::optional<std::int32_t> v = ParseInt32(field);
    if (!v)
        return QString();
    return QString::number(std::clamp<std::int32_t>(*v, lo, hi));
}

} // namespace

std::string SlotHeaderName(int slot) { return twoDigits("Header", slot); }
std::string SlotDetailName(int slot) { return twoDigits("Detail", slot); }
std::string SlotTitle(int slot) { return "#" + std::to_string(slot); }

bool IsInUseMark(std::string_view text)
{
    if (text.size() != kInUseMark.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != kInUseMark[i])
            return false;
    }
    return true;
}

std::string SaveTimeText(const QDateTime& t)
{
    // Built from the numbers, so no locale can change the separators.
    const QDate d = t.date();
    const QTime tm = t.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d", d.year() % 100, d.month(), d.day(), tm.hour(),
                  tm.minute());
    return buf;
}

void SetUpSlotGrid(TStrColGrid& g)
{
    g.SetColCount(kSlotColumns);
    g.SetRowCount(kSlotCount + 1);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.SetColTitles({sjis::fromUnicode(QStringLiteral("保存NO")), sjis::fromUnicode(QStringLiteral("保　存　名")),
                    sjis::fromUnicode(QStringLiteral("保存日時")), sjis::fromUnicode(QStringLiteral("お引落指定日")),
                    std::string()});
    std::vector<std::string> rows = {std::string()}; // the corner keeps the first column title
    for (int n = 1; n <= kSlotCount; ++n)
        rows.push_back(SlotTitle(n));
    g.SetRowTitles(std::move(rows));
    g.SetCellAlignment(scSavedAt, 0, taCenter);
    g.SetCellAlignment(scDate, 0, taCenter);
    g.SetOptions(g.Options() | goRowSelect);
    g.PlaceCurrentCell(scName, 1);
}

void LoadSlotIndex(TStrColGrid& g)
{
    const std::string path = DataFilePath(kSlotIndexName);
    std::string bytes;
    if (FileExists(path)) {
        try {
            bytes = ReadWholeFile(path);
        } catch (const EInOutError& e) {
            throw ESlotError(SlotStep::IndexRead, e.what());
        }
    }
    // Exactly twelve slots, whatever the file holds.
    std::vector<std::vector<std::string>> rows(kSlotCount);
    int n = 0;
    forEachRecord(bytes, [&](std::string_view record) {
        SplitFields(record, rows[n]);
        return ++n < kSlotCount;
    });
    g.BeginUpdate();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        std::vector<std::string>& fields = rows[slot - 1];
        fields.resize(kSlotColumns - 1);
        for (int c = scName; c < kSlotColumns; ++c)
            g.SetCell(c, slot, std::move(fields[c - scName]));
    }
    g.EndUpdate();
    g.EnteredText = g.Cell(g.Col(), g.Row());
}

std::string SlotIndexBytes(const TStrColGrid& g)
{
    std::string out;
    std::vector<std::string> fields(kSlotColumns - 1);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        for (int c = scName; c < kSlotColumns; ++c)
            fields[c - scName] = g.Cell(c, slot);
        AppendRecord(out, fields, slot);
    }
    return out;
}

void WriteSlotIndex(const TStrColGrid& g)
{
    try {
        const std::string bytes = SlotIndexBytes(g);
        ReplaceFileAtomically(DataFilePath(kSlotIndexName), bytes);
    } catch (const EInOutError& e) {
        throw ESlotError(SlotStep::IndexWrite, e.what());
    }
}

std::string SlotHeaderBytes(const TransferDataSet& set, const std::string& month, const std::string& day)
{
    std::vector<std::string> fields(kHeaderColumns);
    for (int c = 0; c < kHeaderColumns; ++c)
        fields[c] = set.HeaderStrColGrid.Cell(c, 1);
    fields[hcIraiCode] = set.IraiCode;
    fields[hcIraiName] = set.IraiName;
    fields[hcMonth] = month;
    fields[hcDay] = day;
    fields[hcTotalCount] = set.TotalStrColGrid.Cell(tcCount, 1);
    fields[hcTotalAmount] = set.TotalStrColGrid.Cell(tcAmount, 1);
    std::string out;
    AppendRecord(out, fields, 1);
    return out;
}

std::string SlotDetailBytes(const TransferDataSet& set) { return set.DataStrColGrid.SaveToBytes(true); }

void WriteSlot(TransferDataSet& set, const TStrColGrid& grid, int slot, const std::string& month,
               const std::string& day)
{
    // The header is built before anything is touched; the detail file is
    // made as it is written (a large set is never held twice), and stays as
    // it was unless all of it was made and written.
    std::string header;
    try {
        header = SlotHeaderBytes(set, month, day);
    } catch (const EInOutError& e) {
        throw ESlotError(SlotStep::Header, e.what());
    }
    const std::string detailPath = DataFilePath(SlotDetailName(slot));
    const std::string headerPath = DataFilePath(SlotHeaderName(slot));

    std::optional<FileBackup> oldDetail, oldHeader;
    try {
        oldDetail.emplace(detailPath);
        ReplaceFileAtomicallyWith(detailPath, [&](const std::function<void(std::string_view)>& write) {
            set.DataStrColGrid.SaveToParts(true, [&](std::string_view part) {
                // A row the open would refuse is not saved: a slot that
                // cannot be opened again would hold nothing of the set. (A
                // row read with lone line ends grows by their CR when it is
                // written.)
                forEachRecord(part, [&](std::string_view record) {
                    if (record.size() > TStrColGrid::kMaxRecordLength)
                        throw EInOutError(detailPath + ": レコードが長すぎます");
                    return true;
                });
                write(part);
            });
        });
    } catch (const EInOutError& e) {
        throw ESlotError(SlotStep::Detail, e.what());
    }
    try {
        oldHeader.emplace(headerPath);
        ReplaceFileAtomically(headerPath, header);
    } catch (const EInOutError& e) {
        oldDetail->restore();
        throw ESlotError(SlotStep::Header, e.what());
    }
    try {
        WriteSlotIndex(grid);
    } catch (const ESlotError&) {
        // The index still describes the old files: give them back.
        oldHeader->restore();
        oldDetail->restore();
        throw;
    }

    TStrColGrid& h = set.HeaderStrColGrid;
    h.SetCell(hcIraiCode, 1, set.IraiCode);
    h.SetCell(hcIraiName, 1, set.IraiName);
    h.SetCell(hcMonth, 1, month);
    h.SetCell(hcDay, 1, day);
    h.SetCell(hcTotalCount, 1, set.TotalStrColGrid.Cell(tcCount, 1));
    h.SetCell(hcTotalAmount, 1, set.TotalStrColGrid.Cell(tcAmount, 1));
}

void SaveSetToSlot(TransferDataSet& set, TStrColGrid& grid, int slot, const QDateTime& now)
{
    const std::string month = TwoDigitText(set.MonthText);
    const std::string day = TwoDigitText(set.DayText);
    const std::string oldTime = grid.Cell(scSavedAt, slot);
    const std::string oldDate = grid.Cell(scDate, slot);
    const std::string oldMark = grid.Cell(scInUse, slot);
    grid.SetCell(scSavedAt, slot, SaveTimeText(now));
    grid.SetCell(scDate, slot, month + "/" + day);
    grid.SetCell(scInUse, slot, std::string(kInUseMark));
    try {
        WriteSlot(set, grid, slot, month, day);
    } catch (const ESlotError&) {
        grid.SetCell(scSavedAt, slot, oldTime);
        grid.SetCell(scDate, slot, oldDate);
        grid.SetCell(scInUse, slot, oldMark);
        throw;
    }
}

void DeleteSlot(TStrColGrid& grid, int slot)
{
    std::vector<std::string> old;
    for (int c = scName; c < kSlotColumns; ++c) {
        old.push_back(grid.Cell(c, slot));
        grid.SetCell(c, slot, std::string());
    }
    try {
        WriteSlotIndex(grid);
    } catch (const ESlotError&) {
        for (int c = scName; c < kSlotColumns; ++c)
            grid.SetCell(c, slot, std::move(old[c - scName]));
        throw;
    }
    DeleteDataFile(SlotHeaderName(slot));
    DeleteDataFile(SlotDetailName(slot));
}

void OpenSlot(TransferDataSet& set, int slot)
{
    // Both files are read and checked before the set changes.
    std::vector<std::string> header;
    try {
        const std::string bytes = ReadWholeFile(DataFilePath(SlotHeaderName(slot)));
        forEachRecord(bytes, [&](std::string_view record) {
            SplitFields(record, header);
            return false; // the first record is the header
        });
    } catch (const EInOutError& e) {
        throw ESlotError(SlotStep::Header, e.what());
    }
    header.resize(kHeaderColumns);

    std::string detail;
    try {
        detail = ReadWholeFile(DataFilePath(SlotDetailName(slot)));
    } catch (const EInOutError& e) {
        throw ESlotError(SlotStep::Detail, e.what());
    }
    bool tooLong = false;
    forEachRecord(detail, [&](std::string_view record) {
        tooLong = record.size() > TStrColGrid::kMaxRecordLength;
        return !tooLong;
    });
    if (tooLong)
        throw ESlotError(SlotStep::Detail, DataFilePath(SlotDetailName(slot)) + ": レコードが長すぎます");

    // Filled whole, then taken as it stands: nothing is compared while it fills.
    set.BeginFill();
    set.ClearWorkspace();
    TStrColGrid& h = set.HeaderStrColGrid;
    for (int c = 0; c < kHeaderColumns; ++c)
        h.SetCell(c, 1, header[c]);
    set.IraiCode = header[hcIraiCode];
    set.IraiName = header[hcIraiName];
    set.MonthText = clampedDateText(header[hcMonth], 1, 12);
    set.DayText = clampedDateText(header[hcDay], 1, 31);

    TStrColGrid& d = set.DataStrColGrid;
    d.LoadFromOwnedBytes(std::move(detail), true);
    set.RecalcTotals();
    d.PlaceCurrentCell(dcSeikyuu, d.FixedRows());
    set.MarkUnchanged();
    if (set.OnShowDetailRow)
        set.OnShowDetailRow(d.Row());
}

} // namespace kelbrin
