#pragma once
// The plain model of the main window's action-sequence checker: the request
// set as the user meant it (the amounts as typed, with the documented
// conversions), which row is current, what was last saved or opened (the
// state "changed" is measured against), and the twelve save saved with the
// bytes their files must hold.
#include "foundation/datafile.h"
#include "tests/app/apptest.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "workspace/set/transferdataset.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kelbrin::testing::mainmodel {

using Row = std::array<std::string, kDetailColumns>;
using HeaderRow = std::array<std::string, kHeaderColumns>;

inline QString un(const std::string& s) { return sjis::toUnicode(s); }

// ---- The documented rules, written out again -------------------------------

// A 32-bit decimal integer with at most one leading sign.
inline std::optional<std::int32_t> Int32Of(const std::string& t)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i >= t.size())
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = v * 10 + (t[i] - '0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return std::int32_t(v);
}

// An amount counts when it is a 32-bit integer above 0.
inline std::int32_t AmountOf(const std::string& t) { return Int32Of(t).value_or(0); }
inline bool Payable(const std::string& t) { return AmountOf(t) > 0; }

// Leaving an amount stores it without its commas.
inline std::string WithoutCommas(std::string t)
{
    t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    return t;
}

// A month or day as a slot stores it: the integer in two digits, or empty.
inline std::string TwoDigits(const QString& text)
{
    const auto v = Int32Of(text.toStdString());
    if (!v)
        return std::string();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2.2d", int(*v));
    return buf;
}

// A stored month or day as the field shows it after opening: within its limits.
inline QString OpenedDateText(const std::string& stored, int lo, int hi)
{
    const auto v = Int32Of(stored);
    return v ? QString::number(std::clamp<std::int32_t>(*v, lo, hi)) : QString();
}

// The spin edits of the month (1-12) and the day (1-31).
struct Spin {
    int lo, hi;
    // The text as a whole number (a sign, digits; held at the largest value).
    static std::optional<std::int64_t> Whole(const QString& text)
    {
        const QString t = text.trimmed();
        qsizetype i = 0;
        bool negative = false;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            negative = t[i] == QLatin1Char('-');
            ++i;
        }
        if (i >= t.size())
            return std::nullopt;
        std::int64_t v = 0;
        for (; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            v = v > (std::numeric_limits<std::int64_t>::max() - (c - u'0')) / 10
                    ? std::numeric_limits<std::int64_t>::max()
                    : v * 10 + (c - u'0');
        }
        return negative ? -v : v;
    }
    int value(const QString& text) const
    {
        const auto n = Whole(text);
        if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
            return lo;
        return int(*n);
    }
    QString limited(std::int64_t v) const { return QString::number(std::clamp<std::int64_t>(v, lo, hi)); }
    QString up(const QString& text) const
    {
        return text.isEmpty() ? limited(lo) : limited(std::int64_t(value(text)) + 1);
    }
    QString down(const QString& text) const
    {
        return text.isEmpty() ? limited(hi) : limited(std::int64_t(value(text)) - 1);
    }
    // Leaving the field: a number outside the limits is brought inside them.
    QString leave(const QString& text) const
    {
        const auto n = Whole(text);
        return n && (*n < lo || *n > hi) ? limited(*n) : text;
    }
};
inline constexpr Spin kMonth{1, 12};
inline constexpr Spin kDay{1, 31};

// ---- The set ------------------------------------------------------------------

inline Row NumberedRow(int n)
{
    Row r;
    r[dcDataNo] = "#" + std::to_string(n);
    return r;
}

// What "changed" is measured against: the requester, the company account,
// the date as it would be stored, and the rows with their amounts as leaving
// the cell stores them.
struct HeaderState {
    std::string iraiCode, iraiName;
    HeaderRow header; // the hidden columns 6-11 empty: they are only copies
    std::string month, day;
    friend bool operator==(const HeaderState&, const HeaderState&) = default;
};

struct SlotModel {
    std::string name, savedAt, date, mark;
    std::string headerBytes, detailBytes; // the files' bytes while the slot is used
    // What opening it gives.
    std::string iraiCode, iraiName;
    HeaderRow header;
    std::string month, day;
    std::vector<Row> rows;
    bool used() const { return mark == "INUSE"; }
};

struct Plain {
    std::string iraiCode, iraiName;
    HeaderRow header;
    QString month, day;
    std::vector<Row> rows{NumberedRow(1)};
    int cur = 0;
    std::string entered;                    // the current amount as the row was entered or last committed
    QString name;                           // NamePanel
    std::optional<HeaderState> savedHeader; // none: extracted and not saved since
    std::optional<std::vector<Row>> savedRows;
    bool assistant = false;
    bool totals = false;               // the totals were computed since the start (empty before)
    std::array<SlotModel, 13> saved{}; // 1..12
    bool indexWritten = false;

    Plain() { markSaved(); }

    int last() const { return int(rows.size()) - 1; }
    std::string& amount() { return rows[std::size_t(cur)][dcSeikyuu]; }
    // The amount a row counts with: the current row's as committed.
    const std::string& committed(int i) const { return i == cur ? entered : rows[std::size_t(i)][dcSeikyuu]; }
    std::int64_t count() const
    {
        std::int64_t n = 0;
        for (int i = 0; i <= last(); ++i)
            n += Payable(committed(i)) ? 1 : 0;
        return n;
    }
    std::int64_t sum() const
    {
        std::int64_t s = 0;
        for (int i = 0; i <= last(); ++i)
            if (Payable(committed(i)))
                s += AmountOf(committed(i));
        return s;
    }

    // What the totals grid shows.
    std::string countText() const { return totals ? std::to_string(count()) : std::string(); }
    std::string sumText() const { return totals ? std::to_string(sum()) : std::string(); }

    HeaderState headerState() const
    {
        HeaderState h{iraiCode, iraiName, header, TwoDigits(month), TwoDigits(day)};
        for (int c = hcIraiCode; c <= hcTotalAmount; ++c)
            h.header[std::size_t(c)].clear();
        return h;
    }
    std::vector<Row> meantRows() const
    {
        std::vector<Row> out = rows;
        for (Row& r : out)
            r[dcSeikyuu] = WithoutCommas(r[dcSeikyuu]);
        return out;
    }
    bool headerChanged() const { return !savedHeader || headerState() != *savedHeader; }
    bool detailsChanged() const { return !savedRows || meantRows() != *savedRows; }
    bool changed() const { return headerChanged() || detailsChanged(); }
    void markSaved()
    {
        savedHeader = headerState();
        savedRows = meantRows();
    }

    // ---- The grid's rules ----------------------------------------------------
    // The amount typed and not yet left is committed (a command, leaving the cell).
    void commit()
    {
        if (amount() == entered)
            return;
        amount() = WithoutCommas(amount());
        entered = amount();
        totals = true;
    }
    // Enter on the last row: committed when it differs, letter case ignored.
    void enterOnLastRow()
    {
        if (un(amount()).compare(un(entered), Qt::CaseInsensitive) != 0)
            commit();
    }
    void moveTo(int row)
    {
        row = std::clamp(row, 0, last());
        if (row == cur)
            return;
        commit();
        cur = row;
        entered = amount();
    }
    // Every command first commits the amount and the date being typed.
    void commitAll()
    {
        commit();
        month = kMonth.leave(month);
        day = kDay.leave(day);
    }

    // ---- Commands ------------------------------------------------------------
    // Customers of the last extraction left out for their 要確認 mark.
    int leftForCheck = 0;
    // The billing months "1,4,7,10" ("" every month) hold `month`.
    static bool BilledIn(const std::string& months, int month)
    {
        if (months.empty())
            return true;
        std::stringstream in(months);
        for (std::string item; std::getline(in, item, ',');)
            if (std::stoi(item) == month)
                return true;
        return false;
    }
    void extract(const CompanyRecord* company, const std::vector<CustomerRecord>& customers, int group, int month_,
                 int day_)
    {
        iraiCode.clear();
        iraiName.clear();
        header = HeaderRow{};
        if (company) {
            iraiCode = company->IraiCode;
            iraiName = company->IraiName;
            header[hcBank] = company->Bank;
            header[hcShiten] = company->Shiten;
            header[hcBankCode] = company->BankCode;
            header[hcShitenCode] = company->ShitenCode;
            header[hcShubetsu] = company->Shubetsu;
            header[hcAccount] = company->Account;
            header[hcFileName] = company->FileName;
        }
        rows.clear();
        leftForCheck = 0;
        for (const CustomerRecord& c : customers) {
            if (group > 0 && !IsMember(c, group))
                continue;
            // A stopped customer, one not billed in the withdrawal month and
            // one marked 要確認 are left out (the last ones counted).
            if (c.Stop == "1" || !BilledIn(c.Months, month_))
                continue;
            if (c.CheckCode == "2" || c.CheckCode == "3" || c.CheckCode == "4") {
                ++leftForCheck;
                continue;
            }
            Row r = NumberedRow(int(rows.size()) + 1);
            r[dcCustomNo] = c.CustomNo;
            r[dcAccountName] = c.AccountName;
            r[dcShubetsu] = c.Shubetsu;
            r[dcAccount] = c.Account;
            r[dcSeikyuu] = c.Seikyuu;
            r[dcBankCode] = c.BankCode;
            r[dcShitenCode] = c.ShitenCode;
            r[dcBank] = c.Bank;
            r[dcShiten] = c.Shiten;
            // 新規 for a new customer, 変更 for a changed account, その他 else.
            r[dcShinki] = sj(c.Shinki == "1"   ? QStringLiteral("新規")
                             : c.Shinki == "2" ? QStringLiteral("変更")
                                               : QStringLiteral("その他"));
            // An amount carried over is added to the customer's own (an
            // amount that is no number counting as 0) and shown apart.
            const long long carry = c.Carry.empty() ? 0 : std::stoll(c.Carry);
            if (carry > 0) {
                const bool digits =
                    !c.Seikyuu.empty() && c.Seikyuu.size() <= 18 &&
                    std::all_of(c.Seikyuu.begin(), c.Seikyuu.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
                r[dcSeikyuu] = std::to_string((digits ? std::stoll(c.Seikyuu) : 0) + carry);
                r[dcCarry] = c.Carry;
            }
            rows.push_back(r);
        }
        if (rows.empty())
            rows.push_back(NumberedRow(1));
        cur = 0;
        entered = amount();
        month = QString::number(month_);
        day = QString::number(day_);
        name = QStringLiteral("抽出データ");
        totals = true;
        savedHeader.reset();
        savedRows.reset();
    }

    // Saving into slot n at the time `savedAt`, with the name typed ("" keeps it).
    void save(int n, const std::string& savedAt, const std::optional<std::string>& typedName)
    {
        if (detailsChanged())
            totals = true;
        SlotModel& s = saved[std::size_t(n)];
        if (typedName)
            s.name = *typedName;
        s.savedAt = savedAt;
        s.month = TwoDigits(month);
        s.day = TwoDigits(day);
        s.date = s.month + "/" + s.day;
        s.mark = "INUSE";
        std::vector<std::string> h(header.begin(), header.end());
        h[hcIraiCode] = iraiCode;
        h[hcIraiName] = iraiName;
        h[hcMonth] = s.month;
        h[hcDay] = s.day;
        h[hcTotalCount] = countText();
        h[hcTotalAmount] = sumText();
        s.headerBytes.clear();
        AppendRecord(s.headerBytes, h);
        s.detailBytes.clear();
        for (const Row& r : rows)
            AppendRecord(s.detailBytes, std::vector<std::string>(r.begin(), r.end()));
        s.iraiCode = iraiCode;
        s.iraiName = iraiName;
        std::copy(h.begin(), h.end(), s.header.begin());
        s.rows = rows;
        indexWritten = true;
        // The company account row keeps the copies it was saved with.
        header = s.header;
        name = QStringLiteral("保存データ");
        markSaved();
    }

    void open(int n)
    {
        const SlotModel& s = saved[std::size_t(n)];
        iraiCode = s.iraiCode;
        iraiName = s.iraiName;
        header = s.header;
        month = OpenedDateText(s.month, 1, 12);
        day = OpenedDateText(s.day, 1, 31);
        rows = s.rows;
        cur = 0;
        entered = amount();
        name = QStringLiteral("保存データ");
        totals = true;
        markSaved();
    }

    std::string indexBytes() const
    {
        std::string out;
        for (int n = 1; n <= 12; ++n) {
            const SlotModel& s = saved[std::size_t(n)];
            AppendRecord(out, {s.name, s.savedAt, s.date, s.mark});
        }
        return out;
    }

    // The program ended and started again: the saved stay.
    void restart()
    {
        Plain fresh;
        fresh.saved = saved;
        fresh.indexWritten = indexWritten;
        *this = fresh;
    }
};

} // namespace kelbrin::testing::mainmodel
