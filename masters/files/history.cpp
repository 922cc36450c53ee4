#include "masters/files/history.h"

#include "foundation/datafile.h"
#include "foundation/mappedfile.h"
#include "foundation/recordbytes.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_map>

namespace kelbrin {
namespace {

constexpr std::string_view kTitle = "KELBRIN HISTORY";
constexpr std::string_view kLayout = "1";

[[noreturn]] void damaged(std::size_t record, const QString& what)
{
    throw EHistoryFileError(QStringLiteral("%1番目のレコード: %2").arg(record).arg(what));
}

// The fields of one record (without its NUL), as the other data files are
// read (SplitFieldsInPlace: each ends at CR LF, a lone CR or a lone LF), up
// to max of them. False when there are more than max (count is then max) or
// the last one has no line end (count leaves it out).
bool splitRecord(std::string_view record, std::string_view* fields, std::size_t max, std::size_t& count)
{
    count = static_cast<std::size_t>(SplitFieldsInPlace(record, static_cast<int>(max), fields));
    if (count == 0)
        return true;
    const char* after = fields[count - 1].data() + fields[count - 1].size();
    const char* const end = record.data() + record.size();
    if (after == end) {
        --count;
        return false;
    }
    after += *after == '\r' && after + 1 < end && after[1] == '\n' ? 2 : 1;
    return after == end;
}

// Whether every byte is one of '0' to '9'; inline, for the fields every
// record of the file has checked.
inline bool allDigits(std::string_view s)
{
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Whether the 8 bytes at p are all digits, tested together: each byte's
// high half is 3 (0x30 to 0x3F) and adding 6 carries none out of its low
// half (so that half is at most 9).
inline bool eightDigits(const char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0ull, threes = 0x3030303030303030ull, sixes = 0x0606060606060606ull;
    return (x & high) == threes && ((x + sixes) & high) == threes;
}

// YYYYMMDD of a day of the calendar from 1900 on. Checked by hand: it runs
// for every record of the file.
bool validDay(std::string_view d)
{
    if (d.size() != 8 || !eightDigits(d.data()))
        return false;
    const auto num = [&d](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i)
            v = v * 10 + (d[i] - '0');
        return v;
    };
    const int year = num(0, 4), month = num(4, 2), day = num(6, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

void checkRecord(std::size_t n, const HistoryRecordView& r, std::size_t fieldCount)
{
    if (fieldCount != kHistoryFields)
        damaged(n, QStringLiteral("項目の数が%1です（%2のはずです）").arg(fieldCount).arg(int(kHistoryFields)));
    if (!validDay(r.field[hfDate]))
        damaged(n, QStringLiteral("引落日が正しくありません"));
    const std::string_view code = r.field[hfResult];
    if (code.size() != 1 || code[0] <= ' ' || code[0] > '~')
        damaged(n, QStringLiteral("結果ｺｰﾄﾞが正しくありません"));
    if (r.field[hfAmount].empty() || r.field[hfAmount].size() > 10 || !allDigits(r.field[hfAmount]))
        damaged(n, QStringLiteral("金額が正しくありません"));
}

// Record n (from 1) of the file, its bytes without the NUL, read field by
// field: split at every kind of line end and checked. False for the title
// record (checked, but no result row); throws for a damaged record.
bool readRecord(std::size_t n, std::string_view record, HistoryRecordView& view)
{
    std::size_t count = 0;
    // One field more than a record has, to tell too many from enough.
    std::string_view fields[kHistoryFields + 1];
    if (!splitRecord(record, fields, kHistoryFields + 1, count)) {
        if (count > kHistoryFields)
            damaged(n, QStringLiteral("項目が多すぎます"));
        damaged(n, QStringLiteral("最後の項目に改行がありません"));
    }
    if (n == 1) {
        if (count != 2 || fields[0] != kTitle)
            damaged(n, QStringLiteral("Kelbrinの履歴ファイルではありません"));
        if (fields[1] != kLayout)
            damaged(n, QStringLiteral("この版では読めない形式です"));
        return false;
    }
    std::copy(fields, fields + kHistoryFields, view.field);
    checkRecord(n, view, count);
    return true;
}

// Walks the records of the bytes, checking each, and hands every result
// row to visit in the file's order; throws for the first damaged record
// (after visiting those before it).
//
// Every record of the file is checked, so this runs over every byte
// (ForEachRecordInBytes). A record as the program writes it (each field
// closed by CR LF, nine of them) comes split into the view; any other (a lone CR
// or LF, another number of fields, the title) is read field by field by
// readRecord, which tells what is wrong with it.
template <typename Visit>
void walkRecords(std::string_view bytes, Visit&& visit)
{
    HistoryRecordView view;
    const RecordBytesWalk walk =
        ForEachRecordInBytes(bytes, view.field, [&](std::size_t n, std::string_view text, bool split) {
            view.bytes = std::string_view(text.data(), text.size() + 1);
            if (n > 1 && split) {
                checkRecord(n, view, kHistoryFields);
                visit(static_cast<const HistoryRecordView&>(view));
            } else if (readRecord(n, text, view)) {
                visit(static_cast<const HistoryRecordView&>(view));
            }
        });
    if (walk.end < bytes.size())
        damaged(walk.records + 1, QStringLiteral("途中で切れています"));
}

std::string withFileName(const std::string& path, const char* utf8Reason)
{
    return QStringLiteral("履歴ファイル %1 が壊れているため使えません（%2）")
        .arg(QString::fromStdString(path), QString::fromUtf8(utf8Reason))
        .toStdString();
}

// Runs f; a damaged file's error then names the file.
template <typename F>
auto namingFile(const std::string& path, F&& f)
{
    // Only damage is caught and thrown again with the path; an EInOutError passes through
    // unchanged.
    try {
        return f();
    } catch (const EHistoryFileError& e) {
        throw EHistoryFileError(withFileName(path, e.what()));
    }
}

// What recording the result adds at the end of the bytes (the title record
// first for an empty file); none when the result is there already.
std::optional<std::string> newRecords(std::string_view bytes, const std::vector<HistoryRecord>& result);

} // namespace

std::string HistoryFilePath() { return DataFilePath(kHistoryFileName); }

// The cast is sound because the other overload only picks a member and changes nothing.
const std::string& HistoryRecord::Field(int i) const { return const_cast<HistoryRecord*>(this)->Field(i); }

std::string& HistoryRecord::Field(int i)
{
    switch (i) {
    case hfDate:
        return Date;
    case hfIraiCode:
        return IraiCode;
    case hfCustomNo:
        return CustomNo;
    case hfAccountName:
        return AccountName;
    case hfAmount:
        return Amount;
    case hfResult:
        return Result;
    case hfBankCode:
        return BankCode;
    case hfShitenCode:
        return ShitenCode;
    default:
        return Account;
    }
}

// Copies the text out of the bytes, so the record may be kept after the file is unmapped.
HistoryRecord HistoryRecordView::ToRecord() const
{
    HistoryRecord r;
    for (int i = 0; i < kHistoryFields; ++i)
        r.Field(i) = std::string(field[i]);
    return r;
}

// "000120" gives "120", "000" gives "0", and "A01" or an empty number comes back unchanged. The
// result is a view into the argument and must not outlive it.
std::string_view CustomerNumberKey(std::string_view number)
{
    if (number.empty() || !IsDigits(number))
        return number;
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string_view::npos ? number.substr(number.size() - 1) : number.substr(first);
}

bool HistoryCustomer::Matches(const HistoryRecordView& r) const
{
    // A number decides alone: when it differs, an equal account does not make a match. Bank,
    // branch and account are compared exactly, leading zeros included.
    if (!CustomNo.empty())
        return CustomerNumberKey(r.field[hfCustomNo]) == CustomerNumberKey(CustomNo);
    return !Empty() && r.field[hfBankCode] == BankCode && r.field[hfShitenCode] == ShitenCode &&
           r.field[hfAccount] == Account;
}

std::string HistoryTitleRecord()
{
    std::string out;
    AppendRecord(out, {std::string(kTitle), std::string(kLayout)});
    return out;
}

void AppendHistoryRecord(std::string& out, const HistoryRecord& record)
{
    std::vector<std::string> fields(kHistoryFields);
    for (int i = 0; i < kHistoryFields; ++i)
        fields[std::size_t(i)] = record.Field(i);
    AppendRecord(out, fields);
}

std::string HistoryBytes(const std::vector<HistoryRecord>& records)
{
    std::string out = HistoryTitleRecord();
    for (const HistoryRecord& r : records)
        AppendHistoryRecord(out, r);
    return out;
}

void ForEachHistoryRecord(std::string_view bytes, const std::function<void(const HistoryRecordView&)>& visit)
{
    walkRecords(bytes, visit);
}

std::vector<HistoryRecord> ParseHistory(std::string_view bytes)
{
    std::vector<HistoryRecord> out;
    walkRecords(bytes, [&](const HistoryRecordView& r) { out.push_back(r.ToRecord()); });
    return out;
}

std::vector<HistoryRecord> CustomerHistory(std::string_view bytes, const HistoryCustomer& customer)
{
    std::vector<HistoryRecord> out;
    if (customer.Empty()) {
        walkRecords(bytes, [](const HistoryRecordView&) {});
        return out;
    }
    if (!customer.CustomNo.empty()) {
        // A record's key is the end of its number: most records are told
        // apart by their last bytes before the key is taken.
        const std::string_view key = CustomerNumberKey(customer.CustomNo);
        walkRecords(bytes, [&](const HistoryRecordView& r) {
            const std::string_view number = r.field[hfCustomNo];
            if (number.size() >= key.size() && number.back() == key.back() &&
                number.substr(number.size() - key.size()) == key && CustomerNumberKey(number) == key)
                out.push_back(r.ToRecord());
        });
    } else {
        walkRecords(bytes, [&](const HistoryRecordView& r) {
            if (customer.Matches(r))
                out.push_back(r.ToRecord());
        });
    }
    // Newest day first; of one day, the one recorded last first.
    std::reverse(out.begin(), out.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const HistoryRecord& a, const HistoryRecord& b) { return a.Date > b.Date; });
    return out;
}

std::vector<HistoryRecord> LoadHistory()
{
    const std::string path = HistoryFilePath();
    // Has to stand until the records are copied out, as the parser works on views into it.
    const MappedFile file(path);
    return namingFile(path, [&] { return ParseHistory(file.bytes()); });
}

std::vector<HistoryRecord> LoadCustomerHistory(const HistoryCustomer& customer)
{
    const std::string path = HistoryFilePath();
    const MappedFile file(path);
    return namingFile(path, [&] { return CustomerHistory(file.bytes(), customer); });
}

namespace {

std::optional<std::string> newRecords(std::string_view bytes, const std::vector<HistoryRecord>& result)
{
    // The new records in the file's form; those of the requester and day
    // already there, to find the result among them.
    std::vector<std::string> wanted;
    wanted.reserve(result.size());
    std::string one;
    for (const HistoryRecord& r : result) {
        one.clear();
        AppendHistoryRecord(one, r);
        wanted.push_back(one);
    }
    // The days and requesters of the result (a file of several groups may
    // hold several of each).
    std::set<std::pair<std::string_view, std::string_view>> present;
    for (const HistoryRecord& r : result)
        present.emplace(std::string_view(r.Date), std::string_view(r.IraiCode));
    // Those there, in the form the program writes (a file may end its
    // fields with a lone LF): record -> how many times.
    std::unordered_map<std::string, std::size_t> there;
    walkRecords(bytes, [&](const HistoryRecordView& r) {
        if (!present.count({r.field[hfDate], r.field[hfIraiCode]}))
            return;
        one.clear();
        for (const std::string_view f : r.field)
            one.append(f).append("\r\n");
        one.push_back('\0');
        ++there[one];
    });
    if (!result.empty()) {
        bool all = true;
        for (const std::string& w : wanted) {
            auto it = there.find(w);
            if (it == there.end() || it->second == 0) {
                all = false;
                break;
            }
            --it->second;
        }
        if (all)
            return std::nullopt;
    }
    std::string tail = bytes.empty() ? HistoryTitleRecord() : std::string();
    std::size_t size = tail.size();
    for (const std::string& w : wanted)
        size += w.size();
    tail.reserve(size);
    for (const std::string& w : wanted)
        tail.append(w);
    return tail;
}

} // namespace

HistoryRecording AddToHistory(std::string_view bytes, const std::vector<HistoryRecord>& result, std::string& out)
{
    HistoryRecording done;
    // Cleared before bytes is read, so bytes must not be a view into out.
    out.clear();
    const std::optional<std::string> tail = newRecords(bytes, result);
    if (!tail) {
        done.alreadyRecorded = true;
        return done;
    }
    out.reserve(bytes.size() + tail->size());
    out.append(bytes).append(*tail);
    done.added = result.size();
    return done;
}

HistoryRecording RecordHistory(const std::vector<HistoryRecord>& result) { return RecordHistory(result, {}); }

HistoryRecording RecordHistory(const std::vector<HistoryRecord>& result, const std::function<bool()>& beforeWrite)
{
    const std::string path = HistoryFilePath();
    const MappedFile file(path);
    const std::string_view bytes = file.bytes();
    const std::optional<std::string> tail = namingFile(path, [&] { return newRecords(bytes, result); });
    HistoryRecording done;
    if (!tail) {
        done.alreadyRecorded = true;
        return done;
    }
    if (beforeWrite && !beforeWrite()) {
        done.stopped = true;
        return done;
    }
    ReplaceFileAtomically(path, {bytes, *tail});
    done.added = result.size();
    return done;
}

QString HistoryDateText(const std::string& date)
{
    // Text of another length is shown as it is instead of being cut into wrong parts.
    if (date.size() != 8)
        return QString::fromLatin1(date);
    return QStringLiteral("%1/%2/%3")
        .arg(QString::fromLatin1(date.substr(0, 4)), QString::fromLatin1(date.substr(4, 2)),
             QString::fromLatin1(date.substr(6, 2)));
}

std::string HistoryResultText(const HistoryRecord& record)
{
    static const std::string done = sjis::fromUnicode(QStringLiteral("振替済"));
    static const std::string failed = sjis::fromUnicode(QStringLiteral("振替不可"));
    static const std::string reasons[] = {
        sjis::fromUnicode(QStringLiteral("資金不足")),   sjis::fromUnicode(QStringLiteral("預金取引無")),
        sjis::fromUnicode(QStringLiteral("預金者都合")), sjis::fromUnicode(QStringLiteral("振替依頼書無")),
        sjis::fromUnicode(QStringLiteral("依頼者都合")), sjis::fromUnicode(QStringLiteral("その他"))};
    if (!record.Failed())
        return done;
    // The position of a code here is its index in reasons: "4" is at 3 and "8" at 4, which gives
    // "依頼者都合". Both lists have to change together.
    const std::string_view codes = "123489";
    const std::size_t i = record.Result.size() == 1 ? codes.find(record.Result[0]) : std::string_view::npos;
    return i == std::string_view::npos ? failed : reasons[i];
}

std::vector<bool> FailedPreviously(std::string_view bytes, const std::vector<HistoryCustomer>& customers,
                                   const std::string& day)
{
    // Each customer's key, and for each key the last day before `day` with
    // whether the customer failed then.
    struct Last {
        std::string_view date;
        bool failed = false;
    };
    std::unordered_map<std::string, Last> byNumber, byAccount;
    auto accountKey = [](std::string_view bank, std::string_view shiten, std::string_view account) {
        std::string k;
        k.reserve(bank.size() + shiten.size() + account.size() + 2);
        k.append(bank).push_back('\r');
        k.append(shiten).push_back('\r');
        k.append(account);
        return k;
    };
    for (const HistoryCustomer& c : customers) {
        if (!c.CustomNo.empty())
            byNumber.emplace(std::string(CustomerNumberKey(c.CustomNo)), Last{});
        else if (!c.Empty())
            byAccount.emplace(accountKey(c.BankCode, c.ShitenCode, c.Account), Last{});
    }
    auto note = [&](Last& last, const HistoryRecordView& r) {
        const std::string_view d = r.field[hfDate];
        if (d > last.date) {
            last.date = d;
            last.failed = r.Failed();
        } else if (d == last.date && r.Failed()) {
            last.failed = true;
        }
    };
    std::string key;
    walkRecords(bytes, [&](const HistoryRecordView& r) {
        if (r.field[hfDate] >= day)
            return;
        if (!byNumber.empty()) {
            key.assign(CustomerNumberKey(r.field[hfCustomNo]));
            if (auto it = byNumber.find(key); it != byNumber.end())
                note(it->second, r);
        }
        if (!byAccount.empty()) {
            key = accountKey(r.field[hfBankCode], r.field[hfShitenCode], r.field[hfAccount]);
            if (auto it = byAccount.find(key); it != byAccount.end())
                note(it->second, r);
        }
    });
    std::vector<bool> out;
    out.reserve(customers.size());
    for (const HistoryCustomer& c : customers) {
        if (!c.CustomNo.empty())
            out.push_back(byNumber[std::string(CustomerNumberKey(c.CustomNo))].failed);
        else if (!c.Empty())
            out.push_back(byAccount[accountKey(c.BankCode, c.ShitenCode, c.Account)].failed);
        else
            out.push_back(false);
    }
    return out;
}

std::vector<bool> FailedPreviouslyInHistory(const std::vector<HistoryCustomer>& customers, const std::string& day)
{
    const std::string path = HistoryFilePath();
    const MappedFile file(path);
    return namingFile(path, [&] { return FailedPreviously(file.bytes(), customers, day); });
}

std::string HistoryCsv(const std::vector<HistoryRecord>& records, CsvEncoding encoding)
{
    // Ten titles for nine stored fields: the result text is worked out and follows its code. The
    // order must match the row built below.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        for (const char16_t* s : {u"引落日", u"依頼人ｺｰﾄﾞ", u"顧客番号", u"預金者名", u"ご請求金額", u"結果ｺｰﾄﾞ",
                                  u"振替結果", u"銀行ｺｰﾄﾞ", u"支店ｺｰﾄﾞ", u"口座番号"})
            t.push_back(sjis::fromUnicode(QString::fromUtf16(s)));
        return t;
    }();
    std::string text;
    AppendCsvRecord(text, std::vector<std::string_view>(titles.begin(), titles.end()));
    for (const HistoryRecord& r : records) {
        // Both strings are kept in locals because the row may only refer to their text.
        const std::string date = HistoryDateText(r.Date).toStdString();
        const std::string result = HistoryResultText(r);
        AppendCsvRecord(text, {date, r.IraiCode, r.CustomNo, r.AccountName, r.Amount, r.Result, result, r.BankCode,
                               r.ShitenCode, r.Account});
    }
    return EncodeCsv(text, encoding);
}

} // namespace kelbrin
