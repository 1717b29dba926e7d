/*
 * Before an A4 label print, asks the operator how many leading slots of the sheet in the printer
 * are already used. After a successful print, stores the slot the next print should start from.
 * chiediSlotOccupati fills posti and copie from the sheet layout and occupati from the checked
 * answer; ricordaSlotLibero then uses those three to work out what to store.
 */
#include "ordini/sceltaslot.h"

#include "documents/slotfoglio.h"
#include "foundation/cvllogger.h"
#include "ordini/stampaetichette.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

#include <stdexcept>

// A format with no slots returns the default choice (continue, posti 0) without asking. An
// unreadable layout stops with its message. A cancelled question stops with no message. An answer
// that fails the check stops with the check's message and occupati 0.
SceltaSlot chiediSlotOccupati(const TSessionLib& session, Operatore& operatore)
{
    SceltaSlot scelta;
    const ImpostazioniDocumenti impostazioni = impostazioniDocumenti(&session);
    if (!SlotFoglio::haPosti(impostazioni.formato))
        return scelta;
    SlotFoglio::Disposizione foglio;
    try {
        foglio = SlotFoglio::disposizione(impostazioni.formato, impostazioni.cartellaTemplate);
    } catch (const std::exception& e) {
        scelta.continua = false;
        scelta.errore = QStringLiteral("Errore: ") + QString::fromUtf8(e.what());
        return scelta;
    }
    scelta.posti = foglio.postiPerFoglio();
    scelta.copie = foglio.copie;
    int proposta = leggiProssimoSlotLibero();
    // A stored slot beyond this sheet is offered as 0: stored 9 on an 8-slot sheet proposes 0.
    if (proposta >= scelta.posti)
        proposta = 0;
    const std::optional<int> risposta = operatore.chiediSlotOccupati(foglio.foglio, foglio.posti, proposta);
    if (!risposta) {
        scelta.continua = false;
        return scelta;
    }
    scelta.errore = SlotFoglio::verificaOccupati(*risposta, scelta.posti);
    scelta.continua = scelta.errore.isEmpty();
    scelta.occupati = scelta.continua ? *risposta : 0;
    return scelta;
}

// posti 0 means nothing was asked, so nothing is stored. The labels used etichette × copie slots
// after the occupied ones. A failed save is only logged, and the print still counts as done.
void ricordaSlotLibero(const SceltaSlot& scelta, int etichette)
{
    if (scelta.posti <= 0)
        return;
    const int libero = SlotFoglio::prossimoLibero(scelta.occupati, etichette * scelta.copie, scelta.posti);
    if (const TMxEsito salvato = salvaProssimoSlotLibero(libero); !salvato.isOk)
        Log(salvato.ResError);
}
