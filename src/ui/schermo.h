#pragma once

#include <QSize>

class QWidget;

// The size a window opens with: the one it wants, but never more than the
// available area of the screen it opens on (the task bar and the window
// frame left out), and placed inside that area. Shops work on 1280x720
// screens and at 200% on 1920x1080.
void adattaAlloSchermo(QWidget& finestra, QSize desiderata);
// The width of the primary screen's available area, less the window frame.
int larghezzaDisponibile();
