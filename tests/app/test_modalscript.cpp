// The helper that answers modal windows in the window tests: a window that
// will not close, or one that never opens, fails the test instead of
// hanging it.
#include "modalscript.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using kelbrin::testing::ModalScript;

namespace {

// A dialog that refuses every way of closing but the script's.
class StubbornDialog : public QDialog {
public:
    void done(int) override { }
    void reject() override { }
};

StubbornDialog* stubborn = nullptr;

} // namespace

TEST(ModalScript, AnswersTheModalWindowThatOpens)
{
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int result = -1;
    {
        ModalScript script([&](QWidget* w) {
            EXPECT_EQ(w, &dialog);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        result = dialog.exec();
        EXPECT_TRUE(script.ran());
    }
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(ModalScript, AWindowThatWillNotCloseIsClosedAndTheTestFails)
{
    StubbornDialog dialog;
    stubborn = &dialog;
    EXPECT_NONFATAL_FAILURE(
        {
            ModalScript script([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, 50);
            stubborn->exec();
        },
        "did not close");
    EXPECT_FALSE(dialog.isVisible());
    stubborn = nullptr;
}

TEST(ModalScript, AWindowThatNeverOpensFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE({ ModalScript script([](QWidget*) {}); }, "no modal window opened");
}

// A handler that opens another modal window by mistake (a key that reached the
// wrong window, say) and nobody answers it: the test fails instead of hanging.
QDialog* outer = nullptr;
QDialog* inner = nullptr;

TEST(ModalScript, AWindowTheHandlerOpensAndNobodyAnswersIsClosedAndTheTestFails)
{
    QDialog first;
    QDialog second;
    outer = &first;
    inner = &second;
    EXPECT_NONFATAL_FAILURE(
        {
            ModalScript script(
                [](QWidget*) {
                    inner->exec();
                    outer->accept();
                },
                100);
            outer->exec();
        },
        "did not close");
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(first.isVisible());
    outer = inner = nullptr;
}
