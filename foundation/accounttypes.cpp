/*
 * Looks up account types in one constant table, by code or by CP932 name. The table is built on
 * first use and never changes, so the pointers and references handed out stay valid while the
 * program runs. The header functions add the company test to the lookup that the data functions
 * use alone.
 */
#include "foundation/accounttypes.h"

#include "foundation/sjis.h"

namespace kelbrin {
namespace {

AccountType entry(char code, const QString& name, bool company)
{
    return AccountType{code, name, sjis::fromUnicode(name), company};
}

const std::string& emptyText()
{
    // Callers get a reference, so the "no such type" answer needs a string that outlives the call.
    static const std::string empty;
    return empty;
}

} // namespace

const std::vector<AccountType>& AccountTypes()
{
    static const std::vector<AccountType> table{
        entry(atFutsu, QStringLiteral("普通"), true),      entry(atTouza, QStringLiteral("当座"), true),
        entry(atNozei, QStringLiteral("納税準備"), false), entry(atJugyoin, QStringLiteral("従業員預り"), false),
        entry(atSonota, QStringLiteral("その他"), true),
    };
    return table;
}

QStringList AccountTypeNames(AccountOwner owner)
{
    QStringList names;
    for (const AccountType& t : AccountTypes())
        if (owner == AccountOwner::Customer || t.company)
            names.push_back(t.name);
    return names;
}

const AccountType* FindAccountType(std::string_view text)
{
    for (const AccountType& t : AccountTypes())
        if (t.text == text)
            return &t;
    return nullptr;
}

const AccountType* FindAccountType(char code)
{
    for (const AccountType& t : AccountTypes())
        if (t.code == code)
            return &t;
    return nullptr;
}

const std::string& HeaderAccountTypeText(char code)
{
    // A known type that the company may not have counts as unknown here: '3' gives an empty text,
    // while DataAccountTypeText('3') gives 納税準備.
    const AccountType* t = FindAccountType(code);
    return t && t->company ? t->text : emptyText();
}

const std::string& DataAccountTypeText(char code)
{
    const AccountType* t = FindAccountType(code);
    return t ? t->text : emptyText();
}

char HeaderAccountTypeCode(std::string_view text)
{
    const AccountType* t = FindAccountType(text);
    return t && t->company ? t->code : '\0';
}

char DataAccountTypeCode(std::string_view text)
{
    const AccountType* t = FindAccountType(text);
    return t ? t->code : '\0';
}

const std::string& AccountTypeText(AccountTypeCode code) { return DataAccountTypeText(code); }

} // namespace kelbrin
