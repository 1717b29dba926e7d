#include "ui/frameinvia.h"

#include "foundation/cvllogger.h"
#include "session/sessionlib.h"
#include "ui/operatorefinestra.h"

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
    const TSessionLib* s = SessionLib();
    if (!s || !haSelezione() || !modificheRisolte())
        return;
    OperatoreFinestra operatore;
    const EsitoComando esito = comandi::invia(modello->ordiniSelezionati(), *s, operatore);
    mostraEsitoComando(esito);
    if (esito.daRicaricare(EsitoComando::OrdiniInCorso)) {
        modello->clearSelezione();
        m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    }
}

void TFrameInvia::BtnAnnullaStampaClick()
{
    Log(QStringLiteral("TFrameInvia.BtnAnnullaStampaClick - begin"));
    const TSessionLib* s = SessionLib();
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
