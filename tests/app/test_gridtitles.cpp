// Every grid of the program's windows draws its title cells (the title row
// and the row-number column) centred: the main window's tables, the save
// and open dialogs' slot lists, the extraction's group choice, both master
// editors' lists, the group editor, the bank code dialog and the result
// window.
#include "app/application.h"
#include "app/mainform.h"
#include "bank/answerform.h"
#include "bank/bankcodeform.h"
#include "controls/strcolgridview.h"
#include "masters/customform.h"
#include "masters/groupform.h"
#include "masters/registform.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/screen.h"
#include "testdir.h"
#include "workspace/inputform.h"
#include "workspace/openform.h"
#include "workspace/saveform.h"
#include "workspace/selectform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelbrin;
using kelbrin::test::ProgramDir;

TEST(GridTitles, EveryGridOfTheWindowsDrawsItsTitleCellsCentred)
{
    ScreenOverride screen{QSize(1024, 768)};
    ProgramDir dir;
    ScriptedMessages messages;
    FakeKeyboard keyboard;
    auto windows = CreateProgramWindows();
    ASSERT_NE(windows, nullptr);
    TransferDataSet& set = windows->main->DataSet;
    std::vector<std::unique_ptr<QWidget>> opened;
    opened.push_back(std::make_unique<TSaveForm>(set));
    opened.push_back(std::make_unique<TOpenForm>(set));
    opened.push_back(std::make_unique<TSelectForm>(set));
    opened.push_back(std::make_unique<TRegistForm>(windows->bank.get()));
    opened.push_back(std::make_unique<TCustomForm>(windows->bank.get(), windows->group->Groups()));
    opened.push_back(std::make_unique<TAnswerForm>());
    std::vector<QWidget*> all = {windows->main.get(), windows->group.get(), windows->bank.get()};
    for (const auto& w : opened)
        all.push_back(w.get());

    int grids = 0;
    for (QWidget* window : all) {
        for (TStrColGridView* view : window->findChildren<TStrColGridView*>()) {
            ++grids;
            const TStrColGrid& g = view->model();
            for (int r = 0; r < g.RowCount(); ++r) {
                for (int c = 0; c < g.ColCount(); ++c) {
                    if (g.IsFixedCell(c, r)) {
                        EXPECT_EQ(view->DrawnAlignment(c, r), taCenter)
                            << window->objectName().toStdString() << " " << view->objectName().toStdString()
                            << " cell (" << c << ", " << r << ")";
                    }
                }
            }
        }
    }
    EXPECT_GE(grids, 12);
    opened.clear();
    windows.reset();
}
