#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"
#include "tracking/trackinggridmodel.h"
#include "ui/contesti.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSplitter;
class TrackingGridView;

// The save dialog of the exports; empty when the operator cancels.
struct SceltaFileEsportazione {
    QString titolo;
    QString cartella;
    QString filtro;
    QString estensione;
    QString nomeProposto;
};

// The "Dettaglio" page of the "Tracking" tab: the completed shipments with
// their tracking state, the parcels of the current shipment and the events of
// the current parcel; the filter, the courier's page, the exports and the
// tracking events typed by hand.
class TFrameTracking final : public QWidget {
    Q_OBJECT

public:
    explicit TFrameTracking(ContestoTracking& contesto, QWidget* parent = nullptr);

    void SetOrdini(const std::vector<TBeanSpedizione*>& ordini);
    void AggiornaInterfacciaUtente();
    int GetNumeroOrdini() const { return int(modello->listBeanSpedizioneVisualizzati().size()); }
    int32_t getFiltroIdTrackingStatoSpedizione() const;
    // The filter as the top panel shows it now.
    FiltroTracking filtroCorrente() const;
    TMxEsito EsportaTrackingDataInCsv(const QString& csvFileName) const;
    TMxEsito EsportaTrackingDataInExcel(const QString& xlsFileName) const;

    // The save dialog; tests replace it.
    std::function<QString(QWidget* parent, const SceltaFileEsportazione& scelta)> scegliFileDaSalvare;

    QLineEdit* EditCercaSpedizioni;
    QComboBox* ComboBoxFiltroStatoTracking;
    QDateEdit* DateEditDa;
    QDateEdit* DateEditA;
    QPushButton* BtnCercaSpedizioni;
    QPushButton* BtnEsportaInCsv;
    QPushButton* BtnEsportaInExcel;
    QPushButton* BtnAggiungiEventoTracking;
    TrackingGridModel* modello;
    ColliGridModel* modelloColli;
    EventiGridModel* modelloEventi;
    TrackingGridView* GridOrdini;
    TrackingGridView* GridColli;
    TrackingGridView* GridTrackingAvanzamenti;
    QWidget* PanelRight;
    QSplitter* SplitterVerticale;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GridOrdiniSelChanged(int row);
    void GridColliSelChanged(int row);
    void GridOrdiniCellClick(const QModelIndex& index);
    void GridOrdiniCellDblClick(const QModelIndex& index);
    void GridOrdiniHeaderClick(int column);
    void BtnCercaSpedizioniClick();
    void BtnEsportaInCsvClick();
    void BtnEsportaInExcelClick();
    void BtnAggiungiEventoTrackingClick();
    void esporta(const QString& titolo, const QString& filtro, const QString& estensione,
                 TMxEsito (TFrameTracking::*scrivi)(const QString&) const);

    ContestoTracking& m_contesto;
};
