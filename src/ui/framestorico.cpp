/*
 * Builds the history tab on the shared order frame with manifest, reprint, copy and return
 * buttons. Manifest and reprint need any selection. Copy and return need exactly one selected row
 * and a session whose customer code is set. Both open the new-order window: copy on the selected
 * order itself, return on a return shipment built from it.
 */
#include "ui/framestorico.h"

#include "session/sessionlib.h"
#include "ui/nuovoordineform.h"

#include <QPushButton>

TFrameStorico::TFrameStorico(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::Storico, contesto, parent)
{
    BtnGeneraManifest = aggiungiPulsante(QStringLiteral("Genera manifest"), "BtnGeneraManifest");
    BtnRistampaEtichette = aggiungiPulsante(QStringLiteral("Ristampa"), "BtnRistampaEtichette");
    BtnCopiaOrdine = aggiungiPulsante(QStringLiteral("Copia ordine"), "BtnCopiaOrdine");
    BtnCreaReso = aggiungiPulsante(QStringLiteral("Crea reso"), "BtnCreaReso");
    connect(BtnGeneraManifest, &QPushButton::clicked, this,
&TFrameStorico::generaManifest);
    connect(BtnRistampaEtichette, &QPushButton::clicked, this, &TFrameStorico::ristampaEtichette);
    connect(BtnCopiaOrdine, &QPushButton::clicked, this, &TFrameStorico::BtnCopiaOrdineClick);
    connect(BtnCreaReso, &QPushButton::clicked, this, &TFrameStorico::BtnCreaResoClick);
    AggiornaInterfacciaUtente();
}

void TFrameStorico::aggiornaPulsanti()
{
    const TSessionLib* s = SessionLib();
    // Without a session, or with an empty customer code, copy and return stay disabled.
    const bool unCliente = s && !s->getCodiceCliente().isEmpty();
    const bool unaRiga = modello->listIndiciOrdiniSelezionati().size() == 1;
    BtnGeneraManifest->setEnabled(haSelezione());
    BtnRistampaEtichette->setEnabled(haSelezione());
    BtnCopiaOrdine->setEnabled(unaRiga && unCliente);
    BtnCreaReso->setEnabled(unaRiga && unCliente);
}

void TFrameStorico::BtnCopiaOrdineClick()
{
    const std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    if (!ordini.empty())
        MostraCreazioneNuovoOrdine(this, ordini.front());
}

void TFrameStorico::BtnCreaResoClick()
{
    const std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    if (ordini.empty())
        return;
    // The return shipment is owned here and destroyed when this handler ends, so the window must
    // not keep the pointer after the call.
    const std::unique_ptr<TBeanSpedizione> reso = CreaReso(*ordini.front());
    MostraCreazioneNuovoOrdine(this, reso.get());
}
