#pragma once

#include "foundation/mxesito.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The handover note: what the driver takes away, checked by scanning the
// parcels against the shipments, on one A4 page with a signature line.
struct NotaConsegna {
    struct Collo {
        QString codice;
        int letture = 0; // 0 missing, 1 ticked, more scanned again
    };
    struct Spedizione {
        QString nome;         // the shop's reference, else the shipment number
        QString lettera;      // waybill
        QString destinatario; // name and town
        std::vector<Collo> colli;
    };
    QDateTime quando;
    QString cliente;  // code and name of the customer
    QString mittente; // pickup name and address on one line
    std::vector<Spedizione> spedizioni;
    QStringList doppi;       // parcels of the handover scanned more than once
    QStringList estranei;    // parcel codes of other shipments
    QStringList sconosciuti; // codes of no shipment
    int letti = 0;
    int totale = 0;
};

// Writes the note to fileName (replacing an older file of the same name).
// However long the lists, the note keeps to one page: the font gets smaller
// and the parcels go into more columns; when even that is not enough, the
// parcels ticked once are left out (their shipment keeps its count) and,
// last, the shipments that do not fit are counted on a closing line; the
// shipments with parcels missing or scanned again come first then.
// ResInfo: the file.
TMxEsito generaNotaConsegna(const NotaConsegna& nota, const QString& fileName);

// "<folder>/yyyymmdd_hhnnss_consegna.pdf", or "…_2.pdf", "…_3.pdf", … when
// that file exists already.
QString nomeFileNotaConsegna(const QString& cartella, const QDateTime& quando);
