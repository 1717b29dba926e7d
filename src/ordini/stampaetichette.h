#pragma once

#include "documents/impostazionidocumenti.h"
#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <cstdint>
#include <vector>

class TSessionLib;

// Printing labels is a short conversation with the server: it assigns the
// parcel codes, the client prints from the orders it gets back, opens a PDF,
// and sends the orders back as ready to send (state 3). Operations show no
// messages; their callers do. On success ResInfo names the PDF written, if any,
// and ResInteger counts the labels. `slotOccupati`: the first slots of an A4
// sheet left blank.
TMxEsito stampaEtichette(std::vector<int32_t> listIdSpedizione, int slotOccupati = 0);
TMxEsito stampaEtichetta(int32_t idSpedizione);
// Prints again from the orders on screen; the server is not called.
TMxEsito ristampaEtichette(const std::vector<TBeanSpedizione*>& orders, int slotOccupati = 0);

// What the labels need of the session's settings: the label format and
// folder, the ZPL printer; the templates of the installation. Without a
// session: A4 labels, no folder, no printer.
ImpostazioniDocumenti impostazioniDocumenti(const TSessionLib* session);
