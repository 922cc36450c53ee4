/*
 * Turns the eight texts stored after a customer's plain fields into typed facts, and edits those
 * texts when a bank result or a change of account alters them. Reading runs through the Parse
 * functions, which give nothing for a malformed text; ReadCustomerFacts then keeps the default and
 * adds a problem if the caller passed a list. Changing works on the stored strings instead:
 * FactFieldsOf copies them out of a record, ApplyResultRow edits them and PutFactFields writes
 * them back, so damaged text that no rule sets survives the round trip.
 */
#include "masters/files/customerfacts.h"

#include "foundation/sjis.h"
#include "foundation/textrules.h"

#include <QDate>

#include <charconv>

namespace kelbrin {

namespace {

// `field` is a CustomerField number, not an index: facts[0] holds field kPlainCustomerFields, so a
// plain field's number would reach before the array.
std::string_view factAt(const std::string_view* facts, int field) { return facts[field - kPlainCustomerFields]; }

QString shown(std::string_view value) { return sjis::toUnicode(value); }

void tell(std::vector<FactProblem>* problems, int field, QString message)
{
    if (problems)
        problems->push_back({field, std::move(message)});
}

void tellValue(std::vector<FactProblem>* problems, int field, std::string_view value)
{
    tell(problems, field, QStringLiteral("%1「%2」が正しくありません").arg(FactTitle(field), shown(value)));
}

} // namespace

// ---------------------------------------------------------------------------
// Values

std::optional<std::uint16_t> ParseBillingMonths(std::string_view text)
{
    // The empty text is valid and gives 0, which BilledIn takes as every month.
    if (text.empty())
        return std::uint16_t(0);
    std::uint16_t months = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string_view item =
            text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        // One bad item refuses the whole text. "1,,4" and "1," fail here too: after the last comma
        // `at` equals the size, so the item is empty.
        if (item.empty() || item.size() > 2 || !IsDigits(item))
            return std::nullopt;
        const int m = item.size() == 1 ? item[0] - '0' : (item[0] - '0') * 10 + (item[1] - '0');
        if (m < 1 || m > 12)
            return std::nullopt;
        // Month m sets bit m - 1: "1,4,7,10" gives 1 + 8 + 64 + 512 = 585. A repeated month sets
        // the same bit again and is accepted.
        months = std::uint16_t(months | (1u << (m - 1)));
        if (comma == std::string_view::npos)
            return months;
        at = comma + 1;
    }
}

std::optional<std::int32_t> ParseCarry(std::string_view text)
{
    if (text.empty())
        return 0;
    // Ten digits always fit 64 bits, so from_chars cannot overflow and its result needs no check.
    // The range is tested afterwards: "2147483647" passes, "2147483648" gives nothing.
    if (text.size() > 10 || !IsDigits(text))
        return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    if (v > 2147483647)
        return std::nullopt;
    return std::int32_t(v);
}

std::optional<int> ParseFactDate(std::string_view text)
{
    if (text.size() != 8 || !IsDigits(text))
        return std::nullopt;
    int v = 0;
    std::from_chars(text.data(), text.data() + 8, v);
    // 20270127 splits into 2027, 1 and 27. QDate refuses days the calendar lacks, such as
    // 20270230.
    if (!QDate(v / 10000, v / 100 % 100, v % 100).isValid())
        return std::nullopt;
    return v;
}

bool AsksForCheck(std::string_view code) { return code == "2" || code == "3" || code == "4"; }

QString FactDateText(int date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date / 10000, 4, 10, QLatin1Char('0'))
        .arg(date / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(date % 100, 2, 10, QLatin1Char('0'));
}

QString FactTitle(int field)
{
    switch (field) {
    case ufShinki:
        return QStringLiteral("新規区分");
    case ufCheckCode:
        return QStringLiteral("要確認ｺｰﾄﾞ");
    case ufCheckDate:
        return QStringLiteral("要確認日");
    case ufStop:
        return QStringLiteral("停止");
    case ufStopNote:
        return QStringLiteral("停止メモ");
    case ufMonths:
        return QStringLiteral("請求月");
    case ufCarry:
        return QStringLiteral("前月繰越");
    case ufCarryDate:
        return QStringLiteral("繰越日");
    }
    return {};
}

QString CustomerPlace(std::size_t record, std::string_view customNo)
{
    if (customNo.empty())
        return QStringLiteral("%1件目").arg(record);
    return QStringLiteral("%1件目（顧客番号 %2）").arg(record).arg(shown(customNo));
}

// ---------------------------------------------------------------------------
// Reading

bool NoFacts(const std::string_view* facts)
{
    for (int i = 0; i < kFactFieldCount; ++i)
        if (!facts[i].empty())
            return false;
    return true;
}

CustomerFacts ReadCustomerFacts(const std::string_view* facts, std::vector<FactProblem>* problems)
{
    CustomerFacts f;
    // A record of the earlier layout ends here with every default and no problem told.
    if (NoFacts(facts))
        return f;

    const std::string_view shinki = factAt(facts, ufShinki);
    if (shinki == kNewCode)
        f.newMark = NewMark::New;
    else if (shinki == kChangedCode)
        f.newMark = NewMark::Changed;
    else if (!shinki.empty())
        tellValue(problems, ufShinki, shinki);

    const std::string_view code = factAt(facts, ufCheckCode);
    const std::string_view checkDate = factAt(facts, ufCheckDate);
    if (AsksForCheck(code))
        f.checkCode = code[0];
    else if (!code.empty())
        tellValue(problems, ufCheckCode, code);
    // The date counts only together with a valid code. With no code the date itself is told as the
    // problem; with a damaged code, already told above, it is dropped without a second message.
    if (!checkDate.empty()) {
        const std::optional<int> d = ParseFactDate(checkDate);
        if (!d)
            tellValue(problems, ufCheckDate, checkDate);
        else if (code.empty())
            tell(problems, ufCheckDate,
                 QStringLiteral("要確認ｺｰﾄﾞがないのに要確認日「%1」があります").arg(shown(checkDate)));
        else if (f.checkCode)
            f.checkDate = *d;
    }

    const std::string_view stop = factAt(facts, ufStop);
    if (stop == kStoppedMark)
        f.stopped = true;
    else if (!stop.empty())
        tellValue(problems, ufStop, stop);

    const std::string_view months = factAt(facts, ufMonths);
    // An empty field parses as 0, so only malformed text reaches the else branch.
    if (const std::optional<std::uint16_t> m = ParseBillingMonths(months))
        f.months = *m;
    else
        tellValue(problems, ufMonths, months);

    const std::string_view carry = factAt(facts, ufCarry);
    const std::string_view carryDate = factAt(facts, ufCarryDate);
    if (const std::optional<std::int32_t> c = ParseCarry(carry))
        f.carry = *c;
    else
        tellValue(problems, ufCarry, carry);
    // The same pairing as for the check date, but the test is on the parsed amount: a stored "0"
    // counts as nothing carried, and its date is dropped without a message.
    if (!carryDate.empty()) {
        const std::optional<int> d = ParseFactDate(carryDate);
        if (!d)
            tellValue(problems, ufCarryDate, carryDate);
        else if (carry.empty())
            tell(problems, ufCarryDate,
                 QStringLiteral("前月繰越がないのに繰越日「%1」があります").arg(shown(carryDate)));
        else if (f.carry)
            f.carryDate = *d;
    }
    return f;
}

CustomerFacts ReadCustomerFacts(const std::vector<std::string_view>& fields, std::vector<FactProblem>* problems)
{
    // The views start empty, so fields beyond the end of a short record read as empty. The result
    // holds no views and may outlive the record's text.
    std::string_view facts[kFactFieldCount];
    for (int i = 0; i < kFactFieldCount; ++i) {
        const std::size_t at = std::size_t(kPlainCustomerFields + i);
        if (at < fields.size())
            facts[i] = fields[at];
    }
    return ReadCustomerFacts(facts, problems);
}

// ---------------------------------------------------------------------------
// Texts

std::string NewMarkText(NewMark mark)
{
    // The order must follow the enumerators of NewMark, whose value is the index. Being static,
    // the texts are converted only once.
    static const std::string texts[] = {sjis::fromUnicode(QStringLiteral("その他")),
                                        sjis::fromUnicode(QStringLiteral("新規")),
                                        sjis::fromUnicode(QStringLiteral("変更"))};
    return texts[int(mark)];
}

NewMark NewMarkOfText(std::string_view text)
{
    if (text == NewMarkText(NewMark::New))
        return NewMark::New;
    if (text == NewMarkText(NewMark::Changed))
        return NewMark::Changed;
    return NewMark::None;
}

char NewMarkCode(NewMark mark)
{
    switch (mark) {
    case NewMark::New:
        return '1';
    case NewMark::Changed:
        return '2';
    case NewMark::None:
        break;
    }
    return '0';
}

QString CheckReasonText(char code)
{
    switch (code) {
    case '2':
        return QStringLiteral("預金取引無");
    case '3':
        return QStringLiteral("預金者都合");
    case '4':
        return QStringLiteral("振替依頼書無");
    }
    return {};
}

QString CheckMarkText(const CustomerFacts& facts)
{
    if (!facts.NeedsCheck())
        return {};
    const QString reason = CheckReasonText(facts.checkCode);
    // A checkDate of 0 means the day is not known, so the reason stands alone.
    return facts.checkDate ? QStringLiteral("%1（%2）").arg(reason, FactDateText(facts.checkDate)) : reason;
}

// ---------------------------------------------------------------------------
// Changes

FactFields FactFieldsOf(const std::vector<std::string>& recordFields)
{
    FactFields f;
    for (int i = 0; i < kFactFieldCount; ++i) {
        const std::size_t at = std::size_t(kPlainCustomerFields + i);
        // Fields the record lacks stay empty strings.
        if (at < recordFields.size())
            f[std::size_t(i)] = recordFields[at];
    }
    return f;
}

void PutFactFields(std::vector<std::string>& recordFields, const FactFields& facts)
{
    // Only ever grows the record, so fields beyond the layout are kept. A short record is filled
    // up with empty fields first, which puts each fact at its own index.
    if (recordFields.size() < std::size_t(CustomerRecord::kFieldCount))
        recordFields.resize(std::size_t(CustomerRecord::kFieldCount));
    for (int i = 0; i < kFactFieldCount; ++i)
        recordFields[std::size_t(kPlainCustomerFields + i)] = facts[std::size_t(i)];
}

bool IsAccountField(int field)
{
    return field == ufBankCode || field == ufShitenCode || field == ufShubetsu || field == ufAccount;
}

bool MarkAccountChanged(std::string& shinki)
{
    // 新規 outranks 変更, and a customer already 変更 reports no change. An empty or damaged mark is
    // overwritten.
    if (shinki == kNewCode || shinki == kChangedCode)
        return false;
    shinki = std::string(kChangedCode);
    return true;
}

bool CanCarry(const FactFields& facts, std::string_view day)
{
    const std::string& carried = FactField(facts, ufCarryDate);
    const std::optional<int> from = ParseFactDate(carried);
    const std::optional<int> now = ParseFactDate(day);
    // Refuses only when both days can be read and the carried one is later: carried from 20270127,
    // a row of 20270126 is refused. The same day passes, so applying a row twice stores the same
    // amount again.
    return !from || !now || *from <= *now;
}

ResultEffect ApplyResultRow(FactFields& facts, std::string_view day, std::string_view code, std::string_view amount,
                            bool carryOver)
{
    ResultEffect effect;
    const std::optional<int> today = ParseFactDate(day);
    if (code == "0") {
        std::string& shinki = FactField(facts, ufShinki);
        // Only the two known marks are cleared; a damaged one stays as stored.
        if (shinki == kNewCode || shinki == kChangedCode) {
            shinki.clear();
            effect.newCleared = true;
        }
        std::string& carry = FactField(facts, ufCarry);
        const std::optional<std::int32_t> c = ParseCarry(carry);
        if (c && *c > 0) {
            const std::optional<int> from = ParseFactDate(FactField(facts, ufCarryDate));
            // An amount carried from 20261227 is cleared by a transfer on 20270127, but one
            // carried from 20270127 itself stays. If either day cannot be read, the amount is
            // cleared. Amount and date go together, since a date without an amount is told as a
            // problem on reading.
            if (!from || !today || *from < *today) {
                carry.clear();
                FactField(facts, ufCarryDate).clear();
                effect.carryCleared = true;
            }
        }
    } else if (code == "1") {
        // The amount replaces the carried one and is not added to it. An amount that is zero or
        // unreadable leaves the stored carry alone; to_string drops leading zeros, so "0005000" is
        // stored as "5000".
        if (carryOver && CanCarry(facts, day)) {
            const std::optional<std::int32_t> a = ParseCarry(amount);
            if (a && *a > 0) {
                FactField(facts, ufCarry) = std::to_string(*a);
                FactField(facts, ufCarryDate) = std::string(day);
                effect.carried = true;
            }
        }
    } else if (AsksForCheck(code)) {
        const std::optional<int> marked = ParseFactDate(FactField(facts, ufCheckDate));
        // The existing mark wins only if its code is valid and both days can be read: marked
        // 20270227, a row of 20270127 changes nothing. On the same day the new row's code replaces
        // the old one.
        const bool later = AsksForCheck(FactField(facts, ufCheckCode)) && marked && today && *marked > *today;
        if (!later) {
            FactField(facts, ufCheckCode) = std::string(code);
            FactField(facts, ufCheckDate) = std::string(day);
            effect.checkMarked = true;
        }
    }
    return effect;
}

} // namespace kelbrin
