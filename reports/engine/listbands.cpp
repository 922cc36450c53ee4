#include "reports/engine/listbands.h"

#include <QDateTime>

namespace kelbrin {

namespace {
constexpr double kTextTop = 2;
}

Band EmptyPageHeader()
{
    Band b;
    b.height = kPageHeaderHeight;
    return b;
}

Band ColumnHeaderBand(double shubetsuLeft, double shubetsuWidth)
{
    Band b;
    b.height = kColumnHeaderHeight;
    const double top = 4;
    const int h = kListFontHeight;
    const TextAlign c = TextAlign::Center;
    b.texts = {
        FixedText(QStringLiteral("顧客番号"), 48, top, 81, h, c),
        FixedText(QStringLiteral("預金者名"), 128, top, 177, h, c),
        FixedText(QStringLiteral("銀行名"), 304, top, 105, h, c),
        FixedText(QStringLiteral("支店名"), 408, top, 105, h, c),
        FixedText(QStringLiteral("預金種目"), shubetsuLeft, top, shubetsuWidth, h, c),
        FixedText(QStringLiteral("口座番号"), 584, top, 57, h, c),
        FixedText(QStringLiteral("ご請求額"), 640, top, 89, h, c),
    };
    return b;
}

Band DetailBand(double shubetsuLeft)
{
    Band b;
    b.height = kDetailHeight;
    const int h = kListFontHeight;
    b.texts = {
        FieldText(lfCustomNo, 48, kTextTop, 76, h),
        FieldText(lfAccountName, 127, kTextTop, 173, h),
        FieldText(lfBankName, 303, kTextTop, 103, h),
        FieldText(lfShitenName, 407, kTextTop, 103, h),
        FieldText(lfShubetsu, shubetsuLeft, kTextTop, 73, h, TextAlign::Center),
        FieldText(lfAccount, 584, kTextTop, 57, h, TextAlign::Center),
        FieldText(lfSeikyuu, 640, kTextTop, 89, h, TextAlign::Right),
    };
    return b;
}

Band PageFooterBand()
{
    Band b;
    b.height = kPageFooterHeight;
    b.texts = {PageNumberText(QStringLiteral("ﾍﾟｰｼﾞ "), 576, 4, 118, kListFontHeight, TextAlign::Right)};
    return b;
}

QString PrintedAtText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy/MM/dd H:mm:ss")); }

Band ListColumnHeaderBand(std::span<const ListColumn> columns)
{
    Band b;
    b.height = kColumnHeaderHeight;
    for (const ListColumn& c : columns)
        b.texts.push_back(
            FixedText(QString::fromUtf16(c.title), c.left, 4, c.width, kListFontHeight, TextAlign::Center));
    return b;
}

Band ListDetailBand(std::span<const ListColumn> columns)
{
    Band b;
    b.height = kDetailHeight;
    for (std::size_t f = 0; f < columns.size(); ++f) {
        const ListColumn& c = columns[f];
        b.texts.push_back(FieldText(int(f), c.left, 2, c.width, kListFontHeight, c.align));
    }
    return b;
}

} // namespace kelbrin
