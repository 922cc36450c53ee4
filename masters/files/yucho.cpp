#include "masters/files/yucho.h"

#include "foundation/accounttypes.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"

namespace kelbrin {
namespace {

YuchoConversion Refused(YuchoField field, const QString& message) { return {std::nullopt, field, message}; }

std::string SevenDigits(std::string_view digits) { return std::string(7 - digits.size(), '0') + std::string(digits); }

} // namespace

YuchoConversion ConvertYucho(std::string_view kigou, std::string_view bangou, const YuchoBranchName& branchName)
{
    if (kigou.empty())
        return Refused(YuchoField::Kigou, QStringLiteral("記号を入力してください"));
    if (kigou.size() != 5 || !IsDigits(kigou))
        return Refused(YuchoField::Kigou, QStringLiteral("記号は数字5桁で入力してください"));
    const bool tsujo = kigou[0] == '1';
    if (!tsujo && kigou[0] != '0')
        return Refused(
            YuchoField::Kigou,
            QStringLiteral("記号は「1」（通常貯金）か「0」（振替口座）で始まります。記号を確かめてください"));
    if (bangou.empty())
        return Refused(YuchoField::Bangou, QStringLiteral("番号を入力してください"));
    if (!IsDigits(bangou))
        return Refused(YuchoField::Bangou, QStringLiteral("番号は数字で入力してください"));

    YuchoAccount a;
    a.Bank = sjis::fromUnicode(QStringLiteral("ﾕｳﾁﾖ"));
    a.BankCode = std::string(kYuchoBankCode);
    a.ShitenCode = std::string(kigou.substr(1, 2)) + (tsujo ? "8" : "9");
    if (tsujo) {
        if (bangou.size() < 2 || bangou.size() > 8)
            return Refused(YuchoField::Bangou, QStringLiteral("通常貯金の番号は数字2～8桁で入力してください"));
        if (bangou.back() != '1')
            return Refused(YuchoField::Bangou,
                           QStringLiteral("通常貯金の番号は最後の数字が「1」です。番号を確かめてください"));
        a.Shubetsu = AccountTypeText(atFutsu);
        a.Account = SevenDigits(bangou.substr(0, bangou.size() - 1));
    } else {
        if (bangou.size() > 6)
            return Refused(YuchoField::Bangou, QStringLiteral("振替口座の番号は数字6桁以内で入力してください"));
        a.Shubetsu = AccountTypeText(atTouza);
        a.Account = SevenDigits(bangou);
    }
    std::optional<std::string> name = branchName ? branchName(a.ShitenCode) : std::nullopt;
    if (!name)
        return Refused(YuchoField::Kigou,
                       QStringLiteral("ゆうちょ銀行の支店ｺｰﾄﾞ%1が銀行ｺｰﾄﾞ表にありません")
                           .arg(QString::fromLatin1(a.ShitenCode.data(), qsizetype(a.ShitenCode.size()))));
    a.Shiten = std::move(*name);
    const bool agrees = kigou[3] - '0' == YuchoCheckDigit(kigou, bangou);
    return {std::move(a), YuchoField::Kigou, QString(), agrees};
}

int YuchoCheckDigit(std::string_view kigou, std::string_view bangou)
{
    if (kigou.size() != 5 || !IsDigits(kigou) || bangou.empty() || bangou.size() > 8 || !IsDigits(bangou))
        return -1;
    std::string digits(kigou);
    digits[3] = '0';
    digits += std::string(8 - bangou.size(), '0');
    digits += bangou;
    // Weights 1, 3, 2 in turn; a doubled digit of 10 or more counts the sum
    // of its two digits, which is 9 less.
    static constexpr int kWeights[] = {1, 3, 2};
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int weight = kWeights[i % 3];
        const int counted = (digits[i] - '0') * weight;
        sum += weight == 2 && counted > 9 ? counted - 9 : counted;
    }
    return sum % 10;
}

} // namespace kelbrin
