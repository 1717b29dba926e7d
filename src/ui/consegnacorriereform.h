#pragma once

#include "ordini/consegnacorriere.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// "Consegna al corriere": the parcels handed to the driver, scanned with a
// barcode scanner that types the code and Enter into the focused field. Each
// scan ticks its parcel in the table; a code scanned again, a parcel of
// another shipment or a code of no shipment shows at once in the status line,
// in colour and with a beep, and stays in the list below. The count ("12 di
// 14 colli") is always in view and the field keeps the focus. Closing with
// parcels missing asks first and logs their codes; "Stampa nota" writes the
// one-page handover note and opens it.
class TConsegnaCorriereForm final : public QDialog {
    Q_OBJECT

public:
    TConsegnaCorriereForm(const std::vector<TBeanSpedizione*>& ordini, const std::vector<TBeanSpedizione*>& altri,
                          QWidget* parent = nullptr);

    const consegna::ConsegnaCorriere& consegna() const { return m_consegna; }

    QLabel* LabelConteggio;
    QLineEdit* EditLettura;
    QLabel* LabelEsito;
    QTableWidget* GridColli;
    QListWidget* ListaSegnalazioni;
    QPushButton* BtnStampaNota;
    QPushButton* BtnChiudi;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void leggi();
    void stampaNota();
    // True when the window may close: nothing missing, or the operator says so.
    bool chiusuraConfermata();
    void aggiornaConteggio();
    void mostraCollo(int riga);

    consegna::ConsegnaCorriere m_consegna;
    bool m_chiusa = false;
};
