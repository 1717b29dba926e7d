#include "documents/adattatestopdf.h"

#include "documents/mxpdf.h"
#include "documents/testopdf.h"
#include "foundation/winansi.h"
#include "foundation/cvllogger.h"

namespace {

constexpr int kFontIniziale = 4;           // Helvetica, the library's initial font
constexpr double kDimensioneIniziale = 12; // points

const QString kErroreLibreria = QStringLiteral("Libreria PDF non disponibile");

} // namespace

// The shared metrics of the library's initial font replace one library
// instance per measurement: the widths are the ones GetTextWidth gives.
bool misuraTestoPdf(QStringView testo, double& larghezza, QString& errore)
{
    const TMxPdf::MetricaFont* m = TMxPdf::MetricaStandard(kFontIniziale);
    if (!m) {
        errore = kErroreLibreria;
        return false;
    }
    long milli = 0;
    if (TestoPdf::codificabile(testo)) {
        for (const char c : WinAnsi::daTesto(testo))
            milli += m->larghezze[static_cast<unsigned char>(c)];
    } else {
        // Words with letters outside WinAnsi are drawn, and so measured, in
        // the TrueType font.
        milli = TestoPdf::Misura(*m, false, true).larghezza(testo);
    }
    larghezza = milli * kDimensioneIniziale / 1000.0;
    return true;
}

double larghezzaTesto(const QString& testo)
{
    double w = 0;
    QString errore;
    if (!misuraTestoPdf(testo, w, errore)) {
        Log(QStringLiteral("Errore GetTextWidth(): [") + testo + QStringLiteral("]  ") + errore);
        return 0;
    }
    return w;
}

int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima)
{
    return calcolaLunghezzaPrimaRiga(testo, larghezzaMassima, misuraTestoPdf);
}

int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima)
{
    return calcolaLunghezzaPrimaRigaAParola(testo, larghezzaMassima, misuraTestoPdf);
}

QString adattaTestoALarghezza(const QString& testo, double larghezzaMassima)
{
    return adattaTestoALarghezza(testo, larghezzaMassima, misuraTestoPdf);
}
