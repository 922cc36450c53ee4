#include "masters/files/customercheck.h"

#include "foundation/textrules.h"
#include "masters/files/customerfacts.h"

namespace kelbrin {

namespace {

enum class Rule { BankText, Digits, Present, NamePresent, OptionalDigits, OptionalUpperAlnum, Months, Carry };

struct FieldRule {
    int column;
    Rule rule;
};

constexpr FieldRule kRules[] = {
    {ufBank, Rule::BankText},
    {ufBankCode, Rule::Digits},
    {ufShiten, Rule::BankText},
    {ufShitenCode, Rule::Digits},
    {ufShubetsu, Rule::Present},
    {ufAccount, Rule::Digits},
    {ufAccountName, Rule::NamePresent},
    {ufSeikyuu, Rule::OptionalDigits},
    {ufCustomNo, Rule::OptionalUpperAlnum},
    {ufMonths, Rule::Months},
    {ufCarry, Rule::Carry},
};

std::optional<int> checkField(std::string_view value, Rule rule)
{
    auto invalidUnless = [](bool ok) { return ok ? std::nullopt : std::optional<int>(ceInvalid); };
    switch (rule) {
    case Rule::BankText:
        return invalidUnless(IsBankText(value));
    case Rule::Digits:
        if (value.empty())
            return ceMissing;
        return invalidUnless(IsDigits(value));
    case Rule::Present:
        return value.empty() ? std::optional<int>(ceMissing) : std::nullopt;
    case Rule::NamePresent:
        if (value.empty())
            return ceMissing;
        return invalidUnless(IsBankText(value));
    case Rule::OptionalDigits:
        return invalidUnless(IsDigits(value));
    case Rule::OptionalUpperAlnum:
        return invalidUnless(IsUpperAlnum(value));
    case Rule::Months:
        return invalidUnless(ParseBillingMonths(value).has_value());
    case Rule::Carry:
        return invalidUnless(ParseCarry(value).has_value());
    }
    return std::nullopt;
}

} // namespace

std::optional<CustomerFieldError> CheckCustomers(
    int count, const std::function<void(int row, std::vector<std::string_view>& fields)>& rowFields)
{
    std::vector<std::string_view> fields;
    for (int row = 1; row <= count; ++row) {
        rowFields(row, fields);
        for (const FieldRule& f : kRules) {
            const std::string_view value =
                std::size_t(f.column) < fields.size() ? fields[std::size_t(f.column)] : std::string_view();
            if (const auto kind = checkField(value, f.rule))
                return CustomerFieldError{row, f.column, *kind};
        }
    }
    return std::nullopt;
}

QString CustomerFieldMessage(int column, int kind)
{
    const bool missing = kind == ceMissing;
    switch (column) {
    case ufCustomNo:
        return QStringLiteral("顧客番号は半角大文字（英数字）で入力してください");
    case ufAccountName:
        return missing ? QStringLiteral("預金者名を入力してください")
                       : QStringLiteral("預金者名は半角大文字（英数字・カタカナ）で入力してください");
    case ufShubetsu:
        return QStringLiteral("預金種目を入力してください");
    case ufAccount:
        return missing ? QStringLiteral("口座番号を入力してください")
                       : QStringLiteral("口座番号は数字で入力してください");
    case ufSeikyuu:
        return QStringLiteral("金額は数字で入力してください");
    case ufBank:
        return QStringLiteral("銀行名は半角大文字（英数字・カタカナ）で入力してください");
    case ufBankCode:
        return missing ? QStringLiteral("銀行ｺｰﾄﾞを入力してください")
                       : QStringLiteral("銀行ｺｰﾄﾞは数字で入力してください");
    case ufShiten:
        return QStringLiteral("支店名は半角大文字（英数字・カタカナ）で入力してください");
    case ufShitenCode:
        return missing ? QStringLiteral("支店ｺｰﾄﾞを入力してください")
                       : QStringLiteral("支店ｺｰﾄﾞは数字で入力してください");
    case ufMonths:
        return QStringLiteral("請求月は1から12の月を「,」で区切って入力してください（例: 1,4,7,10。空欄は毎月）");
    case ufCarry:
        return QStringLiteral("前月繰越は2,147,483,647円までの数字で入力してください");
    }
    return {};
}

} // namespace kelbrin
