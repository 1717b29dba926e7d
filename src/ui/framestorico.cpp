#include "ui/framestorico.h"

#include <QPushButton>

TFrameStorico::TFrameStorico(ContestoOrdini& contesto, QWidget* parent)
    : TFrameOrdini(OrdiniGridModel::Tab::Storico, contesto, parent)
{
    BtnGeneraManifest = aggiungiPulsante(QStringLiteral("Genera manifest"), "BtnGeneraManifest");
    BtnRistampaEtichette = aggiungiPulsante(QStringLiteral("Ristampa"), "BtnRistampaEtichette");
    connect(BtnGeneraManifest, &QPushButton::clicked, this,
&TFrameStorico::generaManifest);
    connect(BtnRistampaEtichette, &QPushButton::clicked, this, &TFrameStorico::ristampaEtichette);
    AggiornaInterfacciaUtente();
}

void TFrameStorico::aggiornaPulsanti()
{
    BtnGeneraManifest->setEnabled(haSelezione());
    BtnRistampaEtichette->setEnabled(haSelezione());
}
