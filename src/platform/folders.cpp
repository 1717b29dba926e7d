/*
 * Gives the Documents folder, choosing a non-empty CORVANE_DOCUMENTS_DIR over Qt's writable
 * documents location.
 */
#include "platform/folders.h"

#include <QStandardPaths>

namespace platform {

QString documentsFolder()
{
    const QString overridden = qEnvironmentVariable("CORVANE_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace platform
