#pragma once

#include "foundation/cvlcostanti.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <utility>

class TMxModelloPdf;

// The places ("slots") of the labels on an A4 sheet, as the template lays the
// bodies out, and the first slots of a sheet that earlier prints used.
namespace SlotFoglio {

// Where the bodies of a template go: columns left to right, rows down, a new
// page when the next row would pass the page footer (TMxManagerPdf::writeBody).
class Impaginazione {
public:
    explicit Impaginazione(const TMxModelloPdf& modello);
    // The page (from 1) and rectangle (millimetres from the page's top-left
    // corner) of the next body.
    std::pair<int, QRectF> prossimo();

private:
    const TMxModelloPdf& m_m;
    int m_pagina = 1;
    int m_colonna = 1;
    double m_x = 0;
    double m_y;
};

// One sheet of an A4 label format.
struct Disposizione {
    QSizeF foglio;       // millimetres
    QList<QRectF> posti; // in print order, millimetres from the top-left corner
    int copie = 1;       // the slots one parcel fills (A4_1x3 prints each label three times)
    int postiPerFoglio() const { return int(posti.size()); }
};

// The A4 formats have slots; the ZPL formats print one label at a time.
bool haPosti(TFormatoStampaEtichetta formato);

// The sheet of an A4 format from its template in `cartellaTemplate`. Throws
// std::runtime_error with an Italian message when the format has no sheet or
// the template cannot be read or lays out no slot.
Disposizione disposizione(TFormatoStampaEtichetta formato, const QString& cartellaTemplate);

// The slots of a sheet of this template, at most a sane number.
QList<QRectF> postiDelModello(const TMxModelloPdf& modello);

// Empty when `occupati` used slots can be skipped on a sheet of `posti`
// slots; otherwise why not, for the operator.
QString verificaOccupati(int occupati, int posti);

// The first free slot (counted from 0) of the last sheet after `usati` slots
// were printed from slot `occupati`.
int prossimoLibero(int occupati, int usati, int posti);

} // namespace SlotFoglio
