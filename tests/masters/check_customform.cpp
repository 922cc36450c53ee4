// The customer editor under long random sequences of a clerk's actions:
// keys and text to the focused widget, the input method, the clipboard,
// clicks on list rows, buttons and group boxes, mnemonics, drop-down
// choices, a held navigation button, registering, cancelling, deleting,
// sorting, the bank list, the Japan Post Bank dialog, a CSV import and
// closing, each with its answers.
//
// A plain model holds what the user meant: the list as typed (with the
// editor's documented conversions), the current record, what is registered.
// What the user types is taken from the field as the user sees it, into
// the record the model holds current. After every action the window must
// agree with the model: the input area shows the current row, the list
// equals the model, the change state is set exactly when the list differs
// from what is registered, the navigation buttons fit the row, Custom.dat
// holds what was registered, byte for byte.
#include "bank/bankcodeform.h"
#include "bank/core/bankcodetable.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/collate.h"
#include "foundation/csv.h"
#include "foundation/datafile.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/customercheck.h"
#include "masters/files/customercsv.h"
#include "masters/files/masterfiles.h"
#include "masters/sortform.h"
#include "masters/yuchoform.h"
#include "platform/screen.h"
#include "tests/masters/editorcheck.h"
#include "tests/support/actioncheck.h"
#include "tests/support/checkersupport.h"
#include "tests/support/testdir.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

#include <rapidcheck/gtest.h>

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

constexpr int kColumns = CustomerRecord::kFieldCount;
using Rec = std::array<std::string, kColumns>;

std::string sj(const QString& s) { return sjis::fromUnicode(s); }
QString un(const std::string& s) { return sjis::toUnicode(s); }

bool Empty(const Rec& r)
{
    for (int c = 1; c < kColumns; ++c)
        if (!r[std::size_t(c)].empty())
            return false;
    return true;
}

Rec NumberedRec(int n)
{
    Rec r;
    r[0] = "#" + std::to_string(n);
    return r;
}

// A customer that passes the register check; n makes it its own.
Rec Customer(int n, const std::string& no)
{
    Rec r = NumberedRec(n);
    r[ufCustomNo] = no;
    r[ufAccountName] = sj(QStringLiteral("ﾔﾏﾀﾞ ")) + std::to_string(n * 7 % 10);
    r[ufShubetsu] = sj(n % 2 ? QStringLiteral("普通") : QStringLiteral("当座"));
    r[ufAccount] = std::to_string(1000000 + n);
    r[ufSeikyuu] = std::to_string(100 * n);
    r[ufBank] = sj(QStringLiteral("ﾐｽﾞﾎ"));
    r[ufBankCode] = "0001";
    r[ufShiten] = sj(QStringLiteral("ﾎﾝﾃﾝ"));
    r[ufShitenCode] = std::to_string(100 + n);
    r[std::size_t(ufGroup1 + n % kGroupCount)] = "1";
    return r;
}

// ---------------------------------------------------------------------------
// What the user meant

struct Plan {
    std::vector<bool> answers; // for the questions of the action, in order
    int sortOrder = 0;         // 0: 閉じる without 開始; 1: by customer number; 2: by name
    int bankRow = 0;           // rows to move down in the bank list; -1: キャンセル
    bool viaSelect = true;     // the bank list: 選択 clicked (else Enter in the list)
    int yucho = 0;             // the ゆうちょ dialog: a YuchoAnswer
};

// How the ゆうちょ dialog is answered: 記号 10180 and 番号 12345671 (a branch
// the bank table knows) with Enter or OK clicked; Esc; or 記号 18780 (branch
// 878, not in the table), refused, then キャンセル clicked.
enum YuchoAnswer { YuchoEnter, YuchoOk, YuchoEscape, YuchoRefused, YuchoAnswers };

std::ostream& operator<<(std::ostream& os, const Plan& p)
{
    os << "answers";
    for (bool a : p.answers)
        os << (a ? " はい" : " いいえ");
    return os;
}

struct Plain {
    std::vector<Rec> rows{NumberedRec(1)};
    int cur = 0;
    std::vector<Rec> registered; // the list as registered (no entry row)
    bool printHeld = false;      // a sort left the print button as it was
    bool printHeldValue = true;

    int last() const { return int(rows.size()) - 1; }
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
    bool nextEnabled() const { return cur != last() || !Empty(rows[std::size_t(cur)]); }

    // A cell changed through the input area.
    void set(int col, std::string text)
    {
        std::string& cell = rows[std::size_t(cur)][std::size_t(col)];
        if (cell == text)
            return;
        cell = std::move(text);
        printHeld = false;
    }
    // The long-vowel mark of the names becomes "-" (the record is left, registered, sorted).
    void commitNames()
    {
        for (int c : {int(ufAccountName), int(ufBank), int(ufShiten)}) {
            QString t = un(rows[std::size_t(cur)][std::size_t(c)]);
            if (t.contains(QChar(0xFF70)))
                set(c, sj(t.replace(QChar(0xFF70), QLatin1Char('-'))));
        }
    }
    // Every move of the current row (a click, a key, a navigation button).
    void moveTo(int row)
    {
        row = std::clamp(row, 0, last());
        if (row == cur)
            return;
        commitNames();
        if (cur == last() && row < cur && rows.size() > 1 && Empty(rows.back()))
            rows.pop_back();
        cur = row;
    }
    void addRow()
    {
        commitNames();
        rows.push_back(NumberedRec(int(rows.size()) + 1));
        cur = last();
    }
    void dropEmptyLastRow()
    {
        if (rows.size() > 1 && Empty(rows.back())) {
            rows.pop_back();
            cur = std::min(cur, last());
        }
    }
    void loadRegistered()
    {
        rows = registered.empty() ? std::vector<Rec>{NumberedRec(1)} : registered;
        cur = std::min(cur, last());
        printHeld = false;
    }
};

// ---------------------------------------------------------------------------
// The window and the model together

struct NoModel {};

class CustomerSut {
public:
    explicit CustomerSut(const std::vector<Rec>& start)
    {
        // A drop-down list takes a click on an item at once (it ignores the
        // release of the click that opened it only within this interval).
        QApplication::setDoubleClickInterval(0);
        plain.registered = start;
        WriteBytes(dir.data("Custom"), RecordsBytes(start));
        WriteBytes(dir.data("BankCode"), BankTableBytes());
        groups[0] = sj(QStringLiteral("毎月"));
        groups[9] = sj(QStringLiteral("年払い"));
        bank = std::make_unique<TBankCodeForm>();
        open();
    }
    ~CustomerSut()
    {
        form.reset();
        bank.reset();
        QApplication::setDoubleClickInterval(savedDoubleClick_);
    }

    static std::string RecordsBytes(const std::vector<Rec>& rows)
    {
        std::string out;
        for (const Rec& r : rows)
            AppendRecord(out, std::vector<std::string>(r.begin(), r.end()));
        return out;
    }
    static std::string BankTableBytes()
    {
        std::string out;
        for (const auto& [b, c, s, sc] :
             {std::array<QString, 4>{QStringLiteral("ﾘｿﾅ"), QStringLiteral("0010"), QStringLiteral("ｵｵｻｶ"), QStringLiteral("101")},
              std::array<QString, 4>{QStringLiteral("ﾐﾂｲ"), QStringLiteral("0009"), QStringLiteral("ｷﾞﾝｻﾞ"), QStringLiteral("020")},
              std::array<QString, 4>{QStringLiteral("ﾕｳﾁﾖ"), QStringLiteral("9900"), QStringLiteral("ｾﾞﾛｲﾁﾊﾁ"), QStringLiteral("018")}})
            AppendRecord(out, {sj(b), sj(c), sj(s), sj(sc)});
        return out;
    }

    void open()
    {
        form = std::make_unique<TCustomForm>(bank.get(), groups);
        Require(form->Loaded(), "the editor did not load its file");
        form->show();
        QApplication::setActiveWindow(form.get());
        Require(QTest::qWaitForWindowActive(form.get()), "the editor did not become active");
        plain.loadRegistered();
        plain.cur = 0;
    }

    TStrColGrid& grid() const { return form->Grid(); }

    // Before every action: the user works in the editor's window.
    void begin() { Require(Activate(form.get()), "the editor cannot be made active"); }

    // ---- What the focused widget is ----------------------------------------
    // The input field (its column) that has the focus, or -1.
    int focusedColumn() const
    {
        QWidget* f = QApplication::focusWidget();
        for (QWidget* w = f; w; w = w->parentWidget())
            if (w == form->ShubetsuComboBox)
                return ufShubetsu;
        const std::pair<QWidget*, int> fields[] = {
            {form->CustomNoEdit, ufCustomNo}, {form->AccountNameEdit, ufAccountName}, {form->BankEdit, ufBank},
            {form->BankCodeEdit, ufBankCode}, {form->ShitenEdit, ufShiten},       {form->ShitenCodeEdit, ufShitenCode},
            {form->AccountEdit, ufAccount},   {form->SeikyuuEdit, ufSeikyuu}};
        for (const auto& [w, c] : fields)
            if (f == w)
                return c;
        for (int n = 0; n < kGroupCount; ++n)
            if (f == form->CheckBoxEx[std::size_t(n)])
                return ufGroup1 + n;
        return -1;
    }
    // The text the field of a column shows, as bytes.
    std::string fieldValue(int col) const
    {
        if (col >= ufGroup1)
            return form->CheckBoxEx[std::size_t(col - ufGroup1)]->isChecked() ? "1" : "";
        QString t;
        if (col == ufShubetsu)
            t = form->ShubetsuComboBox->currentText();
        else
            t = fieldOf(col)->text();
        std::string bytes;
        Require(sjis::tryFromUnicode(t, bytes), "a field holds text CP932 cannot hold");
        return bytes;
    }
    TEditEx* fieldOf(int col) const
    {
        switch (col) {
        case ufCustomNo: return form->CustomNoEdit;
        case ufAccountName: return form->AccountNameEdit;
        case ufBank: return form->BankEdit;
        case ufBankCode: return form->BankCodeEdit;
        case ufShiten: return form->ShitenEdit;
        case ufShitenCode: return form->ShitenCodeEdit;
        case ufAccount: return form->AccountEdit;
        case ufSeikyuu: return form->SeikyuuEdit;
        }
        return nullptr;
    }
    TColorBitBtn* focusedButton() const { return qobject_cast<TColorBitBtn*>(QApplication::focusWidget()); }

    // ---- The editor's commands as the model sees them ----------------------
    enum class Cmd { First, Prior, Next, Last, Regist, Cancel, Delete, Close, Sort, BankList, CsvImport, Print, CsvExport, History, Yucho };

    bool enabled(Cmd c) const
    {
        switch (c) {
        case Cmd::First:
        case Cmd::Prior: return plain.firstEnabled();
        case Cmd::Next: return plain.nextEnabled();
        case Cmd::Last: return plain.lastEnabled();
        case Cmd::Regist:
        case Cmd::Cancel: return plain.modified();
        case Cmd::Print: return plain.printEnabled();
        default: return true;
        }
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
        case Cmd::Sort: return form->SortBitBtn;
        case Cmd::BankList: return form->BankCodeBitBtn;
        case Cmd::CsvImport: return form->CsvImportBitBtn;
        case Cmd::Print: return form->PrintBitBtn;
        case Cmd::CsvExport: return form->CsvExportBitBtn;
        case Cmd::History: return form->HistoryBitBtn;
        case Cmd::Yucho: return form->YuchoBitBtn;
        }
        return nullptr;
    }
    Cmd commandOf(QAbstractButton* b) const
    {
        for (Cmd c : {Cmd::First, Cmd::Prior, Cmd::Next, Cmd::Last, Cmd::Regist, Cmd::Cancel, Cmd::Delete, Cmd::Close,
                      Cmd::Sort, Cmd::BankList, Cmd::CsvImport, Cmd::Print, Cmd::CsvExport, Cmd::History, Cmd::Yucho})
            if (button(c) == b)
                return c;
        throw std::runtime_error("an unknown button has the focus");
    }

    // Before a command runs: the field being typed in counts as left.
    // Runs the command the way `press` presses it and updates the model.
    void command(Cmd c, const Plan& plan, const std::function<void()>& press)
    {
        if (!enabled(c)) {
            press();
            return;
        }
        switch (c) {
        case Cmd::First:
            if (plain.cur == plain.last())
                plain.dropEmptyLastRow();
            press();
            plain.moveTo(0);
            return;
        case Cmd::Prior:
            press();
            plain.moveTo(plain.cur - 1);
            return;
        case Cmd::Next:
            press();
            next();
            return;
        case Cmd::Last:
            press();
            plain.moveTo(plain.last());
            return;
        case Cmd::Regist: {
            messages.Begin(plan.answers);
            press();
            regist(plan);
            return;
        }
        case Cmd::Cancel: {
            messages.Begin(plan.answers);
            press();
            expectQuestion(QStringLiteral("入力した請求先マスタデータを全て取消します。いいですか？"));
            if (plan.answers.empty() || !plan.answers[0])
                return;
            plain.loadRegistered();
            return;
        }
        case Cmd::Delete: {
            messages.Begin(plan.answers);
            press();
            expectQuestion(QStringLiteral("選択している請求先データを削除します。いいですか？"));
            if (plan.answers.empty() || !plan.answers[0])
                return;
            std::vector<Rec>& rows = plain.rows;
            if (rows.size() > 1) {
                for (std::size_t i = std::size_t(plain.cur); i + 1 < rows.size(); ++i)
                    std::copy(rows[i + 1].begin() + 1, rows[i + 1].end(), rows[i].begin() + 1);
                rows.pop_back();
                plain.cur = std::min(plain.cur, plain.last());
            } else {
                rows[0] = NumberedRec(1);
            }
            plain.printHeld = false;
            return;
        }
        case Cmd::Close: {
            messages.Begin({});
            press();
            if (plain.modified()) {
                Require(form->isVisible(), "the editor closed with changes");
                expectOnly(MessageKind::Warning, QStringLiteral("請求先データが変更されています。登録か取消の操作をしてください"));
                return;
            }
            Require(!form->isVisible(), "the editor did not close without changes");
            Require(messages.shown().empty(), "closing without changes showed" + messages.ShownTexts());
            // The user opens the editor again from the main window.
            form.reset();
            open();
            return;
        }
        case Cmd::Sort:
            sort(plan, press);
            return;
        case Cmd::BankList:
            bankList(plan, press);
            return;
        case Cmd::Yucho:
            yucho(plan, press);
            return;
        case Cmd::CsvImport:
            csvImport(plan, press);
            return;
        case Cmd::Print:
        case Cmd::CsvExport:
        case Cmd::History:
            press(); // not generated
            return;
        }
    }

    void next()
    {
        if (plain.cur < plain.last())
            plain.moveTo(plain.cur + 1);
        else if (!Empty(plain.rows.back()))
            plain.addRow();
    }

    void regist(const Plan& plan)
    {
        plain.commitNames();
        plain.dropEmptyLastRow();
        const std::vector<Rec>& rows = plain.rows;
        const auto error = CheckCustomers(int(rows.size()), [&rows](int row, std::vector<std::string_view>& fields) {
            const Rec& r = rows[std::size_t(row - 1)];
            fields.assign(r.begin(), r.end());
        });
        if (error) {
            plain.moveTo(error->row - 1);
            expectOnly(MessageKind::Error, CustomerFieldMessage(error->column, error->kind));
            return;
        }
        expectQuestion(QStringLiteral("請求先マスタデータを登録します。いいですか？"));
        if (plan.answers.empty() || !plan.answers[0])
            return;
        plain.registered = plain.list();
        plain.printHeld = false;
    }

    void sort(const Plan& plan, const std::function<void()>& press)
    {
        plain.commitNames();
        plain.dropEmptyLastRow();
        messages.Begin({});
        const bool printBefore = form->PrintBitBtn->isEnabled();
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TSortForm*>(w);
            if (!dialog)
                return;
            if (plan.sortOrder != 0) {
                QRadioButton* r = plan.sortOrder == 1 ? dialog->CustomRadioButton : dialog->AccountNameRadioButton;
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
                QTest::mouseClick(dialog->StartBitBtn, Qt::LeftButton);
            }
            QTest::mouseClick(dialog->StopBitBtn, Qt::LeftButton);
        });
        Require(problem.empty(), "the sort dialog: " + problem);
        if (plan.sortOrder == 0)
            return;
        const int key = plan.sortOrder == 1 ? ufCustomNo : ufAccountName;
        std::vector<Rec> moved = plain.rows;
        std::stable_sort(moved.begin(), moved.end(), [key](const Rec& a, const Rec& b) {
            return CompareText(a[std::size_t(key)], b[std::size_t(key)]) < 0;
        });
        // The data numbers stay in their places.
        for (std::size_t i = 0; i < moved.size(); ++i)
            moved[i][0] = plain.rows[i][0];
        plain.rows = moved;
        plain.printHeld = true;
        plain.printHeldValue = printBefore;
    }

    void bankList(const Plan& plan, const std::function<void()>& press)
    {
        messages.Begin({});
        const std::optional<BankCodeEntry> picked = PickFromBankList(*bank, press, plan.bankRow, plan.viaSelect);
        if (!picked)
            return;
        const BankCodeEntry& chosen = *picked;
        plain.set(ufBank, chosen.Bank);
        plain.set(ufBankCode, chosen.BankCode);
        plain.set(ufShiten, chosen.Shiten);
        plain.set(ufShitenCode, chosen.ShitenCode);
    }

    // 記号 and 番号 typed into the ゆうちょ dialog: OK fills the bank, its
    // branch, the account type and the account of the current record (a
    // change like any other); a refusal or キャンセル fills nothing.
    void yucho(const Plan& plan, const std::function<void()>& press)
    {
        messages.Begin({});
        const int answer = plan.yucho % YuchoAnswers;
        bool opened = false;
        std::string wrong; // what the user met in the dialog that is not right
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TYuchoForm*>(w);
            if (!dialog)
                return;
            opened = true;
            // No exception may leave this handler: what is wrong is noted
            // and the dialog cancelled.
            const auto giveUp = [&](const char* what) {
                wrong = what;
                QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
            };
            if (QApplication::focusWidget() != dialog->KigouEdit)
                return giveUp("the dialog opened without 記号 focused");
            TypeKeys(answer == YuchoRefused ? QStringLiteral("18780") : QStringLiteral("10180"));
            PressKey(Qt::Key_Tab);
            if (QApplication::focusWidget() != dialog->BangouEdit)
                return giveUp("Tab in 記号 did not reach 番号");
            TypeKeys(QStringLiteral("12345671"));
            switch (answer) {
            case YuchoEnter: PressKey(Qt::Key_Return); break;
            case YuchoOk: QTest::mouseClick(dialog->OkBitBtn, Qt::LeftButton); break;
            case YuchoEscape: PressKey(Qt::Key_Escape); break;
            case YuchoRefused:
                QTest::mouseClick(dialog->OkBitBtn, Qt::LeftButton);
                if (QApplication::activeModalWidget() != dialog)
                    wrong = "the dialog closed on a refusal";
                else if (QApplication::focusWidget() != dialog->KigouEdit)
                    giveUp("a refused 記号 is not focused");
                else
                    QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
                break;
            }
        });
        Require(problem.empty(), "the ゆうちょ dialog: " + problem);
        Require(wrong.empty(), "the ゆうちょ dialog: " + wrong);
        Require(opened, "ゆうちょ opened no dialog");
        if (answer == YuchoRefused) {
            expectOnly(MessageKind::Error, QStringLiteral("ゆうちょ銀行の支店ｺｰﾄﾞ878が銀行ｺｰﾄﾞ表にありません"));
            return;
        }
        Require(messages.shown().empty(), "the ゆうちょ dialog showed" + messages.ShownTexts());
        if (answer == YuchoEscape)
            return;
        plain.set(ufBank, sj(QStringLiteral("ﾕｳﾁﾖ")));
        plain.set(ufBankCode, "9900");
        plain.set(ufShiten, sj(QStringLiteral("ｾﾞﾛｲﾁﾊﾁ")));
        plain.set(ufShitenCode, "018");
        plain.set(ufShubetsu, sj(QStringLiteral("普通")));
        plain.set(ufAccount, "1234567");
    }

    // Three new customers from a CSV file written as the export writes it.
    void csvImport(const Plan& plan, const std::function<void()>& press)
    {
        plain.commitNames();
        std::vector<Rec> incoming;
        for (int i = 0; i < 3; ++i)
            incoming.push_back(Customer(90 + i, "CSV" + std::to_string(++csvFiles_ * 10 + i)));
        const std::string text = CustomerCsvText(incoming.size(), [&](std::size_t row, std::vector<std::string_view>& f) {
            f.assign(incoming[row - 1].begin(), incoming[row - 1].end());
        });
        const std::string path = dir.path("import" + std::to_string(csvFiles_) + ".csv");
        WriteBytes(path, EncodeCsv(text, CsvEncoding::ShiftJis));
        messages.Begin(plan.answers);
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setFocus(Qt::TabFocusReason);
            TypeKeys(QString::fromStdString(path));
            // The chooser may offer completions of what was typed in a list
            // of its own; the user closes it and confirms the name.
            for (int i = 0; i < 3 && dialog->isVisible(); ++i) {
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::keyClick(popup, Qt::Key_Escape);
                name->setFocus(Qt::TabFocusReason);
                PressKey(Qt::Key_Return);
                QCoreApplication::processEvents();
            }
        });
        Require(problem.empty(), "the CSV chooser: " + problem);
        const std::vector<Rec> before = plain.list();
        const std::size_t customers = before.size();
        std::size_t asked = 0;
        bool replace = customers == 0;
        if (customers > 0) {
            asked = 1;
            const bool add = plan.answers.size() > 0 && plan.answers[0];
            if (!add) {
                asked = 2;
                if (plan.answers.size() < 2 || !plan.answers[1]) {
                    Require(messages.shown().size() == 2, "the CSV import asked" + messages.ShownTexts());
                    return;
                }
                replace = true;
            }
        }
        Require(messages.shown().size() == asked + 1 && messages.shown().back().kind == MessageKind::Information,
                "the CSV import showed" + messages.ShownTexts());
        std::vector<Rec> rows = replace ? std::vector<Rec>() : before;
        for (Rec r : incoming) {
            r[0] = "#" + std::to_string(rows.size() + 1);
            rows.push_back(r);
        }
        plain.rows = rows;
        plain.cur = replace ? 0 : int(customers);
        plain.printHeld = false;
    }

    // ---- Messages -----------------------------------------------------------
    void expectQuestion(const QString& text)
    {
        Require(!messages.shown().empty() && messages.shown().front().kind == MessageKind::Question &&
                    messages.shown().front().text == text,
                "expected the question '" + Utf8(text) + "'; shown:" + messages.ShownTexts());
    }
    void expectOnly(MessageKind kind, const QString& text)
    {
        Require(messages.shown().size() == 1 && messages.shown()[0].kind == kind && messages.shown()[0].text == text,
                "expected only '" + Utf8(text) + "'; shown:" + messages.ShownTexts());
    }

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
        if (g.RowCount() - 1 != int(m.rows.size()))
            fail("the list has " + std::to_string(g.RowCount() - 1) + " rows, the user meant " +
                 std::to_string(m.rows.size()));
        for (int r = 0; r <= m.last(); ++r)
            for (int c = 0; c < kColumns; ++c)
                if (g.Cell(c, r + 1) != m.rows[std::size_t(r)][std::size_t(c)])
                    fail("row " + std::to_string(r + 1) + " column " + std::to_string(c) + " holds '" +
                         Utf8(un(g.Cell(c, r + 1))) + "', the user meant '" +
                         Utf8(un(m.rows[std::size_t(r)][std::size_t(c)])) + "'");
        if (g.Row() - 1 != m.cur)
            fail("the current row is " + std::to_string(g.Row()) + ", the user is on " + std::to_string(m.cur + 1));
        // The input area shows the current row.
        const Rec& shown = m.rows[std::size_t(m.cur)];
        if (form->DataNoLabel->text() != un(shown[0]))
            fail("the input area shows data number " + Utf8(form->DataNoLabel->text()) + " on row " +
                 std::to_string(m.cur + 1));
        for (int c = 1; c < kColumns; ++c) {
            if (c == ufShubetsu) {
                const int index = form->ShubetsuComboBox->findText(un(shown[std::size_t(c)]), Qt::MatchExactly);
                if (form->ShubetsuComboBox->currentIndex() != index)
                    fail("the account type shows '" + Utf8(form->ShubetsuComboBox->currentText()) + "'");
                continue;
            }
            if (fieldValue(c) != shown[std::size_t(c)])
                fail("field of column " + std::to_string(c) + " shows '" + Utf8(un(fieldValue(c))) +
                     "', the row holds '" + Utf8(un(shown[std::size_t(c)])) + "'");
        }
        // Changed exactly when the list differs from what is registered.
        if (form->Modified() != m.modified())
            fail(std::string("Modified is ") + (form->Modified() ? "true" : "false"));
        if (form->RegistBitBtn->isEnabled() != m.modified() || form->CancelBitBtn->isEnabled() != m.modified())
            fail("登録/取消 do not follow the change state");
        if (form->PrintBitBtn->isEnabled() != m.printEnabled())
            fail("印刷 is " + std::string(form->PrintBitBtn->isEnabled() ? "enabled" : "disabled"));
        if (form->FirstBitBtn->isEnabled() != m.firstEnabled() || form->PriorBitBtn->isEnabled() != m.firstEnabled())
            fail("先頭/前 do not fit the row");
        if (form->LastBitBtn->isEnabled() != m.lastEnabled())
            fail("最終 is " + std::string(form->LastBitBtn->isEnabled() ? "enabled" : "disabled"));
        if (form->NextBitBtn->isEnabled() != m.nextEnabled())
            fail("次 is " + std::string(form->NextBitBtn->isEnabled() ? "enabled" : "disabled"));
        // The file holds what was registered.
        if (ReadBytes(dir.data("Custom")) != RecordsBytes(m.registered))
            fail("Custom.dat does not hold what was registered");
    }

    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    CheckerMessages messages;
    GroupTable groups;
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TCustomForm> form;
    Plain plain;

private:
    int csvFiles_ = 0;
    int savedDoubleClick_ = QApplication::doubleClickInterval();
};

using Command = rc::state::Command<NoModel, CustomerSut>;

// ---------------------------------------------------------------------------
// The actions

// What a typing action types: letters of both cases, digits, half-width and
// full-width kana, the long-vowel marks, symbols, one character CP932 lacks.
rc::Gen<std::string> TypedText()
{
    return PiecesText({"A", "z", "k", "7", "0", "ｱ", "ﾀﾞ", "ｰ", "-", "(", ".", "や", "ガ", "ー", "１", "Ｂ", "€", "ﾖ"}, 4);
}
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

const char* YuchoAnswerText(int answer)
{
    static const char* texts[] = {"10180 12345671, Enter", "10180 12345671, OK", "10180 12345671, Esc",
                                  "18780 12345671, OK refused, キャンセル"};
    return texts[answer % YuchoAnswers];
}

rc::Gen<Plan> APlan()
{
    // Enough answers for any question the action may bring.
    const auto answers = rc::gen::container<std::vector<bool>>(3, rc::gen::arbitrary<bool>());
    return rc::gen::build<Plan>(rc::gen::set(&Plan::answers, answers),
                                rc::gen::set(&Plan::sortOrder, rc::gen::inRange(0, 3)),
                                rc::gen::set(&Plan::bankRow, rc::gen::inRange(-1, 3)),
                                rc::gen::set(&Plan::viaSelect, rc::gen::arbitrary<bool>()),
                                rc::gen::set(&Plan::yucho, rc::gen::inRange(0, int(YuchoAnswers))));
}

// Typed text, composed text or pasted text into whatever has the focus; the
// model takes the focused field's text as the user then sees it.
struct Type : Command {
    enum How { Keys, InputMethod, Clipboard } how;
    std::string text;
    Type() : how(*rc::gen::element(Keys, Keys, InputMethod, Clipboard)), text(*TypedText()) {}
    Type(How h, std::string t) : how(h), text(std::move(t)) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        const int col = s.focusedColumn();
        s.messages.Begin({});
        switch (how) {
        case Keys: TypeKeys(Q(text)); break;
        case InputMethod: Compose(Q(text)); break;
        case Clipboard: Paste(Q(text) + (text.size() > 2 ? QStringLiteral("\nSECOND") : QString())); break;
        }
        if (col >= 0 && col < ufGroup1)
            s.plain.set(col, s.fieldValue(col));
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"type", "compose", "paste"};
        return std::string(names[how]) + " \"" + text + "\"";
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A key to the focused widget (no letters: those are Type).
struct Keystroke : Command {
    Qt::Key key;
    bool shift = false;
    Plan plan;
    Keystroke()
        : key(*rc::gen::element(Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab,
                                Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageUp,
                                Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space, Qt::Key_End)),
          plan(*APlan())
    {
    }
    Keystroke(Qt::Key k, Plan p = {}) : key(k), plan(std::move(p)) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        QWidget* focus = QApplication::focusWidget();
        const int col = s.focusedColumn();
        const bool onGrid = focus == s.form->CustomStrColGrid;
        TColorBitBtn* button = s.focusedButton();
        s.messages.Begin({});
        const auto press = [&] { PressKey(key); };
        if (button && (key == Qt::Key_Return || key == Qt::Key_Space)) {
            const CustomerSut::Cmd c = s.commandOf(button);
            // Printing, the CSV export and the history leave the list as it
            // is; their windows are not part of these sequences.
            if (c != CustomerSut::Cmd::Print && c != CustomerSut::Cmd::CsvExport && c != CustomerSut::Cmd::History)
                s.command(c, plan, press);
        } else if (onGrid) {
            const int page = std::max(1, s.form->CustomStrColGrid->VisibleRowCount());
            press();
            Plain& m = s.plain;
            switch (key) {
            case Qt::Key_Up: m.moveTo(m.cur - 1); break;
            case Qt::Key_Down:
                if (m.cur == m.last() && !Empty(m.rows.back()))
                    m.addRow();
                else
                    m.moveTo(m.cur + 1);
                break;
            case Qt::Key_PageUp: m.moveTo(m.cur - page); break;
            case Qt::Key_PageDown: m.moveTo(m.cur + page); break;
            default: break;
            }
        } else {
            press();
            // A key that opened the drop-down list (Space, F4): the user
            // closes it again with Esc.
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            if (col >= 0)
                s.plain.set(col, s.fieldValue(col));
        }
        s.check(describe());
    }
    std::string describe() const
    {
        return "key " + QKeySequence(key).toString().toStdString() + (plan.answers.empty() ? "" : " (") +
               [&] {
                   std::ostringstream o;
                   if (!plan.answers.empty())
                       o << plan << ")";
                   return o.str();
               }();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// A command button clicked with the mouse, or pressed with its mnemonic
// while the focus stays where it is.
struct Press : Command {
    CustomerSut::Cmd cmd;
    bool mnemonic;
    Plan plan;
    Press()
        : cmd(*rc::gen::element(CustomerSut::Cmd::First, CustomerSut::Cmd::Prior, CustomerSut::Cmd::Next,
                                CustomerSut::Cmd::Next, CustomerSut::Cmd::Next, CustomerSut::Cmd::Last,
                                CustomerSut::Cmd::Regist, CustomerSut::Cmd::Regist, CustomerSut::Cmd::Cancel,
                                CustomerSut::Cmd::Delete, CustomerSut::Cmd::Close, CustomerSut::Cmd::Sort,
                                CustomerSut::Cmd::BankList, CustomerSut::Cmd::CsvImport, CustomerSut::Cmd::Yucho)),
          mnemonic(*rc::gen::arbitrary<bool>()), plan(*APlan())
    {
    }
    Press(CustomerSut::Cmd c, bool m, Plan p = {}) : cmd(c), mnemonic(m), plan(std::move(p)) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TColorBitBtn* b = s.button(cmd);
        const auto press = [&] {
            if (!mnemonic) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
            const QString caption = b->text();
            const int amp = caption.indexOf(QLatin1Char('&'));
            PressKey(Qt::Key(Qt::Key_A + caption.at(amp + 1).toUpper().unicode() - 'A'), Qt::AltModifier);
        };
        s.messages.Begin({});
        s.command(cmd, plan, press);
        s.check(describe());
    }
    std::string describe() const
    {
        static const char* names[] = {"先頭", "前", "次", "最終", "登録", "取消", "削除", "入力終了",
                                      "並替", "一覧", "CSV取込", "印刷", "CSV出力", "履歴", "ゆうちょ"};
        std::ostringstream o;
        o << (mnemonic ? "mnemonic " : "click ") << names[int(cmd)];
        if (cmd == CustomerSut::Cmd::Regist || cmd == CustomerSut::Cmd::Cancel || cmd == CustomerSut::Cmd::Delete ||
            cmd == CustomerSut::Cmd::CsvImport)
            o << " (" << plan << ")";
        if (cmd == CustomerSut::Cmd::Sort)
            o << (plan.sortOrder == 0 ? " (閉じる)" : plan.sortOrder == 1 ? " (顧客番号, 開始)" : " (預金者名, 開始)");
        if (cmd == CustomerSut::Cmd::BankList)
            o << " (" << (plan.bankRow < 0 ? std::string("ｷｬﾝｾﾙ") : "row +" + std::to_string(plan.bankRow)) << ")";
        if (cmd == CustomerSut::Cmd::Yucho)
            o << " (" << YuchoAnswerText(plan.yucho) << ")";
        return o.str();
    }
    void show(std::ostream& os) const override { os << describe(); }
};

// The window's close box.
struct CloseBox : Command {
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        s.messages.Begin({});
        s.command(CustomerSut::Cmd::Close, {}, [&] { s.form->close(); });
        s.check("the close box");
    }
    void show(std::ostream& os) const override { os << "close box"; }
};

// Next or Prior held down with the mouse for some repetitions.
struct Hold : Command {
    bool next;
    int ticks;
    Hold() : next(*rc::gen::arbitrary<bool>()), ticks(*rc::gen::inRange(1, 6)) {}
    Hold(bool n, int t) : next(n), ticks(t) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TColorBitBtn* b = next ? s.form->NextBitBtn : s.form->PriorBitBtn;
        const auto step = [&] {
            if (next)
                s.next();
            else
                s.plain.moveTo(s.plain.cur - 1);
        };
        if (!b->isEnabled()) {
            s.check(describe());
            return;
        }
        s.messages.Begin({});
        HoldRepeating(b, ticks, [&] { return next ? s.plain.nextEnabled() : s.plain.firstEnabled(); }, step);
        s.check(describe());
    }
    std::string describe() const { return std::string("hold ") + (next ? "次" : "前") + " for " + std::to_string(ticks) + " ticks"; }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click on a row of the list that is in view.
struct ClickRow : Command {
    int pick;
    ClickRow() : pick(*rc::gen::inRange(0, 12)) {}
    explicit ClickRow(int p) : pick(p) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TStrColGridView* view = s.form->CustomStrColGrid;
        const int top = view->TopRow();
        const int visible = std::min(view->VisibleRowCount(), s.grid().RowCount() - top);
        const int row = top + pick % std::max(1, visible);
        s.messages.Begin({});
        const QRect cell = view->cellRect(1, row);
        if (cell.isEmpty()) {
            s.check(describe());
            return;
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        s.plain.moveTo(row - 1);
        s.check(describe() + " (row " + std::to_string(row) + ")");
    }
    std::string describe() const { return "click list row in view #" + std::to_string(pick); }
    void show(std::ostream& os) const override { os << describe(); }
};

// A click into a field, which gives it the focus.
struct ClickField : Command {
    int col;
    ClickField()
        : col(*rc::gen::element(int(ufCustomNo), int(ufAccountName), int(ufBank), int(ufBankCode), int(ufShiten),
                                int(ufShitenCode), int(ufAccount), int(ufSeikyuu)))
    {
    }
    explicit ClickField(int c) : col(c) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TEditEx* e = s.fieldOf(col);
        s.messages.Begin({});
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2));
        s.check(describe());
    }
    std::string describe() const { return "click into field of column " + std::to_string(col); }
    void show(std::ostream& os) const override { os << describe(); }
};

// A group box clicked.
struct ClickBox : Command {
    int n;
    ClickBox() : n(*rc::gen::inRange(0, kGroupCount)) {}
    explicit ClickBox(int k) : n(k) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        QWidget* b = s.form->CheckBoxEx[std::size_t(n)];
        s.messages.Begin({});
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        s.plain.set(ufGroup1 + n, s.fieldValue(ufGroup1 + n));
        s.check(describe());
    }
    std::string describe() const { return "click group box #" + std::to_string(n + 1); }
    void show(std::ostream& os) const override { os << describe(); }
};

// An account type chosen from the drop-down: opened with the mouse or with
// Alt+Down, the item picked with the mouse or with the arrows and Enter.
struct Choose : Command {
    int item;
    bool mouse;
    Choose() : item(*rc::gen::inRange(0, 5)), mouse(*rc::gen::arbitrary<bool>()) {}
    Choose(int i, bool m) : item(i), mouse(m) {}
    void run(const NoModel&, CustomerSut& s) const override
    {
        s.begin();
        TComboBoxEx* box = s.form->ShubetsuComboBox;
        s.messages.Begin({});
        ChooseFromList(box, item, mouse);
        s.plain.set(ufShubetsu, s.fieldValue(ufShubetsu));
        s.check(describe());
    }
    std::string describe() const { return std::string("choose account type #") + std::to_string(item) + (mouse ? " by mouse" : " by keyboard"); }
    void show(std::ostream& os) const override { os << describe(); }
};

void PlayOneSequence()
{
    const int start = *rc::gen::inRange(0, 5);
    std::vector<Rec> customers;
    for (int i = 1; i <= start; ++i)
        customers.push_back(Customer(i, "K" + std::to_string(start - i)));
    CustomerSut sut(customers);
    sut.check("opening");
    const auto commands = *rc::gen::resize(
        2 * kActionsPerSequence,
        rc::state::gen::commands(NoModel{}, rc::state::gen::execOneOfWithArgs<Type, Type, Type, Keystroke, Keystroke, Keystroke, Press, Press,
                                                                              Press, Press, CloseBox, Hold, ClickRow,
                                                                              ClickRow, ClickField, ClickField,
                                                                              ClickField, ClickBox, Choose>()));
    rc::state::runAll(commands, NoModel{}, sut);
}

} // namespace

TEST(CustomFormActions, RandomSequencesKeepWhatTheUserMeant)
{
    CheckActionSequences("CustomFormActions", PlayOneSequence, 120, 20261215);
}

// ---------------------------------------------------------------------------
// Sequences the checker found, kept as they were shortened.

namespace {

std::vector<Rec> Three() { return {Customer(1, "K2"), Customer(2, "K1"), Customer(3, "K0")}; }

Plan Answers(std::vector<bool> a)
{
    Plan p;
    p.answers = std::move(a);
    return p;
}

} // namespace

// The entry row dropped by 登録 (answered いいえ) or by 先頭: the input area
// shows the row that is current, so what is typed next goes where the user
// sees it.
TEST(CustomFormActions, TheEntryRowDroppedLeavesTheInputAreaOnTheCurrentRow)
{
    {
        CustomerSut s({});
        PlaySequence(NoModel{}, s, Type(Type::Keys, "や"), ClickRow(0), Press(CustomerSut::Cmd::Next, false),
                            Press(CustomerSut::Cmd::Regist, false, Answers({false, false, false})),
                            ClickField(ufAccountName), Type(Type::Keys, "XYZ"));
    }
    {
        CustomerSut s({});
        PlaySequence(NoModel{}, s, Type(Type::Clipboard, "ﾀﾞ"), ClickField(ufAccountName), Press(CustomerSut::Cmd::Next, false),
                            Press(CustomerSut::Cmd::First, false), Type(Type::Keys, "XYZ"));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(CustomerSut::Cmd::Last, false), ClickField(ufSeikyuu), Type(Type::Keys, "5"),
                            Press(CustomerSut::Cmd::Next, false), Press(CustomerSut::Cmd::Regist, false, Answers({true})),
                            ClickField(ufAccountName), Type(Type::Keys, "XYZ"),
                            Press(CustomerSut::Cmd::Regist, false, Answers({true})));
    }
}

// An account type chosen with the keyboard, or a field typed into, and then
// a command by its mnemonic or the close box: the change counts, and closing
// asks.
TEST(CustomFormActions, AChangeJustBeforeACommandCounts)
{
    {
        CustomerSut s({});
        PlaySequence(NoModel{}, s, Choose(0, false), CloseBox());
    }
    {
        CustomerSut s({});
        PlaySequence(NoModel{}, s, Choose(0, false), Press(CustomerSut::Cmd::Close, true));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, ClickField(ufAccountName), Type(Type::Keys, "Q"), Press(CustomerSut::Cmd::Next, true),
                            Press(CustomerSut::Cmd::Close, true));
    }
}

// The empty entry row left upward, with the mouse or with Up in the list:
// the row goes and 最終 is disabled on the row that is now the last.
TEST(CustomFormActions, LeavingTheEntryRowUpwardDisablesLast)
{
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(CustomerSut::Cmd::Last, false), Press(CustomerSut::Cmd::Next, false), ClickRow(2));
    }
    {
        CustomerSut s(Three());
        PlaySequence(NoModel{}, s, Press(CustomerSut::Cmd::Last, false), Press(CustomerSut::Cmd::Next, false), ClickRow(3),
                            Keystroke(Qt::Key_Up));
    }
}
