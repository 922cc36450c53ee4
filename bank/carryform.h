#pragma once
// The offer made when a result with 資金不足 rows is recorded ("前月繰越"):
// each such row's amount can be added to its customer's next regular debit.
// The list shows every row that can be carried, checked; the user unchecks
// those that are collected another way and presses "繰り越す", or "取消" to
// record nothing at all.
#include "controls/sizableform.h"
#include "masters/files/history.h"

#include <cstdint>
#include <vector>

class QListWidget;

namespace kelbrin {

class TColorBitBtn;
class TLabelEx;

class TCarryForm : public TSizableForm {
    Q_OBJECT
public:
    // One line of the list.
    struct Row {
        HistoryRecord record;        // the 資金不足 row
        std::int32_t carriedNow = 0; // what the customer carries already (replaced)
    };
    explicit TCarryForm(const std::vector<Row>& rows, QWidget* parent = nullptr);
    ~TCarryForm() override;

    QListWidget* CarryListWidget = nullptr;
    TLabelEx* NoteLabel = nullptr;
    TColorBitBtn* CarryBitBtn = nullptr;  // "繰り越す(&Y)": closes with OK
    TColorBitBtn* CancelBitBtn = nullptr; // "取消(&C)": closes with Cancel

    // Whether each row is checked, in the order given.
    std::vector<bool> Accepted() const;
    // The text of a row's line.
    static QString LineText(const Row& row);
};

} // namespace kelbrin
