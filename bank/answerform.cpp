#include "bank/answerform.h"

#include "bank/core/resultexport.h"
#include "controls/buttons.h"
#include "controls/csvfiledialog.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "platform/busycursor.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

namespace kelbrin {

namespace {

std::vector<std::string> titles(std::initializer_list<const char16_t*> list)
{
    std::vector<std::string> out;
    for (const char16_t* t : list)
        out.push_back(sjis::fromUnicode(QString::fromUtf16(t)));
    return out;
}

TLabelEx* MakeCaption(QWidget* parent, const QString& text)
{
    auto* l = new TLabelEx(text, parent);
    l->setAutoSize(false);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

TLabelEx* MakeValue(QWidget* parent, const char* name, Qt::Alignment align)
{
    auto* l = new TLabelEx(QString(), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoSize(false);
    l->setCtl3DStyle(bvLowered);
    l->setAlignment(align | Qt::AlignVCenter);
    l->margin().setAll(4, 0, 4, 0);
    return l;
}

TLabelEx* MakeBand(QWidget* parent, const QString& text)
{
    auto* l = new TLabelEx(text, parent);
    l->setAutoSize(false);
    l->setCtl3DStyle(bvRaised);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

TStrColGridView* MakeGrid(TStrColGrid* model, QWidget* parent, const char* name, const std::vector<int>& widths,
                          bool focusable)
{
    auto* v = new TStrColGridView(model, parent);
    v->setObjectName(QString::fromLatin1(name));
    model->SetFixedAlignment(taCenter);
    model->SetOptions(model->Options() & ~TGridOptions(goEditing));
    v->setColWidths(widths);
    if (!focusable) {
        v->setFocusPolicy(Qt::NoFocus);
        v->setScrollBars(ssNone);
    }
    return v;
}

} // namespace

TAnswerForm::TAnswerForm(QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      header_(4, 2, 0, 1), data_(kResultColumns, 2, 1, 1), totals_(6, 2, 0, 1), failed_(kResultColumns, 2, 1, 1)
{
    setObjectName(QStringLiteral("AnswerForm"));
    setWindowTitle(QStringLiteral("口座振替処理結果"));
    setDesignClientSize(968, 712);

    // Top strip.
    place(MakeCaption(this, QStringLiteral("依頼人ｺｰﾄﾞ")), 8, 12, 84, 28);
    IraiCodeData = MakeValue(this, "IraiCodeData", Qt::AlignHCenter);
    place(IraiCodeData, 94, 12, 110, 28);
    place(MakeCaption(this, QStringLiteral("依頼人お名前")), 214, 12, 96, 28);
    IraiNameData = MakeValue(this, "IraiNameData", Qt::AlignLeft);
    place(IraiNameData, 312, 12, 300, 28);
    place(MakeCaption(this, QStringLiteral("お引落指定日")), 622, 12, 96, 28);
    MonthData = MakeValue(this, "MonthData", Qt::AlignHCenter);
    place(MonthData, 718, 12, 36, 28);
    place(MakeCaption(this, QStringLiteral("月")), 758, 12, 20, 28);
    DayData = MakeValue(this, "DayData", Qt::AlignHCenter);
    place(DayData, 780, 12, 36, 28);
    place(MakeCaption(this, QStringLiteral("日")), 820, 12, 20, 28);
    CloseBitBtn = new TColorBitBtn(QStringLiteral("表示終了"), this);
    CloseBitBtn->setObjectName(QStringLiteral("CloseBitBtn"));
    CloseBitBtn->setCancel(true); // Esc
    CloseBitBtn->setModalResult(mrOk);
    place(CloseBitBtn, 860, 8, 100, 36);

    // The company's account.
    place(MakeBand(this, QStringLiteral("ご　入　金　口　座　デ　ー　タ")), 8, 56, 486, 24);
    header_.SetColTitles(titles({u"銀行名", u"支店名", u"種目", u"口座番号"}));
    header_.SetCellAlignment(2, 0, taCenter);
    header_.SetCellAlignment(3, 0, taCenter);
    HeaderStrColGrid = MakeGrid(&header_, this, "HeaderStrColGrid", {164, 164, 70, 80}, false);
    place(HeaderStrColGrid, 8, 82, 486, 56);

    // The bank's totals.
    const QString pairTitles[] = {QStringLiteral("合計"), QStringLiteral("振替済み"), QStringLiteral("振替不可")};
    const int pairX[] = {498, 651, 802};
    const int pairW[] = {153, 151, 158};
    for (int i = 0; i < 3; ++i)
        place(MakeBand(this, pairTitles[i]), pairX[i], 56, pairW[i], 24);
    totals_.SetColTitles(titles({u"件数", u"金額", u"件数", u"金額", u"件数", u"金額"}));
    totals_.SetAlignment(taRightJustify);
    for (int c : {1, 3, 5})
        totals_.SetCellFormat(c, 0, 1);
    TotalStrColGrid = MakeGrid(&totals_, this, "TotalStrColGrid", {45, 106, 45, 104, 45, 105}, false);
    place(TotalStrColGrid, 498, 82, 462, 56);

    // The customers, with the filter and the commands on the title's line.
    place(MakeBand(this, QStringLiteral("ご　　請　　求　　先　　結　　果　　デ　　ー　　タ")), 8, 150, 396, 24);
    FailedOnlyCheckBox = new TCheckBoxEx(QStringLiteral("振替不可のみ"), this);
    FailedOnlyCheckBox->setObjectName(QStringLiteral("FailedOnlyCheckBox"));
    place(FailedOnlyCheckBox, 412, 150, 112, 24);
    RedebitBitBtn = new TColorBitBtn(QStringLiteral("再振替データ作成(&R)…"), this);
    RedebitBitBtn->setObjectName(QStringLiteral("RedebitBitBtn"));
    RedebitBitBtn->setToolTip(QStringLiteral("振替不可の請求先で再振替の口座振替データを作成します"));
    place(RedebitBitBtn, 526, 146, 176, 28);
    HistoryBitBtn = new TColorBitBtn(QStringLiteral("履歴に記録(&H)"), this);
    HistoryBitBtn->setObjectName(QStringLiteral("HistoryBitBtn"));
    HistoryBitBtn->setToolTip(QStringLiteral("この振替結果を請求先の履歴に記録します"));
    place(HistoryBitBtn, 706, 146, 122, 28);
    CsvBitBtn = new TColorBitBtn(QStringLiteral("CSV出力(&O)…"), this);
    CsvBitBtn->setObjectName(QStringLiteral("CsvBitBtn"));
    place(CsvBitBtn, 832, 146, 128, 28);
    for (TStrColGrid* g : {&data_, &failed_}) {
        g->SetColTitles(titles({u"ﾃﾞｰﾀ番号", u"顧客番号", u"預金者名", u"預金種目", u"口座番号", u"ご請求金額",
                                u"振替結果", u"銀行ｺｰﾄﾞ", u"支店ｺｰﾄﾞ", u"銀行名", u"支店名"}));
        g->SetCellAlignment(rcShubetsu, 0, taCenter);
        g->SetCellAlignment(rcAccount, 0, taCenter);
        g->SetCellAlignment(rcSeikyuu, 0, taRightJustify);
        g->SetCellFormat(rcSeikyuu, 0, 1);
        // Whole rows are selected, so that what a copy takes is what shows.
        g->SetOption(goRowSelect, true);
    }
    data_.SetCell(rcDataNo, 1, "#1");
    // The result column is wide enough for a reason and "前回も振替不可".
    DataStrColGrid = MakeGrid(&data_, this, "DataStrColGrid", {75, 150, 232, 99, 80, 110, 200, 75, 75, 165, 165}, true);
    DataStrColGrid->setScrollBars(ssBoth);
    DataStrColGrid->setAlwaysShowSelection(true);
    DataStrColGrid->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers shift) {
        DataStrColGridKeyDown(key, shift);
    };
    DataStrColGrid->viewport()->installEventFilter(this);
    failed_.SetFixedAlignment(data_.FixedAlignment());
    failed_.SetOptions(data_.Options());
    place(DataStrColGrid, 8, 176, 952, 528);
    connect(FailedOnlyCheckBox, &QCheckBox::toggled, this, [this] { FailedOnlyCheckBoxClick(); });
    connect(CsvBitBtn, &QPushButton::clicked, this, [this] { CsvBitBtnClick(); });
    connect(RedebitBitBtn, &QPushButton::clicked, this, [this] { RedebitBitBtnClick(); });
    connect(HistoryBitBtn, &QPushButton::clicked, this, [this] { HistoryBitBtnClick(); });
    RedebitBitBtn->setEnabled(false);
    // The history is written beside the program, which a run that only
    // reads its folder does not do.
    HistoryBitBtn->setEnabled(!DataFolderReadOnly());
    SetTabChain({DataStrColGrid, FailedOnlyCheckBox, RedebitBitBtn, HistoryBitBtn, CsvBitBtn, CloseBitBtn});
    DataStrColGrid->setFocus();

    ScaleToScreen();
    setMaxWidth(width());
    centerOnScreen();
}

TAnswerForm::~TAnswerForm()
{
    // The grid views watch the tables, members that go before the children do.
    DataStrColGrid->viewport()->removeEventFilter(this);
    delete HeaderStrColGrid;
    delete TotalStrColGrid;
    delete DataStrColGrid;
}

void TAnswerForm::showEvent(QShowEvent* e)
{
    TSizableForm::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // Once the window is on screen, so that what was read stays shown
        // behind a message about the rest.
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TAnswerForm::FormShow()
{
    std::optional<BusyCursor> busy(std::in_place);
    const auto shared = std::make_shared<const ResultFile>(ReadResultFile(FilePath));
    const ResultFile& file = *shared;
    const ResultHeader& h = file.header;
    IraiCodeData->setText(sjis::toUnicode(h.IraiCode));
    IraiNameData->setText(sjis::toUnicode(h.IraiName));
    MonthData->setText(sjis::toUnicode(h.Month));
    DayData->setText(sjis::toUnicode(h.Day));
    FillResultGrids(shared, header_, data_, totals_);
    recordCount_ = static_cast<int>(file.RowCount());
    failedRows_.clear();
    for (std::size_t i = 0; i < file.RowCount(); ++i)
        if (file.Failed(i))
            failedRows_.push_back(data_.FixedRows() + static_cast<int>(i));
    file_ = shared;
    const QString historyProblem = MarkRepeatedFailures();
    failedFilled_ = &ShownGrid() == &failed_;
    if (failedFilled_)
        FillChosenRows(data_, failedRows_, failed_);
    busy.reset();
    RedebitBitBtn->setEnabled(redebitTarget_ != nullptr);
    if (file.problem != ResultProblem::None)
        Messages::error(this, ResultProblemText(file));
    if (!historyProblem.isEmpty())
        Messages::warning(this, historyProblem);
}

TStrColGrid& TAnswerForm::ShownGrid() { return DataStrColGrid->model(); }

int TAnswerForm::ShownRecordCount() const
{
    return &DataStrColGrid->model() == &failed_ ? static_cast<int>(failedRows_.size()) : recordCount_;
}

std::vector<int> TAnswerForm::SelectedRecordRows()
{
    const TStrColGrid& grid = ShownGrid();
    const TGridRect sel = grid.Selection();
    const int last = std::min(sel.Bottom, grid.FixedRows() + ShownRecordCount() - 1);
    std::vector<int> rows;
    for (int r = std::max(sel.Top, grid.FixedRows()); r <= last; ++r)
        rows.push_back(r);
    return rows;
}

void TAnswerForm::CopySelectedRows()
{
    const std::vector<int> rows = SelectedRecordRows();
    if (rows.empty())
        return; // the empty row of a file without records: nothing to take
    QGuiApplication::clipboard()->setText(ResultRowsAsTabText(ShownGrid(), rows));
}

void TAnswerForm::ExtendSelectionTo(int row)
{
    TStrColGrid& grid = ShownGrid();
    row = std::clamp(row, grid.FixedRows(), grid.RowCount() - 1);
    // The fixed end: the end of the selection the current row is not on.
    const TGridRect sel = grid.Selection();
    const int anchor = sel.Top == sel.Bottom ? grid.Row() : (grid.Row() == sel.Top ? sel.Bottom : sel.Top);
    grid.MoveTo(grid.Col(), row);
    grid.SetSelection(TGridRect{grid.FixedCols(), std::min(anchor, row), grid.ColCount() - 1, std::max(anchor, row)});
}

void TAnswerForm::DataStrColGridKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TStrColGrid& grid = ShownGrid();
    const bool ctrl = shift & Qt::ControlModifier;
    const bool alt = shift & (Qt::AltModifier | Qt::MetaModifier);
    if (alt)
        return;
    if (ctrl && !(shift & Qt::ShiftModifier) && (key == Qt::Key_C || key == Qt::Key_Insert)) {
        CopySelectedRows();
        key = 0;
        return;
    }
    if (ctrl && !(shift & Qt::ShiftModifier) && key == Qt::Key_A) {
        grid.SetSelection(TGridRect{grid.FixedCols(), grid.FixedRows(), grid.ColCount() - 1, grid.RowCount() - 1});
        DataStrColGrid->viewport()->update();
        key = 0;
        return;
    }
    if (!(shift & Qt::ShiftModifier))
        return;
    const int page = std::max(1, DataStrColGrid->VisibleRowCount());
    int row = grid.Row();
    switch (key) {
    case Qt::Key_Up:
        row -= 1;
        break;
    case Qt::Key_Down:
        row += 1;
        break;
    case Qt::Key_PageUp:
        row -= page;
        break;
    case Qt::Key_PageDown:
        row += page;
        break;
    case Qt::Key_Home:
        if (!ctrl)
            return;
        row = grid.FixedRows();
        break;
    case Qt::Key_End:
        if (!ctrl)
            return;
        row = grid.RowCount() - 1;
        break;
    default:
        return;
    }
    ExtendSelectionTo(row);
    key = 0;
}

bool TAnswerForm::eventFilter(QObject* watched, QEvent* e)
{
    // On the detail grid: Shift+click widens the selection to the row
    // clicked, and dragging with the button held selects the rows passed.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove) {
        if (watched == DataStrColGrid->viewport()) {
            auto* me = static_cast<QMouseEvent*>(e);
            const bool press = e->type() == QEvent::MouseButtonPress;
            const bool extend = press ? (me->button() == Qt::LeftButton && (me->modifiers() & Qt::ShiftModifier))
                                      : (me->buttons() & Qt::LeftButton) != 0;
            if (extend) {
                const QPoint cell = DataStrColGrid->cellAt(me->position().toPoint());
                const TStrColGrid& grid = ShownGrid();
                if (cell.y() >= grid.FixedRows() && (press || cell.y() != grid.Row())) {
                    if (press && !DataStrColGrid->hasFocus())
                        DataStrColGrid->setFocus(Qt::MouseFocusReason);
                    ExtendSelectionTo(cell.y());
                    return true;
                }
                if (press)
                    return true;
            }
        }
    }
    return TSizableForm::eventFilter(watched, e);
}

void TAnswerForm::FailedOnlyCheckBoxClick()
{
    const bool failedOnly = FailedOnlyCheckBox->isChecked();
    TStrColGrid& from = ShownGrid();
    TStrColGrid& to = failedOnly ? failed_ : data_;
    if (&from == &to)
        return;
    if (failedOnly && !failedFilled_) {
        BusyCursor busy;
        FillChosenRows(data_, failedRows_, failed_);
        failedFilled_ = true;
    }
    // The record the current row stands on, as a row of data_.
    const int fixed = data_.FixedRows();
    int record = from.Row();
    if (&from == &failed_)
        record = from.Row() - fixed < static_cast<int>(failedRows_.size()) ? failedRows_[from.Row() - fixed] : fixed;
    int target = record;
    if (failedOnly) {
        // The same record when it failed, otherwise the next failed one.
        const auto it = std::lower_bound(failedRows_.begin(), failedRows_.end(), record);
        const std::size_t index = it == failedRows_.end() ? failedRows_.size() - std::min<std::size_t>(1, failedRows_.size())
                                                          : static_cast<std::size_t>(it - failedRows_.begin());
        target = fixed + static_cast<int>(index);
    }
    DataStrColGrid->setModel(&to);
    to.PlaceCurrentCell(to.FixedCols(), std::clamp(target, to.FixedRows(), to.RowCount() - 1));
    DataStrColGrid->ScrollToCell(to.Col(), to.Row());
    DataStrColGrid->viewport()->update();
}

void TAnswerForm::CsvBitBtnClick()
{
    const std::optional<CsvFileChoice> choice = AskCsvFile(this, CsvFileMode::Save, QStringLiteral("CSV出力"));
    if (!choice)
        return;
    std::vector<int> rows(static_cast<std::size_t>(ShownRecordCount()));
    std::iota(rows.begin(), rows.end(), ShownGrid().FixedRows());
    if (!WriteCsvFile(this, choice->path, [&] { return ResultRowsAsCsv(ShownGrid(), rows, choice->encoding); }))
        return;
    Messages::information(this, QStringLiteral("%1件をCSVファイルに書き出しました").arg(rows.size()));
}

void RunAnswerCommand(QWidget* parent, TransferDataSet* redebitTarget)
{
    if (!Messages::question(parent, ResultPromptText(FloppyFolder())))
        return;
    TAnswerForm form(parent);
    std::optional<BusyCursor> busy(std::in_place);
    const BankMedium medium = CurrentBankMedium();
    const TransferFileLocation found = FindTransferFile(medium.root);
    busy.reset();
    switch (found.result) {
    case TransferFileSearch::NoMedium:
        Messages::error(parent, NoResultMediumText(medium.isFolder, medium.root.value_or(std::string())));
        return;
    case TransferFileSearch::NoFile:
        Messages::error(parent, NoTransferFileText());
        return;
    case TransferFileSearch::Found:
        break;
    }
    form.FilePath = found.path;
    form.SetRedebitTarget(redebitTarget);
    form.exec();
}

} // namespace kelbrin
