// The fields whose text the masters or the bank need in capitals take typed
// lower-case letters as capitals: CAPS LOCK is the user's, the program never
// sets it. Typed into the editors as the main window's commands open them.
#include "app/application.h"
#include "app/mainform.h"
#include "controls/buttons.h"
#include "controls/editex.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "apptest.h"
#include "modalscript.h"
#include "testdir.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::test::ProgramDir;
using kelbrin::testing::ModalScript;

namespace {

struct Field {
    const char* name; // objectName of the field
    const char* typed;
    const char* taken;
};

// Opens the editor with the command's button, types into each field after
// selecting what it holds, and closes the editor without registering.
void typeIntoEditor(QAbstractButton* command, const std::vector<Field>& fields)
{
    ModalScript editor([&](QWidget* w) {
        for (const Field& f : fields) {
            auto* field = w->findChild<TEditEx*>(QLatin1String(f.name));
            ASSERT_NE(field, nullptr) << f.name;
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
            ASSERT_EQ(kelbrin::testing::focused(), field) << f.name;
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(kelbrin::testing::focused(), QLatin1String(f.typed));
            EXPECT_EQ(field->text(), QLatin1String(f.taken)) << f.name;
        }
        ModalScript::forceClose(w);
    });
    QTest::mouseClick(command, Qt::LeftButton);
}

} // namespace

TEST(Capitals, TypedLowerCaseComesInAsCapitalsWhereTheBankNeedsThem)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    auto windows = CreateProgramWindows();
    windows->main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows->main.get()));

    typeIntoEditor(windows->main->RegistBitBtn, {
                                                    {"IraiCodeEdit", "12345678ab", "12345678AB"},
                                                    {"IraiNameEdit", "kelbrin", "KELBRIN"},
                                                    {"BankEdit", "mizuho", "MIZUHO"},
                                                    {"ShitenEdit", "honten", "HONTEN"},
                                                    {"FileEdit", "fd123456", "FD123456"},
                                                });
    typeIntoEditor(windows->main->CustomerBitBtn, {
                                                      {"CustomNoEdit", "a1b2", "A1B2"},
                                                      {"AccountNameEdit", "yamada taro", "YAMADA TARO"},
                                                      {"BankEdit", "mizuho", "MIZUHO"},
                                                      {"ShitenEdit", "honten", "HONTEN"},
                                                  });
    EXPECT_EQ(messages.count(), 0u);
}
