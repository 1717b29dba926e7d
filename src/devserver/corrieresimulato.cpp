/*
 * Moves simulated shipments along their tracking path, writing courier events as it goes. avanza
 * selects the completed shipments that are not yet delivered or returning, then calls
 * registraEvento once or twice for each of their parcels, depending on the shipment's current
 * tracking state. registraEvento writes the event row, then overwrites the parcel's courier state
 * and the shipment's state. The shipment's state comes from statoSpedizionePerCorriere, so the
 * last event recorded for a shipment decides its state.
 */
#include "devserver/corrieresimulato.h"

#include "devserver/archiviospedizioni.h"
#include "model/statiordine.h"

using namespace archivio;
using namespace cvstore;

namespace corrieresimulato {

namespace {

// Overall shipment state reached with each courier state.
int statoSpedizionePerCorriere(int statoCorriere)
{
    // Returns an id of the shipment states seeded by tabelleTracking; for example, SC_IN_GIACENZA
    // gives 5 ("In giacenza") and SC_CONSEGNATA gives 4, the only terminal one.
    switch (statoCorriere) {
    case SC_CONSEGNATA: return 4;
    case SC_IN_CONSEGNA: return 7;
    case SC_IN_GIACENZA: return 5;
    case SC_MANCATA_CONSEGNA: return 6;
    case SC_IN_TRANSITO: return 3;
    case SC_PRESA_IN_CARICO: return 2;
    case SC_DATI_RICEVUTI: return 1;
    case SC_IN_RIENTRO: return 8;
    }
    // An unknown courier state gives 0, which matches no seeded shipment state.
    return 0;
}

} // namespace

// Each call replaces the parcel's and the shipment's current state outright, so when several
// events are recorded the last one decides both.
void registraEvento(TSqliteDb& db, int idCollo, int idSpedizione, int statoCorriere, double quando, const QString& hub,
                    const QString& firma, const QString& utente, int origine)
{
    TCvDbBeantracking_avanzamento ev;
    ev.setCvDbid_collo(idCollo);
    ev.setCvDbid_tracking_stato_corriere(statoCorriere);
    ev.setCvDbdata_ora(quando);
    ev.setCvDbhub(hub);
    ev.setCvDbfirma(firma);
    ev.setCvDbdcre(adesso());
    ev.setCvDbucre(utente);
    ev.setCvDbid_corriere(kCorriereSda);
    ev.setCvDbid_tracking_origine_dato(origine);
    insertRow(db, ev);
    auto up = db.prepare("UPDATE collo SET id_tracking_stato_corriere = ?, data_ora_ultimo_evento_collo = ? "
                         "WHERE id_collo = ?");
    up.bindInt(1, statoCorriere);
    up.bindDouble(2, quando);
    up.bindInt(3, idCollo);
    up.step();
    const int statoSpedizione = statoSpedizionePerCorriere(statoCorriere);
    // The state is bound twice: once as the value and once for the CASE, so data_consegna is set
    // to `quando` only on delivery (4) and otherwise stays as it was.
    auto sp = db.prepare("UPDATE spedizione SET id_tracking_stato_spedizione = ?, data_ora_ultimo_evento = ?, "
                         "data_consegna = CASE WHEN ? = 4 THEN ? ELSE data_consegna END WHERE id_spedizione = ?");
    sp.bindInt(1, statoSpedizione);
    sp.bindDouble(2, quando);
    sp.bindInt(3, statoSpedizione);
    sp.bindDouble(4, quando);
    sp.bindInt(5, idSpedizione);
    sp.step();
}

int avanza(TSqliteDb& db)
{
    TWhere w;
    // States 4 (delivered) and 8 (returning) are left out, as are shipments with no tracking
    // state, so repeated calls stop moving a shipment once it is delivered.
    w.add("s.id_spedizione_stato = ? AND s.id_tracking_stato_spedizione IN (1, 2, 3, 5, 6, 7)",
          {int64_t(TSpedizioneStato::Completato)});
    auto righe = selectRows<TCvDbBeanspedizione>(db, w);
    const double ora = adesso();
    // Times are in days, so one minute is 1/1440; the first of two events is dated a minute
    // earlier to keep them in order.
    const double minuto = 1.0 / 1440.0;
    const QString corriere = QStringLiteral("corriere");
    // The state is read from the row selected before the loop, so every parcel of one shipment
    // takes the same step even though the first parcel's events already update the shipment.
    for (auto& s : righe) {
        const int id = s->cvDbid_spedizione;
        const QString firma =
            s->cvDbdest_persona_riferimento.isEmpty() ? s->cvDbdest_nome : s->cvDbdest_persona_riferimento;
        for (int idCollo : idColliDi(db, id)) {
            switch (s->cvDbid_tracking_stato_spedizione) {
            case 2:
                registraEvento(db, idCollo, id, SC_IN_TRANSITO, ora, QStringLiteral("Hub ") + s->cvDbmitt_provincia,
                               QString(), corriere, 1);
                break;
            case 6:
                // A failed delivery goes to storage at the branch.
                registraEvento(db, idCollo, id, SC_IN_GIACENZA, ora, QStringLiteral("Filiale ") + s->cvDbdest_citta,
                               QString(), corriere, 1);
                break;
            case 7: registraEvento(db, idCollo, id, SC_CONSEGNATA, ora, s->cvDbdest_citta, firma, corriere, 1); break;
            // Two events: the shipment ends at 3 (SC_IN_TRANSITO), and a later call delivers it.
            case 1:
                registraEvento(db, idCollo, id, SC_PRESA_IN_CARICO, ora - minuto,
                               QStringLiteral("Filiale ") + s->cvDbmitt_citta, QString(), corriere, 1);
                registraEvento(db, idCollo, id, SC_IN_TRANSITO, ora, QStringLiteral("Hub ") + s->cvDbmitt_provincia,
                               QString(), corriere, 1);
                break;
            case 3:
                // Every tenth order ends up in storage first, so that each colour shows.
                if (id % 10 == 7) {
                    registraEvento(db, idCollo, id, SC_IN_GIACENZA, ora, QStringLiteral("Filiale ") + s->cvDbdest_citta,
                                   QString(), corriere, 1);
                    break;
                }
                [[fallthrough]];
            // Storage (5), and in-transit shipments not sent to storage, both end delivered (4). A
            // shipment in storage this call is delivered on the next.
            case 5:
                registraEvento(db, idCollo, id, SC_IN_CONSEGNA, ora - minuto,
                               QStringLiteral("Filiale ") + s->cvDbdest_citta, QString(), corriere, 1);
                registraEvento(db, idCollo, id, SC_CONSEGNATA, ora, s->cvDbdest_citta, firma, corriere, 1);
                break;
            }
        }
    }
    // Counts shipments selected, including any that have no parcels and so received no event.
    return int(righe.size());
}

} // namespace corrieresimulato
