#pragma once

#include "ui/frameordini.h"

// The "Invia" tab: printed shipments (state 3), handed to the courier here.
class TFrameInvia final : public TFrameOrdini {
    Q_OBJECT

public:
    explicit TFrameInvia(ContestoOrdini& contesto, QWidget* parent = nullptr);

    int GetNumeroOrdiniDaInviare() const { return GetNumeroOrdini(); }

    QPushButton* BtnAnnullaStampa;
    QPushButton* BtnEliminaOrdini;
    QPushButton* BtnGeneraManifest;
    QPushButton* BtnRistampaEtichette;
    // "Consegna al corriere": the selected shipments, or all shown when none is selected.
    QPushButton* BtnConsegnaCorriere;
    QPushButton* BtnInvia;

    void BtnInviaClick();
    void BtnAnnullaStampaClick();
    void BtnEliminaOrdiniInviaClick();
    void BtnConsegnaCorriereClick();

protected:
    void aggiornaPulsanti() override;
};
