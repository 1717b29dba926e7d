#include "ui/frameinvia.h"

#include "foundation/cvllogger.h"
#include "ui/interazione.h"

#include <QPushButton>

TFrameInvia::TFrameInvia(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::Invia, contesto, parent)
{
    BtnAnnullaStampa = aggiungiPulsante(QStringLiteral("Annulla stampa"), "BtnAnnullaStampa");
    BtnEliminaOrdini = aggiungiPulsante(QStringLiteral("Elimina"), "BtnEliminaOrdini");
    BtnGeneraManifest = aggiungiPulsante(QStringLiteral("Genera manifest"), "BtnGeneraManifest");
    BtnRistampaEtichette = aggiungiPulsante(QStringLiteral("Ristampa"), "BtnRistampaEtichette");
    BtnInvia = aggiungiComando(QStringLiteral("INVIA"), "BtnInvia");

    connect(BtnAnnullaStampa, &QPushButton::clicked, this, &TFrameInvia::BtnAnnullaStampaClick);
    connect(BtnEliminaOrdini, &QPushButton::clicked, this, &TFrameInvia::BtnEliminaOrdiniInviaClick);
    connect(BtnGeneraManifest, &QPushButton::clicked, this, &TFrameInvia::generaManifest);
    connect(BtnRistampaEtichette, &QPushButton::clicked, this, &TFrameInvia::ristampaEtichette);
    connect(BtnInvia, &QPushButton::clicked, this, &TFrameInvia::BtnInviaClick);
    AggiornaInterfacciaUtente();
}

void TFrameInvia::aggiornaPulsanti()
{
    for (QPushButton* b : {BtnAnnullaStampa, BtnEliminaOrdini, BtnGeneraManifest, BtnRistampaEtichette, BtnInvia})
        b->setEnabled(haSelezione());
}

void TFrameInvia::BtnInviaClick()
{
    if (!haSelezione() || !modificheRisolte())
        return;
    CursoreOccupato cursore;
    mostraEsito(inviaSpedizioni(modello->ordiniSelezionati()));
    modello->clearSelezione();
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
}

void TFrameInvia::BtnAnnullaStampaClick()
{
    Log(QStringLiteral("TFrameInvia.BtnAnnullaStampaClick - begin"));
    if (modificheRisolte()) {
        CursoreOccupato cursore;
        const EsitoAnnullaStampa esito = annullaStampa(modello->ordiniSelezionati());
        if (!esito.messaggio.isEmpty())
            interazione().showMessage(esito.messaggio);
        if (esito.ricarica) {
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
