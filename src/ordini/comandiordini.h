#pragma once

#include "foundation/comando.h"
#include "foundation/mxesito.h"
#include "model/beanspedizione.h"
#include "model/statiordine.h"
#include "ordini/moduloordine.h"
#include "ordini/stampaetichette.h"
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

// The pickup manifest of the shipments in the session's format, in its
// manifest folder; ResInfo is the file written. `comando` names the caller in
// the begin and end log lines.
TMxEsito generaManifest(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session,
                        const QString& comando = QStringLiteral("TFrameInvia.BtnGeneraManifestClick"));

// The operator commands of the order tabs and forms, once for the windows and
// `corvane`: each runs the whole command (questions to the operator
// included) and says in its outcome what to show and which lists to reload.
// The callers only collect the input and show the outcome.
namespace comandi {

// "STAMPA" / `corvane labels print`: checks every order (all fields, weight
// included) and prints their labels. A failed check stops before anything is
// sent: "Spedizione <rif>: " + LF CR + the problems (nothing when the operator
// declined a postcode question). Once the server was called the open orders
// are reloaded; `documento` is the label PDF. The labels go out through
// operatore.lavoroInPassi; a failing thermal printer leads to an A4 sheet as
// `opzioni` say (by default the operator is asked).
EsitoComando stampa(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore,
                    const OpzioniStampa& opzioni = {RiservaA4::Chiedi, {}});
// "Ristampa" / `corvane labels reprint`: the labels again, from the orders as
// they are; the server is not called and nothing is reloaded. The window
// shows "Errore: " + the cause.
EsitoComando ristampa(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore,
                      const OpzioniStampa& opzioni = {RiservaA4::Chiedi, {}});
// "Annulla stampa": the printed shipments cancelled and copied back to print.
EsitoComando annullaStampa(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session,
                           Operatore& operatore);
// "INVIA" / `corvane orders send`: the shipments handed to the courier; the
// open orders are reloaded whatever the answer.
EsitoComando invia(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore);
// "CONFERMA" / `corvane orders confirm`: new orders to print.
EsitoComando conferma(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore);
// "Elimina" / `corvane orders delete`: asks "Eliminare gli ordini
// selezionati?", then moves the orders among the cancelled.
EsitoComando elimina(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore);
// "Ripristina": cancelled orders back to work; both lists are reloaded.
EsitoComando ripristina(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore);
// "Salva" / "Salva e stampa" of the new-order form, `corvane orders new`: the
// order built from the fields, checked (the weight too when printing),
// inserted (`idOrdine`) and, when asked, printed (the used slots of an A4
// sheet asked before the insert, as STAMPA does). Once inserted the open
// orders are reloaded, also when the print failed.
EsitoComando salvaNuovoOrdine(const DatiModuloOrdine& dati, bool stampa, const TSessionLib& session,
                              Operatore& operatore);
// "Salva" / "Salva e stampa" of the order detail: the fields over the order
// shown, checked (only the changed ones when not printing), saved and, when
// asked, printed. A failed print reloads nothing.
EsitoComando salvaOrdineModificato(const DatiModuloOrdine& dati, const TBeanSpedizione& mostrato, bool stampa,
                                   const TSessionLib& session, Operatore& operatore);
// "Copia ordine": the fields of a new order from an existing one. A fixed
// delivery day no longer allowed on `oggi` moves to the first allowed day,
// and the warning says so.
EsitoComando copia(const TBeanSpedizione& ordine, const QDate& oggi, DatiModuloOrdine& dati);
// "Crea reso": the fields of the return shipment (CreaReso), as a copy.
EsitoComando reso(const TBeanSpedizione& ordine, const QDate& oggi, DatiModuloOrdine& dati);

} // namespace comandi
