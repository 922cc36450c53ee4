// The company editor under long random sequences of a clerk's actions: keys
// and text to the focused widget (typed, composed, pasted with Ctrl+V,
// Shift+Insert and the context menu), the caret moved and text selected so
// that edits happen inside a field, Ctrl+Z, Ctrl+X, Esc and the context
// menu's 元に戻す, 切り取り and 削除, clicks on slots, into fields, on buttons
// and the preferred-slot box, mnemonics, the account type chosen from its
// list, typed ahead and stepped with the keys, a held navigation button,
// registering, cancelling, deleting, the bank list, closing with the button,
// the close box and each answer, Regist.dat made unwritable, the window sized
// on the screens it is checked on, and the select mode the main window's
// company-account change opens it in.
//
// A plain model holds what the user meant, computed from the keys, pastes,
// choices and answers themselves: each field's text, caret, selection and
// undo (fieldmodel.h) with the documented conversions of what comes in
// (upper-case ASCII, half-width kana, "ｰ" and "ー" to "-", the byte limits),
// the five slots, the current slot, where the focus is, what is registered,
// the bank and branch combinations the bank code table learns, and the boxes
// each action must show. After every action the window must agree with it:
// the fields show the current slot with the model's text, caret and
// selection, the focus is where the model put it, the slots equal the model,
// "changed" is set exactly when they differ from what is registered, no box
// came that the model did not expect, the navigation buttons fit the slot,
// the bank code table holds what it learnt, Regist.dat holds what was
// registered, byte for byte, and no control covers another or lies outside
// the window.
#include "controls/editex.h"
#include "controls/labelex.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "masters/files/companycheck.h"
#include "masters/files/masterfiles.h"
#include "masters/registform.h"
#include "platform/screen.h"
#include "tests/masters/editorcheck.h"
#include "tests/support/fieldmodel.h"
#include "tests/support/testdir.h"

#include <QCheckBox>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

using namespace kelbrin;
using namespace kelbrin::testing;
using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

namespace {
constexpr int kSlots = kCompanySlotCount;
constexpr int kColumns = CompanyRecord::kFieldCount + 1; // the slot label, then the ten fields
using Slot = std::array<std::string, kColumns>;
using Slots = std::array<Slot, kSlots>;

std::string sj(const QString& s) { return sjis::fromUnicode(s); }
QString un(const std::string& s) { return sjis::toUnicode(s); }
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

Slot EmptySlot(int n)
{
    Slot s;
    s[0] = "#" + std::to_string(n);
    return s;
}

// A slot that passes the register check; n makes it its own.
Slot Company(int n)
{
    Slot s = EmptySlot(n);
    s[ccIraiCode] = "98765432" + std::to_string(10 + n);
    s[ccIraiName] = sj(QStringLiteral("ｶ)ﾄｳｷﾖｳ")) + std::to_string(n);
    s[ccBank] = sj(QStringLiteral("ﾐﾂｲ"));
    s[ccShiten] = sj(QStringLiteral("ｷﾞﾝｻﾞ"));
    s[ccShubetsu] = sj(n % 2 ? QStringLiteral("普通") : QStringLiteral("当座"));
    s[ccAccount] = std::to_string(1200000 + n);
    s[ccFileName] = "FD00000" + std::to_string(n);
    s[ccBankCode] = "0009";
    s[ccShitenCode] = std::to_string(100 + n);
    return s;
}

std::string RecordsBytes(const std::vector<Slot>& list)
{
    std::string out;
    for (const Slot& s : list)
        AppendRecord(out, std::vector<std::string>(s.begin() + 1, s.end()));
    return out;
}

bool IsEmptySlot(const Slot& s)
{
    return std::all_of(s.begin() + 1, s.end(), [](const std::string& v) { return v.empty(); });
}

// ---------------------------------------------------------------------------
// The documented rules, written out again

// The fields: their limits in bytes, whether what comes in is turned into
// bank characters, whether they take the input method.
struct FieldRules {
    int column;
    int maxBytes;
    bool bankCharacters;
    bool inputMethod;
};
constexpr FieldRules kFields[] = {
    {ccIraiCode, 10, true, false}, {ccIraiName, 40, true, true}, {ccBank, 15, true, true},
    {ccBankCode, 4, false, false}, {ccShiten, 15, true, true},   {ccShitenCode, 3, false, false},
    {ccAccount, 7, false, false},  {ccFileName, 8, true, false},
};
const FieldRules* RulesOf(int col)
{
    for (const FieldRules& f : kFields)
        if (f.column == col)
            return &f;
    return nullptr;
}
bool IsEntry(int col) { return RulesOf(col) != nullptr; }

// What a field turning text into bank characters makes of the characters
// the actions bring in: lower-case letters upper-case, full-width kana
// half-width (voiced ones with their mark), both long-vowel marks "-",
// full-width digits ASCII. Others stay.
QString BankForm(const QString& typed)
{
    static const std::map<char16_t, QString> forms = {
        {u'や', QStringLiteral("ﾔ")}, {u'ガ', QStringLiteral("ｶﾞ")}, {u'ー', QStringLiteral("-")},
        {u'ｰ', QStringLiteral("-")},  {u'１', QStringLiteral("1")},  {u'ア', QStringLiteral("ｱ")},
    };
    QString out;
    for (const QChar c : typed) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out += c.toUpper();
        else if (const auto it = forms.find(c.unicode()); it != forms.end())
            out += it->second;
        else
            out += c;
    }
    return out;
}

// The bytes the bank takes (space, $ & ( ) * , - . /, digits, A to Z, the
// half-width corner brackets, katakana ｱ to ﾝ and the voicing marks).
bool IsBankCharacters(const std::string& bytes)
{
    for (const unsigned char b : bytes) {
        const bool ok = b == 0x20 || b == 0x24 || b == 0x26 || (b >= 0x28 && b <= 0x2A) || (b >= 0x2C && b <= 0x39) ||
                        (b >= 0x41 && b <= 0x5A) || b == 0xA2 || b == 0xA3 || (b >= 0xB1 && b <= 0xDF);
        if (!ok)
            return false;
    }
    return true;
}
bool IsDigitText(const std::string& t)
{
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// The long-vowel mark "ｰ" (0xB0) of a name becomes "-".
std::string Hyphened(std::string t)
{
    std::replace(t.begin(), t.end(), char(0xB0), '-');
    return t;
}
// A floppy file name: 6 to 8 printable ASCII characters other than / \ . : * ? " < > |.
bool IsFloppyName(const std::string& t)
{
    if (t.size() < 6 || t.size() > 8)
        return false;
    return std::all_of(t.begin(), t.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b <= 0x7E && std::string_view("/\\.:*?\"<>|").find(c) == std::string_view::npos;
    });
}

// The message of a failed field at registration.
QString FieldMessage(int col, bool missing)
{
    switch (col) {
    case ccIraiCode:
        return missing ? QStringLiteral("依頼人ｺｰﾄﾞを入力してください")
                       : QStringLiteral("依頼人ｺｰﾄﾞは数字で入力してください");
    case ccIraiName:
        return missing ? QStringLiteral("依頼人お名前を入力してください")
                       : QStringLiteral("依頼人お名前は半角大文字（英数字・カタカナ）で入力してください");
    case ccBank:
        return QStringLiteral("銀行名は半角大文字（英数字・カタカナ）で入力してください");
    case ccBankCode:
        return missing ? QStringLiteral("銀行ｺｰﾄﾞを入力してください")
                       : QStringLiteral("銀行ｺｰﾄﾞは数字で入力してください");
    case ccShiten:
        return QStringLiteral("支店名は半角大文字（英数字・カタカナ）で入力してください");
    case ccShitenCode:
        return missing ? QStringLiteral("支店ｺｰﾄﾞを入力してください")
                       : QStringLiteral("支店ｺｰﾄﾞは数字で入力してください");
    case ccShubetsu:
        return QStringLiteral("種目を入力してください");
    case ccAccount:
        return missing ? QStringLiteral("口座番号を入力してください")
                       : QStringLiteral("口座番号は数字で入力してください");
    case ccFileName:
        return QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。\rﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です");
    }
    return {};
}

struct FieldFailure {
    int slot, column;
    bool missing;
};
// The register check: every slot that is not empty, field by field; on the
// way the names of the slots tested lose their long-vowel marks.
std::optional<FieldFailure> CheckSlots(Slots& list)
{
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = list[std::size_t(i)];
        if (IsEmptySlot(s))
            continue;
        const auto digits = [&](int c) -> std::optional<FieldFailure> {
            if (s[std::size_t(c)].empty())
                return FieldFailure{i, c, true};
            if (!IsDigitText(s[std::size_t(c)]))
                return FieldFailure{i, c, false};
            return std::nullopt;
        };
        const auto name = [&](int c, bool required) -> std::optional<FieldFailure> {
            if (required && s[std::size_t(c)].empty())
                return FieldFailure{i, c, true};
            s[std::size_t(c)] = Hyphened(s[std::size_t(c)]);
            if (!IsBankCharacters(s[std::size_t(c)]))
                return FieldFailure{i, c, false};
            return std::nullopt;
        };
        if (auto f = digits(ccIraiCode))
            return f;
        if (auto f = name(ccIraiName, true))
            return f;
        if (auto f = name(ccBank, false))
            return f;
        if (auto f = digits(ccBankCode))
            return f;
        if (auto f = name(ccShiten, false))
            return f;
        if (auto f = digits(ccShitenCode))
            return f;
        if (s[ccShubetsu].empty())
            return FieldFailure{i, ccShubetsu, true};
        if (auto f = digits(ccAccount))
            return f;
        if (!IsFloppyName(s[ccFileName]))
            return FieldFailure{i, ccFileName, true};
    }
    return std::nullopt;
}

const QStringList kTypes = {QStringLiteral("普通"), QStringLiteral("当座"), QStringLiteral("その他")};

// The characters of the generated texts that code page 932 cannot hold,
// and the box that refuses each.
bool Cp932Lacks(QChar c) { return c == QChar(0x20AC); }
QString RefusalText(QChar c)
{
    return QStringLiteral("「%1」(U+%2) はシフトJISで扱えない文字のため入力できません。")
        .arg(c)
        .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// ---------------------------------------------------------------------------
// What the user meant

struct Plan {
    std::vector<bool> answers; // for the questions of the action, in order
    int bankRow = 0;           // rows to move down in the bank list; -1: キャンセル
    bool viaSelect = true;     // the bank list: 選択 clicked (else Enter in the list)
    bool reopenSelect = false; // when the editor closes, the user opens it again in select mode
    int reopenTarget = 0;      // ... for the request set holding slot n's data (5: no slot's)
};

std::ostream& operator<<(std::ostream& os, const Plan& p) { return os << AnswersText(p.answers); }

// The controls the focus can be on: an entry (its column), the account
// type list, the preferred box, the slot list, a button.
enum class Cmd { First, Prior, Next, Last, Regist, Cancel, Delete, Close, BankList, Select };
constexpr int kOnGrid = 100;
constexpr int kOnNothing = 101;
constexpr int OnButton(Cmd c) { return 200 + int(c); }
bool IsButton(int at) { return at >= 200; }
Cmd ButtonOf(int at) { return Cmd(at - 200); }
const char* CmdName(Cmd c)
{
    static const char* names[] = {"先頭", "前", "次", "最終", "登録", "取消", "削除", "入力終了", "一覧", "選択"};
    return names[int(c)];
}

struct BankRow {
    std::string bank, bankCode, shiten, shitenCode;
    friend bool operator==(const BankRow&, const BankRow&) = default;
};

struct Plain {
    Slots list;
    int cur = 0;
    Slots registered;
    bool selectMode = false;
    std::array<FieldModel, kColumns> fields;  // the entries by column
    std::array<QString, kColumns> remembered; // each entry's text when it got the focus or was shown
    int typeIndex = -1;                       // the account type list's item
    QString typeRestore, typeRemembered;      // what Esc brings back; the list's text on getting the focus
    bool bankChanged = false;
    int focus = ccIraiCode;
    QString clipboard;
    bool fileBlocked = false;
    std::vector<BankRow> bankTable;

    bool modified() const { return !selectMode && list != registered; }
    Slot& slot() { return list[std::size_t(cur)]; }
    QString fieldText(int col) const { return fields[std::size_t(col)].text; }
    QString typeText() const { return typeIndex < 0 ? QString() : kTypes[typeIndex]; }

    // The input area shows the current slot afresh (a slot without a
    // floppy file name shows "FD" there, the cell staying empty).
    void show()
    {
        for (const FieldRules& f : kFields) {
            QString text = un(slot()[std::size_t(f.column)]);
            if (f.column == ccFileName && text.isEmpty())
                text = QStringLiteral("FD");
            fields[std::size_t(f.column)].set(text);
            remembered[std::size_t(f.column)] = text;
        }
        typeIndex = int(kTypes.indexOf(un(slot()[ccShubetsu])));
        typeRestore = typeRemembered = typeText();
    }
    // Every edit of a field goes into the current slot's cell (a floppy
    // file name shown as "FD" leaves the cell empty until the user edits it).
    void written(int col) { slot()[std::size_t(col)] = sj(fieldText(col)); }
    // The program puts a text into a field: the cell takes it when it differs.
    void put(int col, const QString& text)
    {
        const bool differs = text != fieldText(col);
        fields[std::size_t(col)].set(text);
        if (differs)
            written(col);
    }
    void setType(int index)
    {
        typeIndex = index;
        slot()[ccShubetsu] = sj(typeText());
    }
    // The preferred mark: on the current slot or on none.
    void mark(bool on)
    {
        for (Slot& s : list)
            s[ccDefaultMark].clear();
        if (on)
            slot()[ccDefaultMark] = std::string(kDefaultMark);
    }
    // A field left, or the window asked to act, with a text it did not have
    // on getting the focus: a bank field says the bank changed.
    void dataChange(int col)
    {
        if (!IsEntry(col) || fieldText(col) == remembered[std::size_t(col)])
            return;
        remembered[std::size_t(col)] = fieldText(col);
        if (col == ccBank || col == ccBankCode || col == ccShiten || col == ccShitenCode)
            bankChanged = true;
    }
    // The bank code table learns a complete, valid, new combination.
    void learn(const BankRow& r)
    {
        if (r.bank.empty() || r.bankCode.empty() || r.shiten.empty() || r.shitenCode.empty())
            return;
        if (!IsBankCharacters(r.bank) || !IsBankCharacters(r.shiten) || !IsDigitText(r.bankCode) ||
            !IsDigitText(r.shitenCode))
            return;
        if (std::find(bankTable.begin(), bankTable.end(), r) != bankTable.end())
            return;
        bankTable.push_back(r);
    }
    // Leaving a slot and registering: the names lose their long-vowel
    // marks, and a changed bank is handed to the bank code table.
    void commitFields()
    {
        for (int c : {int(ccIraiName), int(ccBank), int(ccShiten)}) {
            QString t = fieldText(c);
            if (t.contains(QChar(0xFF70)))
                put(c, t.replace(QChar(0xFF70), QLatin1Char('-')));
        }
        if (bankChanged) {
            learn({sj(fieldText(ccBank)), sj(fieldText(ccBankCode)), sj(fieldText(ccShiten)),
                   sj(fieldText(ccShitenCode))});
            bankChanged = false;
        }
    }
    void moveTo(int s)
    {
        s = std::clamp(s, 0, kSlots - 1);
        if (s == cur)
            return;
        commitFields();
        cur = s;
        show();
    }

    // ---- Focus -------------------------------------------------------------
    bool enabled(Cmd c) const
    {
        switch (c) {
        case Cmd::First:
        case Cmd::Prior:
            return cur != 0;
        case Cmd::Next:
        case Cmd::Last:
            return cur != kSlots - 1;
        case Cmd::Regist:
        case Cmd::Cancel:
            return modified();
        case Cmd::Delete:
        case Cmd::BankList:
            return !selectMode;
        case Cmd::Select:
            return selectMode;
        case Cmd::Close:
            return true;
        }
        return false;
    }
    bool focusable(int at) const
    {
        if (IsButton(at))
            return enabled(ButtonOf(at));
        if (at == kOnGrid)
            return true;
        return !selectMode; // the input area
    }
    // The focus moves; `byKey` for Tab, Shift+Tab, Enter and the program's
    // moves, which select an entry's text, against a click, which places
    // the caret itself.
    void focusTo(int at, bool byKey = true)
    {
        if (at == focus)
            return;
        if (IsEntry(focus)) {
            dataChange(focus);
            fields[std::size_t(focus)].leave();
        }
        focus = at;
        if (IsEntry(at)) {
            remembered[std::size_t(at)] = fieldText(at);
            if (byKey)
                fields[std::size_t(at)].selectAll();
        }
        if (at == ccShubetsu)
            typeRestore = typeRemembered = typeText();
    }
    // The order of Tab: the entries and the list, then the buttons that take
    // it. The controls reached only with the mouse (the slot list, the
    // preferred box, 削除, 一覧) stand before the first entry: Tab from them
    // goes to the first control of the order, Shift+Tab to its last.
    static const std::vector<int>& order()
    {
        static const std::vector<int> all = {ccIraiCode,
                                             ccIraiName,
                                             ccBank,
                                             ccBankCode,
                                             ccShiten,
                                             ccShitenCode,
                                             ccShubetsu,
                                             ccAccount,
                                             ccFileName,
                                             OnButton(Cmd::First),
                                             OnButton(Cmd::Prior),
                                             OnButton(Cmd::Next),
                                             OnButton(Cmd::Last),
                                             OnButton(Cmd::Regist),
                                             OnButton(Cmd::Cancel),
                                             OnButton(Cmd::Close),
                                             OnButton(Cmd::Select)};
        return all;
    }
    int nextInChain(int from, bool forward) const
    {
        const std::vector<int>& all = order();
        const int n = int(all.size());
        const auto it = std::find(all.begin(), all.end(), from);
        int i = it == all.end() ? (forward ? n - 1 : 0) : int(it - all.begin());
        for (int k = 0; k < n; ++k) {
            i = (i + (forward ? 1 : n - 1)) % n;
            if (focusable(all[std::size_t(i)]))
                return all[std::size_t(i)];
        }
        return from;
    }
    void tab(bool forward) { focusTo(nextInChain(focus, forward)); }
    // A focused button that becomes disabled hands the focus on.
    void settleFocus()
    {
        if (IsButton(focus) && !enabled(ButtonOf(focus)))
            focusTo(nextInChain(focus, true));
    }
};

CompanyMaster ToMaster(const Slots& list)
{
    CompanyMaster m;
    for (int i = 0; i < kSlots; ++i)
        for (int c = 1; c < kColumns; ++c)
            m[std::size_t(i)].Field(c - 1) = list[std::size_t(i)][std::size_t(c)];
    return m;
}

// ---------------------------------------------------------------------------
// The window and the model together

struct NoModel { };

class CompanySut {
public:
    // `start`: the records of Regist.dat (none: an empty file, as before the
    // first registration; fewer than five: a short file).
    CompanySut(const std::vector<Slot>& start, bool select = false, int target = 0, QSize screenSize = QSize(1024, 768))
        : screen(screenSize)
    {
        // A drop-down list takes a click on an item at once, and every key
        // typed into it is a search of its own.
        QApplication::setDoubleClickInterval(0);
        QApplication::setKeyboardInputInterval(0);
        fileBytes = RecordsBytes(start);
        WriteBytes(dir.data("Regist"), fileBytes);
        WriteBytes(dir.data("BankCode"), BankTableBytes());
        plain.bankTable = BankTable();
        for (int i = 0; i < kSlots; ++i)
            plain.registered[std::size_t(i)] = std::size_t(i) < start.size() ? start[std::size_t(i)] : EmptySlot(i + 1);
        bank = std::make_unique<TBankCodeForm>();
        open(select, target);
    }
    ~CompanySut()
    {
        form.reset();
        bank.reset();
        QApplication::setDoubleClickInterval(savedDoubleClick_);
        QApplication::setKeyboardInputInterval(savedInputInterval_);
        QApplication::clipboard()->clear();
    }

    static std::vector<BankRow> BankTable()
    {
        return {{sj(QStringLiteral("ｼｽﾞｵｶ")), "0149", sj(QStringLiteral("ﾎﾝﾃﾝ")), "001"},
                {sj(QStringLiteral("ﾁﾊﾞ")), "0134", sj(QStringLiteral("ｴｷﾏｴ")), "210"},
                {sj(QStringLiteral("ﾖｺﾊﾏ")), "0138", sj(QStringLiteral("ｶﾝﾅｲ")), "307"}};
    }
    static std::string BankTableBytes(const std::vector<BankRow>& rows = BankTable())
    {
        std::string out;
        for (const BankRow& r : rows)
            AppendRecord(out, {r.bank, r.bankCode, r.shiten, r.shitenCode});
        return out;
    }

    // The request set's company data that select mode starts from: slot
    // `target`'s as registered (a request set without a floppy file name
    // holds "FD"), or data no slot holds.
    CompanyRecord RequestSetRecord(int target) const
    {
        CompanyRecord r;
        if (target >= 0 && target < kSlots) {
            r = ToMaster(plain.registered)[std::size_t(target)];
            r.DefaultMark.clear();
        } else {
            r.IraiCode = "1111111111";
            r.IraiName = sj(QStringLiteral("ﾍﾞﾂ"));
        }
        if (r.FileName.empty())
            r.FileName = "FD";
        return r;
    }
    // The first slot holding the request set's data (its floppy file name
    // "FD" matches a slot without one), the first slot when none does.
    int SlotOf(const CompanyRecord& current) const
    {
        const CompanyMaster m = ToMaster(plain.registered);
        for (int i = 0; i < kSlots; ++i) {
            CompanyRecord r = m[std::size_t(i)];
            r.DefaultMark.clear();
            if (r.FileName.empty() && current.FileName == "FD")
                r.FileName = "FD";
            if (r == current)
                return i;
        }
        return 0;
    }

    void open(bool select, int target)
    {
        form = std::make_unique<TRegistForm>(bank.get());
        Require(form->Loaded(), "the editor did not load its file");
        plain.list = plain.registered;
        plain.cur = 0;
        plain.selectMode = select;
        plain.bankChanged = false;
        if (select) {
            const CompanyRecord current = RequestSetRecord(target);
            form->SetSelectMode(current);
            plain.cur = SlotOf(current);
        }
        plain.show();
        form->show();
        QApplication::setActiveWindow(form.get());
        Require(QTest::qWaitForWindowActive(form.get()), "the editor did not become active");
        // The window opens with the focus on its first control that takes it.
        plain.focus = kOnNothing;
        plain.focusTo(plain.nextInChain(kOnNothing, true));
    }
    void reopen(const Plan& plan)
    {
        form.reset();
        if (plain.fileBlocked) {
            // Regist.dat cannot be read: the editor says so and does not
            // open (registering would erase the slots); the user puts the
            // file right and opens it again.
            checkBoxes("closing");
            form = std::make_unique<TRegistForm>(bank.get());
            Require(!form->Loaded(), "the editor loaded a Regist.dat that is a directory");
            boxes.expect(MessageKind::Error, QStringLiteral("貴社マスタデータを読み込めません\r"), true);
            checkBoxes("opening with Regist.dat a directory");
            form.reset();
            std::filesystem::remove_all(dir.data("Regist"));
            WriteBytes(dir.data("Regist"), fileBytes);
            plain.fileBlocked = false;
        }
        open(plan.reopenSelect, plan.reopenTarget);
    }

    TStrColGrid& grid() const { return form->RegistStrColGrid->model(); }

    TEditEx* fieldOf(int col) const
    {
        switch (col) {
        case ccIraiCode:
            return form->IraiCodeEdit;
        case ccIraiName:
            return form->IraiNameEdit;
        case ccBank:
            return form->BankEdit;
        case ccBankCode:
            return form->BankCodeEdit;
        case ccShiten:
            return form->ShitenEdit;
        case ccShitenCode:
            return form->ShitenCodeEdit;
        case ccAccount:
            return form->AccountEdit;
        case ccFileName:
            return form->FileEdit;
        }
        return nullptr;
    }
    TColorBitBtn* button(Cmd c) const
    {
        switch (c) {
        case Cmd::First:
            return form->FirstBitBtn;
        case Cmd::Prior:
            return form->PriorBitBtn;
        case Cmd::Next:
            return form->NextBitBtn;
        case Cmd::Last:
            return form->LastBitBtn;
        case Cmd::Regist:
            return form->RegistBitBtn;
        case Cmd::Cancel:
            return form->CancelBitBtn;
        case Cmd::Delete:
            return form->DeleteBitBtn;
        case Cmd::Close:
            return form->CloseBitBtn;
        case Cmd::BankList:
            return form->BankCodeBitBtn;
        case Cmd::Select:
            return form->SelectBitBtn;
        }
        return nullptr;
    }
    QWidget* widgetAt(int at) const
    {
        if (IsEntry(at))
            return fieldOf(at);
        if (at == ccShubetsu)
            return form->ShubetsuComboBox;
        if (at == ccDefaultMark)
            return form->DefaultCheckBox;
        if (at == kOnGrid)
            return form->RegistStrColGrid;
        if (IsButton(at))
            return button(ButtonOf(at));
        return nullptr;
    }
    std::string focusName(int at) const
    {
        if (at == kOnNothing)
            return "nothing";
        QWidget* w = widgetAt(at);
        return w ? ControlName(w) : "?";
    }

    // ---- What comes into the focused entry -----------------------------------
    // Text typed key by key: each key converted as the field takes it, a
    // character code page 932 cannot hold refused with a box, a key that
    // would go beyond the field's bytes refused with a beep.
    void typed(const QString& text)
    {
        const FieldRules* r = RulesOf(plain.focus);
        if (!r)
            return;
        FieldModel& f = plain.fields[std::size_t(r->column)];
        for (const QChar c : text) {
            const QString in = r->bankCharacters ? BankForm(QString(c)) : QString(c);
            if (std::any_of(in.begin(), in.end(), Cp932Lacks)) {
                boxes.expect(MessageKind::Warning, RefusalText(*std::find_if(in.begin(), in.end(), Cp932Lacks)));
                continue;
            }
            const int bytes = Cp932Bytes(f.after(FieldModel::Edit::Insert, in).text);
            if (bytes > r->maxBytes && bytes > Cp932Bytes(f.text))
                continue;
            if (f.typeIn(in))
                plain.written(r->column);
        }
    }
    // A pasted text: converted, and refused whole when it holds a character
    // code page 932 cannot hold (with a box) or would go beyond the field's
    // bytes.
    void pasted(const QString& text)
    {
        const FieldRules* r = RulesOf(plain.focus);
        if (!r)
            return;
        FieldModel& f = plain.fields[std::size_t(r->column)];
        const QString in = r->bankCharacters ? BankForm(text) : text;
        if (in.isEmpty() && !f.hasSelection())
            return;
        // A paste is a step of undo of its own; refused, it still ends the
        // step before it.
        if (std::any_of(in.begin(), in.end(), Cp932Lacks)) {
            boxes.expect(MessageKind::Warning, RefusalText(*std::find_if(in.begin(), in.end(), Cp932Lacks)));
            f.separate();
            return;
        }
        const int bytes = Cp932Bytes(f.after(FieldModel::Edit::Insert, in).text);
        if (bytes > r->maxBytes && bytes > Cp932Bytes(f.text)) {
            f.separate();
            return;
        }
        if (f.pasteIn(in))
            plain.written(r->column);
    }
    // A composition committed: a refused one leaves the field as it was
    // before the composition began.
    void composed(const QString& text)
    {
        const FieldRules* r = RulesOf(plain.focus);
        if (!r || !r->inputMethod)
            return;
        FieldModel& f = plain.fields[std::size_t(r->column)];
        const bool selection = f.hasSelection();
        const QString in = BankForm(text);
        const int bytes = Cp932Bytes(f.after(FieldModel::Edit::Insert, in).text);
        const bool refused =
            std::any_of(in.begin(), in.end(), Cp932Lacks) || (bytes > r->maxBytes && bytes > Cp932Bytes(f.text));
        if (!refused) {
            if (f.typeIn(in))
                plain.written(r->column);
            return;
        }
        if (std::any_of(in.begin(), in.end(), Cp932Lacks))
            boxes.expect(MessageKind::Warning, RefusalText(*std::find_if(in.begin(), in.end(), Cp932Lacks)));
        // The composition took the selection away as it began; refused, it
        // gives it back.
        if (selection) {
            f.startComposing(text);
            f.composing.clear();
        }
        f.refuseComposition();
    }
    void edit(FieldModel::Edit kind)
    {
        if (!IsEntry(plain.focus))
            return;
        FieldModel& f = plain.fields[std::size_t(plain.focus)];
        if (kind == FieldModel::Edit::Backspace ? f.backspace() : f.del())
            plain.written(plain.focus);
    }

    // ---- The editor's commands as the model sees them ----------------------
    // The entry being typed into counts before a command runs, as leaving it would.
    void commitFocused()
    {
        if (IsEntry(plain.focus))
            plain.dataChange(plain.focus);
    }
    // After a command that could leave the focus off the input area: it goes
    // back to 依頼人ｺｰﾄﾞ with its text selected.
    void focusBackToFields()
    {
        if (!plain.selectMode && !IsEntry(plain.focus) && plain.focus != ccShubetsu)
            plain.focusTo(ccIraiCode);
    }

    // Runs the command the way `press` presses it and updates the model;
    // `mouse` when it is clicked (which gives the button the focus first).
    void command(Cmd c, const Plan& plan, bool mouse, const std::function<void()>& press)
    {
        Plain& m = plain;
        if (!m.enabled(c)) {
            press();
            return;
        }
        if (mouse)
            m.focusTo(OnButton(c));
        commitFocused();
        switch (c) {
        case Cmd::First:
        case Cmd::Prior:
        case Cmd::Next:
        case Cmd::Last: {
            press();
            const int to = c == Cmd::First ? 0 : c == Cmd::Last ? kSlots - 1 : m.cur + (c == Cmd::Next ? 1 : -1);
            m.moveTo(to);
            m.settleFocus();
            // Then the focus goes to 依頼人ｺｰﾄﾞ, its text selected.
            if (!m.selectMode) {
                m.focusTo(ccIraiCode);
                m.fields[ccIraiCode].selectAll();
            }
            return;
        }
        case Cmd::Regist:
            answer(plan.answers);
            press();
            regist(plan);
            return;
        case Cmd::Cancel:
            answer(plan.answers);
            boxes.expect(MessageKind::Question,
                         QStringLiteral("入力した貴社マスタデータを全て取消します。いいですか？"));
            press();
            if (!plan.answers.empty() && plan.answers[0]) {
                if (m.fileBlocked) {
                    // The file cannot be read again: the edits stay.
                    boxes.expect(MessageKind::Error, QStringLiteral("貴社マスタデータを読み込めません\r"), true);
                    return;
                }
                m.list = m.registered;
                m.show();
                m.bankChanged = false;
                m.settleFocus();
                focusBackToFields();
            }
            return;
        case Cmd::Delete:
            answer(plan.answers);
            boxes.expect(MessageKind::Question, QStringLiteral("選択している貴社データを削除します。いいですか？"));
            press();
            if (!plan.answers.empty() && plan.answers[0]) {
                m.list[std::size_t(m.cur)] = EmptySlot(m.cur + 1);
                m.show();
                focusBackToFields();
            }
            return;
        case Cmd::Close:
            press();
            if (m.modified()) {
                Require(form->isVisible(), "the editor closed with changes");
                boxes.expect(MessageKind::Warning,
                             QStringLiteral("貴社マスタデータが変更されています。登録か取消の操作をしてください"));
                return;
            }
            Require(!form->isVisible(), "the editor did not close without changes");
            closedChecks();
            reopen(plan);
            return;
        case Cmd::BankList: {
            const auto chosen = PickFromBankList(*bank, press, plan.bankRow, plan.viaSelect);
            if (!chosen)
                return;
            for (const auto& [col, value] : {std::pair<int, std::string>{ccBank, chosen->Bank},
                                             {ccBankCode, chosen->BankCode},
                                             {ccShiten, chosen->Shiten},
                                             {ccShitenCode, chosen->ShitenCode}}) {
                m.put(col, un(value));
            }
            m.focusTo(ccShubetsu);
            return;
        }
        case Cmd::Select: {
            press();
            Require(!form->isVisible() && form->result() == mrOk, "選択 did not close the editor with OK");
            // The request set takes the slot as the fields show it.
            CompanyRecord expectedRecord = ToMaster(m.list)[std::size_t(m.cur)];
            if (expectedRecord.FileName.empty())
                expectedRecord.FileName = "FD";
            Require(form->ShownRecord() == expectedRecord,
                    "選択 hands over other data than slot #" + std::to_string(m.cur + 1) + " shows");
            closedChecks();
            reopen(plan);
            return;
        }
        }
    }

    void regist(const Plan& plan)
    {
        Plain& m = plain;
        m.commitFields();
        const auto failure = CheckSlots(m.list);
        // The slot that is then current is shown afresh, with the names as checked.
        m.show();
        if (failure) {
            m.moveTo(failure->slot);
            boxes.expect(MessageKind::Error, FieldMessage(failure->column, failure->missing));
            // The focus goes to the field, its text selected.
            m.focusTo(failure->column);
            if (IsEntry(failure->column))
                m.fields[std::size_t(failure->column)].selectAll();
            return;
        }
        boxes.expect(MessageKind::Question, QStringLiteral("貴社マスタデータを登録します。いいですか？"));
        if (plan.answers.empty() || !plan.answers[0])
            return;
        if (m.fileBlocked) {
            // The edits stay, and still count as changes.
            boxes.expect(MessageKind::Error, QStringLiteral("貴社マスタデータを登録できませんでした\r"), true);
            return;
        }
        m.registered = m.list;
        m.bankChanged = false;
        fileBytes = RecordsBytes(std::vector<Slot>(m.registered.begin(), m.registered.end()));
        m.settleFocus();
        focusBackToFields();
    }

    // ---- Messages -------------------------------------------------------------
    void answer(const std::vector<bool>& answers) { boxes.answer(answers); }

    // ---- The invariants ------------------------------------------------------
    // What a closed window leaves: the boxes it showed.
    void closedChecks() { checkBoxes("closing"); }
    void checkBoxes(const std::string& after)
    {
        if (const std::string problem = boxes.problem(); !problem.empty())
            Require(false, "after " + after + ": " + problem);
    }

    void check(const std::string& after)
    {
        checkBoxes(after);
        const auto fail = [&](const std::string& what) { Require(false, "after " + after + ": " + what); };
        if (!form->isVisible())
            fail("the editor is not open");
        if (!messages.Unanswered().empty())
            fail("a question nobody meant to answer: " + messages.Unanswered());
        const TStrColGrid& g = grid();
        const Plain& m = plain;
        if (g.RowCount() != kSlots + 1)
            fail("the list has " + std::to_string(g.RowCount() - 1) + " slots");
        for (int r = 0; r < kSlots; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (g.Cell(c, r + 1) != m.list[std::size_t(r)][std::size_t(c)])
                    fail("slot " + std::to_string(r + 1) + " column " + std::to_string(c) + " holds '" +
                         Utf8(un(g.Cell(c, r + 1))) + "', the user meant '" +
                         Utf8(un(m.list[std::size_t(r)][std::size_t(c)])) + "'");
        if (g.Row() - 1 != m.cur)
            fail("the current slot is " + std::to_string(g.Row()) + ", the user is on " + std::to_string(m.cur + 1));
        // The input area shows the current slot as the model has it.
        if (form->DataNoLabel->text() != un(m.list[std::size_t(m.cur)][0]))
            fail("the input area shows data number " + Utf8(form->DataNoLabel->text()) + " on slot " +
                 std::to_string(m.cur + 1));
        for (const FieldRules& r : kFields) {
            TEditEx* e = fieldOf(r.column);
            if (const std::string field = FieldProblem("field " + ControlName(e), e, m.fields[std::size_t(r.column)]);
                !field.empty())
                fail(field);
        }
        if (form->ShubetsuComboBox->currentIndex() != m.typeIndex)
            fail("the account type shows '" + Utf8(form->ShubetsuComboBox->currentText()) + "', the user meant '" +
                 Utf8(m.typeText()) + "'");
        if (form->DefaultCheckBox->isChecked() == m.list[std::size_t(m.cur)][ccDefaultMark].empty())
            fail("the preferred box does not show the slot's mark");
        QWidget* focus = QApplication::focusWidget();
        QWidget* meant = widgetAt(m.focus);
        const bool inCombo = meant == form->ShubetsuComboBox && focus && form->ShubetsuComboBox->isAncestorOf(focus);
        if (focus != meant && !inCombo)
            fail("the focus is on " + (focus ? ControlName(focus) : std::string("nothing")) + ", the user put it on " +
                 focusName(m.focus));
        // Changed exactly when the slots differ from what is registered.
        if (form->Modified() != m.modified())
            fail(std::string("Modified is ") + (form->Modified() ? "true" : "false"));
        if (form->RegistBitBtn->isEnabled() != m.modified() || form->CancelBitBtn->isEnabled() != m.modified())
            fail("登録/取消 do not follow the change state");
        if (form->FirstBitBtn->isEnabled() != (m.cur != 0) || form->PriorBitBtn->isEnabled() != (m.cur != 0))
            fail("先頭/前 do not fit the slot");
        if (form->NextBitBtn->isEnabled() != (m.cur != kSlots - 1) ||
            form->LastBitBtn->isEnabled() != (m.cur != kSlots - 1))
            fail("次/最終 do not fit the slot");
        if (form->SelectBitBtn->isEnabled() != m.selectMode || form->DataPanel->isEnabled() == m.selectMode ||
            form->DeleteBitBtn->isEnabled() == m.selectMode)
            fail("the buttons and fields do not fit the mode");
        const QString status = m.selectMode
                                   ? QStringLiteral("変更したい貴社データを選択して、選択ボタンを押してください")
                                   : QStringLiteral("変更したら、登録ボタンを押してください");
        if (form->StatusPanel->text() != status)
            fail("the status line reads '" + Utf8(form->StatusPanel->text()) + "'");
        // The bank code table holds what it had and what it learnt.
        const TStrColGrid& table = bank->BankCodeStrColGrid->model();
        std::vector<BankRow> rows;
        for (int r = table.FixedRows(); r < table.RowCount(); ++r) {
            const BankCodeEntry e = BankCodeEntryAt(table, r);
            rows.push_back({e.Bank, e.BankCode, e.Shiten, e.ShitenCode});
        }
        if (rows != m.bankTable)
            fail("the bank code table holds " + std::to_string(rows.size()) + " combinations, the user meant " +
                 std::to_string(m.bankTable.size()) +
                 (rows.size() > m.bankTable.size() ? " (it learnt one the user did not give)" : ""));
        // The file holds what was registered.
        if (!m.fileBlocked && ReadBytes(dir.data("Regist")) != fileBytes)
            fail("Regist.dat does not hold what was registered");
        const std::string layout = LayoutProblems(form.get());
        if (!layout.empty())
            fail("on " + SizeText(ScreenSize()) + ", " + layout);
    }

    // At the end of a sequence the program ends: the bank code table is
    // written back with what it learnt.
    void finish()
    {
        form.reset();
        bank->FormDestroy();
        bank.reset();
        const std::string file = ReadBytes(dir.data("BankCode"));
        if (file != BankTableBytes(plain.bankTable)) {
            std::string shown;
            for (char c : file)
                shown += c == '\r'   ? std::string("\\r")
                         : c == '\n' ? std::string("\\n")
                         : c == '\0' ? std::string("|")
                                     : std::string(1, c);
            Require(false, "BankCode.dat does not hold the combinations the table learnt: " + shown);
        }
    }

    ScreenOverride screen;
    ProgramDir dir;
    CheckerMessages messages;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TRegistForm> form;
    Plain plain;
    std::string fileBytes;         // what Regist.dat holds: as written at start, then as registered
    ExpectedBoxes boxes{messages}; // the boxes the action must show

private:
    int savedDoubleClick_ = QApplication::doubleClickInterval();
    int savedInputInterval_ = QApplication::keyboardInputInterval();
};

using Command = rc::state::Command<NoModel, CompanySut>;

// The drop-down list the user opened closed again with Esc, once it is on
// the screen; the focus comes back to the list's box.
void ClosePopup()
{
    QElapsedTimer since;
    since.start();
    while (!QApplication::activePopupWidget() && since.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (QWidget* popup = QApplication::activePopupWidget()) {
        (void)QTest::qWaitForWindowExposed(popup, WaitLimitMs());
        QTest::keyClick(popup, Qt::Key_Escape);
    }
    while (QApplication::activePopupWidget() && since.elapsed() < WaitLimitMs())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------
// The actions

// What a typing action types: digits, letters of both cases, half-width and
// full-width kana, the long-vowel marks, symbols, "FD", one character CP932
// lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText({"1", "2", "0", "9",  "34", "A",  "z",  "ｱ",  "ﾀﾞ", "ｰ", "-",
                       "(", ".", "/", "や", "ガ", "ー", "１", "FD", "€",  "ﾖ"},
                      4);
}

rc::Gen<Plan> APlan()
{
    const auto answers = rc::gen::container<std::vector<bool>>(2, rc::gen::arbitrary<bool>());
    return rc::gen::build<Plan>(rc::gen::set(&Plan::answers, answers),
                                rc::gen::set(&Plan::bankRow, rc::gen::inRange(-1, 3)),
                                rc::gen::set(&Plan::viaSelect, rc::gen::arbitrary<bool>()),
                                rc::gen::set(&Plan::reopenSelect, rc::gen::element(false, false, false, true)),
                                rc::gen::set(&Plan::reopenTarget, rc::gen::inRange(0, kSlots + 1)));
}

std::string ReopenText(const Plan& p)
{
    return p.reopenSelect ? "; opened again to select for slot " + std::to_string(p.reopenTarget + 1) + "'s data" : "";
}

// Text that fits the focused field, as a clerk mostly types: digits into
// the codes and the account number, kana into the names, the rest of a
// floppy file name.
std::string FittingText(int col, int pick)
{
    static const std::vector<std::string> digits = {"1", "05", "7", "0"};
    static const std::vector<std::string> names = {"ｶ", "ﾀﾞ", "ｰ", "A ", "ﾐ"};
    static const std::vector<std::string> file = {"1", "0", "FD1234"};
    switch (col) {
    case ccIraiName:
    case ccBank:
    case ccShiten:
        return names[std::size_t(pick) % names.size()];
    case ccFileName:
        return file[std::size_t(pick) % file.size()];
    default:
        return digits[std::size_t(pick) % digits.size()];
    }
}

enum class Way { Keys, Fitting, Composed, CtrlV, ShiftInsert, MenuPaste };

// Text typed, composed or pasted into whatever has the focus. A pasted text
// of more than two bytes has a second line: a field takes the first.
struct Type : Command {
    Way way;
    std::string text;
    int pick = 0;
    Type()
        : way(*rc::gen::element(Way::Keys, Way::Keys, Way::Fitting, Way::Fitting, Way::Composed, Way::CtrlV,
                                Way::ShiftInsert, Way::MenuPaste)),
          text(*TypedText()), pick(*rc::gen::inRange(0, 12))
    {
    }
    Type(Way w, std::string t, int p = 0) : way(w), text(std::move(t)), pick(p) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        Plain& m = s.plain;
        const QString clip = Q(text) + (text.size() > 2 ? QStringLiteral("\nSECOND") : QString());
        switch (way) {
        case Way::Keys:
        case Way::Fitting: {
            const QString t = way == Way::Fitting ? Q(FittingText(m.focus, pick)) : Q(text);
            TypeKeys(t);
            if (m.focus == ccShubetsu) {
                // Typed into the account type list: it goes to the item each key begins.
                for (const QChar c : t) {
                    const auto it =
                        std::find_if(kTypes.begin(), kTypes.end(), [&](const QString& i) { return i.startsWith(c); });
                    if (it != kTypes.end())
                        m.setType(int(it - kTypes.begin()));
                }
            } else {
                s.typed(t);
            }
            break;
        }
        case Way::Composed:
            Compose(Q(text));
            s.composed(Q(text));
            break;
        case Way::CtrlV:
        case Way::ShiftInsert:
            QApplication::clipboard()->setText(clip);
            m.clipboard = clip;
            PressKey(way == Way::CtrlV ? Qt::Key_V : Qt::Key_Insert,
                     way == Way::CtrlV ? Qt::ControlModifier : Qt::ShiftModifier);
            s.pasted(Q(text));
            break;
        case Way::MenuPaste:
            if (!IsEntry(m.focus))
                break;
            QApplication::clipboard()->setText(clip);
            m.clipboard = clip;
            Require(ChooseFromContextMenu(s.fieldOf(m.focus), MenuItem::Paste), "貼り付け is disabled");
            s.pasted(Q(text));
            break;
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"type",
                                      "type fitting",
                                      "compose",
                                      "paste with Ctrl+V",
                                      "paste with Shift+Insert",
                                      "paste from the context menu"};
        if (way == Way::Fitting)
            return "type text #" + std::to_string(pick) + " fitting the field";
        return std::string(names[int(way)]) + " \"" + text + "\"";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The caret moved or text selected inside the focused field: keys, Ctrl+A,
// a click into the text of a field (with the left button or the middle
// one: this desktop keeps no selection to paste, so the middle one only
// places the caret).
struct Caret : Command {
    enum Move { Home, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight, SelectAll, Click, MiddleClick };
    Move move;
    int col;
    int pick;
    Caret()
        : move(*rc::gen::element(Home, End, End, Left, Right, ShiftHome, ShiftEnd, ShiftLeft, ShiftRight, SelectAll,
                                 Click, Click, MiddleClick)),
          col(*rc::gen::element(int(ccIraiCode), int(ccIraiName), int(ccBank), int(ccBankCode), int(ccShiten),
                                int(ccShitenCode), int(ccAccount), int(ccFileName))),
          pick(*rc::gen::inRange(0, 100))
    {
    }
    Caret(Move m, int c = ccIraiCode, int p = 0) : move(m), col(c), pick(p) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        Plain& m = s.plain;
        if (move == Click || move == MiddleClick) {
            FieldModel& f = m.fields[std::size_t(col)];
            const std::vector<int> places = f.caretPlaces();
            const int index = places[std::size_t(pick) % places.size()];
            if (!s.fieldOf(col)->isEnabled()) {
                QTest::mouseClick(s.fieldOf(col), Qt::LeftButton);
                s.check(describe());
                return;
            }
            ClickIntoText(s.fieldOf(col), index, move == Click ? Qt::LeftButton : Qt::MiddleButton);
            m.focusTo(col, false);
            f.moveCaret(index, false);
            s.check(describe());
            return;
        }
        const bool shift = move == ShiftHome || move == ShiftEnd || move == ShiftLeft || move == ShiftRight;
        const Qt::Key key = move == Home || move == ShiftHome     ? Qt::Key_Home
                            : move == End || move == ShiftEnd     ? Qt::Key_End
                            : move == Left || move == ShiftLeft   ? Qt::Key_Left
                            : move == Right || move == ShiftRight ? Qt::Key_Right
                                                                  : Qt::Key_A;
        PressKey(key, move == SelectAll ? Qt::ControlModifier : shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (IsEntry(m.focus)) {
            FieldModel& f = m.fields[std::size_t(m.focus)];
            const int len = int(f.text.size());
            switch (move) {
            case Home:
            case ShiftHome:
                f.moveCaret(0, shift);
                break;
            case End:
            case ShiftEnd:
                f.moveCaret(len, shift);
                break;
            case Left:
            case ShiftLeft:
                f.moveCaret(f.prev(f.cursor), shift);
                break;
            case Right:
            case ShiftRight:
                f.moveCaret(f.next(f.cursor), shift);
                break;
            case SelectAll:
                f.selectAll();
                break;
            default:
                break;
            }
        } else if (m.focus == ccShubetsu) {
            if (key == Qt::Key_Home)
                m.setType(0);
            else if (key == Qt::Key_End)
                m.setType(2);
        } else if ((IsButton(m.focus) || m.focus == ccDefaultMark) && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            // The arrows on a button move the focus as Tab and Shift+Tab do.
            m.tab(key == Qt::Key_Right);
        } else if (m.focus == kOnGrid && !shift && (key == Qt::Key_Home || key == Qt::Key_End)) {
            // (The list has whole-row selection: Home and End go to its first and last column.)
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"Home",
                                      "End",
                                      "Left",
                                      "Right",
                                      "Shift+Home",
                                      "Shift+End",
                                      "Shift+Left",
                                      "Shift+Right",
                                      "Ctrl+A",
                                      "click into field",
                                      "middle-click into field"};
        std::string d = names[move];
        if (move == Click || move == MiddleClick)
            d += " of column " + std::to_string(col) + " at #" + std::to_string(pick);
        return d;
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// Undo, cut and delete: Ctrl+Z, Esc, Ctrl+X and the context menu's items.
struct EditCommand : Command {
    enum What { UndoKey, Escape, UndoMenu, CutKey, CutMenu, DeleteMenu };
    What what;
    EditCommand() : what(*rc::gen::element(UndoKey, Escape, UndoMenu, CutKey, CutMenu, DeleteMenu)) { }
    explicit EditCommand(What w) : what(w) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        Plain& m = s.plain;
        const bool entry = IsEntry(m.focus);
        FieldModel* f = entry ? &m.fields[std::size_t(m.focus)] : nullptr;
        const bool undo = what == UndoKey || what == Escape || what == UndoMenu;
        // The user undoes only where the model can tell what comes back.
        if (undo && f && !f->undoKnown()) {
            s.check(describe() + " (not pressed: the model cannot tell what it brings back)");
            return;
        }
        switch (what) {
        case UndoKey:
        case Escape:
            PressKey(what == UndoKey ? Qt::Key_Z : Qt::Key_Escape,
                     what == UndoKey ? Qt::ControlModifier : Qt::NoModifier);
            if (f) {
                if (f->undo())
                    m.written(m.focus);
                // Esc also selects the whole text.
                if (what == Escape)
                    f->selectAll();
            } else if (what == Escape && m.focus == ccShubetsu) {
                // Esc in the list brings back the item it had on getting the
                // focus; a second Esc what the first replaced.
                const QString now = m.typeText();
                m.setType(int(kTypes.indexOf(m.typeRestore)));
                m.typeRestore = now;
            }
            break;
        case CutKey:
            PressKey(Qt::Key_X, Qt::ControlModifier);
            if (f && f->hasSelection()) {
                m.clipboard = f->selected();
                s.edit(FieldModel::Edit::Delete);
            }
            break;
        case UndoMenu:
        case CutMenu:
        case DeleteMenu: {
            if (!f)
                break;
            const MenuItem item = what == UndoMenu  ? MenuItem::Undo
                                  : what == CutMenu ? MenuItem::Cut
                                                    : MenuItem::Delete;
            const bool enabled = what == UndoMenu ? f->canUndo() : f->hasSelection();
            const bool wasEnabled = ChooseFromContextMenu(s.fieldOf(m.focus), item);
            Require(wasEnabled == enabled,
                    std::string(MenuItemName(item)) + (wasEnabled ? " is" : " is not") + " enabled where the user is");
            if (!wasEnabled)
                break;
            if (what == UndoMenu) {
                if (f->undo())
                    m.written(m.focus);
            } else if (what == CutMenu) {
                m.clipboard = f->selected();
                s.edit(FieldModel::Edit::Delete);
            } else if (f->deleteSelection()) {
                m.written(m.focus);
            }
            break;
        }
        }
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"Ctrl+Z",
                                      "key Esc",
                                      "the context menu's 元に戻す",
                                      "Ctrl+X",
                                      "the context menu's 切り取り",
                                      "the context menu's 削除"};
        return names[what];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget (no letters: those are Type).
struct Keystroke : Command {
    Qt::Key key;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up,
                                Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace,
                                Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        Plain& m = s.plain;
        const auto press = [&] { PressKey(key); };
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            press();
            m.tab(key == Qt::Key_Tab);
        } else if (IsButton(m.focus)) {
            if (key == Qt::Key_Return || key == Qt::Key_Space) {
                s.command(ButtonOf(m.focus), plan, false, press);
            } else {
                press();
                if (key == Qt::Key_Up || key == Qt::Key_Down)
                    m.tab(key == Qt::Key_Down);
            }
        } else if (m.focus == kOnGrid) {
            const int page = std::max(1, s.form->RegistStrColGrid->VisibleRowCount());
            press();
            switch (key) {
            case Qt::Key_Up:
                m.moveTo(m.cur - 1);
                break;
            case Qt::Key_Down:
                m.moveTo(m.cur + 1);
                break;
            case Qt::Key_PageUp:
                m.moveTo(m.cur - page);
                break;
            case Qt::Key_PageDown:
                m.moveTo(m.cur + page);
                break;
            default:
                break;
            }
        } else if (m.focus == ccShubetsu) {
            press();
            switch (key) {
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                if (m.typeIndex > 0)
                    m.setType(m.typeIndex - 1);
                break;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                if (m.typeIndex < 2)
                    m.setType(m.typeIndex + 1);
                break;
            case Qt::Key_Return:
                m.focusTo(ccAccount);
                break;
            case Qt::Key_Space:
                // Space opens the list: the user closes it again with Esc.
                ClosePopup();
                break;
            default:
                break;
            }
        } else if (m.focus == ccDefaultMark) {
            press();
            if (key == Qt::Key_Space || key == Qt::Key_Return)
                m.mark(m.list[std::size_t(m.cur)][ccDefaultMark].empty());
            else if (key == Qt::Key_Up || key == Qt::Key_Down)
                m.tab(key == Qt::Key_Down);
        } else if (IsEntry(m.focus)) {
            press();
            switch (key) {
            case Qt::Key_Return:
                // Enter moves on; from the floppy file name to 次 (or, on the
                // last slot, back to 依頼人ｺｰﾄﾞ).
                if (m.focus == ccFileName)
                    m.focusTo(m.enabled(Cmd::Next) ? OnButton(Cmd::Next) : int(ccIraiCode));
                else
                    m.tab(true);
                break;
            case Qt::Key_Backspace:
                s.edit(FieldModel::Edit::Backspace);
                break;
            case Qt::Key_Delete:
                s.edit(FieldModel::Edit::Delete);
                break;
            case Qt::Key_Space:
                s.typed(QStringLiteral(" "));
                break;
            default:
                break;
            }
        } else {
            press();
        }
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << "key " << QKeySequence(key).toString().toStdString();
        if (key == Qt::Key_Return || key == Qt::Key_Space)
            o << " (" << plan << ReopenText(plan) << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A command button clicked with the mouse, or pressed with its mnemonic
// while the focus stays where it is.
struct Press : Command {
    Cmd cmd;
    bool mnemonic;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(Cmd::First, Cmd::Prior, Cmd::Next, Cmd::Next, Cmd::Last, Cmd::Regist, Cmd::Regist,
                                Cmd::Cancel, Cmd::Delete, Cmd::Close, Cmd::BankList, Cmd::Select)),
          mnemonic(*rc::gen::arbitrary<bool>()), plan(*APlan())
    {
    }
    Press(Cmd c, bool m, Plan p = {}) : cmd(c), mnemonic(m), plan(std::move(p)) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        TColorBitBtn* b = s.button(cmd);
        s.command(cmd, plan, !mnemonic, [&] {
            if (mnemonic)
                PressMnemonic(b);
            else
                QTest::mouseClick(b, Qt::LeftButton);
        });
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << (mnemonic ? "mnemonic " : "click ") << CmdName(cmd);
        if (cmd == Cmd::Regist || cmd == Cmd::Cancel || cmd == Cmd::Delete)
            o << " (" << plan << ")";
        if (cmd == Cmd::BankList)
            o << " (" << (plan.bankRow < 0 ? std::string("ｷｬﾝｾﾙ") : "row +" + std::to_string(plan.bankRow)) << ")";
        if (cmd == Cmd::Close || cmd == Cmd::Select)
            o << ReopenText(plan);
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window's close box.
struct CloseBox : Command {
    Plan plan;
    CloseBox() : plan(*APlan()) { }
    explicit CloseBox(Plan p) : plan(std::move(p)) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        s.command(Cmd::Close, plan, false, [&] { s.form->close(); });
        s.check(describe());
    }
    std::string describe() const { return "close box" + ReopenText(plan); }
    void show(std::ostream& os) const override { os << describe(); }
};

// Next or Prior held down with the mouse for some repetitions.
struct Hold : Command {
    bool next;
    int ticks;
    Hold() : next(*rc::gen::arbitrary<bool>()), ticks(*rc::gen::inRange(1, 6)) { }
    Hold(bool n, int t) : next(n), ticks(t) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        const Cmd cmd = next ? Cmd::Next : Cmd::Prior;
        TColorBitBtn* b = s.button(cmd);
        Plain& m = s.plain;
        if (!b->isEnabled()) {
            s.check(describe());
            return;
        }
        // Pressed, the button takes the focus; each click moves one slot.
        m.focusTo(OnButton(cmd));
        s.commitFocused();
        const auto possible = [&] { return next ? m.cur != kSlots - 1 : m.cur != 0; };
        const auto step = [&] {
            m.moveTo(m.cur + (next ? 1 : -1));
            m.settleFocus();
        };
        HoldRepeating(b, ticks, possible, step);
        // A button disabled under the pointer gets no release: its timer ends
        // the repetition at the next tick.
        if (b->repeatTimer().isActive())
            b->repeatTimer().fire();
        // When the repetition ends the focus goes to 依頼人ｺｰﾄﾞ.
        if (!m.selectMode) {
            m.focusTo(ccIraiCode);
            m.fields[ccIraiCode].selectAll();
        }
        s.check(describe());
    }
    std::string describe() const
    {
        return std::string("hold ") + (next ? "次" : "前") + " for " + std::to_string(ticks) + " ticks";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click on a slot of the list.
struct ClickRow : Command {
    int slot;
    ClickRow() : slot(*rc::gen::inRange(0, kSlots)) { }
    explicit ClickRow(int n) : slot(n) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        ClickGridCell(s.form->RegistStrColGrid, 1, slot + 1);
        s.plain.focusTo(kOnGrid, false);
        s.plain.moveTo(slot);
        s.check(describe());
    }
    std::string describe() const { return "click slot #" + std::to_string(slot + 1); }
    void show(std::ostream& os) const override { os << describe(); }
};

// The preferred-slot box clicked.
struct ClickBox : Command {
    void run(const NoModel&, CompanySut& s) const override
    {
        QWidget* b = s.form->DefaultCheckBox;
        Plain& m = s.plain;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        if (!m.selectMode) {
            m.focusTo(ccDefaultMark, false);
            m.mark(m.list[std::size_t(m.cur)][ccDefaultMark].empty());
        }
        s.check("click 優先使用");
    }
    void show(std::ostream& os) const override { os << "click 優先使用"; }
};

// An account type chosen from the drop-down: opened with the mouse, with F4
// or with Alt+Down, the item picked with the mouse or with the arrows and
// Enter.
struct Choose : Command {
    int item;
    enum How { Mouse, F4, AltDown } how;
    Choose() : item(*rc::gen::inRange(0, 3)), how(*rc::gen::element(Mouse, F4, AltDown)) { }
    Choose(int i, How h) : item(i), how(h) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        ChooseType(s, item, how);
        s.check(describe());
    }
    // The choice itself (also part of filling a slot).
    static void ChooseType(CompanySut& s, int item, How how)
    {
        TComboBoxEx* box = s.form->ShubetsuComboBox;
        Plain& m = s.plain;
        if (!box->isEnabled()) {
            QTest::mouseClick(box, Qt::LeftButton);
            return;
        }
        if (how == AltDown) {
            box->setFocus(Qt::TabFocusReason);
            m.focusTo(ccShubetsu);
            PressKey(Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView* list = box->view();
            Require(list && list->isVisible(), "Alt+Down did not open the drop-down list");
            QElapsedTimer since;
            since.start();
            while (QApplication::activePopupWidget() != list->window() && since.elapsed() < WaitLimitMs())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            Require(QApplication::activePopupWidget() == list->window(), "the drop-down list is not the active popup");
            (void)QTest::qWaitForWindowExposed(list->window(), WaitLimitMs());
            int from = list->currentIndex().row();
            if (from < 0) {
                QTest::keyClick(list, Qt::Key_Down);
                from = std::max(0, list->currentIndex().row());
            }
            for (int i = from; i < item; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            for (int i = from; i > item; --i)
                QTest::keyClick(list, Qt::Key_Up);
            QTest::keyClick(list, Qt::Key_Return);
            Require(!list->isVisible(), "the drop-down list stayed open");
        } else {
            if (how == F4)
                m.focusTo(ccShubetsu);
            ChooseFromList(box, item, how == Mouse);
            // A click on the list gives it the focus.
            m.focusTo(ccShubetsu, false);
        }
        m.setType(item);
    }
    std::string describe() const
    {
        static const char* hows[] = {"by mouse", "by F4 and the keys", "by Alt+Down and the keys"};
        return std::string("choose account type #") + std::to_string(item) + " " + hows[how];
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A whole slot typed in, field by field, as a clerk enters a new company
// account: a click into each field, Ctrl+A, the value; the account type
// from the drop-down. The values pass the register check, the requester
// name perhaps with the long-vowel mark.
struct FillSlot : Command {
    int variant;
    FillSlot() : variant(*rc::gen::inRange(0, 4)) { }
    explicit FillSlot(int v) : variant(v) { }
    void run(const NoModel&, CompanySut& s) const override
    {
        Plain& m = s.plain;
        if (m.selectMode) {
            s.check(describe() + " (not in select mode)");
            return;
        }
        const std::string n = std::to_string(variant);
        const std::pair<int, QString> values[] = {
            {ccIraiCode, QString::fromStdString("12345678" + n)},
            {ccIraiName, variant % 2 ? QStringLiteral("ｺｰﾄﾞ ﾃｽﾄ") : QStringLiteral("ｶ)ﾃｽﾄ")},
            {ccBank, QStringLiteral("ﾐｽﾞﾎ")},
            {ccBankCode, QStringLiteral("0001")},
            {ccShiten, QStringLiteral("ﾎﾝﾃﾝ")},
            {ccShitenCode, QString::fromStdString("10" + n)},
            {ccAccount, QString::fromStdString("765432" + n)},
            {ccFileName, QString::fromStdString("FD00000" + n)}};
        for (const auto& [col, text] : values) {
            ClickIntoText(s.fieldOf(col), 0);
            m.focusTo(col, false);
            m.fields[std::size_t(col)].moveCaret(0, false);
            PressKey(Qt::Key_A, Qt::ControlModifier);
            m.fields[std::size_t(col)].selectAll();
            TypeKeys(text);
            s.typed(text);
        }
        Choose::ChooseType(s, variant % 3, variant % 2 ? Choose::Mouse : Choose::F4);
        s.check(describe());
    }
    std::string describe() const { return "fill the slot with values #" + std::to_string(variant); }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window sized by the user: dragged to a size (the window keeps to its
// largest and smallest), maximised, brought back.
struct Resize : Command {
    WindowSizing sizing;
    Resize() : sizing(WindowSizing::Random(QSize(100, 100))) { }
    Resize(Sizing h, int w, int ht) : sizing{h, QSize(w, ht)} { }
    void run(const NoModel&, CompanySut& s) const override
    {
        SizeWindow(s.form.get(), sizing.how, sizing.size);
        s.check(sizing.describe());
    }
    void show(std::ostream& os) const override { os << sizing.describe(); }
};

// Regist.dat made unwritable (a directory put in its place), or made a
// file again holding what was registered.
struct BlockFile : Command {
    void run(const NoModel&, CompanySut& s) const override
    {
        const std::string path = s.dir.data("Regist");
        if (s.plain.fileBlocked) {
            std::filesystem::remove_all(path);
            WriteBytes(path, s.fileBytes);
        } else {
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
        }
        s.plain.fileBlocked = !s.plain.fileBlocked;
        s.check("Regist.dat " + std::string(s.plain.fileBlocked ? "replaced by a directory" : "made a file again"));
    }
    void show(std::ostream& os) const override { os << "Regist.dat made a directory or a file again"; }
};

// The records Regist.dat starts with: none (an empty file), or up to five,
// each empty, complete, without a floppy file name, or with a name stored
// with the long-vowel mark; at most one preferred.
std::vector<Slot> StartSlots()
{
    const int count = *rc::gen::inRange(0, kSlots + 1);
    const int preferred = *rc::gen::inRange(-1, count);
    std::vector<Slot> records;
    for (int i = 0; i < count; ++i) {
        Slot s = EmptySlot(i + 1);
        switch (*rc::gen::inRange(0, 5)) {
        case 0:
            break;
        case 1:
        case 2:
            s = Company(i + 1);
            break;
        case 3:
            s = Company(i + 1);
            s[ccFileName].clear();
            break;
        case 4:
            s = Company(i + 1);
            s[ccIraiName] = sj(QStringLiteral("ｺｰﾋｰ"));
            break;
        }
        if (i == preferred)
            s[ccDefaultMark] = std::string(kDefaultMark);
        records.push_back(s);
    }
    return records;
}

void PlayOneSequence()
{
    const std::vector<Slot> start = StartSlots();
    const bool select = *rc::gen::element(false, false, false, true);
    const int target = *rc::gen::inRange(0, kSlots + 1);
    const QSize screen = CheckedScreens()[std::size_t(*rc::gen::inRange(0, int(CheckedScreens().size())))];
    CompanySut sut(start, select, target, screen);
    sut.check(
        (select ? "opening to select for slot " + std::to_string(target + 1) + "'s data" : std::string("opening")) +
        " on " + SizeText(screen));
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(
            NoModel{},
            rc::state::gen::execOneOfWithArgs<Type, Type, Type, Caret, Caret, EditCommand, Keystroke, Keystroke,
                                              Keystroke, Press, Press, Press, Press, CloseBox, Hold, ClickRow, ClickRow,
                                              Caret, ClickBox, Choose, FillSlot, Resize, BlockFile>()));
    rc::state::runAll(commands, NoModel{}, sut);
    sut.finish();
}

} // namespace

TEST(RegistFormActions, RandomSequencesKeepWhatTheUserMeant)
{
    CheckActionSequences("RegistFormActions", PlayOneSequence, 200, 20261216);
}

// ---------------------------------------------------------------------------
// Sequences the checker found, kept as they were shortened.

// Text pasted into a field counts as a change at once: 登録 and 取消 are
// enabled while the field is still being edited.
TEST(RegistFormActions, TextPastedCountsAsAChangeAtOnce)
{
    CompanySut s({});
    PlaySequence(NoModel{}, s, Type(Way::CtrlV, "ﾀﾞ"));
}

namespace {
Plan Answers(std::vector<bool> a)
{
    Plan p;
    p.answers = std::move(a);
    return p;
}
} // namespace

// After 取消, 登録 and 削除 the focus is back in the input area, on
// 依頼人ｺｰﾄﾞ with its text selected: 取消 and 登録 disable themselves (the
// focus once went on to 入力終了, where Enter closes the window), and on
// 削除 Enter would ask to delete again.
TEST(RegistFormActions, CommandsLeaveTheFocusInTheInputArea)
{
    {
        CompanySut s({});
        PlaySequence(NoModel{}, s, Type(Way::CtrlV, "9"), Press(Cmd::Cancel, false, Answers({true})));
    }
    {
        CompanySut s({Company(1)});
        PlaySequence(NoModel{}, s, Press(Cmd::Delete, false, Answers({true})));
    }
    {
        CompanySut s({Company(1)});
        PlaySequence(NoModel{}, s, Caret(Caret::End), Type(Way::Keys, "1"), Keystroke(Qt::Key_Backspace),
                     Type(Way::Keys, "2"), Press(Cmd::Regist, false, Answers({true})));
    }
}

// A move to another slot puts the focus on 依頼人ｺｰﾄﾞ with its text
// selected by every path: a click on 次, its mnemonic while the field has
// the focus already, a held button (also one that stops at the last slot,
// which gets no release), and in select mode a focused button that the
// move disables hands the focus to the next one that stays enabled.
TEST(RegistFormActions, AMoveSelectsTheFirstFieldByEveryPath)
{
    {
        CompanySut s({Company(1), Company(2)});
        PlaySequence(NoModel{}, s, Caret(Caret::Click, ccIraiCode, 3), Press(Cmd::Next, true), Press(Cmd::Prior, false),
                     Hold(true, 4), Hold(false, 1));
    }
    {
        CompanySut s({Company(1), Company(2)}, true, 0);
        PlaySequence(NoModel{}, s, Hold(true, 3), Press(Cmd::First, false));
    }
}

// Esc in the account type list brings back the item it had when it got
// the focus, also after a command in between took what it showed as its
// reference for a change.
TEST(RegistFormActions, EscInTheTypeListBringsBackTheItemItHadWhenEntered)
{
    CompanySut s({});
    PlaySequence(NoModel{}, s, Choose(0, Choose::AltDown), CloseBox(Plan{}), EditCommand(EditCommand::Escape));
}

// A composition begun over a selection and refused when it commits (a
// character code page 932 cannot hold) leaves the field as it was: the
// selection is not lost.
TEST(RegistFormActions, ARefusedCompositionKeepsTheSelectionItReplaced)
{
    CompanySut s({Company(1)});
    PlaySequence(NoModel{}, s, Caret(Caret::Click, ccIraiName, 0), Caret(Caret::SelectAll), Type(Way::Composed, "ﾖ€"),
                 Type(Way::Composed, "ｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱ"));
}

// Registering when Regist.dat cannot be written (a directory in its
// place): the window says so, the edits stay and still count; opening the
// editor over such a file is refused with a message.
TEST(RegistFormActions, AnUnwritableFileKeepsTheEditsAndSaysSo)
{
    CompanySut s({Company(1)});
    Plan reopen = Answers({true});
    PlaySequence(NoModel{}, s, BlockFile(), Caret(Caret::End), Type(Way::Keys, "1"),
                 Press(Cmd::Regist, false, Answers({true})), Press(Cmd::Cancel, true, Answers({true})),
                 Keystroke(Qt::Key_Backspace), CloseBox(reopen));
}

// Dragged smaller than its layout, the window would hide its controls: it
// keeps its size, on every screen.
TEST(RegistFormActions, TheWindowCannotBeMadeSmallerThanItsControls)
{
    for (const QSize screen : CheckedScreens()) {
        CompanySut s({}, false, 0, screen);
        PlaySequence(NoModel{}, s, Resize(Sizing::DragTopLeft, 100, 100), Resize(Sizing::DragCorner, 300, 200),
                     Resize(Sizing::Maximise, 0, 0), Resize(Sizing::Restore, 0, 0));
    }
}

// A combination typed into the bank fields and left is learnt by the bank
// code table when the slot is left, and written back when the program ends.
TEST(RegistFormActions, ATypedBankCombinationIsLearnt)
{
    CompanySut s({});
    PlaySequence(NoModel{}, s, FillSlot(1), Press(Cmd::Next, true), FillSlot(2),
                 Press(Cmd::Regist, true, Answers({true})));
    s.finish();
}

// A branch code typed and not left (the focus still in the field) counts
// when 次 is pressed by its mnemonic: the bank code table learns the
// combination as the slot is left.
TEST(RegistFormActions, ABranchCodeTypedAndNotLeftIsLearntByAMnemonicMove)
{
    CompanySut s({Company(1)});
    PlaySequence(NoModel{}, s, Caret(Caret::Click, ccShitenCode, 0), Caret(Caret::SelectAll), Type(Way::Keys, "202"),
                 Press(Cmd::Next, true));
    EXPECT_EQ(s.plain.bankTable.size(), CompanySut::BankTable().size() + 1);
    s.finish();
}

// Opening the account type list (Space) and closing it again (Esc) is not
// leaving the box: Esc then still brings back the item it had when the
// focus came (its list taking the focus once counted as a leave and an enter).
TEST(RegistFormActions, OpeningTheTypeListIsNoLeave)
{
    CompanySut s({Company(1)}, true, 5);
    PlaySequence(NoModel{}, s, Press(Cmd::Select, false), Press(Cmd::BankList, false), Keystroke(Qt::Key_PageDown),
                 Keystroke(Qt::Key_Space), EditCommand(EditCommand::Escape));
}
