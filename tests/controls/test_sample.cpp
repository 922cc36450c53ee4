// Renders a sample window built from the controls into
// <build>/tests/controls_sample.png, to look at the Japanese text.
#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/labelex.h"
#include "controls/sizableform.h"
#include "controls/spinedit.h"
#include "platform/screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

// The constructor lays out the whole window: each control gets the window or one of its panels as
// parent, which then deletes it, and place() takes its position in design units relative to that
// parent. Scaling comes last, so a ScreenOverride has to be in force before the window is
// constructed.
class SampleWindow : public TSizableForm {
public:
    SampleWindow()
    {
        setWindowTitle(QStringLiteral("Kelbrin"));
        setDesignClientSize(560, 300);

        auto* title = new TPanelEx(this);
        title->setObjectName(QStringLiteral("TitleFramePanel"));
        title->setBevelOuter(bvLowered);
        title->setBorderWidth(2);
        title->setBorderScaled(true);
        // 8 + 544 = 552 leaves a margin of 8 in the design width of 560; the button panel (380 +
        // 172) and the time panel (432 + 120) end on the same 552.
        place(title, 8, 8, 544, 44);

        auto* caption = new TLabelEx(QStringLiteral("ご　請　求　先　デ　ー　タ"), title);
        caption->setFont3D(true);
        caption->setFontColor(QColor(0, 0, 128));
        // The label's font cannot be changed in place: a copy is altered and set back, so the
        // family and other attributes stay as they were.
        QFont big = caption->font();
        big.setPointSize(14);
        big.setBold(true);
        caption->setFont(big);
        // Zero width and height leave the size to the label, which takes it from its text and
        // font; renderSample() checks that against sizeHint().
        place(caption, 12, 8, 0, 0);

        auto* no = new TLabelEx(QStringLiteral("《ﾃﾞｰﾀ番号:"), this);
        place(no, 16, 64, 0, 0);
        auto* noData = new TLabelEx(QStringLiteral("#12"), this);
        noData->setObjectName(QStringLiteral("DataNoLabel"));
        // Without auto-sizing the label keeps the 80 by 24 box it is placed with, and
        // renderSample() skips its size check.
        noData->setAutoSize(false);
        noData->setAlignment(Qt::AlignRight);
        noData->setColor(Qt::white);
        noData->setBorderStyle(bsSingle);
        noData->margin().setRight(4);
        place(noData, 110, 60, 80, 24);

        auto* nameLabel = new TLabelEx(QStringLiteral("預金者名"), this);
        place(nameLabel, 16, 100, 0, 0);
        auto* name = new TEditEx(this);
        name->setObjectName(QStringLiteral("AccountNameEdit"));
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        name->setText(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ 山田太郎"));
        place(name, 110, 96, 250, 24);

        auto* amountLabel = new TLabelEx(QStringLiteral("ご請求金額"), this);
        place(amountLabel, 16, 136, 0, 0);
        auto* amount = new TEditEx(this);
        amount->setObjectName(QStringLiteral("SeikyuuEdit"));
        amount->setText(QStringLiteral("1,500"));
        place(amount, 110, 132, 120, 24);
        auto* yen = new TLabelEx(QStringLiteral("円"), this);
        place(yen, 236, 136, 0, 0);

        auto* dateLabel = new TLabelEx(QStringLiteral("お引落指定日"), this);
        dateLabel->setCtl3DStyle(bvLowered);
        dateLabel->margin().setAll(4, 2, 4, 2);
        place(dateLabel, 16, 172, 0, 0);
        auto* month = new TSpinEdit(this);
        month->setObjectName(QStringLiteral("MonthSpinEdit"));
        month->setMinValue(1);
        month->setMaxValue(12);
        month->setAlignment(Qt::AlignCenter);
        month->setValue(3);
        place(month, 130, 170, 48, 24);
        place(new TLabelEx(QStringLiteral("月"), this), 182, 174, 0, 0);
        auto* day = new TSpinEdit(this);
        day->setObjectName(QStringLiteral("DaySpinEdit"));
        day->setMinValue(1);
        day->setMaxValue(31);
        day->setAlignment(Qt::AlignCenter);
        day->setValue(27);
        place(day, 204, 170, 48, 24);
        place(new TLabelEx(QStringLiteral("日"), this), 256, 174, 0, 0);

        auto* disabled = new TLabelEx(QStringLiteral("事前登録"), this);
        disabled->setEnabled(false);
        place(disabled, 300, 174, 0, 0);

        auto* buttons = new TPanelEx(this);
        buttons->setObjectName(QStringLiteral("ButtonPanel"));
        buttons->setBorderWidth(4);
        buttons->setBorderScaled(true);
        // Children count from the panel's corner. Rows are 40 apart (10, 50, 90, 130) and 32 high,
        // so the last ends at 162 of 180; two buttons of 72 with a gap of 8 fill the same 152 as
        // one wide button.
        place(buttons, 380, 60, 172, 180);
        auto* select = new TColorBitBtn(QStringLiteral("抽出(&N)…"), buttons);
        select->setObjectName(QStringLiteral("SelectBitBtn"));
        select->setToolTip(QStringLiteral("請求先マスタから請求先データを抽出します"));
        place(select, 10, 10, 152, 32);
        auto* prior = new TColorBitBtn(QStringLiteral("前(&B)"), buttons);
        prior->setAllowTimer(true);
        place(prior, 10, 50, 72, 32);
        auto* next = new TColorBitBtn(QStringLiteral("次(&N)"), buttons);
        next->setAllowTimer(true);
        next->setEnabled(false);
        place(next, 90, 50, 72, 32);
        auto* input = new TColorSpeedButton(QStringLiteral("入力(&I)…"), buttons);
        input->setObjectName(QStringLiteral("InputBitBtn"));
        place(input, 10, 90, 152, 32);
        auto* list = new TColorSpeedButton(QStringLiteral("一覧(&V)…"), buttons);
        list->setFlat(true);
        place(list, 10, 130, 72, 32);
        auto* first = new TSpeedButtonEx(QStringLiteral("先頭"), buttons);
        place(first, 90, 130, 72, 32);

        auto* status = new TPanelEx(this);
        status->setObjectName(QStringLiteral("ChangePanel"));
        status->setBevelOuter(bvLowered);
        status->setText(QStringLiteral("変更"));
        place(status, 8, 264, 120, 26);
        auto* time = new TPanelEx(this);
        time->setObjectName(QStringLiteral("TimePanel"));
        time->setBevelOuter(bvLowered);
        time->setText(QStringLiteral("4月5日(土) 9:5"));
        place(time, 432, 264, 120, 26);

        ScaleToScreen();
        // The limits are read after scaling, so they are the scaled size: 700 by 375 on a
        // 1280x1024 screen, not the designed 560 by 300.
        setMaxWidth(width());
        setMaxHeight(height());
    }
};

} // namespace

namespace {
// Returns void because the ASSERT macros leave the function with a plain return. A failure
// therefore ends only this screen size, and the calling test goes on with the next.
void renderSample(QSize screenSize, const QString& fileName)
{
    // Declared before the window, whose constructor already scales to the screen; locals are
    // destroyed in reverse order, so the window is also gone before the override ends.
    ScreenOverride screen(screenSize);
    SampleWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    ASSERT_TRUE(img.save(path)) << path.toStdString();

    // Nothing clipped: every auto-sized label is as large as its caption, and
    // every control lies inside the window.
    for (TLabelEx* l : w.findChildren<TLabelEx*>()) {
        if (l->autoSize()) {
            EXPECT_EQ(l->size(), l->sizeHint()) << l->text().toStdString();
        }
        // A label's own position counts from its parent, so one inside a panel has to be mapped:
        // the title caption at 12,8 in the panel at 8,8 stands at 20,16 in the unscaled window.
        const QRect inWindow(l->mapTo(&w, QPoint(0, 0)), l->size());
        EXPECT_TRUE(w.rect().contains(inWindow)) << l->text().toStdString();
    }
}
} // namespace

// The two sizes give the factors 1 and 1.25, so the label checks run both unscaled and with scaled
// fonts.
TEST(Sample, RendersTheControlsIntoAPicture)
{
    renderSample(QSize(1024, 768), QStringLiteral("controls_sample.png"));
    renderSample(QSize(1280, 1024), QStringLiteral("controls_sample_1280x1024.png"));
}
