#pragma once
// A window that opens files dropped onto it (a bank's result file) takes
// them wherever they land. Without this, the field or grid under the
// pointer would take the drag for itself and paste the file's name as text.
#include <functional>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace kelbrin {

// The file a drag brings that the window opens; none for any other drag.
using DroppedFileOf = std::function<std::optional<std::string>(const QMimeData*)>;

// A drag that brings such a file is accepted by the window and by every
// widget inside it (those there now and those made later); once it is
// dropped, open(file) is called, after the drop is over (so that what it
// shows is no box inside the drag). Any other drag stays the widget's own
// (a field takes a text).
void TakeFileDropsOnTheWholeWindow(QWidget* window, DroppedFileOf fileOf, std::function<void(const std::string&)> open);

} // namespace kelbrin
