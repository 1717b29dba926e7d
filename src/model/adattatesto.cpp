#include "model/adattatesto.h"

#include "foundation/cvllogger.h"

namespace {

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

QString adattaTestoALarghezza(const QString& testo, double larghezzaMassima, const MisuraTesto& misura)
{
    return testo.left(calcolaLunghezzaPrimaRiga(testo, larghezzaMassima, misura));
}
