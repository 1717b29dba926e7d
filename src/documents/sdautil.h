#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QString>

// What every SDA label, PDF or ZPL, shares: the courier's service code, the
// two scheduled-delivery barcodes, the service description, the note lines
// and the text of the two-dimensional barcode.

struct TNoteEtichetta {
    QString linea1;
    QString linea2;
    QString linea3;
    QString linea4;
    QString linea5;
};

// "1000" when the order has none of the coded services, three blanks when the
// combination has no code.
QString TrascodificaServiziSdaIE(const TBeanSpedizione& order);
// As above, with "1000" turned into three blanks.
QString TrascodificaServiziSdaIS(const TBeanSpedizione& order);
TMxEsito calcolaBarcodeServizioConsegnaProgrammataSda(const TBeanSpedizione& order);
TMxEsito calcolaBarcodeServizioConsegnaGiornoStabilitoSda(const TBeanSpedizione& order);
// The fixed-day barcode when the order has it, else the scheduled one, else empty.
QString barcodeServizioConsegnaGiornoDefinito(const TBeanSpedizione& order);
// The caption over the scheduled-delivery barcode: "CONSEGNA PROGRAMMATA" or
// "CONSEGNA GIORNO STABILITO" for the barcode the order carries, empty when it
// carries none (so a label without the service shows no caption).
QString titoloServizioConsegna(const TBeanSpedizione& order);
TNoteEtichetta valorizzaNoteEtichetta(const TBeanSpedizione& order);
QString getServizio(const TBeanSpedizione& order);
QString barcode2dbig(const TBeanSpedizione& order, const TCvDbBeancollo& collo);
// The same, with the order's TrascodificaServiziSdaIS already known (one
// document computes it once per order).
QString barcode2dbig(const TBeanSpedizione& order, const TCvDbBeancollo& collo, const QString& codiceServizio);

// The text on one line: every line break (CR LF, CR or LF) and every tab
// becomes one blank, everything else stays as it is. Label fields are one
// line each, and a ZPL field must not hold a bare line feed.
QString testoSuUnaRiga(const QString& testo);

// The recipient note over two lines: cut after a blank where that loses
// nothing, else at the character. Widths as the PDF library measures them.
struct CvNoteDestinatario {
    QString riga1;
    QString riga2;
};
// A note typed over several lines is split as one line of words.
CvNoteDestinatario dividiNoteDestinatario(const QString& note, double larghezza1, double larghezza2);

// The non-owning view of an owned list of orders, in the same order.
std::vector<TBeanSpedizione*> puntatoriOrdini(const CvBeanList<TBeanSpedizione>& orders);
