#include "workspace/openform.h"

#include "workspace/set/transferdataset.h"

namespace kelbrin {

bool RunOpenCommand(QWidget*, TransferDataSet&, QWidget*) { return false; }

} // namespace kelbrin
