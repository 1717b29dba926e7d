#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class TrackingGridView;

// Paints the "Stato" cells in their state's colours (the whole cell, then the
// text) and the external-link image of the "Link" column.
class TrackingGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    TrackingGridDelegate(TrackingGridView* view, int colonnaLink);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_colonnaLink;
};

// One of the three read-only grids of the tracking tab: alternating rows, a
// clickable header, columns that cannot be moved, one current row. Before
// each paint the columns widen to fit what the visible rows show.
class TrackingGridView final : public QTableView {
    Q_OBJECT

public:
    using Testo = std::function<QString(int column, int row)>;
    using Intestazione = std::function<QString(int column)>;

    TrackingGridView(QAbstractItemModel* model, Testo testo, Intestazione intestazione, int colonnaLink = -1,
                     QWidget* parent = nullptr);

    // Every column gets its header's text width plus 10.
    void InitLarghezzaColonne();
    void allargaColonne();
    int larghezzaIntestazione(int column) const;
    // The highlighted row, -1 when there is none.
    int rigaCorrente() const;
    void impostaRigaCorrente(int row);

signals:
    // The highlighted row changed; -1 when there is none.
    void rigaCorrenteCambiata(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void segnalaRiga(int row);

    Testo m_testo;
    Intestazione m_intestazione;
    int m_colonnaLink;
    int m_rigaSegnalata = -1;
};
