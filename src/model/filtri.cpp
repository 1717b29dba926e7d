/*
 * Defines Pulisci for each filter class: it resets every condition's assigned flag through
 * visitConditions, then resets the free condition's flag.
 */
#include "model/filtri.h"

namespace {

// Clears only the flag and leaves the value, so after Pulisci the old values stay in the members
// but are marked unassigned; one template serves every value type.
struct ClearFlags {
    template <class T> void condition(const char*, CvColKind, CvOperatore, T&, bool& assigned) { assigned = false; }
};

} // namespace

// Use once for each CV_DEFINE_FILTRO table. The free condition is reset by hand because
// visitConditions does not include it, and its text is kept.
#define CV_IMPLEMENT_FILTRO(t)                                                                                \
    void TCvDbBeanFiltro##t::Pulisci()                                                                        \
    {                                                                                                         \
        ClearFlags v;                                                                                         \
        visitConditions(v);                                                                                   \
        assignedCondizioneAggiuntiva = false;                                                                 \
    }

CV_IMPLEMENT_FILTRO(spedizione)
CV_IMPLEMENT_FILTRO(anagrafica_mittente)
CV_IMPLEMENT_FILTRO(anagrafica_destinatario)
