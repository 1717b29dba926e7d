#pragma once

#include "devserver/sqlitedb.h"

#include <QString>

// The simulated courier: the states of its parcels, the events it records,
// and the step that moves every registered, undelivered shipment on.
namespace corrieresimulato {

// Courier states of the simulated courier (table tracking_stato_corriere).
enum StatoCorriere : int {
    SC_CONSEGNATA = 1,
    SC_IN_CONSEGNA = 2,
    SC_IN_GIACENZA = 3,
    SC_MANCATA_CONSEGNA = 4,
    SC_IN_TRANSITO = 5,
    SC_PRESA_IN_CARICO = 6,
    SC_DATI_RICEVUTI = 7,
    SC_IN_RIENTRO = 8,
};

// Records one courier event on a parcel and carries its state to the parcel and the shipment.
void registraEvento(TSqliteDb& db, int idCollo, int idSpedizione, int statoCorriere, double quando, const QString& hub,
                    const QString& firma, const QString& utente, int origine);
// Moves every registered, undelivered shipment one step (registered -> in
// transit -> delivered, some via storage), inside the caller's transaction.
// Returns how many moved.
int avanza(TSqliteDb& db);

} // namespace corrieresimulato
