#pragma once
// What the open and save dialogs share: the list of the twelve save slots
// (workspace/set/saveslots.h holds its columns and files) with Enter moving
// down it, their buttons, and their fixed size with the index file made
// sure of when they are created.
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace kelbrin {

class TColorBitBtn;
class TSizableForm;
class TStrColGrid;
class TStrColGridView;

// The view of the slot list `list` (set up here) at the dialog's place for
// it; editable: the names are typed in place, the editor always shown.
// keyDown: the view's key handler.
TStrColGridView* NewSlotList(QWidget* dialog, TStrColGrid& list, const char* name, bool editable,
                             std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> keyDown);

// The slot after `row`, from the last back to the first: where Enter goes.
int NextSlot(int row);

// A button of a slot dialog: no button takes the focus by Tab, and Enter
// belongs to the list.
TColorBitBtn* NewSlotButton(QWidget* dialog, const QString& caption, const char* name, const QString& hint);

// After the controls are placed: the dialog scaled to the screen, its size
// fixed and centred; the index file is created when missing (a failure is
// told and left to the dialog's own commands).
void FinishSlotDialog(TSizableForm& dialog);

} // namespace kelbrin
