#pragma once
// What the action-sequence checkers of the master editors share beyond the
// common actions: the bank list.
#include "bank/bankcodeform.h"
#include "bank/core/bankcodetable.h"
#include "tests/support/checkeractions.h"

#include <functional>
#include <optional>
#include <string>

namespace kelbrin::testing {

// The answer to the bank list: the user moves `rows` rows down and confirms
// with 選択 (or Enter in the list), or cancels when `rows` is negative;
// `chosen` (when given) hears the entry of the row confirmed.
inline std::function<void(QWidget*)> BankListAnswer(TBankCodeForm& bank, int rows, bool viaSelect,
                                                    std::function<void(const BankCodeEntry&)> chosen)
{
    return [&bank, rows, viaSelect, chosen](QWidget* w) {
        if (w != &bank)
            return;
        if (rows < 0) {
            QTest::mouseClick(bank.CancelBitBtn, Qt::LeftButton);
            return;
        }
        bank.BankCodeStrColGrid->setFocus(Qt::MouseFocusReason);
        for (int i = 0; i < rows; ++i)
            PressKey(Qt::Key_Down);
        if (chosen) {
            const TStrColGrid& table = bank.BankCodeStrColGrid->model();
            chosen(BankCodeEntryAt(table, table.Row()));
        }
        if (viaSelect)
            QTest::mouseClick(bank.SelectBitBtn, Qt::LeftButton);
        else
            PressKey(Qt::Key_Return);
    };
}

// The bank list that `press` opens, answered so; the entry chosen, none
// when cancelled.
inline std::optional<BankCodeEntry> PickFromBankList(TBankCodeForm& bank, const std::function<void()>& press, int rows,
                                                     bool viaSelect)
{
    std::optional<BankCodeEntry> chosen;
    const std::string problem =
        AnswerModal(press, BankListAnswer(bank, rows, viaSelect, [&](const BankCodeEntry& e) { chosen = e; }));
    Require(problem.empty(), "the bank list: " + problem);
    return chosen;
}

// The bank list that `press` opens, answered the same way without reading
// which entry it chose: the model of the table knows.
inline void AnswerBankList(TBankCodeForm& bank, const std::function<void()>& press, int rows, bool viaSelect)
{
    const std::string problem = AnswerModal(press, BankListAnswer(bank, rows, viaSelect, {}));
    Require(problem.empty(), "the bank list: " + problem);
}

} // namespace kelbrin::testing
