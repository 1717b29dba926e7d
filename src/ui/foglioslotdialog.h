#pragma once

#include <QDialog>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// A small picture of an A4 label sheet: its slots in their real arrangement,
// those already used shaded, the first free one marked. A click on a slot, the
// arrow keys, Home/End or the slot's number choose the first free slot.
class FoglioSlotWidget final : public QWidget {
    Q_OBJECT

public:
    FoglioSlotWidget(const QSizeF& foglio, const QList<QRectF>& posti, int occupati, QWidget* parent = nullptr);

    int occupati() const { return m_occupati; }
    void setOccupati(int occupati);
    // The slot's rectangle on the widget, in pixels.
    QRect rettangoloPosto(int posto) const;
    QSize sizeHint() const override;

signals:
    void occupatiCambiati(int occupati);
    // A double click on a slot: chosen and confirmed.
    void confermato();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF areaFoglio() const;
    int postoIn(const QPoint& punto) const;
    // The slot in the row above (-1) or below (+1), in the same column when there is one.
    int postoVerticale(int verso) const;

    QSizeF m_foglio;
    QList<QRectF> m_posti;
    int m_occupati = 0;
};

// "Posti già usati sul foglio": the sheet's picture offered with the slot an
// earlier print left free; Enter accepts it, Esc gives the print up.
class FoglioSlotDialog final : public QDialog {
    Q_OBJECT

public:
    FoglioSlotDialog(const QSizeF& foglio, const QList<QRectF>& posti, int proposta, QWidget* parent = nullptr);

    int occupati() const;
    FoglioSlotWidget* Foglio;
    QLabel* LabelScelta;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;

    // The used slots the operator confirmed; nothing when they gave up.
    static std::optional<int> chiedi(QWidget* parent, const QSizeF& foglio, const QList<QRectF>& posti, int proposta);

private:
    void aggiornaScelta(int occupati);
};
