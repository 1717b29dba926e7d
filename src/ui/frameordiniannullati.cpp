/*
 * Builds the cancelled-orders tab on the shared order frame with one restore button, enabled only
 * while rows are selected. A click first resolves pending grid edits, then runs the restore
 * command on the selected orders through a window-based operator and shows the outcome. A reload
 * request for in-progress orders clears the selection and refreshes the other tabs, and this tab
 * too when its own list changed.
 */
#include "ui/frameordiniannullati.h"

#include "session/sessionlib.h"
#include "ui/operatorefinestra.h"

#include <QPushButton>

TFrameOrdiniAnnullati::TFrameOrdiniAnnullati(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::Annullati, contesto, parent)
{
    BtnRipristinaOrdineAnnullato = aggiungiPulsante(QStringLiteral("Ripristina"), "BtnRipristinaOrdineAnnullato");
    connect(BtnRipristinaOrdineAnnullato, &QPushButton::clicked, this,
            &TFrameOrdiniAnnullati::BtnRipristinaOrdineAnnullatoClick);
    AggiornaInterfacciaUtente();
}

void TFrameOrdiniAnnullati::aggiornaPulsanti()
{
    BtnRipristinaOrdineAnnullato->setEnabled(haSelezione());
}

void TFrameOrdiniAnnullati::BtnRipristinaOrdineAnnullatoClick()
{
    const TSessionLib* s = SessionLib();
    if (!s || !modificheRisolte())
        return;
    OperatoreFinestra operatore;
    const EsitoComando esito = comandi::ripristina(modello->ordiniSelezionati(), *s, operatore);
    mostraEsitoComando(esito);
    // Without an in-progress reload, the selection and every tab are left as they are.
    if (!esito.daRicaricare(EsitoComando::OrdiniInCorso))
        return;
    modello->clearSelezione();
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    if (esito.daRicaricare(EsitoComando::OrdiniAnnullati))
        m_contesto.AggiornaInterfacciaUtenteSoloPerOrdiniAnnullati();
}
