/*
 * Pins the order life-cycle table: for each move, the states it may start from, the state it leads
 * to with and without a waybill, and whether only the server sets it. The parameterized test
 * sweeps raw state numbers from -1 to 7 through mossaAmmessa and compares statiDiPartenza,
 * statoDopoMossa and mossaStatoOrdine with one CasoMossa row. The plain tests walk
 * statiordine::kMosse directly. They check one row per move, that Completato is reached only by
 * server moves and left by none, and that statoOrdineValido accepts only 1 to 5.
 */
#include "model/statiordine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using S = TSpedizioneStato;
using M = MossaOrdine;

// The life cycle as the operator knows it: from which states each command
// starts and where it leads (with a waybill number / without one).
struct CasoMossa {
    M mossa;
    std::vector<S> da;
    S a;
    // Only Ripristina has a different target here: without a waybill it goes back to Nuovo instead
    // of DaInviare.
    S aSenzaLdv;
    // True only for Invia, the one move whose target is Completato.
    bool dalServer;
};

class StatiOrdineTest : public testing::TestWithParam<CasoMossa> {};

TEST_P(StatiOrdineTest, MoveStartsFromItsStatesOnlyAndLeadsWhereExpected)
{
    const CasoMossa& c = GetParam();
    // The sweep goes one past each end of the valid range 1 to 5, so -1, 0, 6 and 7 must never
    // admit a move.
    for (int32_t stato = -1; stato <= 7; ++stato) {
        const bool atteso = std::find(c.da.begin(), c.da.end(), S(stato)) != c.da.end();
        EXPECT_EQ(mossaAmmessa(c.mossa, stato), atteso) << "stato " << stato;
    }
    // Compared as vectors, so the starting states must come back in the order written in the case.
    EXPECT_EQ(statiDiPartenza(c.mossa), c.da);
    EXPECT_EQ(statoDopoMossa(c.mossa, true), c.a);
    EXPECT_EQ(statoDopoMossa(c.mossa, false), c.aSenzaLdv);
    EXPECT_EQ(mossaStatoOrdine(c.mossa).impostataDalServer, c.dalServer);
}

std::string nomeMossa(const testing::TestParamInfo<CasoMossa>& info)
{
    // Indexed by the enum value of the move, so the names must stay in MossaOrdine's order and
    // cover each of the six moves.
    static const char* const nomi[] = {"Conferma", "Elimina", "Stampa", "Invia", "AnnullaStampa", "Ripristina"};
    return nomi[int(info.param.mossa)];
}

INSTANTIATE_TEST_SUITE_P(
    CicloDiVita, StatiOrdineTest,
    testing::Values(CasoMossa{M::Conferma, {S::Nuovo}, S::DaStampare, S::DaStampare, false},
                    CasoMossa{M::Elimina, {S::Nuovo, S::DaStampare, S::DaInviare}, S::Annullato, S::Annullato, false},
                    CasoMossa{M::Stampa, {S::DaStampare}, S::DaInviare, S::DaInviare, false},
                    CasoMossa{M::Invia, {S::DaInviare}, S::Completato, S::Completato, true},
                    CasoMossa{M::AnnullaStampa, {S::DaInviare}, S::Annullato, S::Annullato, false},
                    CasoMossa{M::Ripristina, {S::Annullato}, S::DaInviare, S::Nuovo, false}),
    nomeMossa);

TEST(StatiOrdine, EveryMoveHasOneRowAndOnlyTheServerCompletes)
{
    std::map<M, int> righe;
    for (const MossaStatoOrdine& m : statiordine::kMosse) {
        // Counting rows per move catches a move listed twice as well as one left out.
        ++righe[m.mossa];
        // The client never writes "completed".
        EXPECT_EQ(m.a == S::Completato, m.impostataDalServer);
        EXPECT_EQ(m.aSenzaLdv == S::Completato, m.impostataDalServer);
    }
    EXPECT_EQ(righe.size(), 6u);
    for (const auto& [mossa, n] : righe)
        EXPECT_EQ(n, 1) << int(mossa);
    // A completed order leaves its state by no move.
    for (const MossaStatoOrdine& m : statiordine::kMosse)
        EXPECT_FALSE(m.da & bitStato(S::Completato)) << int(m.mossa);
}

TEST(StatiOrdine, OnlyTheFiveStatesAreValid)
{
    for (int32_t stato = -1; stato <= 7; ++stato)
        EXPECT_EQ(statoOrdineValido(stato), stato >= 1 && stato <= 5) << stato;
}

} // namespace
