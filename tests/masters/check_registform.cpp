// The company editor under long random sequences of a clerk's actions: keys
// and text to the focused widget, the input method, the clipboard, clicks on
// slots, fields, buttons and the preferred-slot box, mnemonics, drop-down
// choices, a held navigation button, registering, cancelling, deleting, the
// bank list, closing with the button, the close box and each answer, and
// the select mode the main window's company-account change opens it in.
//
// A plain model holds what the user meant: the five slots as typed (with
// the editor's documented conversions), the current slot, what is
// registered. What the user types is taken from the field as the user sees
// it, into the slot the model holds current. After every action the window
// must agree with the model: the input area shows the current slot, the
// slots equal the model, "changed" is set exactly when they differ from
// what is registered, the navigation buttons fit the slot, Regist.dat holds
// what was registered, byte for byte.
#include "controls/editex.h"
#include "controls/labelex.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "masters/files/companycheck.h"
#include "masters/files/masterfiles.h"
#include "masters/registform.h"
#include "platform/screen.h"
#include "tests/masters/editorcheck.h"
#include "tests/support/testdir.h"

#include <algorithm>
#include <array>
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

// ---------------------------------------------------------------------------
// What the user meant

struct Plan {
    std::vector<bool> answers;  // for the questions of the action, in order
    int bankRow = 0;            // rows to move down in the bank list; -1: キャンセル
    bool viaSelect = true;      // the bank list: 選択 clicked (else Enter in the list)
    bool reopenSelect = false;  // when the editor closes, the user opens it again in select mode
    int reopenTarget = 0;       // ... for the request set holding slot n's data (5: no slot's)
};

std::ostream& operator<<(std::ostream& os, const Plan& p) { return os << AnswersText(p.answers); }

struct Plain {
    Slots list;
    int cur = 0;
    Slots registered;
    bool selectMode = false;
    // What the floppy file name field shows: "FD" for a slot shown without
    // one, until the user edits the field.
    std::string fileShown = "FD";

    // Registering and cancelling are for edits; select mode has none.
    bool modified() const { return !selectMode && list != registered; }

    void set(int col, std::string text)
    {
        if (col == ccFileName)
            fileShown = text;
        list[std::size_t(cur)][std::size_t(col)] = std::move(text);
    }
    // The input area shows the current slot afresh.
    void show()
    {
        const std::string& file = list[std::size_t(cur)][ccFileName];
        fileShown = file.empty() ? std::string("FD") : file;
    }
    // The preferred mark: on the current slot or on none.
    void mark(bool on)
    {
        for (Slot& s : list)
            s[ccDefaultMark].clear();
        if (on)
            set(ccDefaultMark, std::string(kDefaultMark));
    }
    // The long-vowel mark of the names becomes "-" when the slot is left or registered.
    void commitNames()
    {
        for (int c : {int(ccIraiName), int(ccBank), int(ccShiten)}) {
            QString t = un(list[std::size_t(cur)][std::size_t(c)]);
            if (t.contains(QChar(0xFF70)))
                set(c, sj(t.replace(QChar(0xFF70), QLatin1Char('-'))));
        }
    }
    void moveTo(int slot)
    {
        slot = std::clamp(slot, 0, kSlots - 1);
        if (slot == cur)
            return;
        commitNames();
        cur = slot;
        show();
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

struct NoModel {};

class CompanySut {
public:
    // `start`: the records of Regist.dat (none: an empty file, as before the
    // first registration; fewer than five: a short file).
    explicit CompanySut(const std::vector<Slot>& start, bool select = false, int target = 0)
    {
        // A drop-down list takes a click on an item at once.
        QApplication::setDoubleClickInterval(0);
        fileBytes = RecordsBytes(start);
        WriteBytes(dir.data("Regist"), fileBytes);
        WriteBytes(dir.data("BankCode"), BankTableBytes());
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
    }

    static std::string BankTableBytes()
    {
        std::string out;
        for (const auto& [b, c, s, sc] :
             {std::array<QString, 4>{QStringLiteral("ｼｽﾞｵｶ"), QStringLiteral("0149"), QStringLiteral("ﾎﾝﾃﾝ"), QStringLiteral("001")},
              std::array<QString, 4>{QStringLiteral("ﾁﾊﾞ"), QStringLiteral("0134"), QStringLiteral("ｴｷﾏｴ"), QStringLiteral("210")},
              std::array<QString, 4>{QStringLiteral("ﾖｺﾊﾏ"), QStringLiteral("0138"), QStringLiteral("ｶﾝﾅｲ"), QStringLiteral("307")}})
            AppendRecord(out, {sj(b), sj(c), sj(s), sj(sc)});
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
        if (select) {
            const CompanyRecord current = RequestSetRecord(target);
            form->SetSelectMode(current);
            plain.cur = SlotOf(current);
        }
        plain.show();
        form->show();
        QApplication::setActiveWindow(form.get());
        Require(QTest::qWaitForWindowActive(form.get()), "the editor did not become active");
    }
    void reopen(const Plan& plan)
    {
        form.reset();
        open(plan.reopenSelect, plan.reopenTarget);
    }

    TStrColGrid& grid() const { return form->RegistStrColGrid->model(); }

    // ---- What the focused widget is ----------------------------------------
    TEditEx* fieldOf(int col) const
    {
        switch (col) {
        case ccIraiCode: return form->IraiCodeEdit;
        case ccIraiName: return form->IraiNameEdit;
        case ccBank: return form->BankEdit;
        case ccBankCode: return form->BankCodeEdit;
        case ccShiten: return form->ShitenEdit;
        case ccShitenCode: return form->ShitenCodeEdit;
        case ccAccount: return form->AccountEdit;
        case ccFileName: return form->FileEdit;
        }
        return nullptr;
    }
    // The entry (its column) that has the focus, or -1.
    int focusedColumn() const
    {
        QWidget* f = QApplication::focusWidget();
        for (QWidget* w = f; w; w = w->parentWidget())
            if (w == form->ShubetsuComboBox)
                return ccShubetsu;
        if (f == form->DefaultCheckBox)
            return ccDefaultMark;
        for (int c : {int(ccIraiCode), int(ccIraiName), int(ccBank), int(ccBankCode), int(ccShiten),
                      int(ccShitenCode), int(ccAccount), int(ccFileName)})
            if (f == fieldOf(c))
                return c;
        return -1;
    }
    // What the entry of a column shows, as bytes ("1" for a checked box).
    std::string fieldValue(int col) const
    {
        if (col == ccDefaultMark)
            return form->DefaultCheckBox->isChecked() ? "1" : "";
        const QString t = col == ccShubetsu ? form->ShubetsuComboBox->currentText() : fieldOf(col)->text();
        std::string bytes;
        Require(sjis::tryFromUnicode(t, bytes), "a field holds text CP932 cannot hold");
        return bytes;
    }
    // What the user sees in the focused entry during an action: its text
    // (or whether the box is checked), and whether an edit of the user's
    // went into the field (a text typed over the same text is one too) ...
    class Seen {
    public:
        explicit Seen(const CompanySut& s) : col(s.focusedColumn())
        {
            if (col < 0)
                return;
            value = s.fieldValue(col);
            if (TEditEx* e = s.fieldOf(col))
                edit_ = QObject::connect(e, &QLineEdit::textChanged, [this] { edited = true; });
        }
        Seen(int column, const CompanySut& s) : col(column), value(s.fieldValue(column)) {}
        ~Seen() { QObject::disconnect(edit_); }
        Seen(const Seen&) = delete;
        Seen& operator=(const Seen&) = delete;

        const int col = -1;
        std::string value;
        bool edited = false;

    private:
        QMetaObject::Connection edit_;
    };
    // ... and what the model takes from it: the field's text when the user
    // edited it, the preferred mark when the box changed.
    void follow(Seen& seen)
    {
        if (seen.col < 0)
            return;
        const std::string now = fieldValue(seen.col);
        if (now == seen.value && !seen.edited)
            return;
        seen.value = now;
        seen.edited = false;
        if (seen.col == ccDefaultMark)
            plain.mark(!now.empty());
        else
            plain.set(seen.col, now);
    }
    TColorBitBtn* focusedButton() const { return qobject_cast<TColorBitBtn*>(QApplication::focusWidget()); }

    // ---- The editor's commands as the model sees them ----------------------
    enum class Cmd { First, Prior, Next, Last, Regist, Cancel, Delete, Close, BankList, Select };

    bool enabled(Cmd c) const
    {
        switch (c) {
        case Cmd::First:
        case Cmd::Prior: return plain.cur != 0;
        case Cmd::Next:
        case Cmd::Last: return plain.cur != kSlots - 1;
        case Cmd::Regist:
        case Cmd::Cancel: return plain.modified();
        case Cmd::Delete:
        case Cmd::BankList: return !plain.selectMode;
        case Cmd::Select: return plain.selectMode;
        case Cmd::Close: return true;
        }
        return false;
    }
    TColorBitBtn* button(Cmd c) const
    {
        switch (c) {
        case Cmd::First: return form->FirstBitBtn;
        case Cmd::Prior: return form->PriorBitBtn;
        case Cmd::Next: return form->NextBitBtn;
        case Cmd::Last: return form->LastBitBtn;
        case Cmd::Regist: return form->RegistBitBtn;
        case Cmd::Cancel: return form->CancelBitBtn;
        case Cmd::Delete: return form->DeleteBitBtn;
        case Cmd::Close: return form->CloseBitBtn;
        case Cmd::BankList: return form->BankCodeBitBtn;
        case Cmd::Select: return form->SelectBitBtn;
        }
        return nullptr;
    }
    Cmd commandOf(QAbstractButton* b) const
    {
        for (Cmd c : {Cmd::First, Cmd::Prior, Cmd::Next, Cmd::Last, Cmd::Regist, Cmd::Cancel, Cmd::Delete,
                      Cmd::Close, Cmd::BankList, Cmd::Select})
            if (button(c) == b)
                return c;
        throw std::runtime_error("an unknown button has the focus");
    }

    // Runs the command the way `press` presses it and updates the model.
    void command(Cmd c, const Plan& plan, const std::function<void()>& press)
    {
        if (!enabled(c)) {
            press();
            return;
        }
        switch (c) {
        case Cmd::First:
            press();
            plain.moveTo(0);
            return;
        case Cmd::Prior:
            press();
            plain.moveTo(plain.cur - 1);
            return;
        case Cmd::Next:
            press();
            plain.moveTo(plain.cur + 1);
            return;
        case Cmd::Last:
            press();
            plain.moveTo(kSlots - 1);
            return;
        case Cmd::Regist:
            messages.Begin(plan.answers);
            press();
            regist(plan);
            return;
        case Cmd::Cancel:
            messages.Begin(plan.answers);
            press();
            expectQuestion(QStringLiteral("入力した貴社マスタデータを全て取消します。いいですか？"));
            if (!plan.answers.empty() && plan.answers[0]) {
                plain.list = plain.registered;
                plain.show();
            }
            return;
        case Cmd::Delete:
            messages.Begin(plan.answers);
            press();
            expectQuestion(QStringLiteral("選択している貴社データを削除します。いいですか？"));
            if (!plan.answers.empty() && plan.answers[0]) {
                plain.list[std::size_t(plain.cur)] = EmptySlot(plain.cur + 1);
                plain.show();
            }
            return;
        case Cmd::Close:
            messages.Begin({});
            press();
            if (plain.modified()) {
                Require(form->isVisible(), "the editor closed with changes");
                expectOnly(MessageKind::Warning,
                           QStringLiteral("貴社マスタデータが変更されています。登録か取消の操作をしてください"));
                return;
            }
            Require(!form->isVisible(), "the editor did not close without changes");
            Require(messages.shown().empty(), "closing without changes showed" + messages.ShownTexts());
            // The user opens the editor again from the main window.
            reopen(plan);
            return;
        case Cmd::BankList:
            bankList(plan, press);
            return;
        case Cmd::Select: {
            messages.Begin({});
            press();
            Require(!form->isVisible() && form->result() == mrOk, "選択 did not close the editor with OK");
            Require(messages.shown().empty(), "選択 showed" + messages.ShownTexts());
            // The request set takes the slot as the fields show it.
            CompanyRecord expected = ToMaster(plain.list)[std::size_t(plain.cur)];
            if (expected.FileName.empty())
                expected.FileName = "FD";
            Require(form->ShownRecord() == expected, "選択 hands over other data than slot #" +
                                                         std::to_string(plain.cur + 1) + " shows");
            reopen(plan);
            return;
        }
        }
    }

    void regist(const Plan& plan)
    {
        plain.commitNames();
        CompanyMaster m = ToMaster(plain.list);
        // The names of the slots tested lose their long-vowel marks on the way.
        const auto error = CheckCompanySlots(m);
        for (int i = 0; i < kSlots; ++i)
            for (int c = 1; c < kColumns; ++c)
                plain.list[std::size_t(i)][std::size_t(c)] = m[std::size_t(i)].Field(c - 1);
        // The slot that is then current is shown afresh, with the names as checked.
        plain.show();
        if (error) {
            plain.moveTo(error->slot - 1);
            expectOnly(MessageKind::Error, CompanyFieldMessage(error->column, error->kind));
            return;
        }
        expectQuestion(QStringLiteral("貴社マスタデータを登録します。いいですか？"));
        if (plan.answers.empty() || !plan.answers[0])
            return;
        plain.registered = plain.list;
        fileBytes = RecordsBytes(std::vector<Slot>(plain.registered.begin(), plain.registered.end()));
    }

    void bankList(const Plan& plan, const std::function<void()>& press)
    {
        messages.Begin({});
        const auto chosen = PickFromBankList(*bank, press, plan.bankRow, plan.viaSelect);
        if (!chosen)
            return;
        plain.set(ccBank, chosen->Bank);
        plain.set(ccBankCode, chosen->BankCode);
        plain.set(ccShiten, chosen->Shiten);
        plain.set(ccShitenCode, chosen->ShitenCode);
    }

    void expectQuestion(const QString& text) const { RequireFirstQuestion(messages, text); }
    void expectOnly(MessageKind kind, const QString& text) const { RequireOnlyMessage(messages, kind, text); }

    // ---- The invariants ------------------------------------------------------
    void check(const std::string& after) const
    {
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
        // The input area shows the current slot.
        const Slot& shown = m.list[std::size_t(m.cur)];
        if (form->DataNoLabel->text() != un(shown[0]))
            fail("the input area shows data number " + Utf8(form->DataNoLabel->text()) + " on slot " +
                 std::to_string(m.cur + 1));
        for (int c = 1; c < kColumns; ++c) {
            const std::string& cell = shown[std::size_t(c)];
            if (c == ccShubetsu) {
                const int index = form->ShubetsuComboBox->findText(un(cell), Qt::MatchExactly);
                if (form->ShubetsuComboBox->currentIndex() != index)
                    fail("the account type shows '" + Utf8(form->ShubetsuComboBox->currentText()) + "'");
                continue;
            }
            if (c == ccDefaultMark) {
                if (form->DefaultCheckBox->isChecked() == cell.empty())
                    fail("the preferred box does not show the slot's mark");
                continue;
            }
            // A slot shown without a floppy file name shows "FD" there.
            const std::string want = c == ccFileName ? m.fileShown : cell;
            if (fieldValue(c) != want)
                fail("field of column " + std::to_string(c) + " shows '" + Utf8(un(fieldValue(c))) +
                     "', the slot holds '" + Utf8(un(cell)) + "'");
        }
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
        const QString status = m.selectMode ? QStringLiteral("変更したい貴社データを選択して、選択ボタンを押してください")
                                            : QStringLiteral("変更したら、登録ボタンを押してください");
        if (form->StatusPanel->text() != status)
            fail("the status line reads '" + Utf8(form->StatusPanel->text()) + "'");
        // The file holds what was registered.
        if (ReadBytes(dir.data("Regist")) != fileBytes)
            fail("Regist.dat does not hold what was registered");
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    CheckerMessages messages;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TRegistForm> form;
    Plain plain;
    std::string fileBytes; // what Regist.dat holds: as written at start, then as registered

private:
    int savedDoubleClick_ = QApplication::doubleClickInterval();
};

using Command = rc::state::Command<NoModel, CompanySut>;

// ---------------------------------------------------------------------------
// The actions

// What a typing action types: digits, letters of both cases, half-width and
// full-width kana, the long-vowel marks, symbols, "FD", one character CP932
// lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText({"1", "2", "0", "9", "34", "A", "z", "ｱ", "ﾀﾞ", "ｰ", "-", "(", ".", "/", "や", "ガ", "ー", "１",
                       "FD", "€", "ﾖ"},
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
    case ccShiten: return names[std::size_t(pick) % names.size()];
    case ccFileName: return file[std::size_t(pick) % file.size()];
    default: return digits[std::size_t(pick) % digits.size()];
    }
}

// Typed text, composed text or pasted text into whatever has the focus; the
// model takes the focused field's text as the user then sees it. Typed text
// either comes from the action or fits the focused field.
struct Type : Command {
    TextWay way;
    bool fitting;
    std::string text;
    int pick = 0;
    Type()
        : way(*rc::gen::element(TextWay::Typed, TextWay::Typed, TextWay::Composed, TextWay::Pasted)),
          fitting(*rc::gen::element(false, true)), text(*TypedText()), pick(*rc::gen::inRange(0, 12))
    {
    }
    Type(TextWay w, std::string t) : way(w), fitting(false), text(std::move(t)) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        CompanySut::Seen seen(s);
        s.messages.Begin({});
        if (fitting)
            BringIn(TextWay::Typed, FittingText(seen.col, pick), [&] { s.follow(seen); });
        else
            BringIn(way, text, [&] { s.follow(seen); });
        s.follow(seen);
        s.check(describe());
    }
    std::string describe() const
    {
        if (fitting)
            return "type text #" + std::to_string(pick) + " fitting the field";
        return std::string(TextWayName(way)) + " \"" + text + "\"";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget (no letters: those are Type).
struct Keystroke : Command {
    Qt::Key key;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab,
                                Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_End,
                                Qt::Key_Home)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        const bool onGrid = QApplication::focusWidget() == s.form->RegistStrColGrid;
        TColorBitBtn* button = s.focusedButton();
        CompanySut::Seen seen(s);
        s.messages.Begin({});
        const auto press = [&] { PressKey(key); };
        if (button && (key == Qt::Key_Return || key == Qt::Key_Space)) {
            s.command(s.commandOf(button), plan, press);
        } else if (onGrid) {
            const int page = std::max(1, s.form->RegistStrColGrid->VisibleRowCount());
            press();
            Plain& m = s.plain;
            switch (key) {
            case Qt::Key_Up: m.moveTo(m.cur - 1); break;
            case Qt::Key_Down: m.moveTo(m.cur + 1); break;
            case Qt::Key_PageUp: m.moveTo(m.cur - page); break;
            case Qt::Key_PageDown: m.moveTo(m.cur + page); break;
            default: break;
            }
        } else {
            press();
            // A key that opened the drop-down list (Space): the user closes
            // it again with Esc.
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            s.follow(seen);
        }
        s.check(describe());
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << "key " << QKeySequence(key).toString().toStdString();
        if (!plan.answers.empty())
            o << " (" << plan << ReopenText(plan) << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A command button clicked with the mouse, or pressed with its mnemonic
// while the focus stays where it is.
struct Press : Command {
    CompanySut::Cmd cmd;
    bool mnemonic;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(CompanySut::Cmd::First, CompanySut::Cmd::Prior, CompanySut::Cmd::Next,
                                CompanySut::Cmd::Next, CompanySut::Cmd::Last, CompanySut::Cmd::Regist,
                                CompanySut::Cmd::Regist, CompanySut::Cmd::Cancel, CompanySut::Cmd::Delete,
                                CompanySut::Cmd::Close, CompanySut::Cmd::BankList, CompanySut::Cmd::Select)),
          mnemonic(*rc::gen::arbitrary<bool>()), plan(*APlan())
    {
    }
    Press(CompanySut::Cmd c, bool m, Plan p = {}) : cmd(c), mnemonic(m), plan(std::move(p)) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        TColorBitBtn* b = s.button(cmd);
        const auto press = [&] {
            if (mnemonic)
                PressMnemonic(b);
            else
                QTest::mouseClick(b, Qt::LeftButton);
        };
        s.messages.Begin({});
        s.command(cmd, plan, press);
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"先頭", "前", "次", "最終", "登録", "取消", "削除", "入力終了", "一覧", "選択"};
        std::ostringstream o;
        o << (mnemonic ? "mnemonic " : "click ") << names[int(cmd)];
        if (cmd == CompanySut::Cmd::Regist || cmd == CompanySut::Cmd::Cancel || cmd == CompanySut::Cmd::Delete)
            o << " (" << plan << ")";
        if (cmd == CompanySut::Cmd::BankList)
            o << " (" << (plan.bankRow < 0 ? std::string("ｷｬﾝｾﾙ") : "row +" + std::to_string(plan.bankRow)) << ")";
        if (cmd == CompanySut::Cmd::Close || cmd == CompanySut::Cmd::Select)
            o << ReopenText(plan);
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window's close box.
struct CloseBox : Command {
    Plan plan;
    CloseBox() : plan(*APlan()) {}
    explicit CloseBox(Plan p) : plan(std::move(p)) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        s.messages.Begin({});
        s.command(CompanySut::Cmd::Close, plan, [&] { s.form->close(); });
        s.check(describe());
    }
    std::string describe() const { return "close box" + ReopenText(plan); }
    void show(std::ostream& os) const override { os << describe(); }
};

// Next or Prior held down with the mouse for some repetitions.
struct Hold : Command {
    bool next;
    int ticks;
    Hold() : next(*rc::gen::arbitrary<bool>()), ticks(*rc::gen::inRange(1, 6)) {}
    Hold(bool n, int t) : next(n), ticks(t) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        TColorBitBtn* b = next ? s.form->NextBitBtn : s.form->PriorBitBtn;
        Plain& m = s.plain;
        const auto possible = [&] { return next ? m.cur != kSlots - 1 : m.cur != 0; };
        const auto step = [&] { m.moveTo(m.cur + (next ? 1 : -1)); };
        if (!b->isEnabled()) {
            s.check(describe());
            return;
        }
        s.messages.Begin({});
        HoldRepeating(b, ticks, possible, step);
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
    ClickRow() : slot(*rc::gen::inRange(0, kSlots)) {}
    explicit ClickRow(int n) : slot(n) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        s.messages.Begin({});
        ClickGridCell(s.form->RegistStrColGrid, 1, slot + 1);
        s.plain.moveTo(slot);
        s.check(describe());
    }
    std::string describe() const { return "click slot #" + std::to_string(slot + 1); }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click into a field, which gives it the focus.
struct ClickField : Command {
    int col;
    ClickField()
        : col(*rc::gen::element(int(ccIraiCode), int(ccIraiName), int(ccBank), int(ccBankCode), int(ccShiten),
                                int(ccShitenCode), int(ccAccount), int(ccFileName)))
    {
    }
    explicit ClickField(int c) : col(c) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        TEditEx* e = s.fieldOf(col);
        s.messages.Begin({});
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2));
        s.check(describe());
    }
    std::string describe() const { return "click into field of column " + std::to_string(col); }
    void show(std::ostream& os) const override { os << describe(); }
};

// The preferred-slot box clicked.
struct ClickBox : Command {
    void run(const NoModel&, CompanySut& s) const override
    {
        QWidget* b = s.form->DefaultCheckBox;
        CompanySut::Seen seen(ccDefaultMark, s);
        s.messages.Begin({});
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        s.follow(seen);
        s.check("click 優先使用");
    }
    void show(std::ostream& os) const override { os << "click 優先使用"; }
};

// An account type chosen from the drop-down: opened with the mouse or with
// F4, the item picked with the mouse or with the arrows and Enter.
struct Choose : Command {
    int item;
    bool mouse;
    Choose() : item(*rc::gen::inRange(0, 3)), mouse(*rc::gen::arbitrary<bool>()) {}
    Choose(int i, bool m) : item(i), mouse(m) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        s.messages.Begin({});
        ChooseType(s, item, mouse);
        s.check(describe());
    }
    // The choice itself (also part of filling a slot).
    static void ChooseType(CompanySut& s, int item, bool mouse)
    {
        TComboBoxEx* box = s.form->ShubetsuComboBox;
        if (!box->isEnabled()) {
            QTest::mouseClick(box, Qt::LeftButton);
            return;
        }
        ChooseFromList(box, item, mouse);
        s.plain.set(ccShubetsu, s.fieldValue(ccShubetsu));
    }
    std::string describe() const
    {
        return std::string("choose account type #") + std::to_string(item) + (mouse ? " by mouse" : " by keyboard");
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A whole slot typed in, field by field, as a clerk enters a new company
// account: a click into each field, Ctrl+A, the value; the account type
// from the drop-down. The values pass the register check, the requester
// name perhaps with the long-vowel mark.
struct FillSlot : Command {
    int variant;
    FillSlot() : variant(*rc::gen::inRange(0, 4)) {}
    explicit FillSlot(int v) : variant(v) {}
    void run(const NoModel&, CompanySut& s) const override
    {
        s.messages.Begin({});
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
            TEditEx* e = s.fieldOf(col);
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2));
            CompanySut::Seen seen(s);
            PressKey(Qt::Key_A, Qt::ControlModifier);
            TypeKeys(text, [&] { s.follow(seen); });
        }
        Choose::ChooseType(s, variant % 3, variant % 2);
        s.check(describe());
    }
    std::string describe() const { return "fill the slot with values #" + std::to_string(variant); }
    void show(std::ostream& os) const override { os << describe(); }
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
        case 0: break;
        case 1:
        case 2: s = Company(i + 1); break;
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
    CompanySut sut(start, select, target);
    sut.check(select ? "opening to select for slot " + std::to_string(target + 1) + "'s data" : "opening");
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(NoModel{},
                                 rc::state::gen::execOneOfWithArgs<Type, Type, Type, Keystroke, Keystroke, Keystroke,
                                                                   Press, Press, Press, Press, CloseBox, Hold,
                                                                   ClickRow, ClickRow, ClickField, ClickField,
                                                                   ClickField, ClickBox, Choose, FillSlot>()));
    rc::state::runAll(commands, NoModel{}, sut);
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
    PlaySequence(NoModel{}, s, Type(TextWay::Pasted, "ﾀﾞ"));
}
