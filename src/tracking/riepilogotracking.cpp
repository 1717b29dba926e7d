/*
 * Computes the dashboard summary: shipments ordered in the last 90 days are counted by tracking
 * state, then turned into whole percentages and ring angles.
 */
#include "tracking/riepilogotracking.h"

#include "foundation/cvlcostanti.h"

#include <cmath>

std::array<double, 3> RiepilogoTracking::gradi() const
{
    // 3.6 degrees per point, so 100 becomes 360; with no shipments the defaults give 0, 0 and 360.
    return {percentualeConsegnate * 3.6, percentualeInTransito * 3.6, percentualeInseriteASistema * 3.6};
}

bool IsSpedizioneRecente(const TBeanSpedizione& beanSpedizione, const QDate& oggi)
{
    // Day counts start at this epoch, so daysTo numbers oggi the same way as the stored order
    // date.
    static const QDate epoca(1899, 12, 30);
    const double giorni = beanSpedizione.cvDbBeanSpedizione.cvDbdata_ordine;
    // The calendar day to the millisecond, as the grids show it.
    const int64_t giorno = int64_t(std::floor(std::llround(giorni * 86400000.0) / 86400000.0));
    return giorno >= epoca.daysTo(oggi.addDays(-90));
}

int percentualeArrotondata(int parte, int totale)
{
    if (totale <= 0)
        return 0;
    // Integer arithmetic: a half is exactly a half, never 49.99999.
    const int64_t numeratore = int64_t(parte) * 100;
    int64_t q = numeratore / totale;
    const int64_t doppioResto = 2 * (numeratore % totale);
    // Half to even: 1 of 8 (12.5) gives 12 because q is even, 3 of 8 (37.5) gives 38 because q is
    // odd.
    if (doppioResto > totale || (doppioResto == totale && q % 2 != 0))
        ++q;
    return int(q);
}

RiepilogoTracking calcolaRiepilogoTracking(const std::vector<TBeanSpedizione*>& spedizioni, const QDate& oggi)
{
    RiepilogoTracking r;
    for (const TBeanSpedizione* s : spedizioni) {
        if (!IsSpedizioneRecente(*s, oggi))
            continue;
        const auto& stato = s->cvDbBeanSpedizione.tabtracking_stato_spedizione;
        // A missing state counts as 0; states other than the three are skipped and stay out of the
        // total.
        switch (stato ? stato->cvDbid_tracking_stato_spedizione : 0) {
        case int(TIdTrackingStatoSpedizione::Consegnata): ++r.consegnate; break;
        case int(TIdTrackingStatoSpedizione::InTransito): ++r.inTransito; break;
        case int(TIdTrackingStatoSpedizione::InseritaASistema): ++r.inseriteASistema; break;
        default: break;
        }
    }
    r.totale = r.consegnate + r.inTransito + r.inseriteASistema;
    r.percentualeConsegnate = percentualeArrotondata(r.consegnate, r.totale);
    r.percentualeInTransito = percentualeArrotondata(r.inTransito, r.totale);
    // Taken as the remainder instead of rounded, so this share absorbs the rounding of the other
    // two.
    r.percentualeInseriteASistema = 100 - r.percentualeConsegnate - r.percentualeInTransito;
    return r;
}
