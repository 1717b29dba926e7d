#pragma once

#include "model/beanspedizione.h"

#include <QDate>

#include <array>
#include <vector>

// The dashboard's figures: the completed shipments of the last 90 days by
// tracking state, with percentages that always add up to 100.
struct RiepilogoTracking {
    int consegnate = 0;
    int inTransito = 0;
    int inseriteASistema = 0;
    int totale = 0;
    int percentualeConsegnate = 0;
    int percentualeInTransito = 0;
    int percentualeInseriteASistema = 100;

    // The ring's slices in degrees: delivered, in transit, registered.
    std::array<double, 3> gradi() const;
};

// True when the date of the shipment's order is not before `oggi` minus 90 days.
bool IsSpedizioneRecente(const TBeanSpedizione& beanSpedizione, const QDate& oggi);
// round(100 * parte / totale), halves to even; 0 when totale is 0.
int percentualeArrotondata(int parte, int totale);
RiepilogoTracking calcolaRiepilogoTracking(const std::vector<TBeanSpedizione*>& spedizioni, const QDate& oggi);
