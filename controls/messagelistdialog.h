#pragma once
// An error box for many lines at once: a heading, then the lines in a list
// that scrolls when they are many, each line whole on one row, and OK.
// Used where one message box would wrap a long list of errors past reading.
#include <QString>
#include <QStringList>

class QWidget;

namespace kelbrin {

// Shows the dialog (objectName "MessageListDialog", caption the messages'
// default caption) modally: the heading in "MessageListHeading", the lines
// in the list "MessageList", the button "MessageListOkButton".
void ShowMessageList(QWidget* parent, const QString& heading, const QStringList& lines);

} // namespace kelbrin
