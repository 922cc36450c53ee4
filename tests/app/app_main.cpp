// The program's own application object runs these tests, so that its error
// handling is the one under test.
#include "app/application.h"
#include "modalwatch.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kelbrin::TovaneApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kelbrin::testing::IsolateQtSettings();
    kelbrin::testing::ModalWatch::Install();
    const int failed = RUN_ALL_TESTS();
    return failed != 0 || kelbrin::testing::ModalWatch::LeftOpen() ? 1 : 0;
}
