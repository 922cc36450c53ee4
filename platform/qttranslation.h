#pragma once
// Qt's own texts in the user's language: the standard dialogs (printing,
// printer set-up, file choosers and their questions such as "already exists.
// Do you want to replace it?") come from Qt, in English unless its
// translation is loaded. Both programs load it at start.
//
// The translations are those Qt is installed with (on Debian the package
// qt6-translations-l10n puts qtbase_ja.qm into Qt's translations folder);
// the programs ship none of their own. Where none fits the language (LANG=C,
// or the package is missing) Qt's English texts stay.
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace kelbrin {

// Loads Qt's translation for the locale into the application (the translator
// lives as long as the application). Returns the file loaded, or "" when
// there is none for the locale.
QString InstallQtTranslation(QCoreApplication& app, const QLocale& locale = QLocale::system());

} // namespace kelbrin
