// The banks' calendar over the shipped holiday file: bank holidays, the day
// a withdrawal month and day stand for, the next business day, the deadline
// counted back, and the holiday file's reader refusing what is not one.
#include "foundation/datafile.h"
#include "foundation/settings.h"
#include "testdir.h"
#include "workspace/set/bankcalendar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace kelbrin;

namespace {

const BankCalendar& shipped()
{
    static const BankCalendar c = BankCalendar::FromBytes(ReadWholeFile(KELBRIN_SHIPPED_HOLIDAYS));
    return c;
}

QDate d(int y, int m, int day) { return QDate(y, m, day); }

std::string shown(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd ddd")).toStdString() : std::string("none");
}

std::string shown(const std::optional<bool>& b) { return b ? (*b ? "holiday" : "business day") : "none"; }

} // namespace

TEST(BankCalendar, TheShippedFileCoversTheYearsOfItsPackage)
{
    const BankCalendar& c = shipped();
    EXPECT_EQ(c.FirstYear(), 1970);
    EXPECT_GE(c.LastYear(), 2050);
    EXPECT_GT(c.HolidayCount(), 1000u);
    EXPECT_TRUE(c.Source().startsWith(QStringLiteral("@holiday-jp/holiday_jp "))) << c.Source().toStdString();
}

TEST(BankCalendar, BankHolidaysAreWeekendsPublicHolidaysAndTheYearsEnd)
{
    struct Case {
        const char* name;
        QDate day;
        std::optional<bool> holiday;
    } cases[] = {
        {"a Saturday", d(2026, 1, 10), true},
        {"a Sunday", d(2026, 1, 11), true},
        {"a Monday", d(2026, 1, 5), false},
        {"a public holiday on a weekday (成人の日)", d(2026, 1, 12), true},
        {"a substitute holiday (5/3 a Sunday)", d(2026, 5, 6), true},
        {"a substitute holiday (3/21 a Sunday)", d(2027, 3, 22), true},
        {"the citizens' holiday between two holidays", d(2026, 9, 22), true},
        {"31 December on a weekday", d(2025, 12, 31), true},
        {"30 December on a weekday", d(2025, 12, 30), false},
        {"1 January", d(2026, 1, 1), true},
        {"2 January on a Friday", d(2026, 1, 2), true},
        {"3 January on a Monday", d(2028, 1, 3), true},
        {"4 January on a Tuesday", d(2028, 1, 4), false},
        {"29 February on a Tuesday", d(2028, 2, 29), false},
        {"the first year covered", d(1970, 1, 15), true},
        {"the last day covered", d(2050, 12, 30), false},
        {"after the years covered", d(2051, 1, 4), std::nullopt},
        {"before the years covered", d(1969, 12, 29), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(shipped().IsBankHoliday(c.day)), shown(c.holiday)) << c.name;
    EXPECT_EQ(shown(BankCalendar().IsBankHoliday(d(2026, 1, 5))), "none") << "without a file, nothing is known";
}

TEST(BankCalendar, NextBusinessDayAndTheDeadlineCountedBack)
{
    const BankCalendar& c = shipped();
    struct Next {
        const char* name;
        QDate day;
        std::optional<QDate> next;
    } nexts[] = {
        {"a Friday", d(2026, 1, 9), d(2026, 1, 13)}, // Saturday, Sunday, 成人の日
        {"31 December", d(2026, 12, 31), d(2027, 1, 4)}, {"3 January on a Sunday", d(2027, 1, 3), d(2027, 1, 4)},
        {"Golden Week", d(2026, 5, 2), d(2026, 5, 7)},   {"the last day covered", d(2050, 12, 30), std::nullopt},
    };
    for (const Next& n : nexts)
        EXPECT_EQ(shown(c.NextBusinessDay(n.day)), shown(n.next)) << n.name;

    struct Before {
        const char* name;
        QDate day;
        int n;
        std::optional<QDate> deadline;
    } befores[] = {
        // 5/6 to 5/2 are holidays or the weekend, 4/29 昭和の日, 4/26 and 4/25 the weekend.
        {"back across Golden Week", d(2026, 5, 7), 5, d(2026, 4, 24)},
        {"one day back across Golden Week", d(2026, 5, 7), 1, d(2026, 5, 1)},
        {"back across the year's end", d(2027, 1, 5), 5, d(2026, 12, 25)},
        {"from a bank holiday", d(2027, 1, 3), 1, d(2026, 12, 30)},
        {"twenty days", d(2026, 7, 31), 20, d(2026, 7, 2)}, // 7/20 海の日
        {"into the years not covered", d(1970, 1, 6), 5, std::nullopt},
    };
    for (const Before& b : befores)
        EXPECT_EQ(shown(c.BusinessDaysBefore(b.day, b.n)), shown(b.deadline)) << b.name;

    // The first withdrawal the bank can still take: its deadline is today
    // (a business day) or the next business day (today a holiday).
    EXPECT_EQ(shown(c.EarliestWithdrawal(d(2026, 4, 27), 5)), shown(d(2026, 5, 8)));
    EXPECT_EQ(shown(c.EarliestWithdrawal(d(2026, 5, 2), 1)), shown(d(2026, 5, 8)));
    EXPECT_EQ(shown(c.EarliestWithdrawal(d(2026, 12, 28), 3)), shown(d(2027, 1, 4)));
}

TEST(BankCalendar, AMonthAndDayStandForTheirNextOccurrenceFromToday)
{
    struct Case {
        const char* name;
        QDate today;
        int month, day;
        QDate expected;
        bool leapDayMissing;
    } cases[] = {
        {"later this year", d(2026, 3, 15), 4, 27, d(2026, 4, 27), false},
        {"today included", d(2026, 12, 20), 12, 20, d(2026, 12, 20), false},
        {"yesterday: next year", d(2026, 12, 20), 12, 19, d(2027, 12, 19), false},
        {"December today, January next year", d(2026, 12, 20), 1, 5, d(2027, 1, 5), false},
        {"December today, later in December", d(2026, 12, 20), 12, 25, d(2026, 12, 25), false},
        {"29 February in a leap year", d(2028, 1, 10), 2, 29, d(2028, 2, 29), false},
        {"29 February on the day", d(2028, 2, 29), 2, 29, d(2028, 2, 29), false},
        {"29 February past: the next year has none", d(2028, 3, 1), 2, 29, d(2029, 3, 1), true},
        {"29 February in a year without one", d(2027, 1, 10), 2, 29, d(2027, 3, 1), true},
        {"29 February past, next year a leap year", d(2027, 3, 5), 2, 29, d(2028, 2, 29), false},
    };
    for (const Case& c : cases) {
        const WithdrawalDay w = NextOccurrence(MonthDay{c.month, c.day}, c.today);
        EXPECT_EQ(shown(w.date), shown(c.expected)) << c.name;
        EXPECT_EQ(w.leapDayMissing, c.leapDayMissing) << c.name;
    }
}

TEST(BankCalendar, OnlyAMonthAndADayOfTheCalendarAreADate)
{
    struct Case {
        QString month, day;
        bool date;
    } cases[] = {
        {"4", "27", true},  {"04", "07", true},  {"2", "29", true},  {"12", "31", true},
        {"2", "30", false}, {"4", "31", false},  {"13", "1", false}, {"0", "1", false},
        {"1", "0", false},  {"", "5", false},    {"5", "", false},   {"1a", "5", false},
        {"+1", "5", false}, {"001", "5", false}, {" 1", "5", false}, {"１", "5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMonthDay(c.month, c.day).has_value(), c.date)
            << c.month.toStdString() << "/" << c.day.toStdString();
}

TEST(BankCalendar, TheCheckOfAWithdrawalDate)
{
    using State = WithdrawalCheck::State;
    struct Case {
        const char* name;
        QDate today;
        QString month, day;
        int n;
        State state;
        QDate date;
        bool holiday = false;
        QDate next{};
        QDate deadline{};
        bool passed = false;
        QDate earliest{};
    } cases[] = {
        {"a business day in time",
         d(2026, 4, 1),
         "4",
         "27",
         5,
         State::Checked,
         d(2026, 4, 27),
         false,
         {},
         d(2026, 4, 20)},
        {"3 January picked in late December", d(2026, 12, 20), "1", "3", 5, State::Checked, d(2027, 1, 3), true,
         d(2027, 1, 4), d(2026, 12, 24)},
        {"a Saturday", d(2026, 1, 5), "1", "31", 5, State::Checked, d(2026, 1, 31), true, d(2026, 2, 2),
         d(2026, 1, 26)},
        {"a substitute holiday", d(2026, 4, 1), "5", "6", 5, State::Checked, d(2026, 5, 6), true, d(2026, 5, 7),
         d(2026, 4, 24)},
        {"31 December", d(2026, 12, 1), "12", "31", 5, State::Checked, d(2026, 12, 31), true, d(2027, 1, 4),
         d(2026, 12, 24)},
        {"the deadline passed",
         d(2026, 12, 28),
         "1",
         "5",
         5,
         State::Checked,
         d(2027, 1, 5),
         false,
         {},
         d(2026, 12, 25),
         true,
         d(2027, 1, 6)},
        {"the deadline is today",
         d(2026, 12, 25),
         "1",
         "5",
         5,
         State::Checked,
         d(2027, 1, 5),
         false,
         {},
         d(2026, 12, 25)},
        {"withdrawal today",
         d(2026, 4, 27),
         "4",
         "27",
         1,
         State::Checked,
         d(2026, 4, 27),
         false,
         {},
         d(2026, 4, 24),
         true,
         d(2026, 4, 28)},
        {"29 February of a year without one", d(2027, 1, 10), "2", "29", 5, State::Checked, d(2027, 3, 1), true,
         d(2027, 3, 1), d(2027, 2, 19)}, // 2/23 天皇誕生日
        {"29 February of a leap year",
         d(2028, 1, 10),
         "2",
         "29",
         5,
         State::Checked,
         d(2028, 2, 29),
         false,
         {},
         d(2028, 2, 21)},
        {"after the years covered", d(2050, 12, 20), "1", "5", 5, State::Unchecked, d(2051, 1, 5)},
        {"the next business day after the years covered", d(2050, 12, 20), "12", "31", 5, State::Unchecked,
         d(2050, 12, 31)},
        {"no date", d(2026, 4, 1), "2", "30", 5, State::NoDate, {}},
        {"no day", d(2026, 4, 1), "4", "", 5, State::NoDate, {}},
    };
    for (const Case& c : cases) {
        const WithdrawalCheck w = CheckWithdrawal(shipped(), c.month, c.day, c.today, c.n);
        EXPECT_EQ(w.state, c.state) << c.name;
        EXPECT_EQ(shown(w.day.date), shown(c.date)) << c.name;
        if (c.state != State::Checked)
            continue;
        EXPECT_EQ(w.bankHoliday, c.holiday) << c.name;
        EXPECT_EQ(shown(w.nextBusinessDay), shown(c.next)) << c.name;
        EXPECT_EQ(shown(w.deadline), shown(c.deadline)) << c.name;
        EXPECT_EQ(w.deadlinePassed, c.passed) << c.name;
        EXPECT_EQ(shown(w.earliest), shown(c.earliest)) << c.name;
    }
    // Without a holiday file the day is still known, nothing else.
    const WithdrawalCheck none = CheckWithdrawal(BankCalendar(), "1", "3", d(2026, 12, 20), 5);
    EXPECT_EQ(none.state, State::Unchecked);
    EXPECT_EQ(shown(none.day.date), shown(d(2027, 1, 3)));
}

TEST(BankCalendar, DateTexts)
{
    EXPECT_EQ(FullDateText(d(2027, 1, 5)), QStringLiteral("2027年1月5日(火)"));
    EXPECT_EQ(MonthDayText(d(2026, 12, 18)), QStringLiteral("12月18日(金)"));
    const QString week[] = {"月", "火", "水", "木", "金", "土", "日"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(WeekdayText(d(2026, 1, 5).addDays(i)), week[i]); // 5 January 2026 is a Monday
}

namespace {

std::string rec(std::initializer_list<std::string> fields)
{
    std::string r;
    for (const std::string& f : fields)
        r += f + "\r\n";
    return r + '\0';
}

const std::string kHeader = rec({"KELBRIN HOLIDAYS", "1", "2024", "2025", "3", "test 1.0"});
const std::string kHolidays = rec({"20240101"}) + rec({"20240212"}) + rec({"20250101"});

} // namespace

TEST(HolidayFile, ASoundFileIsRead)
{
    const BankCalendar c = BankCalendar::FromBytes(kHeader + kHolidays);
    EXPECT_EQ(c.FirstYear(), 2024);
    EXPECT_EQ(c.LastYear(), 2025);
    EXPECT_EQ(c.HolidayCount(), 3u);
    EXPECT_EQ(c.Source(), QStringLiteral("test 1.0"));
    EXPECT_EQ(c.IsBankHoliday(d(2024, 2, 12)), std::optional<bool>(true));
    EXPECT_EQ(c.IsBankHoliday(d(2024, 2, 13)), std::optional<bool>(false));
    EXPECT_EQ(c.IsBankHoliday(d(2026, 1, 5)), std::nullopt);
}

TEST(HolidayFile, ADamagedFileIsRefusedSayingWhatIsWrong)
{
    const std::string bank = "\xD0\xDD\xDE\xCE\r\n0001\r\n\xCE\xDD\xC3\xDD\r\n001\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "空です"},
        {"no record at all", "hello", "Kelbrinの休日データではありません"},
        {"a bank code table", bank + '\0' + bank + '\0', "Kelbrinの休日データではありません"},
        {"an empty first record", std::string(1, '\0'), "Kelbrinの休日データではありません"},
        {"a header without its source", rec({"KELBRIN HOLIDAYS", "1", "2024", "2025", "3"}) + kHolidays,
         "Kelbrinの休日データではありません"},
        {"another layout", rec({"KELBRIN HOLIDAYS", "2", "2024", "2025", "3", "x"}) + kHolidays,
         "形式「2」には対応していません"},
        {"years the wrong way round", rec({"KELBRIN HOLIDAYS", "1", "2025", "2024", "3", "x"}) + kHolidays,
         "対象の年「2025」～「2024」が正しくありません"},
        {"a year that is no year", rec({"KELBRIN HOLIDAYS", "1", "20x4", "2025", "3", "x"}) + kHolidays,
         "対象の年「20x4」～「2025」が正しくありません"},
        {"no count", rec({"KELBRIN HOLIDAYS", "1", "2024", "2025", "", "x"}) + kHolidays,
         "休日の数「」が正しくありません"},
        {"cut inside the last record", (kHeader + kHolidays).substr(0, (kHeader + kHolidays).size() - 3),
         "最後の記録が途中で切れています"},
        {"cut after a record", kHeader + rec({"20240101"}) + rec({"20240212"}), "休日が3件のはずが2件です"},
        {"a record too many", kHeader + kHolidays + rec({"20250505"}), "休日が3件のはずが4件です"},
        {"a date that is none", kHeader + rec({"20240101"}) + rec({"20240230"}) + rec({"20250101"}),
         "2件目の休日が日付ではありません"},
        {"a record of two fields", kHeader + rec({"20240101", "元日"}) + rec({"20240212"}) + rec({"20250101"}),
         "1件目の休日が日付ではありません"},
        {"an empty record", kHeader + rec({"20240101"}) + std::string(1, '\0') + rec({"20250101"}),
         "2件目の休日が日付ではありません"},
        {"out of order", kHeader + rec({"20240212"}) + rec({"20240101"}) + rec({"20250101"}),
         "2件目の休日 2024/01/01 が前の休日より後ではありません"},
        {"twice the same day", kHeader + rec({"20240101"}) + rec({"20240101"}) + rec({"20250101"}),
         "2件目の休日 2024/01/01 が前の休日より後ではありません"},
        {"outside the years", kHeader + rec({"20240101"}) + rec({"20240212"}) + rec({"20260101"}),
         "3件目の休日 2026/01/01 が対象の年の外です"},
        {"a year without a holiday",
         rec({"KELBRIN HOLIDAYS", "1", "2024", "2026", "2", "x"}) + rec({"20240101"}) + rec({"20260101"}),
         "2025年の休日がありません"},
    };
    for (const Case& c : cases) {
        try {
            BankCalendar::FromBytes(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EHolidayFileError& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.message)) << c.name;
        }
    }
}

TEST(HolidayFile, BesideTheProgramItIsMissingLoadedOrDamaged)
{
    kelbrin::test::ProgramDir dir;
    using State = HolidayFileRead::State;
    const std::string path = dir.data("Holiday");
    EXPECT_EQ(ReadHolidayFile().state, State::Missing);

    kelbrin::test::WriteBytes(path, kHeader + kHolidays);
    HolidayFileRead read = ReadHolidayFile();
    EXPECT_EQ(read.state, State::Loaded);
    EXPECT_EQ(read.calendar.HolidayCount(), 3u);

    kelbrin::test::WriteBytes(path, kHeader);
    read = ReadHolidayFile();
    EXPECT_EQ(read.state, State::Damaged);
    EXPECT_TRUE(read.calendar.Empty());
    EXPECT_EQ(read.problem, QString::fromStdString(path + ": 休日が3件のはずが0件です"));

    // A folder where the file should be: it cannot be read.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    read = ReadHolidayFile();
    EXPECT_EQ(read.state, State::Damaged);
    EXPECT_TRUE(read.problem.startsWith(QString::fromStdString(path + ": "))) << read.problem.toStdString();
}

TEST(HolidayFile, TheSubmissionOptionReadsAValueOutsideItsRangeAsFive)
{
    kelbrin::test::ProgramDir dir;
    EXPECT_EQ(SubmitBusinessDays(), 5) << "no settings file";
    struct Case {
        const char* value;
        int days;
    } cases[] = {{"1", 1}, {"20", 20}, {"0x0A", 10}, {"0", 5}, {"21", 5}, {"-3", 5}, {"abc", 5}, {"", 5}};
    for (const Case& c : cases) {
        kelbrin::test::WriteBytes(SettingsPath(), std::string("[OPTION]\r\nSubmitDays=") + c.value + "\r\n");
        EXPECT_EQ(SubmitBusinessDays(), c.days) << c.value;
    }
    SetSubmitBusinessDays(12);
    EXPECT_EQ(SubmitBusinessDays(), 12);
    EXPECT_EQ(kelbrin::test::ReadBytes(SettingsPath()), "[OPTION]\r\nSubmitDays=12\r\n");
}
