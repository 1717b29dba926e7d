/*
 * Keeps the client's order lists, the supplementary-service catalogue and this computer's
 * description for the session's current customer, behind a process-wide instance that SetManager
 * installs. Every order load goes through caricaLista: it builds a filter from the session's
 * current customer plus a state condition, calls the server, and hands the result to sostituisci.
 * sostituisci swaps the new list in, runs the views' callback while the previous orders still
 * exist, and frees them only on return. A failed call still replaces the list, with an empty one,
 * and the error reaches the operator through the Notifier only after the views have been told.
 */
#include "session/manager.h"

#include "foundation/cvlcostanti.h"
#include "foundation/cvllogger.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"

#include <cmath>

namespace {

// A function-local static, so the holder exists from its first use; Manager() gives null until
// SetManager stores an instance.
std::unique_ptr<TManager>& globalManager()
{
    static std::unique_ptr<TManager> manager;
    return manager;
}

// The filter of every order load: the current customer when there is one,
// otherwise no customer at all.
TCvDbBeanFiltrospedizione filtroCliente()
{
    TCvDbBeanFiltrospedizione filtro;
    // With no session, or no current customer, the id is 0, and only a positive id narrows the
    // filter.
    const TSessionLib* s = SessionLib();
    const int32_t idCliente = s ? s->getIdCliente() : 0;
    if (idCliente > 0)
        filtro.setCvDbid_cliente(idCliente);
    return filtro;
}

} // namespace

void LogNotifier::showMessage(const QString& text)
{
    Log(text);
}

TManager* Manager()
{
    return globalManager().get();
}

void SetManager(std::unique_ptr<TManager> manager)
{
    globalManager() = std::move(manager);
}

// The computer info is built in the body, not the initialiser list: beanClientComputerInfo is
// declared before m_screen and m_productInfoSource, so it would be set up before them.
TManager::TManager(Notifier& notifier, std::optional<ScreenInfo> screen, platform::ProductInfoSource productInfoSource)
    : m_notifier(notifier), m_screen(screen), m_productInfoSource(std::move(productInfoSource))
{
    beanClientComputerInfo = GetClientComputerInfo();
}

void TManager::FreeListSpedizioniTuttiGliOrdiniTranneAnnullatiECompletati()
{
    // Emptying goes through sostituisci, so the views are told before the orders they point at are
    // destroyed.
    sostituisci(listaTuttiGliOrdiniTranneAnnullatiECompletati, {});
}

void TManager::FreeListSpedizioniOrdiniCompletati()
{
    sostituisci(listaOrdiniCompletati, {});
}

void TManager::FreeListSpedizioniOrdiniAnnullati()
{
    sostituisci(listaOrdiniAnnullati, {});
}

void TManager::sostituisci(CvBeanList<TBeanSpedizione>& lista, CvBeanList<TBeanSpedizione> nuova)
{
    // `nuova` takes the previous orders and frees them on return, once the
    // views hold the new list.
    lista.swap(nuova);
    // With no callback set, nothing is told and the previous orders are freed anyway.
    if (m_listeSostituite)
        m_listeSostituite();
}

void TManager::caricaLista(CvBeanList<TBeanSpedizione>& lista, Azione azione, const QString& condizione)
{
    TCvDbBeanFiltrospedizione filtro = filtroCliente();
    filtro.setCondizioneAggiuntiva(condizione);
    TActionListSpedizioniResponse response;
    TMxEsito esito;
    if (azione == Azione::ListSpedizioni) {
        esito = TActionListSpedizioniClient().eseguiChiamata(filtro, response);
    } else {
        // Both actions answer with the same members.
        TActionListSpedizioniTrackingResponse tracking;
        // The tracking answer is a different type, so its meta and list are moved into the plain
        // response, and one path below handles both actions.
        esito = TActionListSpedizioniTrackingClient().eseguiChiamata(filtro, tracking);
        response.beanMeta = tracking.beanMeta;
        *response.listBeanSpedizione = std::move(*tracking.listBeanSpedizione);
    }
    QString errore;
    CvBeanList<TBeanSpedizione> nuova;
    // A transport failure wins over a server error code; in either case the list is left empty
    // rather than keeping the previous orders.
    if (!esito.isOk)
        errore = esito.ResError;
    else if (response.beanMeta.codErrore != 0)
        errore = response.beanMeta.messaggioErrore();
    else
        nuova = std::move(*response.listBeanSpedizione);
    // The list is replaced before the message is shown, so a message box that lets windows paint
    // finds the views already on the new list.
    sostituisci(lista, std::move(nuova));
    if (!errore.isEmpty())
        m_notifier.showMessage(errore);
}

namespace {

QString condizioneStato(TSpedizioneStato stato)
{
    // Gives "s.id_spedizione_stato = N", where N is the state's numeric value.
    return QStringLiteral("s.id_spedizione_stato = %1").arg(int(stato));
}

} // namespace

void TManager::LoadTuttiGliOrdiniTranneAnnullatiECompletati()
{
    caricaLista(listaTuttiGliOrdiniTranneAnnullatiECompletati, Azione::ListSpedizioni,
                QStringLiteral("s.id_spedizione_stato <> %1 AND s.id_spedizione_stato <> %2")
                    .arg(int(TSpedizioneStato::Completato))
                    .arg(int(TSpedizioneStato::Annullato)));
}

void TManager::LoadSoloOrdiniCompletatiSenzaDatiTracking()
{
    caricaLista(listaOrdiniCompletati, Azione::ListSpedizioni, condizioneStato(TSpedizioneStato::Completato));
}

void TManager::LoadSoloOrdiniCompletatiConDatiTracking()
{
    // Fills the same list as LoadSoloOrdiniCompletatiSenzaDatiTracking, so whichever of the two
    // ran last decides whether the completed orders carry tracking data.
    caricaLista(listaOrdiniCompletati, Azione::ListSpedizioniTracking, condizioneStato(TSpedizioneStato::Completato));
}

void TManager::LoadSoloOrdiniAnnullati()
{
    caricaLista(listaOrdiniAnnullati, Azione::ListSpedizioni, condizioneStato(TSpedizioneStato::Annullato));
}

void TManager::LoadServiziSupplemento()
{
    Log(QStringLiteral("LoadServiziSupplemento - begin"));
    // Replaced only once the answer is in, like the order lists.
    TActionListServiziSupplementoResponse response;
    const TMxEsito esito = TActionListServiziSupplementoClient().eseguiChiamata(response);
    CvBeanList<TCvDbBeanservizio_supplemento> nuovo;
    if (esito.isOk && response.beanMeta.codErrore == 0)
        nuovo = std::move(*response.listDbBeanservizio_supplemento);
    // No callback runs here; the move assignment frees the previous catalogue at once, and a
    // failure leaves it empty.
    listDbBeanServizio_supplemento = std::move(nuovo);
    if (!esito.isOk)
        m_notifier.showMessage(esito.ResError);
    else if (response.beanMeta.codErrore != 0)
        m_notifier.showMessage(response.beanMeta.messaggioErrore());
    Log(QStringLiteral("LoadServiziSupplemento - end"));
}

TMxEsito TManager::AggiornaOrdiniDaPrestaShop()
{
    TCvDbBeanFiltrospedizione filtro = filtroCliente();
    // Narrows the current-customer filter to one connector; of the answer only its meta reaches
    // the result.
    filtro.setCvDbid_connettore(static_cast<int32_t>(TIdConnettore::PrestaShop));
    TActionDownloadSpedizioniResponse response;
    return esitoChiamata(TActionDownloadSpedizioniClient().eseguiChiamata(filtro, response), response.beanMeta);
}

std::unique_ptr<TBeanClientComputerInfo> TManager::GetClientComputerInfo() const
{
    auto info = std::make_unique<TBeanClientComputerInfo>();
    info->nomeProgramma = QStringLiteral("Corvane Client");
    info->versioneProgramma = CvlCostanti::GetVersioneClient();
    info->numeroBitProgramma = 64;
    info->nomeComputer = platform::computerName();
    if (m_screen) {
        // For example, 1920 by 1080 at scale 1.25 gives "1920x1080 (125%)", because lround(125.0)
        // is 125; without a scale the suffix is left off.
        info->risoluzioneSchermo = QString::number(m_screen->width) + QLatin1Char('x') + QString::number(m_screen->height);
        if (m_screen->scale)
            info->risoluzioneSchermo += QStringLiteral(" (") + QString::number(std::lround(*m_screen->scale * 100))
                + QStringLiteral("%)");
    }
    // The registry's product name and id have their counterparts in os-release
    // and the machine id: the log names those files as the key.
    const QString chiave = m_productInfoSource.osReleasePath + QStringLiteral(", ") + m_productInfoSource.machineIdPath;
    try {
        const platform::ProductInfo product = platform::readProductInfo(m_productInfoSource);
        info->sistemaOperativo = product.productName;
        info->numeroSeriale = product.productId;
    } catch (const platform::ProductInfoError& e) {
        // Either way the failure is only logged: the operating system name and serial number stay
        // empty and the info is still returned.
        if (e.notOpened())
            Log(QStringLiteral("Errore in lettura del registry key: ") + chiave);
        else
            Log(QStringLiteral("Eccezione in lettura del registry key: ") + chiave + QStringLiteral(". ") + e.message());
    }
    return info;
}
