#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <vector>

// The check every label passes before it is shown or printed: each Code 128
// and DataMatrix is decoded by an independent reader (ZXing) from the pixels
// a printer puts down, and must give its parcel's value and lie wholly inside
// its label with its quiet zone. A PDF sheet is rendered at 300 dpi; a ZPL
// label is drawn dot by dot at the template's module sizes and the printer's
// resolution. The check is handed plain values: what each label should carry
// and where the layout put it.
namespace VerificaEtichette {

enum class Simbolo { Code128, DataMatrix };

struct SimboloAtteso {
    Simbolo tipo = Simbolo::Code128;
    QString valore;
    // Where the layout draws it, in the label's units (PDF: millimetres from
    // the page's top-left corner). Only the area around it is rendered; an
    // empty zone renders the whole label. ZPL labels ignore it.
    QRectF zona;
};

struct EtichettaAttesa {
    QString spedizione; // as the operator knows it (the shop's order reference)
    int collo = 0;
    int totale = 0;
    int pagina = 1; // PDF: 1 for the first page
    QRectF area;    // PDF: the label's slot, millimetres from the page's top-left corner
    std::vector<SimboloAtteso> simboli;
};

enum class Motivo {
    NonSiLegge,      // no symbol of that kind decodes at the print resolution
    TroppoPiccolo,   // modules below what a printer and a scanner can hold
    ValoreDiverso,   // it decodes to another value
    FuoriArea,       // it, or its quiet zone, runs out of the label
    MargineOccupato, // lines, text or another symbol inside its quiet zone (sheets)
    DocumentoIlleggibile,
};

struct Difetto {
    QString spedizione;
    int collo = 0;
    int totale = 0;
    Simbolo simbolo = Simbolo::Code128;
    Motivo motivo = Motivo::NonSiLegge;
    QString dettaglio; // the value read, or the module size
    // "Etichetta del collo 3/5 della spedizione SP-1-0103: …"
    QString messaggio() const;
};

struct Opzioni {
    bool attiva = true;     // the setting that turns the check off
    int dpiPdf = 300;       // the sheet's print resolution
    int dpiStampante = 203; // the thermal printer's, unless the template says otherwise (^MU)
    double moduloMinimoDataMatrixMm = 0.25;
};

// Every fault of every label, in label order; empty when all are sound or the
// check is off. A PDF that cannot be read gives one DocumentoIlleggibile.
std::vector<Difetto> verificaPdf(const QByteArray& pdf, const std::vector<EtichettaAttesa>& etichette,
                                 const Opzioni& opzioni = {});
std::vector<Difetto> verificaFilePdf(const QString& file, const std::vector<EtichettaAttesa>& etichette,
                                     const Opzioni& opzioni = {});
// One ZPL label (one ^XA … ^XZ), as sent to the printer; the label's area is
// its ^PW × ^LL.
std::vector<Difetto> verificaZpl(const QByteArray& zpl, const EtichettaAttesa& etichetta, const Opzioni& opzioni = {});

// The messages, one a line, for the operator and the log.
QString testo(const std::vector<Difetto>& difetti);

} // namespace VerificaEtichette
