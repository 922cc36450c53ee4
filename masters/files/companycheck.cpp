#include "masters/files/companycheck.h"

#include "foundation/textrules.h"

namespace kelbrin {

namespace {

// What a field must hold, in the order the fields are tested.
enum class Rule { Digits, NamePresent, Name, Present, FloppyName };

struct FieldRule {
    int column;
    Rule rule;
};

constexpr FieldRule kRules[] = {
    {ccIraiCode, Rule::Digits},  {ccIraiName, Rule::NamePresent}, {ccBank, Rule::Name},
    {ccBankCode, Rule::Digits},  {ccShiten, Rule::Name},          {ccShitenCode, Rule::Digits},
    {ccShubetsu, Rule::Present}, {ccAccount, Rule::Digits},       {ccFileName, Rule::FloppyName},
};

// The failure of one field, if any; names are normalised first.
std::optional<int> checkField(std::string& value, Rule rule)
{
    switch (rule) {
    case Rule::Digits:
        if (value.empty())
            return ceMissing;
        return IsDigits(value) ? std::nullopt : std::optional<int>(ceInvalid);
    case Rule::NamePresent:
        if (value.empty())
            return ceMissing;
        [[fallthrough]];
    case Rule::Name:
        value = LongVowelToHyphen(value);
        return IsBankText(value) ? std::nullopt : std::optional<int>(ceInvalid);
    case Rule::Present:
        return value.empty() ? std::optional<int>(ceMissing) : std::nullopt;
    case Rule::FloppyName:
        // Too short and unusable characters share the one message.
        return IsFloppyFileName(value) ? std::nullopt : std::optional<int>(ceMissing);
    }
    return std::nullopt;
}

} // namespace

std::optional<CompanyFieldError> CheckCompanySlots(CompanyMaster& master)
{
    for (int slot = 1; slot <= kCompanySlotCount; ++slot) {
        CompanyRecord& record = master[slot - 1];
        if (!record.IsUsed())
            continue;
        for (const FieldRule& f : kRules) {
            if (const auto kind = checkField(record.Field(f.column - 1), f.rule))
                return CompanyFieldError{slot, f.column, *kind};
        }
    }
    return std::nullopt;
}

QString CompanyFieldMessage(int column, int kind)
{
    const bool missing = kind == ceMissing;
    switch (column) {
    case ccIraiCode:
        return missing ? QStringLiteral("依頼人ｺｰﾄﾞを入力してください")
                       : QStringLiteral("依頼人ｺｰﾄﾞは数字で入力してください");
    case ccBank:
        return QStringLiteral("銀行名は半角大文字（英数字・カタカナ）で入力してください");
    case ccShiten:
        return QStringLiteral("支店名は半角大文字（英数字・カタカナ）で入力してください");
    case ccShubetsu:
        return QStringLiteral("種目を入力してください");
    case ccAccount:
        return missing ? QStringLiteral("口座番号を入力してください")
                       : QStringLiteral("口座番号は数字で入力してください");
    case ccFileName:
        return QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です");
    case ccIraiName:
        return missing ? QStringLiteral("依頼人お名前を入力してください")
                       : QStringLiteral("依頼人お名前は半角大文字（英数字・カタカナ）で入力してください");
    case ccBankCode:
        return missing ? QStringLiteral("銀行ｺｰﾄﾞを入力してください")
                       : QStringLiteral("銀行ｺｰﾄﾞは数字で入力してください");
    case ccShitenCode:
        return missing ? QStringLiteral("支店ｺｰﾄﾞを入力してください")
                       : QStringLiteral("支店ｺｰﾄﾞは数字で入力してください");
    }
    return {};
}

int FindCompanySlot(const CompanyMaster& master, const CompanyRecord& current)
{
    static constexpr int kCompared[] = {ccIraiCode, ccIraiName,   ccBank,     ccShiten,
                                        ccBankCode, ccShitenCode, ccShubetsu, ccAccount};
    for (int slot = 1; slot <= kCompanySlotCount; ++slot) {
        const CompanyRecord& r = master[slot - 1];
        bool same = true;
        for (const int c : kCompared)
            same = same && r.Field(c - 1) == current.Field(c - 1);
        const bool sameFile =
            r.FileName == current.FileName || (r.FileName.empty() && current.FileName == kDefaultFloppyName);
        if (same && sameFile)
            return slot;
    }
    return 0;
}

} // namespace kelbrin
