#pragma once

#include "ui/frameordini.h"

// The "Nuovi ordini" tab: orders in state 1, where orders come in (typed,
// imported, fetched from FTP or from the shop) and are confirmed for printing.
class TFrameNuoviOrdini final : public TFrameOrdini {
    Q_OBJECT

public:
    explicit TFrameNuoviOrdini(ContestoOrdini& contesto, QWidget* parent = nullptr);

    int GetNumeroNuoviOrdini() const { return GetNumeroOrdini(); }
    // The main window's rule for "Da FTP" (one customer's drop only).
    void impostaFtpConsentito(bool consentito);

    QPushButton* BtnCreaNuovoOrdine;
    QPushButton* BtnImportaOrdini;
    QPushButton* BtnCaricaDaFtp;
    QPushButton* BtnPrestaShopDownload;
    QPushButton* BtnEliminaOrdini;
    QPushButton* BtnApplicaModifiche;
    QPushButton* BtnConfermaOrdini;

    void BtnConfermaOrdiniClick();
    void BtnPrestaShopDownloadClick();
    void BtnCaricaDaFtpClick();
    void BtnImportaOrdiniClick();
    void BtnCreaNuovoOrdineClick();

protected:
    void aggiornaPulsanti() override;

private:
    bool m_ftpConsentito = false;
};
