#pragma once

#include <QString>
#include <QStringList>

// Paths are kept with the placeholders "[documenti]" and "[root]" and resolved
// at the moment of use.
namespace CvlPath {

// Shell folder codes, kept with their historical values; only CSIDL_PERSONAL
// is used.
enum CSIDLFolder : int {
    CSIDL_DESKTOP = 0x0000,
    CSIDL_PERSONAL = 0x0005,
    CSIDL_MYMUSIC = 0x000d,
    CSIDL_MYVIDEO = 0x000e,
    CSIDL_WINDOWS = 0x0024,
    CSIDL_SYSTEM = 0x0025,
    CSIDL_MYPICTURES = 0x0027,
};

QString GetSpecialFolderPath(int csidlFolder);
QString GetPathDocumenti();
// The installation folder: the program's own folder without a trailing "bin"
// component, whatever the working folder. CORVANE_ROOT_DIR, when set, stands
// for the program's folder (tests and runs from the source tree).
QString GetPathRoot();
QString EsplicitaPathCartelleSpeciali(const QString& path);
void CreaCartellaSeNonEsiste(const QString& path);
// A file name made from outside data (tracking numbers, courier references):
// every character other than a letter, a digit, '-', '_' or '.' becomes '_',
// leading dots too, and the result is cut to `lunghezzaMassima` characters, so
// that it stays one plain name in its folder on every file system.
inline constexpr int kLunghezzaNomeSicuro = 64;
QString NomeFileSicuro(const QString& testo, int lunghezzaMassima = kLunghezzaNomeSicuro);
// Names (without folder) of the files matching cartella + maschera; folders are skipped.
QStringList ElencaFileCartella(const QString& cartella, const QString& maschera);

} // namespace CvlPath
