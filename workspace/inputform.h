#pragma once
// The input assistant: a small window above the main window that shows one
// detail row of the request set in large fields and takes its amount. Every
// keystroke of the amount goes straight into the detail grid; the grid stays
// the only place that holds the set.
#include "controls/sizableform.h"

#include <QChar>
#include <functional>

class QAbstractButton;

namespace kelbrin {

class TEditEx;
class TLabelEx;
class TSpeedButtonEx;
class TStrColGridView;
class TransferDataSet;

class TInputForm : public TSizableForm {
    Q_OBJECT
public:
    // The set and its detail grid on the main window, and the main window's
    // button that shows and hides this window.
    TInputForm(TransferDataSet& set, TStrColGridView* dataGrid, QAbstractButton* inputButton,
               QWidget* parent = nullptr);
    ~TInputForm() override;

    // The main window's key handler of the detail grid (Enter moves or commits).
    std::function<void(QChar& key)> DataStrColGridKeyPress;

    void ShowDetailRow(int row);
    // The amount of detail row r is now `text`: the amount field takes it
    // without counting as typing when it shows that row.
    void TakeAmount(int row, const QString& text);

    TLabelEx* DataNoLabel = nullptr;
    TLabelEx* CustomNoLabel = nullptr;
    TLabelEx* AccountNameLabel = nullptr;
    TLabelEx* ShubetsuLabel = nullptr;
    TLabelEx* AccountLabel = nullptr;
    TEditEx* SeikyuuEdit = nullptr;
    TLabelEx* BankCodeLabel = nullptr;
    TLabelEx* ShitenCodeLabel = nullptr;
    TLabelEx* BankLabel = nullptr;
    TLabelEx* ShitenLabel = nullptr;
    TSpeedButtonEx* FirstBitBtn = nullptr;
    TSpeedButtonEx* PriorBitBtn = nullptr;
    TSpeedButtonEx* NextBitBtn = nullptr;
    TSpeedButtonEx* LastBitBtn = nullptr;

    bool Filling() const { return filling_; }

    void FirstBitBtnClick();
    void PriorBitBtnClick();
    void NextBitBtnClick();
    void LastBitBtnClick();
    void SeikyuuEditChange();
    void SeikyuuEditKeyDown(int& key);
    void SeikyuuEditKeyPress(QChar& key);

    // Writes the window's position to the settings (done when it is
    // destroyed). Runs once; throws EInOutError when the settings file
    // cannot be written.
    void FormDestroy();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void FormCreate();
    void FormActivate();
    void moveToRow(int row);
    TLabelEx* addField(const QString& title, const char* name, int x, int y, int titleWidth, int width,
                       Qt::Alignment align);

    TransferDataSet& set_;
    TStrColGridView* grid_;
    QAbstractButton* inputButton_;
    bool filling_ = false;
    int shownRow_ = -1; // the detail row the fields show
    bool destroyed_ = false;
};

} // namespace kelbrin
