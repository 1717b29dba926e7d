/*
 * Builds the print tab on the shared order frame: a labels-folder button, delete, an apply-edits
 * button shown only while the grid holds unsaved edits, and a main print command that, like
 * delete, needs a selection. Printing checks every selected order first and stops at the first one
 * that fails. It then prints the labels of all of them in one call and refreshes the in-progress
 * tabs whatever the outcome.
 */
#include "ui/framestampa.h"

#include "foundation/cvlpath.h"
#include "session/sessionlib.h"
#include "ordini/stampaetichette.h"
#include "ui/interazione.h"
#include "ordini/verificaspedizione.h"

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
    const std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    const CvChiediConferma chiedi = [](const QString& domanda) { return interazione().chiediConferma(domanda); };
    for (TBeanSpedizione* o : ordini) {
        // The check gets a confirmation callback, so it may ask the operator a question; with two
        // orders selected and the first failing, neither is printed, and a failure without error
        // text stops with no message.
        const TMxEsito verifica = verificaDatiSpedizione(*o, true, false, *s, chiedi);
        if (verifica.isOk)
            continue;
        if (!verifica.ResError.isEmpty())
            interazione().showMessage(QStringLiteral("Spedizione ") + o->cvDbBeanSpedizione.cvDbrif_cliente
                                      + QStringLiteral(": \n\r") + verifica.ResError);
        return;
    }
    // Reached only when the selection reports rows but yields no orders.
    if (ordini.empty())
        return;
    CursoreOccupato cursore;
    std::vector<int32_t> ids;
    for (const TBeanSpedizione* o : ordini)
        ids.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
    // All ids go to one call; on failure the selection is kept and the error is shown.
    const TMxEsito esito = stampaEtichette(ids);
    if (esito.isOk)
        modello->clearSelezione();
    else
        interazione().showMessage(esito.ResError);
    // Runs after success and failure alike.
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
}

void TFrameStampa::BtnApriCartellaEtichetteClick()
{
    // The stored label path may contain special-folder markers, which are expanded before the
    // folder is opened.
    if (const TSessionLib* s = SessionLib())
        interazione().apriDocumento(CvlPath::EsplicitaPathCartelleSpeciali(s->pathLdv));
}
