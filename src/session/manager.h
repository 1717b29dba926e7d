#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"
#include "platform/machineinfo.h"
#include "protocol/beanutente.h"
#include "session/notifier.h"

#include <functional>
#include <memory>
#include <optional>

// The main screen's size in logical pixels and, when the toolkit reports it,
// its scale (1.25 for 125%).
struct ScreenInfo {
    int width = 0;
    int height = 0;
    std::optional<double> scale;
};

// The holder of the orders the client shows, loaded by state for the session's
// current customer, of the catalogue of supplementary services and of this
// computer's description. It owns every list and every order in them; views
// keep non-owning references that a reload invalidates.
//
// A server call lets the windows paint while it waits, so a load never frees
// the orders the views show before the answer is in: the previous list lives
// on through the call, then the new one (empty after a failure) takes its
// place, the views are told while the previous orders still live, and only
// then are those destroyed. A failure is shown after that.
class TManager {
public:
    // Without a screen (the command line) the resolution text stays empty.
    explicit TManager(Notifier& notifier, std::optional<ScreenInfo> screen = std::nullopt,
                      platform::ProductInfoSource productInfoSource = {});
    TManager(const TManager&) = delete;
    TManager& operator=(const TManager&) = delete;

    std::unique_ptr<TBeanClientComputerInfo> beanClientComputerInfo;
    CvBeanList<TCvDbBeanservizio_supplemento> listDbBeanServizio_supplemento;
    CvBeanList<TBeanSpedizione> listaTuttiGliOrdiniTranneAnnullatiECompletati;
    CvBeanList<TBeanSpedizione> listaOrdiniCompletati;
    CvBeanList<TBeanSpedizione> listaOrdiniAnnullati;

    void LoadServiziSupplemento();
    void LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    void LoadSoloOrdiniCompletatiSenzaDatiTracking();
    void LoadSoloOrdiniCompletatiConDatiTracking();
    void LoadSoloOrdiniAnnullati();
    TMxEsito AggiornaOrdiniDaPrestaShop();

    void FreeListSpedizioniTuttiGliOrdiniTranneAnnullatiECompletati();
    void FreeListSpedizioniOrdiniCompletati();
    void FreeListSpedizioniOrdiniAnnullati();

    std::unique_ptr<TBeanClientComputerInfo> GetClientComputerInfo() const;

    // Called right after an order list was replaced, before the previous
    // orders are destroyed and before anything else runs: every view of the
    // orders takes the manager's lists again there.
    void setListeSostituite(std::function<void()> avviso) { m_listeSostituite = std::move(avviso); }

private:
    enum class Azione { ListSpedizioni, ListSpedizioniTracking };
    void caricaLista(CvBeanList<TBeanSpedizione>& lista, Azione azione, const QString& condizione);
    void sostituisci(CvBeanList<TBeanSpedizione>& lista, CvBeanList<TBeanSpedizione> nuova);

    Notifier& m_notifier;
    std::optional<ScreenInfo> m_screen;
    platform::ProductInfoSource m_productInfoSource;
    std::function<void()> m_listeSostituite;
};

// The process-wide order manager; null until a login is first prepared.
TManager* Manager();
void SetManager(std::unique_ptr<TManager> manager);
