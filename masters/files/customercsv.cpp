#include "masters/files/customercsv.h"

#include "foundation/accounttypes.h"
#include "foundation/bankchars.h"
#include "foundation/datafile.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "foundation/textrules.h"
#include "masters/files/customercheck.h"
#include "masters/files/customerfacts.h"
#include "masters/files/masterfiles.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace kelbrin {
namespace {

// The twenty columns every file has: the fields of the earlier layout.
constexpr int kColumns = kPlainCustomerFields;

const std::array<QString, kColumns>& TitleTexts()
{
    static const std::array<QString, kColumns> titles = [] {
        std::array<QString, kColumns> t{QStringLiteral("ﾃﾞｰﾀ番号"), QStringLiteral("顧客番号"),
                                        QStringLiteral("預金者名"), QStringLiteral("預金種目"),
                                        QStringLiteral("口座番号"), QStringLiteral("ご請求額"),
                                        QStringLiteral("銀行名"),   QStringLiteral("銀行ｺｰﾄﾞ"),
                                        QStringLiteral("支店名"),   QStringLiteral("支店ｺｰﾄﾞ")};
        for (int n = 1; n <= kGroupCount; ++n)
            t[std::size_t(ufGroup1 + n - 1)] = QStringLiteral("ｸﾞﾙｰﾌﾟ#%1").arg(n);
        return t;
    }();
    return titles;
}

// The longest text each entry field takes, in bytes (0: a list or no field).
constexpr std::array<std::size_t, kColumns> kMaxBytes = {0, 20, 30, 0, 7, 10, 15, 4, 15, 3};

// The editor's list of account types, as the refusal names them:
// "「普通」「当座」…のどれかを入力してください".
QString AccountTypeChoiceText()
{
    QString text;
    for (const QString& name : AccountTypeNames(AccountOwner::Customer))
        text += QStringLiteral("「%1」").arg(name);
    return text + QStringLiteral("のどれかを入力してください");
}

// What the entry fields make of a typed name or customer number.
void ToEnteredForm(std::string& value)
{
    if (IsBankText(value))
        return;
    std::string converted;
    if (sjis::tryFromUnicode(ToBankCharacters(sjis::toUnicode(value)), converted))
        value = LongVowelToHyphen(converted);
}

// The register check's message without its subject ("預金者名は…" -> "…"):
// the column title goes before it in the list.
QString WithoutSubject(const QString& message)
{
    qsizetype cut = -1;
    for (QChar particle : {QChar(u'は'), QChar(u'を')}) {
        const qsizetype at = message.indexOf(particle);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    return cut < 0 ? message : message.mid(cut + 1);
}

// The checks the entry fields stand for: the first failing field of the row.
std::optional<CustomerCsvProblem> CheckEntryLimits(const std::vector<std::string>& fields)
{
    if (!FindAccountType(std::string_view(fields[ufShubetsu])))
        return CustomerCsvProblem{0, ufShubetsu, AccountTypeChoiceText()};
    for (int c = 1; c < kColumns; ++c) {
        const std::size_t max = kMaxBytes[std::size_t(c)];
        if (max != 0 && fields[std::size_t(c)].size() > max)
            return CustomerCsvProblem{0, c, QStringLiteral("%1文字以内で入力してください").arg(max)};
    }
    for (int c = ufGroup1; c <= ufGroup10; ++c) {
        const std::string& flag = fields[std::size_t(c)];
        if (!flag.empty() && flag != "1")
            return CustomerCsvProblem{0, c, QStringLiteral("「1」か空欄にしてください")};
    }
    return std::nullopt;
}

QString YuchoTitle(int column)
{
    return column == kCsvYuchoKigou ? QStringLiteral("ゆうちょ記号") : QStringLiteral("ゆうちょ番号");
}

// Where the optional columns are in a file (-1: not there).
struct YuchoColumns {
    int kigou = -1;
    int bangou = -1;
    std::array<int, kCsvFactFields.size()> facts{-1, -1, -1, -1, -1, -1, -1};
};

// The titles after the twenty: the two Japan Post Bank columns, and the
// customer's facts, each at most once, in any order.
YuchoColumns FindYuchoColumns(const std::vector<std::string>& titles)
{
    YuchoColumns at;
    const std::string kigou = sjis::fromUnicode(YuchoTitle(kCsvYuchoKigou));
    const std::string bangou = sjis::fromUnicode(YuchoTitle(kCsvYuchoBangou));
    for (std::size_t c = std::size_t(kColumns); c < titles.size(); ++c) {
        bool known = false;
        if (titles[c] == kigou && at.kigou < 0) {
            at.kigou = int(c);
            known = true;
        } else if (titles[c] == bangou && at.bangou < 0) {
            at.bangou = int(c);
            known = true;
        }
        for (std::size_t k = 0; k < kCsvFactFields.size() && !known; ++k) {
            if (at.facts[k] < 0 && titles[c] == sjis::fromUnicode(FactTitle(kCsvFactFields[k]))) {
                at.facts[k] = int(c);
                known = true;
            }
        }
        if (!known)
            throw ECustomerCsvError(QStringLiteral("CSVファイルの1行目の%1列目「%2」は使えない項目名です。"
                                                   "「ｸﾞﾙｰﾌﾟ#10」の後に置けるのは「ゆうちょ記号」「ゆうちょ番号」と"
                                                   "請求の状態の項目（「停止」など）を1つずつだけです。")
                                        .arg(c + 1)
                                        .arg(sjis::toUnicode(titles[c])));
    }
    if ((at.kigou < 0) != (at.bangou < 0))
        throw ECustomerCsvError(
            QStringLiteral("CSVファイルの1行目に「%1」があって「%2」がありません。2つとも置いてください。")
                .arg(YuchoTitle(at.kigou < 0 ? kCsvYuchoBangou : kCsvYuchoKigou),
                     YuchoTitle(at.kigou < 0 ? kCsvYuchoKigou : kCsvYuchoBangou)));
    return at;
}

// The facts of a row from its columns into the record's fields (which has
// them all); an imported customer is new whatever the file says.
void TakeFactColumns(const std::vector<std::string>& row, const YuchoColumns& at, std::vector<std::string>& fields)
{
    for (std::size_t k = 0; k < kCsvFactFields.size(); ++k)
        if (at.facts[k] >= 0)
            fields[std::size_t(kCsvFactFields[k])] = row[std::size_t(at.facts[k])];
    fields[ufShinki] = std::string(kNewCode);
}

// The checks of the facts beyond registration's (billing months and the
// carried amount): what the editor's fields and marks allow.
std::optional<CustomerCsvProblem> CheckFactColumns(const std::vector<std::string>& fields)
{
    const std::string& stop = fields[ufStop];
    if (!stop.empty() && stop != kStoppedMark)
        return CustomerCsvProblem{0, ufStop, QStringLiteral("「1」か空欄にしてください")};
    if (fields[ufStopNote].size() > std::size_t(kStopNoteBytes))
        return CustomerCsvProblem{0, ufStopNote, QStringLiteral("%1文字以内で入力してください").arg(kStopNoteBytes)};
    const std::string& code = fields[ufCheckCode];
    if (!code.empty() && !AsksForCheck(code))
        return CustomerCsvProblem{0, ufCheckCode, QStringLiteral("「2」「3」「4」か空欄にしてください")};
    for (const auto& [date, owner] : {std::pair<int, int>{ufCheckDate, ufCheckCode}, {ufCarryDate, ufCarry}}) {
        const std::string& d = fields[std::size_t(date)];
        if (d.empty())
            continue;
        if (!ParseFactDate(d))
            return CustomerCsvProblem{0, date,
                                      QStringLiteral("日付を「20270127」の形で入力するか、空欄にしてください")};
        if (fields[std::size_t(owner)].empty())
            return CustomerCsvProblem{0, date,
                                      QStringLiteral("「%1」が空欄の行では空欄にしてください").arg(FactTitle(owner))};
    }
    return std::nullopt;
}

// A row's Japan Post Bank account into its bank, branch, type and account
// fields. A problem when refused; a check digit that disagrees puts the
// row's 記号・番号 into `disagrees`.
std::optional<CustomerCsvProblem> ConvertYuchoColumns(std::vector<std::string>& fields, const YuchoColumns& at,
                                                      const YuchoBranchName& branchName,
                                                      std::optional<CustomerCsvCheckDigitRow>& disagrees)
{
    disagrees.reset();
    if (at.kigou < 0)
        return std::nullopt;
    std::string kigou = fields[std::size_t(at.kigou)];
    std::string bangou = fields[std::size_t(at.bangou)];
    if (kigou.empty() && bangou.empty())
        return std::nullopt;
    for (int c : {ufBank, ufBankCode, ufShiten, ufShitenCode, ufShubetsu, ufAccount}) {
        if (!fields[std::size_t(c)].empty())
            return CustomerCsvProblem{0, c, QStringLiteral("ゆうちょ記号・番号がある行では空欄にしてください")};
    }
    // Full-width digits as the entry fields take them.
    ToEnteredForm(kigou);
    ToEnteredForm(bangou);
    const YuchoConversion c = ConvertYucho(kigou, bangou, branchName);
    if (!c.account)
        return CustomerCsvProblem{0, c.field == YuchoField::Kigou ? kCsvYuchoKigou : kCsvYuchoBangou, c.message};
    fields[ufBank] = c.account->Bank;
    fields[ufBankCode] = c.account->BankCode;
    fields[ufShiten] = c.account->Shiten;
    fields[ufShitenCode] = c.account->ShitenCode;
    fields[ufShubetsu] = c.account->Shubetsu;
    fields[ufAccount] = c.account->Account;
    if (!c.checkDigitAgrees)
        disagrees = CustomerCsvCheckDigitRow{0, std::move(kigou), std::move(bangou)};
    return std::nullopt;
}

QString Thousands(std::size_t n) { return QString::fromStdString(FormatThousands(std::int64_t(n))); }

bool AllEmpty(const std::vector<std::string>& fields, std::size_t from)
{
    for (std::size_t i = from; i < fields.size(); ++i) {
        if (!fields[i].empty())
            return false;
    }
    return true;
}

} // namespace

const std::vector<std::string>& CustomerCsvTitles()
{
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t;
        for (const QString& s : TitleTexts())
            t.push_back(sjis::fromUnicode(s));
        return t;
    }();
    return titles;
}

const std::vector<std::string>& CustomerCsvExportTitles()
{
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> t = CustomerCsvTitles();
        for (int f : kCsvFactFields)
            t.push_back(sjis::fromUnicode(FactTitle(f)));
        return t;
    }();
    return titles;
}

std::string CustomerCsvText(
    std::size_t count, const std::function<void(std::size_t row, std::vector<std::string_view>& fields)>& rowFields)
{
    std::string out;
    const auto& titles = CustomerCsvExportTitles();
    AppendCsvRecord(out, std::vector<std::string_view>(titles.begin(), titles.end()));
    std::vector<std::string_view> fields;
    std::vector<std::string_view> row(titles.size());
    for (std::size_t n = 1; n <= count; ++n) {
        fields.clear();
        rowFields(n, fields);
        fields.resize(std::size_t(CustomerRecord::kFieldCount));
        std::copy(fields.begin(), fields.begin() + kColumns, row.begin());
        for (std::size_t k = 0; k < kCsvFactFields.size(); ++k)
            row[std::size_t(kColumns) + k] = fields[std::size_t(kCsvFactFields[k])];
        AppendCsvRecord(out, row);
    }
    return out;
}

QString CustomerCsvProblemText(const CustomerCsvProblem& problem)
{
    if (problem.column == kCsvYuchoKigou || problem.column == kCsvYuchoBangou)
        return QStringLiteral("%1行目 %2: %3").arg(problem.line).arg(YuchoTitle(problem.column), problem.message);
    if (problem.column >= kColumns && problem.column < CustomerRecord::kFieldCount)
        return QStringLiteral("%1行目 %2: %3").arg(problem.line).arg(FactTitle(problem.column), problem.message);
    if (problem.column < 0 || problem.column >= kColumns)
        return QStringLiteral("%1行目: %2").arg(problem.line).arg(problem.message);
    return QStringLiteral("%1行目 %2: %3")
        .arg(problem.line)
        .arg(TitleTexts()[std::size_t(problem.column)], problem.message);
}

CustomerCsvImport ReadCustomerCsv(std::string_view bytes, CsvEncoding encoding, std::size_t firstNumber,
                                  std::size_t maxRows, const YuchoBranchName& yuchoBranch)
{
    CustomerCsvImport result;
    bool titlesSeen = false;
    YuchoColumns yucho;
    std::size_t columns = kColumns;
    std::vector<std::string> fields;
    std::vector<std::string_view> views;
    std::optional<CustomerCsvCheckDigitRow> disagrees;
    auto problem = [&](CustomerCsvProblem p) {
        ++result.problemCount;
        if (result.problems.size() < kMaxCustomerCsvProblems)
            result.problems.push_back(std::move(p));
    };
    ReadCsv(bytes, encoding, [&](const CsvRecord& record) {
        if (!titlesSeen) {
            const auto& titles = CustomerCsvTitles();
            for (std::size_t c = 0; c < titles.size(); ++c) {
                const std::string got = c < record.fields.size() ? record.fields[c] : std::string();
                if (got != titles[c])
                    throw ECustomerCsvError(
                        QStringLiteral(
                            "CSVファイルの1行目に請求先マスタの項目名がありません（%1列目が「%2」で、「%3」ではありません）。\r"
                            "「CSV出力」で書き出したファイルと同じ項目名の行を1行目に置いてください。")
                            .arg(c + 1)
                            .arg(sjis::toUnicode(got), TitleTexts()[c]));
            }
            yucho = FindYuchoColumns(record.fields);
            columns = record.fields.size();
            titlesSeen = true;
            return;
        }
        if (AllEmpty(record.fields, record.fields.size() == columns ? 1 : 0))
            return; // a blank row, or one with nothing but its number
        if (result.count + result.problemCount >= maxRows)
            throw ECustomerCsvError(QStringLiteral("CSVファイルの請求先が多すぎます。一度に扱えるのは%1件までです。")
                                        .arg(Thousands(maxRows)));
        if (record.fields.size() != columns) {
            problem({record.line, -1,
                     QStringLiteral("項目が%1個あります。請求先の行には%2個の項目が必要です")
                         .arg(record.fields.size())
                         .arg(columns)});
            return;
        }
        fields = record.fields;
        if (auto refused = ConvertYuchoColumns(fields, yucho, yuchoBranch, disagrees)) {
            refused->line = record.line;
            problem(*refused);
            return;
        }
        fields.resize(std::size_t(CustomerRecord::kFieldCount));
        std::fill(fields.begin() + kColumns, fields.end(), std::string());
        TakeFactColumns(record.fields, yucho, fields);
        for (int c : {ufCustomNo, ufAccountName, ufBank, ufShiten})
            ToEnteredForm(fields[std::size_t(c)]);
        const auto failed = CheckCustomers(
            1, [&](int, std::vector<std::string_view>& out) { out.assign(fields.begin(), fields.end()); });
        if (failed) {
            problem({record.line, failed->column, WithoutSubject(CustomerFieldMessage(failed->column, failed->kind))});
            return;
        }
        if (auto limit = CheckEntryLimits(fields)) {
            limit->line = record.line;
            problem(*limit);
            return;
        }
        if (auto fact = CheckFactColumns(fields)) {
            fact->line = record.line;
            problem(*fact);
            return;
        }
        if (result.problemCount != 0) {
            ++result.count;
            return; // the file is refused anyway: only its errors are gathered
        }
        if (disagrees) {
            ++result.checkDigitCount;
            if (result.checkDigitRows.size() < kMaxCustomerCsvCheckDigitRows) {
                disagrees->line = record.line;
                result.checkDigitRows.push_back(std::move(*disagrees));
            }
        }
        fields[ufDataNo] = "#" + std::to_string(firstNumber + result.count);
        ++result.count;
        AppendRecord(result.records, fields, result.count);
    });
    if (!titlesSeen)
        throw ECustomerCsvError(
            QStringLiteral("CSVファイルが空です。1行目に項目名、2行目から請求先を置いてください。"));
    if (result.problemCount != 0) {
        result.records.clear();
        result.count = 0;
        result.checkDigitRows.clear();
        result.checkDigitCount = 0;
    }
    return result;
}

QString CustomerCsvProblemsHeading(const CustomerCsvImport& import)
{
    return QStringLiteral("CSVファイルに誤りが%1件あるため、取り込みませんでした。")
        .arg(Thousands(import.problemCount));
}

QStringList CustomerCsvProblemLines(const CustomerCsvImport& import)
{
    QStringList lines;
    for (const CustomerCsvProblem& p : import.problems)
        lines << CustomerCsvProblemText(p);
    if (import.problemCount > import.problems.size())
        lines << QStringLiteral("ほか%1件").arg(Thousands(import.problemCount - import.problems.size()));
    return lines;
}

QString CustomerCsvCheckDigitQuestion(const CustomerCsvImport& import)
{
    if (import.checkDigitCount == 0)
        return QString();
    QStringList lines;
    lines << QStringLiteral("CSVファイルの請求先%1件は、ゆうちょ記号・番号の検査数字が合いません。")
                 .arg(Thousands(import.checkDigitCount))
          << QStringLiteral("記号か番号の打ち間違いかもしれません。");
    for (const CustomerCsvCheckDigitRow& r : import.checkDigitRows)
        lines << QStringLiteral("%1行目: 記号 %2 番号 %3")
                     .arg(r.line)
                     .arg(QString::fromLatin1(r.kigou.data(), qsizetype(r.kigou.size())),
                          QString::fromLatin1(r.bangou.data(), qsizetype(r.bangou.size())));
    if (import.checkDigitCount > import.checkDigitRows.size())
        lines << QStringLiteral("ほか%1件").arg(Thousands(import.checkDigitCount - import.checkDigitRows.size()));
    lines << QStringLiteral("このまま取り込みますか？") << QStringLiteral("「いいえ」を選ぶと、何も取り込みません。");
    return lines.join(QLatin1Char('\r'));
}

} // namespace kelbrin
