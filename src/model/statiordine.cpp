/*
 * Answers questions about order moves by scanning kMosse and testing state bits.
 */
#include "model/statiordine.h"

#include <stdexcept>

bool statoOrdineValido(int32_t stato)
{
    return stato >= int32_t(TSpedizioneStato::Nuovo) && stato <= int32_t(TSpedizioneStato::Annullato);
}

const MossaStatoOrdine& mossaStatoOrdine(MossaOrdine mossa)
{
    for (const MossaStatoOrdine& m : statiordine::kMosse)
        if (m.mossa == mossa)
            return m;
    // Reached only when a MossaOrdine value has no row in kMosse, so each enum value added needs a
    // row there.
    throw std::logic_error("mossa di stato senza riga nella tabella");
}

bool mossaAmmessa(MossaOrdine mossa, int32_t stato)
{
    // The range check comes first, so bitStato is only called with a number from Nuovo to
    // Annullato.
    return statoOrdineValido(stato) && (mossaStatoOrdine(mossa).da & bitStato(TSpedizioneStato(stato))) != 0;
}

TSpedizioneStato statoDopoMossa(MossaOrdine mossa, bool haLdv)
{
    const MossaStatoOrdine& m = mossaStatoOrdine(mossa);
    return haLdv ? m.a : m.aSenzaLdv;
}

std::vector<TSpedizioneStato> statiDiPartenza(MossaOrdine mossa)
{
    std::vector<TSpedizioneStato> stati;
    for (int32_t s = int32_t(TSpedizioneStato::Nuovo); s <= int32_t(TSpedizioneStato::Annullato); ++s)
        if (mossaAmmessa(mossa, s))
            stati.push_back(TSpedizioneStato(s));
    return stati;
}
