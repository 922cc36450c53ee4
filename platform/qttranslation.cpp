#include "platform/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kelbrin {

QString InstallQtTranslation(QCoreApplication& app, const QLocale& locale)
{
    // The C locale has no language of its own: Qt's texts stay English.
    if (locale.language() == QLocale::C)
        return {};
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return {};
    }
    return translator->filePath();
}

} // namespace kelbrin
