#include "masters/sortform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "foundation/sjis.h"

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>

namespace kelbrin {

TSortForm::TSortForm(TStrColGrid& list, const GroupTable& groups, std::function<void(bool rowsMoved)> sorted,
                     QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), list_(list),
      sorted_(std::move(sorted))
{
    setObjectName(QStringLiteral("SortForm"));
    setWindowTitle(QStringLiteral("請求先マスタの並べ替え"));
    setDesignClientSize(420, 454);

    NewTitleLabel(this, QStringLiteral("★ 請求先マスタを並べ替えます"), 8, 8, 404, 30);

    auto* frame = new QGroupBox(QStringLiteral("並べ替え方法"), this);
    frame->setObjectName(QStringLiteral("SortGroupBox"));
    place(frame, 8, 46, 404, 304);
    auto radio = [this, frame](QRadioButton*& b, const char* name, const QString& caption, int y) {
        b = new QRadioButton(caption, frame);
        b->setObjectName(QString::fromLatin1(name));
        place(b, 20, y, 300, 24);
    };
    radio(CustomRadioButton, "CustomRadioButton", QStringLiteral("顧客番号"), 26);
    radio(AccountNameRadioButton, "AccountNameRadioButton", QStringLiteral("預金者名"), 60);
    radio(BankNameRadioButton, "BankNameRadioButton", QStringLiteral("銀行名・支店名"), 94);
    radio(BankCodeRadioButton, "BankCodeRadioButton", QStringLiteral("銀行ｺｰﾄﾞ・支店ｺｰﾄﾞ"), 128);
    radio(ShubetsuRadioButton, "ShubetsuRadioButton", QStringLiteral("預金種目・口座番号"), 162);
    radio(GroupRadioButton, "GroupRadioButton", QStringLiteral("ｸﾞﾙｰﾌﾟ番号"), 196);
    CustomRadioButton->setChecked(true);

    GroupGroupBox = new QGroupBox(frame);
    GroupGroupBox->setObjectName(QStringLiteral("GroupGroupBox"));
    place(GroupGroupBox, 40, 222, 350, 72);
    for (int n = 1; n <= kGroupCount; ++n) {
        auto* b = new TCheckBoxEx(QStringLiteral("#%1").arg(n), GroupGroupBox);
        b->setObjectName(QStringLiteral("CheckBoxEx%1").arg(n));
        b->setToolTip(sjis::toUnicode(groups[std::size_t(n - 1)]));
        place(b, 10 + ((n - 1) % 5) * 68, n <= 5 ? 10 : 40, 64, 22);
        connect(b, &QAbstractButton::clicked, this, [this] { CheckBoxExClick(); });
        CheckBoxEx[std::size_t(n - 1)] = b;
    }

    StartBitBtn = new TColorBitBtn(QStringLiteral("開始(&Y)"), this);
    StartBitBtn->setObjectName(QStringLiteral("StartBitBtn"));
    StartBitBtn->setDefault(true);
    place(StartBitBtn, 196, 360, 104, 32);
    connect(StartBitBtn, &QPushButton::clicked, this, [this] { StartBitBtnClick(); });
    StopBitBtn = new TColorBitBtn(QStringLiteral("閉じる(&C)"), this);
    StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
    StopBitBtn->setCancel(true);
    StopBitBtn->setModalResult(mrCancel);
    place(StopBitBtn, 308, 360, 104, 32);

    StatusPanel = NewStatusPanel(this,
                                 QStringLiteral("並べ替え方法を選択して \"開始\" を押してください\r"
                                                "請求先マスタの取消をすれば並替結果も取消します"),
                                 0, 402, 420, 52);

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
}

TSortForm::~TSortForm() = default;

void TSortForm::CheckBoxExClick() { GroupRadioButton->setChecked(true); }

CustomerOrder TSortForm::ChosenOrder() const
{
    if (AccountNameRadioButton->isChecked())
        return CustomerOrder::AccountName;
    if (BankNameRadioButton->isChecked())
        return CustomerOrder::BankName;
    if (BankCodeRadioButton->isChecked())
        return CustomerOrder::BankCode;
    if (ShubetsuRadioButton->isChecked())
        return CustomerOrder::Account;
    if (GroupRadioButton->isChecked())
        return CustomerOrder::Group;
    return CustomerOrder::CustomNo;
}

void TSortForm::StartBitBtnClick()
{
    std::vector<int> groups;
    for (int n = 1; n <= kGroupCount; ++n)
        if (CheckBoxEx[std::size_t(n - 1)]->isChecked())
            groups.push_back(n);
    bool moved = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        moved = SortCustomers(list_, ChosenOrder(), groups);
    }
    if (sorted_)
        sorted_(moved);
}

} // namespace kelbrin
