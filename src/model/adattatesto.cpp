#include "model/adattatesto.h"

#include "documents/mxpdf.h"
#include "documents/winansi.h"
#include "foundation/cvllogger.h"

namespace {

constexpr int kFontIniziale = 4;           // Helvetica, the library's initial font
constexpr double kDimensioneIniziale = 12; // points

const QString kErroreLibreria = QStringLiteral("Libreria PDF non disponibile");

// The shared metrics of the library's initial font replace one library
// instance per measurement: the widths are the ones GetTextWidth gives.
bool misuraPdf(QStringView testo, double& larghezza, QString& errore)
{
    const TMxPdf::MetricaFont* m = TMxPdf::MetricaStandard(kFontIniziale);
    if (!m) {
        errore = kErroreLibreria;
        return false;
    }
    long milli = 0;
    for (const char c : WinAnsi::daTesto(testo))
        milli += m->larghezze[static_cast<unsigned char>(c)];
    larghezza = milli * kDimensioneIniziale / 1000.0;
    return true;
}

void logErrore(const QString& testo, const QString& errore)
{
    Log(QStringLiteral("Errore calcolaLunghezzaPrimaRiga(): [") + testo + QStringLiteral("]  ") + errore);
}

struct PrimaRiga {
    int n = 0;
    bool entra = false; // the whole text fits
    bool errore = false;
};

// n as the first-line rule defines it: the length of the first prefix wider
// than the limit, one more than the characters that fit.
PrimaRiga primaRiga(const QString& testo, double larghezzaMassima, const MisuraTesto& misura)
{
    double w = 0;
    QString errore;
    if (!misura(testo, w, errore)) {
        logErrore(testo, errore);
        return {static_cast<int>(testo.size()), false, true};
    }
    if (!(w > larghezzaMassima))
        return {static_cast<int>(testo.size()), true, false};
    for (qsizetype n = 1; n <= testo.size(); ++n) {
        if (!misura(QStringView(testo).left(n), w, errore)) {
            logErrore(testo, errore);
            return {static_cast<int>(testo.size()), false, true};
        }
        if (w > larghezzaMassima)
            return {static_cast<int>(n), false, false};
    }
    // Only a measure that is not additive gets here.
    return {static_cast<int>(testo.size()), false, false};
}

} // namespace

double larghezzaTesto(const QString& testo)
{
    double w = 0;
    QString errore;
    if (!misuraPdf(testo, w, errore)) {
        Log(QStringLiteral("Errore GetTextWidth(): [") + testo + QStringLiteral("]  ") + errore);
        return 0;
    }
    return w;
}

int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima, const MisuraTesto& misura)
{
    return primaRiga(testo, larghezzaMassima, misura).n;
}

int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima, const MisuraTesto& misura)
{
    const PrimaRiga r = primaRiga(testo, larghezzaMassima, misura);
    if (r.entra || r.errore)
        return r.n;
    // Searched back from the overflowing character: the line ends with the blank.
    for (int pos = r.n; pos >= 1; --pos) {
        if (testo[pos - 1] == u' ')
            return pos;
    }
    return r.n;
}

int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima)
{
    return calcolaLunghezzaPrimaRiga(testo, larghezzaMassima, misuraPdf);
}

int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima)
{
    return calcolaLunghezzaPrimaRigaAParola(testo, larghezzaMassima, misuraPdf);
}

QString adattaTestoALarghezza(const QString& testo, double larghezzaMassima)
{
    return testo.left(calcolaLunghezzaPrimaRiga(testo, larghezzaMassima));
}
