#include "workspace/selectform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/spinedit.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "foundation/sjis.h"
#include "masters/files/groupgrid.h"
#include "masters/files/masterfiles.h"
#include "platform/busycursor.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "workspace/set/extraction.h"

#include <QGroupBox>
#include <QRadioButton>

namespace kelbrin {

TSelectForm::TSelectForm(TransferDataSet& set, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), set_(set)
{
    setObjectName(QStringLiteral("SelectForm"));
    setWindowTitle(QStringLiteral("抽出の確認"));
    setDesignClientSize(470, 500);

    NewTitleLabel(this, QStringLiteral("★ グループに登録されている請求先を抽出します"), 8, 8, 454, 30);

    groupBox_ = new QGroupBox(QStringLiteral("抽出ｸﾞﾙｰﾌﾟ"), this);
    groupBox_->setObjectName(QStringLiteral("GroupBox"));
    place(groupBox_, 8, 44, 454, 330);

    // The group names, one row per group; the radio buttons stand beside their rows.
    GroupStrColGrid = new TStrColGridView(groupBox_);
    GroupStrColGrid->setObjectName(QStringLiteral("GroupStrColGrid"));
    TStrColGrid& g = GroupStrColGrid->model();
    SetUpGroupGrid(g);
    g.SetOptions(g.Options() & ~TGridOptions(goEditing));
    GroupStrColGrid->setFocusPolicy(Qt::NoFocus);
    GroupStrColGrid->setScrollBars(ssNone);
    GroupStrColGrid->setColWidths({80, 250});
    g.SetDefaultColCount(2);
    g.SetDefaultRowCount(kGroupCount + 1);
    GroupStrColGrid->setAutoAspect(asFull);
    place(GroupStrColGrid, 110, 52, 334, 264);

    const int rowHeight = 24;
    for (int i = 0; i <= kGroupCount; ++i) {
        auto* rb = new QRadioButton(i == 0 ? QStringLiteral("全て") : QStringLiteral("#%1").arg(i), groupBox_);
        rb->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        rb->setProperty("tag", i == 0 ? 0 : 9 + i);
        // "全て" heads the list; group n stands on the grid row of group n.
        place(rb, 16, i == 0 ? 24 : 52 + i * rowHeight + 2, 80, 20);
        RadioButtons[size_t(i)] = rb;
    }
    RadioButtons[0]->setChecked(true);

    auto* dateLabel = new TLabelEx(QStringLiteral("お引落指定日"), this);
    place(dateLabel, 24, 390, 110, 24);
    MonthSpinEdit = new TSpinEdit(this);
    MonthSpinEdit->setObjectName(QStringLiteral("MonthSpinEdit"));
    DaySpinEdit = new TSpinEdit(this);
    DaySpinEdit->setObjectName(QStringLiteral("DaySpinEdit"));
    for (TSpinEdit* s : {MonthSpinEdit, DaySpinEdit}) {
        s->setAlignment(Qt::AlignCenter);
        s->setMaxLength(2);
        s->setMinValue(1);
    }
    MonthSpinEdit->setMaxValue(12);
    DaySpinEdit->setMaxValue(31);
    place(MonthSpinEdit, 140, 386, 56, 28);
    auto* monthLabel = new TLabelEx(QStringLiteral("月"), this);
    place(monthLabel, 200, 390, 20, 24);
    place(DaySpinEdit, 226, 386, 56, 28);
    auto* dayLabel = new TLabelEx(QStringLiteral("日"), this);
    place(dayLabel, 286, 390, 20, 24);

    auto* bottom = new TLabelEx(
        QStringLiteral("グループを選択して \"抽出\" を押してください\nお引落指定日はメイン画面で後で変更できます"),
        this);
    bottom->setObjectName(QStringLiteral("BottomLabel"));
    bottom->setAutoSize(false);
    bottom->setCtl3DStyle(bvLowered);
    bottom->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(bottom, 8, 424, 454, 44);

    StartBitBtn = new TColorBitBtn(QStringLiteral("抽出(&Y)"), this);
    StartBitBtn->setObjectName(QStringLiteral("StartBitBtn"));
    StartBitBtn->setDefault(true);
    place(StartBitBtn, 250, 472, 100, 26);
    connect(StartBitBtn, &QPushButton::clicked, this, [this] { StartBitBtnClick(); });

    StopBitBtn = new TColorBitBtn(QStringLiteral("いいえ(&N)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setToolTip(QStringLiteral("抽出を取消します"));
    StopBitBtn->setCancel(true);
    place(StopBitBtn, 360, 472, 100, 26);
    connect(StopBitBtn, &QPushButton::clicked, this, [this] { done(mrNo); });

    FormCreate();
}

TSelectForm::~TSelectForm()
{
    // A settings file that cannot be written loses the default day; the user
    // is told, and the dialog goes all the same.
    try {
        FormDestroy();
    } catch (const std::exception& e) {
        Messages::error(nullptr, QString::fromUtf8(e.what()));
    }
}

void TSelectForm::FormCreate()
{
    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
    centerOnScreen();
    // A group file that cannot be created is reported and the dialog opens
    // all the same: the extraction only reads. An unreadable group file shows
    // no names.
    try {
        EnsureDataFile(kGroupTableName);
    } catch (const Error& e) {
        Messages::error(nullptr, e.message());
    }
    LoadGroupGrid(GroupStrColGrid->model(), DataFilePath(kGroupTableName));
    MonthSpinEdit->setValue(CurrentDateTime().date().month());
    DaySpinEdit->setValue(ReadInt(setting::kSelect, setting::kDate, setting::kDateDefault));
}

void TSelectForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    WriteInt(setting::kSelect, setting::kDate, DaySpinEdit->value());
}

int TSelectForm::SelectedTag() const
{
    for (QRadioButton* rb : RadioButtons)
        if (rb->isChecked())
            return rb->property("tag").toInt();
    return 0;
}

void TSelectForm::StartBitBtnClick()
{
    // A number typed and not yet left (Enter or Alt+Y straight from the
    // field) goes through the fields' limits too: day 45 becomes 31.
    MonthSpinEdit->setValue(MonthSpinEdit->value());
    DaySpinEdit->setValue(DaySpinEdit->value());
    {
        BusyCursor busy;
        try {
            report_ = ExtractTransferData(set_, SelectedTag(), MonthSpinEdit->value(), DaySpinEdit->value());
        } catch (const Error& e) {
            // The set holds what was read so far; the user is told why it stopped.
            busy.release();
            Messages::error(this, e.message());
        }
    }
    done(mrYes);
}

} // namespace kelbrin
