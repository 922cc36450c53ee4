/*
 * Drives the real editor and a CustomerModel side by side, so that a difference between them after
 * an action points to an error. The constructor writes the customer and bank files, gives the
 * model the same data and opens the window. An action then starts with begin(), which clears the
 * expected boxes; command() presses the button and makes the model follow; check() compares the
 * two. Commands that open a dialog hand the press to a helper, which answers the window while the
 * press is still running. Customer(), StartBankTable() and Plan supply the data and the choices.
 */
#pragma once
// The customer editor with its model, for the action-sequence checker
// (check_customform.cpp): opening it as the customer command does, running
// each of its commands the way the user presses it while the model hears
// what the user did, and the invariants that compare the window with the
// model after every action.
#include "bank/bankcodeform.h"
#include "bank/core/bankcodetable.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/csv.h"
#include "foundation/datafile.h"
#include "masters/customform.h"
#include "masters/files/customercsv.h"
#include "masters/sortform.h"
#include "masters/yuchoform.h"
#include "platform/beep.h"
#include "platform/screen.h"
#include "tests/masters/customform_model.h"
#include "tests/masters/editorcheck.h"
#include "tests/support/checkeractions.h"
#include "tests/support/testdir.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

namespace kelbrin::testing::customer {

using kelbrin::test::ProgramDir;
using kelbrin::test::ReadBytes;
using kelbrin::test::WriteBytes;

// A customer that passes the register check; n makes it its own.
inline Rec Customer(int n, const std::string& no)
{
    // The fields below follow from n alone, so the same n gives the same customer in every run.
    Rec r = NumberedRec(n);
    r[ufCustomNo] = no;
    // The digit runs 7, 4, 1, 8 for n = 1, 2, 3, 4, so the names are not in the order of n and
    // sorting by name really moves rows. Customers ten apart share a name, which gives the sort
    // equal keys.
    r[ufAccountName] = sj(QStringLiteral("ﾔﾏﾀﾞ ")) + std::to_string(n * 7 % 10);
    r[ufShubetsu] = sj(n % 2 ? QStringLiteral("普通") : QStringLiteral("当座"));
    r[ufAccount] = std::to_string(1000000 + n);
    r[ufSeikyuu] = std::to_string(100 * n);
    r[ufBank] = sj(QStringLiteral("ﾐｽﾞﾎ"));
    r[ufBankCode] = "0001";
    r[ufShiten] = sj(QStringLiteral("ﾎﾝﾃﾝ"));
    r[ufShitenCode] = std::to_string(100 + n);
    // Puts the customer into exactly one group, the one at offset n % kGroupCount from the first.
    r[std::size_t(ufGroup1 + n % kGroupCount)] = "1";
    // What is known of him: new, changed, stopped, billed in some months,
    // to be checked, carrying an amount over.
    r[ufShinki] = n % 3 == 0 ? "1" : n % 3 == 1 ? "2" : "";
    // The different divisors mix the states. For n = 12 the customer is marked "1" as new (12 % 3
    // = 0), stopped with the note ﾒﾓ12 (12 % 4 = 0) and to be checked (12 % 6 = 0), but has no
    // months (12 % 5 = 2) and carries nothing over (12 % 7 = 5).
    if (n % 4 == 0) {
        r[ufStop] = "1";
        r[ufStopNote] = sj(QStringLiteral("ﾒﾓ")) + std::to_string(n);
    }
    if (n % 5 == 0)
        r[ufMonths] = "1,7";
    if (n % 6 == 0) {
        r[ufCheckCode] = "3";
        r[ufCheckDate] = "20270127";
    }
    // The first positive n to get here is 7, with a carried amount of 50 * 7 = 350.
    if (n % 7 == 0) {
        r[ufCarry] = std::to_string(50 * n);
        r[ufCarryDate] = "20261227";
    }
    return r;
}

// The screens the editor is opened on: the design size, a wide laptop, a
// full-HD screen and one that scales by 1.5.
inline QSize ScreenOf(int n) { return CheckedScreens()[std::size_t(n) % CheckedScreens().size()]; }

// How a sequence starts.
struct Start {
    // Written to the customer file and taken as the model's registered list, so the editor starts
    // out unchanged.
    std::vector<Rec> customers;
    // An index into the checked screens; ScreenOf() wraps it, so a number past the last screen
    // starts again at the first.
    int screen = 0;
    // When set, the bank file is written with no bytes at all, while the model holds one blank row
    // for it.
    bool emptyBankTable = false;
};

// Rows are bank name, bank code, branch name and branch code. The two 9900 rows are the ones
// yucho() can find a branch in; without them every ゆうちょ entry that is otherwise good ends in a
// refusal.
inline std::vector<BankRow> StartBankTable()
{
    return {{sj(QStringLiteral("ﾘｿﾅ")), "0010", sj(QStringLiteral("ｵｵｻｶ")), "101"},
            {sj(QStringLiteral("ﾐﾂｲ")), "0009", sj(QStringLiteral("ｷﾞﾝｻﾞ")), "020"},
            {sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ｾﾞﾛｲﾁﾊﾁ")), "018"},
            {sj(QStringLiteral("ﾕｳﾁﾖ")), "9900", sj(QStringLiteral("ｾﾞﾛｲﾁｷﾕｳ")), "019"}};
}

// ---- What the user means to do in an action --------------------------------

// The sort dialog: 0 closes it without sorting; 1 .. 6 the six orders top
// to bottom, then 開始 and 閉じる. For the group order, the boxes ticked.
// The CSV commands: a good file, a file with an error, an empty file, or
// the chooser cancelled. ゆうちょ: one of the YuchoCases.
struct Plan {
    // An answer that is not given counts as いいえ: the commands test for a missing entry before they
    // read it. Only the CSV import reads a second one.
    std::vector<bool> answers; // for the questions of the action, in order
    int sortOrder = 0;
    // Group numbers count from 1, and each should appear once: a second click on the same box
    // would untick it, while the sort key would still be given the number twice.
    std::vector<int> sortGroups;
    // Counted from the row the list was left on, not from the top, and stopped at the last row.
    int bankRow = 0; // rows to move down in the bank list; -1: キャンセル
    // True presses 選択 in the bank list, false confirms the row with Enter.
    bool viaSelect = true;
    // Wrapped by the number of cases, so any number that is not negative picks one.
    int yucho = 0;
    // Taken modulo CsvCases: 6 gives 6 % 4 = 2, an empty file.
    int csv = 0;
};

// CsvCases must stay last, since it serves as the count for the modulo. The order is also that of
// the texts in PlanText(), so a new case needs its text at the same place.
enum CsvCase { CsvGood, CsvProblem, CsvEmpty, CsvCancel, CsvCases };

// What is typed into the two fields and how the dialog is then finished. Escape comes after the
// typing as well, so it shows that typed text is thrown away.
struct YuchoCase {
    const char* kigou;
    const char* bangou;
    enum { Enter, Ok, Escape } how;
};
// The list is built at the first call and shared afterwards. Plans pick a case by its index, so
// inserting one in the middle changes what an existing plan number means.
inline const std::vector<YuchoCase>& YuchoCases()
{
    // Check digits that agree (10130, 00160) and that do not (10180, 00190).
    static const std::vector<YuchoCase> cases{
        {"10130", "12345671", YuchoCase::Enter},  {"10180", "12345671", YuchoCase::Ok},
        {"10180", "12345671", YuchoCase::Escape}, {"00160", "100001", YuchoCase::Ok},
        {"00190", "42", YuchoCase::Enter},        {"00180", "1234567", YuchoCase::Ok},
        {"18780", "12345671", YuchoCase::Ok},     {"1018", "12345671", YuchoCase::Ok},
        {"10180", "1234567", YuchoCase::Ok},      {"00180", "12345678", YuchoCase::Ok},
        {"20180", "1", YuchoCase::Enter}};
    return cases;
}

// The names are looked up by the number of the enumerator, so they must stand in the order in
// which Cmd declares its values; a value added there needs its name at the same position.
inline const char* CmdName(Cmd c)
{
    static const char* names[] = {"先頭", "前",   "次",      "最終", "登録",    "取消", "削除",     "入力終了",
                                  "並替", "一覧", "CSV取込", "印刷", "CSV出力", "履歴", "ゆうちょ", "確認済"};
    return names[int(c)];
}

// Describes the choices of an action for the text of a sequence. Regist with the answers true and
// false gives " (answers はい いいえ)"; a command without choices gives an empty string.
inline std::string PlanText(Cmd c, const Plan& p)
{
    std::ostringstream o;
    const auto answers = [&] {
        o << " (answers";
        for (bool a : p.answers)
            o << (a ? " はい" : " いいえ");
        o << ")";
    };
    switch (c) {
    case Cmd::Regist:
    case Cmd::Cancel:
    case Cmd::Delete:
        answers();
        break;
    case Cmd::CsvImport:
    case Cmd::CsvExport: {
        static const char* cases[] = {"a good file", "a file with an error", "an empty file", "cancelled"};
        o << " (" << cases[p.csv % CsvCases] << ")";
        if (c == Cmd::CsvImport)
            answers();
        break;
    }
    // Unlike the CSV and ゆうちょ choices, sortOrder is not wrapped and has to be 0 to 6. Order 6 with
    // the groups 1 and 3 reads " (ｸﾞﾙｰﾌﾟ番号 #1 #3)".
    case Cmd::Sort: {
        static const char* orders[] = {"閉じる",         "顧客番号",           "預金者名",
                                       "銀行名・支店名", "銀行ｺｰﾄﾞ・支店ｺｰﾄﾞ", "預金種目・口座番号",
                                       "ｸﾞﾙｰﾌﾟ番号"};
        o << " (" << orders[p.sortOrder];
        for (int g : p.sortGroups)
            o << " #" << g;
        o << ")";
        break;
    }
    case Cmd::BankList:
        o << " (" << (p.bankRow < 0 ? std::string("ｷｬﾝｾﾙ") : "row +" + std::to_string(p.bankRow)) << ", "
          << (p.viaSelect ? "選択" : "Enter") << ")";
        break;
    case Cmd::Yucho: {
        const YuchoCase& y = YuchoCases()[std::size_t(p.yucho) % YuchoCases().size()];
        o << " (" << y.kigou << " " << y.bangou
          << (y.how == YuchoCase::Enter ? ", Enter"
              : y.how == YuchoCase::Ok  ? ", OK"
                                        : ", Esc")
          << ")";
        answers();
        break;
    }
    default:
        break;
    }
    return o.str();
}

// How a command's button is pressed.
enum class Way { Click, Mnemonic, Keyboard };

// ---- The window and the model together -------------------------------------

struct NoModel { };

// Holds one editor, its bank list, its files and the model that has to agree with them. The editor
// can be closed and opened again within one object, so a widget pointer fetched before a close
// must not be used after it.
class CustomerSut {
public:
    // The order of the body matters: the files are written before the forms are made, and the bank
    // list exists before open() passes its pointer to the editor. The two saved intervals are
    // member initializers, so they have taken the old values before the body changes them.
    explicit CustomerSut(const Start& start = {}) : screen(ScreenOf(start.screen))
    {
        // A drop-down list takes a click on an item at once (it ignores the
        // release of the click that opened it only within this interval);
        // each typed character starts a search of its own after a pause.
        QApplication::setDoubleClickInterval(0);
        QApplication::setKeyboardInputInterval(1);
        m.registered = start.customers;
        WriteBytes(dir.data("Custom"), RecordsBytes(start.customers));
        // An empty file still shows as one blank row in the bank list, and check() compares row by
        // row, so the model has to hold that blank row too.
        m.bank = start.emptyBankTable ? std::vector<BankRow>{BankRow{}} : StartBankTable();
        // The starting rows and bytes are kept apart from the model for endProgram(), which must
        // tell a table that learnt something from one left as it was. For the empty table the
        // bytes are an empty string, not the record of a blank row.
        startBank_ = m.bank;
        startBankBytes_ = start.emptyBankTable ? std::string() : BankTableBytes(m.bank);
        WriteBytes(dir.data("BankCode"), startBankBytes_);
        groups[0] = sj(QStringLiteral("毎月"));
        groups[9] = sj(QStringLiteral("年払い"));
        bank = std::make_unique<TBankCodeForm>();
        open();
    }
    // The editor goes before the bank list because it was given a plain pointer to it. The
    // intervals belong to the whole application, so they are put back for whatever runs next in
    // the same process.
    ~CustomerSut()
    {
        form.reset();
        bank.reset();
        QApplication::setDoubleClickInterval(savedDoubleClick_);
        QApplication::setKeyboardInputInterval(savedKeyboardInterval_);
    }

    // Used both to write the customer file and to compare it later, so check() asks for the same
    // bytes and not just the same fields.
    static std::string RecordsBytes(const std::vector<Rec>& rows)
    {
        std::string out;
        for (const Rec& r : rows)
            AppendRecord(out, std::vector<std::string>(r.begin(), r.end()));
        return out;
    }
    static std::string BankTableBytes(const std::vector<BankRow>& rows)
    {
        std::string out;
        for (const BankRow& r : rows)
            AppendRecord(out, std::vector<std::string>(r.begin(), r.end()));
        return out;
    }

    // Also used by close() to open the editor again. A blocked customer file is given back first,
    // because the editor has to load it. The model opens only once the window is active, so both
    // start from the same moment.
    void open()
    {
        if (m.fileBlocked)
            unblockFile();
        form = std::make_unique<TCustomForm>(bank.get(), groups);
        Require(form->Loaded(), "the editor did not load its file");
        // Replaces the real printing with print(), which records the list. The callback keeps the
        // address of this object, so the object must stay in place as long as the editor lives.
        form->OnPrint = [this](QWidget* parent, const TStrColGrid& list, const GroupTable&) { print(parent, list); };
        form->show();
        QApplication::setActiveWindow(form.get());
        Require(QTest::qWaitForWindowActive(form.get()), "the editor did not become active");
        m.open();
        // Taken after the window is shown, so it is the height the window really got on the chosen
        // screen.
        designHeight_ = form->height();
    }

    // Row 0 of the grid holds the titles, so row r of the model is row r + 1 here.
    TStrColGrid& grid() const { return form->Grid(); }

    // Before every action: the user works in the editor's window; the boxes
    // of the action are recorded and get its answers.
    void begin(std::vector<bool> answers = {})
    {
        // Keys go to the active window, so without this the typing of the action could end up
        // elsewhere.
        Require(Activate(form.get()), "the editor cannot be made active");
        messages.Begin(std::move(answers));
        // Boxes are compared per action; an expectation left over from the last one would be
        // reported as a box that did not appear.
        m.expected.clear();
        clock_.start();
    }

    // ---- The widgets ---------------------------------------------------------
    TEditEx* fieldOf(int col) const
    {
        // Only columns with an edit field have an entry. check() uses the result for every column
        // of EditColumns() without testing it for null, so a column added there needs a case here.
        switch (col) {
        case ufCustomNo:
            return form->CustomNoEdit;
        case ufAccountName:
            return form->AccountNameEdit;
        case ufBank:
            return form->BankEdit;
        case ufBankCode:
            return form->BankCodeEdit;
        case ufShiten:
            return form->ShitenEdit;
        case ufShitenCode:
            return form->ShitenCodeEdit;
        case ufAccount:
            return form->AccountEdit;
        case ufSeikyuu:
            return form->SeikyuuEdit;
        case ufStopNote:
            return form->StopNoteEdit;
        case ufMonths:
            return form->MonthsEdit;
        case ufCarry:
            return form->CarryEdit;
        }
        return nullptr;
    }
    // Every place other than ufShinki gives the account type, so the caller has to make sure that
    // the place is a list.
    TComboBoxEx* listOf(int place) const { return place == ufShinki ? form->ShinkiComboBox : form->ShubetsuComboBox; }
    QWidget* boxOf(int place) const
    {
        // The group boxes are indexed from 0: the place ufGroup1 + 2 is CheckBoxEx[2], the box
        // that check() reports as #3. The cast gives both branches one pointer type.
        return place == ufStop ? static_cast<QWidget*>(form->StopCheckBox)
                               : form->CheckBoxEx[std::size_t(place - ufGroup1)];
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
        case Cmd::Sort:
            return form->SortBitBtn;
        case Cmd::BankList:
            return form->BankCodeBitBtn;
        case Cmd::CsvImport:
            return form->CsvImportBitBtn;
        case Cmd::Print:
            return form->PrintBitBtn;
        case Cmd::CsvExport:
            return form->CsvExportBitBtn;
        case Cmd::History:
            return form->HistoryBitBtn;
        case Cmd::Yucho:
            return form->YuchoBitBtn;
        case Cmd::CheckClear:
            return form->CheckClearBitBtn;
        }
        return nullptr;
    }
    // Null stands for a focus on no control of the editor. check() relies on that and then only
    // asks that no widget of the editor's window has the focus.
    QWidget* widgetOf(int place) const
    {
        if (place == kList)
            return form->CustomStrColGrid;
        if (IsEdit(place))
            return fieldOf(place);
        if (IsList(place))
            return listOf(place);
        if (IsBox(place))
            return boxOf(place);
        if (IsButton(place))
            return button(ButtonOf(place));
        return nullptr;
    }

    // The user confirms a composition still open before typing on.
    void confirmComposition()
    {
        // The text is sent to the window before the model finishes its composition, since it is
        // the model that knows the text still open.
        if (IsEdit(m.focus) && !m.field(m.focus).composing.isEmpty()) {
            CommitComposition(m.field(m.focus).composing);
            m.finishComposing();
        }
    }

    // ---- The commands --------------------------------------------------------
    // Runs a command the way `press` presses it (the button clicked, its
    // mnemonic, or Enter or Space on the focused button) and tells the model.
    void command(Cmd c, const Plan& plan, Way way, const std::function<void()>& press)
    {
        // A button that is not available is pressed all the same and the model is left alone, so
        // the next check() shows whether the press had an effect it should not have.
        if (!m.enabled(c)) {
            press();
            return;
        }
        // A click takes the focus to the button, which ends the entry in the field left behind. A
        // mnemonic leaves the focus where it is, so the entry has to be committed by itself. With
        // Way::Keyboard the button already has the focus and nothing is left to do.
        if (way == Way::Click)
            m.focusTo(ButtonPlace(c), true);
        else if (way == Way::Mnemonic)
            m.commitEntry();
        // What was being typed counts first; it may make the command
        // unavailable (a change disables 印刷).
        if (!m.enabled(c)) {
            press();
            m.settleFocus();
            return;
        }
        // Commands without a window of their own are pressed first and then followed in the model.
        // The others get `press` as a parameter, because the press returns only when their dialog
        // has been closed.
        switch (c) {
        case Cmd::First:
            press();
            // The blank row can only be dropped while the model still stands on it, so this comes
            // before the move to the first row.
            if (m.cur == m.last())
                m.dropEmptyLastRow();
            m.moveTo(0);
            m.focusSelected(ufCustomNo);
            break;
        case Cmd::Prior:
            press();
            // No lower limit is tested here; a 前 that was not available has already returned
            // above.
            m.moveTo(m.cur - 1);
            m.focusSelected(ufCustomNo);
            break;
        case Cmd::Next:
            press();
            m.next();
            m.focusSelected(ufCustomNo);
            break;
        case Cmd::Last:
            press();
            m.moveTo(m.last());
            m.focusSelected(ufCustomNo);
            break;
        case Cmd::Regist:
            press();
            regist(plan);
            break;
        case Cmd::Cancel:
            press();
            cancel(plan);
            break;
        case Cmd::Delete:
            press();
            remove(plan);
            break;
        case Cmd::Close:
            // Returns without settling the focus: either the editor was opened anew, with a fresh
            // model state, or it stayed open behind its warning.
            close(press);
            return;
        case Cmd::Sort:
            sort(plan, press);
            break;
        case Cmd::BankList:
            bankList(plan, press);
            break;
        case Cmd::Yucho:
            yucho(plan, press);
            break;
        case Cmd::CsvImport:
            csvImport(plan, press);
            break;
        case Cmd::CsvExport:
            csvExport(plan, press);
            break;
        case Cmd::Print:
            printList(press);
            break;
        case Cmd::History:
            history(press);
            break;
        case Cmd::CheckClear:
            // The mark and its day go; the customer is taken again.
            press();
            m.store(ufCheckDate, "");
            m.store(ufCheckCode, "");
            m.shinki.show(m.shinki.current());
            m.focusSelected(ufCustomNo);
            break;
        }
        m.settleFocus();
    }

    // Fields are committed and the blank last row dropped before the check, so a row begun but
    // left empty is no error. With an error no question is asked: the model goes to the faulty row
    // and field. All this stays done even when the user then says いいえ.
    void regist(const Plan& plan)
    {
        m.commitFields();
        m.dropEmptyLastRow();
        if (const auto error = FirstFieldError(m.rows)) {
            // A row that is already current is only shown again; any other is reached by a move.
            if (error->row == m.cur)
                m.show();
            else
                m.moveTo(error->row);
            m.expect(MessageKind::Error, FieldMessage(error->column, error->kind));
            m.focusSelected(error->column);
            return;
        }
        m.expect(MessageKind::Question, QStringLiteral("請求先マスタデータを登録します。いいですか？"));
        if (plan.answers.empty() || !plan.answers[0])
            return;
        // The question comes before the file is touched, so a blocked file is noticed only after
        // はい. The registered list stays as it was and the changes remain open.
        if (m.fileBlocked) {
            m.expect(MessageKind::Error, QStringLiteral("請求先マスタデータを登録できませんでした\r"), true);
            return;
        }
        // From here on the list equals what is registered, so modified() turns false. Releasing
        // printHeld lets 印刷 follow the model's own rule again after a sort had frozen it.
        m.registered = m.list();
        m.bankChanged = false;
        m.printHeld = false;
        m.focusSelected(ufCustomNo);
    }

    // Nothing is committed first, since whatever was typed is about to be thrown away anyway.
    void cancel(const Plan& plan)
    {
        m.expect(MessageKind::Question, QStringLiteral("入力した請求先マスタデータを全て取消します。いいですか？"));
        if (plan.answers.empty() || !plan.answers[0])
            return;
        // The rows in the window are not touched when the file cannot be read, so the user's
        // changes survive a failed cancel.
        if (m.fileBlocked) {
            m.expect(MessageKind::Error, QStringLiteral("請求先マスタデータを読み込めません\r"), true);
            return;
        }
        m.loadRegistered();
        m.show();
        m.bankChanged = false;
        m.focusSelected(ufCustomNo);
    }

    // Deletes the current customer but keeps the data numbers in column 0 without a gap. The list
    // never becomes empty: a single row is blanked instead of removed.
    void remove(const Plan& plan)
    {
        // The focus goes to the list before the question is asked, so it is there after いいえ too.
        m.focusTo(kList, false);
        m.expect(MessageKind::Question, QStringLiteral("選択している請求先データを削除します。いいですか？"));
        if (plan.answers.empty() || !plan.answers[0])
            return;
        std::vector<Rec>& rows = m.rows;
        if (rows.size() > 1) {
            // Moves the contents of each later row up by one, starting at column 1. From #1 A, #2
            // B, #3 C with A deleted this makes #1 B, #2 C, and the last row is then surplus.
            for (std::size_t i = std::size_t(m.cur); i + 1 < rows.size(); ++i)
                std::copy(rows[i + 1].begin() + 1, rows[i + 1].end(), rows[i].begin() + 1);
            rows.pop_back();
            // Needed when the last row was deleted: with three rows and cur at 2, two rows remain
            // and cur becomes 1. Otherwise cur stays and shows the customer who moved up.
            m.cur = std::min(m.cur, m.last());
        } else {
            rows[0] = NumberedRec(1);
        }
        m.printHeld = false;
        m.show();
    }

    // With changes the editor has to stay open and warn; without them it has to close and is
    // opened again at once, so that the sequence can go on.
    void close(const std::function<void()>& press)
    {
        m.commitEntry();
        press();
        if (m.modified()) {
            Require(form->isVisible(), "the editor closed with changes");
            m.expect(MessageKind::Warning,
                     QStringLiteral("請求先データが変更されています。登録か取消の操作をしてください"));
            return;
        }
        Require(!form->isVisible(), "the editor did not close without changes");
        // Has to come before open(), which starts the model again while these boxes still belong
        // to the window just closed.
        checkMessages("closing");
        // The user opens the editor again from the main window.
        form.reset();
        open();
    }

    // Entries are committed and a blank last row dropped as soon as the dialog is asked for, so
    // this holds even if the user closes it without sorting.
    void sort(const Plan& plan, const std::function<void()>& press)
    {
        m.commitEntry();
        m.commitFields();
        m.dropEmptyLastRow();
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TSortForm*>(w);
            if (!dialog)
                return;
            if (plan.sortOrder != 0) {
                // Top to bottom as in the dialog. Plan order 1 is entry 0 here, and sortOrder - 1
                // is also turned into the Order value below, so this list, the dialog and the enum
                // must keep the same order.
                QRadioButton* const radios[] = {dialog->CustomRadioButton,   dialog->AccountNameRadioButton,
                                                dialog->BankNameRadioButton, dialog->BankCodeRadioButton,
                                                dialog->ShubetsuRadioButton, dialog->GroupRadioButton};
                QRadioButton* r = radios[plan.sortOrder - 1];
                // Clicks close to the left edge, where the round mark is. A radio button reacts
                // only on its mark and text, so a click in the middle of a wide one could miss.
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
                if (plan.sortOrder == 6)
                    for (int g : plan.sortGroups) {
                        QWidget* b = dialog->CheckBoxEx[std::size_t(g - 1)];
                        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
                    }
                QTest::mouseClick(dialog->StartBitBtn, Qt::LeftButton);
            }
            // Clicked in both cases, because 開始 sorts but leaves the dialog open.
            QTest::mouseClick(dialog->StopBitBtn, Qt::LeftButton);
        });
        Require(problem.empty(), "the sort dialog: " + problem);
        if (plan.sortOrder == 0)
            return;
        const Order order = Order(plan.sortOrder - 1);
        // Read before the rows change, since the new order may itself change what the model would
        // answer.
        const bool printBefore = m.printEnabled();
        std::vector<Rec> moved = m.rows;
        // Stable, so customers with equal keys keep the order they had; with a plain sort the
        // model could differ from the window on such rows.
        std::stable_sort(moved.begin(), moved.end(), [&](const Rec& a, const Rec& b) {
            return Collate(SortKey(a, order, plan.sortGroups), SortKey(b, order, plan.sortGroups)) < 0;
        });
        // The data numbers stay in their places.
        for (std::size_t i = 0; i < moved.size(); ++i)
            moved[i][0] = m.rows[i][0];
        // Only the contents moved: #1 B, #2 A becomes #1 A, #2 B. The row number in cur stays as
        // well, so the input area shows whichever customer now stands there.
        m.rows = moved;
        // Sorting leaves 印刷 as it was before, whatever the new order means for the list.
        // Registering, deleting or importing releases it again.
        m.printHeld = true;
        m.printHeldValue = printBefore;
        m.show();
    }

    // Cancelling changes neither the row the list stands on nor the fields. Any other choice moves
    // that row, even when a blank row is then found to choose nothing.
    void bankList(const Plan& plan, const std::function<void()>& press)
    {
        AnswerBankList(*bank, press, plan.bankRow, plan.viaSelect);
        if (plan.bankRow < 0)
            return;
        // With four rows, a list on row 2 and three steps down this is min(5, 3) = 3, the last
        // row.
        m.bankRow = std::min(m.bankRow + plan.bankRow, int(m.bank.size()) - 1);
        const BankRow chosen = m.bank[std::size_t(m.bankRow)];
        // An empty row chooses nothing.
        if (chosen == BankRow{})
            return;
        // In the order of the four texts of a BankRow, since both are read with the same index.
        const int columns[] = {ufBank, ufBankCode, ufShiten, ufShitenCode};
        for (int i = 0; i < 4; ++i) {
            m.field(columns[i]).set(un(chosen[std::size_t(i)]));
            m.storeField(columns[i]);
        }
        // The list took the focus to a window of its own, which is no leave;
        // the field the user was in does not get it back, so it is not left
        // with a changed text either: a chosen bank is nothing to learn.
        if (IsEdit(m.focus))
            m.field(m.focus).remembered = m.field(m.focus).text;
        m.focusTo(ufShubetsu, false);
    }

    // 記号 and 番号 typed into the ゆうちょ dialog: OK fills the bank, its
    // branch, the account type and the account of the current record; a
    // refusal is told, the field at fault focused, and then cancelled; a
    // check digit that disagrees is asked about: はい fills, いいえ goes back
    // to 記号, selected, and is then cancelled; Esc fills nothing.
    void yucho(const Plan& plan, const std::function<void()>& press)
    {
        const YuchoCase& y = YuchoCases()[std::size_t(plan.yucho) % YuchoCases().size()];
        YuchoResult r = YuchoOf(y.kigou, y.bangou);
        std::string branch;
        if (r.ok) {
            // A row only counts if it has the bank code 9900, the wanted branch code and two names
            // that are filled and made of characters allowed for bank text. The first such row
            // wins.
            const auto found = std::find_if(m.bank.begin(), m.bank.end(), [&](const BankRow& e) {
                return e[1] == "9900" && e[3] == r.shitenCode && !e[0].empty() && !e[2].empty() && AllBankText(e[0]) &&
                       AllBankText(e[2]);
            });
            // A missing branch turns a good result into a refusal, so the steps below need no case
            // of their own for it. The branch code in the text is read from the old result before
            // the assignment replaces it.
            if (found == m.bank.end())
                r = {
                    false,
                    QStringLiteral("ゆうちょ銀行の支店ｺｰﾄﾞ%1が銀行ｺｰﾄﾞ表にありません").arg(QString::fromStdString(r.shitenCode)),
                    true,
                    {},
                    {},
                    {}};
            else
                branch = (*found)[2];
        }
        // For 10180, whose check digit disagrees, finished with OK: refused is false and asked is
        // true. With はい the fields are filled; with いいえ, or no answer at all, staysOpen is true
        // and the dialog has to be cancelled by hand. After Esc all of these are false.
        const bool typedOut = y.how != YuchoCase::Escape;
        const bool refused = typedOut && !r.ok;
        const bool asked = typedOut && r.ok && !r.checkDigitAgrees;
        const bool useIt = asked && !plan.answers.empty() && plan.answers[0];
        const bool staysOpen = refused || (asked && !useIt);
        // Set from inside the dialog and raised only after it has closed. giveUp() cancels the
        // dialog first, so that the press can return and the failure is told with no modal window
        // left over.
        std::string wrong;
        const std::string problem = AnswerModal(press, [&](QWidget* w) {
            auto* dialog = qobject_cast<TYuchoForm*>(w);
            if (!dialog)
                return;
            const auto giveUp = [&](const char* what) {
                wrong = what;
                QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
            };
            if (QApplication::focusWidget() != dialog->KigouEdit)
                return giveUp("the dialog opened without 記号 focused");
            TypeKeys(QString::fromLatin1(y.kigou));
            PressKey(Qt::Key_Tab);
            if (QApplication::focusWidget() != dialog->BangouEdit)
                return giveUp("Tab in 記号 did not reach 番号");
            TypeKeys(QString::fromLatin1(y.bangou));
            switch (y.how) {
            case YuchoCase::Enter:
                PressKey(Qt::Key_Return);
                break;
            case YuchoCase::Ok:
                QTest::mouseClick(dialog->OkBitBtn, Qt::LeftButton);
                break;
            case YuchoCase::Escape:
                PressKey(Qt::Key_Escape);
                break;
            }
            if (!staysOpen)
                return;
            // No Cancel is clicked here, since the dialog is no longer the active one.
            if (QApplication::activeModalWidget() != dialog)
                return void(wrong = refused ? "the dialog closed on a refusal" : "the dialog closed on いいえ");
            // いいえ and a refusal about 記号 lead back to 記号; only a refusal about 番号 leads to the
            // second field.
            TEditEx* back = refused && !r.atKigou ? dialog->BangouEdit : dialog->KigouEdit;
            if (QApplication::focusWidget() != back)
                return giveUp(refused ? "a refusal did not focus the field at fault"
                                      : "いいえ did not go back to 記号");
            if (asked && back->selectedText() != QString::fromLatin1(y.kigou))
                return giveUp("いいえ did not select 記号");
            QTest::mouseClick(dialog->CancelBitBtn, Qt::LeftButton);
        });
        Require(problem.empty(), "the ゆうちょ dialog: " + problem);
        Require(wrong.empty(), "the ゆうちょ dialog: " + wrong);
        // At most one of the two boxes is expected, because asked requires a good result and
        // refused a bad one.
        if (refused)
            m.expect(MessageKind::Error, r.refusal);
        if (asked)
            m.expect(MessageKind::Question,
                     QStringLiteral("記号・番号の検査数字が合いません。\r記号か番号の打ち間違いかもしれません。\r"
                                    "このまま使いますか？"));
        if (!typedOut || staysOpen)
            return;
        // The branch name comes from the bank table and the codes from the result. Each text is
        // put into its field and then stored in the row, as if the user had typed it.
        const std::pair<int, std::string> filled[] = {{ufBank, sj(QStringLiteral("ﾕｳﾁﾖ"))},
                                                      {ufBankCode, "9900"},
                                                      {ufShiten, branch},
                                                      {ufShitenCode, r.shitenCode},
                                                      {ufAccount, r.account}};
        for (const auto& [col, text] : filled) {
            m.field(col).set(un(text));
            m.storeField(col);
        }
        // The type is a list, not a field, so it is chosen by its index among the account types
        // and stored on its own.
        m.type.choose(int(AccountTypes().indexOf(un(r.shubetsu))));
        m.storeType();
        m.focusSelected(ufSeikyuu);
    }

    // The chooser of the CSV commands, answered with a name typed and Enter,
    // or cancelled.
    static std::function<void(QWidget*)> ChooseCsv(const std::string& path, bool cancel)
    {
        // Path and choice are copied into the function, because it runs later, when the dialog
        // appears, and the caller's arguments may be gone by then.
        return [path, cancel](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            if (cancel) {
                PressKey(Qt::Key_Escape);
                return;
            }
            // This is the name Qt gives the file name field of its own dialog; a native chooser
            // has no such child and could not be answered this way.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setFocus(Qt::TabFocusReason);
            TypeKeys(QString::fromStdString(path));
            // The chooser may offer completions of what was typed in a list
            // of its own; the user closes it and confirms the name.
            for (int i = 0; i < 3 && dialog->isVisible(); ++i) {
                // An open completion list would take the Enter itself. The loop ends when the
                // chooser has closed, and after three tries at the latest, so a chooser that
                // refuses the name cannot hang the check.
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::keyClick(popup, Qt::Key_Escape);
                name->setFocus(Qt::TabFocusReason);
                PressKey(Qt::Key_Return);
                QCoreApplication::processEvents();
            }
        };
    }

    // Writes a file for the planned case, answers the windows and then repeats the import in the
    // model. After a cancel, a faulty file or an empty one the list stays as it was, apart from
    // the entry committed at the start.
    void csvImport(const Plan& plan, const std::function<void()>& press)
    {
        m.commitEntry();
        m.commitFields();
        const int kind = plan.csv % CsvCases;
        // The counter goes up once per customer, not once per file: the first import makes CSV10,
        // CSV21 and CSV32 and names its file import3.csv, the next starts at CSV40. So customer
        // numbers do not repeat between imports.
        std::vector<Rec> incoming;
        for (int i = 0; i < 3; ++i)
            incoming.push_back(Customer(90 + i, "CSV" + std::to_string(++csvFiles_ * 10 + i)));
        // A letter in the account number of one customer makes exactly one error, the count the
        // heading is compared with below.
        if (kind == CsvProblem)
            incoming[1][ufAccount] = "12A4567";
        const std::string path = dir.path("import" + std::to_string(csvFiles_) + ".csv");
        // The row number passed in counts from 1. The fields are views into `incoming`, which
        // therefore must not change until the text has been made.
        const std::string text =
            CustomerCsvText(incoming.size(), [&](std::size_t row, std::vector<std::string_view>& f) {
                f.assign(incoming[row - 1].begin(), incoming[row - 1].end());
            });
        WriteBytes(path, kind == CsvEmpty ? std::string() : EncodeCsv(text, CsvEncoding::ShiftJis));
        // The windows are answered in the order they open: first the chooser, then, for the faulty
        // file, the list of errors.
        std::vector<std::function<void(QWidget*)>> windows{ChooseCsv(path, kind == CsvCancel)};
        QString heading;
        if (kind == CsvProblem)
            windows.push_back([&heading](QWidget* w) {
                if (auto* label = w->findChild<QLabel*>(QStringLiteral("MessageListHeading")))
                    heading = label->text();
                if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("MessageListOkButton")))
                    QTest::mouseClick(ok, Qt::LeftButton);
            });
        const std::string problem = AnswerModals(press, windows);
        Require(problem.empty(), "the CSV import: " + problem);
        if (kind == CsvCancel)
            return;
        if (kind == CsvProblem) {
            const QString expected = QStringLiteral("CSVファイルに誤りが1件あるため、取り込みませんでした。");
            Require(heading == expected, "the CSV import listed its errors under '" + Utf8(heading) + "'");
            return;
        }
        if (kind == CsvEmpty) {
            // An empty file is no customer list.
            m.expect(MessageKind::Error,
                     QStringLiteral("CSVファイルを取り込めませんでした\r"
                                    "CSVファイルが空です。1行目に項目名、2行目から請求先を置いてください。"));
            return;
        }
        const std::vector<Rec> before = m.list();
        const std::size_t customers = before.size();
        // With no customers in the list there is nothing to append to or to lose, so neither
        // question is asked.
        bool replace = customers == 0;
        if (customers > 0) {
            m.expect(MessageKind::Question,
                     QStringLiteral("CSVファイルの請求先%1件を、一覧の%2件の後に追加します。いいですか？\r"
                                    "「いいえ」を選ぶと、一覧を置き換えるかをお尋ねします。")
                         .arg(incoming.size())
                         .arg(customers));
            // The answers true append; false, true replace; false, false or a missing second
            // answer leave the list alone.
            if (plan.answers.empty() || !plan.answers[0]) {
                m.expect(
                    MessageKind::Question,
                    QStringLiteral("一覧の請求先%1件を全て消して、CSVファイルの請求先%2件に置き換えます。いいですか？")
                        .arg(customers)
                        .arg(incoming.size()));
                if (plan.answers.size() < 2 || !plan.answers[1])
                    return;
                replace = true;
            }
        }
        m.expect(MessageKind::Information, QStringLiteral("CSVファイルから請求先%1件を取り込みました。\r"
                                                          "登録ボタンを押すと、請求先マスタに書き込まれます。")
                                               .arg(incoming.size()));
        // Appending starts from the list without a blank last row, so the new customers follow the
        // last real one directly.
        std::vector<Rec> rows = replace ? std::vector<Rec>() : before;
        for (Rec r : incoming) {
            // Numbers go on from the rows already there: after five customers the new ones become
            // #6, #7 and #8, after a replacement #1, #2 and #3.
            r[0] = "#" + std::to_string(rows.size() + 1);
            // The file holds his state but for the new-customer mark: taken
            // from a file, he is registered new.
            r[ufShinki] = "1";
            rows.push_back(r);
        }
        m.rows = rows;
        // The first imported customer becomes current. After five kept customers that is index 5,
        // the row #6.
        m.cur = replace ? 0 : int(customers);
        m.printHeld = false;
        m.show();
    }

    void csvExport(const Plan& plan, const std::function<void()>& press)
    {
        m.commitEntry();
        m.commitFields();
        const bool cancel = plan.csv % CsvCases == CsvCancel;
        // The counter is shared with the import and goes up for each file, so the test below for a
        // file after a cancel cannot find one from an earlier export.
        const std::string path = dir.path("export" + std::to_string(++csvFiles_) + ".csv");
        const std::string problem = AnswerModal(press, ChooseCsv(path, cancel));
        Require(problem.empty(), "the CSV export: " + problem);
        if (cancel) {
            Require(!QFile::exists(QString::fromStdString(path)), "a cancelled CSV export wrote a file");
            return;
        }
        const std::vector<Rec> list = m.list();
        m.expect(MessageKind::Information, QStringLiteral("請求先%1件をCSVファイルに書き出しました").arg(list.size()));
        // The file holds a row of titles and then the list the user sees.
        // The file holds a row of titles and then the list the user sees:
        // the twenty fields, then the state without the new-customer mark.
        const std::vector<CsvRecord> back = ReadCsv(ReadBytes(path), CsvEncoding::ShiftJis);
        // One record more than customers, for the titles. This is tested before the loop, which
        // reads record i + 1 and would otherwise run past the end of a short file.
        bool same = back.size() == list.size() + 1;
        for (std::size_t i = 0; same && i < list.size(); ++i) {
            // The leading fields are taken in their own order, then the seven state fields in the
            // order of the file's columns. ufShinki is missing on purpose, since the file does not
            // carry it.
            std::vector<std::string> row(list[i].begin(), list[i].begin() + kPlainCustomerFields);
            for (int f : {int(ufStop), int(ufStopNote), int(ufMonths), int(ufCheckCode), int(ufCheckDate), int(ufCarry),
                          int(ufCarryDate)})
                row.push_back(list[i][std::size_t(f)]);
            same = back[i + 1].fields == row;
        }
        Require(same, "the CSV file written does not hold the list");
    }

    // The print command shows the list it was given in a preview; the user
    // closes it.
    void print(QWidget* parent, const TStrColGrid& list)
    {
        // Called by the editor while the press of 印刷 is still running. It copies the cells at
        // once, without the title row, so that printList() can compare them after the preview has
        // closed.
        std::vector<Rec> rows;
        for (int r = list.FixedRows(); r < list.RowCount(); ++r) {
            Rec x;
            for (int c = 0; c < kColumns; ++c)
                x[std::size_t(c)] = list.Cell(c, r);
            rows.push_back(x);
        }
        printed_ = rows;
        // A plain dialog plays the preview. exec() keeps the press waiting until printList()
        // rejects it, just as a real modal window would.
        QDialog preview(parent);
        preview.setObjectName(QStringLiteral("PreviewStub"));
        preview.exec();
    }
    void printList(const std::function<void()>& press)
    {
        // Forgets an earlier print; otherwise a press that printed nothing would pass with the old
        // list.
        printed_.reset();
        const std::string problem = AnswerModal(press, [](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        Require(problem.empty(), "the print preview: " + problem);
        Require(printed_.has_value(), "印刷 printed nothing");
        std::vector<Rec> shown = *printed_;
        // The grid may end in a blank row for the next customer, which m.list() leaves out.
        if (!shown.empty() && Empty(shown.back()))
            shown.pop_back();
        Require(shown == m.list(), "印刷 printed another list than the one shown");
    }

    void history(const std::function<void()>& press)
    {
        // Opening the history commits what was typed but, unlike sorting, does not drop a blank
        // last row.
        m.commitEntry();
        m.commitFields();
        const std::string problem = AnswerModal(press, [](QWidget* w) {
            // The window is recognised by its close button alone; if that is missing nothing is
            // clicked.
            if (auto* b = w->findChild<TColorBitBtn*>(QStringLiteral("CloseBitBtn")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        Require(problem.empty(), "the history window: " + problem);
    }

    // ---- Custom.dat made unwritable, and given back --------------------------
    void blockFile()
    {
        // A directory of the same name takes the place of the file, so neither reading nor writing
        // it as a file can work. The contents are not lost: the model still has them as the
        // registered list.
        QFile::remove(QString::fromStdString(dir.data("Custom")));
        QDir().mkdir(QString::fromStdString(dir.data("Custom")));
        m.fileBlocked = true;
    }
    void unblockFile()
    {
        QDir().rmdir(QString::fromStdString(dir.data("Custom")));
        // Written from the model. Registering does not change that list while the file is blocked,
        // so these are the contents from before the block.
        WriteBytes(dir.data("Custom"), RecordsBytes(m.registered));
        m.fileBlocked = false;
    }

    // ---- The invariants ------------------------------------------------------
    void checkMessages(const std::string& after) const
    {
        // An empty text means that the boxes shown are the ones expected.
        if (const std::string problem = BoxesProblem(messages.shown(), m.expected); !problem.empty())
            Require(false, "after " + after + ": " + problem);
    }

    // Changes nothing in the model, so it can be called after any action. The coarse facts come
    // first: window, boxes and row count before cells, fields, buttons and files.
    void check(const std::string& after) const
    {
        // The user looks once the window has handled what the action caused.
        QCoreApplication::processEvents();
        // Timing starts in begin(), so before the first action the clock is not valid and nothing
        // is printed. A slow action is only reported, not failed.
        if (std::getenv("KELBRIN_CHECK_VERBOSE") && clock_.isValid() && clock_.elapsed() > 500)
            std::cerr << "SLOW " << clock_.elapsed() << " ms: " << after << "\n";
        const auto fail = [&](const std::string& what) { Require(false, "after " + after + ": " + what); };
        if (!form->isVisible())
            fail("the editor is not open");
        if (!messages.Unanswered().empty())
            fail("a question nobody meant to answer: " + messages.Unanswered());
        checkMessages(after);
        // begin() clears neither count, so both run on from one action to the next.
        if (beeps.count() != m.beeps())
            fail(std::to_string(beeps.count()) + " beeps, the user heard " + std::to_string(m.beeps()));
        const TStrColGrid& g = grid();
        // Has to hold before the cells are compared, because the loop below goes by the rows of
        // the model.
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
        // The input area shows the current row, each field as the user left it.
        const Rec& shown = m.row();
        if (form->DataNoLabel->text() != un(shown[0]))
            fail("the input area shows data number " + Utf8(form->DataNoLabel->text()) + " on row " +
                 std::to_string(m.cur + 1));
        for (int c : EditColumns()) {
            const TEditEx* e = fieldOf(c);
            if (const std::string field = FieldProblem("the field " + Utf8(e->objectName()), e, m.field(c));
                !field.empty())
                fail(field);
        }
        if (form->ShubetsuComboBox->currentIndex() != m.type.index)
            fail("the account type shows '" + Utf8(form->ShubetsuComboBox->currentText()) + "', the user chose '" +
                 Utf8(m.type.current()) + "'");
        // Any text in the group's column means membership, not only "1".
        for (int n = 0; n < kGroupCount; ++n)
            if (form->CheckBoxEx[std::size_t(n)]->isChecked() != !shown[std::size_t(ufGroup1 + n)].empty())
                fail("group box #" + std::to_string(n + 1) + " does not show the row's membership");
        // The state's group shows the row's state.
        if (form->ShinkiComboBox->currentIndex() != m.shinki.index)
            fail("新規区分 shows '" + Utf8(form->ShinkiComboBox->currentText()) + "', the user expects '" +
                 Utf8(m.shinki.current()) + "'");
        if (form->StopCheckBox->isChecked() != (shown[ufStop] == "1"))
            fail("停止 does not show the row's stop");
        if (form->CheckLabel->text() != CheckText(shown))
            fail("the check mark shows '" + Utf8(form->CheckLabel->text()) + "', the user expects '" +
                 Utf8(CheckText(shown)) + "'");
        if (form->CheckClearBitBtn->isEnabled() != m.enabled(Cmd::CheckClear))
            fail("確認済 is " + std::string(form->CheckClearBitBtn->isEnabled() ? "enabled" : "disabled"));
        // The focus is where the user's actions put it.
        QWidget* focus = QApplication::focusWidget();
        QWidget* meant = widgetOf(m.focus);
        // The focus may also sit on a child of the expected widget, as with a control built from
        // several parts. When no widget is expected, a focus in another window is accepted and
        // only one inside the editor fails.
        if (meant ? !(focus == meant || (focus && meant->isAncestorOf(focus))) : focus && focus->window() == form.get())
            fail("the focus is on " +
                 (focus ? std::string(focus->metaObject()->className()) + " " + Utf8(focus->objectName())
                        : std::string("nothing")) +
                 ", the user expects it on " + (meant ? Utf8(meant->objectName()) : std::string("nothing")));
        // Changed exactly when the list differs from what is registered.
        if (form->Modified() != m.modified())
            fail(std::string("Modified is ") + (form->Modified() ? "true" : "false"));
        // Both buttons depend on the same state: there is something to register exactly when there
        // is something to cancel.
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
        if (!m.fileBlocked && ReadBytes(dir.data("Custom")) != RecordsBytes(m.registered))
            fail("Custom.dat does not hold what was registered");
        // The bank code table holds what it was given and what it learnt.
        const TStrColGrid& table = bank->BankCodeStrColGrid->model();
        std::vector<BankRow> held;
        // Starts after the title rows and takes the four texts in the order of a BankRow, so the
        // whole table can be compared at once.
        for (int r = table.FixedRows(); r < table.RowCount(); ++r)
            held.push_back({table.Cell(0, r), table.Cell(1, r), table.Cell(2, r), table.Cell(3, r)});
        if (held != m.bank)
            fail("the bank code table holds " + std::to_string(held.size()) + " rows, not the " +
                 std::to_string(m.bank.size()) + " it was given and learnt" +
                 (held.size() > m.bank.size() ? "; its last: " + Utf8(un(held.back()[0])) + " " + held.back()[1] + " " +
                                                    Utf8(un(held.back()[2])) + " " + held.back()[3]
                                              : std::string()));
        // The model counts the row from 0 below the titles; bankList() moves it and it is kept
        // between two openings of the list.
        if (table.Row() - table.FixedRows() != m.bankRow)
            fail("the bank list stands on row " + std::to_string(table.Row()) + ", the user left it on " +
                 std::to_string(m.bankRow + 1));
        // Every control in view, none over another.
        if (const std::string layout = LayoutProblems(form.get()); !layout.empty())
            fail("the layout at " + std::to_string(form->width()) + "x" + std::to_string(form->height()) + ":" +
                 layout);
    }

    // The end of the program: the bank code table is written.
    void endProgram()
    {
        // The editor goes first, since it still points to the bank list, and the list then writes
        // its table. No further action or check() may follow, as there is no editor any more.
        form.reset();
        bank->FormDestroy();
        // A table that learnt nothing is not written again.
        const std::string expected = m.bank == startBank_ ? startBankBytes_ : BankTableBytes(m.bank);
        Require(ReadBytes(dir.data("BankCode")) == expected, "BankCode.dat does not hold the table the user made");
    }

    // Members are made in this order and destroyed in reverse, so the screen and the program
    // directory are in place before any form and outlast them all.
    ScreenOverride screen;
    ProgramDir dir;
    CheckerMessages messages;
    BeepCounter beeps;
    GroupTable groups;
    // Declared before the editor that points to it, so it also lives longer. It stays when the
    // editor is closed and opened again, and with it what it has learnt.
    std::unique_ptr<TBankCodeForm> bank;
    std::unique_ptr<TCustomForm> form;
    CustomerModel m;
    int designHeight_ = 0;

private:
    // Counts for the imports and exports together and never goes back, which keeps file names and
    // imported customer numbers apart.
    int csvFiles_ = 0;
    QElapsedTimer clock_;
    std::vector<BankRow> startBank_;
    std::string startBankBytes_;
    // Empty until print() has run, which lets printList() tell an empty list printed from no print
    // at all.
    std::optional<std::vector<Rec>> printed_;
    int savedDoubleClick_ = QApplication::doubleClickInterval();
    int savedKeyboardInterval_ = QApplication::keyboardInputInterval();
};

} // namespace kelbrin::testing::customer
