#pragma once

#include "documents/cartellatemplate.h"
#include "foundation/cvlcostanti.h"

#include <QString>

// What the labels need of the settings, handed in as values by the caller
// (the order workflow reads them from the session): the documents never read
// the settings themselves.
struct ImpostazioniDocumenti {
    TFormatoStampaEtichetta formato = TFormatoStampaEtichetta::A4_4;
    // Where labels are written, placeholders ("[documenti]", …) unresolved;
    // empty when not configured.
    QString cartellaEtichette;
    // The ZPL printer: a device, a plain file or "cups:QUEUE".
    QString stampanteZpl;
    // The label templates, with a trailing slash.
    QString cartellaTemplate = CartellaTemplate::cartella();
    // Every barcode read back before a label is shown or printed.
    bool verificaEtichette = true;
    // A4 sheets: the first slots of the first sheet already used by an
    // earlier print; the first label goes to the next one.
    int slotOccupati = 0;
};
