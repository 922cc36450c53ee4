#include "masters/historyform.h"

#include "controls/buttons.h"
#include "controls/csvfiledialog.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"
#include "platform/busycursor.h"
#include "platform/messages.h"

#include <optional>

namespace kelbrin {

THistoryForm::THistoryForm(const HistoryCustomer& customer, const std::string& name, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), customer_(customer),
      grid_(kHistoryColumns, 2, 0, 1)
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("振替履歴"));
    setDesignClientSize(520, 460);

    CustomerLabel = NewTitleLabel(this, QString(), 8, 8, 504, 30);
    CustomerLabel->setObjectName(QStringLiteral("CustomerLabel"));
    const QString who = customer.CustomNo.empty()
                            ? QStringLiteral("口座 %1-%2-%3")
                                  .arg(QString::fromLatin1(customer.BankCode), QString::fromLatin1(customer.ShitenCode),
                                       QString::fromLatin1(customer.Account))
                            : QStringLiteral("顧客番号 %1").arg(sjis::toUnicode(customer.CustomNo));
    CustomerLabel->setText(QStringLiteral("★ %1　%2").arg(who, sjis::toUnicode(name)));

    std::vector<std::string> titles;
    for (const char16_t* t : {u"引落日", u"ご請求金額", u"振替結果", u"依頼人ｺｰﾄﾞ"})
        titles.push_back(sjis::fromUnicode(QString::fromUtf16(t)));
    grid_.SetColTitles(titles);
    grid_.SetFixedAlignment(taCenter);
    grid_.SetOptions(grid_.Options() & ~TGridOptions(goEditing));
    grid_.SetOption(goRowSelect, true);
    grid_.SetCellAlignment(hcolDate, 0, taCenter);
    grid_.SetCellAlignment(hcolAmount, 0, taRightJustify);
    grid_.SetCellFormat(hcolAmount, 0, 1);
    grid_.SetCellAlignment(hcolIraiCode, 0, taCenter);
    HistoryStrColGrid = new TStrColGridView(&grid_, this);
    HistoryStrColGrid->setObjectName(QStringLiteral("HistoryStrColGrid"));
    HistoryStrColGrid->setColWidths({110, 120, 140, 110});
    HistoryStrColGrid->setScrollBars(ssVertical);
    HistoryStrColGrid->setAlwaysShowSelection(true);
    place(HistoryStrColGrid, 8, 44, 504, 330);

    StatusLabel = new TLabelEx(QString(), this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setAutoSize(false);
    StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(StatusLabel, 8, 378, 504, 24);

    AllCheckBox = new TCheckBoxEx(QStringLiteral("全請求先"), this);
    AllCheckBox->setObjectName(QStringLiteral("AllCheckBox"));
    AllCheckBox->setToolTip(QStringLiteral("全請求先の履歴をCSVファイルに書き出します"));
    place(AllCheckBox, 8, 418, 100, 28);
    CsvBitBtn = NewColorBitBtn(this, "CsvBitBtn", QStringLiteral("履歴CSV出力(&O)…"),
                               QStringLiteral("履歴をCSVファイルに書き出します"));
    place(CsvBitBtn, 112, 414, 170, 36);
    CloseBitBtn = NewColorBitBtn(this, "CloseBitBtn", QStringLiteral("閉じる(&E)"));
    CloseBitBtn->setCancel(true); // Esc
    CloseBitBtn->setModalResult(mrOk);
    place(CloseBitBtn, 412, 414, 100, 36);
    connect(CsvBitBtn, &QPushButton::clicked, this, [this] { CsvBitBtnClick(); });
    SetTabChain({HistoryStrColGrid, AllCheckBox, CsvBitBtn, CloseBitBtn});

    ScaleToScreen();
    centerOnScreen();

    std::optional<BusyCursor> busy(std::in_place);
    try {
        records_ = LoadCustomerHistory(customer_);
        loaded_ = true;
    } catch (const EHistoryFileError& e) {
        busy.reset();
        Messages::error(parent, e.message());
        return;
    } catch (const Error& e) {
        busy.reset();
        Messages::error(parent, QStringLiteral("履歴ファイルを読めません\r%1").arg(e.message()));
        return;
    }
    Fill();
    HistoryStrColGrid->setFocus();
}

THistoryForm::~THistoryForm()
{
    // The view watches the table, a member that goes before the children do.
    delete HistoryStrColGrid;
}

void THistoryForm::Fill()
{
    grid_.BeginUpdate();
    const int fixed = grid_.FixedRows();
    grid_.SetRowCount(fixed + std::max<int>(1, static_cast<int>(records_.size())));
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const HistoryRecord& r = records_[i];
        const int row = fixed + static_cast<int>(i);
        grid_.SetCell(hcolDate, row, HistoryDateText(r.Date).toStdString());
        grid_.SetCell(hcolAmount, row, r.Amount);
        grid_.SetCell(hcolResult, row, HistoryResultText(r));
        grid_.SetCell(hcolIraiCode, row, r.IraiCode);
        for (int c = 0; c < kHistoryColumns; ++c)
            grid_.SetCellColor(c, row, r.Failed() ? clRed : clWindow);
    }
    grid_.EndUpdate();
    std::size_t failed = 0;
    for (const HistoryRecord& r : records_)
        failed += r.Failed();
    StatusLabel->setText(records_.empty()
                             ? QStringLiteral("この請求先の履歴はありません")
                             : QStringLiteral("%1件（うち振替不可%2件）").arg(records_.size()).arg(failed));
}

void THistoryForm::CsvBitBtnClick()
{
    const bool all = AllCheckBox->isChecked();
    std::vector<HistoryRecord> all_records;
    if (all) {
        BusyCursor busy;
        try {
            all_records = LoadHistory();
        } catch (const EHistoryFileError& e) {
            Messages::error(this, e.message());
            return;
        } catch (const Error& e) {
            Messages::error(this, QStringLiteral("履歴ファイルを読めません\r%1").arg(e.message()));
            return;
        }
    }
    const std::vector<HistoryRecord>& records = all ? all_records : records_;
    const std::optional<CsvFileChoice> choice = AskCsvFile(this, CsvFileMode::Save, QStringLiteral("履歴CSV出力"));
    if (!choice)
        return;
    if (!WriteCsvFile(this, choice->path, [&] { return HistoryCsv(records, choice->encoding); }))
        return;
    Messages::information(this, QStringLiteral("履歴%1件をCSVファイルに書き出しました").arg(records.size()));
}

void ShowCustomerHistory(QWidget* parent, const HistoryCustomer& customer, const std::string& name)
{
    THistoryForm form(customer, name, parent);
    if (form.Loaded())
        form.exec();
}

} // namespace kelbrin
