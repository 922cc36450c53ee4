#pragma once
// The result window as the user finds it: on screen over a result file, with
// the focus in its detail grid; keys and clicks as the user gives them.
#include "bank/answerform.h"
#include "controls/strcolgridview.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kelbrin::test {

// Waits, without a clock, until the window's show handler has run.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The result window over a result file, on screen with the focus in its
// detail grid, as the user finds it.
struct ShownAnswer {
    test::ProgramDir program;
    test::TempDir floppy;
    std::unique_ptr<TAnswerForm> form;

    explicit ShownAnswer(const std::string& bytes)
    {
        test::writeBytes(floppy.file("FD000001"), bytes);
        form = std::make_unique<TAnswerForm>();
        form->FilePath = floppy.file("FD000001");
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        settle();
        // The window opens with the focus in its list.
        EXPECT_EQ(QApplication::focusWidget(), form->DataStrColGrid);
        form->DataStrColGrid->setFocus(Qt::OtherFocusReason);
    }
    TStrColGridView* grid() const { return form->DataStrColGrid; }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(k), mods);
    }
    void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        const QRect cell = grid()->cellRect(rcAccountName, row);
        ASSERT_FALSE(cell.isEmpty()) << "row " << row << " is not on screen";
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mods, cell.center());
    }
    // The rows shown: their data numbers, and whether each is red.
    std::vector<std::string> shownNumbers() const
    {
        std::vector<std::string> out;
        const TStrColGrid& g = form->ShownGrid();
        for (int r = 1; r < g.RowCount(); ++r)
            out.push_back(g.Cell(rcDataNo, r));
        return out;
    }
};

} // namespace kelbrin::test
