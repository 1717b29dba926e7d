/*
 * Sizes and places a window so that it fits the available area of its screen, and reports the
 * usable width of the primary screen; both subtract the same 16-pixel allowance for the frame.
 */
#include "ui/schermo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void adattaAlloSchermo(QWidget& finestra, QSize desiderata)
{
    // Without a screen of its own the widget is measured against the primary screen; with no
    // screen at all the wanted size is applied unchanged.
    const QScreen* schermo = finestra.screen() ? finestra.screen() : QGuiApplication::primaryScreen();
    if (!schermo) {
        finestra.resize(desiderata);
        return;
    }
    const QRect area = schermo->availableGeometry();
    // Room for the title bar and the borders the window manager adds.
    const QSize cornice(16, 40);
    // Never less than 200x150. Example: a 1280x680 available area gives at most 1264x640.
    const QSize massima(std::max(200, area.width() - cornice.width()), std::max(150, area.height() - cornice.height()));
    // The minimum size is capped too, so a minimum larger than the screen cannot push the window
    // past the area.
    const QSize dimensione = desiderata.boundedTo(massima).expandedTo(finestra.minimumSize().boundedTo(massima));
    finestra.resize(dimensione);
    // Only top-level windows are moved. The upper bounds are raised to the area's left and top
    // edges, so std::clamp never gets a bound below its lower bound when the window is as large as
    // the area.
    if (!finestra.parentWidget() || finestra.isWindow()) {
        QPoint p = finestra.pos();
        p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() - dimensione.width() - cornice.width())));
        p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() - dimensione.height() - cornice.height())));
        finestra.move(p);
    }
}

int larghezzaDisponibile()
{
    const QScreen* schermo = QGuiApplication::primaryScreen();
    // 1264 is what a 1280-pixel-wide area would give.
    return schermo ? std::max(200, schermo->availableGeometry().width() - 16) : 1264;
}
