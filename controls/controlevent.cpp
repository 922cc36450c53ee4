/*
 * Looks up a control's window here, so the header needn't include QWidget.
 */
#include "controls/controlevent.h"

#include <QWidget>

namespace kelbrin {

QObject* ControlWindow(QWidget* control) { return control->window(); }

} // namespace kelbrin
