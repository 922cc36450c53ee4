/*
 * Shows the rows it is given as a checklist and reports which ones stayed checked. The constructor
 * makes one item per row and keeps no copy of the rows; Accepted reads the items back in the same
 * order, so the caller matches the answers to its rows by index. The buttons only close the dialog
 * with mrOk or mrCancel, and recording anything is left to the caller.
 */
#include "bank/carryform.h"

#include "controls/buttons.h"
#include "controls/labelex.h"
#include "foundation/format.h"
#include "foundation/sjis.h"

#include <QListWidget>

namespace kelbrin {

QString TCarryForm::LineText(const Row& row)
{
    const HistoryRecord& r = row.record;
    // One arg call with all three values fills the places in a single pass, so a "%1" inside a
    // customer's name is not taken for a placeholder.
    QString line = QStringLiteral("%1　%2　%3円")
                       .arg(r.CustomNo.empty() ? QStringLiteral("（顧客番号なし）") : sjis::toUnicode(r.CustomNo),
                            sjis::toUnicode(r.AccountName), FormatAmount(r.Amount));
    // The addition appears only for a positive amount already carried, which this row's amount
    // would replace.
    if (row.carriedNow > 0)
        line += QStringLiteral("（繰越中の%1円に代えて）").arg(QString::fromStdString(FormatThousands(row.carriedNow)));
    return line;
}

TCarryForm::TCarryForm(const std::vector<Row>& rows, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CarryForm"));
    setWindowTitle(QStringLiteral("前月繰越"));
    setDesignClientSize(520, 400);

    NewTitleLabel(this, QStringLiteral("★ 資金不足の金額を次回の請求に繰り越します"), 8, 8, 504, 30);
    NoteLabel = new TLabelEx(QStringLiteral("チェックした請求先は、この金額を次回の口座振替の請求額に加えます。\n"
                                            "再振替などで集める請求先は、チェックを外してください。"),
                             this);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setAutoSize(false);
    NoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(NoteLabel, 8, 44, 504, 44);

    CarryListWidget = new QListWidget(this);
    CarryListWidget->setObjectName(QStringLiteral("CarryListWidget"));
    for (const Row& r : rows) {
        auto* item = new QListWidgetItem(LineText(r), CarryListWidget);
        // ItemIsUserCheckable is what lets the user change the check mark.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    CarryListWidget->setCurrentRow(0);
    place(CarryListWidget, 8, 94, 504, 250);

    CarryBitBtn = NewColorBitBtn(this, "CarryBitBtn", QStringLiteral("繰り越す(&Y)"),
                                 QStringLiteral("チェックした請求先の金額を次回の請求に加えて、振替結果を記録します"));
    CarryBitBtn->setDefault(true);
    place(CarryBitBtn, 288, 356, 108, 32);
    connect(CarryBitBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    CancelBitBtn =
        NewColorBitBtn(this, "CancelBitBtn", QStringLiteral("取消(&C)"), QStringLiteral("振替結果を記録しません"));
    CancelBitBtn->setCancel(true);
    place(CancelBitBtn, 404, 356, 108, 32);
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ScaleToScreen();
    // Comes after scaling, when the list has its final starting place.
    setVerticalStretch(CarryListWidget);
    setMaxWidth(width());
    centerOnScreen();
    CarryListWidget->setFocus();
}

TCarryForm::~TCarryForm() = default;

std::vector<bool> TCarryForm::Accepted() const
{
    // The check marks are read as they stand, even after a cancel, so the dialog's result has to
    // be tested first. No rows give an empty vector.
    std::vector<bool> out;
    for (int i = 0; i < CarryListWidget->count(); ++i)
        out.push_back(CarryListWidget->item(i)->checkState() == Qt::Checked);
    return out;
}

} // namespace kelbrin
