/*
 * Carries out the commands of the order tabs against the server and tells the window what to do
 * next. The lower layer sends shipment lists through the remote actions (update, send, insert) and
 * reads each answer into an EsitoAggiornamento; preparaCopia and CreaReso build the beans for
 * cancel-print copies and returns. The comandi functions wrap those calls for the window: they ask
 * the Operatore for confirmations and occupied label slots, and hold an AttesaOperatore for the
 * length of each server or print call. They return an EsitoComando whose ricarica flags say which
 * lists to reload. The orders passed in are borrowed pointers that several steps change in place.
 */
#include "ordini/comandiordini.h"

#include "documents/manifest.h"
#include "ordini/sceltaslot.h"
#include "ordini/stampaetichette.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"

#include <QScopeGuard>

#include <span>

namespace {

// The request borrows the orders, which stay the order manager's however the
// call ends.
template <class Client, class Request, class Response>
TMxEsito inviaOrdini(const std::vector<TBeanSpedizione*>& ordini, Request& request, Response& response,
                     const char* nomeAzione)
{
    request.beanAutenticazione = cvaction::credenzialiSessione();
    request.listBeanSpedizione.lend(std::span<TBeanSpedizione* const>(ordini));
    // The guard hands the orders back on every exit, thrown exceptions included, so the request
    // holds them no longer than the call.
    const auto restituisci = qScopeGuard([&request] { request.listBeanSpedizione.reclaim(); });
    Log(QStringLiteral("Esecuzione ") + QLatin1String(nomeAzione));
    return Client().eseguiChiamataRequest(request, response);
}

// The server ids of the orders, in the same order as the list.
std::vector<int32_t> idSpedizioni(const std::vector<TBeanSpedizione*>& ordini)
{
    std::vector<int32_t> ids;
    for (const TBeanSpedizione* o : ordini)
        ids.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
    return ids;
}

// A printed shipment turned into a new order to print: the columns the
// server needs to insert it are marked as assigned.
void preparaCopia(TBeanSpedizione& o)
{
    auto& s = o.cvDbBeanSpedizione;
    // The copy takes the copy-after-cancel state and an empty courier reference, so it goes
    // through printing again as a new shipment.
    s.setCvDbid_spedizione_stato(int(statiordine::kStatoCopiaAnnullaStampa));
    s.setCvDbrif_corriere(QString());
#define CV_ASSEGNA(col) s.assigned##col = true;
    CV_ASSEGNA(id_cliente) CV_ASSEGNA(id_spedizione)
    CV_ASSEGNA(mitt_nome) CV_ASSEGNA(mitt_indirizzo1) CV_ASSEGNA(mitt_indirizzo2) CV_ASSEGNA(mitt_cap)
    CV_ASSEGNA(mitt_citta) CV_ASSEGNA(mitt_provincia) CV_ASSEGNA(mitt_nazione) CV_ASSEGNA(mitt_persona_riferimento)
    CV_ASSEGNA(mitt_email) CV_ASSEGNA(mitt_telefono) CV_ASSEGNA(mitt_note)
    CV_ASSEGNA(dest_nome) CV_ASSEGNA(dest_indirizzo1) CV_ASSEGNA(dest_indirizzo2) CV_ASSEGNA(dest_cap)
    CV_ASSEGNA(dest_citta) CV_ASSEGNA(dest_provincia) CV_ASSEGNA(dest_nazione) CV_ASSEGNA(dest_persona_riferimento)
    CV_ASSEGNA(dest_email) CV_ASSEGNA(dest_telefono) CV_ASSEGNA(dest_note)
    CV_ASSEGNA(rif_ordine_cliente) CV_ASSEGNA(rif_cliente) CV_ASSEGNA(n_colli) CV_ASSEGNA(peso) CV_ASSEGNA(volume)
    CV_ASSEGNA(contrassegno) CV_ASSEGNA(importo_contrassegno) CV_ASSEGNA(importo_assicurazione)
    CV_ASSEGNA(id_corriere) CV_ASSEGNA(data_ordine) CV_ASSEGNA(id_spedizione_stato) CV_ASSEGNA(id_account_corriere)
#undef CV_ASSEGNA
    if (s.cvDbdata_richiesta_consegna != 0)
        s.assigneddata_richiesta_consegna = true;
    // Each supplementary service always sends its id, and its parameter only when it has one, as
    // with the requested delivery date above.
    for (auto& servizio : o.listServiziSupplementi) {
        servizio->assignedid_servizio_supplemento = true;
        if (!servizio->cvDbparametro.isEmpty())
            servizio->assignedparametro = true;
    }
}

} // namespace

// A failed call gives the transport's error and leaves codErrore at its default. A completed call
// copies the server's error code, using the fixed message for the shop error code and the bean's
// own message for any other nonzero code.
EsitoAggiornamento leggiEsitoAggiornamento(const TMxEsito& chiamata, const TBeanMeta& meta)
{
    EsitoAggiornamento r;
    r.chiamataRiuscita = chiamata.isOk;
    if (!chiamata.isOk) {
        r.messaggio = chiamata.ResError;
        return r;
    }
    r.codErrore = meta.codErrore;
    if (meta.codErrore == int(TCodiciErrore::ERRORE_PRESTASHOP))
        r.messaggio = messaggioErrorePrestaShop();
    else if (meta.codErrore != 0)
        r.messaggio = meta.messaggioErrore();
    return r;
}

EsitoAggiornamento aggiornaSpedizioni(const std::vector<TBeanSpedizione*>& ordini)
{
    TActionUpdateSpedizioniRequest request;
    TActionUpdateSpedizioniResponse response;
    const TMxEsito chiamata =
        inviaOrdini<TActionUpdateSpedizioniClient>(ordini, request, response, "UpdateSpedizioni");
    return leggiEsitoAggiornamento(chiamata, response.beanMeta);
}

// The new state is written into the caller's beans before the call, so they keep it even when the
// update fails.
EsitoAggiornamento cambiaStatoSpedizioni(const std::vector<TBeanSpedizione*>& ordini, TSpedizioneStato stato)
{
    for (TBeanSpedizione* o : ordini)
        o->cvDbBeanSpedizione.setCvDbid_spedizione_stato(int(stato));
    return aggiornaSpedizioni(ordini);
}

// Each order's next state depends on whether it already has a courier reference, as statoDopoMossa
// decides for the given move.
EsitoAggiornamento applicaMossa(const std::vector<TBeanSpedizione*>& ordini, MossaOrdine mossa)
{
    for (TBeanSpedizione* o : ordini) {
        auto& s = o->cvDbBeanSpedizione;
        const bool haLdv = !s.cvDbrif_corriere.isEmpty();
        s.setCvDbid_spedizione_stato(int(statoDopoMossa(mossa, haLdv)));
        // Back to new: the parcel count is sent again, as the order form would.
        if (!haLdv && mossa == MossaOrdine::Ripristina)
            s.setCvDbn_colli(s.cvDbn_colli);
    }
    return aggiornaSpedizioni(ordini);
}

// Unlike the updates, sending passes only the ids, not the beans.
EsitoAggiornamento inviaSpedizioni(const std::vector<TBeanSpedizione*>& ordini)
{
    std::vector<int32_t> ids = idSpedizioni(ordini);
    TActionInviaSpedizioniResponse response;
    const TMxEsito chiamata = TActionInviaSpedizioniClient().eseguiChiamata(ids, response);
    return leggiEsitoAggiornamento(chiamata, response.beanMeta);
}

EsitoAggiornamento ripristinaOrdini(const std::vector<TBeanSpedizione*>& ordini)
{
    return applicaMossa(ordini, MossaOrdine::Ripristina);
}

EsitoAnnullaStampa annullaStampa(const std::vector<TBeanSpedizione*>& ordini)
{
    EsitoAnnullaStampa r;
    const EsitoAggiornamento annullati = applicaMossa(ordini, MossaOrdine::AnnullaStampa);
    // The copies go in only once the printed shipments are really cancelled:
    // otherwise a live shipment and its copy could both be printed and sent.
    if (!annullati.riuscito()) {
        r.messaggio = annullati.messaggio;
        return r;
    }
    // preparaCopia rewrites the same beans in place, so from here on the caller's orders describe
    // the copies, not the cancelled shipments.
    for (TBeanSpedizione* o : ordini)
        preparaCopia(*o);
    TActionInsertSpedizioniRequest request;
    TActionInsertSpedizioniResponse response;
    const TMxEsito inserimento =
        inviaOrdini<TActionInsertSpedizioniClient>(ordini, request, response, "InsertSpedizioni");
    if (!inserimento.isOk) {
        r.messaggio = inserimento.ResError;
        return r;
    }
    // ricarica doubles as the success flag: it is set only when the cancellation and the insert of
    // the copies both went through.
    r.ricarica = true;
    return r;
}

// A return swaps sender and recipient; it keeps customer, courier, account, references, parcels,
// weight and volume, and zeroes cash on delivery and insurance. Anything not copied stays as a
// fresh bean has it.
std::unique_ptr<TBeanSpedizione> CreaReso(const TBeanSpedizione& ordine)
{
    auto reso = std::make_unique<TBeanSpedizione>();
    const auto& o = ordine.cvDbBeanSpedizione;
    auto& r = reso->cvDbBeanSpedizione;
    r.cvDbid_cliente = o.cvDbid_cliente;
    r.cvDbid_corriere = o.cvDbid_corriere;
    r.cvDbid_account_corriere = o.cvDbid_account_corriere;
    r.cvDbrif_cliente = o.cvDbrif_cliente;
    r.cvDbrif_ordine_cliente = o.cvDbrif_ordine_cliente;
#define CV_SCAMBIA(campo)                                                                                     \
    r.cvDbmitt_##campo = o.cvDbdest_##campo;                                                                  \
    r.cvDbdest_##campo = o.cvDbmitt_##campo;
    CV_SCAMBIA(nome) CV_SCAMBIA(indirizzo1) CV_SCAMBIA(indirizzo2) CV_SCAMBIA(cap) CV_SCAMBIA(citta)
    CV_SCAMBIA(provincia) CV_SCAMBIA(nazione) CV_SCAMBIA(persona_riferimento) CV_SCAMBIA(email)
    CV_SCAMBIA(telefono) CV_SCAMBIA(note)
#undef CV_SCAMBIA
    r.cvDbn_colli = o.cvDbn_colli;
    r.cvDbpeso = o.cvDbpeso;
    r.cvDbvolume = o.cvDbvolume;
    r.cvDbcontrassegno = 0;
    r.cvDbimporto_contrassegno = 0;
    r.cvDbimporto_assicurazione = 0;
    return reso;
}

// An empty list succeeds with no file. A manifest needs every order to share one pickup, which
// verificaStessoRitiro also returns in ritiro, and the session's format picks the per-parcel or
// per-shipment generator.
TMxEsito generaManifest(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, const QString& comando)
{
    Log(comando + QStringLiteral(" - begin"));
    TMxEsito esito;
    TCvDbBeananagrafica_mittente ritiro;
    if (ordini.empty()) {
        esito.isOk = true;
    } else if (!verificaStessoRitiro(ordini, ritiro)) {
        esito.ResError = QStringLiteral("Le spedizioni del manifest devono avere lo stesso ritiro.");
    } else {
        // The configured folder may name a special folder, resolved here, and it is created when
        // missing.
        const QString cartella = CvlPath::EsplicitaPathCartelleSpeciali(session.pathManifest);
        CvlPath::CreaCartellaSeNonEsiste(cartella);
        const QString file = nomeFileManifest(cartella, ordini);
        esito = session.getFormatoStampaManifest() == TFormatoStampaManifest::PerCollo
            ? generaManifestPerCollo(ordini, ritiro, file)
            : generaManifestPerSpedizione(ordini, ritiro, file);
    }
    Log(comando + QStringLiteral(" - end"));
    return esito;
}

namespace comandi {

namespace {

// Wraps the operator's confirmation as the callback the checks expect; it holds a reference, so it
// must not outlive operatore.
CvChiediConferma domande(Operatore& operatore)
{
    return [&operatore](const QString& domanda) { return operatore.chiediConferma(domanda); };
}

// Copies only success and message; ricarica is left for each command to set.
EsitoComando daAggiornamento(const EsitoAggiornamento& aggiornamento)
{
    EsitoComando r;
    r.riuscito = aggiornamento.riuscito();
    r.messaggio = aggiornamento.messaggio;
    return r;
}

} // namespace

// Every order is checked before anything is printed. The first invalid one stops the command with
// datiNonValidi, naming it by customer reference when the check gave a reason. An empty list
// succeeds without asking for slots.
EsitoComando stampa(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore,
                    const OpzioniStampa& opzioni)
{
    EsitoComando r;
    const CvChiediConferma chiedi = domande(operatore);
    for (const TBeanSpedizione* o : ordini) {
        const TMxEsito verifica = verificaDatiSpedizione(*o, true, false, session, chiedi);
        if (verifica.isOk)
            continue;
        r.datiNonValidi = true;
        // A check that fails without a reason leaves messaggio empty.
        if (!verifica.ResError.isEmpty())
            r.messaggio = QStringLiteral("Spedizione ") + o->cvDbBeanSpedizione.cvDbrif_cliente
                + QStringLiteral(": \n\r") + verifica.ResError;
        return r;
    }
    if (ordini.empty()) {
        r.riuscito = true;
        return r;
    }
    const SceltaSlot slot = chiediSlotOccupati(session, operatore);
    if (!slot.continua) {
        r.messaggio = slot.errore;
        return r;
    }
    TMxEsito stampate;
    {
        // Scoped so that the AttesaOperatore ends when printing does, before the result is
        // handled.
        AttesaOperatore attesa(operatore);
        OpzioniStampa conSlot = opzioni;
        conSlot.slotOccupati = slot.occupati;
        stampate = stampaEtichette(idSpedizioni(ordini), operatore, conSlot);
    }
    r.riuscito = stampate.isOk;
    // A partial print may have made a sheet too.
    r.documento = stampate.ResInfo;
    // Only a complete print moves the remembered free slot, using the ResInteger the print
    // returned.
    if (stampate.isOk)
        ricordaSlotLibero(slot, stampate.ResInteger);
    else
        r.messaggio = stampate.ResError;
    r.ricarica = EsitoComando::OrdiniInCorso;
    return r;
}

// Unlike stampa, no order is checked again, and the raw error also goes into causa apart from the
// message shown; no list is reloaded.
EsitoComando ristampa(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session, Operatore& operatore,
                      const OpzioniStampa& opzioni)
{
    EsitoComando r;
    const SceltaSlot slot = chiediSlotOccupati(session, operatore);
    if (!slot.continua) {
        r.messaggio = r.causa = slot.errore;
        return r;
    }
    TMxEsito stampate;
    {
        AttesaOperatore attesa(operatore);
        OpzioniStampa conSlot = opzioni;
        conSlot.slotOccupati = slot.occupati;
        stampate = ristampaEtichette(ordini, operatore, conSlot);
    }
    r.riuscito = stampate.isOk;
    r.documento = stampate.ResInfo;
    if (stampate.isOk) {
        ricordaSlotLibero(slot, stampate.ResInteger);
    } else {
        r.messaggio = QStringLiteral("Errore: ") + stampate.ResError;
        r.causa = stampate.ResError;
    }
    return r;
}

// Success is the ricarica flag of the lower layer, which is set only when the copies were
// inserted.
EsitoComando annullaStampa(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib&, Operatore& operatore)
{
    EsitoAnnullaStampa annullati;
    {
        AttesaOperatore attesa(operatore);
        annullati = ::annullaStampa(ordini);
    }
    EsitoComando r;
    r.riuscito = annullati.ricarica;
    r.messaggio = annullati.messaggio;
    if (annullati.ricarica)
        r.ricarica = EsitoComando::OrdiniInCorso;
    return r;
}

// The in-progress list reloads whether or not the send succeeded.
EsitoComando invia(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib&, Operatore& operatore)
{
    AttesaOperatore attesa(operatore);
    EsitoComando r = daAggiornamento(inviaSpedizioni(ordini));
    r.ricarica = EsitoComando::OrdiniInCorso;
    return r;
}

// Reloads only after success on a non-empty list; an empty list still makes the update call.
EsitoComando conferma(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib&, Operatore& operatore)
{
    AttesaOperatore attesa(operatore);
    EsitoComando r = daAggiornamento(applicaMossa(ordini, MossaOrdine::Conferma));
    if (r.riuscito && !ordini.empty())
        r.ricarica = EsitoComando::OrdiniInCorso;
    return r;
}

// Declining returns a default EsitoComando before any server call is made.
EsitoComando elimina(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib&, Operatore& operatore)
{
    if (!operatore.chiediConferma(QStringLiteral("Eliminare gli ordini selezionati?")))
        return {};
    AttesaOperatore attesa(operatore);
    const EsitoAggiornamento eliminati = applicaMossa(ordini, MossaOrdine::Elimina);
    EsitoComando r = daAggiornamento(eliminati);
    // Refused by the shop only, the orders did move: the list shows them where they are.
    if (eliminati.chiamataRiuscita)
        r.ricarica = EsitoComando::OrdiniInCorso;
    return r;
}

// Both lists reload after a successful restore of at least one order.
EsitoComando ripristina(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib&, Operatore& operatore)
{
    AttesaOperatore attesa(operatore);
    EsitoComando r = daAggiornamento(ripristinaOrdini(ordini));
    if (r.riuscito && !ordini.empty())
        r.ricarica = EsitoComando::OrdiniInCorso | EsitoComando::OrdiniAnnullati;
    return r;
}

namespace {

// "Salva e stampa": the order just saved printed from the slots the operator
// named (the window offers the A4 fallback), the next free slot remembered.
TMxEsito stampaOrdineSalvato(int32_t idOrdine, const SceltaSlot& slot, Operatore& operatore)
{
    TMxEsito stampato;
    {
        AttesaOperatore attesa(operatore);
        stampato = stampaEtichetta(idOrdine, operatore, {RiservaA4::Chiedi, {}, slot.occupati});
    }
    if (stampato.isOk)
        ricordaSlotLibero(slot, stampato.ResInteger);
    return stampato;
}

} // namespace

// The steps run as build, check, pending edits, slots, insert and print, and each step can stop
// the command. Everything before the insert leaves the server untouched.
EsitoComando salvaNuovoOrdine(const DatiModuloOrdine& dati, bool stampa, const TSessionLib& session,
                              Operatore& operatore)
{
    EsitoComando r;
    QString errore;
    const std::unique_ptr<TBeanSpedizione> ordine = ordineNuovoDaDati(dati, session, errore);
    if (!ordine) {
        r.messaggio = errore;
        return r;
    }
    const TMxEsito verifica = verificaDatiSpedizione(*ordine, stampa, false, session, domande(operatore));
    if (!verifica.isOk) {
        r.datiNonValidi = true;
        r.messaggio = verifica.ResError;
        return r;
    }
    // The reload after the insert would drop the grid edits not yet applied:
    // the same question as every other command that reloads.
    if (!operatore.risolviModifichePendenti())
        return r;
    // The used slots of the sheet before anything is saved: giving the print
    // up there leaves the operator in the form with nothing inserted.
    const SceltaSlot slot = stampa ? chiediSlotOccupati(session, operatore) : SceltaSlot{};
    if (!slot.continua) {
        r.messaggio = slot.errore;
        return r;
    }
    TMxEsito creato;
    {
        AttesaOperatore attesa(operatore);
        creato = CreaNuovoOrdine(*ordine);
    }
    if (!creato.isOk) {
        r.messaggio = creato.ResError;
        return r;
    }
    r.riuscito = true;
    // The insert's ResInteger is the new order's id.
    r.idOrdine = creato.ResInteger;
    r.ricarica = EsitoComando::OrdiniInCorso;
    if (!stampa)
        return r;
    const TMxEsito stampato = stampaOrdineSalvato(r.idOrdine, slot, operatore);
    // A print that fails after a successful insert reports failure but keeps idOrdine and the
    // reload, since the order now exists.
    r.riuscito = stampato.isOk;
    if (stampato.isOk)
        r.documento = stampato.ResInfo;
    else
        r.messaggio = stampato.ResError;
    return r;
}

// Same steps as a new order but without the pending-edits question. Here a print that fails after
// a successful save returns before riuscito and ricarica are set.
EsitoComando salvaOrdineModificato(const DatiModuloOrdine& dati, const TBeanSpedizione& mostrato, bool stampa,
                                   const TSessionLib& session, Operatore& operatore)
{
    EsitoComando r;
    const std::unique_ptr<TBeanSpedizione> ordine = ordineModificatoDaDati(dati, mostrato, session);
    const TMxEsito verifica = verificaDatiSpedizione(*ordine, stampa, !stampa, session, domande(operatore));
    if (!verifica.isOk) {
        r.datiNonValidi = true;
        r.messaggio = verifica.ResError;
        return r;
    }
    const SceltaSlot slot = stampa ? chiediSlotOccupati(session, operatore) : SceltaSlot{};
    if (!slot.continua) {
        r.messaggio = slot.errore;
        return r;
    }
    TMxEsito salvato;
    {
        AttesaOperatore attesa(operatore);
        salvato = SalvaOrdine(*ordine);
    }
    if (!salvato.isOk) {
        r.messaggio = salvato.ResError;
        return r;
    }
    if (stampa) {
        const TMxEsito stampato = stampaOrdineSalvato(ordine->cvDbBeanSpedizione.cvDbid_spedizione, slot, operatore);
        if (!stampato.isOk) {
            r.messaggio = stampato.ResError;
            return r;
        }
        r.documento = stampato.ResInfo;
    }
    r.riuscito = true;
    r.ricarica = EsitoComando::OrdiniInCorso;
    return r;
}

// Fills dati from the order and always succeeds. When the GIORNSTAB service is checked and its
// date is no longer allowed for today, the date moves to the first allowed day and an Avviso shows
// the operator both dates.
EsitoComando copia(const TBeanSpedizione& ordine, const QDate& oggi, DatiModuloOrdine& dati)
{
    EsitoComando r;
    r.riuscito = true;
    dati = datiDaOrdine(ordine);
    const int giorno = indiceCasella(TIdServizioSupplemento::GIORNSTAB);
    if (!dati.servizi[size_t(giorno)] || !dati.giornoStabilito.isValid())
        return r;
    const QDate ammesso = regolaGiornoStabilito(dati.giornoStabilito, oggi);
    if (ammesso == dati.giornoStabilito)
        return r;
    r.tipo = EsitoComando::Tipo::Avviso;
    r.messaggio = QStringLiteral("Il giorno stabilito di consegna dell'ordine copiato (%1) non è più "
                                 "ammesso: è stato spostato al primo giorno possibile, %2.")
                      .arg(dati.giornoStabilito.toString(QStringLiteral("dd/MM/yyyy")),
                           ammesso.toString(QStringLiteral("dd/MM/yyyy")));
    dati.giornoStabilito = ammesso;
    return r;
}

EsitoComando reso(const TBeanSpedizione& ordine, const QDate& oggi, DatiModuloOrdine& dati)
{
    // The return bean is built only to fill the form: the unique_ptr frees it when copia returns,
    // and dati keeps the swapped addresses.
    return copia(*CreaReso(ordine), oggi, dati);
}

} // namespace comandi
