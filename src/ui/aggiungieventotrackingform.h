#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class ContestoTracking;

// A tracking event typed by hand for every parcel of one shipment.
class TFormAggiungiEventoTracking final : public QDialog {
    Q_OBJECT

public:
    TFormAggiungiEventoTracking(TBeanSpedizione& spedizione, ContestoTracking& contesto, QWidget* parent = nullptr);

    // One new event per parcel, owned by the caller.
    CvBeanList<TCvDbBeantracking_avanzamento> FormToBeans() const;
    TMxEsito SalvaEventiTracking(CvBeanList<TCvDbBeantracking_avanzamento>& list) const;

    TBeanSpedizione* beanSpedizione;
    QLineEdit* EditRiferimento;
    QDateEdit* DateEditData;
    QTimeEdit* TimeEditOra;
    QComboBox* ComboBoxStatoTracking;
    QLineEdit* EditHub;
    QLineEdit* EditFirma;
    QPushButton* BtnAnnulla;
    QPushButton* BtnSalva;

private:
    void BtnSalvaClick();

    ContestoTracking& m_contesto;
};

void MostraAggiungiEventoTracking(QWidget* parent, TBeanSpedizione& spedizione, ContestoTracking& contesto);
