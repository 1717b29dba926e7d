#pragma once

#include "model/beanspedizione.h"
#include "tracking/riepilogotracking.h"

#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QPieSlice;
class ContestoTracking;

// The "Riepilogo" page of the "Tracking" tab: the completed shipments of the
// last 90 days by tracking state, as a ring and three rows of figures; a
// click on a row or a slice opens "Dettaglio" filtered on that state.
class TFrameDashboard final : public QWidget {
    Q_OBJECT

public:
    explicit TFrameDashboard(ContestoTracking& contesto, QWidget* parent = nullptr);

    // Keeps the reference; nothing is computed until AggiornaInterfacciaUtente.
    void SetOrdini(const std::vector<TBeanSpedizione*>& ordini) { listBeanSpedizioneTutti = ordini; }
    void AggiornaInterfacciaUtente();
    const RiepilogoTracking& riepilogo() const { return m_riepilogo; }

    void MostraSpedizioniConsegnate();
    void MostraSpedizioniInTransito();
    void MostraSpedizioniInseriteASistema();
    // A click on slice `indice` of the ring.
    void Chart1ClickSeries(int indice);

    std::vector<TBeanSpedizione*> listBeanSpedizioneTutti;
    QChartView* Chart1;
    QPieSeries* serie;
    QLabel* LabelNumeroSpedizioniTotali;
    QLabel* LabelSpedizioniConsegnate;
    QLabel* LabelSpedizioniInTransito;
    QLabel* LabelSpedizioniInserite;
    QLabel* LabelNumeroSpedizioniConsegnate;
    QLabel* LabelNumeroSpedizioniInTransito;
    QLabel* LabelNumeroSpedizioniInseriteASistema;
    QLabel* LabelPercentualeSpedizioniConsegnate;
    QLabel* LabelPercentualeSpedizioniInTransito;
    QLabel* LabelPercentualeSpedizioniInseriteASistema;
    QLabel* ImageSpedizioniConsegnate;
    QLabel* ImageSpedizioniInTransito;
    QLabel* ImageSpedizioniInseriteASistema;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContestoTracking& m_contesto;
    RiepilogoTracking m_riepilogo;
};
