#pragma once

#include "ui/frameordini.h"

// The "Annullati" tab: cancelled orders (state 5), which can be restored.
class TFrameOrdiniAnnullati final : public TFrameOrdini {
    Q_OBJECT

public:
    explicit TFrameOrdiniAnnullati(ContestoOrdini& contesto, QWidget* parent = nullptr);

    QPushButton* BtnRipristinaOrdineAnnullato;

    void BtnRipristinaOrdineAnnullatoClick();

protected:
    void aggiornaPulsanti() override;
};
