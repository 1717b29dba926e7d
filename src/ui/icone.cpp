/*
 * Draws the program's icons in code instead of loading image files. Each icon is a drawing
 * function held by a QIconEngine, which scales it to the largest square that fits the requested
 * rectangle, centres it there and fades it in the disabled mode. Pixmaps are painted on demand at
 * the device pixel ratio asked for, so icons stay sharp at any size. Shared helpers give a rounded
 * pen and a parcel outline that both logos use.
 */
#include "ui/icone.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Every image is drawn on a 24 x 24 canvas scaled to the requested size.
using Disegno = std::function<void(QPainter&)>;

class IconaDisegnata final : public QIconEngine {
public:
    explicit IconaDisegnata(Disegno disegno) : m_disegno(std::move(disegno)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal lato = std::min(rect.width(), rect.height());
        // A 32 x 48 rectangle gives a side of 32, shifted 8 pixels down and scaled by 32/24.
        painter->translate(rect.x() + (rect.width() - lato) / 2.0, rect.y() + (rect.height() - lato) / 2.0);
        painter->scale(lato / 24.0, lato / 24.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        m_disegno(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A plain pixmap is the scaled one at ratio 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The pixmap holds size times scale device pixels, so 16 x 16 at scale 2 is 32 x 32, and
        // its ratio of 2 makes it lay out as 16 x 16.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        {
            // The painter is scoped so it ends before the pixmap is marked and returned.
            QPainter p(&pm);
            paint(&p, QRect(QPoint(), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // Every size is available because the drawing is vector.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The clone gets its own copy of the drawing function.
    QIconEngine* clone() const override { return new IconaDisegnata(m_disegno); }

private:
    Disegno m_disegno;
};

QIcon icona(Disegno d)
{
    // QIcon takes ownership of the engine.
    return QIcon(new IconaDisegnata(std::move(d)));
}

QPen tratto(const QColor& c, qreal w = 2.0)
{
    // Round caps and joins; the default width is 2 canvas units.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

const QColor kScuro(0x2F, 0x3B, 0x4A);

// A parcel seen from above-front: a hexagon with its three visible faces.
void pacco(QPainter& p, const QColor& linea, const QColor& faccia)
{
    QPainterPath contorno;
    // Hexagon corners, clockwise from the top: top, upper right, lower right, bottom, lower left,
    // upper left.
    contorno.moveTo(12, 4);
    contorno.lineTo(19, 7.5);
    contorno.lineTo(19, 16);
    contorno.lineTo(12, 20);
    contorno.lineTo(5, 16);
    contorno.lineTo(5, 7.5);
    contorno.closeSubpath();
    p.setPen(tratto(linea, 1.6));
    p.setBrush(faccia);
    p.drawPath(contorno);
    p.setBrush(Qt::NoBrush);
    // The top face's two lower edges meet at the centre (12, 11.2), from which the front edge
    // drops to the bottom corner.
    p.drawPolyline(QPolygonF({QPointF(5, 7.5), QPointF(12, 11.2), QPointF(19, 7.5)}));
    p.drawLine(QPointF(12, 11.2), QPointF(12, 20));
    // A line parallel to the top face's upper-right edge, across the middle of that face.
    p.drawLine(QPointF(8.5, 5.8), QPointF(15.5, 9.4));
}

} // namespace

namespace Icone {

QIcon logo()
{
    return icona([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlu);
        // The rounded square leaves half a unit of margin on each side, so its antialiased edge is
        // not clipped.
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
        // White outline over a white face at alpha 40 of 255, so the background shows through.
        pacco(p, Qt::white, QColor(255, 255, 255, 40));
    });
}

QIcon logoChiaro()
{
    return icona([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
        // The same parcel in the opposite colours, for light backgrounds.
        pacco(p, kBlu, QColor(0x27, 0x9C, 0xD9, 30));
    });
}

QIcon prestaShop()
{
    return icona([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xDF, 0x00, 0x67));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The letter uses a 14-unit bold font on the 24-unit canvas, so it scales with the icon.
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("P"));
    });
}

QIcon cerca()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kScuro, 2.2));
        p.drawEllipse(QRectF(4, 4, 11, 11));
        p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
    });
}

QIcon aggiorna()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kBlu, 2.4));
        // Qt arc angles are in sixteenths of a degree: the arc starts at 60 degrees and sweeps 270
        // counter-clockwise, leaving a 90-degree gap where the arrowhead sits.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 270 * 16);
        QPainterPath punta;
        punta.moveTo(13.5, 2.5);
        punta.lineTo(18.5, 5.5);
        punta.lineTo(13.5, 8.8);
        punta.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlu);
        p.drawPath(punta);
    });
}

QIcon nuoviOrdini()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.6));
        p.drawRoundedRect(QRectF(4.5, 3, 13, 18), 1.5, 1.5);
        p.drawLine(QPointF(7.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(7.5, 11.5), QPointF(12, 11.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlu);
        // A filled circle at the lower right carries a white plus sign.
        p.drawEllipse(QRectF(13, 13, 9, 9));
        p.setPen(tratto(Qt::white, 1.6));
        p.drawLine(QPointF(17.5, 15), QPointF(17.5, 20));
        p.drawLine(QPointF(15, 17.5), QPointF(20, 17.5));
    });
}

QIcon stampa()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.6));
        p.drawRect(QRectF(7, 3.5, 10, 5));
        p.setBrush(QColor(0xE8, 0xF3, 0xFB));
        p.drawRoundedRect(QRectF(3, 8.5, 18, 8.5), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 13.5, 10, 7));
        p.setPen(tratto(kBlu, 1.4));
        p.drawLine(QPointF(9, 16.5), QPointF(15, 16.5));
    });
}

QIcon invia()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.6));
        p.setBrush(QColor(0xE8, 0xF3, 0xFB));
        p.drawRect(QRectF(2, 6, 12, 10));
        p.drawPolygon(QPolygonF({QPointF(14, 9), QPointF(19, 9), QPointF(22, 12.5), QPointF(22, 16), QPointF(14, 16)}));
        p.setBrush(Qt::white);
        // Two wheels under the box and the front section.
        p.drawEllipse(QRectF(4.5, 15, 4, 4));
        p.drawEllipse(QRectF(16, 15, 4, 4));
    });
}

QIcon tracking()
{
    return icona([](QPainter& p) {
        QPainterPath pin;
        pin.moveTo(12, 21.5);
        pin.cubicTo(7, 15, 5, 12, 5, 9);
        // From 180 degrees with a sweep of -180, the arc runs clockwise over the top of the
        // circle, from (5, 9) where the left curve ended to (19, 9) where the right curve starts.
        pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
        pin.cubicTo(19, 12, 17, 15, 12, 21.5);
        p.setPen(tratto(kScuro, 1.6));
        p.setBrush(QColor(0xE8, 0xF3, 0xFB));
        p.drawPath(pin);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlu);
        p.drawEllipse(QRectF(9.5, 6.5, 5, 5));
    });
}

QIcon storico()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.6));
        p.setBrush(QColor(0xE8, 0xF3, 0xFB));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(tratto(kBlu, 1.8));
        // Two hands from the centre: one up and one towards the lower right.
        p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
    });
}

QIcon annullati()
{
    return icona([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.6));
        p.setBrush(QColor(0xFD, 0xEC, 0xEC));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(tratto(QColor(0xC6, 0x28, 0x28), 2.0));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    });
}

QIcon trackingInterna(int indice)
{
    // Indices 0 and 1 use the active colour and higher ones use grey; even indices get the ring
    // and odd ones the list, so index 3 is a grey list.
    const bool attiva = indice < 2;
    const QColor colore = attiva ? kBlu : QColor(0x9A, 0xA5, 0xB1);
    if (indice % 2 == 0) {
        // Summary: a ring chart.
        return icona([colore](QPainter& p) {
            p.setPen(QPen(colore, 4.0, Qt::SolidLine, Qt::FlatCap));
            // From 12 o'clock the dark arc runs 250 degrees clockwise, and the lighter arc covers
            // 110 degrees counter-clockwise from the same start, closing the ring at 360.
            p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, -250 * 16);
            p.setPen(QPen(colore.lighter(150), 4.0, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, 110 * 16);
        });
    }
    // Detail: a list.
    return icona([colore](QPainter& p) {
        p.setPen(tratto(colore, 2.0));
        // Three rows at heights 6, 12 and 18, each with a dot and a line.
        for (qreal y : {6.0, 12.0, 18.0}) {
            p.drawPoint(QPointF(4.5, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
    });
}

} // namespace Icone
