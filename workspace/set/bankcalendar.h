#pragma once
// The banks' calendar. Banks debit on business days only and want the
// request file some business days before the withdrawal date; the file holds
// only a month and a day. This finds the day they stand for, whether banks
// work on it, the next business day and the submission deadline.
//
// Bank holidays are Saturdays, Sundays, the public holidays of the holiday
// file Holiday.dat beside the program (the years it covers), and 31 December
// to 3 January. A question about a day outside those years has no answer
// (nothing), and so has every question without the file: the program then
// says it cannot check the date and otherwise works as without this.
//
// No widgets: the main window, the request command and the request list show
// what it finds.
#include "foundation/errors.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelbrin {

// Holiday.dat beside the program.
inline constexpr std::string_view kHolidayFileName = "Holiday";

// A holiday file that is not one or is damaged; the message says what is
// wrong (UTF-8).
class EHolidayFileError : public Error {
public:
    using Error::Error;
};

class BankCalendar {
public:
    // A calendar that covers no year: every question has no answer.
    BankCalendar() = default;

    // The calendar of a holiday file's bytes (layout in data/README: a first
    // record "KELBRIN HOLIDAYS", "1", first year, last year, the number of
    // holidays, the source; then one record per holiday, YYYYMMDD, ascending,
    // each year covered with at least one). Throws EHolidayFileError naming
    // the record and what is wrong with it.
    static BankCalendar FromBytes(std::string_view bytes);

    bool Covers(const QDate& day) const;
    bool Empty() const { return firstYear_ == 0; }
    int FirstYear() const { return firstYear_; }
    int LastYear() const { return lastYear_; }
    std::size_t HolidayCount() const { return holidays_.size(); }
    const QString& Source() const { return source_; }

    // Whether banks do not work on the day.
    std::optional<bool> IsBankHoliday(const QDate& day) const;
    // The first business day after the day.
    std::optional<QDate> NextBusinessDay(const QDate& day) const;
    // The business day reached counting n business days back from the day
    // (the day itself not counted): the last day the bank takes the file for
    // a withdrawal on it.
    std::optional<QDate> BusinessDaysBefore(const QDate& day, int n) const;
    // The first business day from today on whose deadline, n business days
    // before it, is not before today.
    std::optional<QDate> EarliestWithdrawal(const QDate& today, int n) const;

private:
    int firstYear_ = 0;
    int lastYear_ = 0;
    std::vector<std::int64_t> holidays_; // Julian day numbers, ascending
    QString source_;
};

// How Holiday.dat beside the program was read.
struct HolidayFileRead {
    enum class State { Loaded, Missing, Damaged };
    State state = State::Missing;
    BankCalendar calendar; // empty unless Loaded
    QString problem;       // Damaged: what is wrong, naming the file
};
HolidayFileRead ReadHolidayFile();

// A withdrawal month and day as the set holds them: one or two digits each,
// a month of the calendar and a day it has in some year (29 February is one).
struct MonthDay {
    int month = 0;
    int day = 0;
};
std::optional<MonthDay> ParseMonthDay(const QString& month, const QString& day);

// The next time the month and day come, from today (today included). A 29
// February of a year without one is that year's 1 March with leapDayMissing
// set: the file goes to the bank for this year's February, and that day is
// no banking day.
struct WithdrawalDay {
    QDate date;
    bool leapDayMissing = false;
};
WithdrawalDay NextOccurrence(const MonthDay& monthDay, const QDate& today);

// Everything the window and the request command tell about a withdrawal date.
struct WithdrawalCheck {
    enum class State {
        NoDate,    // the month and day are empty or no date: nothing to tell
        Unchecked, // a date, but the calendar does not cover what it needs
        Checked,
    };
    State state = State::NoDate;
    WithdrawalDay day;           // unless NoDate
    bool bankHoliday = false;    // Checked: banks do not work on the day
    QDate nextBusinessDay;       // Checked and bankHoliday: the business day after the day
    QDate deadline;              // Checked: the last day the bank takes the file
    bool deadlinePassed = false; // Checked: today is after the deadline
    QDate earliest;              // Checked and deadlinePassed: the first business day whose deadline is not past
};
WithdrawalCheck CheckWithdrawal(const BankCalendar& calendar, const QString& month, const QString& day,
                                const QDate& today, int businessDays);

// Texts of a date: "火", "2027年1月5日(火)", "1月4日(月)".
QString WeekdayText(const QDate& date);
QString FullDateText(const QDate& date);
QString MonthDayText(const QDate& date);

// The option "データ提出期限（引落日の何営業日前）": business days, kept in
// Tovane.ini (a value outside 1 to 20 reads as 5).
inline constexpr int kSubmitDaysMin = 1;
inline constexpr int kSubmitDaysMax = 20;
inline constexpr int kSubmitDaysDefault = 5;
int SubmitBusinessDays();
// Throws EInOutError when Tovane.ini cannot be written (kept for the run
// only while the folder is read-only).
void SetSubmitBusinessDays(int days);

} // namespace kelbrin
