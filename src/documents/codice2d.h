#pragma once

#include "model/beanspedizione.h"

#include <QString>
#include <QStringView>

// Whether a label's two-dimensional code fits the square its template gives
// it. A label is never printed without its code: a text that needs a larger
// symbol than the square fails that parcel's label with a message that names
// the fields longer than the courier's limits.
namespace Codice2d {

// The side, in modules, of the smallest square DataMatrix that holds the text
// as the labels encode it (Latin-1 plain, anything else as UTF-8 under ECI
// 26); 0 when no square symbol holds it.
int latoMinimo(const QString& testo);
// The same for a printer that encodes the UTF-8 bytes of the text as they
// are (ZPL with ^CI28): letters beyond ASCII take two bytes or more.
int latoMinimoUtf8(const QString& testo);
// The side of a square symbol-size code of the PDF templates (1-24: 10 to
// 144 modules); 0 for any other code.
int latoRiservato(int symbolSize);
// The side fixed by a ZPL line's DataMatrix command ("^BXN,h,200,cols,rows":
// the smaller of cols and rows); 0 when the line has none or fixes none.
int latoZpl(QStringView riga);

// Empty when `testo` fits a square of `lato` modules (or `lato` is 0, no fixed
// square); otherwise the reason the parcel's label is not printed. utf8 tells
// that the symbol carries the UTF-8 bytes as they are (ZPL).
QString verifica(const QString& testo, int lato, const TBeanSpedizione& order, const TCvDbBeancollo& collo,
                 bool utf8 = false);

} // namespace Codice2d
