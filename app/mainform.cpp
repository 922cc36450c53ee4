#include "app/mainform.h"

#include "app/aboutbox.h"
#include "app/deadlineform.h"
#include "bank/answerform.h"
#include "bank/bankcodeform.h"
#include "bank/core/requestwriter.h"
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/messagelistdialog.h"
#include "controls/singleline.h"
#include "controls/spinedit.h"
#include "controls/strcolgridview.h"
#include "controls/windowdrops.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "masters/customform.h"
#include "masters/files/companycheck.h"
#include "masters/files/masterfiles.h"
#include "masters/groupform.h"
#include "masters/registform.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/removablemedia.h"
#include "platform/messages.h"
#include "reports/checklistprint.h"
#include "reports/custprintform.h"
#include "reports/printform.h"
#include "reports/resultprintform.h"
#include "workspace/inputform.h"
#include "workspace/openform.h"
#include "workspace/saveform.h"
#include "workspace/selectform.h"
#include "workspace/set/outputcheck.h"
#include "workspace/set/saveslots.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>

namespace kelbrin {
namespace {

// Design layout (client area 1,012 x 722).
constexpr int kClientWidth = 1012;
constexpr int kClientHeight = 722;
constexpr int kStatusHeight = 26;
constexpr int kDetailTop = 168;

TPanelEx* makePanel(QWidget* parent, const char* name, TPanelBevel outer)
{
    auto* p = new TPanelEx(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setBevelOuter(outer);
    p->setBorderScaled(true);
    return p;
}

// The title band of a section of the request set.
TLabelEx* makeBand(QWidget* parent, const QString& text)
{
    auto* band = new TLabelEx(text, parent);
    band->setAutoSize(false);
    band->setAlignment(Qt::AlignCenter);
    band->setColor(QColor(0x00, 0x33, 0x66));
    band->setFontColor(Qt::white);
    return band;
}

TLabelEx* makeCaption(QWidget* parent, const QString& text)
{
    auto* l = new TLabelEx(text, parent);
    l->setAutoSize(false);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

TLabelEx* makeDisplay(QWidget* parent, const char* name)
{
    auto* l = new TLabelEx(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoSize(false);
    l->setColor(Qt::white);
    l->setCtl3DStyle(bvLowered);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->margin().setAll(4, 0, 4, 0);
    return l;
}

void setUpGrid(TStrColGridView* view, const std::vector<int>& widths, int defaultColCount, int defaultRowCount,
               TAutoAspect aspect, TScrollStyle bars)
{
    TStrColGrid& g = view->model();
    g.SetFixedAlignment(taCenter);
    view->setScrollBars(bars);
    view->setColWidths(widths);
    g.SetDefaultColCount(defaultColCount);
    g.SetDefaultRowCount(defaultRowCount);
    view->setAutoAspect(aspect);
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : TSizableMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelbrin"));
    setAttribute(Qt::WA_InputMethodEnabled, false);
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central_);
    BuildMenus();
    setDesignClientSize(kClientWidth, kClientHeight);
    BuildCommandPanel();
    BuildRequestSet();
    BuildStatusLine();

    MainTimer = new QTimer(this);
    MainTimer->setObjectName(QStringLiteral("MainTimer"));
    MainTimer->setInterval(1000);
    connect(MainTimer, &QTimer::timeout, this, [this] { MainTimerTimer(); });
    MainTimer->start();

    DataSet.OnStateChanged = [this] { RefreshState(); };
    DataSet.OnShowDetailRow = [this](int row) {
        if (inputForm_)
            inputForm_->ShowDetailRow(row);
    };
    DataSet.OnAssistantAmount = [this](int row, const std::string& text) {
        if (inputForm_)
            inputForm_->TakeAmount(row, sjis::toUnicode(text));
    };

    // A result file dropped anywhere onto the window, a field included.
    // It opens in the result window, as if chosen through "結果".
    TakeFileDropsOnTheWholeWindow(this, DroppedResultFile,
                                  [this](const std::string& p) { ShowResultFile(this, p, &DataSet, RunResultReport); });
    FormCreate();
}

TMainForm::~TMainForm()
{
    // No error leaves a destructor: an option that cannot be written is lost,
    // and the user is told.
    try {
        FormDestroy();
    } catch (const std::exception& e) {
        Messages::error(nullptr, QString::fromUtf8(e.what()));
    }
    DataSet.OnStateChanged = nullptr;
    DataSet.OnShowDetailRow = nullptr;
    DataSet.OnAssistantAmount = nullptr;
    // The grid views watch the set's tables: they go before the set does.
    delete takeCentralWidget();
    central_ = nullptr;
}

void TMainForm::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&L)"));
    auto add = [&](QMenu* menu, const char* name, const QString& text, void (TMainForm::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    add(file, "KN1", QStringLiteral("抽出(&N)..."), &TMainForm::SelectBitBtnClick);
    add(file, "KO1", QStringLiteral("開く(&O)..."), &TMainForm::OpenBitBtnClick);
    add(file, "KS1", QStringLiteral("保存(&S)..."), &TMainForm::SaveBitBtnClick);
    add(file, "KP2", QStringLiteral("印刷(&P)..."), &TMainForm::PrintBitBtnClick);
    add(file, "F1", QStringLiteral("ﾌﾛｯﾋﾟｰ(&F)"), &TMainForm::FloppyBitBtnClick);
    add(file, "KA1", QStringLiteral("結果(&A)..."), &TMainForm::AnswerBitBtnClick);
    add(file, "KR1", QStringLiteral("登録(&R)..."), &TMainForm::RegistBitBtnClick);
    add(file, "G1", QStringLiteral("ｸﾞﾙｰﾌﾟ(&G)..."), &TMainForm::GroupBitBtnClick);
    add(file, "KM1", QStringLiteral("顧客(&M)..."), &TMainForm::CustomerBitBtnClick);
    file->addSeparator();
    add(file, "KX1", QStringLiteral("終了(&X)"), &TMainForm::ExitBitBtnClick);
    QMenu* option = menuBar()->addMenu(QStringLiteral("オプション(&W)"));
    KanaMenu = add(option, "KanaMenu", QStringLiteral("ｶﾀｶﾅ入力(&K)"), &TMainForm::KanaMenuClick);
    KanaMenu->setCheckable(true);
    // Few machines have a floppy drive now: a folder may stand for it.
    FolderMenu = add(option, "FolderMenu", QStringLiteral("フロッピーの代わりに使うフォルダ(&D)..."),
                     &TMainForm::FolderMenuClick);
    FolderMenu->setCheckable(true);
    FolderMenu->setChecked(!FloppyFolder().empty());
    NoBreakMenu = add(option, "NoBreakMenu", QStringLiteral("改行なしで作成(&B)"), &TMainForm::NoBreakMenuClick);
    NoBreakMenu->setCheckable(true);
    NoBreakMenu->setChecked(ChosenLineBreaks() == LineBreaks::Omitted);
    DeadlineMenu = add(option, "DeadlineMenu", QStringLiteral("データ提出期限（引落日の何営業日前）(&T)..."),
                       &TMainForm::DeadlineMenuClick);
    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    VersionMenu = add(help, "VersionMenu", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)..."), &TMainForm::VersionMenuClick);
}

void TMainForm::BuildCommandPanel()
{
    ButtonPanel = makePanel(central_, "ButtonPanel", bvRaised);
    place(ButtonPanel, 0, 0, 145, kClientHeight - kStatusHeight);
    auto group = [&](const QString& text, int y) {
        TLabelEx* l = makeBand(ButtonPanel, text);
        place(l, 6, y, 133, 22);
    };
    auto button = [&](TColorBitBtn*& b, const char* name, const QString& caption, const QString& hint, int y,
                      void (TMainForm::*handler)()) {
        b = NewColorBitBtn(ButtonPanel, name, caption, hint);
        place(b, 8, y, 129, 42);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    group(QStringLiteral("データ作成"), 8);
    button(SelectBitBtn, "SelectBitBtn", QStringLiteral("抽出(&N)…"),
           QStringLiteral("請求先マスタから請求先データを抽出します"), 34, &TMainForm::SelectBitBtnClick);
    button(OpenBitBtn, "OpenBitBtn", QStringLiteral("開く(&O)…"),
           QStringLiteral("保存している口座振替データを読込みます"), 80, &TMainForm::OpenBitBtnClick);
    button(SaveBitBtn, "SaveBitBtn", QStringLiteral("保存(&S)…"),
           QStringLiteral("表示している口座振替データを保存します"), 126, &TMainForm::SaveBitBtnClick);
    button(PrintBitBtn, "PrintBitBtn", QStringLiteral("印刷(&P)…"),
           QStringLiteral("表示している口座振替データを印刷します"), 172, &TMainForm::PrintBitBtnClick);
    group(QStringLiteral("フロッピー"), 232);
    button(FloppyBitBtn, "FloppyBitBtn", QStringLiteral("ﾌﾛｯﾋﾟｰ(&F)"),
           QStringLiteral("表示しているデータで口座振替フロッピーを作成します"), 258, &TMainForm::FloppyBitBtnClick);
    button(AnswerBitBtn, "AnswerBitBtn", QStringLiteral("結果(&A)…"),
           QStringLiteral("フロッピーの口座振替処理結果を表示します"), 304, &TMainForm::AnswerBitBtnClick);
    group(QStringLiteral("事前登録"), 364);
    button(RegistBitBtn, "RegistBitBtn", QStringLiteral("登録(&R)…"), QStringLiteral("貴社データを登録します"), 390,
           &TMainForm::RegistBitBtnClick);
    button(GroupBitBtn, "GroupBitBtn", QStringLiteral("ｸﾞﾙｰﾌﾟ(&G)…"), QStringLiteral("抽出グループを登録します"), 436,
           &TMainForm::GroupBitBtnClick);
    button(CustomerBitBtn, "CustomerBitBtn", QStringLiteral("顧客(&M)…"), QStringLiteral("請求先マスタを作成します"),
           482, &TMainForm::CustomerBitBtnClick);
    button(ExitBitBtn, "ExitBitBtn", QStringLiteral("終了(&X)"), QStringLiteral("Kelbrinを終了します"),
           kClientHeight - kStatusHeight - 52, &TMainForm::ExitBitBtnClick);
}

void TMainForm::BuildRequestSet()
{
    // Requester and withdrawal date.
    TPanelEx* title = makePanel(central_, "TitleFramePanel", bvRaised);
    place(title, 150, 4, 858, 56);
    place(makeCaption(title, QStringLiteral("依頼人ｺｰﾄﾞ")), 10, 16, 84, 24);
    IraiCodeData = makeDisplay(title, "IraiCodeData");
    place(IraiCodeData, 94, 12, 112, 30);
    place(makeCaption(title, QStringLiteral("依頼人お名前")), 218, 16, 96, 24);
    IraiNameData = makeDisplay(title, "IraiNameData");
    place(IraiNameData, 314, 12, 272, 30);
    place(makeCaption(title, QStringLiteral("お引落指定日")), 598, 5, 96, 24);
    MonthSpinEdit = new TSpinEdit(title);
    MonthSpinEdit->setObjectName(QStringLiteral("MonthSpinEdit"));
    DaySpinEdit = new TSpinEdit(title);
    DaySpinEdit->setObjectName(QStringLiteral("DaySpinEdit"));
    for (TSpinEdit* s : {MonthSpinEdit, DaySpinEdit}) {
        s->setAlignment(Qt::AlignCenter);
        s->setMaxLength(2);
        s->setMinValue(1);
        s->setInitialDisp(true);
        s->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    MonthSpinEdit->setMaxValue(12);
    DaySpinEdit->setMaxValue(31);
    // The month and day take the upper line, the full date the lower one.
    place(MonthSpinEdit, 694, 5, 52, 24);
    place(makeCaption(title, QStringLiteral("月")), 750, 5, 20, 24);
    place(DaySpinEdit, 772, 5, 52, 24);
    place(makeCaption(title, QStringLiteral("日")), 828, 5, 20, 24);
    BuildWithdrawalDate(title);
    // A month or day the user changes is a change of the header.
    connect(MonthSpinEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!refreshing_)
            DataSet.SetMonthText(t);
    });
    connect(DaySpinEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!refreshing_)
            DataSet.SetDayText(t);
    });

    // The company account.
    TPanelEx* account = makePanel(central_, "HeaderPanel", bvRaised);
    place(account, 150, 64, 620, 100);
    place(makeBand(account, QStringLiteral("ご　入　金　口　座　デ　ー　タ")), 4, 4, 612, 22);
    HeaderStrColGrid = new TStrColGridView(&DataSet.HeaderStrColGrid, account);
    HeaderStrColGrid->setObjectName(QStringLiteral("HeaderStrColGrid"));
    HeaderStrColGrid->setFocusPolicy(Qt::NoFocus);
    setUpGrid(HeaderStrColGrid, {150, 150, 76, 76, 60, 80, 0, 0, 0, 0, 0, 0, 0}, 6, 2, asFull, ssNone);
    place(HeaderStrColGrid, 4, 30, 540, 64);
    ChangeBitBtn = new TColorSpeedButton(QStringLiteral("変更(&C)…"), account);
    ChangeBitBtn->setObjectName(QStringLiteral("ChangeBitBtn"));
    ChangeBitBtn->setToolTip(QStringLiteral("貴社データを変更します"));
    ChangeBitBtn->setFlat(true);
    place(ChangeBitBtn, 550, 34, 64, 56);
    connect(ChangeBitBtn, &QToolButton::clicked, this, [this] { ChangeBitBtnClick(); });

    // The totals.
    TPanelEx* totals = makePanel(central_, "TotalPanel", bvRaised);
    place(totals, 774, 64, 234, 100);
    place(makeBand(totals, QStringLiteral("ご　請　求　集　計")), 4, 4, 226, 22);
    TotalStrColGrid = new TStrColGridView(&DataSet.TotalStrColGrid, totals);
    TotalStrColGrid->setObjectName(QStringLiteral("TotalStrColGrid"));
    TotalStrColGrid->setFocusPolicy(Qt::NoFocus);
    setUpGrid(TotalStrColGrid, {90, 136}, 2, 2, asFull, ssNone);
    place(TotalStrColGrid, 4, 30, 226, 64);

    // The detail rows.
    detailPanel_ = makePanel(central_, "DetailPanel", bvRaised);
    place(detailPanel_, 150, kDetailTop, 858, kClientHeight - kStatusHeight - kDetailTop - 4);
    place(makeBand(detailPanel_, QStringLiteral("ご　請　求　先　デ　ー　タ")), 4, 4, 770, 22);
    InputBitBtn = new TColorSpeedButton(QStringLiteral("入力(&I)…"), detailPanel_);
    InputBitBtn->setObjectName(QStringLiteral("InputBitBtn"));
    InputBitBtn->setToolTip(QStringLiteral("入力補助画面を表示します"));
    InputBitBtn->setFlat(true);
    place(InputBitBtn, 778, 2, 76, 26);
    connect(InputBitBtn, &QToolButton::clicked, this, [this] { InputBitBtnClick(); });
    DataStrColGrid = new TStrColGridView(&DataSet.DataStrColGrid, detailPanel_);
    DataStrColGrid->setObjectName(QStringLiteral("DataStrColGrid"));
    setUpGrid(DataStrColGrid, {98, 184, 262, 99, 80, 106, 75, 75, 146, 146, 70, 106}, 6, 21, asScroll, ssBoth);
    // The new-customer column is chosen from a list (a click on the cell,
    // or F4 on the row): what the request file says of the debit.
    DataStrColGrid->setChoiceColumn(dcShinki,
                                    {QStringLiteral("新規"), QStringLiteral("変更"), QStringLiteral("その他")});
    DataStrColGrid->setAlwaysShowSelection(true);
    // An amount takes at most 10 digits, as the bank's amount field does.
    DataStrColGrid->SetEditorMaxLength(10);
    place(DataStrColGrid, 4, 30, 850, kClientHeight - kStatusHeight - kDetailTop - 4 - 34);
    DataStrColGrid->OnKeyPress = [this](QObject* s, QChar& key) { DataStrColGridKeyPress(s, key); };
    DataStrColGrid->OnEnter = [this](QObject* s) { DataStrColGridEnter(s); };
}

void TMainForm::BuildStatusLine()
{
    StatusPanel = makePanel(central_, "StatusPanel", bvNone);
    place(StatusPanel, 0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);
    auto part = [&](TPanelEx*& p, const char* name, int x, int w) {
        p = makePanel(StatusPanel, name, bvLowered);
        p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        place(p, x, 2, w, kStatusHeight - 4);
    };
    part(StatusBar, "StatusBar", 2, 392);
    part(DeadlinePanel, "DeadlinePanel", 396, 316);
    part(ChangePanel, "ChangePanel", 714, 56);
    part(NamePanel, "NamePanel", 772, 86);
    part(TimePanel, "TimePanel", 860, kClientWidth - 862);
    ChangePanel->setAlignment(Qt::AlignCenter);
    NamePanel->setAlignment(Qt::AlignCenter);
    TimePanel->setAlignment(Qt::AlignCenter);
}

void TMainForm::FormCreate()
{
    ScaleToScreen();
    setMaxWidth(width());
    // Taller, the detail rows take the height; narrower or lower than its
    // layout the window would lay its buttons over each other.
    setMinimumSize(size());
    centerOnScreen();
    holidays_ = ReadHolidayFile();
    submitDays_ = SubmitBusinessDays();
    DataSet.ClearWorkspace();
    DataSet.MarkUnchanged();
    ImeControlActive = true;
    KanaMode = ReadBool(setting::kOption, setting::kKana, setting::kKanaDefault);
    KanaMenu->setChecked(KanaMode);
    // CAPS LOCK stays as the user set it: the lock is the whole desktop's.
    // The fields that need capitals make them from what is typed.
    RefreshState();
}

void TMainForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    MainTimer->stop();
    ImeControlActive = false;
    if (!readOnly_)
        WriteBool(setting::kOption, setting::kKana, KanaMode);
}

void TMainForm::SetReadOnly()
{
    readOnly_ = true;
    // Off: saving to a slot, the three master editors and the folder option
    // (kept in Tovane.ini for later runs). Opening a slot and changing the
    // company account only read, but without their file there is nothing to
    // read. The extraction and the input assistant stay: what they keep in
    // Tovane.ini is kept for this run only. Printing, the request file (to
    // the floppy or the folder that stands for it) and the result stay.
    for (QWidget* button : std::initializer_list<QWidget*>{SaveBitBtn, RegistBitBtn, GroupBitBtn, CustomerBitBtn})
        button->setEnabled(false);
    for (const char* name : {"KS1", "KR1", "G1", "KM1"})
        findChild<QAction*>(QString::fromLatin1(name))->setEnabled(false);
    FolderMenu->setEnabled(false);
    const bool saved = FileExists(DataFilePath(kSlotIndexName));
    OpenBitBtn->setEnabled(saved);
    findChild<QAction*>(QStringLiteral("KO1"))->setEnabled(saved);
    ChangeBitBtn->setEnabled(FileExists(DataFilePath(kCompanyMasterName)));
    setWindowTitle(QStringLiteral("Kelbrin [参照のみ]"));
    StatusBar->setText(QStringLiteral("参照のみで開いています（他のKelbrinがこのフォルダを使用中）"));
}

void TMainForm::SetInputForm(TInputForm* form)
{
    inputForm_ = form;
    if (!form)
        return;
    form->DataStrColGridKeyPress = [this](QChar& key) { DataStrColGridKeyPress(DataStrColGrid, key); };
    form->ShowDetailRow(DataSet.DataStrColGrid.Row());
}

bool TMainForm::FormCloseQuery()
{
    // An amount or a date typed and not yet left counts as a change.
    CommitEntries();
    if (!DataSet.IsUnsaved())
        return true;
    return Messages::question(
        this, QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。\rこのまま終了していいですか？"));
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    TSizableMainWindow::closeEvent(e);
    if (e->isAccepted())
        FormClose();
}

void TMainForm::FormClose()
{
    CloseInputMethod(this);
    SetKeyToggle(Key::Kana, false);
    QApplication::processEvents();
    // Closing the main window ends the program, the assistant included.
    if (inputForm_)
        inputForm_->hide();
    emit Closed();
}

void TMainForm::resizeEvent(QResizeEvent* e)
{
    TSizableMainWindow::resizeEvent(e);
    if (!detailPanel_ || !central_)
        return;
    // The status line stays at the bottom; the detail rows take the height between.
    const int statusHeight = StatusPanel->height();
    StatusPanel->setGeometry(0, central_->height() - statusHeight, central_->width(), statusHeight);
    ButtonPanel->resize(ButtonPanel->width(), StatusPanel->y());
    ExitBitBtn->move(ExitBitBtn->x(), ButtonPanel->height() - ExitBitBtn->height() - 10);
    const int gap = DataStrColGrid->y() - 0;
    detailPanel_->resize(detailPanel_->width(), std::max(gap + 20, StatusPanel->y() - detailPanel_->y() - 4));
    DataStrColGrid->resize(DataStrColGrid->width(), std::max(20, detailPanel_->height() - DataStrColGrid->y() - 4));
    DataStrColGrid->FitToClient();
}

void TMainForm::CommitEntries()
{
    // However the command was reached (a mnemonic, a menu item, the close
    // box), the field being typed in counts as left: the amount is committed,
    // a month or day beyond its limits is brought within them. An amount
    // still being composed comes in first (refused, its box comes before
    // whatever the command shows).
    CommitFocusedComposition(this);
    DataStrColGrid->ShowPendingRefusals();
    DataSet.CommitPendingEdit();
    MonthSpinEdit->ApplyLimits();
    DaySpinEdit->ApplyLimits();
}

void TMainForm::RefreshState()
{
    refreshing_ = true;
    IraiCodeData->setText(sjis::toUnicode(DataSet.IraiCode));
    IraiNameData->setText(sjis::toUnicode(DataSet.IraiName));
    if (MonthSpinEdit->text() != DataSet.MonthText)
        MonthSpinEdit->setText(DataSet.MonthText);
    if (DaySpinEdit->text() != DataSet.DayText)
        DaySpinEdit->setText(DataSet.DayText);
    ChangePanel->setText(DataSet.ChangePanel);
    NamePanel->setText(DataSet.NamePanel);
    refreshing_ = false;
    UpdateWithdrawalDate();
}

// ---- Commands ---------------------------------------------------------------

void TMainForm::SelectBitBtnClick()
{
    CommitEntries();
    if (DataSet.IsUnsaved() && !Messages::question(this, UnsavedSetQuestionText()))
        return;
    int result = mrNone;
    ExtractionReport report;
    {
        TSelectForm form(DataSet, this);
        result = form.exec();
        report = form.Report();
    }
    if (result == mrYes) {
        DataSet.SetStatus(ExtractedDataText(), ChangedText());
        // The new set is edited in the grid, its first amount open for typing
        // afresh: nothing typed into the set before can be undone into it.
        DataStrColGrid->HideEditor();
        DataStrColGrid->ShowEditor();
        DataStrColGrid->setFocus();
        ExtractionNotices(report);
    }
}

void TMainForm::ExtractionNotices(const ExtractionReport& report)
{
    // Damaged facts were read as absent: the user is told which.
    if (report.factProblemCount > 0) {
        QStringList lines;
        for (const QString& p : report.factProblems)
            lines << p;
        if (report.factProblemCount > report.factProblems.size())
            lines << QStringLiteral("ほか%1件").arg(report.factProblemCount - report.factProblems.size());
        ShowMessageList(
            this,
            QStringLiteral("請求先マスタの状態に正しくない値が%1件あります。その値は使わずに抽出しました。\r"
                           "請求先マスタ登録で確かめてください。")
                .arg(report.factProblemCount),
            lines);
    }
    if (report.needsCheck.empty())
        return;
    if (Messages::question(this,
                           QStringLiteral("要確認の請求先%1件は抽出していません。\r要確認の一覧を印刷しますか？")
                               .arg(QString::fromStdString(FormatThousands(std::int64_t(report.needsCheck.size()))))))
        RunCheckListReport(this, report.needsCheck, DataSet.MonthText.toInt(), DataSet.DayText.toInt());
}

// Every command that reads the set or asks about unsaved changes first
// commits what is being typed (CommitEntries).
void TMainForm::OpenBitBtnClick()
{
    if (readOnly_ && !FileExists(DataFilePath(kSlotIndexName)))
        return;
    CommitEntries();
    RunOpenCommand(this, DataSet, DataStrColGrid);
}

void TMainForm::SaveBitBtnClick()
{
    if (readOnly_)
        return;
    CommitEntries();
    RunSaveCommand(this, DataSet);
}

void TMainForm::PrintBitBtnClick()
{
    CommitEntries();
    if (DataSet.DetailsChanged)
        DataSet.RecalcTotals();
    RunTransferReport(this, DataSet);
}

void TMainForm::FloppyBitBtnClick()
{
    CommitEntries();
    if (DataSet.DetailsChanged)
        DataSet.RecalcTotals();
    if (!ValidateForOutput() || !CheckWithdrawalDate())
        return;
    // Checked just now (a date changed by the calendar question is still one
    // of the calendar): the write does not check again.
    RunFloppyCommand(this, DataSet, true);
}

bool TMainForm::ValidateForOutput()
{
    const std::optional<OutputProblem> problem = CheckForOutput(DataSet);
    if (!problem)
        return true;
    if (problem->row > 0) {
        // The failing row goes to the top of the grid and is selected
        // before the user is told.
        DataSet.DataStrColGrid.SetRow(problem->row);
        DataStrColGrid->setTopRow(problem->row);
    }
    Messages::error(this, problem->message);
    return false;
}
void TMainForm::AnswerBitBtnClick() { RunAnswerCommand(this, &DataSet, RunResultReport); }

void TMainForm::CustomerBitBtnClick()
{
    if (readOnly_)
        return;
    const GroupTable groups = groupForm_ ? groupForm_->Groups() : GroupTable{};
    TCustomForm form(bankCodeForm_, groups, this);
    form.OnPrint = RunCustomerReport;
    // A customer master that cannot be read was reported; registering from
    // an empty list would replace it.
    if (form.Loaded())
        form.exec();
}

void TMainForm::RegistBitBtnClick()
{
    if (readOnly_)
        return;
    TRegistForm form(bankCodeForm_, this);
    // A company master that cannot be read was reported; editing from
    // empty slots would erase it.
    if (form.Loaded())
        form.exec();
}

void TMainForm::ChangeBitBtnClick()
{
    if (readOnly_ && !FileExists(DataFilePath(kCompanyMasterName)))
        return;
    const TStrColGrid& h = DataSet.HeaderStrColGrid;
    CompanyRecord current;
    current.IraiCode = DataSet.IraiCode;
    current.IraiName = DataSet.IraiName;
    current.Bank = h.Cell(hcBank, 1);
    current.Shiten = h.Cell(hcShiten, 1);
    current.BankCode = h.Cell(hcBankCode, 1);
    current.ShitenCode = h.Cell(hcShitenCode, 1);
    current.Shubetsu = h.Cell(hcShubetsu, 1);
    current.Account = h.Cell(hcAccount, 1);
    current.FileName = h.Cell(hcFileName, 1);

    TRegistForm form(bankCodeForm_, this);
    if (!form.Loaded())
        return;
    form.SetSelectMode(current);
    if (form.exec() != mrOk)
        return;
    const CompanyRecord chosen = form.ShownRecord();
    TStrColGrid& header = DataSet.HeaderStrColGrid;
    DataSet.IraiCode = chosen.IraiCode;
    DataSet.IraiName = chosen.IraiName;
    header.SetCell(hcBank, 1, chosen.Bank);
    header.SetCell(hcShiten, 1, chosen.Shiten);
    header.SetCell(hcBankCode, 1, chosen.BankCode);
    header.SetCell(hcShitenCode, 1, chosen.ShitenCode);
    header.SetCell(hcShubetsu, 1, chosen.Shubetsu);
    header.SetCell(hcAccount, 1, chosen.Account);
    header.SetCell(hcFileName, 1, chosen.FileName);
    DataSet.HeaderEdited();
}

void TMainForm::GroupBitBtnClick()
{
    if (groupForm_ && !readOnly_)
        groupForm_->exec();
}

void TMainForm::ExitBitBtnClick() { close(); }

void TMainForm::KanaMenuClick() { KanaMode = KanaMenu->isChecked(); }

void TMainForm::FolderMenuClick()
{
    if (readOnly_)
        return;
    auto storeFolder = [this](const std::string& folder) {
        try {
            SetFloppyFolder(folder);
        } catch (const std::exception& e) {
            Messages::error(this, QString::fromUtf8(e.what()));
        }
        FolderMenu->setChecked(!FloppyFolder().empty());
    };
    const QString current = QString::fromStdString(FloppyFolder());
    FolderMenu->setChecked(!current.isEmpty());
    if (!current.isEmpty() &&
        Messages::question(
            this, QStringLiteral("フロッピーの代わりに %1 を使っています。\rフロッピーを使うように戻しますか？")
                      .arg(QDir::toNativeSeparators(current)))) {
        storeFolder(std::string());
        return;
    }
    QFileDialog dialog(this, QStringLiteral("フロッピーの代わりに使うフォルダ"),
                       current.isEmpty() ? QDir::homePath() : current);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    storeFolder(dialog.selectedFiles().constFirst().toStdString());
}

void TMainForm::NoBreakMenuClick()
{
    // Kept at once; with the folder read-only, for this run only.
    try {
        SetChosenLineBreaks(NoBreakMenu->isChecked() ? LineBreaks::Omitted : LineBreaks::CrLf);
    } catch (const std::exception& e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    NoBreakMenu->setChecked(ChosenLineBreaks() == LineBreaks::Omitted);
}

void TMainForm::VersionMenuClick()
{
    TAboutBox box(this);
    box.exec();
}

void TMainForm::InputBitBtnClick()
{
    if (!inputForm_)
        return;
    if (inputForm_->isVisible())
        inputForm_->hide();
    else
        inputForm_->show();
}

// ---- Events -------------------------------------------------------------------

void TMainForm::MainTimerTimer()
{
    const QDateTime now = CurrentDateTime();
    TimePanel->setText(FormatClock(now));
    if (now.date() != shownToday_)
        UpdateWithdrawalDate();
}

void TMainForm::DataStrColGridKeyPress(QObject*, QChar& key)
{
    if (key != QChar(u'\r'))
        return;
    char16_t k = key.unicode();
    const std::string text = DataStrColGrid->EditorBytes();
    DataSet.DataStrColGridKeyPress(k, &text);
    key = k ? QChar(k) : QChar();
}

void TMainForm::DataStrColGridEnter(QObject*)
{
    CloseInputMethod(this);
    SetKeyToggle(Key::Kana, false);
}

} // namespace kelbrin
