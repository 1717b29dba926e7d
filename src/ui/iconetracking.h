#pragma once

#include <QIcon>

// The images of the tracking pages, drawn as vectors on a 24 x 24 canvas.
namespace IconeTracking {

QIcon link();              // the "Link" column: open the courier's page
QIcon consegnate();        // a parcel with a check mark
QIcon inTransito();        // a van
QIcon inseriteASistema();  // a clipboard

} // namespace IconeTracking
