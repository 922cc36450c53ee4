#pragma once
// The bank code dialog: the table of bank and branch combinations already
// used, from BankCode.dat beside the program. Created once at start and kept
// until the end; its grid is the table. The editors show it modally to pick
// a combination, and teach it the combinations they register.
#include "bank/core/bankcodetable.h"
#include "controls/gridmodel/strcolgrid.h"
#include "controls/sizableform.h"
#include "masters/bankcodesource.h"

#include <QString>

#include <string>

class QGroupBox;
class QRadioButton;

namespace kelbrin {

class TColorBitBtn;
class TEditEx;
class TLabelEx;
class TPanelEx;
class TStrColGridView;

// It is the bank code table the master editors are given (BankCodeSource).
class TBankCodeForm : public TSizableForm, public BankCodeSource {
    Q_OBJECT
public:
    explicit TBankCodeForm(QWidget* parent = nullptr);
    ~TBankCodeForm() override;

    // After exec() == mrOk: the row that was current when "選択(&S)" was pressed.
    BankCodeEntry SelectedEntry() const { return selected_; }

    // Learns a combination an editor registered: ignored unless all four
    // values are present, the names are bank characters and the codes digits,
    // and no row holds the same four values.
    void AddBankCodeEntry(const std::string& bank, const std::string& bankCode, const std::string& shiten,
                          const std::string& shitenCode);

    // For the master editors: the dialog shown modally, the chosen row;
    // AddBankCodeEntry; the first row with the codes.
    std::optional<BankBranch> ChooseBankBranch() override;
    void LearnBankBranch(const BankBranch& typed) override;
    std::optional<BankBranch> FindBankBranch(std::string_view bankCode, std::string_view shitenCode) override;

    // End of the program: writes the table to BankCode.dat when it changed
    // since it was read. Runs once. Throws EInOutError with the message the
    // user is shown when the file cannot be written; the old file stays whole.
    void FormDestroy();

    // The table behind the grid (read state, changes since it was read).
    const BankCodeTable& Table() const { return table_; }

    TLabelEx* TitleLabel = nullptr;
    TStrColGridView* BankCodeStrColGrid = nullptr;
    TLabelEx* SearchLabel = nullptr;
    TEditEx* SearchEdit = nullptr;
    TColorBitBtn* SelectBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TColorBitBtn* DeleteBitBtn = nullptr;
    TColorBitBtn* SortBitBtn = nullptr;
    QGroupBox* SortGroupBox = nullptr;
    QRadioButton* CodeRadioButton = nullptr;
    QRadioButton* NameRadioButton = nullptr;
    TPanelEx* StatusPanel = nullptr;

    void SelectBitBtnClick();
    void CancelBitBtnClick();
    void DeleteBitBtnClick();
    void SortBitBtnClick();
    void SearchEditChange();
    void SearchEditKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void BankCodeStrColGridKeyPress(QObject* sender, QChar& key);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormCreate();
    // The status line's text when nothing is to be told.
    QString NormalStatus() const;
    void ShowStatus(const QString& text);
    // Makes a row current and scrolls it into view.
    void GoToRow(int row);
    // The current row on screen: above the top row it becomes the top row,
    // below the last whole row it becomes the last one.
    void ScrollCurrentRowIntoView();

    TStrColGrid grid_; // the table; the grid view shows it
    BankCodeTable table_{grid_};
    BankCodeEntry selected_;
    bool destroyed_ = false;
    bool searching_ = false;
    // Distances from the window's bottom edge, taken once the window is scaled.
    int buttonsFromBottom_ = 0;
    int frameFromBottom_ = 0;
    int gridGap_ = 0;
};

} // namespace kelbrin
