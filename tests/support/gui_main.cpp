// GoogleTest main for tests that drive real widgets: one QApplication on the
// offscreen platform for the whole run.
#include "modalwatch.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 9));
    ::testing::InitGoogleTest(&argc, argv);
    kelbrin::testing::IsolateQtSettings();
    kelbrin::testing::ModalWatch::Install();
    const int failed = RUN_ALL_TESTS();
    return failed != 0 || kelbrin::testing::ModalWatch::LeftOpen() ? 1 : 0;
}
