/*
 * Declares the print tab's four buttons and its print and folder handlers; the delete and
 * apply-edits handlers it connects come from the base frame.
 */
#pragma once

#include "ui/frameordini.h"

// The "Stampa" tab: confirmed orders (state 2), whose labels are printed here.
class TFrameStampa final : public TFrameOrdini {
    Q_OBJECT

public:
    explicit TFrameStampa(ContestoOrdini& contesto, QWidget* parent = nullptr);

    int GetNumeroOrdiniDaStampare() const { return GetNumeroOrdini(); }

    QPushButton* BtnApriCartellaEtichette;
    QPushButton* BtnEliminaOrdini;
    QPushButton* BtnApplicaModifiche;
    QPushButton* BtnStampaEtichette;

    void BtnStampaEtichetteClick();
    void BtnApriCartellaEtichetteClick();

protected:
    void aggiornaPulsanti() override;
};
