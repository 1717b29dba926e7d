#pragma once

#include "documents/cartellatemplate.h"
#include "documents/impostazionidocumenti.h"
#include "documents/sdautil.h"
#include "foundation/cvlcostanti.h"

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// ZPL labels for thermal printers: one file per parcel, from a template whose
// "#Name#" placeholders are replaced by the parcel's data. Data values cannot
// carry printer commands: "^" and "~" inside them become blanks, and line
// breaks and tabs become blanks too, so every line of a file ends in CR LF.

// The format, the label folder, the printer and the templates come from
// `impostazioni`; `print` sends the labels saved to its printer.
TMxEsito generaEtichetteZpl(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                            bool print);
TMxEsito generaEtichettaZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, int numeroCollo,
                            const ImpostazioniDocumenti& impostazioni, bool print);
// Raises std::runtime_error when the template cannot be read.
QStringList getZplTemplate(TFormatoStampaEtichetta format, const QString& barcode,
                           const QString& cartellaTemplate = CartellaTemplate::cartella());
QStringList valorizzaTemplateZpl(const TBeanSpedizione& order, const TCvDbBeancollo& collo, const TNoteEtichetta& note,
                                 int numeroCollo, TFormatoStampaEtichetta format,
                                 const QString& cartellaTemplate = CartellaTemplate::cartella());
// Into `cartellaEtichette` (placeholders unresolved).
TMxEsito salvaFileZpl(const QStringList& lines, int idSpedizione, const QString& trackingNumber,
                      const QString& cartellaEtichette);
// To `stampante` (platform::copiaSuStampante).
TMxEsito stampaFileZpl(const QString& fileName, const QString& stampante);

// A printer without a spooler (a device) gets one label, then this pause
// before the next.
inline constexpr unsigned long kPausaDispositivoMs = 500;

// What reached the printer of a batch.
struct InvioEtichette {
    int inviate = 0;      // labels the printer took, from the first
    bool fermato = false; // stopped by `prosegui` before the label after them
    QString errore;       // "Errore di stampa dell'etichetta: ..." when the printer failed
};
// The labels of a batch to `stampante`, in order. A queue ("cups:QUEUE")
// gets them as one job and a plain file all at once; a device, which has no
// spooler, one at a time with kPausaDispositivoMs between two, and stops at
// the first that fails. `prosegui(inviate)` is asked before each label of a
// device (before the job otherwise): false stops there; once more at the end
// with the labels sent.
InvioEtichette inviaEtichetteZpl(const std::vector<QByteArray>& etichette, const QString& stampante,
                                 const std::function<bool(int inviate)>& prosegui);

// The template file for a format, with or without the scheduled-delivery barcode.
QString nomeTemplateZpl(TFormatoStampaEtichetta format, bool conBarcode);
// Splits template text into lines at CR, LF or CR LF, skipping a leading BOM.
QStringList righeTesto(const QByteArray& bytes);
// The file name of a parcel's label: shipment id, "_", the tracking number
// made safe for a file name (CvlPath::NomeFileSicuro), ".zpl".
QString nomeFileZpl(int idSpedizione, const QString& trackingNumber);
// Every "#Name#" of the table replaced by its value in one left-to-right pass;
// the first entry that matches at a position wins, and values are never
// searched for placeholders themselves.
QString sostituisciSegnaposti(const QString& riga, const std::vector<std::pair<QLatin1String, QString>>& tabella);
