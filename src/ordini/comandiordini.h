#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"
#include "model/statiordine.h"
#include "ordini/verificaspedizione.h"

#include <functional>
#include <vector>

class TBeanMeta;

// The order commands of the tabs, shared by the windows and the command-line
// tool: each changes states on the server and tells the caller what to show
// and whether to reload. Nothing here shows a message.

// How an update answer reads: the call may fail (its own message), or the
// server may answer with a status: 0 done, 7 the shop could not be updated,
// anything else refused.
struct EsitoAggiornamento {
    bool chiamataRiuscita = false; // the server answered
    int32_t codErrore = 0;         // its status
    QString messaggio;             // what to show; empty when all went well
    bool riuscito() const { return chiamataRiuscita && codErrore == 0; }
};
EsitoAggiornamento leggiEsitoAggiornamento(const TMxEsito& chiamata, const TBeanMeta& meta);

// Sends the orders as they are in memory (state changes, grid edits).
EsitoAggiornamento aggiornaSpedizioni(const std::vector<TBeanSpedizione*>& ordini);
// Sets the state on every order, then sends them.
EsitoAggiornamento cambiaStatoSpedizioni(const std::vector<TBeanSpedizione*>& ordini, TSpedizioneStato stato);
// Moves every order to where the move leads (the life-cycle table), then sends them.
EsitoAggiornamento applicaMossa(const std::vector<TBeanSpedizione*>& ordini, MossaOrdine mossa);
// Hands the shipments to the courier; the server moves them to state 4.
EsitoAggiornamento inviaSpedizioni(const std::vector<TBeanSpedizione*>& ordini);
// Cancelled orders back to work: to be sent when they have a waybill, else new.
EsitoAggiornamento ripristinaOrdini(const std::vector<TBeanSpedizione*>& ordini);

// Cancels printed shipments and, once they are cancelled, inserts fresh
// copies to print again.
struct EsitoAnnullaStampa {
    QString messaggio; // what to show; empty when all went well
    bool ricarica = false;
};
EsitoAnnullaStampa annullaStampa(const std::vector<TBeanSpedizione*>& ordini);

// The return shipment of an order: sender and recipient swapped, no cash on
// delivery or insurance; plain values, nothing marked as assigned.
std::unique_ptr<TBeanSpedizione> CreaReso(const TBeanSpedizione& ordine);

// Checks every order (all fields, weight included) and prints their labels.
// A failed check stops before anything is sent: its problems come back as
// "Spedizione <rif>: " + LF CR + the texts (or nothing when the operator
// declined a postcode question).
TMxEsito stampaOrdini(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session,
                      const CvChiediConferma& chiediConferma);

// The pickup manifest of the shipments in the session's format, in its
// manifest folder; ResInfo is the file written. `comando` names the caller in
// the begin and end log lines.
TMxEsito generaManifest(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session,
                        const QString& comando = QStringLiteral("TFrameInvia.BtnGeneraManifestClick"));
