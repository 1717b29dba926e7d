#pragma once

#include <QColor>
#include <QIcon>

// The program's images, drawn as vectors so that they stay sharp at any
// display scale.
namespace Icone {

inline const QColor kBlu(0x27, 0x9C, 0xD9);

QIcon logo();          // the program's own icon: a parcel on the blue tile
QIcon logoChiaro();    // the same for the blue band: a white tile
QIcon prestaShop();    // the shop's mark for orders downloaded from it
QIcon cerca();
QIcon aggiorna();
QIcon nuoviOrdini();
QIcon stampa();
QIcon invia();
QIcon tracking();
QIcon storico();
QIcon annullati();
// The inner tracking tabs, selected and not: 0 summary on, 1 detail on,
// 2 summary off, 3 detail off.
QIcon trackingInterna(int indice);

} // namespace Icone
