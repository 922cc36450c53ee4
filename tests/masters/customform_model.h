#pragma once
// The plain model of the customer editor's action-sequence checker: what
// the user meant, computed from what the user did. It holds the list as the
// user made it, the record shown in the fields (each field with its caret,
// selection and undo steps, tests/support/fieldmodel.h), where the focus is,
// what was registered, the bank code table with what it learnt, and the
// boxes each action must show. The editor's documented rules are written out
// here again (the checks of registration, the sort keys, the ゆうちょ
// conversion, the learning of banks); nothing is read from the window.
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "platform/messages.h"
#include "tests/support/checkersupport.h"
#include "tests/support/fieldmodel.h"

#include <QDate>
#include <QString>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelbrin::testing::customer {

constexpr int kColumns = CustomerRecord::kFieldCount;
using Rec = std::array<std::string, kColumns>;
using BankRow = std::array<std::string, 4>; // bank, bank code, branch, branch code

inline std::string sj(const QString& s) { return sjis::fromUnicode(s); }
inline QString un(const std::string& s) { return sjis::toUnicode(s); }

// A row is empty when the fields of a customer are: the facts after them
// (the new-customer mark, the stop, …) make no customer of a row.
inline bool Empty(const Rec& r)
{
    for (int c = 1; c < kPlainCustomerFields; ++c)
        if (!r[std::size_t(c)].empty())
            return false;
    return true;
}

inline Rec NumberedRec(int n)
{
    Rec r;
    r[0] = "#" + std::to_string(n);
    return r;
}

// ---- The editor's controls, as places of the focus ---------------------------

enum class Cmd {
    First,
    Prior,
    Next,
    Last,
    Regist,
    Cancel,
    Delete,
    Close,
    Sort,
    BankList,
    CsvImport,
    Print,
    CsvExport,
    History,
    Yucho,
    CheckClear
};
constexpr int kCmdCount = 16;

// The focus: nowhere, the list, a field or a group box by its column, a button.
constexpr int kNowhere = -1;
constexpr int kList = 0;
constexpr int ButtonPlace(Cmd c) { return 100 + int(c); }
inline bool IsButton(int p) { return p >= 100; }
inline Cmd ButtonOf(int p) { return Cmd(p - 100); }
inline bool IsEdit(int p)
{
    return (p >= ufCustomNo && p <= ufShitenCode && p != ufShubetsu) || p == ufStopNote || p == ufMonths ||
           p == ufCarry;
}
// The fields of the input area, then those of the state's group.
inline const std::vector<int>& EditColumns()
{
    static const std::vector<int> cols{ufCustomNo, ufAccountName, ufAccount,  ufSeikyuu, ufBank, ufBankCode,
                                       ufShiten,   ufShitenCode,  ufStopNote, ufMonths,  ufCarry};
    return cols;
}
// The group boxes, and the stop box of the state's group.
inline bool IsBox(int p) { return (p >= ufGroup1 && p <= ufGroup10) || p == ufStop; }
// The two drop-down lists: the account type and the new-customer mark.
inline bool IsList(int p) { return p == ufShubetsu || p == ufShinki; }
inline bool IsBankColumn(int c) { return c >= ufBank && c <= ufShitenCode; }
// A change of one of these is a change of the account the bank debits.
inline bool IsAccountColumn(int c) { return c == ufBankCode || c == ufShitenCode || c == ufShubetsu || c == ufAccount; }

// The window's order of Tab: the list, the fields in the order of the input
// area (一覧 and ゆうちょ beside the bank code, the group boxes after the
// amount), the state's group (新規区分, 停止, its note, 請求月, 前月繰越,
// 確認済), then the buttons. The list, 一覧, ゆうちょ and the group boxes
// take the focus by a click only; Tab goes on from them to the stop after
// their place.
inline const std::vector<int>& TabChain()
{
    static const std::vector<int> chain = [] {
        std::vector<int> c{kList,
                           ufCustomNo,
                           ufAccountName,
                           ufBank,
                           ufBankCode,
                           ButtonPlace(Cmd::BankList),
                           ButtonPlace(Cmd::Yucho),
                           ufShiten,
                           ufShitenCode,
                           ufShubetsu,
                           ufAccount,
                           ufSeikyuu};
        for (int n = ufGroup1; n <= ufGroup10; ++n)
            c.push_back(n);
        for (int f :
             {int(ufShinki), int(ufStop), int(ufStopNote), int(ufMonths), int(ufCarry), ButtonPlace(Cmd::CheckClear)})
            c.push_back(f);
        for (Cmd b : {Cmd::Regist, Cmd::Cancel, Cmd::Delete, Cmd::Close, Cmd::First, Cmd::Prior, Cmd::Next, Cmd::Last,
                      Cmd::Sort, Cmd::Print, Cmd::CsvImport, Cmd::CsvExport, Cmd::History})
            c.push_back(ButtonPlace(b));
        return c;
    }();
    return chain;
}
inline bool TabStop(int p)
{
    return p != kList && !(p >= ufGroup1 && p <= ufGroup10) && p != ButtonPlace(Cmd::BankList) &&
           p != ButtonPlace(Cmd::Yucho);
}

// The rules of the fields: limits in bytes, which take bank characters and
// which the input method.
inline FieldRules RulesOf(int col)
{
    switch (col) {
    case ufCustomNo:
        return {20, true, false};
    case ufAccountName:
        return {30, true, true};
    case ufBank:
        return {15, true, true};
    case ufBankCode:
        return {4, false, false};
    case ufShiten:
        return {15, true, true};
    case ufShitenCode:
        return {3, false, false};
    case ufAccount:
        return {7, false, false};
    case ufSeikyuu:
        return {10, false, false};
    // The state's group: a note of any text, the months as typed (full-width
    // digits and commas come in half-width), the carried amount.
    case ufStopNote:
        return {40, false, true};
    case ufMonths:
        return {26, true, false};
    case ufCarry:
        return {10, false, false};
    }
    return {};
}

// ---- The customer's state from month to month --------------------------------

// The new-customer list and the mark each item stands for.
inline const QStringList& NewMarks()
{
    static const QStringList marks{QStringLiteral("新規"), QStringLiteral("変更"), QStringLiteral("その他")};
    return marks;
}
inline std::string MarkOfItem(int i) { return i == 0 ? "1" : i == 1 ? "2" : ""; }
// The item a stored mark shows; none for a mark that is none of the three.
inline QString ItemOfMark(const std::string& mark)
{
    return mark == "1" ? NewMarks()[0] : mark == "2" ? NewMarks()[1] : mark.empty() ? NewMarks()[2] : QString();
}

// A day YYYYMMDD of the calendar.
inline bool IsDay(const std::string& d)
{
    return d.size() == 8 && AllDigits(d) &&
           QDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2))).isValid();
}
// What the 要確認 label says: the reason of the code 2, 3 or 4 and its day
// ("要確認: 預金取引無（2027/01/27）"); nothing for another code.
inline QString CheckText(const Rec& r)
{
    const std::string& code = r[ufCheckCode];
    QString reason;
    if (code == "2")
        reason = QStringLiteral("預金取引無");
    else if (code == "3")
        reason = QStringLiteral("預金者都合");
    else if (code == "4")
        reason = QStringLiteral("振替依頼書無");
    else
        return {};
    const std::string& d = r[ufCheckDate];
    if (IsDay(d))
        reason += QStringLiteral("（%1/%2/%3）")
                      .arg(QString::fromStdString(d.substr(0, 4)), QString::fromStdString(d.substr(4, 2)),
                           QString::fromStdString(d.substr(6, 2)));
    return QStringLiteral("要確認: ") + reason;
}
// Billing months: numbers 1 to 12 of one or two digits, parted by ",".
inline bool AreMonths(const std::string& t)
{
    if (t.empty())
        return true;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = t.find(',', at);
        const std::string item = t.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (item.empty() || item.size() > 2 || !AllDigits(item) || std::stoi(item) < 1 || std::stoi(item) > 12)
            return false;
        if (comma == std::string::npos)
            return true;
        at = comma + 1;
    }
}
// A carried amount: up to ten digits, at most 2,147,483,647.
inline bool IsCarry(const std::string& t)
{
    return t.empty() || (t.size() <= 10 && AllDigits(t) && std::stoll(t) <= 2147483647LL);
}

inline const QStringList& AccountTypes()
{
    static const QStringList types{QStringLiteral("普通"), QStringLiteral("当座"), QStringLiteral("納税準備"),
                                   QStringLiteral("従業員預り"), QStringLiteral("その他")};
    return types;
}

// A box the action must show: its kind and text (or how the text begins,
// for a reason given by the system).
using Box = ExpectedBox;

// The messages of registration, by column and kind (0 missing, 1 invalid).
inline QString FieldMessage(int column, int kind)
{
    switch (column) {
    case ufCustomNo:
        return QStringLiteral("顧客番号は半角大文字（英数字）で入力してください");
    case ufAccountName:
        return kind == 0 ? QStringLiteral("預金者名を入力してください")
                         : QStringLiteral("預金者名は半角大文字（英数字・カタカナ）で入力してください");
    case ufShubetsu:
        return QStringLiteral("預金種目を入力してください");
    case ufAccount:
        return kind == 0 ? QStringLiteral("口座番号を入力してください")
                         : QStringLiteral("口座番号は数字で入力してください");
    case ufSeikyuu:
        return QStringLiteral("金額は数字で入力してください");
    case ufBank:
        return QStringLiteral("銀行名は半角大文字（英数字・カタカナ）で入力してください");
    case ufBankCode:
        return kind == 0 ? QStringLiteral("銀行ｺｰﾄﾞを入力してください")
                         : QStringLiteral("銀行ｺｰﾄﾞは数字で入力してください");
    case ufShiten:
        return QStringLiteral("支店名は半角大文字（英数字・カタカナ）で入力してください");
    case ufShitenCode:
        return kind == 0 ? QStringLiteral("支店ｺｰﾄﾞを入力してください")
                         : QStringLiteral("支店ｺｰﾄﾞは数字で入力してください");
    case ufMonths:
        return QStringLiteral("請求月は1から12の月を「,」で区切って入力してください（例: 1,4,7,10。空欄は毎月）");
    case ufCarry:
        return QStringLiteral("前月繰越は2,147,483,647円までの数字で入力してください");
    }
    return {};
}

struct FieldError {
    int row; // 0-based
    int column;
    int kind;
};

// The first field that fails registration, the rows tested in order and
// each row's fields in the order of the register check.
inline std::optional<FieldError> FirstFieldError(const std::vector<Rec>& rows)
{
    for (int r = 0; r < int(rows.size()); ++r) {
        const Rec& x = rows[std::size_t(r)];
        const auto at = [&](int c) -> const std::string& { return x[std::size_t(c)]; };
        if (!AllBankText(at(ufBank)))
            return FieldError{r, ufBank, 1};
        if (at(ufBankCode).empty())
            return FieldError{r, ufBankCode, 0};
        if (!AllDigits(at(ufBankCode)))
            return FieldError{r, ufBankCode, 1};
        if (!AllBankText(at(ufShiten)))
            return FieldError{r, ufShiten, 1};
        if (at(ufShitenCode).empty())
            return FieldError{r, ufShitenCode, 0};
        if (!AllDigits(at(ufShitenCode)))
            return FieldError{r, ufShitenCode, 1};
        if (at(ufShubetsu).empty())
            return FieldError{r, ufShubetsu, 0};
        if (at(ufAccount).empty())
            return FieldError{r, ufAccount, 0};
        if (!AllDigits(at(ufAccount)))
            return FieldError{r, ufAccount, 1};
        if (at(ufAccountName).empty())
            return FieldError{r, ufAccountName, 0};
        if (!AllBankText(at(ufAccountName)))
            return FieldError{r, ufAccountName, 1};
        if (!AllDigits(at(ufSeikyuu)))
            return FieldError{r, ufSeikyuu, 1};
        if (!AllUpperAlnum(at(ufCustomNo)))
            return FieldError{r, ufCustomNo, 1};
        if (!AreMonths(at(ufMonths)))
            return FieldError{r, ufMonths, 1};
        if (!IsCarry(at(ufCarry)))
            return FieldError{r, ufCarry, 1};
    }
    return std::nullopt;
}

// ---- The sort ----------------------------------------------------------------

// The user's collation, letter case ignored: Japanese at secondary strength.
inline int Collate(const std::string& a, const std::string& b)
{
    static const std::unique_ptr<icu::Collator> c = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(icu::Locale::getJapanese(), status));
        coll->setStrength(icu::Collator::SECONDARY);
        return coll;
    }();
    const QString ua = un(a), ub = un(b);
    UErrorCode status = U_ZERO_ERROR;
    return c->compare(reinterpret_cast<const UChar*>(ua.utf16()), int32_t(ua.size()),
                      reinterpret_cast<const UChar*>(ub.utf16()), int32_t(ub.size()), status);
}

// The six orders of the sort dialog, top to bottom.
enum class Order { CustomNo, AccountName, BankName, BankCode, Account, Group };

// The key of a row: one column's text; or several columns' texts joined,
// an empty one counting as "9".
inline std::string SortKey(const Rec& r, Order order, const std::vector<int>& groups)
{
    std::vector<int> columns;
    switch (order) {
    case Order::CustomNo:
        return r[ufCustomNo];
    case Order::AccountName:
        return r[ufAccountName];
    case Order::BankName:
        columns = {ufBank, ufShiten};
        break;
    case Order::BankCode:
        columns = {ufBankCode, ufShitenCode};
        break;
    case Order::Account:
        columns = {ufShubetsu, ufAccount};
        break;
    case Order::Group:
        for (int n : groups)
            columns.push_back(ufGroup1 + n - 1);
        if (columns.empty())
            for (int n = 1; n <= kGroupCount; ++n)
                columns.push_back(ufGroup1 + n - 1);
        break;
    }
    std::string key;
    for (int c : columns)
        key += r[std::size_t(c)].empty() ? std::string("9") : r[std::size_t(c)];
    return key;
}

// ---- ゆうちょ: 記号 and 番号 into the bank fields ------------------------------

struct YuchoResult {
    bool ok = false;
    QString refusal;
    bool atKigou = true; // the field a refusal goes back to
    std::string shitenCode, shubetsu, account;
    bool checkDigitAgrees = true;
};

// The check digit of 記号 and 番号 as the bank writes it out: 記号 with its
// 4th digit as 0 and 番号 padded with zeros to 8 digits, weighted 1, 3, 2 in
// turn from the left, a doubled digit counted as the sum of its digits; the
// last digit of the sum.
inline int YuchoCheckDigitOf(const std::string& kigou, const std::string& bangou)
{
    std::string digits = kigou.substr(0, 3) + "0" + kigou.substr(4) + std::string(8 - bangou.size(), '0') + bangou;
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        if (i % 3 == 0)
            sum += d;
        else if (i % 3 == 1)
            sum += 3 * d;
        else
            sum += (2 * d) / 10 + (2 * d) % 10;
    }
    return sum % 10;
}

inline YuchoResult YuchoOf(const std::string& kigou, const std::string& bangou)
{
    const auto refuse = [](const QString& m, bool atKigou = true) {
        return YuchoResult{false, m, atKigou, {}, {}, {}};
    };
    if (kigou.empty())
        return refuse(QStringLiteral("記号を入力してください"));
    if (kigou.size() != 5 || !AllDigits(kigou))
        return refuse(QStringLiteral("記号は数字5桁で入力してください"));
    if (kigou[0] != '0' && kigou[0] != '1')
        return refuse(QStringLiteral("記号は「1」（通常貯金）か「0」（振替口座）で始まります。記号を確かめてください"));
    if (bangou.empty())
        return refuse(QStringLiteral("番号を入力してください"), false);
    if (!AllDigits(bangou))
        return refuse(QStringLiteral("番号は数字で入力してください"), false);
    YuchoResult r;
    r.ok = true;
    if (kigou[0] == '1') {
        if (bangou.size() < 2 || bangou.size() > 8)
            return refuse(QStringLiteral("通常貯金の番号は数字2～8桁で入力してください"), false);
        if (bangou.back() != '1')
            return refuse(QStringLiteral("通常貯金の番号は最後の数字が「1」です。番号を確かめてください"), false);
        r.shitenCode = kigou.substr(1, 2) + "8";
        r.shubetsu = sj(QStringLiteral("普通"));
        const std::string digits = bangou.substr(0, bangou.size() - 1);
        r.account = std::string(7 - digits.size(), '0') + digits;
    } else {
        if (bangou.size() > 6)
            return refuse(QStringLiteral("振替口座の番号は数字6桁以内で入力してください"), false);
        r.shitenCode = kigou.substr(1, 2) + "9";
        r.shubetsu = sj(QStringLiteral("当座"));
        r.account = std::string(7 - bangou.size(), '0') + bangou;
    }
    r.checkDigitAgrees = kigou[3] - '0' == YuchoCheckDigitOf(kigou, bangou);
    return r;
}

// ---- The editor ---------------------------------------------------------------

class CustomerModel {
public:
    // The list.
    std::vector<Rec> rows{NumberedRec(1)};
    int cur = 0;
    std::vector<Rec> registered;
    bool printHeld = false; // a sort left the print button as it was
    bool printHeldValue = true;
    // The input area.
    std::array<FieldModel, kColumns> fields;
    DropDownModel type{AccountTypes()};
    DropDownModel shinki{NewMarks()};
    int focus = kNowhere;
    bool bankChanged = false;
    // The bank code table and the row its dialog stands on.
    std::vector<BankRow> bank;
    int bankRow = 0;
    // What the clipboard holds.
    QString clipboard;
    // Custom.dat is a directory: it can be neither read nor written.
    bool fileBlocked = false;
    // The boxes the current action must show, in order.
    std::vector<Box> expected;

    CustomerModel()
    {
        for (int c = 0; c < kColumns; ++c)
            fields[std::size_t(c)] = FieldModel(RulesOf(c));
    }

    int last() const { return int(rows.size()) - 1; }
    Rec& row() { return rows[std::size_t(cur)]; }
    const Rec& row() const { return rows[std::size_t(cur)]; }
    FieldModel& field(int c) { return fields[std::size_t(c)]; }
    const FieldModel& field(int c) const { return fields[std::size_t(c)]; }

    // The list registering writes: without the empty entry row at the end.
    std::vector<Rec> list() const
    {
        std::vector<Rec> l = rows;
        if (!l.empty() && Empty(l.back()))
            l.pop_back();
        return l;
    }
    bool modified() const { return list() != registered; }
    bool printEnabled() const { return printHeld ? printHeldValue : !modified(); }
    bool firstEnabled() const { return cur != 0; }
    bool lastEnabled() const { return cur != last(); }
    bool nextEnabled() const { return cur != last() || !Empty(row()); }
    bool enabled(Cmd c) const
    {
        switch (c) {
        case Cmd::First:
        case Cmd::Prior:
            return firstEnabled();
        case Cmd::Next:
            return nextEnabled();
        case Cmd::Last:
            return lastEnabled();
        case Cmd::Regist:
        case Cmd::Cancel:
            return modified();
        case Cmd::Print:
            return printEnabled();
        case Cmd::CheckClear:
            return !row()[ufCheckCode].empty();
        default:
            return true;
        }
    }
    bool takesFocus(int p) const { return p != kNowhere && (!IsButton(p) || enabled(ButtonOf(p))); }
    int beeps() const
    {
        int n = 0;
        for (const FieldModel& f : fields)
            n += f.beeps;
        return n;
    }
    void expect(MessageKind kind, const QString& text, bool prefix = false)
    {
        expected.push_back({kind, text, prefix});
    }
    void expectWarnings(const QStringList& warnings)
    {
        for (const QString& w : warnings)
            expect(MessageKind::Warning, w);
    }

    // ---- The editor opens ------------------------------------------------
    void open()
    {
        rows = registered.empty() ? std::vector<Rec>{NumberedRec(1)} : registered;
        cur = 0;
        printHeld = false;
        bankChanged = false;
        focus = kNowhere;
        show();
        focusTo(ufCustomNo, false);
    }

    // ---- The input area and the list ------------------------------------
    // The fields show the current row anew.
    void show()
    {
        for (int c : EditColumns())
            field(c).show(un(row()[std::size_t(c)]));
        type.show(un(row()[ufShubetsu]));
        shinki.show(ItemOfMark(row()[ufShinki]));
    }
    // A cell written from its field. A row that held nothing is a new
    // customer from its first letter; another one whose account changes is
    // a changed one, unless it is new. An amount carried that goes takes
    // its day along.
    void store(int col, const std::string& text)
    {
        std::string& cell = row()[std::size_t(col)];
        if (cell == text)
            return;
        const bool wasEmpty = Empty(row());
        cell = text;
        printHeld = false;
        if (col < kPlainCustomerFields) {
            std::string mark = row()[ufShinki];
            if (wasEmpty && !Empty(row()))
                mark = "1";
            else if (IsAccountColumn(col) && mark != "1" && mark != "2")
                mark = "2";
            if (mark != row()[ufShinki]) {
                row()[ufShinki] = mark;
                shinki.show(ItemOfMark(mark));
            }
        } else if (col == ufCarry && text.empty()) {
            row()[ufCarryDate].clear();
        }
    }
    void storeField(int col) { store(col, sj(field(col).text)); }
    void storeType() { store(ufShubetsu, sj(type.current())); }
    // The new-customer list's choice; none stores nothing.
    void storeShinki()
    {
        if (shinki.index >= 0)
            store(ufShinki, MarkOfItem(shinki.index));
    }
    DropDownModel& dropDown(int place) { return place == ufShinki ? shinki : type; }
    void storeList(int place)
    {
        if (place == ufShinki)
            storeShinki();
        else
            storeType();
    }
    // An edit of the user's in the field of `col`.
    template <typename Edit>
    void edit(int col, Edit&& change)
    {
        change(field(col));
        storeField(col);
    }

    // The field left with another text than it had on entering.
    void dataChange(int col)
    {
        if (IsBankColumn(col))
            bankChanged = true;
    }
    // An open composition is committed where it was typed.
    void finishComposing()
    {
        if (!IsEdit(focus) || field(focus).composing.isEmpty())
            return;
        QStringList warnings;
        edit(focus, [&](FieldModel& f) { warnings = f.finishComposing(); });
        expectWarnings(warnings);
    }
    // The focused control loses the focus to another one of the window.
    void leave()
    {
        if (!IsEdit(focus))
            return;
        finishComposing();
        FieldModel& f = field(focus);
        if (f.text != f.remembered)
            dataChange(focus);
        f.remembered = f.text;
        f.leave();
    }
    void focusTo(int place, bool byMouse)
    {
        if (place == focus)
            return;
        leave();
        focus = place;
        if (IsEdit(place))
            field(place).enter(byMouse);
        else if (IsList(place))
            dropDown(place).enter();
    }
    // The focus goes to a field with its whole text selected, however it
    // had the focus before.
    void focusSelected(int col)
    {
        focusTo(col, false);
        if (IsEdit(col))
            field(col).selectAll();
    }
    // Tab, Shift+Tab: the next (previous) tab stop that takes the focus.
    void tab(bool forward)
    {
        const std::vector<int>& chain = TabChain();
        const int n = int(chain.size());
        int at = int(std::find(chain.begin(), chain.end(), focus) - chain.begin());
        if (at >= n)
            at = 0;
        for (int step = 1; step <= n; ++step) {
            const int p = chain[std::size_t(((at + (forward ? step : -step)) % n + n) % n)];
            if (TabStop(p) && takesFocus(p)) {
                focusTo(p, false);
                return;
            }
        }
    }
    // A command's button was pressed: what is being typed counts first.
    void commitEntry()
    {
        if (IsEdit(focus)) {
            finishComposing();
            FieldModel& f = field(focus);
            if (f.text != f.remembered) {
                f.remembered = f.text;
                dataChange(focus);
            }
        } else if (IsList(focus) && dropDown(focus).current() != dropDown(focus).remembered) {
            // Esc still brings back the item the list had when it got the
            // focus, as Esc in a field still undoes what was typed.
            dropDown(focus).remembered = dropDown(focus).current();
        }
    }
    // A focused button the action disabled gives the focus on.
    void settleFocus()
    {
        if (IsButton(focus) && !enabled(ButtonOf(focus)))
            tab(true);
    }

    // The record left (another row, registering, a command on the list):
    // the names take "-" for the long-vowel mark, a changed bank is learnt.
    void commitFields()
    {
        for (int c : {int(ufAccountName), int(ufBank), int(ufShiten)}) {
            QString t = field(c).text;
            if (t.contains(QChar(0xFF70))) {
                field(c).set(t.replace(QChar(0xFF70), QLatin1Char('-')));
                storeField(c);
            }
        }
        if (bankChanged) {
            learn({row()[ufBank], row()[ufBankCode], row()[ufShiten], row()[ufShitenCode]});
            bankChanged = false;
        }
    }
    // The bank code table keeps a complete, valid combination it lacks.
    void learn(const BankRow& e)
    {
        for (const std::string& v : e)
            if (v.empty())
                return;
        if (!AllBankText(e[0]) || !AllDigits(e[1]) || !AllBankText(e[2]) || !AllDigits(e[3]))
            return;
        if (std::find(bank.begin(), bank.end(), e) != bank.end())
            return;
        if (bank.size() == 1 && bank[0] == BankRow{}) {
            bank[0] = e;
            return;
        }
        bank.push_back(e);
        bankRow = int(bank.size()) - 1;
    }

    // Every move of the current row.
    void moveTo(int to)
    {
        to = std::clamp(to, 0, last());
        if (to == cur)
            return;
        commitFields();
        if (cur == last() && to < cur && rows.size() > 1 && Empty(rows.back()))
            rows.pop_back();
        cur = to;
        show();
    }
    void addRow()
    {
        commitFields();
        rows.push_back(NumberedRec(int(rows.size()) + 1));
        cur = last();
        show();
    }
    void next()
    {
        if (cur < last())
            moveTo(cur + 1);
        else if (!Empty(rows.back()))
            addRow();
    }
    // The empty entry row at the end goes (unless it is the only row).
    void dropEmptyLastRow()
    {
        if (rows.size() > 1 && Empty(rows.back())) {
            const bool wasCurrent = cur == last();
            rows.pop_back();
            if (wasCurrent) {
                cur = last();
                show();
            }
        }
    }
    void loadRegistered()
    {
        rows = registered.empty() ? std::vector<Rec>{NumberedRec(1)} : registered;
        cur = std::min(cur, last());
        printHeld = false;
    }
};

} // namespace kelbrin::testing::customer
