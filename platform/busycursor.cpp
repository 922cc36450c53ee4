#include "platform/busycursor.h"

#include <QApplication>
#include <QCursor>

namespace kelbrin {

BusyCursor::BusyCursor()
{
    if (qApp) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

BusyCursor::~BusyCursor() { release(); }

void BusyCursor::release()
{
    if (active_) {
        active_ = false;
        QApplication::restoreOverrideCursor();
    }
}

} // namespace kelbrin
