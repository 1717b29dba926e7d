/*
 * Resolves template locations: cartella picks the folder from the environment or the default path,
 * and risolvi redirects paths under the default prefix into that folder.
 */
#include "documents/cartellatemplate.h"

#include "foundation/cvlpath.h"

namespace CartellaTemplate {

QString cartella()
{
    QString dir = qEnvironmentVariable("CORVANE_TEMPLATES_DIR");
    if (dir.isEmpty())
        dir = CvlPath::EsplicitaPathCartelleSpeciali(QStringLiteral("[root]\\documents\\templates\\"));
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir.append(u'/');
    return dir;
}

QString risolvi(const QString& percorso)
{
    QString p = percorso;
    p.replace(u'\\', u'/');
    static const QString prefisso = QStringLiteral("../documents/templates/");
    // After slashes are normalised, "..\Documents\Templates\a.pdf" matches case-insensitively and
    // becomes cartella() + "a.pdf".
    if (p.startsWith(prefisso, Qt::CaseInsensitive))
        return cartella() + p.mid(prefisso.size());
    return CvlPath::EsplicitaPathCartelleSpeciali(p);
}

} // namespace CartellaTemplate
