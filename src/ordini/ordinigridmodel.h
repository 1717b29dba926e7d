#pragma once

#include "model/beanspedizione.h"
#include "model/ordinamentogriglia.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

// The order grid shared by the five order tabs: the displayed orders (a
// non-owning list, rebuilt by SetOrdini from the tab's orders through the
// search filter), the ticked orders, the sort by header, and in-place editing
// of parcels, weight and volume where the tab allows it. The view only paints.
//
// The ticks belong to orders, kept by id in the order they were ticked: they
// follow the orders across sorts, new lists and searches, an order that is no
// longer among the tab's orders drops out, and the commands see only ticked
// orders that are shown.
class OrdiniGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Tab { NuoviOrdini, Stampa, Invia, Storico, Annullati };
    enum Column {
        ColSelezione, ColOrigine, ColDataOrdine, ColRifOrdine, ColRifSpedizione, ColDestinatario, ColCap,
        ColCitta, ColProvincia, ColNazione, ColColli, ColPeso, ColVolume, ColCorriere, ColContrassegno,
        ColImportoContrassegno, ColumnCount
    };
    // Column 1 paints image 0 (our own icon) or 1 (the shop's logo).
    static constexpr int OrigineRole = Qt::UserRole + 1;

    explicit OrdiniGridModel(Tab tab, QObject* parent = nullptr);

    Tab tab() const { return m_tab; }
    void setTestoRicerca(const QString& testo) { m_testoRicerca = testo; }
    QString testoRicerca() const { return m_testoRicerca; }

    void SetOrdini(const std::vector<TBeanSpedizione*>& ordini);
    const std::vector<TBeanSpedizione*>& listBeanSpedizioneVisualizzati() const { return m_visualizzati; }
    // All the tab's orders, shown or hidden by the search.
    const std::vector<TBeanSpedizione*>& ordiniTab() const { return m_ordiniTab; }
    // The rows of the ticked orders that are shown, in the order they were ticked.
    std::vector<int> listIndiciOrdiniSelezionati() const;
    // The ticked orders that are shown, in the order they were ticked.
    std::vector<TBeanSpedizione*> ordiniSelezionati() const;
    // Ids of every ticked order, shown or hidden by the search.
    const std::vector<int32_t>& idSelezionati() const { return m_selezionati; }
    bool isRigaSelezionata(int row) const;
    void clearSelezione();
    // Ticks or unticks the order of a row (Space, the check box).
    void invertiSelezione(int row);
    // Ticks every shown order (Ctrl+A).
    void selezionaTutti();
    // Edits stay pending until they are applied or the tab's orders are
    // loaded again; a new list of the same orders (a search) keeps them.
    bool isOrdiniModificati() const { return m_ordiniModificati; }
    void setOrdiniModificati(bool modificati);
    std::optional<int> colonnaOrdinataCorrente() const { return m_colonnaOrdinata; }
    bool isColonnaOrdinataCrescente() const { return m_crescente; }

    static bool IsMatch(const QString& textString, const QString& pattern);
    bool IsOrdineVisualizzato(const TBeanSpedizione& ordine) const;
    std::vector<int> GetIndiciOrdinati(std::optional<int> column, bool ordinamentoCrescente) const;
    void OrdinaGridOrdini(std::optional<int> column, bool ordinamentoCrescente);

    void headerClick(int column);
    void cellClick(int column, int row);
    // True when a double click on the cell opens the order.
    bool apreOrdine(int column) const;
    bool apreInSolaLettura() const { return m_tab == Tab::Invia || m_tab == Tab::Storico || m_tab == Tab::Annullati; }
    bool isColonnaModificabile(int column) const;

    // The cell text as the grid shows it (decimal comma, short date and time).
    QString testoCella(int column, int row) const;
    static QString formattaNumero(double value);
    static QString formattaDataOra(double dayCount);
    // Reads a number typed with a decimal comma; nullopt when it is not one.
    static std::optional<double> leggiNumero(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString intestazione(int column);

signals:
    void selezioneCambiata();
    void ordiniModificati();
    // An edited cell did not read as a number: nothing changed.
    void erroreConversione(const QString& messaggio);

private:
    void ridisegna();
    int32_t idRiga(int row) const { return m_visualizzati[size_t(row)]->cvDbBeanSpedizione.cvDbid_spedizione; }

    Tab m_tab;
    QString m_testoRicerca;
    std::vector<TBeanSpedizione*> m_ordiniTab;
    std::vector<TBeanSpedizione*> m_visualizzati;
    std::vector<int32_t> m_selezionati; // order ids, in the order they were ticked
    bool m_ordiniModificati = false;
    std::optional<int> m_colonnaOrdinata;
    bool m_crescente = false;
};
