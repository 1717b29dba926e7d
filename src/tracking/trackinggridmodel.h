#pragma once

#include "model/beanspedizione.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the tracking tab's top panel filters on: the reference text, the order
// date range (times ignored) and the tracking state (0: every state).
struct FiltroTracking {
    QString testo;
    QDate da;
    QDate a;
    int32_t idTrackingStatoSpedizione = 0;

    // The default range: the last 90 days up to `oggi`, no text, no state.
    static FiltroTracking predefinito(const QDate& oggi);
};

// The state filter's entries ("", "Inserite a sistema", "In transito",
// "Consegnate") and the tracking-state id each one selects (0 for any other).
int32_t getFiltroIdTrackingStatoSpedizione(int voce);
QStringList vociFiltroStatoTracking();

// Roles shared by the three tracking grids for the painted "Stato" cells:
// ARGB colours as uint, absent when the state has no colours.
namespace TrackingRuoli {
inline constexpr int Sfondo = Qt::UserRole + 1;
inline constexpr int Testo = Qt::UserRole + 2;
} // namespace TrackingRuoli

// The shipments grid of the tracking tab: the displayed shipments (a
// non-owning list rebuilt by SetOrdini through the filter), the sort by header
// and the cell texts. The view only paints.
class TrackingGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ColId, ColDataOrdine, ColRifOrdine, ColRifSpedizione, ColTrackingNumber, ColDestinatario, ColColli,
        ColDataEvento, ColStato, ColLink, ColumnCount
    };

    explicit TrackingGridModel(QObject* parent = nullptr);

    void setFiltro(const FiltroTracking& filtro) { m_filtro = filtro; }
    const FiltroTracking& filtro() const { return m_filtro; }

    static bool IsMatch(const QString& textString, const QString& pattern);
    bool IsSpedizioneVisualizzata(const TBeanSpedizione& spedizione) const;
    // Keeps the shipments that pass the filter, in list order, then sorts them
    // with no column, descending: highest id first.
    void SetOrdini(const std::vector<TBeanSpedizione*>& ordini);
    const std::vector<TBeanSpedizione*>& listBeanSpedizioneVisualizzati() const { return m_visualizzati; }
    TBeanSpedizione* spedizione(int row) const;

    std::vector<int> GetIndiciOrdinati(std::optional<int> column, bool ordinamentoCrescente) const;
    void OrdinaGridOrdini(std::optional<int> column, bool ordinamentoCrescente);
    // First click on a column sorts ascending, a further click toggles; "Link" sorts nothing.
    void headerClick(int column);
    std::optional<int> colonnaOrdinataCorrente() const { return m_colonnaOrdinata; }
    bool isColonnaOrdinataCrescente() const { return m_crescente; }

    // The cell text as the grid shows it; "Stato" only when the state has colours.
    QString testoCella(int column, int row) const;
    static QString intestazione(int column);
    // The shipment's tracking-state description, empty without a tracking state.
    static QString descrizioneStato(const TBeanSpedizione& spedizione);
    // A date-time as the grids show it; empty when not greater than 0.
    static QString dataOraSePresente(double dayCount);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    FiltroTracking m_filtro;
    std::vector<TBeanSpedizione*> m_visualizzati;
    std::optional<int> m_colonnaOrdinata;
    bool m_crescente = false;
};

// The parcels of the current shipment, in list order.
class ColliGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColId, ColNumeroCollo, ColDataEvento, ColStato, ColumnCount };

    explicit ColliGridModel(QObject* parent = nullptr);
    // Null shows no rows.
    void setSpedizione(const TBeanSpedizione* spedizione);
    const TBeanSpedizione* spedizione() const { return m_spedizione; }
    const TCvDbBeancollo* collo(int row) const;
    QString testoCella(int column, int row) const;
    static QString intestazione(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TBeanSpedizione* m_spedizione = nullptr;
};

// The tracking events of the current parcel, in list order.
class EventiGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ColData, ColStato, ColHub, ColFirma, ColumnCount };

    explicit EventiGridModel(QObject* parent = nullptr);
    // Null shows no rows.
    void setCollo(const TCvDbBeancollo* collo);
    const TCvDbBeancollo* collo() const { return m_collo; }
    QString testoCella(int column, int row) const;
    static QString intestazione(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TCvDbBeancollo* m_collo = nullptr;
};

// A date-time as the order grids show it (the locale's short date, then the
// time when there is one), with the date texts kept per day: lists of tens of
// thousands of shipments share a few hundred days.
class FormatoDataOra {
public:
    QString testo(double dayCount);

private:
    QHash<int64_t, QString> m_date;
};

// The courier's tracking page of a shipment: every "[ldv]" of the address
// pattern replaced by its first parcel's tracking number, percent-encoded.
// Empty without parcels or without a pattern.
QString urlTrackingSpedizione(const QString& modelloUrl, const TBeanSpedizione& spedizione);
