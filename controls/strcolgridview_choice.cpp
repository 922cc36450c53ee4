// The grid's column of choices: a drop-down list over a cell.
#include "controls/strcolgridview.h"

#include "foundation/sjis.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace kelbrin {

namespace {

// The box over the cell: it tells when its list closes, picked or not.
class ChoiceBox : public QComboBox {
public:
    ChoiceBox(QWidget* parent, std::function<void()> closed) : QComboBox(parent), closed_(std::move(closed))
    {
        setObjectName(QStringLiteral("ChoiceBox"));
        // Neither Tab nor a click can move the focus into the box, so it stays with the grid or
        // its in-place editor.
        setFocusPolicy(Qt::NoFocus);
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (closed_)
            closed_();
    }

private:
    std::function<void()> closed_;
};

} // namespace

void TStrColGridView::setChoiceColumn(int col, const QStringList& items)
{
    choiceCol_ = col;
    choiceItems_ = items;
}

bool TStrColGridView::OpenChoice(int row)
{
    TStrColGrid& g = *model_;
    // Title rows have no list: with 1 fixed row and 5 rows in all, rows 1 to 4 pass.
    if (choiceCol_ < 0 || choiceCol_ >= g.ColCount() || row < g.FixedRows() || row >= g.RowCount())
        return false;
    // Scrolling comes first because cellRect is empty for a cell off screen; a rectangle still
    // empty afterwards, as for a column of width 0, means there is nowhere to put the box.
    ScrollToCell(choiceCol_, row);
    const QRect cell = cellRect(choiceCol_, row);
    if (cell.isEmpty())
        return false;
    if (!choiceBox_) {
        auto* box = new ChoiceBox(viewport(), [this] {
            // Queued, because the list closes before activated is emitted: clearing choiceRow_ at
            // once would leave the pick without its row.
            QMetaObject::invokeMethod(
                this, [this] { choiceClosed(); }, Qt::QueuedConnection);
        });
        choiceBox_ = box;
        connect(box, &QComboBox::activated, this, [this](int index) {
            const int r = choiceRow_;
            // The model may have lost rows while the list was open, so the row is checked again
            // before the write.
            if (r < model_->FixedRows() || r >= model_->RowCount() || index < 0 || index >= choiceItems_.size())
                return;
            const std::string bytes = sjis::fromUnicode(choiceItems_[index]);
            // Picking the text the cell already holds writes nothing, so observers see no edit.
            if (model_->CellText(choiceCol_, r) != bytes)
                model_->SetCell(choiceCol_, r, bytes);
        });
    }
    choiceRow_ = row;
    choiceBox_->clear();
    choiceBox_->addItems(choiceItems_);
    // A cell text that is not among the items gives index -1, and the list opens with nothing
    // selected.
    choiceBox_->setCurrentIndex(choiceItems_.indexOf(sjis::toUnicode(g.CellText(choiceCol_, row))));
    choiceBox_->setGeometry(cell);
    choiceBox_->show();
    choiceBox_->showPopup();
    return true;
}

void TStrColGridView::choiceClosed()
{
    if (choiceBox_ && !choiceBox_->view()->isVisible())
        choiceBox_->hide();
    choiceRow_ = -1;
}

bool TStrColGridView::choiceKey(QKeyEvent* e)
{
    if (choiceCol_ < 0)
        return false;
    // F4 with Alt or Ctrl is not taken, which leaves Alt+F4 to the window.
    const bool f4 = e->key() == Qt::Key_F4 && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    const bool altDown = e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier);
    if (!f4 && !altDown)
        return false;
    return OpenChoice(model_->Row());
}

} // namespace kelbrin
