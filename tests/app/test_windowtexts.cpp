// The fixed texts of the dialogs as the user sees them, one table: each
// window shown on the design screen, its title, every caption and hint of
// its controls (found by name, visible, the text whole in its control), its
// default button and whether its size is fixed; and the slot list of the
// open and save dialogs. What the windows do is tested with each window.
#include "bank/floppyform.h"
#include "controls/buttons.h"
#include "controls/controlbase.h"
#include "controls/labelex.h"
#include "controls/strcolgridview.h"
#include "platform/screen.h"
#include "reports/printform.h"
#include "testdir.h"
#include "workspace/openform.h"
#include "workspace/saveform.h"
#include "workspace/set/saveslots.h"
#include "workspace/set/transferdataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kelbrin;

namespace {

struct Text {
    const char* object;   // the control's name
    const char16_t* text; // its caption as shown
    const char16_t* hint; // its tip; nullptr: none asked for
};

struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>(TransferDataSet&)> make;
    const char16_t* title;
    const char* defaultButton; // what Enter in the window presses; nullptr: none
    std::vector<Text> texts;
};

const std::vector<Window>& windows()
{
    static const std::vector<Window> all = {
        {"the open dialog",
         [](TransferDataSet& s) { return std::make_unique<TOpenForm>(s); },
         u"口座振替データ表示",
         nullptr,
         {{"TitleLabel", u"★ 保存ＮＯの口座振替データを取出します", nullptr},
          {"StatusPanel", u"保存名を選択して開くボタンを押してください", nullptr},
          {"OpenBitBtn", u"開く(&O)", u"選択している口座振替データを取出します"},
          {"CancelBitBtn", u"取消(&C)", u"取出を取消します"}}},
        {"the save dialog",
         [](TransferDataSet& s) { return std::make_unique<TSaveForm>(s); },
         u"口座振替データ保存",
         nullptr,
         {{"TitleLabel", u"★ 保存ＮＯに口座振替データを保存します", nullptr},
          {"BottomLabel", u"保存名を入力して保存ボタンを押してください\n保存先の既存のデータは上書きされます", nullptr},
          {"SaveBitBtn", u"保存(&S)", u"選択している＃に口座振替データを保存します"},
          {"DeleteBitBtn", u"削除(&D)", u"選択している口座振替データを削除します"},
          {"CancelBitBtn", u"取消(&C)", u"保存を取消します"}}},
        {"the floppy confirmation",
         [](TransferDataSet& s) { return std::make_unique<TFloppyForm>(s); },
         u"フロッピー作成の確認",
         "StartBitBtn",
         {{"TitleLabel", u"★ 表示している口座振替データでフロッピーを作成します", nullptr},
          {"InsertLabel", u"ドライブにフロッピーを入れてください", nullptr},
          {"ReadyLabel", u"準備が出来たら \"はい\" を押してください", nullptr},
          // Records followed by CR LF unless the user chose otherwise.
          {"FormLabel", u"形式：改行あり（1件ごとにCR LF）", nullptr},
          {"TwoDisksLabel", u"フロッピーは２枚用意してください", nullptr},
          {"OverwriteLabel", u"フロッピーの既存データはすべて上書きされます", nullptr},
          {"StartBitBtn", u"はい(&Y)", nullptr},
          {"SaveAsBitBtn", u"名前を付けて保存(&A)…",
           u"インターネットバンキングに送るファイルを、名前と保存先を選んで作成します"},
          {"StopBitBtn", u"いいえ(&N)", nullptr}}},
        {"the print confirmation",
         [](TransferDataSet& s) { return std::make_unique<TPrintForm>(s); },
         u"印刷開始の確認",
         "PreviewBitBtn",
         {{"TitleLabel", u"★ 表示している口座振替データを印刷します", nullptr},
          {"StatusPanel", u" \"ﾌﾟﾚﾋﾞｭｰ\" を押してください\nﾌﾟﾚﾋﾞｭｰ画面で印刷とプリンタの設定ができます", nullptr},
          {"PreviewBitBtn", u"ﾌﾟﾚﾋﾞｭｰ(&P)", nullptr},
          {"StopBitBtn", u"閉じる(&C)", nullptr}}},
    };
    return all;
}

// The caption a control shows, and the room it has for it.
QString captionOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<TLabelEx*>(w))
        return l->text();
    if (auto* p = qobject_cast<TPanelEx*>(w))
        return p->text();
    return QString();
}

// The caption without its mnemonic marks, line by line, as it is drawn.
QStringList drawnLines(const QString& caption)
{
    QString shown = caption;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown.split(QLatin1Char('\n'));
}

// The widest line of the caption fits the control, the lines its height.
bool captionFits(QWidget* w, const QString& caption)
{
    const QFontMetrics fm = w->fontMetrics();
    const QStringList lines = drawnLines(caption);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest <= w->width() && fm.height() * int(lines.size()) <= w->height();
}

} // namespace

TEST(WindowTexts, EveryDialogShowsItsFixedTextsWhole)
{
    test::ProgramDir dir;
    ScreenOverride screen{QSize(1024, 768)};
    for (const Window& win : windows()) {
        SCOPED_TRACE(win.name);
        TransferDataSet set;
        std::unique_ptr<QWidget> w = win.make(set);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(win.title));
        EXPECT_EQ(w->maximumSize(), w->size()) << "the dialog cannot be made larger";
        QPushButton* def = FindDefaultButton(w.get());
        EXPECT_EQ(def ? def->objectName().toStdString() : std::string("none"),
                  win.defaultButton ? win.defaultButton : "none");
        for (const Text& t : win.texts) {
            SCOPED_TRACE(t.object);
            auto* c = w->findChild<QWidget*>(QString::fromLatin1(t.object));
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->isVisible());
            const QString caption = captionOf(c);
            EXPECT_EQ(caption, QString::fromUtf16(t.text));
            EXPECT_TRUE(captionFits(c, caption)) << "cut off in " << c->width() << "x" << c->height();
            if (t.hint) {
                EXPECT_EQ(c->toolTip(), QString::fromUtf16(t.hint));
            }
        }
    }
}

// The slot list of both dialogs: the column titles, the slots' titles #1 to
// #12, the save time and the date centred, the name of slot #1 current.
TEST(WindowTexts, TheSlotListOfBothDialogs)
{
    test::ProgramDir dir;
    ScreenOverride screen{QSize(1024, 768)};
    TransferDataSet set;
    TOpenForm open(set);
    TSaveForm save(set);
    for (TStrColGridView* view : {open.OpenStrColGrid, save.SaveStrColGrid}) {
        SCOPED_TRACE(view->objectName().toStdString());
        const TStrColGrid& list = view->model();
        EXPECT_EQ(list.RowCount(), kSlotCount + 1);
        EXPECT_EQ(list.ColCount(), kSlotColumns);
        EXPECT_EQ(view->DisplayText(scTitle, 0), QStringLiteral("保存NO"));
        EXPECT_EQ(view->DisplayText(scName, 0), QStringLiteral("保　存　名"));
        EXPECT_EQ(view->DisplayText(scSavedAt, 0), QStringLiteral("保存日時"));
        EXPECT_EQ(view->DisplayText(scDate, 0), QStringLiteral("お引落指定日"));
        for (int slot = 1; slot <= kSlotCount; ++slot)
            EXPECT_EQ(view->DisplayText(scTitle, slot), QString::fromStdString(SlotTitle(slot)));
        EXPECT_EQ(view->DisplayText(scTitle, kSlotCount), QStringLiteral("#12"));
        EXPECT_EQ(list.CellAlignment(scSavedAt, 5), taCenter);
        EXPECT_EQ(list.CellAlignment(scDate, 5), taCenter);
        EXPECT_EQ(list.FixedCols(), 1);
        EXPECT_EQ(list.Row(), 1);
        EXPECT_EQ(list.Col(), scName);
    }
}
