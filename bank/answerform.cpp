#include "bank/answerform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "platform/busycursor.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"

#include <QShowEvent>
#include <QTimer>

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
      header_(4, 2, 0, 1), data_(kResultColumns, 2, 1, 1), totals_(6, 2, 0, 1)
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

    // The customers.
    place(MakeBand(this, QStringLiteral("ご　　請　　求　　先　　結　　果　　デ　　ー　　タ")), 8, 150, 952, 24);
    data_.SetColTitles(titles({u"ﾃﾞｰﾀ番号", u"顧客番号", u"預金者名", u"預金種目", u"口座番号", u"ご請求金額",
                               u"振替結果", u"銀行ｺｰﾄﾞ", u"支店ｺｰﾄﾞ", u"銀行名", u"支店名"}));
    data_.SetCell(rcDataNo, 1, "#1");
    data_.SetCellAlignment(rcShubetsu, 0, taCenter);
    data_.SetCellAlignment(rcAccount, 0, taCenter);
    data_.SetCellAlignment(rcSeikyuu, 0, taRightJustify);
    data_.SetCellFormat(rcSeikyuu, 0, 1);
    DataStrColGrid = MakeGrid(&data_, this, "DataStrColGrid", {75, 183, 262, 99, 80, 110, 120, 75, 75, 165, 165}, true);
    DataStrColGrid->setScrollBars(ssBoth);
    DataStrColGrid->setAlwaysShowSelection(true);
    place(DataStrColGrid, 8, 176, 952, 528);

    ScaleToScreen();
    setMaxWidth(width());
    centerOnScreen();
}

TAnswerForm::~TAnswerForm()
{
    // The grid views watch the tables, members that go before the children do.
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
    const ResultFile file = ReadResultFile(FilePath);
    const ResultHeader& h = file.header;
    IraiCodeData->setText(sjis::toUnicode(h.IraiCode));
    IraiNameData->setText(sjis::toUnicode(h.IraiName));
    MonthData->setText(sjis::toUnicode(h.Month));
    DayData->setText(sjis::toUnicode(h.Day));
    FillResultGrids(file, header_, data_, totals_);
    busy.reset();
    if (file.problem != ResultProblem::None)
        Messages::error(this, ResultProblemText(file));
}

void RunAnswerCommand(QWidget* parent)
{
    if (!Messages::question(parent, QStringLiteral("ドライブにフロッピーを入れてください\r準備が出来たら \"はい\" を押してください")))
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
    form.exec();
}

} // namespace kelbrin
