#pragma once

#include "documents/impostazionidocumenti.h"
#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QStringList>

#include <cstdint>
#include <vector>

class Operatore;
class TSessionLib;

// When the thermal printer fails, the same parcels may go on an A4 sheet
// (the session's formato_a4_riserva) with the codes they already have: the
// window asks, `corvane labels print --fallback-a4` always does it.
enum class RiservaA4 { Mai, Chiedi, Sempre };
struct OpzioniStampa {
    RiservaA4 riserva = RiservaA4::Mai;
    // Added to the printer's failure when no A4 sheet was made instead.
    QString suggerimentoRiserva;
    // A4 sheets: the first slots left blank (an A4 fallback starts a fresh sheet).
    int slotOccupati = 0;
};

// Printing labels is a short conversation with the server: it assigns the
// parcel codes, the client prints from the orders it gets back, opens a PDF,
// and sends the orders back as ready to send (state 3). Operations show no
// messages; their callers do. On success ResInfo names the PDF written, if any,
// and ResInteger counts the labels of the sheet.
// The labels are made, checked and sent away from the window's thread
// (Operatore::lavoroInPassi): "Annulla" stops before the next parcel. Only
// the orders whose every parcel reached paper move to state 3; when some did
// not, isOk is false and ResError names the parcels printed and the orders
// left to print.
TMxEsito stampaEtichette(std::vector<int32_t> listIdSpedizione, Operatore& operatore, const OpzioniStampa& opzioni);
TMxEsito stampaEtichetta(int32_t idSpedizione, Operatore& operatore, const OpzioniStampa& opzioni);
// Prints again from the orders on screen; the server is not called.
TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders, Operatore& operatore,
                           const OpzioniStampa& opzioni);
TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders, int slotOccupati = 0);

// The print step of a batch: the labels made, every barcode read back
// (unless the settings turn the check off), then a PDF written or the ZPL
// labels sent to the printer (platform: a queue gets one job, a device one
// label at a time). Runs through operatore.lavoroInPassi.
struct StampaLotto {
    TMxEsito esito;                   // ResInfo: the PDF written; ResError: the first failure
    std::vector<bool> ordineStampato; // per order: every parcel reached paper (or the PDF)
    QStringList colliStampati;        // "Spedizione X, collo k/n (code)" of each parcel printed
    int colli = 0;                    // the parcels of the batch
    bool annullata = false;           // the operator stopped it
    bool stampanteGuasta = false;     // the labels were sound, the printer did not take them
};
StampaLotto stampaLotto(const std::vector<TBeanSpedizione*>& orders, const ImpostazioniDocumenti& impostazioni,
                        Operatore& operatore);

// What the labels need of the session's settings: the label format and
// folder, the ZPL printer; the templates of the installation. Without a
// session: A4 labels, no folder, no printer.
ImpostazioniDocumenti impostazioniDocumenti(const TSessionLib* session);
