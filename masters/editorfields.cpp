#include "masters/editorfields.h"

#include "bank/bankcodeform.h"
#include "controls/editex.h"
#include "controls/sizableform.h"
#include "foundation/sjis.h"

#include <QApplication>

namespace kelbrin {

namespace {

// A field's text as bytes; a text that cannot be held in CP932 (read from a
// file with bytes that are not) gives nothing, which the table never learns.
std::string bytesOf(const TEditEx* e)
{
    std::string out;
    return sjis::tryFromUnicode(e->text(), out) ? out : std::string();
}

} // namespace

bool PickBankCode(TBankCodeForm* bankCodes, const BankFields& fields)
{
    if (!bankCodes || bankCodes->exec() != mrOk)
        return false;
    const BankCodeEntry entry = bankCodes->SelectedEntry();
    fields.Bank->setText(sjis::toUnicode(entry.Bank));
    fields.BankCode->setText(sjis::toUnicode(entry.BankCode));
    fields.Shiten->setText(sjis::toUnicode(entry.Shiten));
    fields.ShitenCode->setText(sjis::toUnicode(entry.ShitenCode));
    return true;
}

void LearnBankCode(TBankCodeForm* bankCodes, const BankFields& fields)
{
    if (bankCodes)
        bankCodes->AddBankCodeEntry(bytesOf(fields.Bank), bytesOf(fields.BankCode), bytesOf(fields.Shiten),
                                    bytesOf(fields.ShitenCode));
}

void LongVowelsToHyphens(std::initializer_list<TEditEx*> fields)
{
    for (TEditEx* e : fields) {
        const QString hyphened = QString(e->text()).replace(QChar(0xFF70), QLatin1Char('-'));
        if (hyphened != e->text())
            e->setText(hyphened);
    }
}

bool CommitFocusedEntry(QWidget* window)
{
    auto* e = qobject_cast<TEditEx*>(QApplication::focusWidget());
    if (!e || e->window() != window || e->text() == e->rememberedText())
        return false;
    e->setRememberedText(e->text());
    if (e->OnDataChange)
        e->OnDataChange(e);
    return true;
}

} // namespace kelbrin
