/*
 * Builds the "Invia" tab on top of TFrameOrdini. Five buttons are inserted after the search field
 * and "INVIA" sits at the right edge as the command, each wired to a handler here or in the base
 * class. Button state follows the selection, except "Consegna al corriere", which needs only
 * displayed orders. The commands that change orders first pass through modificheRisolte, then run
 * a comandi:: function on the selected orders with an OperatoreFinestra and show the outcome. They
 * reload through the shared context only when the outcome asks for the in-progress orders.
 */
#include "ui/frameinvia.h"

#include "foundation/cvllogger.h"
#include "session/sessionlib.h"
#include "ui/consegnacorriereform.h"
#include "ui/operatorefinestra.h"

#include <QPushButton>

TFrameInvia::TFrameInvia(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::Invia, contesto, parent)
{
    BtnAnnullaStampa = aggiungiPulsante(QStringLiteral("Annulla stampa"), "BtnAnnullaStampa");
    BtnEliminaOrdini = aggiungiPulsante(QStringLiteral("Elimina"), "BtnEliminaOrdini");
    BtnGeneraManifest = aggiungiPulsante(QStringLiteral("Genera manifest"), "BtnGeneraManifest");
    BtnRistampaEtichette = aggiungiPulsante(QStringLiteral("Ristampa"), "BtnRistampaEtichette");
    BtnConsegnaCorriere = aggiungiPulsante(QStringLiteral("Consegna al corriere"), "BtnConsegnaCorriere");
    BtnInvia = aggiungiComando(QStringLiteral("INVIA"), "BtnInvia");

    connect(BtnAnnullaStampa, &QPushButton::clicked, this, &TFrameInvia::BtnAnnullaStampaClick);
    connect(BtnEliminaOrdini, &QPushButton::clicked, this, &TFrameInvia::BtnEliminaOrdiniInviaClick);
    connect(BtnGeneraManifest, &QPushButton::clicked, this, &TFrameInvia::generaManifest);
    connect(BtnRistampaEtichette, &QPushButton::clicked, this, &TFrameInvia::ristampaEtichette);
    connect(BtnInvia, &QPushButton::clicked, this, &TFrameInvia::BtnInviaClick);
    connect(BtnConsegnaCorriere, &QPushButton::clicked, this, &TFrameInvia::BtnConsegnaCorriereClick);
    // Called here and not in the base constructor, where the virtual aggiornaPulsanti would not
    // yet reach this class and its buttons would not exist.
    AggiornaInterfacciaUtente();
}

void TFrameInvia::aggiornaPulsanti()
{
    for (QPushButton* b : {BtnAnnullaStampa, BtnEliminaOrdini, BtnGeneraManifest, BtnRistampaEtichette, BtnInvia})
        b->setEnabled(haSelezione());
    // Depends on the displayed count rather than the selection, because BtnConsegnaCorriereClick
    // falls back to every shown order.
    BtnConsegnaCorriere->setEnabled(GetNumeroOrdini() > 0);
}

void TFrameInvia::BtnInviaClick()
{
    const TSessionLib* s = SessionLib();
    // A missing session, an empty selection or a cancelled edit prompt stops before anything is
    // sent.
    if (!s || !haSelezione() || !modificheRisolte())
        return;
    OperatoreFinestra operatore;
    const EsitoComando esito = comandi::invia(modello->ordiniSelezionati(), *s, operatore);
    mostraEsitoComando(esito);
    if (esito.daRicaricare(EsitoComando::OrdiniInCorso)) {
        // The selection is cleared before the reload, so the reloaded tab starts with nothing
        // ticked.
        modello->clearSelezione();
        m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    }
}

void TFrameInvia::BtnAnnullaStampaClick()
{
    Log(QStringLiteral("TFrameInvia.BtnAnnullaStampaClick - begin"));
    const TSessionLib* s = SessionLib();
    // No haSelezione check here; the button is enabled only while something is selected.
    if (s && modificheRisolte()) {
        OperatoreFinestra operatore;
        const EsitoComando esito = comandi::annullaStampa(modello->ordiniSelezionati(), *s, operatore);
        mostraEsitoComando(esito);
        if (esito.daRicaricare(EsitoComando::OrdiniInCorso)) {
            modello->clearSelezione();
            m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        }
    }
    Log(QStringLiteral("TFrameInvia.BtnAnnullaStampaClick - end"));
}

void TFrameInvia::BtnEliminaOrdiniInviaClick()
{
    Log(QStringLiteral("TFrameInvia.BtnEliminaOrdiniClick - begin"));
    BtnEliminaOrdiniClick();
    Log(QStringLiteral("TFrameInvia.BtnEliminaOrdiniClick - end"));
}

void TFrameInvia::BtnConsegnaCorriereClick()
{
    // With nothing ticked and 12 orders shown after the search, the form receives those 12. With
    // nothing shown, no form opens.
    std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    if (ordini.empty())
        ordini = modello->listBeanSpedizioneVisualizzati();
    if (ordini.empty())
        return;
    // Over the main window until it closes: the orders it checks stay loaded.
    auto* form = new TConsegnaCorriereForm(ordini, modello->ordiniTab(), window());
    // The form deletes itself when closed, so nothing here keeps or frees the pointer.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->raise();
    form->activateWindow();
}
