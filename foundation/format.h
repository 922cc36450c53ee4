#pragma once
// Shared display and parsing helpers: amounts, the stored month and day, and
// the two date-time forms.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelbrin {

// The amount display (number format "%.0n"): a text that reads as a number is
// shown with "," thousands separators and no decimals; any other text,
// the empty text included, is returned unchanged.
std::string FormatAmountText(std::string_view text);
QString FormatAmount(std::string_view text);
// A 64-bit value with thousands separators.
std::string FormatThousands(std::int64_t value);

// The text as a 32-bit signed decimal integer, or nothing.
std::optional<std::int32_t> ParseInt32(std::string_view text);
// An amount: the text as a 32-bit signed decimal integer; empty text,
// non-integer text and values beyond the 32-bit range give 0.
std::int32_t ReadAmount(std::string_view text);

// A month or day text as a save slot stores it (the set compares it so): the
// text read as an integer in two digits ("3" -> "03"), or empty when it is
// not a number.
std::string TwoDigitText(const QString& text);

// The status-bar clock: 5 April 1997 (Saturday) 9:05 -> "4月5日(土) 9:5".
QString FormatClock(const QDateTime& t);
// The save time of a save slot: "97/03/15 14:05".
QString FormatSaveTime(const QDateTime& t);

} // namespace kelbrin
