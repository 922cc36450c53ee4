// The program's style reads the menu bar's overflow icon only when it is
// drawn; what is drawn is the platform style's own icon, and every other
// icon comes from the platform style as it is.
#include "app/deferrediconstyle.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

using namespace kelbrin;

// Asks the program's style and its base style for the same icons and compares the results, from
// the sizes on offer down to the drawn pixels. The table mixes the icon whose reading is deferred
// with others that are passed through, so both paths are held to the same result.
TEST(DeferredIconStyle, IconsDrawAsThePlatformStylesOwn)
{
    TDeferredIconStyle style;
    const QStyle* platform = style.baseStyle();
    ASSERT_NE(platform, nullptr);
    struct Case {
        const char* what;
        QStyle::StandardPixmap icon;
    };
    const Case cases[] = {
        {"menu bar overflow (read when drawn)", QStyle::SP_ToolBarHorizontalExtensionButton},
        {"tool bar overflow", QStyle::SP_ToolBarVerticalExtensionButton},
        {"error box", QStyle::SP_MessageBoxCritical},
        {"floppy drive", QStyle::SP_DriveFDIcon},
    };
    for (const Case& c : cases) {
        const QIcon ours = style.standardIcon(c.icon);
        const QIcon theirs = platform->standardIcon(c.icon);
        // An icon the platform lacks must be missing in both, so the test does not depend on which
        // icons a platform has.
        EXPECT_EQ(ours.isNull(), theirs.isNull()) << c.what;
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << c.what;
        for (const int size : {8, 16, 32}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                EXPECT_EQ(ours.actualSize(QSize(size, size), mode), theirs.actualSize(QSize(size, size), mode))
                    << c.what << ", " << size;
                // Compared as images, because QImage equality looks at the pixels.
                EXPECT_EQ(ours.pixmap(size, mode).toImage(), theirs.pixmap(size, mode).toImage())
                    << c.what << ", " << size;
                // At density 1.5 a size of 32 asks for 48 device pixels, at 2.0 for 64.
                for (const qreal density : {1.5, 2.0}) {
                    EXPECT_EQ(ours.pixmap(QSize(size, size), density, mode).toImage(),
                              theirs.pixmap(QSize(size, size), density, mode).toImage())
                        << c.what << ", " << size << " at " << density << " device pixels a pixel";
                }
            }
        }
    }
}
