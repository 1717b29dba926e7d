/*
 * Draws the tracking-page images as QIcons from painter callbacks. Each public function hands a
 * lambda to disegna, which runs it once per pixmap size on a canvas scaled so that the lambda
 * always works in 24 x 24 units. tratto gives every outline the same rounded stroke.
 */
#include "ui/iconetracking.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

const QColor kScuro(0x1F, 0x3A, 0x4D);
const QColor kBlu(0x27, 0x9C, 0xD9);

// Renders one drawing at six sizes so Qt can pick the pixmap nearest the size it needs. At 48
// pixels the scale is 48 / 24 = 2, so a point at (12, 12) lands at (24, 24).
QIcon disegna(const std::function<void(QPainter&)>& disegno)
{
    QIcon icona;
    for (int lato : {16, 24, 32, 48, 64, 96}) {
        QPixmap pm(lato, lato);
        // Transparent first, because the drawings leave their background unpainted.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(lato / 24.0, lato / 24.0);
        disegno(p);
        // The painter must end before the pixmap is copied into the icon.
        p.end();
        icona.addPixmap(pm);
    }
    return icona;
}

QPen tratto(const QColor& colore, qreal larghezza)
{
    // Round caps and joins keep line ends and path corners soft at the smallest sizes.
    return QPen(colore, larghezza, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

namespace IconeTracking {

QIcon link()
{
    return disegna([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.8));
        p.setBrush(Qt::NoBrush);
        // An open path that stops at (11, 5) and (19, 13), leaving the top-right corner free for
        // the arrow drawn next.
        QPainterPath riquadro;
        riquadro.moveTo(11, 5);
        riquadro.lineTo(5, 5);
        riquadro.lineTo(5, 19);
        riquadro.lineTo(19, 19);
        riquadro.lineTo(19, 13);
        p.drawPath(riquadro);
        p.setPen(tratto(kBlu, 2));
        p.drawLine(QPointF(11, 13), QPointF(19.5, 4.5));
        p.drawLine(QPointF(14, 4.5), QPointF(19.5, 4.5));
        p.drawLine(QPointF(19.5, 4.5), QPointF(19.5, 10));
    });
}

QIcon consegnate()
{
    return disegna([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.4));
        p.setBrush(QColor(0x90, 0xEE, 0x90));
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.setPen(tratto(QColor(0x1B, 0x7A, 0x1B), 2.4));
        p.drawLine(QPointF(7.5, 13), QPointF(11, 16.5));
        p.drawLine(QPointF(11, 16.5), QPointF(17, 9.5));
    });
}

QIcon inTransito()
{
    return disegna([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.4));
        p.setBrush(QColor(0x00, 0x00, 0xFF));
        p.drawRect(QRectF(2, 7, 12, 9));
        p.setBrush(QColor(0x7F, 0x9C, 0xFF));
        QPainterPath cabina;
        cabina.moveTo(14, 10);
        cabina.lineTo(19, 10);
        cabina.lineTo(22, 13);
        cabina.lineTo(22, 16);
        cabina.lineTo(14, 16);
        cabina.closeSubpath();
        p.drawPath(cabina);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4.5, 15, 4, 4));
        p.drawEllipse(QRectF(15.5, 15, 4, 4));
    });
}

QIcon inseriteASistema()
{
    return disegna([](QPainter& p) {
        p.setPen(tratto(kScuro, 1.4));
        p.setBrush(QColor(0xD3, 0xD3, 0xD3));
        p.drawRoundedRect(QRectF(5, 4, 14, 17), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 2.5, 6, 3));
        p.setPen(tratto(kScuro, 1.2));
        for (qreal y : {10.0, 13.5, 17.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
    });
}

} // namespace IconeTracking
