#pragma once

#include "ui/frameordini.h"

// The "Storico" tab: shipments handed to the courier (state 4); manifests and
// labels can be produced again.
class TFrameStorico final : public TFrameOrdini {
    Q_OBJECT

public:
    explicit TFrameStorico(ContestoOrdini& contesto, QWidget* parent = nullptr);

    QPushButton* BtnGeneraManifest;
    QPushButton* BtnRistampaEtichette;

protected:
    void aggiornaPulsanti() override;
};
