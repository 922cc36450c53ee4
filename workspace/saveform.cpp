#include "workspace/saveform.h"

#include "workspace/set/transferdataset.h"

namespace kelbrin {

bool RunSaveCommand(QWidget*, TransferDataSet&) { return false; }

} // namespace kelbrin
