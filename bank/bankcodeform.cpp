#include "bank/bankcodeform.h"

namespace kelbrin {

// Placeholder until the table is built: an empty dialog that learns nothing.
TBankCodeForm::TBankCodeForm(QWidget* parent) : TSizableForm(parent)
{
    setObjectName(QStringLiteral("BankCodeForm"));
    setWindowTitle(QStringLiteral("銀行ｺｰﾄﾞ選択"));
}

TBankCodeForm::~TBankCodeForm() = default;

BankCodeEntry TBankCodeForm::SelectedEntry() const { return {}; }

void TBankCodeForm::AddBankCodeEntry(const std::string&, const std::string&, const std::string&, const std::string&) {}

void TBankCodeForm::FormDestroy() {}

} // namespace kelbrin
