#include "masters/customform.h"

#include "controls/buttons.h"
#include "controls/csvfiledialog.h"
#include "controls/editex.h"
#include "controls/messagelistdialog.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/accounttypes.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/sjis.h"
#include "masters/files/companycheck.h"
#include "masters/files/customercheck.h"
#include "masters/files/customerfacts.h"
#include "masters/files/customercsv.h"
#include "masters/bankcodesource.h"
#include "masters/historyform.h"
#include "masters/sortform.h"
#include "masters/yuchoform.h"
#include "platform/busycursor.h"
#include "platform/messages.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>

namespace kelbrin {

namespace {

constexpr int kColumns = CustomerRecord::kFieldCount;

// "#1  name1" CR ... "#10 name10": every group with its name.
QString GroupHint(const GroupTable& groups)
{
    QStringList lines;
    for (int n = 1; n <= kGroupCount; ++n)
        lines << QStringLiteral("#%1%2%3")
                     .arg(n)
                     .arg(n < 10 ? QStringLiteral("  ") : QStringLiteral(" "))
                     .arg(sjis::toUnicode(groups[std::size_t(n - 1)]));
    return lines.join(QLatin1Char('\r'));
}

std::string dataNumber(int row) { return "#" + std::to_string(row); }

} // namespace

// The input area shows the list's current row, whatever moved it or removed
// rows around it: a click, a key, a button, the grid's own removal of the
// empty entry row, a sort, a load.
class TCustomForm::RowWatch : public TStrColGridObserver {
public:
    explicit RowWatch(TCustomForm& form) : form_(form) { }
    void currentCellChanged(int, int oldRow) override
    {
        if (form_.CurrentRow() != oldRow)
            form_.ShowCurrentRow();
    }
    void rowsInserted(int, int) override { form_.ShowCurrentRow(); }
    // The grid may tell of a removal before it moves the current row off
    // the removed one; the move's own event follows then.
    void rowsRemoved(int, int) override
    {
        if (form_.CurrentRow() < form_.Grid().RowCount())
            form_.ShowCurrentRow();
    }
    void structureChanged() override { form_.ShowCurrentRow(); }

private:
    TCustomForm& form_;
};

namespace {

// A count as the messages show it: "1,234".
QString Count(std::size_t n) { return QString::fromStdString(FormatThousands(std::int64_t(n))); }

} // namespace

TCustomForm::TCustomForm(BankCodeSource* bankCodes, const GroupTable& groups, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      bank_(bankCodes), groups_(groups)
{
    setObjectName(QStringLiteral("CustomForm"));
    setWindowTitle(QStringLiteral("請求先マスタ登録"));
    setDesignClientSize(660, 706);

    NewTitleLabel(this, QStringLiteral("★ 請求先の情報を登録します"), 8, 8, 644, 30);

    CustomStrColGrid =
        NewRecordList(this, "CustomStrColGrid", kColumns, 2,
                      {QStringLiteral("ﾃﾞｰﾀ番号"), QStringLiteral("顧客番号"), QStringLiteral("預金者名"),
                       QStringLiteral("預金種目"), QStringLiteral("口座番号"), QStringLiteral("ご請求額")},
                      {}, [this](int row) { CustomStrColGridSelectCell(row); });
    TStrColGrid& g = CustomStrColGrid->model();
    g.SetCell(0, 1, dataNumber(1));
    g.SetDefaultColCount(6);
    g.SetDefaultRowCount(11);
    g.AutoNewRow = true;
    std::vector<int> widths{70, 106, 157, 90, 76, 97};
    widths.resize(kColumns, 0);
    CustomStrColGrid->setColWidths(widths);
    // The vertical bar is always there, disabled while every row fits.
    CustomStrColGrid->setScrollBars(ssVertical);
    CustomStrColGrid->setTag(-1);
    CustomStrColGrid->setAutoAspect(asScroll);
    place(CustomStrColGrid, 8, 46, 644, 254);
    g.OnNewRow = [this](TStrColGrid&, int row) { CustomStrColGridNewRow(row); };

    BuildInputArea();
    BuildFactsArea();
    BuildButtons();

    StatusPanel = NewStatusPanel(this, QStringLiteral("変更したら、登録ボタンを押してください"), 0, 680, 660, 26);

    rowWatch_ = std::make_unique<RowWatch>(*this);
    g.AddObserver(rowWatch_.get());
    FormCreate(groups);
}

TCustomForm::~TCustomForm()
{
    // The field being typed in is left while the editor still stands: what
    // is composed there is committed and its change handled here, not by a
    // window half destroyed.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    Grid().RemoveObserver(rowWatch_.get());
}

TStrColGrid& TCustomForm::Grid() const { return CustomStrColGrid->model(); }

TEditEx* TCustomForm::addEdit(const char* name, int column, int maxBytes, const QString& hint)
{
    TEditEx* e = NewInputEdit(DataPanel, name, maxBytes, hint);
    connect(e, &QLineEdit::textChanged, this, [this, column](const QString& text) { InputEditChange(column, text); });
    e->OnReturn = [this](QObject*) { InputEditReturn(); };
    return e;
}

void TCustomForm::BuildInputArea()
{
    DataPanel = NewInputPanel(this, 8, 308, 644, 212);
    auto label = [this](const QString& text, int x, int y, int w) { return PlaceCaption(DataPanel, text, x, y, w); };
    DataNoLabel = PlaceDataNumber(DataPanel, 60);

    label(QStringLiteral("顧客番号"), 8, 40, 92);
    CustomNoEdit = addEdit("CustomNoEdit", ufCustomNo, 20, QString());
    CustomNoEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Upper-case letters and digits: what is typed comes in that way.
    CustomNoEdit->setBankCharacters(true);
    place(CustomNoEdit, 100, 38, 170, 26);
    label(QStringLiteral("預金者名"), 290, 40, 70);
    AccountNameEdit = addEdit("AccountNameEdit", ufAccountName, 30, QString());
    place(AccountNameEdit, 360, 38, 270, 26);

    const PlacedBankFields bank = PlaceBankFields(
        DataPanel, 70, {ufBank, ufBankCode, ufShiten, ufShitenCode},
        [this](const char* name, int column, int maxBytes, const QString& hint) {
            return addEdit(name, column, maxBytes, hint);
        },
        416, 68, [this] { BankEditDataChange(); }, [this] { BankCodeBitBtnClick(); });
    BankEdit = bank.fields.Bank;
    BankCodeEdit = bank.fields.BankCode;
    ShitenEdit = bank.fields.Shiten;
    ShitenCodeEdit = bank.fields.ShitenCode;
    BankCodeBitBtn = bank.list;
    YuchoBitBtn = new TColorBitBtn(QStringLiteral("ゆうちょ(&J)…"), DataPanel);
    YuchoBitBtn->setObjectName(QStringLiteral("YuchoBitBtn"));
    YuchoBitBtn->setToolTip(QStringLiteral("ゆうちょ銀行の記号・番号から銀行・支店・預金種目・口座番号を入れます"));
    YuchoBitBtn->setFocusPolicy(Qt::ClickFocus);
    place(YuchoBitBtn, 522, 68, 110, 30);
    ConnectCommand(YuchoBitBtn, [this] { YuchoBitBtnClick(); });

    label(QStringLiteral("預金種目"), 8, 136, 92);
    ShubetsuComboBox = new TComboBoxEx(DataPanel);
    ShubetsuComboBox->setObjectName(QStringLiteral("ShubetsuComboBox"));
    ShubetsuComboBox->addItems(AccountTypeNames(AccountOwner::Customer));
    ShubetsuComboBox->setCurrentIndex(-1);
    place(ShubetsuComboBox, 100, 134, 110, 26);
    connect(ShubetsuComboBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { InputEditChange(ufShubetsu, text); });
    ShubetsuComboBox->OnDataChange = [this](QObject*) { InputEditDataChange(); };
    ShubetsuComboBox->OnReturn = [this](QObject*) { InputEditReturn(); };
    label(QStringLiteral("口座番号"), 222, 136, 70);
    AccountEdit = addEdit("AccountEdit", ufAccount, 7, QStringLiteral("数字７桁"));
    AccountEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    place(AccountEdit, 292, 134, 80, 26);
    label(QStringLiteral("ご請求金額"), 388, 136, 84);
    SeikyuuEdit = addEdit("SeikyuuEdit", ufSeikyuu, 10, QString());
    SeikyuuEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    SeikyuuEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SeikyuuEdit->OnReturn = [this](QObject*) { NextBitBtnReturn(); };
    place(SeikyuuEdit, 472, 134, 130, 26);
    label(QStringLiteral("円"), 606, 136, 24);

    auto* box = new QGroupBox(QStringLiteral("所属ｸﾞﾙｰﾌﾟ"), DataPanel);
    box->setObjectName(QStringLiteral("GroupGroupBox"));
    place(box, 8, 166, 628, 40);
    for (int n = 1; n <= kGroupCount; ++n) {
        auto* b = new TCheckBoxEx(QStringLiteral("#%1").arg(n), box);
        b->setObjectName(QStringLiteral("CheckBoxEx%1").arg(n));
        b->setFocusPolicy(Qt::ClickFocus); // not a tab stop
        const int column = ufGroup1 + n - 1;
        connect(b, &QAbstractButton::clicked, this, [this, column] { CheckBoxExClick(column); });
        // Enter on a box toggles it.
        b->OnReturn = [b](QObject*) { b->click(); };
        place(b, 10 + (n - 1) * 61, 16, 58, 20);
        CheckBoxEx[std::size_t(n - 1)] = b;
    }

    // The name takes kana and comes in as bank characters, as the bank's do.
    AccountNameEdit->setKanaKey(true);
    AccountNameEdit->setBankCharacters(true);
    for (TEditEx* e : {CustomNoEdit, AccountNameEdit, AccountEdit, SeikyuuEdit})
        e->OnDataChange = [this](QObject*) { InputEditDataChange(); };
}

void TCustomForm::BuildFactsArea()
{
    FactsGroupBox = new QGroupBox(QStringLiteral("請求の状態"), this);
    FactsGroupBox->setObjectName(QStringLiteral("FactsGroupBox"));
    place(FactsGroupBox, 8, 524, 644, 82);
    auto label = [this](const QString& text, int x, int y, int w) {
        return PlaceCaption(FactsGroupBox, text, x, y, w);
    };

    label(QStringLiteral("新規区分"), 8, 22, 70);
    ShinkiComboBox = new TComboBoxEx(FactsGroupBox);
    ShinkiComboBox->setObjectName(QStringLiteral("ShinkiComboBox"));
    ShinkiComboBox->setToolTip(
        QStringLiteral("口座振替の依頼データで、初回の引落（新規）か口座の変更（変更）かを銀行に知らせます"));
    ShinkiComboBox->addItems(ShinkiItems());
    place(ShinkiComboBox, 78, 20, 84, 26);
    connect(ShinkiComboBox, &QComboBox::currentIndexChanged, this, [this](int index) { ShinkiComboBoxChange(index); });
    ShinkiComboBox->OnDataChange = [this](QObject*) { InputEditDataChange(); };
    ShinkiComboBox->OnReturn = [this](QObject*) { InputEditReturn(); };

    StopCheckBox = new TCheckBoxEx(QStringLiteral("停止"), FactsGroupBox);
    StopCheckBox->setObjectName(QStringLiteral("StopCheckBox"));
    StopCheckBox->setToolTip(QStringLiteral("停止した請求先は抽出しません"));
    connect(StopCheckBox, &QAbstractButton::clicked, this, [this] { StopCheckBoxClick(); });
    StopCheckBox->OnReturn = [this](QObject*) { StopCheckBox->click(); };
    place(StopCheckBox, 178, 22, 58, 22);
    label(QStringLiteral("停止メモ"), 240, 22, 70);
    StopNoteEdit = NewInputEdit(FactsGroupBox, "StopNoteEdit", kStopNoteBytes, QString());
    connect(StopNoteEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { InputEditChange(ufStopNote, text); });
    StopNoteEdit->OnReturn = [this](QObject*) { InputEditReturn(); };
    StopNoteEdit->OnDataChange = [this](QObject*) { InputEditDataChange(); };
    place(StopNoteEdit, 310, 20, 320, 26);

    label(QStringLiteral("請求月"), 8, 54, 70);
    MonthsEdit = NewInputEdit(FactsGroupBox, "MonthsEdit", kMonthsBytes,
                              QStringLiteral("請求する月を「,」で区切って（例: 1,4,7,10）。空欄は毎月"));
    MonthsEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    MonthsEdit->setBankCharacters(true);
    connect(MonthsEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { InputEditChange(ufMonths, text); });
    MonthsEdit->OnReturn = [this](QObject*) { InputEditReturn(); };
    MonthsEdit->OnDataChange = [this](QObject*) { InputEditDataChange(); };
    place(MonthsEdit, 78, 52, 104, 26);
    label(QStringLiteral("前月繰越"), 192, 54, 64);
    CarryEdit = NewInputEdit(FactsGroupBox, "CarryEdit", 10, QStringLiteral("資金不足で次回の請求に加える金額"));
    CarryEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    CarryEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(CarryEdit, &QLineEdit::textChanged, this, [this](const QString& text) { InputEditChange(ufCarry, text); });
    CarryEdit->OnReturn = [this](QObject*) { InputEditReturn(); };
    CarryEdit->OnDataChange = [this](QObject*) { InputEditDataChange(); };
    place(CarryEdit, 256, 52, 86, 26);
    label(QStringLiteral("円"), 344, 54, 18);
    CheckLabel = new TLabelEx(FactsGroupBox);
    CheckLabel->setObjectName(QStringLiteral("CheckLabel"));
    CheckLabel->setAutoSize(false);
    CheckLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CheckLabel->setFontColor(Qt::red);
    place(CheckLabel, 364, 54, 186, 22);
    CheckClearBitBtn = NewColorBitBtn(FactsGroupBox, "CheckClearBitBtn", QStringLiteral("確認済(&K)"),
                                      QStringLiteral("要確認の印を外します（次の抽出から請求します）"));
    place(CheckClearBitBtn, 552, 50, 84, 28);
    ConnectCommand(CheckClearBitBtn, [this] { CheckClearBitBtnClick(); });
}

void TCustomForm::BuildButtons()
{
    auto button = [this](TColorBitBtn*& b, const char* name, const QString& caption, const QString& hint, int x, int y,
                         int w) {
        b = NewColorBitBtn(this, name, caption, hint);
        place(b, x, y, w, 32);
    };
    PlaceNavigationButtons(this, 8, 612, 70, 72);
    button(SortBitBtn, "SortBitBtn", QStringLiteral("並替(&T)…"), QStringLiteral("請求先マスタを並替えします"), 460,
           612, 94);
    button(PrintBitBtn, "PrintBitBtn", QStringLiteral("印刷(&P)…"), QStringLiteral("請求先マスタを印刷します"), 558,
           612, 94);
    button(RegistBitBtn, "RegistBitBtn", QStringLiteral("登録(&R)"),
           QStringLiteral("変更した請求先マスタを一括して更新します"), 8, 646, 90);
    button(CancelBitBtn, "CancelBitBtn", QStringLiteral("取消(&C)"), QStringLiteral("登録以降の入力を取消します"), 100,
           646, 90);
    button(DeleteBitBtn, "DeleteBitBtn", QStringLiteral("削除(&D)"),
           QStringLiteral("選択している請求先データを削除します"), 192, 646, 90);
    button(CsvImportBitBtn, "CsvImportBitBtn", QStringLiteral("CSV取込(&I)…"),
           QStringLiteral("CSVファイルから請求先を取り込みます"), 362, 646, 94);
    button(CsvExportBitBtn, "CsvExportBitBtn", QStringLiteral("CSV出力(&O)…"),
           QStringLiteral("請求先の一覧をCSVファイルに書き出します"), 460, 646, 94);
    button(CloseBitBtn, "CloseBitBtn", QStringLiteral("入力終了(&E)"), QString(), 558, 646, 94);
    button(HistoryBitBtn, "HistoryBitBtn", QStringLiteral("履歴(&Y)…"),
           QStringLiteral("この請求先の振替結果の履歴を表示します"), 362, 612, 94);
    ConnectCommand(HistoryBitBtn, [this] { HistoryBitBtnClick(); });
    ConnectCommand(SortBitBtn, [this] { SortBitBtnClick(); });
    ConnectCommand(PrintBitBtn, [this] { PrintBitBtnClick(); });
    ConnectCommand(RegistBitBtn, [this] { RegistBitBtnClick(); });
    ConnectCommand(CancelBitBtn, [this] { CancelBitBtnClick(); });
    ConnectCommand(DeleteBitBtn, [this] { DeleteBitBtnClick(); });
    ConnectCommand(CloseBitBtn, [this] { CloseBitBtnClick(); });
    ConnectCommand(CsvImportBitBtn, [this] { CsvImportBitBtnClick(); });
    ConnectCommand(CsvExportBitBtn, [this] { CsvExportBitBtnClick(); });

    // The controls that take the focus by a click only stand at their place
    // in the window, so that Tab goes on from them to the next field: the
    // list before the fields, 一覧 and ゆうちょ after the bank code, the group
    // boxes after the amount.
    SetTabChain({CustomStrColGrid, CustomNoEdit,  AccountNameEdit, BankEdit,         BankCodeEdit,   BankCodeBitBtn,
                 YuchoBitBtn,      ShitenEdit,    ShitenCodeEdit,  ShubetsuComboBox, AccountEdit,    SeikyuuEdit,
                 CheckBoxEx[0],    CheckBoxEx[1], CheckBoxEx[2],   CheckBoxEx[3],    CheckBoxEx[4],  CheckBoxEx[5],
                 CheckBoxEx[6],    CheckBoxEx[7], CheckBoxEx[8],   CheckBoxEx[9],    ShinkiComboBox, StopCheckBox,
                 StopNoteEdit,     MonthsEdit,    CarryEdit,       CheckClearBitBtn, RegistBitBtn,   CancelBitBtn,
                 DeleteBitBtn,     CloseBitBtn,   FirstBitBtn,     PriorBitBtn,      NextBitBtn,     LastBitBtn,
                 SortBitBtn,       PrintBitBtn,   CsvImportBitBtn, CsvExportBitBtn,  HistoryBitBtn});
}

void TCustomForm::FormCreate(const GroupTable& groups)
{
    ScaleToScreen();
    setMaxWidth(width());
    // Taller, yes: the list takes the height, the input area and the buttons
    // keep their place at the bottom.
    setVerticalStretch(CustomStrColGrid);

    TStrColGrid& g = Grid();
    // A row holding nothing but its facts is no customer (the entry row).
    g.SetEmptyTestColumns(kPlainCustomerFields);
    g.SetCellAlignment(ufShubetsu, 0, taCenter);
    g.SetCellAlignment(ufAccount, 0, taCenter);
    g.SetCellAlignment(ufSeikyuu, 0, taRightJustify);
    g.SetCellFormat(ufSeikyuu, 0, 1);

    const QString hint = GroupHint(groups);
    for (TCheckBoxEx* b : CheckBoxEx)
        b->setToolTip(Messages::displayText(hint)); // ten lines: the CRs break them

    // A missing Custom.dat is created empty. When that fails the editor
    // still opens with one empty row: registering reports its own failure.
    path_ = DataFilePath(kCustomerMasterName);
    try {
        EnsureDataFile(kCustomerMasterName);
    } catch (const Error& e) {
        Messages::error(nullptr, e.message());
    }
    {
        BusyCursor busy;
        loaded_ = LoadMaster();
    }
    ShowCurrentRow();
    bank_.Forget();
    changes_.Reset(g);
    SetModified(false);
    savedRowCount_ = g.RowCount();
}

bool TCustomForm::LoadMaster()
{
    TStrColGrid& g = Grid();
    bool hasRecords = false;
    try {
        std::string bytes = FileExists(path_) ? ReadWholeFile(path_) : std::string();
        hasRecords = bytes.find('\0') != std::string::npos;
        // The list takes the file's bytes, checked in full before it changes.
        g.LoadFromOwnedBytes(std::move(bytes), true);
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("請求先マスタデータを読み込めません\r%1").arg(e.message()));
        return false;
    }
    // A file without records empties the rows and keeps their count: the
    // list goes back to the rows it had when it was last read or registered.
    if (!hasRecords)
        g.SetRowCount(savedRowCount_);
    if (g.RowCount() == g.FixedRows() + 1 && g.CellText(0, 1).empty())
        g.SetCell(0, 1, dataNumber(1));
    TellDamagedFacts();
    return true;
}

void TCustomForm::TellDamagedFacts()
{
    // Read in place; a master without facts (the earlier layout) is passed
    // over at the first look at each row.
    const TStrColGrid& g = Grid();
    std::vector<std::string_view> fields;
    std::vector<FactProblem> problems;
    QStringList lines;
    std::size_t count = 0;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
        g.RowTexts(r, fields);
        problems.clear();
        ReadCustomerFacts(fields, &problems);
        for (const FactProblem& p : problems) {
            if (lines.size() < 20)
                lines << CustomerPlace(std::size_t(r - g.FixedRows() + 1), fields[ufCustomNo]) + QStringLiteral(": ") +
                             p.message;
            ++count;
        }
    }
    if (count == 0)
        return;
    if (count > std::size_t(lines.size()))
        lines << QStringLiteral("ほか%1件").arg(count - std::size_t(lines.size()));
    ShowMessageList(
        this, QStringLiteral("請求先マスタの状態に正しくない値が%1件あります。その値は使わずに扱います。").arg(count),
        lines);
}

bool TCustomForm::SaveMaster()
{
    try {
        EnsureDataFile(kCustomerMasterName);
        Grid().SaveToFileAndKeep(path_, true);
        return true;
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("請求先マスタデータを登録できませんでした\r%1").arg(e.message()));
        return false;
    }
}

int TCustomForm::CurrentRow() const { return Grid().Row(); }
int TCustomForm::LastRow() const { return Grid().RowCount() - 1; }

void TCustomForm::ShowRecord(int row)
{
    const TStrColGrid& g = Grid();
    auto text = [&](int c) { return sjis::toUnicode(g.CellText(c, row)); };
    loading_ = true;
    DataNoLabel->setText(text(0));
    const std::pair<TEditEx*, int> edits[] = {{CustomNoEdit, ufCustomNo}, {AccountNameEdit, ufAccountName},
                                              {AccountEdit, ufAccount},   {SeikyuuEdit, ufSeikyuu},
                                              {BankEdit, ufBank},         {BankCodeEdit, ufBankCode},
                                              {ShitenEdit, ufShiten},     {ShitenCodeEdit, ufShitenCode}};
    // Showing a record is no edit: each field remembers its new text.
    for (const auto& [e, c] : edits) {
        e->setText(text(c));
        e->setRememberedText(e->text());
    }
    ShubetsuComboBox->setCurrentIndex(ShubetsuComboBox->findText(text(ufShubetsu), Qt::MatchExactly));
    ShubetsuComboBox->setRememberedText(ShubetsuComboBox->currentText());
    for (int n = 1; n <= kGroupCount; ++n)
        CheckBoxEx[std::size_t(n - 1)]->setChecked(!g.CellText(ufGroup1 + n - 1, row).empty());
    for (const auto& [e, c] :
         {std::pair<TEditEx*, int>{StopNoteEdit, ufStopNote}, {MonthsEdit, ufMonths}, {CarryEdit, ufCarry}}) {
        e->setText(text(c));
        e->setRememberedText(e->text());
    }
    loading_ = false;
    ShowFacts(row);
}

QStringList TCustomForm::ShinkiItems()
{
    return {QStringLiteral("新規"), QStringLiteral("変更"), QStringLiteral("その他")};
}

void TCustomForm::ShowFacts(int row)
{
    const TStrColGrid& g = Grid();
    std::string_view facts[kFactFieldCount];
    for (int i = 0; i < kFactFieldCount; ++i)
        facts[i] = g.CellText(kPlainCustomerFields + i, row);
    const CustomerFacts f = ReadCustomerFacts(facts);
    const bool wasLoading = loading_;
    loading_ = true;
    const std::string_view shinki = g.CellText(ufShinki, row);
    // A value that is none of the three shows no choice.
    const int index = shinki == kNewCode ? 0 : shinki == kChangedCode ? 1 : shinki.empty() ? 2 : -1;
    if (ShinkiComboBox->currentIndex() != index)
        ShinkiComboBox->setCurrentIndex(index);
    ShinkiComboBox->setRememberedText(ShinkiComboBox->currentText());
    StopCheckBox->setChecked(f.stopped);
    CheckLabel->setText(f.NeedsCheck() ? QStringLiteral("要確認: ") + CheckMarkText(f) : QString());
    CheckLabel->setToolTip(f.NeedsCheck()
                               ? QStringLiteral("この請求先は抽出しません。口座を確かめて「確認済」を押してください")
                               : QString());
    CheckClearBitBtn->setEnabled(!g.CellText(ufCheckCode, row).empty());
    loading_ = wasLoading;
}

void TCustomForm::SetModified(bool on)
{
    modified_ = on;
    RegistBitBtn->setEnabled(on);
    CancelBitBtn->setEnabled(on);
    // What is printed is what is registered.
    PrintBitBtn->setEnabled(!on);
}

void TCustomForm::RefreshModified() { SetModified(changes_.Differs()); }

void TCustomForm::ListReordered(bool rowsMoved)
{
    ShowCurrentRow();
    // The print button stays as it was: a sorted list can be printed before
    // it is registered.
    if (rowsMoved)
        changes_.Rescan(Grid());
    modified_ = changes_.Differs();
    RegistBitBtn->setEnabled(modified_);
    CancelBitBtn->setEnabled(modified_);
}

void TCustomForm::CommitFields()
{
    LongVowelsToHyphens({AccountNameEdit, BankEdit, ShitenEdit});
    bank_.Learn(bankFields());
}

BankFields TCustomForm::bankFields() const { return {BankEdit, BankCodeEdit, ShitenEdit, ShitenCodeEdit}; }

void TCustomForm::InputEditChange(int column, const QString& text)
{
    if (loading_)
        return;
    std::string bytes;
    // A field holds only what CP932 can hold, except text read from a file
    // whose bytes are not valid CP932: that cell keeps its bytes.
    if (!sjis::tryFromUnicode(text, bytes))
        return;
    // The list counts as changed from the first letter typed.
    StoreCell(column, std::move(bytes));
}

void TCustomForm::StoreCell(int column, std::string bytes)
{
    TStrColGrid& g = Grid();
    const int row = CurrentRow();
    const bool wasEmpty = g.IsRowEmpty(row);
    const bool differs = g.CellText(column, row) != bytes;
    g.SetCell(column, row, std::move(bytes));
    if (differs && column < kPlainCustomerFields) {
        // A row that held nothing is a new customer from its first letter;
        // another whose account changes is a changed one (unless new).
        std::string shinki(g.CellText(ufShinki, row));
        if (wasEmpty && !g.IsRowEmpty(row))
            shinki = std::string(kNewCode);
        else if (IsAccountField(column))
            MarkAccountChanged(shinki);
        if (shinki != g.CellText(ufShinki, row)) {
            g.SetCell(ufShinki, row, shinki);
            ShowFacts(row);
        }
    } else if (differs && column == ufCarry && g.CellText(ufCarry, row).empty()) {
        // No carried amount, no day it came from.
        g.SetCell(ufCarryDate, row, std::string());
    }
    changes_.RowEdited(g, row);
    RefreshModified();
    UpdateNavigation(row);
}

void TCustomForm::InputEditDataChange()
{
    RefreshModified();
    UpdateNavigation(CurrentRow());
}

void TCustomForm::BankEditDataChange()
{
    bank_.Changed();
    InputEditDataChange();
}

void TCustomForm::CheckBoxExClick(int column)
{
    if (loading_)
        return;
    const bool member = CheckBoxEx[std::size_t(column - ufGroup1)]->isChecked();
    StoreCell(column, member ? "1" : "");
}

void TCustomForm::ShinkiComboBoxChange(int index)
{
    if (loading_ || index < 0)
        return;
    static const std::string codes[] = {std::string(kNewCode), std::string(kChangedCode), std::string()};
    StoreCell(ufShinki, codes[std::min(index, 2)]);
}

void TCustomForm::StopCheckBoxClick()
{
    if (loading_)
        return;
    StoreCell(ufStop, StopCheckBox->isChecked() ? std::string(kStoppedMark) : std::string());
}

void TCustomForm::CheckClearBitBtnClick()
{
    // The clerk has checked the account with the customer: the next
    // extraction takes him again.
    TStrColGrid& g = Grid();
    g.SetCell(ufCheckDate, CurrentRow(), std::string());
    StoreCell(ufCheckCode, std::string());
    ShowFacts(CurrentRow());
    FocusEntry(CustomNoEdit);
}

void TCustomForm::InputEditReturn() { focusNextChild(); }

void TCustomForm::NextBitBtnReturn() { FocusNextButtonOr(NextBitBtn, CustomNoEdit); }

void TCustomForm::UpdateNavigation(int row)
{
    const int first = Grid().FixedRows();
    // 次 on the last row appends a row for a new entry, unless it is that row.
    const bool last = row == LastRow();
    SetNavigation({FirstBitBtn, PriorBitBtn, NextBitBtn, LastBitBtn}, row != first, row != first,
                  !last || !Grid().IsRowEmpty(row), !last);
}

void TCustomForm::CustomStrColGridSelectCell(int)
{
    // The record being left gets its names normalised and its bank learned;
    // the input area follows the move (RowWatch).
    CommitFields();
}

void TCustomForm::ShowCurrentRow()
{
    ShowRecord(CurrentRow());
    UpdateNavigation(CurrentRow());
}

void TCustomForm::CustomStrColGridNewRow(int row)
{
    Grid().SetCell(0, row, dataNumber(row));
    ShowCurrentRow();
}

void TCustomForm::DropEmptyLastRow()
{
    TStrColGrid& g = Grid();
    if (g.RowCount() > g.FixedRows() + 1 && g.IsRowEmpty(LastRow()))
        g.DeleteRow(LastRow());
}

void TCustomForm::MoveToRow(int row, bool focusFields)
{
    TStrColGrid& g = Grid();
    g.MoveTo(g.Col(), std::clamp(row, g.FixedRows(), LastRow()));
    UpdateNavigation(CurrentRow());
    if (focusFields)
        FocusEntry(CustomNoEdit);
}

void TCustomForm::FirstBitBtnClick()
{
    if (CurrentRow() == LastRow())
        DropEmptyLastRow();
    MoveToRow(Grid().FixedRows(), true);
}

void TCustomForm::PriorBitBtnClick(bool focusFields) { MoveToRow(CurrentRow() - 1, focusFields); }

void TCustomForm::NextBitBtnClick(bool focusFields)
{
    TStrColGrid& g = Grid();
    if (CurrentRow() < LastRow()) {
        MoveToRow(CurrentRow() + 1, focusFields);
        return;
    }
    if (!g.IsRowEmpty(LastRow()))
        g.AddRow(); // shows the new row through its event
    // The new row is empty: the button is disabled and a repetition stops.
    UpdateNavigation(CurrentRow());
    if (focusFields)
        FocusEntry(CustomNoEdit);
}

void TCustomForm::LastBitBtnClick() { MoveToRow(LastRow(), true); }

void TCustomForm::MoveBitBtnRepeatExpired() { FocusEntry(CustomNoEdit); }

void TCustomForm::BankCodeBitBtnClick()
{
    if (!PickBankCode(bank_.Table(), bankFields()))
        return;
    RefreshModified();
    ShubetsuComboBox->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::YuchoBitBtnClick()
{
    TYuchoForm dialog(YuchoBranchesOf(bank_.Table()), this);
    if (dialog.exec() != mrOk || !dialog.Account())
        return;
    const YuchoAccount& a = *dialog.Account();
    // As a choice from the bank list: the four bank fields, then type and account.
    SetBankFields(bankFields(), {a.Bank, a.BankCode, a.Shiten, a.ShitenCode});
    ShubetsuComboBox->setCurrentIndex(ShubetsuComboBox->findText(sjis::toUnicode(a.Shubetsu)));
    AccountEdit->setText(sjis::toUnicode(a.Account));
    RefreshModified();
    FocusEntry(SeikyuuEdit);
}

QWidget* TCustomForm::FieldOfColumn(int column) const
{
    switch (column) {
    case ufCustomNo:
        return CustomNoEdit;
    case ufAccountName:
        return AccountNameEdit;
    case ufShubetsu:
        return ShubetsuComboBox;
    case ufAccount:
        return AccountEdit;
    case ufSeikyuu:
        return SeikyuuEdit;
    case ufBank:
        return BankEdit;
    case ufBankCode:
        return BankCodeEdit;
    case ufShiten:
        return ShitenEdit;
    case ufShitenCode:
        return ShitenCodeEdit;
    case ufMonths:
        return MonthsEdit;
    case ufCarry:
        return CarryEdit;
    }
    return CustomNoEdit;
}

void TCustomForm::RegistBitBtnClick()
{
    std::optional<CustomerFieldError> error;
    {
        BusyCursor busy;
        CommitFields();
        DropEmptyLastRow();
        // Read in place, each row once and only as far as the checked
        // fields: a large list is not copied.
        const TStrColGrid& g = Grid();
        error = CheckCustomers(g.RowCount() - g.FixedRows(), [&g](int row, std::vector<std::string_view>& fields) {
            g.RowTexts(g.FixedRows() + row - 1, fields, ufCarry + 1);
        });
    }
    if (error) {
        const int row = Grid().FixedRows() + error->row - 1;
        if (row == CurrentRow())
            ShowRecord(row);
        else
            MoveToRow(row, false);
        Messages::error(this, CustomerFieldMessage(error->column, error->kind));
        FocusEntry(FieldOfColumn(error->column));
        return;
    }
    UpdateNavigation(CurrentRow());
    if (!Messages::question(this, QStringLiteral("請求先マスタデータを登録します。いいですか？")))
        return;
    bool saved = false;
    {
        BusyCursor busy;
        saved = SaveMaster();
    }
    // A failed write keeps the edits, the change state and the saved row
    // count, so the user can try again or cancel.
    if (!saved)
        return;
    bank_.Forget();
    changes_.Reset(Grid());
    SetModified(false);
    savedRowCount_ = Grid().RowCount();
    // 登録 is disabled now: the user goes on in the input area.
    FocusEntry(CustomNoEdit);
}

void TCustomForm::CancelBitBtnClick()
{
    if (modified_ &&
        !Messages::question(this, QStringLiteral("入力した請求先マスタデータを全て取消します。いいですか？")))
        return;
    {
        BusyCursor busy;
        // When the file cannot be read, the edits stay and still count as
        // changes: they are not what the file holds.
        if (!LoadMaster())
            return;
    }
    ShowCurrentRow();
    bank_.Forget();
    changes_.Reset(Grid());
    SetModified(false);
    // 取消 is disabled now: the user goes on in the input area.
    FocusEntry(CustomNoEdit);
}

void TCustomForm::DeleteBitBtnClick()
{
    CustomStrColGrid->setFocus(Qt::OtherFocusReason);
    if (!Messages::question(this, QStringLiteral("選択している請求先データを削除します。いいですか？")))
        return;
    TStrColGrid& g = Grid();
    if (g.RowCount() - g.FixedRows() > 1) {
        g.DeleteDataRow(CurrentRow());
    } else {
        for (int c = 1; c < kColumns; ++c)
            g.SetCell(c, CurrentRow(), std::string());
    }
    ShowCurrentRow();
    changes_.Rescan(g);
    RefreshModified();
}

void TCustomForm::CloseBitBtnClick() { close(); }

void TCustomForm::SortBitBtnClick()
{
    // The record being edited is committed first, as leaving it would: the
    // sort moves it to another row.
    CommitFocusedEntry(this);
    CommitFields();
    DropEmptyLastRow();
    UpdateNavigation(CurrentRow());
    TSortForm sort(
        Grid(), groups_, [this](bool rowsMoved) { ListReordered(rowsMoved); }, this);
    sort.exec();
}

void TCustomForm::PrintBitBtnClick()
{
    if (OnPrint)
        OnPrint(this, Grid(), groups_);
}

int TCustomForm::CustomerCount() const
{
    const TStrColGrid& g = Grid();
    const int rows = g.RowCount() - g.FixedRows();
    return rows > 0 && g.IsRowEmpty(LastRow()) ? rows - 1 : rows;
}

void TCustomForm::CsvExportBitBtnClick()
{
    // The list as it stands, with the record being typed.
    CommitFocusedEntry(this);
    CommitFields();
    const auto choice = AskCsvFile(this, CsvFileMode::Save, QStringLiteral("請求先の一覧をCSVファイルに書き出す"));
    if (!choice)
        return;
    const TStrColGrid& g = Grid();
    const int count = CustomerCount();
    const bool written = WriteCsvFile(this, choice->path, [&] {
        const std::string text =
            CustomerCsvText(std::size_t(count), [&g](std::size_t row, std::vector<std::string_view>& fields) {
                g.RowTexts(g.FixedRows() + int(row) - 1, fields);
            });
        return EncodeCsv(text, choice->encoding);
    });
    if (!written)
        return;
    Messages::information(this,
                          QStringLiteral("請求先%1件をCSVファイルに書き出しました").arg(Count(std::size_t(count))));
}

void TCustomForm::HistoryBitBtnClick()
{
    // The customer as the fields show him, with what is being typed.
    CommitFocusedEntry(this);
    CommitFields();
    const CustomerRecord c = CustomerRecordFromGrid(Grid(), CurrentRow());
    ShowCustomerHistory(this, {c.CustomNo, c.BankCode, c.ShitenCode, c.Account}, c.AccountName);
}

void TCustomForm::CsvImportBitBtnClick()
{
    CommitFocusedEntry(this);
    CommitFields();
    const auto choice = AskCsvFile(this, CsvFileMode::Open, QStringLiteral("CSVファイルから請求先を取り込む"));
    if (!choice)
        return;
    const int customers = CustomerCount();
    std::string bytes;
    CustomerCsvImport read;
    try {
        BusyCursor busy;
        bytes = ReadWholeFile(QFile::encodeName(choice->path).toStdString());
        // Numbered to follow the list; a replacing list is numbered again below.
        read = ReadCustomerCsv(bytes, choice->encoding, std::size_t(customers) + 1, kMaxCustomerRows,
                               YuchoBranchesOf(bank_.Table()));
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("CSVファイルを取り込めませんでした\r%1").arg(e.message()));
        return;
    }
    if (read.problemCount != 0) {
        ShowMessageList(this, CustomerCsvProblemsHeading(read), CustomerCsvProblemLines(read));
        return;
    }
    if (read.count == 0) {
        Messages::information(this, QStringLiteral("CSVファイルに請求先がありません"));
        return;
    }
    // Japan Post Bank accounts whose check digit disagrees: taken as typed
    // only when the user says so, else nothing is taken.
    if (read.checkDigitCount != 0 && !Messages::question(this, CustomerCsvCheckDigitQuestion(read)))
        return;
    bool replace = false;
    if (customers > 0) {
        if (!Messages::question(this,
                                QStringLiteral("CSVファイルの請求先%1件を、一覧の%2件の後に追加します。いいですか？\r"
                                               "「いいえ」を選ぶと、一覧を置き換えるかをお尋ねします。")
                                    .arg(Count(read.count), Count(std::size_t(customers))))) {
            if (!Messages::question(
                    this,
                    QStringLiteral("一覧の請求先%1件を全て消して、CSVファイルの請求先%2件に置き換えます。いいですか？")
                        .arg(Count(std::size_t(customers)), Count(read.count))))
                return;
            replace = true;
        } else if (std::size_t(customers) + read.count > kMaxCustomerRows) {
            Messages::error(this, QStringLiteral("一覧の請求先と合わせると%1件を超えるため、追加できません")
                                      .arg(Count(kMaxCustomerRows)));
            return;
        }
    }
    TStrColGrid& g = Grid();
    int firstNew = g.FixedRows();
    try {
        BusyCursor busy;
        std::string list;
        if (replace) {
            list =
                ReadCustomerCsv(bytes, choice->encoding, 1, kMaxCustomerRows, YuchoBranchesOf(bank_.Table())).records;
        } else if (customers > 0) {
            DropEmptyLastRow();
            list = g.SaveToBytes(true);
            list += read.records;
            firstNew += customers;
        } else {
            list = std::move(read.records);
        }
        bytes = std::string();
        g.LoadFromOwnedBytes(std::move(list), true);
    } catch (const Error& e) {
        Messages::error(this, QStringLiteral("CSVファイルを取り込めませんでした\r%1").arg(e.message()));
        return;
    }
    MoveToRow(firstNew, false);
    changes_.Rescan(g);
    RefreshModified();
    Messages::information(this, QStringLiteral("CSVファイルから請求先%1件を取り込みました。\r"
                                               "登録ボタンを押すと、請求先マスタに書き込まれます。")
                                    .arg(Count(read.count)));
}

bool TCustomForm::FormCloseQuery()
{
    return CloseUnlessModified(
        this, [this] { return modified_; },
        QStringLiteral("請求先データが変更されています。登録か取消の操作をしてください"));
}

} // namespace kelbrin
