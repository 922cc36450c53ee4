#include "masters/editorfields.h"

#include "controls/editex.h"
#include "masters/bankcodesource.h"
#include "controls/labelex.h"
#include "controls/singleline.h"
#include "controls/sizableform.h"
#include "foundation/sjis.h"

#include <QAbstractButton>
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

TPanelEx* NewInputPanel(QWidget* parent, int x, int y, int width, int height)
{
    auto* panel = new TPanelEx(parent);
    panel->setObjectName(QStringLiteral("DataPanel"));
    panel->setBevelOuter(bvRaised);
    panel->setBorderScaled(true);
    place(panel, x, y, width, height);
    return panel;
}

TLabelEx* PlaceCaption(QWidget* panel, const QString& text, int x, int y, int width)
{
    auto* l = new TLabelEx(text, panel);
    place(l, x, y + 4, width, 20);
    return l;
}

TLabelEx* PlaceDataNumber(QWidget* panel, int numberWidth)
{
    PlaceCaption(panel, QStringLiteral("《ﾃﾞｰﾀ番号:"), 8, 8, 92);
    auto* number = new TLabelEx(panel);
    number->setObjectName(QStringLiteral("DataNoLabel"));
    number->setAutoSize(false);
    number->setAlignment(Qt::AlignCenter);
    place(number, 100, 10, numberWidth, 22);
    PlaceCaption(panel, QStringLiteral("》"), 102 + numberWidth, 8, 20);
    return number;
}

TEditEx* NewInputEdit(QWidget* panel, const char* name, int maxBytes, const QString& hint)
{
    auto* e = new TEditEx(panel);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxBytes);
    e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    e->setToolTip(hint);
    return e;
}

bool PickBankCode(BankCodeSource* bankCodes, const BankFields& fields)
{
    if (!bankCodes)
        return false;
    const std::optional<BankBranch> chosen = bankCodes->ChooseBankBranch();
    // The empty row of a table without entries chooses nothing.
    if (!chosen ||
        (chosen->Bank.empty() && chosen->BankCode.empty() && chosen->Shiten.empty() && chosen->ShitenCode.empty()))
        return false;
    SetBankFields(fields, *chosen);
    return true;
}

void SetBankFields(const BankFields& fields, const BankBranch& chosen)
{
    fields.Bank->setText(sjis::toUnicode(chosen.Bank));
    fields.BankCode->setText(sjis::toUnicode(chosen.BankCode));
    fields.Shiten->setText(sjis::toUnicode(chosen.Shiten));
    fields.ShitenCode->setText(sjis::toUnicode(chosen.ShitenCode));
}

void LearnBankCode(BankCodeSource* bankCodes, const BankFields& fields)
{
    if (bankCodes)
        bankCodes->LearnBankBranch(
            {bytesOf(fields.Bank), bytesOf(fields.BankCode), bytesOf(fields.Shiten), bytesOf(fields.ShitenCode)});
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
    // What is being composed comes in first, in a field or a list's editor.
    CommitFocusedComposition(window);
    QWidget* focus = QApplication::focusWidget();
    if (auto* e = qobject_cast<TEditEx*>(focus)) {
        if (e->window() != window)
            return false;
        if (e->text() == e->rememberedText())
            return false;
        e->setRememberedText(e->text());
        if (e->OnDataChange)
            e->OnDataChange(e);
        return true;
    }
    // A drop-down list has the focus itself, or through its text field or
    // its open list.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        auto* box = qobject_cast<TComboBoxEx*>(w);
        if (!box)
            continue;
        if (box->window() != window || box->currentText() == box->rememberedText())
            return false;
        // Esc still brings back the item the box had when it got the focus.
        box->setChangeReference(box->currentText());
        if (box->OnDataChange)
            box->OnDataChange(box);
        return true;
    }
    return false;
}

void FocusEntry(QWidget* field)
{
    field->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->selectAll();
}

void ConnectCommand(QAbstractButton* button, std::function<void()> handler)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [button, handler = std::move(handler)] {
        CommitFocusedEntry(button->window());
        // What was being typed may have made the command unavailable (a
        // change disables 印刷): then it does not run.
        if (!button->isEnabled())
            return;
        handler();
    });
}

} // namespace kelbrin
