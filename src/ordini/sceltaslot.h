#pragma once

#include "foundation/comando.h"

#include <QString>

class TSessionLib;

// The first slots of the A4 sheet in the printer that an earlier print used,
// asked of the operator before a print and remembered after it.
struct SceltaSlot {
    bool continua = true; // false: the operator gave the print up, or `errore`
    QString errore;       // why the answer cannot be used
    int occupati = 0;     // the slots to leave blank
    int posti = 0;        // slots a sheet; 0 for the ZPL formats, which ask nothing
    int copie = 1;        // slots one label fills
};

// With an A4 format of the session, asks the operator, offering the slot the
// last print left free (0 when it does not fit this sheet).
SceltaSlot chiediSlotOccupati(const TSessionLib& session, Operatore& operatore);
// After a print of `etichette` labels went well: the slot after the last one
// printed is remembered for the next print.
void ricordaSlotLibero(const SceltaSlot& scelta, int etichette);
