#pragma once
// The main window: the command panel on the left, the request set on the
// right, the status line with the clock at the bottom.
#include "controls/sizableform.h"
#include "workspace/set/bankcalendar.h"
#include "workspace/set/extraction.h"
#include "workspace/set/transferdataset.h"

#include <QChar>

class QAction;
class QTimer;

namespace kelbrin {

class TColorBitBtn;
class TColorSpeedButton;
class TBankCodeForm;
class TGroupForm;
class TInputForm;
class TLabelEx;
class TPanelEx;
class TSpinEdit;
class TStrColGridView;

class TMainForm : public TSizableMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The windows that live as long as the program, created after this one.
    void SetGroupForm(TGroupForm* form) { groupForm_ = form; }
    void SetInputForm(TInputForm* form);
    void SetBankCodeForm(TBankCodeForm* form) { bankCodeForm_ = form; }
    TBankCodeForm* BankCodeForm() const { return bankCodeForm_; }
    TGroupForm* GroupForm() const { return groupForm_; }
    TInputForm* InputForm() const { return inputForm_; }

    TransferDataSet DataSet;

    // Another program writes to the data folder: this one only reads it.
    // Every command that would write there is disabled (button and menu
    // item), and the end of the program writes nothing; the title and the
    // status bar say so. Called once, right after creation.
    void SetReadOnly();
    bool ReadOnly() const { return readOnly_; }

    // Controls, by the names they carry as objectName.
    TPanelEx* ButtonPanel = nullptr;
    TColorBitBtn* SelectBitBtn = nullptr;
    TColorBitBtn* OpenBitBtn = nullptr;
    TColorBitBtn* SaveBitBtn = nullptr;
    TColorBitBtn* PrintBitBtn = nullptr;
    TColorBitBtn* FloppyBitBtn = nullptr;
    TColorBitBtn* AnswerBitBtn = nullptr;
    TColorBitBtn* RegistBitBtn = nullptr;
    TColorBitBtn* GroupBitBtn = nullptr;
    TColorBitBtn* CustomerBitBtn = nullptr;
    TColorBitBtn* ExitBitBtn = nullptr;
    TColorSpeedButton* ChangeBitBtn = nullptr;
    TColorSpeedButton* InputBitBtn = nullptr;
    TLabelEx* IraiCodeData = nullptr;
    TLabelEx* IraiNameData = nullptr;
    TSpinEdit* MonthSpinEdit = nullptr;
    TSpinEdit* DaySpinEdit = nullptr;
    TStrColGridView* HeaderStrColGrid = nullptr;
    TStrColGridView* DataStrColGrid = nullptr;
    TStrColGridView* TotalStrColGrid = nullptr;
    TPanelEx* StatusPanel = nullptr;
    TPanelEx* StatusBar = nullptr;
    TPanelEx* ChangePanel = nullptr;
    TPanelEx* NamePanel = nullptr;
    TPanelEx* TimePanel = nullptr;
    QAction* KanaMenu = nullptr;
    QAction* FolderMenu = nullptr;
    QAction* NoBreakMenu = nullptr;
    QAction* VersionMenu = nullptr;
    // The withdrawal date against the banks' calendar: the full date beside
    // the month and day (red with "銀行休業日" when banks do not work on it),
    // the submission deadline in the status line (red once past) and the
    // option of how many business days before it that is.
    TLabelEx* WithdrawalDateLabel = nullptr;
    TPanelEx* DeadlinePanel = nullptr;
    QAction* DeadlineMenu = nullptr;
    QTimer* MainTimer = nullptr;

    // Commands.
    void SelectBitBtnClick();
    void OpenBitBtnClick();
    void SaveBitBtnClick();
    void PrintBitBtnClick();
    void FloppyBitBtnClick();
    void AnswerBitBtnClick();
    void RegistBitBtnClick();
    void GroupBitBtnClick();
    void CustomerBitBtnClick();
    void ExitBitBtnClick();
    void KanaMenuClick();
    // The folder that stands for the floppy, or the floppy again.
    void FolderMenuClick();
    // "改行なしで作成": the request file's records back to back, or with CR LF.
    void NoBreakMenuClick();
    // "データ提出期限（引落日の何営業日前）": the dialog; kept in Tovane.ini
    // (for this run only when read-only).
    void DeadlineMenuClick();
    void VersionMenuClick();
    void ChangeBitBtnClick();
    void InputBitBtnClick();

    // Before a request file is written: every value the bank needs is there.
    // Otherwise the first gap is shown in an error box (a detail row that
    // lacks a value is first scrolled to the top and selected) and false.
    bool ValidateForOutput();
    // Before the request file's confirmation: a withdrawal date on which
    // banks do not work is offered the next business day, one whose deadline
    // has passed the first day still in time (はい changes the month and day,
    // a change of the set; いいえ writes the date as it is). False on
    // キャンセル. Without the holiday file, or outside its years, true.
    bool CheckWithdrawalDate();

    // Events.
    void MainTimerTimer();
    void DataStrColGridKeyPress(QObject* sender, QChar& key);
    void DataStrColGridEnter(QObject* sender);

    // End of the program: the kana keyboard switching ends and the katakana
    // option is written to the settings (not when read-only). Runs once;
    // EInOutError is thrown when the option cannot be written.
    void FormDestroy();

signals:
    // The main window was closed: the program ends.
    void Closed();

protected:
    bool FormCloseQuery() override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormCreate();
    void FormClose();
    void BuildMenus();
    void BuildCommandPanel();
    void BuildRequestSet();
    void BuildStatusLine();
    void RefreshState();
    void BuildWithdrawalDate(QWidget* titlePanel);
    // Shows the date and the deadline for the month and day and today.
    void UpdateWithdrawalDate();
    WithdrawalCheck CurrentWithdrawal() const;
    void SetWithdrawalDate(const QDate& date);
    // What the user is typing counts as entered: see the definition.
    void CommitEntries();
    // After an extraction: damaged facts of the master that were set aside,
    // and the customers left out as 要確認 with the offer to print them.
    void ExtractionNotices(const ExtractionReport& report);

    TGroupForm* groupForm_ = nullptr;
    TBankCodeForm* bankCodeForm_ = nullptr;
    TInputForm* inputForm_ = nullptr;
    TPanelEx* detailPanel_ = nullptr;
    QWidget* central_ = nullptr;
    bool destroyed_ = false;
    bool refreshing_ = false;
    bool readOnly_ = false;
    HolidayFileRead holidays_;
    int submitDays_ = 0; // business days before the withdrawal date, as the option keeps them
    QDate shownToday_;   // the day the date and the deadline were last shown for
};

} // namespace kelbrin
