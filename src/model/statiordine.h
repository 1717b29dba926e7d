#pragma once

#include "foundation/cvlcostanti.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The life cycle of an order: its states (TSpedizioneStato, the shipment's
// column id_spedizione_stato) and the moves between them. The tab commands,
// the command line, the printing workflow and the development server all read
// this one table; nothing else names a state by its number.

enum class MossaOrdine {
    Conferma,      // "CONFERMA" of the new orders
    Elimina,       // "Elimina" in the tabs of the orders still at work
    Stampa,        // label printing: the waybill number is assigned
    Invia,         // "INVIA": the server hands the shipments to the courier
    AnnullaStampa, // "Annulla stampa": a fresh copy goes back to print
    Ripristina,    // a cancelled order back to work
};

struct MossaStatoOrdine {
    MossaOrdine mossa;
    uint32_t da;                     // bit set of the states the move starts from (bitStato)
    TSpedizioneStato a;              // where the move leads
    TSpedizioneStato aSenzaLdv;      // where it leads for an order without a waybill number
    bool impostataDalServer = false; // the client never writes the new state itself
};

constexpr uint32_t bitStato(TSpedizioneStato stato)
{
    return 1u << static_cast<int>(stato);
}
constexpr uint32_t bitStati(std::initializer_list<TSpedizioneStato> stati)
{
    uint32_t bits = 0;
    for (TSpedizioneStato s : stati)
        bits |= bitStato(s);
    return bits;
}

namespace statiordine {
using S = TSpedizioneStato;
using M = MossaOrdine;
inline constexpr MossaStatoOrdine kMosse[] = {
    {M::Conferma, bitStati({S::Nuovo}), S::DaStampare, S::DaStampare},
    {M::Elimina, bitStati({S::Nuovo, S::DaStampare, S::DaInviare}), S::Annullato, S::Annullato},
    {M::Stampa, bitStati({S::DaStampare}), S::DaInviare, S::DaInviare},
    {M::Invia, bitStati({S::DaInviare}), S::Completato, S::Completato, true},
    {M::AnnullaStampa, bitStati({S::DaInviare}), S::Annullato, S::Annullato},
    {M::Ripristina, bitStati({S::Annullato}), S::DaInviare, S::Nuovo},
};
// "Annulla stampa" inserts its fresh copy in this state.
inline constexpr TSpedizioneStato kStatoCopiaAnnullaStampa = S::DaStampare;
// The states the order manager loads together, for the tabs of the orders at work.
inline constexpr uint32_t kStatiInLavorazione = bitStati({S::Nuovo, S::DaStampare, S::DaInviare});
} // namespace statiordine

// Whether the number is one of the five states.
bool statoOrdineValido(int32_t stato);
const MossaStatoOrdine& mossaStatoOrdine(MossaOrdine mossa);
// Whether the move starts from that state.
bool mossaAmmessa(MossaOrdine mossa, int32_t stato);
// The state the move leads to, for an order with or without a waybill number.
TSpedizioneStato statoDopoMossa(MossaOrdine mossa, bool haLdv = true);
// The states a move starts from, in ascending order.
std::vector<TSpedizioneStato> statiDiPartenza(MossaOrdine mossa);
