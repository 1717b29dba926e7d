#include "ordini/comandiordini.h"

#include "documents/manifest.h"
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
    const auto restituisci = qScopeGuard([&request] { request.listBeanSpedizione.reclaim(); });
    Log(QStringLiteral("Esecuzione ") + QLatin1String(nomeAzione));
    return Client().eseguiChiamataRequest(request, response);
}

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
    for (auto& servizio : o.listServiziSupplementi) {
        servizio->assignedid_servizio_supplemento = true;
        if (!servizio->cvDbparametro.isEmpty())
            servizio->assignedparametro = true;
    }
}

} // namespace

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
        r.messaggio = QStringLiteral("Si è verificato un errore durante l'aggiornamento degli ordini su PrestaShop.\r\n"
                                     "Procedere con l'aggiornamento manuale degli ordini.");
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

EsitoAggiornamento cambiaStatoSpedizioni(const std::vector<TBeanSpedizione*>& ordini, TSpedizioneStato stato)
{
    for (TBeanSpedizione* o : ordini)
        o->cvDbBeanSpedizione.setCvDbid_spedizione_stato(int(stato));
    return aggiornaSpedizioni(ordini);
}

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
    r.ricarica = true;
    return r;
}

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

TMxEsito stampaOrdini(const std::vector<TBeanSpedizione*>& ordini, const TSessionLib& session,
                      const CvChiediConferma& chiediConferma)
{
    for (const TBeanSpedizione* o : ordini) {
        TMxEsito verifica = verificaDatiSpedizione(*o, true, false, session, chiediConferma);
        if (!verifica.isOk) {
            if (!verifica.ResError.isEmpty())
                verifica.ResError = QStringLiteral("Spedizione ") + o->cvDbBeanSpedizione.cvDbrif_cliente
                    + QStringLiteral(": \n\r") + verifica.ResError;
            return verifica;
        }
    }
    if (ordini.empty()) {
        TMxEsito nulla;
        nulla.isOk = true;
        return nulla;
    }
    return stampaEtichette(idSpedizioni(ordini));
}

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
