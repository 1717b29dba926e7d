/*
 * Builds and saves hand-entered tracking events. registraEventoTracking has creaEventiTracking
 * make one event bean per parcel, sends them all in one call through SalvaEventiTracking, and
 * turns the outcome into a command result that asks for a reload on success. Nothing is kept
 * between calls.
 */
#include "tracking/eventitracking.h"

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "protocol/actionclients.h"

int32_t idTrackingStatoCorriere(StatoEventoTracking stato)
{
    // Any choice other than Consegnata, that is InTransito, maps to 5.
    return stato == StatoEventoTracking::Consegnata ? 1 : 5;
}

CvBeanList<TCvDbBeantracking_avanzamento> creaEventiTracking(const TBeanSpedizione& spedizione,
                                                             const QDateTime& dataOra, StatoEventoTracking stato,
                                                             const QString& hub, const QString& firma,
                                                             const QString& utente, const QDateTime& adesso)
{
    constexpr int32_t kOrigineManuale = 5;
    CvBeanList<TCvDbBeantracking_avanzamento> eventi;
    // A shipment with no parcels yields an empty list. The creation time and the event time are
    // both stored as CvlFormato::aGiorni values.
    for (const auto& collo : spedizione.cvDbBeanSpedizione.listcollo) {
        auto ev = std::make_unique<TCvDbBeantracking_avanzamento>();
        ev->setCvDbid_collo(collo->cvDbid_collo);
        ev->setCvDbid_corriere(spedizione.cvDbBeanSpedizione.cvDbid_corriere);
        ev->setCvDbid_tracking_origine_dato(kOrigineManuale);
        ev->setCvDbucre(utente);
        ev->setCvDbdcre(CvlFormato::aGiorni(adesso));
        ev->setCvDbdata_ora(CvlFormato::aGiorni(dataOra));
        ev->setCvDbid_tracking_stato_corriere(idTrackingStatoCorriere(stato));
        ev->setCvDbhub(hub);
        ev->setCvDbfirma(firma);
        eventi.push_back(std::move(ev));
    }
    return eventi;
}

TMxEsito SalvaEventiTracking(CvBeanList<TCvDbBeantracking_avanzamento>& list)
{
    Log(QStringLiteral("TFormAggiungiEventoTracking.SalvaEventiTracking - begin"));
    TActionInsertTrackingAvanzamentoResponse response;
    const TMxEsito chiamata = TActionInsertTrackingAvanzamentoClient().eseguiChiamata(list, response);
    // esitoChiamata folds the transport result and the response's meta into one outcome, so a
    // server refusal is a failure even when the call itself went through.
    const TMxEsito esito = esitoChiamata(chiamata, response.beanMeta);
    if (!esito.isOk)
        Log(esito.ResError, true);
    Log(QStringLiteral("TFormAggiungiEventoTracking.SalvaEventiTracking - end"));
    return esito;
}

EsitoComando registraEventoTracking(const TBeanSpedizione& spedizione, const QDateTime& dataOra,
                                    StatoEventoTracking stato, const QString& hub, const QString& firma,
                                    const CallContext& session, Operatore& operatore)
{
    EsitoComando r;
    TMxEsito salvati;
    {
        // The wait object lives only for this block, around building and sending; it is gone
        // before the result is filled in.
        AttesaOperatore attesa(operatore);
        const QDateTime adesso = QDateTime::currentDateTime();
        // An invalid dataOra takes the same instant that is used as the creation time.
        CvBeanList<TCvDbBeantracking_avanzamento> eventi =
            creaEventiTracking(spedizione, dataOra.isValid() ? dataOra : adesso, stato, hub, firma,
                               session.credentials().username, adesso);
        salvati = SalvaEventiTracking(eventi);
    }
    r.riuscito = salvati.isOk;
    if (salvati.isOk)
        r.ricarica = EsitoComando::TrackingCompletati;
    else
        r.messaggio = salvati.ResError;
    return r;
}
