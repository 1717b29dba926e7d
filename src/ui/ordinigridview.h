#pragma once

#include "ordini/ordinigridmodel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

class OrdiniGridView;

// Paints the check box of column 0, the origin image of column 1 and the
// background of the selected rows; the text columns paint as usual.
class OrdiniGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit OrdiniGridDelegate(OrdiniGridView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    OrdiniGridView* m_view;
};

// The grid of the order tabs over an OrdiniGridModel. Only the visible rows
// are ever asked for their cells; before each paint the text columns widen to
// fit what those rows show (they never shrink until InitLarghezzaColonne).
// Clicks, header clicks and double clicks go to the model's rules; Space ticks
// the current row and Ctrl+A ticks every shown order.
class OrdiniGridView final : public QTableView {
    Q_OBJECT

public:
    explicit OrdiniGridView(OrdiniGridModel* model, QWidget* parent = nullptr);

    OrdiniGridModel* modello() const { return m_model; }
    // Columns 0 and 1 get 20, the others their header's width plus 10.
    void InitLarghezzaColonne();
    bool isRigaSelezionata(int row) const { return row >= 0 && size_t(row) < m_righe.size() && m_righe[size_t(row)]; }
    // Widens the text columns to the rows now visible.
    void allargaColonne();
    // Header width of a column, the grid's own measure of its caption.
    int larghezzaIntestazione(int column) const;
    // Hands the text of a cell still being edited to the model.
    void confermaModificaInCorso();
    void registraEditor(QWidget* editor) { m_editor = editor; }

signals:
    // A double click that opens the order of this row.
    void ordineDaAprire(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void aggiornaRigheSelezionate();
    void aggiornaIndicatoreOrdinamento();

    OrdiniGridModel* m_model;
    std::vector<char> m_righe; // row -> selected, rebuilt at each selection change
    std::vector<int> m_ordineVisivo;
    QPointer<QWidget> m_editor;
};
