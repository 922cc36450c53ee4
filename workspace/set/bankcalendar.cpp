#include "workspace/set/bankcalendar.h"

#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "foundation/textrules.h"

#include <algorithm>
#include <string>

namespace kelbrin {
namespace {

constexpr std::string_view kMagic = "KELBRIN HOLIDAYS";
constexpr std::string_view kLayout = "1";
constexpr std::size_t kHeaderFields = 6;

[[noreturn]] void damaged(const std::string& reason) { throw EHolidayFileError(reason); }

bool allDigits(std::string_view s) { return !s.empty() && IsDigits(s); }

// A year of four digits, 1900 to 2999 (QDate and the request file's two-digit
// fields are sound there).
std::optional<int> yearOf(std::string_view s)
{
    if (s.size() != 4 || !allDigits(s))
        return std::nullopt;
    const int y = std::stoi(std::string(s));
    if (y < 1900 || y > 2999)
        return std::nullopt;
    return y;
}

std::optional<QDate> dateOf(std::string_view s)
{
    if (s.size() != 8 || !allDigits(s))
        return std::nullopt;
    const std::string t(s);
    const QDate d(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2)));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::string text(const QString& s) { return s.toStdString(); }

// A field of the file as a message may quote it: printable ASCII, cut short.
std::string quoted(std::string_view s)
{
    std::string out;
    for (char c : s.substr(0, 16))
        out += c >= 0x20 && c < 0x7f ? c : '?';
    return "「" + out + (s.size() > 16 ? "…" : "") + "」";
}

bool weekendOrYearEnd(const QDate& d)
{
    return d.dayOfWeek() >= 6 || (d.month() == 12 && d.day() == 31) || (d.month() == 1 && d.day() <= 3);
}

} // namespace

BankCalendar BankCalendar::FromBytes(std::string_view bytes)
{
    if (bytes.empty())
        damaged("空です");
    // The records, each closed by a NUL.
    std::vector<std::string_view> records;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            records.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start != bytes.size()) {
        if (records.empty())
            damaged("Kelbrinの休日データではありません");
        damaged("最後の記録が途中で切れています");
    }

    std::vector<std::string> fields;
    SplitFields(records.front(), fields);
    if (fields.size() != kHeaderFields || fields[0] != kMagic)
        damaged("Kelbrinの休日データではありません");
    if (fields[1] != kLayout)
        damaged("形式" + quoted(fields[1]) + "には対応していません");
    const std::optional<int> first = yearOf(fields[2]);
    const std::optional<int> last = yearOf(fields[3]);
    if (!first || !last || *first > *last)
        damaged("対象の年" + quoted(fields[2]) + "～" + quoted(fields[3]) + "が正しくありません");
    if (!allDigits(fields[4]) || fields[4].size() > 6)
        damaged("休日の数" + quoted(fields[4]) + "が正しくありません");
    const std::size_t expected = std::stoul(fields[4]);

    BankCalendar c;
    c.firstYear_ = *first;
    c.lastYear_ = *last;
    c.source_ = QString::fromStdString(fields[5]);
    c.holidays_.reserve(records.size() - 1);
    std::vector<bool> yearSeen(std::size_t(*last - *first + 1), false);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::string number = std::to_string(r) + "件目の休日";
        SplitFields(records[r], fields);
        const std::optional<QDate> d = fields.size() == 1 ? dateOf(fields[0]) : std::nullopt;
        if (!d)
            damaged(number + "が日付ではありません");
        const std::string shown = text(d->toString(QStringLiteral("yyyy/MM/dd")));
        if (d->year() < *first || d->year() > *last)
            damaged(number + " " + shown + " が対象の年の外です");
        if (!c.holidays_.empty() && d->toJulianDay() <= c.holidays_.back())
            damaged(number + " " + shown + " が前の休日より後ではありません");
        c.holidays_.push_back(d->toJulianDay());
        yearSeen[std::size_t(d->year() - *first)] = true;
    }
    if (c.holidays_.size() != expected)
        damaged("休日が" + std::to_string(expected) + "件のはずが" + std::to_string(c.holidays_.size()) + "件です");
    for (std::size_t y = 0; y < yearSeen.size(); ++y)
        if (!yearSeen[y])
            damaged(std::to_string(*first + int(y)) + "年の休日がありません");
    return c;
}

bool BankCalendar::Covers(const QDate& day) const
{
    return !Empty() && day.isValid() && day.year() >= firstYear_ && day.year() <= lastYear_;
}

std::optional<bool> BankCalendar::IsBankHoliday(const QDate& day) const
{
    if (!Covers(day))
        return std::nullopt;
    return weekendOrYearEnd(day) || std::binary_search(holidays_.begin(), holidays_.end(), day.toJulianDay());
}

std::optional<QDate> BankCalendar::NextBusinessDay(const QDate& day) const
{
    for (QDate d = day.addDays(1);; d = d.addDays(1)) {
        const std::optional<bool> holiday = IsBankHoliday(d);
        if (!holiday)
            return std::nullopt;
        if (!*holiday)
            return d;
    }
}

std::optional<QDate> BankCalendar::BusinessDaysBefore(const QDate& day, int n) const
{
    QDate d = day;
    for (int counted = 0; counted < n;) {
        d = d.addDays(-1);
        const std::optional<bool> holiday = IsBankHoliday(d);
        if (!holiday)
            return std::nullopt;
        if (!*holiday)
            ++counted;
    }
    return d;
}

std::optional<QDate> BankCalendar::EarliestWithdrawal(const QDate& today, int n) const
{
    for (QDate d = today;; d = d.addDays(1)) {
        const std::optional<bool> holiday = IsBankHoliday(d);
        if (!holiday)
            return std::nullopt;
        if (*holiday)
            continue;
        const std::optional<QDate> deadline = BusinessDaysBefore(d, n);
        if (!deadline)
            return std::nullopt;
        if (*deadline >= today)
            return d;
    }
}

HolidayFileRead ReadHolidayFile()
{
    HolidayFileRead read;
    const std::string path = DataFilePath(kHolidayFileName);
    if (!FileExists(path))
        return read;
    try {
        read.calendar = BankCalendar::FromBytes(ReadWholeFile(path));
        read.state = HolidayFileRead::State::Loaded;
    } catch (const Error& e) {
        read.state = HolidayFileRead::State::Damaged;
        read.calendar = BankCalendar();
        read.problem = QString::fromStdString(path) + QStringLiteral(": ") + e.message();
    }
    return read;
}

std::optional<MonthDay> ParseMonthDay(const QString& month, const QString& day)
{
    const std::string m = month.toStdString();
    const std::string d = day.toStdString();
    if (m.size() > 2 || d.size() > 2 || !allDigits(m) || !allDigits(d))
        return std::nullopt;
    const MonthDay md{std::stoi(m), std::stoi(d)};
    // Any year's day: a leap year has them all.
    if (md.month < 1 || md.month > 12 || !QDate(2000, md.month, md.day).isValid())
        return std::nullopt;
    return md;
}

WithdrawalDay NextOccurrence(const MonthDay& md, const QDate& today)
{
    int year = today.year();
    if (md.month < today.month() || (md.month == today.month() && md.day < today.day()))
        ++year;
    const QDate d(year, md.month, md.day);
    if (d.isValid())
        return {d, false};
    return {QDate(year, 3, 1), true}; // 29 February of a year without one
}

WithdrawalCheck CheckWithdrawal(const BankCalendar& calendar, const QString& month, const QString& day,
                                const QDate& today, int businessDays)
{
    WithdrawalCheck c;
    const std::optional<MonthDay> md = ParseMonthDay(month, day);
    if (!md)
        return c;
    c.state = WithdrawalCheck::State::Unchecked;
    c.day = NextOccurrence(*md, today);
    const QDate date = c.day.date;

    const std::optional<bool> holiday = c.day.leapDayMissing ? std::optional<bool>(true) : calendar.IsBankHoliday(date);
    if (!holiday)
        return c;
    std::optional<QDate> next;
    if (*holiday) {
        // From the day before: a missing 29 February moves to 1 March when
        // banks work then.
        next = calendar.NextBusinessDay(c.day.leapDayMissing ? date.addDays(-1) : date);
        if (!next)
            return c;
    }
    const std::optional<QDate> deadline = calendar.BusinessDaysBefore(date, businessDays);
    if (!deadline)
        return c;
    std::optional<QDate> earliest;
    if (today > *deadline) {
        earliest = calendar.EarliestWithdrawal(today, businessDays);
        if (!earliest)
            return c;
    }
    c.state = WithdrawalCheck::State::Checked;
    c.bankHoliday = *holiday;
    c.nextBusinessDay = next.value_or(QDate());
    c.deadline = *deadline;
    c.deadlinePassed = earliest.has_value();
    c.earliest = earliest.value_or(QDate());
    return c;
}

QString WeekdayText(const QDate& date)
{
    static const char16_t* const kNames[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    const int w = date.dayOfWeek();
    return w >= 1 && w <= 7 ? QString::fromUtf16(kNames[w - 1]) : QString();
}

QString FullDateText(const QDate& date) { return QStringLiteral("%1年%2").arg(date.year()).arg(MonthDayText(date)); }

QString MonthDayText(const QDate& date)
{
    return QStringLiteral("%1月%2日(%3)").arg(date.month()).arg(date.day()).arg(WeekdayText(date));
}

int SubmitBusinessDays()
{
    const int days = ReadInt(setting::kOption, setting::kSubmitDays, kSubmitDaysDefault);
    return days >= kSubmitDaysMin && days <= kSubmitDaysMax ? days : kSubmitDaysDefault;
}

void SetSubmitBusinessDays(int days) { WriteInt(setting::kOption, setting::kSubmitDays, days); }

} // namespace kelbrin
