#pragma once
// Shared pieces of the save and open dialog tests: a small request set, the
// record bytes of the slot files, and the user's keys to the focused widget.
#include "foundation/sjis.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <string>
#include <vector>

namespace kelbrin::slotstest {

inline std::string sj(const QString& s) { return sjis::fromUnicode(s); }

inline QWidget* focused() { return QApplication::focusWidget(); }
inline void key(Qt::Key k) { QTest::keyClick(focused(), k); }

inline std::string record(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& f : fields)
        out += f + "\r\n";
    out += '\0';
    return out;
}

// Save.dat with the given slots' records, the others free.
inline std::string indexWith(const std::vector<std::pair<int, std::vector<std::string>>>& entries)
{
    std::string out;
    for (int n = 1; n <= kSlotCount; ++n) {
        std::string rec = record({"", "", "", ""});
        for (const auto& [slot, fields] : entries)
            if (slot == n)
                rec = record(fields);
        out += rec;
    }
    return out;
}

// A set of `amounts.size()` detail rows; the totals computed.
inline void fillSet(TransferDataSet& set, const std::vector<std::string>& amounts)
{
    set.IraiCode = "1234567890";
    set.IraiName = "ABC";
    set.MonthText = "3";
    set.DayText = "25";
    for (int c = 0; c <= hcAccount; ++c)
        set.HeaderStrColGrid.SetCell(c, 1, "H" + std::to_string(c));
    set.HeaderStrColGrid.SetCell(hcFileName, 1, "FD.DAT");
    TStrColGrid& d = set.DataStrColGrid;
    d.SetRowCount(int(amounts.size()) + 1);
    for (int r = 1; r <= int(amounts.size()); ++r) {
        d.SetCell(dcDataNo, r, "#" + std::to_string(r));
        for (int c = 1; c < kDetailColumns; ++c)
            d.SetCell(c, r, "R" + std::to_string(r) + "C" + std::to_string(c));
        d.SetCell(dcSeikyuu, r, amounts[size_t(r - 1)]);
    }
    d.PlaceCurrentCell(dcSeikyuu, 1);
    set.RecalcTotals();
}

inline bool makeDirectory(const std::string& path) { return QDir().mkpath(QString::fromStdString(path)); }

} // namespace kelbrin::slotstest
