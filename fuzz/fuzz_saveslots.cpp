// The save slots as they are found on disk: the index Save.dat and a slot's
// HeaderNN.dat and DetailNN.dat, read by the slot list and by the open.
//
// Input: one control byte, then the three files separated by kSeparator
// (index, header, detail; a missing part is an empty file). The control byte
// picks the slot (low four bits, taken modulo 12) and leaves files out: bit 4
// the index, bit 5 the header file, bit 6 the detail file.
//
// Promises: reading never crashes; the list always has twelve slots, slot n
// holding the first four fields of record n, and records past the twelfth
// change nothing; the list written back reads the same and writes the same
// bytes; an open that fails leaves the set exactly as it was; a set that opens
// is saved into its slot and opens again to the same set, or, when a row has
// grown too long to be opened again, the save is refused and changes nothing.
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/datafile.h"
#include "fuzzsupport.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <QDateTime>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

using namespace kelbrin;

namespace {

constexpr std::string_view kSeparator = "\n=====\n";

// Everything a reader of the set can see.
struct SetImage {
    std::vector<std::string> header, totals, cells;
    std::vector<TColor> colors;
    std::string iraiCode, iraiName;
    QString month, day;
    int rows = 0;
    friend bool operator==(const SetImage&, const SetImage&) = default;
};

SetImage imageOf(const TransferDataSet& set)
{
    SetImage im;
    for (int c = 0; c < kHeaderColumns; ++c)
        im.header.push_back(set.HeaderStrColGrid.Cell(c, 1));
    for (int c = 0; c < kTotalColumns; ++c)
        im.totals.push_back(set.TotalStrColGrid.Cell(c, 1));
    const TStrColGrid& d = set.DataStrColGrid;
    im.rows = d.RowCount();
    for (int r = 1; r < d.RowCount(); ++r)
        for (int c = 0; c < kDetailColumns; ++c) {
            im.cells.push_back(d.Cell(c, r));
            im.colors.push_back(d.CellBackColor(c, r));
        }
    im.iraiCode = set.IraiCode;
    im.iraiName = set.IraiName;
    im.month = set.MonthText;
    im.day = set.DayText;
    return im;
}

// A set as the user might have it before opening a slot: two rows, one of
// them payable, a requester and a date.
void fillSet(TransferDataSet& set)
{
    set.IraiCode = "1234567890";
    set.IraiName = "ABC";
    set.MonthText = "3";
    set.DayText = "25";
    for (int c = 0; c < kHeaderColumns; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, "H" + std::to_string(c));
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(3);
    for (int r = 1; r <= 2; ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        for (int c = 1; c < kDetailColumns; ++c)
            d.SetCell(c, r, "R" + std::to_string(r) + "C" + std::to_string(c));
        d.SetCell(dcSeikyuu, r, r == 1 ? "1500" : "0");
    }
    d.PlaceCurrentCell(dcSeikyuu, 1);
    set.RecalcTotals();
}

std::vector<std::string> slotRow(const TStrColGrid& g, int slot)
{
    std::vector<std::string> out;
    for (int c = scName; c < kSlotColumns; ++c)
        out.push_back(g.Cell(c, slot));
    return out;
}

bool sameList(const TStrColGrid& a, const TStrColGrid& b)
{
    if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount())
        return false;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (slotRow(a, slot) != slotRow(b, slot))
            return false;
    return true;
}

// Splits the input after the control byte into index, header and detail.
std::vector<std::string_view> parts(std::string_view bytes)
{
    std::vector<std::string_view> out;
    for (int i = 0; i < 2; ++i) {
        const std::size_t at = bytes.find(kSeparator);
        if (at == std::string_view::npos)
            break;
        out.push_back(bytes.substr(0, at));
        bytes.remove_prefix(at + kSeparator.size());
    }
    out.push_back(bytes);
    out.resize(3);
    return out;
}

// The length of the longest NUL-closed record.
std::size_t longestRecord(std::string_view bytes)
{
    std::size_t longest = 0;
    for (std::size_t nul; (nul = bytes.find('\0')) != std::string_view::npos; bytes.remove_prefix(nul + 1))
        longest = std::max(longest, nul);
    return longest;
}

void place(const std::string& path, std::string_view bytes, bool present)
{
    if (present)
        fuzz::putFile(path, bytes);
    else
        ::unlink(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::programDir();
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int slot = 1 + (control & 0x0f) % kSlotCount;
    const std::vector<std::string_view> files = parts(input);
    const std::string indexPath = DataFilePath(kSlotIndexName);
    place(indexPath, files[0], !(control & 0x10));
    place(DataFilePath(SlotHeaderName(slot)), files[1], !(control & 0x20));
    place(DataFilePath(SlotDetailName(slot)), files[2], !(control & 0x40));

    // ---- The slot list ----------------------------------------------------
    TStrColGrid list(1, 1, 0, 0);
    SetUpSlotGrid(list);
    LoadSlotIndex(list); // a readable or missing file is never an error
    KELBRIN_FUZZ_CHECK(list.RowCount() == kSlotCount + 1 && list.ColCount() == kSlotColumns);

    // Slot n holds the first four fields of record n, or nothing.
    const std::string_view index = (control & 0x10) ? std::string_view() : files[0];
    std::size_t start = 0;
    for (int n = 1; n <= kSlotCount; ++n) {
        std::vector<std::string> fields;
        const std::size_t nul = index.find('\0', start);
        if (nul != std::string_view::npos) {
            SplitFields(index.substr(start, nul - start), fields);
            start = nul + 1;
        } else {
            start = index.size();
        }
        fields.resize(kSlotColumns - 1);
        KELBRIN_FUZZ_CHECK(slotRow(list, n) == fields);
    }

    // Written back, the list reads the same and writes the same bytes; and
    // whatever follows the twelve records is ignored.
    const std::string written = SlotIndexBytes(list);
    TStrColGrid again(1, 1, 0, 0);
    SetUpSlotGrid(again);
    fuzz::putFile(indexPath, written + std::string(index));
    LoadSlotIndex(again);
    KELBRIN_FUZZ_CHECK(sameList(list, again));
    KELBRIN_FUZZ_CHECK(SlotIndexBytes(again) == written);

    // ---- Opening the slot ---------------------------------------------------
    TransferDataSet set;
    fillSet(set);
    const SetImage before = imageOf(set);
    try {
        OpenSlot(set, slot);
    } catch (const ESlotError& e) {
        KELBRIN_FUZZ_CHECK(e.step() == SlotStep::Header || e.step() == SlotStep::Detail);
        KELBRIN_FUZZ_CHECK(imageOf(set) == before);
        return 0;
    }
    KELBRIN_FUZZ_CHECK(!(control & 0x20) && !(control & 0x40));

    // Saved back into its slot, the set opens again as it is. The one save
    // refused is that of a row too long to be opened again (a row read with
    // lone line ends grows when written); it changes nothing.
    const std::vector<std::string> oldRow = slotRow(list, slot);
    const std::string oldHeader = ReadWholeFile(DataFilePath(SlotHeaderName(slot)));
    const std::string oldDetail = ReadWholeFile(DataFilePath(SlotDetailName(slot)));
    const std::string oldIndex = ReadWholeFile(indexPath);
    try {
        SaveSetToSlot(set, list, slot, QDateTime(QDate(1997, 3, 15), QTime(14, 5)));
    } catch (const ESlotError& e) {
        KELBRIN_FUZZ_CHECK(e.step() == SlotStep::Detail &&
                           longestRecord(SlotDetailBytes(set)) > TStrColGrid::kMaxRecordLength);
        KELBRIN_FUZZ_CHECK(slotRow(list, slot) == oldRow);
        KELBRIN_FUZZ_CHECK(ReadWholeFile(DataFilePath(SlotHeaderName(slot))) == oldHeader);
        KELBRIN_FUZZ_CHECK(ReadWholeFile(DataFilePath(SlotDetailName(slot))) == oldDetail);
        KELBRIN_FUZZ_CHECK(ReadWholeFile(indexPath) == oldIndex);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::broken("a set that opened could not be saved back");
    }
    KELBRIN_FUZZ_CHECK(longestRecord(ReadWholeFile(DataFilePath(SlotDetailName(slot)))) <=
                       TStrColGrid::kMaxRecordLength);
    KELBRIN_FUZZ_CHECK(IsInUseMark(list.Cell(scInUse, slot)));
    KELBRIN_FUZZ_CHECK(ReadWholeFile(indexPath) == SlotIndexBytes(list));
    const SetImage saved = imageOf(set);
    TransferDataSet reopened;
    fillSet(reopened);
    try {
        OpenSlot(reopened, slot);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::broken("a set saved back could not be opened again");
    }
    KELBRIN_FUZZ_CHECK(imageOf(reopened) == saved);
    return 0;
}
