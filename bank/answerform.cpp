#include "bank/answerform.h"

#include "bank/core/resultcheck.h"
#include "bank/core/resultexport.h"
#include "controls/buttons.h"
#include "controls/csvfiledialog.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "controls/windowdrops.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/sjis.h"
#include "platform/busycursor.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"

#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>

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
      header_(4, 2, 0, 1), data_(kResultColumns, 2, 1, 1), totals_(6, 2, 0, 1), groupRows_(kResultColumns, 2, 1, 1),
      failed_(kResultColumns, 2, 1, 1)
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

    // What the file says beyond its rows, and the choice of a group.
    NoticeLabel = new TLabelEx(QString(), this);
    NoticeLabel->setObjectName(QStringLiteral("NoticeLabel"));
    NoticeLabel->setAutoSize(false);
    NoticeLabel->setWordWrap(true);
    NoticeLabel->setFontColor(QColor(0xC0, 0x00, 0x00));
    NoticeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(NoticeLabel, 8, 142, 584, 42);
    GroupLabel = MakeCaption(this, QStringLiteral("グループ"));
    GroupLabel->setObjectName(QStringLiteral("GroupLabel"));
    place(GroupLabel, 598, 150, 60, 28);
    GroupComboBox = new QComboBox(this);
    GroupComboBox->setObjectName(QStringLiteral("GroupComboBox"));
    place(GroupComboBox, 660, 150, 300, 28);
    GroupLabel->setVisible(false);
    GroupComboBox->setVisible(false);

    // The customers, with the filter and the commands on the title's line.
    place(MakeBand(this, QStringLiteral("ご　　請　　求　　先　　結　　果　　デ　　ー　　タ")), 8, 192, 330, 24);
    FailedOnlyCheckBox = new TCheckBoxEx(QStringLiteral("振替不可のみ"), this);
    FailedOnlyCheckBox->setObjectName(QStringLiteral("FailedOnlyCheckBox"));
    place(FailedOnlyCheckBox, 344, 192, 104, 24);
    RedebitBitBtn = new TColorBitBtn(QStringLiteral("再振替データ作成(&R)…"), this);
    RedebitBitBtn->setObjectName(QStringLiteral("RedebitBitBtn"));
    RedebitBitBtn->setToolTip(QStringLiteral("振替不可の請求先で再振替の口座振替データを作成します"));
    place(RedebitBitBtn, 450, 188, 164, 28);
    HistoryBitBtn = new TColorBitBtn(QStringLiteral("履歴に記録(&H)"), this);
    HistoryBitBtn->setObjectName(QStringLiteral("HistoryBitBtn"));
    HistoryBitBtn->setToolTip(QStringLiteral("この振替結果を請求先の履歴に記録します"));
    place(HistoryBitBtn, 618, 188, 114, 28);
    CsvBitBtn = new TColorBitBtn(QStringLiteral("CSV出力(&O)…"), this);
    CsvBitBtn->setObjectName(QStringLiteral("CsvBitBtn"));
    place(CsvBitBtn, 736, 188, 114, 28);
    PrintBitBtn = new TColorBitBtn(QStringLiteral("印刷(&P)…"), this);
    PrintBitBtn->setObjectName(QStringLiteral("PrintBitBtn"));
    PrintBitBtn->setToolTip(QStringLiteral("振替結果の一覧を印刷します"));
    place(PrintBitBtn, 854, 188, 106, 28);
    for (TStrColGrid* g : {&data_, &groupRows_, &failed_}) {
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
    for (TStrColGrid* g : {&groupRows_, &failed_}) {
        g->SetFixedAlignment(data_.FixedAlignment());
        g->SetOptions(data_.Options());
    }
    place(DataStrColGrid, 8, 218, 952, 486);
    connect(FailedOnlyCheckBox, &QCheckBox::toggled, this, [this] { FailedOnlyCheckBoxClick(); });
    connect(CsvBitBtn, &QPushButton::clicked, this, [this] { CsvBitBtnClick(); });
    connect(RedebitBitBtn, &QPushButton::clicked, this, [this] { RedebitBitBtnClick(); });
    connect(HistoryBitBtn, &QPushButton::clicked, this, [this] { HistoryBitBtnClick(); });
    connect(PrintBitBtn, &QPushButton::clicked, this, [this] { PrintBitBtnClick(); });
    connect(GroupComboBox, &QComboBox::activated, this, [this](int index) { GroupComboBoxChange(index); });
    RedebitBitBtn->setEnabled(false);
    PrintBitBtn->setEnabled(false);
    // The history is written beside the program, which a run that only
    // reads its folder does not do.
    HistoryBitBtn->setEnabled(!DataFolderReadOnly());
    SetTabChain({DataStrColGrid, GroupComboBox, FailedOnlyCheckBox, RedebitBitBtn, HistoryBitBtn, CsvBitBtn,
                 PrintBitBtn, CloseBitBtn});
    DataStrColGrid->setFocus();
    // A result file dropped onto the window (its grid or list included) is
    // shown in its place.
    TakeFileDropsOnTheWholeWindow(this, DroppedResultFile, [this](const std::string& p) { OpenFile(p); });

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
    const QString name = QFileInfo(QFile::decodeName(FilePath.c_str())).fileName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("口座振替処理結果") : QStringLiteral("口座振替処理結果 - ") + name);
    group_ = 0;
    groupRowsOf_ = -1;
    failedOf_ = -1;
    FillResultGrids(shared, header_, data_, totals_);
    recordCount_ = static_cast<int>(file.RowCount());
    failedRows_.clear();
    for (std::size_t i = 0; i < file.RowCount(); ++i)
        if (file.Failed(i))
            failedRows_.push_back(data_.FixedRows() + static_cast<int>(i));
    file_ = shared;
    const QString historyProblem = MarkRepeatedFailures();

    GroupComboBox->clear();
    for (std::size_t g = 0; g < file.GroupCount(); ++g)
        GroupComboBox->addItem(ResultGroupCaption(file, g));
    GroupComboBox->setCurrentIndex(0);
    GroupLabel->setVisible(file.GroupCount() > 1);
    GroupComboBox->setVisible(file.GroupCount() > 1);
    notices_ = ResultNotices(file);
    NoticeLabel->setText(notices_.join(QStringLiteral("\n")));
    NoticeLabel->setToolTip(notices_.join(QStringLiteral("\n")));
    ShowGroupHeader();
    // The first row of the file, wherever the window stood before.
    data_.PlaceCurrentCell(data_.FixedCols(), data_.FixedRows());
    DataStrColGrid->setModel(&data_);
    ShowRows();
    busy.reset();
    UpdateCommands();
    if (file.problem != ResultProblem::None)
        Messages::error(this, ResultProblemText(file));
    if (!historyProblem.isEmpty())
        Messages::warning(this, historyProblem);
}

void TAnswerForm::OpenFile(const std::string& path)
{
    FilePath = path;
    FormShow();
}

void TAnswerForm::UpdateCommands()
{
    RedebitBitBtn->setEnabled(redebitTarget_ != nullptr && file_ != nullptr);
    PrintBitBtn->setEnabled(OnPrint != nullptr && file_ != nullptr && file_->HeaderRead());
}

void TAnswerForm::ShowGroupHeader()
{
    const ResultHeader empty;
    const ResultHeader& h = file_ && group_ < file_->GroupCount() ? file_->groups[group_].header : empty;
    IraiCodeData->setText(sjis::toUnicode(h.IraiCode));
    IraiNameData->setText(sjis::toUnicode(h.IraiName));
    MonthData->setText(sjis::toUnicode(h.Month));
    DayData->setText(sjis::toUnicode(h.Day));
    if (file_)
        FillResultGroupGrids(*file_, group_, header_, totals_);
    HeaderStrColGrid->viewport()->update();
    TotalStrColGrid->viewport()->update();
}

void TAnswerForm::GroupComboBoxChange(int group)
{
    if (!file_ || group < 0 || static_cast<std::size_t>(group) >= file_->GroupCount() ||
        static_cast<std::size_t>(group) == group_)
        return;
    group_ = static_cast<std::size_t>(group);
    if (GroupComboBox->currentIndex() != group)
        GroupComboBox->setCurrentIndex(group);
    ShowGroupHeader();
    ShowRows();
}

void TAnswerForm::ShowRows()
{
    const bool failedOnly = FailedOnlyCheckBox->isChecked();
    const int fixed = data_.FixedRows();
    // The record the current row stands on, as a row of data_.
    TStrColGrid& from = ShownGrid();
    int record = from.Row();
    if (&from != &data_) {
        const int at = from.Row() - fixed;
        record = at >= 0 && at < static_cast<int>(shownRows_.size()) ? shownRows_[static_cast<std::size_t>(at)] : fixed;
    }

    TStrColGrid* to = &data_;
    std::vector<int> rows;
    if (failedOnly || (file_ && file_->GroupCount() > 1)) {
        // The rows of the group shown, the failed ones only under the filter.
        if (file_ && group_ < file_->GroupCount()) {
            const ResultGroup& g = file_->groups[group_];
            for (std::size_t i = g.firstRow; i < g.firstRow + g.rowCount; ++i)
                if (!failedOnly || file_->Failed(i))
                    rows.push_back(fixed + static_cast<int>(i));
        }
        to = failedOnly ? &failed_ : &groupRows_;
        int& filledFor = failedOnly ? failedOf_ : groupRowsOf_;
        if (filledFor != static_cast<int>(group_)) {
            BusyCursor busy;
            FillChosenRows(data_, rows, *to);
            filledFor = static_cast<int>(group_);
        }
    }
    shownRows_ = std::move(rows);
    int target = record;
    if (to != &data_) {
        // The same record when it is shown, otherwise the next one that is.
        const auto it = std::lower_bound(shownRows_.begin(), shownRows_.end(), record);
        const std::size_t index = it == shownRows_.end()
                                      ? shownRows_.size() - std::min<std::size_t>(1, shownRows_.size())
                                      : static_cast<std::size_t>(it - shownRows_.begin());
        target = fixed + static_cast<int>(index);
    }
    DataStrColGrid->setModel(to);
    to->PlaceCurrentCell(to->FixedCols(), std::clamp(target, to->FixedRows(), to->RowCount() - 1));
    DataStrColGrid->ScrollToCell(to->Col(), to->Row());
    DataStrColGrid->viewport()->update();
}

TStrColGrid& TAnswerForm::ShownGrid() { return DataStrColGrid->model(); }

int TAnswerForm::ShownRecordCount() const
{
    return &DataStrColGrid->model() == &data_ ? recordCount_ : static_cast<int>(shownRows_.size());
}

std::optional<std::size_t> TAnswerForm::ShownRecord(int row) const
{
    const int fixed = data_.FixedRows();
    if (row < fixed || row - fixed >= ShownRecordCount())
        return std::nullopt;
    if (&DataStrColGrid->model() == &data_)
        return static_cast<std::size_t>(row - fixed);
    return static_cast<std::size_t>(shownRows_[static_cast<std::size_t>(row - fixed)] - fixed);
}

QString TAnswerForm::RowTip(int row) const
{
    const std::optional<std::size_t> record = ShownRecord(row);
    if (!record || !file_ || !file_->Failed(*record) || !file_->groups[file_->GroupOf(*record)].answered)
        return {};
    const char code = file_->Code(*record);
    return sjis::toUnicode(ResultShownText(code)) + QStringLiteral(": ") + sjis::toUnicode(ResultNextStepText(code));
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
    if (e->type() == QEvent::ToolTip && watched == DataStrColGrid->viewport()) {
        // Over a failed row: what the bank's reason asks of the office.
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = RowTip(DataStrColGrid->cellAt(help->pos()).y());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, DataStrColGrid->viewport());
        return true;
    }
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

void TAnswerForm::FailedOnlyCheckBoxClick() { ShowRows(); }

void TAnswerForm::CsvBitBtnClick()
{
    const std::optional<CsvFileChoice> choice = AskCsvFile(this, CsvFileMode::Save, QStringLiteral("CSV出力"));
    if (!choice)
        return;
    // Every row of the file, or its failed ones: whatever group is shown.
    std::vector<int> rows;
    if (FailedOnlyCheckBox->isChecked()) {
        rows = failedRows_;
    } else {
        rows.resize(static_cast<std::size_t>(recordCount_));
        std::iota(rows.begin(), rows.end(), data_.FixedRows());
    }
    ResultCsvLead lead;
    if (file_ && file_->GroupCount() > 1) {
        lead.titles = titles({u"ｸﾞﾙｰﾌﾟ", u"依頼人ｺｰﾄﾞ", u"お引落指定日"});
        lead.fields = [file = file_, fixed = data_.FixedRows()](int row) {
            const std::size_t g = file->GroupOf(static_cast<std::size_t>(row - fixed));
            const ResultHeader& h = file->groups[g].header;
            return std::vector<std::string>{std::to_string(g + 1), ResultCsvField(h.IraiCode), h.Month + "/" + h.Day};
        };
    }
    if (!WriteCsvFile(this, choice->path, [&] { return ResultRowsAsCsv(data_, rows, choice->encoding, lead); }))
        return;
    Messages::information(this, QStringLiteral("%1件をCSVファイルに書き出しました").arg(rows.size()));
}

void TAnswerForm::PrintBitBtnClick()
{
    if (!OnPrint || !file_ || !file_->HeaderRead())
        return;
    OnPrint(this, file_, QFileInfo(QFile::decodeName(FilePath.c_str())).fileName());
}

} // namespace kelbrin
