#include "masters/yuchoform.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "masters/bankcodesource.h"
#include "masters/editorfields.h"
#include "platform/messages.h"

#include <memory>
#include <unordered_map>

namespace kelbrin {

YuchoBranchName YuchoBranchesOf(BankCodeSource* bankCodes)
{
    // One lookup is made for one dialog or one import: each branch is looked
    // up in the table once (an import converts many rows of few branches).
    auto known = std::make_shared<std::unordered_map<std::string, std::optional<std::string>>>();
    return [bankCodes, known](std::string_view shitenCode) -> std::optional<std::string> {
        if (!bankCodes)
            return std::nullopt;
        const auto [at, added] = known->try_emplace(std::string(shitenCode));
        if (added) {
            std::optional<BankBranch> found = bankCodes->FindBankBranch(kYuchoBankCode, shitenCode);
            if (found)
                at->second = std::move(found->Shiten);
        }
        return at->second;
    };
}

TYuchoForm::TYuchoForm(YuchoBranchName branchName, QWidget* parent)
    : TSizableForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      branchName_(std::move(branchName))
{
    setObjectName(QStringLiteral("YuchoForm"));
    setWindowTitle(QStringLiteral("ゆうちょ銀行の口座"));
    setDesignClientSize(360, 214);

    NewTitleLabel(this, QStringLiteral("★ ゆうちょ銀行の記号・番号を入力します"), 8, 8, 344, 30);

    auto field = [this](const char* name, const QString& caption, int maxBytes, const QString& hint, int y) {
        PlaceCaption(this, caption, 24, y, 60);
        TEditEx* e = NewInputEdit(this, name, maxBytes, hint);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        // Full-width digits typed or pasted come in as digits.
        e->setBankCharacters(true);
        place(e, 84, y - 2, 120, 26);
        return e;
    };
    KigouEdit = field("KigouEdit", QStringLiteral("記号"), 5, QStringLiteral("数字５桁"), 52);
    BangouEdit = field("BangouEdit", QStringLiteral("番号"), 8, QStringLiteral("数字８桁まで"), 86);

    OkBitBtn = new TColorBitBtn(QStringLiteral("OK"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    place(OkBitBtn, 136, 124, 104, 32);
    connect(OkBitBtn, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    CancelBitBtn = new TColorBitBtn(QStringLiteral("キャンセル"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    CancelBitBtn->setCancel(true);
    CancelBitBtn->setModalResult(mrCancel);
    place(CancelBitBtn, 248, 124, 104, 32);

    StatusPanel = new TPanelEx(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setBevelOuter(bvLowered);
    StatusPanel->setBorderScaled(true);
    StatusPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusPanel->setText(QStringLiteral("記号が「1」で始まれば通常貯金（普通預金）\r"
                                        "「0」で始まれば振替口座（当座預金）です"));
    place(StatusPanel, 0, 166, 360, 48);

    setTabOrder(KigouEdit, BangouEdit);
    setTabOrder(BangouEdit, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);
    KigouEdit->setFocus(Qt::OtherFocusReason);

    ScaleToScreen();
    setMaxWidth(width());
    setMaxHeight(height());
}

TYuchoForm::~TYuchoForm() = default;

void TYuchoForm::OkBitBtnClick()
{
    // The fields take bank characters: digits are ASCII, anything else is
    // refused by the conversion whatever its bytes.
    const YuchoConversion c =
        ConvertYucho(KigouEdit->text().toStdString(), BangouEdit->text().toStdString(), branchName_);
    if (!c.account) {
        Messages::error(this, c.message);
        TEditEx* at = c.field == YuchoField::Kigou ? KigouEdit : BangouEdit;
        at->setFocus(Qt::OtherFocusReason);
        at->selectAll();
        return;
    }
    // A check digit that disagrees is most likely a slip of the keys; the
    // user may know the account to be right all the same.
    if (!c.checkDigitAgrees &&
        !Messages::question(
            this, QStringLiteral("記号・番号の検査数字が合いません。\r記号か番号の打ち間違いかもしれません。\r"
                                 "このまま使いますか？"))) {
        KigouEdit->setFocus(Qt::OtherFocusReason);
        KigouEdit->selectAll();
        return;
    }
    account_ = c.account;
    done(mrOk);
}

} // namespace kelbrin
