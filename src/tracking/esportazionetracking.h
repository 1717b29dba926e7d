#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"
#include "tracking/trackinggridmodel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// One exported shipment: the first nine columns of the tracking grid.
struct RigaEsportazioneTracking {
    int32_t id = 0;
    QString dataOrdine;
    QString rifOrdine;
    QString rifSpedizione;
    QString trackingNumber;
    QString destinatario;
    int32_t colli = 0;
    QString dataEvento; // empty without events
    QString stato;      // empty without a tracking state

    static RigaEsportazioneTracking da(const TBeanSpedizione& spedizione);
    // The same, with the date texts of an export kept per day.
    static RigaEsportazioneTracking da(const TBeanSpedizione& spedizione, FormatoDataOra& formato);
};

// The nine headers of the exports, as the grid shows them.
QStringList intestazioniEsportazioneTracking();

// A CSV field. One that begins with "=", "+", "-", "@", a tab or a carriage
// return, and is not a plain number ("-5", "+3,50"), gets a leading apostrophe
// so that a spreadsheet shows it as text instead of running it as a formula.
// Then it is written between double quotes, with each double quote turned
// into an apostrophe, when it holds ";" (or a line break, which would split
// the row); every other character is kept as it is.
QString campoCsvTracking(const QString& campo);

// The exports of the displayed shipments, in display order. The CSV file is
// UTF-8 with a byte-order mark, lines ended by CR LF, fields separated by ";". A failure returns
// "Errore nell'esportazione dei dati: " + the cause, also written to the log;
// the file is replaced only by a complete export.
TMxEsito EsportaTrackingDataInCsv(const std::vector<TBeanSpedizione*>& spedizioni, const QString& csvFileName);
TMxEsito EsportaTrackingDataInExcel(const std::vector<TBeanSpedizione*>& spedizioni, const QString& xlsFileName);

// "Tracking_Corvane_" + yyyymmdd_hhnnss, the name the save dialogs propose.
QString nomeFileEsportazioneTracking(const QDateTime& quando);
