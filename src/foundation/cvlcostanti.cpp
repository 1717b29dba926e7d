/*
 * Turns the version numbers into text and maps a supplementary-service id back to its name through
 * the X-macro list the enum is built from.
 */
#include "foundation/cvlcostanti.h"

namespace CvlCostanti {

QString GetVersioneClient()
{
    return QString::number(VersioneMajor) + QLatin1Char('.') + QString::number(VersioneMinor);
}

QString NomeServizioSupplemento(int id)
{
    switch (id) {
#define CV_NAME_CASE(name, value) \
    case value:                   \
        return QStringLiteral(#name);
        CV_SERVIZI_SUPPLEMENTO(CV_NAME_CASE)
#undef CV_NAME_CASE
    default:
        return {};
    }
}

} // namespace CvlCostanti
