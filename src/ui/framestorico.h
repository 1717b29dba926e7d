#pragma once

#include "ui/frameordini.h"

// The "Storico" tab: shipments handed to the courier (state 4); manifests and
// labels can be produced again, and an order copied into a new one or turned
// into its return shipment.
class TFrameStorico final : public TFrameOrdini {
    Q_OBJECT

public:
    explicit TFrameStorico(ContestoOrdini& contesto, QWidget* parent = nullptr);

    QPushButton* BtnGeneraManifest;
    QPushButton* BtnRistampaEtichette;
    QPushButton* BtnCopiaOrdine;
    QPushButton* BtnCreaReso;

    void BtnCopiaOrdineClick();
    void BtnCreaResoClick();

protected:
    void aggiornaPulsanti() override;
};
