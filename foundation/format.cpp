#include "foundation/format.h"

#include "foundation/sjis.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelbrin {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Groups a run of decimal digits by threes.
std::string groupDigits(std::string_view digits)
{
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

} // namespace

std::string FormatAmountText(std::string_view text)
{
    const std::string_view t = trimBlanks(text);
    if (t.empty())
        return std::string(text);
    // Plain integers are grouped digit by digit, so that no amount loses precision.
    size_t i = 0;
    bool negative = false;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        i = 1;
    }
    size_t j = i;
    while (j < t.size() && isDigit(t[j]))
        ++j;
    if (j == t.size() && j > i) {
        std::string_view digits = t.substr(i);
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        std::string out = groupDigits(digits);
        if (negative && digits != "0")
            out.insert(out.begin(), '-');
        return out;
    }
    // Other numbers (decimals, exponents) are rounded to a whole number.
    double value = 0;
    auto [ptr, ec] = std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), value);
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value))
        return std::string(text);
    const double rounded = std::round(value);
    if (std::fabs(rounded) >= 9.2e18)
        return std::string(text);
    return FormatThousands(static_cast<std::int64_t>(rounded));
}

QString FormatAmount(std::string_view text) { return sjis::toUnicode(FormatAmountText(text)); }

std::string FormatThousands(std::int64_t value)
{
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
    std::string out = groupDigits(std::to_string(magnitude));
    if (negative)
        out.insert(out.begin(), '-');
    return out;
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    size_t start = 0;
    if (text[0] == '+') {
        start = 1;
        if (text.size() == 1 || text[1] == '-')
            return std::nullopt;
    }
    std::int32_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data() + start, end, v, 10);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

std::int32_t ReadAmount(std::string_view text) { return ParseInt32(text).value_or(0); }

std::string TwoDigitText(const QString& text)
{
    const std::optional<std::int32_t> v = ParseInt32(text.toStdString());
    if (!v)
        return std::string();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2.2d", static_cast<int>(*v));
    return buf;
}

QString FormatClock(const QDateTime& t)
{
    static const char16_t* const kDays[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const QDate d = t.date();
    const QTime tm = t.time();
    return QStringLiteral("%1月%2日(%3) %4:%5")
        .arg(d.month())
        .arg(d.day())
        .arg(QString::fromUtf16(kDays[(d.dayOfWeek() + 6) % 7]))
        .arg(tm.hour())
        .arg(tm.minute());
}

QString FormatSaveTime(const QDateTime& t) { return t.toString(QStringLiteral("yy/MM/dd HH:mm")); }

} // namespace kelbrin
