#pragma once
// The small dialog of the customer editor that takes a Japan Post Bank
// account as the debit form gives it, 記号 and 番号. On OK it converts them
// (masters/files/yucho.h); a refusal is told and the dialog stays open with
// what was typed, the field at fault focused. A check digit that disagrees
// is asked about: はい takes the account as typed, いいえ keeps the dialog
// open with 記号 focused.
#include "controls/sizableform.h"
#include "masters/files/yucho.h"

#include <optional>

namespace kelbrin {

class BankCodeSource;
class TColorBitBtn;
class TEditEx;
class TPanelEx;

// The branches of bank 9900 in the bank code table an editor was given (none:
// no branch is found).
YuchoBranchName YuchoBranchesOf(BankCodeSource* bankCodes);

class TYuchoForm : public TSizableForm {
    Q_OBJECT
public:
    // branchName: the branches of bank 9900 in the bank code table.
    explicit TYuchoForm(YuchoBranchName branchName, QWidget* parent = nullptr);
    ~TYuchoForm() override;

    // After exec() == mrOk: the converted account.
    const std::optional<YuchoAccount>& Account() const { return account_; }

    TEditEx* KigouEdit = nullptr;
    TEditEx* BangouEdit = nullptr;
    TColorBitBtn* OkBitBtn = nullptr;
    TColorBitBtn* CancelBitBtn = nullptr;
    TPanelEx* StatusPanel = nullptr;

    void OkBitBtnClick();

private:
    YuchoBranchName branchName_;
    std::optional<YuchoAccount> account_;
};

} // namespace kelbrin
