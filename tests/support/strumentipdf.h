#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Reading PDFs back with the poppler tools and decoding barcodes from the
// rendered page (zbarimg, dmtxread).
namespace StrumentiPdf {

struct Esecuzione {
    int codice = -1;
    QByteArray uscita;
};
Esecuzione esegui(const QString& programma, const QStringList& argomenti, int timeoutMs = 60000);

// Page text (pdftotext -layout), all pages when pagina is 0.
QString testo(const QString& pdf, int pagina = 0);

struct Parola {
    QString testo;
    double xMin, yMin, xMax, yMax; // points from the page's top-left corner
};
std::vector<Parola> parole(const QString& pdf, int pagina);
// The first word equal to testo, or a word with an empty text.
Parola trovaParola(const QString& pdf, int pagina, const QString& testo);

// Renders one page to a PNG at dpi and returns its file name.
QString renderizza(const QString& pdf, int pagina, int dpi, const QString& cartella);
// Renders the area (millimetres from the page's top-left corner) of one page
// to a PNG at dpi and returns its file name: one label cropped to itself.
QString ritaglia(const QString& pdf, int pagina, int dpi, double x, double y, double larghezza, double altezza,
                 const QString& png);
// Grey pixels of a page rendered as PGM, row by row.
struct Immagine {
    int larghezza = 0, altezza = 0;
    std::vector<unsigned char> rgb; // 3 bytes a pixel
    unsigned char r(int x, int y) const { return rgb[(y * larghezza + x) * 3]; }
    unsigned char g(int x, int y) const { return rgb[(y * larghezza + x) * 3 + 1]; }
    unsigned char b(int x, int y) const { return rgb[(y * larghezza + x) * 3 + 2]; }
};
Immagine renderizzaRgb(const QString& pdf, int pagina, int dpi, const QString& cartella);

QStringList codiciZbar(const QString& png);  // "CODE-128:…" lines, one per symbol
// Stops after `quanti` symbols: dmtxread is slow to give up on a large page.
QStringList codiciDataMatrix(const QString& png, int quanti = 1);
int numeroPagine(const QString& pdf);
QString dimensionePagina(const QString& pdf); // "841.89 x 595.276"

} // namespace StrumentiPdf
