#include "masters/files/history.h"

#include "foundation/datafile.h"
#include "foundation/sjis.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kelbrin {
namespace {

constexpr std::string_view kTitle = "KELBRIN HISTORY";
constexpr std::string_view kLayout = "1";

bool allDigits(std::string_view v)
{
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void damaged(std::size_t record, const QString& what)
{
    throw EHistoryFileError(QStringLiteral("%1番目のレコード: %2").arg(record).arg(what));
}

// The fields of one record (without its NUL): each ends at CR LF, a lone CR
// or a lone LF, as the other data files are read. False when there are more
// than the array holds or the last one has no line end.
bool splitRecord(std::string_view record, std::string_view* fields, std::size_t max, std::size_t& count)
{
    count = 0;
    std::size_t pos = 0;
    while (pos < record.size()) {
        std::size_t end = pos;
        while (end < record.size() && record[end] != '\r' && record[end] != '\n')
            ++end;
        if (end == record.size() || count == max)
            return false;
        fields[count++] = record.substr(pos, end - pos);
        pos = end + (record[end] == '\r' && end + 1 < record.size() && record[end + 1] == '\n' ? 2 : 1);
    }
    return true;
}

bool validDay(std::string_view d)
{
    if (d.size() != 8 || !allDigits(d))
        return false;
    const int year = std::stoi(std::string(d.substr(0, 4)));
    const int month = std::stoi(std::string(d.substr(4, 2)));
    const int day = std::stoi(std::string(d.substr(6, 2)));
    return year >= 1900 && QDate(year, month, day).isValid();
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
    if (r.field[hfAmount].empty() || !allDigits(r.field[hfAmount]) || r.field[hfAmount].size() > 10)
        damaged(n, QStringLiteral("金額が正しくありません"));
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
    try {
        return f();
    } catch (const EHistoryFileError& e) {
        throw EHistoryFileError(withFileName(path, e.what()));
    }
}

} // namespace

std::string HistoryFilePath() { return DataFilePath(kHistoryFileName); }

const std::string& HistoryRecord::Field(int i) const { return const_cast<HistoryRecord*>(this)->Field(i); }

std::string& HistoryRecord::Field(int i)
{
    switch (i) {
    case hfDate: return Date;
    case hfIraiCode: return IraiCode;
    case hfCustomNo: return CustomNo;
    case hfAccountName: return AccountName;
    case hfAmount: return Amount;
    case hfResult: return Result;
    case hfBankCode: return BankCode;
    case hfShitenCode: return ShitenCode;
    default: return Account;
    }
}

HistoryRecord HistoryRecordView::ToRecord() const
{
    HistoryRecord r;
    for (int i = 0; i < kHistoryFields; ++i)
        r.Field(i) = std::string(field[i]);
    return r;
}

std::string_view CustomerNumberKey(std::string_view number)
{
    if (number.empty() || !allDigits(number))
        return number;
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string_view::npos ? number.substr(number.size() - 1) : number.substr(first);
}

bool HistoryCustomer::Matches(const HistoryRecordView& r) const
{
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
    std::size_t pos = 0;
    std::size_t n = 0;
    HistoryRecordView view;
    while (pos < bytes.size()) {
        ++n;
        const void* nul = std::memchr(bytes.data() + pos, '\0', bytes.size() - pos);
        if (!nul)
            damaged(n, QStringLiteral("途中で切れています"));
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data());
        const std::string_view record = bytes.substr(pos, end - pos);
        view.bytes = bytes.substr(pos, end + 1 - pos);
        pos = end + 1;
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
            continue;
        }
        std::copy(fields, fields + kHistoryFields, view.field);
        checkRecord(n, view, count);
        visit(view);
    }
}

std::vector<HistoryRecord> ParseHistory(std::string_view bytes)
{
    std::vector<HistoryRecord> out;
    ForEachHistoryRecord(bytes, [&](const HistoryRecordView& r) { out.push_back(r.ToRecord()); });
    return out;
}

std::vector<HistoryRecord> CustomerHistory(std::string_view bytes, const HistoryCustomer& customer)
{
    std::vector<HistoryRecord> out;
    if (customer.Empty()) {
        ForEachHistoryRecord(bytes, [](const HistoryRecordView&) {});
        return out;
    }
    ForEachHistoryRecord(bytes, [&](const HistoryRecordView& r) {
        if (customer.Matches(r))
            out.push_back(r.ToRecord());
    });
    // Newest day first; of one day, the one recorded last first.
    std::reverse(out.begin(), out.end());
    std::stable_sort(out.begin(), out.end(), [](const HistoryRecord& a, const HistoryRecord& b) { return a.Date > b.Date; });
    return out;
}

std::string ReadHistoryFile()
{
    const std::string path = HistoryFilePath();
    if (!FileExists(path))
        return std::string();
    std::string bytes = ReadWholeFile(path);
    namingFile(path, [&] {
        ForEachHistoryRecord(bytes, [](const HistoryRecordView&) {});
        return 0;
    });
    return bytes;
}

std::vector<HistoryRecord> LoadCustomerHistory(const HistoryCustomer& customer)
{
    const std::string path = HistoryFilePath();
    if (!FileExists(path))
        return {};
    const std::string bytes = ReadWholeFile(path);
    return namingFile(path, [&] { return CustomerHistory(bytes, customer); });
}

HistoryRecording AddToHistory(std::string_view bytes, const std::vector<HistoryRecord>& result, std::string& out)
{
    HistoryRecording done;
    out.clear();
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
    std::unordered_map<std::string_view, std::size_t> present;
    for (const HistoryRecord& r : result)
        present.emplace(std::string_view(r.IraiCode), 0);
    const std::string day = result.empty() ? std::string() : result.front().Date;
    // Those there, in the form the program writes (a file may end its
    // fields with a lone LF): record -> how many times.
    std::unordered_map<std::string, std::size_t> there;
    ForEachHistoryRecord(bytes, [&](const HistoryRecordView& r) {
        if (r.field[hfDate] != day || !present.count(r.field[hfIraiCode]))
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
        if (all) {
            done.alreadyRecorded = true;
            return done;
        }
    }
    std::size_t size = bytes.empty() ? HistoryTitleRecord().size() : bytes.size();
    for (const std::string& w : wanted)
        size += w.size();
    out.reserve(size);
    if (bytes.empty())
        out = HistoryTitleRecord();
    else
        out.append(bytes);
    for (const std::string& w : wanted)
        out.append(w);
    done.added = wanted.size();
    return done;
}

HistoryRecording RecordHistory(const std::vector<HistoryRecord>& result)
{
    const std::string path = HistoryFilePath();
    const std::string bytes = FileExists(path) ? ReadWholeFile(path) : std::string();
    std::string out;
    const HistoryRecording done = namingFile(path, [&] { return AddToHistory(bytes, result, out); });
    if (!done.alreadyRecorded)
        ReplaceFileAtomically(path, out);
    return done;
}

QString HistoryDateText(const std::string& date)
{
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
    ForEachHistoryRecord(bytes, [&](const HistoryRecordView& r) {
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

std::string HistoryCsv(const std::vector<HistoryRecord>& records, CsvEncoding encoding)
{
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
        const std::string date = HistoryDateText(r.Date).toStdString();
        const std::string result = HistoryResultText(r);
        AppendCsvRecord(text, {date, r.IraiCode, r.CustomNo, r.AccountName, r.Amount, r.Result, result, r.BankCode,
                               r.ShitenCode, r.Account});
    }
    return EncodeCsv(text, encoding);
}

} // namespace kelbrin
