/*
 * Loads Qt's Italian qtbase translations from the installed Qt's translations folder into a
 * translator owned by the application. If the load fails, the translator is deleted and nothing is
 * installed.
 */
#include "platform/traduzioni.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool installaTraduzioniQt(QCoreApplication& app)
{
    auto* traduttore = new QTranslator(&app);
    if (!traduttore->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traduttore;
        return false;
    }
    return QCoreApplication::installTranslator(traduttore);
}

} // namespace platform
