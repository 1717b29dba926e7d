#include "ui/framestampa.h"

#include "foundation/cvlpath.h"
#include "session/sessionlib.h"
#include "ui/interazione.h"
#include "ui/operatorefinestra.h"

#include <QPushButton>

TFrameStampa::TFrameStampa(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::Stampa, contesto, parent)
{
    BtnApriCartellaEtichette = aggiungiPulsante(QStringLiteral("Etichette"), "BtnApriCartellaEtichette");
    BtnEliminaOrdini = aggiungiPulsante(QStringLiteral("Elimina"), "BtnEliminaOrdini");
    BtnApplicaModifiche = aggiungiPulsante(QStringLiteral("Applica modifiche"), "BtnApplicaModifiche");
    BtnApplicaModifiche->setProperty("ruolo", QStringLiteral("modifiche"));
    BtnStampaEtichette = aggiungiComando(QStringLiteral("STAMPA"), "BtnStampaEtichette");

    connect(BtnApriCartellaEtichette, &QPushButton::clicked, this, &TFrameStampa::BtnApriCartellaEtichetteClick);
    connect(BtnEliminaOrdini, &QPushButton::clicked, this, &TFrameStampa::BtnEliminaOrdiniClick);
    connect(BtnApplicaModifiche, &QPushButton::clicked, this, &TFrameStampa::BtnApplicaModificheClick);
    connect(BtnStampaEtichette, &QPushButton::clicked, this, &TFrameStampa::BtnStampaEtichetteClick);
    AggiornaInterfacciaUtente();
}

void TFrameStampa::aggiornaPulsanti()
{
    BtnEliminaOrdini->setEnabled(haSelezione());
    BtnStampaEtichette->setEnabled(haSelezione());
    BtnApplicaModifiche->setVisible(modello->isOrdiniModificati());
}

void TFrameStampa::BtnStampaEtichetteClick()
{
    const TSessionLib* s = SessionLib();
    // What is printed is what the grid shows: pending edits are applied (or
    // dropped and reloaded) before the check reads the orders.
    if (!s || !haSelezione() || !modificheRisolte())
        return;
    OperatoreFinestra operatore;
    const EsitoComando esito = comandi::stampa(modello->ordiniSelezionati(), *s, operatore);
    mostraEsitoComando(esito);
    if (!esito.daRicaricare(EsitoComando::OrdiniInCorso))
        return;
    if (esito.riuscito)
        modello->clearSelezione();
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
}

void TFrameStampa::BtnApriCartellaEtichetteClick()
{
    if (const TSessionLib* s = SessionLib())
        interazione().apriDocumento(CvlPath::EsplicitaPathCartelleSpeciali(s->pathLdv));
}
