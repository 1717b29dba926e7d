#pragma once

#include "foundation/comando.h"
#include "foundation/mxesito.h"
#include "model/beanspedizione.h"
#include "protocol/callcontext.h"

#include <QDateTime>

// A tracking event recorded by hand: the two states the operator may choose.
enum class StatoEventoTracking { InTransito, Consegnata };

// The courier state id of each choice: 5 "IN TRANSITO", 1 "CONSEGNATA".
int32_t idTrackingStatoCorriere(StatoEventoTracking stato);

// One new event per parcel of the shipment, in parcel order, with every column
// the server needs set through its setter (origin 5: typed by hand).
CvBeanList<TCvDbBeantracking_avanzamento> creaEventiTracking(const TBeanSpedizione& spedizione,
                                                             const QDateTime& dataOra, StatoEventoTracking stato,
                                                             const QString& hub, const QString& firma,
                                                             const QString& utente, const QDateTime& adesso);

// Sends the events with inserttrackingavanzamento: the call's own failure, or
// "Errore: desc: info" for a refusal, otherwise success.
TMxEsito SalvaEventiTracking(CvBeanList<TCvDbBeantracking_avanzamento>& list);

// "Salva" of the tracking event form, `corvane tracking event`: one event per
// parcel at `dataOra` (an invalid one: now), typed by the session's user
// (the session as the context of its calls), sent with SalvaEventiTracking;
// then the completed orders with their tracking data are reloaded.
EsitoComando registraEventoTracking(const TBeanSpedizione& spedizione, const QDateTime& dataOra,
                                    StatoEventoTracking stato, const QString& hub, const QString& firma,
                                    const CallContext& session, Operatore& operatore);
