/*
 * Builds the parts the slot dialogs have in common: the slot grid with its view, the buttons and
 * the final sizing. FinishSlotDialog comes last, because it freezes the size the dialog has by
 * then.
 */
#include "workspace/slotlist.h"

#include "controls/buttons.h"
#include "controls/sizableform.h"
#include "controls/strcolgridview.h"
#include "foundation/datafile.h"
#include "foundation/errors.h"
#include "platform/messages.h"
#include "workspace/set/saveslots.h"

namespace kelbrin {

TStrColGridView* NewSlotList(QWidget* dialog, TStrColGrid& list, const char* name, bool editable,
                             std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> keyDown)
{
    SetUpSlotGrid(list);
    if (editable)
        list.SetOptions(list.Options() | goEditing | goAlwaysShowEditor);
    else
        list.SetOptions(list.Options() & ~TGridOptions(goEditing));
    // The dialog owns the view as its Qt parent, but the view only points to the list, which must
    // outlive it.
    auto* view = new TStrColGridView(&list, dialog);
    view->setObjectName(QString::fromLatin1(name));
    view->setScrollBars(ssNone);
    view->setColWidths({80, 199, 139, 100, 0});
    view->setAlwaysShowSelection(true);
    list.SetDefaultColCount(4);
    // One row more than the slots, for the title row.
    list.SetDefaultRowCount(kSlotCount + 1);
    view->setAutoAspect(asFull);
    place(view, 8, 46, 544, 330);
    view->OnKeyDown = std::move(keyDown);
    return view;
}

// With twelve slots, 5 gives 6 and 12 gives 1; the title row 0 also gives 1.
int NextSlot(int row) { return row >= kSlotCount ? 1 : row + 1; }

TColorBitBtn* NewSlotButton(QWidget* dialog, const QString& caption, const char* name, const QString& hint)
{
    TColorBitBtn* b = NewColorBitBtn(dialog, name, caption, hint);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setAutoDefault(false);
    return b;
}

void FinishSlotDialog(TSizableForm& dialog)
{
    dialog.ScaleToScreen();
    // The limits are taken from the scaled size, so scaling has to come first.
    dialog.setMaxWidth(dialog.width());
    dialog.setMaxHeight(dialog.height());
    dialog.centerOnScreen();
    try {
        EnsureDataFile(kSlotIndexName);
    } catch (const Error& e) {
        // The failure is shown and goes no further, so the dialog still opens.
        Messages::error(nullptr, e.message());
    }
}

} // namespace kelbrin
