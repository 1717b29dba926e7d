#include "ui/frameordiniannullati.h"

#include "ui/interazione.h"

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
    if (!modificheRisolte())
        return;
    CursoreOccupato cursore;
    const std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    const EsitoAggiornamento esito = ripristinaOrdini(ordini);
    mostraEsito(esito);
    if (!esito.riuscito() || ordini.empty())
        return;
    modello->clearSelezione();
    m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    m_contesto.AggiornaInterfacciaUtenteSoloPerOrdiniAnnullati();
}
