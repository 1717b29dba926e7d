/*
 * Resolves the "[documenti]" and "[root]" placeholders of stored paths into real folders, with
 * separators normalised to '/'. Creating folders and listing files both build on that resolution.
 * The root comes from CORVANE_ROOT_DIR or the executable's folder, trimmed of trailing slashes and
 * a final "bin". NomeFileSicuro turns outside text into a single harmless file name.
 */
#include "foundation/cvlpath.h"

#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace CvlPath {

QString GetSpecialFolderPath(int csidlFolder)
{
    // Codes without a case, CSIDL_WINDOWS and CSIDL_SYSTEM among them, return an empty string.
    switch (csidlFolder) {
    case CSIDL_PERSONAL:
        return platform::documentsFolder();
    case CSIDL_DESKTOP:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case CSIDL_MYPICTURES:
        return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case CSIDL_MYMUSIC:
        return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO:
        return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    default:
        return {};
    }
}

QString GetPathDocumenti()
{
    return GetSpecialFolderPath(CSIDL_PERSONAL);
}

QString GetPathRoot()
{
    QString root = qEnvironmentVariable("CORVANE_ROOT_DIR");
    if (root.isEmpty())
        root = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size check keeps a lone "/". Example: "/opt/app/bin/" becomes "/opt/app/bin" and then
    // "/opt/app", while "/bin" becomes "" and then "/".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // Only a trailing "bin" folder is dropped: removing "/bin" anywhere would
    // also mangle folders such as "/home/binaries".
    if (root.endsWith(QStringLiteral("/bin"), Qt::CaseInsensitive))
        root.chop(4);
    if (root.isEmpty())
        root = QStringLiteral("/");
    return root;
}

QString EsplicitaPathCartelleSpeciali(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only texts that contain '[' pay for the lookups. The replacements ignore case, so
    // "[Documenti]" is resolved too.
    if (result.contains(QLatin1Char('['))) {
        result.replace(QStringLiteral("[documenti]"), GetPathDocumenti(), Qt::CaseInsensitive);
        result.replace(QStringLiteral("[root]"), GetPathRoot(), Qt::CaseInsensitive);
    }
    return result;
}

void CreaCartellaSeNonEsiste(const QString& path)
{
    const QString resolved = EsplicitaPathCartelleSpeciali(path);
    // A folder that already exists is left alone; mkpath creates every missing parent.
    if (resolved.isEmpty() || QFileInfo(resolved).isDir())
        return;
    QDir().mkpath(resolved);
}

QString NomeFileSicuro(const QString& testo, int lunghezzaMassima)
{
    QString nome;
    nome.reserve(std::min<qsizetype>(testo.size(), lunghezzaMassima));
    for (const QChar c : testo) {
        // The length is checked before each append, so the result never exceeds lunghezzaMassima
        // UTF-16 units.
        if (nome.size() >= lunghezzaMassima)
            break;
        // A dot is kept only after a first kept character, so ".profile" becomes "_profile". Each
        // UTF-16 unit is tested on its own, so a non-ASCII character becomes one '_' per unit.
        const bool ammesso = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'_' || (c == u'.' && !nome.isEmpty());
        nome.append(ammesso ? c : QLatin1Char('_'));
    }
    return nome;
}

QStringList ElencaFileCartella(const QString& cartella, const QString& maschera)
{
    // The mask is joined to the folder before resolution, so cartella is expected to end with a
    // separator. For example, "[documenti]/in/" plus "*.csv" splits at the last '/' into the
    // folder and "*.csv".
    const QString pattern = EsplicitaPathCartelleSpeciali(cartella + maschera);
    const int slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? pattern.left(slash + 1) : QStringLiteral(".");
    const QString mask = slash >= 0 ? pattern.mid(slash + 1) : pattern;
    QDir dir(folder);
    if (!dir.exists())
        return {};
    // Hidden and system files are included, and the order is whatever the file system gives.
    return dir.entryList(QStringList{mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

} // namespace CvlPath
