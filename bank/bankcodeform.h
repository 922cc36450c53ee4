#pragma once
// The bank code dialog: the table of bank and branch combinations already
// used, from BankCode.dat beside the program. Created once at start and kept
// until the end; its grid is the table. The editors show it modally to pick
// a combination, and teach it the combinations they register.
#include "controls/sizableform.h"

#include <string>

namespace kelbrin {

class TColorBitBtn;
class TEditEx;
class TPanelEx;
class TStrColGridView;
class QRadioButton;

// One row of the table, CP932 bytes.
struct BankCodeEntry {
    std::string Bank;       // bank name, bank characters
    std::string BankCode;   // 4 digits
    std::string Shiten;     // branch name, bank characters
    std::string ShitenCode; // 3 digits

    friend bool operator==(const BankCodeEntry&, const BankCodeEntry&) = default;
};

class TBankCodeForm : public TSizableForm {
    Q_OBJECT
public:
    explicit TBankCodeForm(QWidget* parent = nullptr);
    ~TBankCodeForm() override;

    // After exec() == mrOk: the row that was current when "選択(&S)" was pressed.
    BankCodeEntry SelectedEntry() const;

    // Learns a combination an editor registered: ignored unless all four
    // values are present, the names are bank characters and the codes digits,
    // and no row holds the same four values.
    void AddBankCodeEntry(const std::string& bank, const std::string& bankCode, const std::string& shiten,
                          const std::string& shitenCode);

    // End of the program: writes the table to BankCode.dat when it changed
    // since it was read. Runs once. Throws EInOutError with the message the
    // user is shown when the file cannot be written; the old file stays whole.
    void FormDestroy();

    TStrColGridView* BankCodeStrColGrid = nullptr;
    TColorBitBtn* SelectBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TColorBitBtn* DeleteBitBtn = nullptr;
    TColorBitBtn* SortBitBtn = nullptr;
    QRadioButton* CodeRadioButton = nullptr;
    QRadioButton* NameRadioButton = nullptr;
    TPanelEx* StatusPanel = nullptr;
};

} // namespace kelbrin
