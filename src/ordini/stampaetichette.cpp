#include "ordini/stampaetichette.h"

#include "documents/stampalabelclient.h"
#include "foundation/cvllogger.h"
#include "model/statiordine.h"
#include "platform/stampante.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"

namespace {

void apriSePdf(const TMxEsito& esito)
{
    if (esito.ResInfo.toLower().endsWith(QLatin1String(".pdf")))
        platform::apriFile(esito.ResInfo);
}

} // namespace

TMxEsito stampaEtichette(std::vector<int32_t> listIdSpedizione)
{
    Log(QStringLiteral("Stampa etichette"));
    TActionAssegnaCodiciColloResponse assegnati;
    TMxEsito esito = esitoChiamata(TActionAssegnaCodiciColloClient().eseguiChiamata(listIdSpedizione, assegnati),
                                   assegnati.beanMeta);
    if (!esito.isOk)
        return esito;

    CvBeanList<TBeanSpedizione>& ordini = *assegnati.listBeanSpedizione;
    TStampaLabelClient labels;
    const TMxEsito generato =
        labels.generaEtichetteSpedizioni(puntatoriOrdini(ordini), impostazioniDocumenti(SessionLib()), true);
    if (!generato.isOk)
        return generato;
    apriSePdf(generato);

    for (auto& o : ordini)
        o->cvDbBeanSpedizione.setCvDbid_spedizione_stato(int(statoDopoMossa(MossaOrdine::Stampa)));
    TActionUpdateSpedizioniResponse aggiornati;
    esito = TActionUpdateSpedizioniClient().eseguiChiamata(ordini, aggiornati);
    if (!esito.isOk)
        return esito;
    const TBeanMeta& meta = aggiornati.beanMeta;
    if (meta.codErrore == int(TCodiciErrore::ERRORE_PRESTASHOP)) {
        esito.isOk = false;
        esito.ResError = messaggioErrorePrestaShop();
    } else if (meta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore: ") + meta.descErrore + QStringLiteral(". ") + meta.infoErrore;
    } else {
        esito.isOk = true;
        esito.ResInfo = generato.ResInfo;
    }
    return esito;
}

TMxEsito stampaEtichetta(int32_t idSpedizione)
{
    Log(QStringLiteral("Stampa etichetta"));
    return stampaEtichette({idSpedizione});
}

TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders)
{
    Log(QStringLiteral("Ristampa etichette"));
    TStampaLabelClient labels;
    const TMxEsito esito = labels.generaEtichetteSpedizioni(orders, impostazioniDocumenti(SessionLib()), true);
    if (esito.isOk)
        apriSePdf(esito);
    return esito;
}

ImpostazioniDocumenti impostazioniDocumenti(const TSessionLib* session)
{
    ImpostazioniDocumenti impostazioni;
    if (session) {
        impostazioni.formato = session->getFormatoStampaEtichetta();
        impostazioni.cartellaEtichette = session->pathLdv;
        impostazioni.stampanteZpl = session->urlStampanteZpl;
    }
    return impostazioni;
}
