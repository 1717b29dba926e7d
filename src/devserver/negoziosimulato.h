#pragma once

#include "devserver/devactions.h"
#include "devserver/sqlitedb.h"
#include "foundation/cvlcostanti.h"

#include <QString>

#include <vector>

// The simulated shop (PrestaShop): new orders at every download, a connector
// that can be made to fail, and the notice of every change to one of its orders.
namespace negoziosimulato {

constexpr int kIdConnettorePrestaShop = int(TIdConnettore::PrestaShop);

bool connettoreGuasto(TSqliteDb& db, int idCliente);
// The shop is told of every change to one of its orders; a failing connector
// makes the whole call fail, and nothing is kept.
void notificaShop(TSqliteDb& db, const TCvDbBeanspedizione& row);
// A few new shop orders for each of the customers with an active shop
// connector, addressed to the customer's own recipients; returns how many
// customers have one. A failing connector refuses the download.
int scaricaOrdini(TSqliteDb& db, const TDevActions::Utente& u, const std::vector<int>& clienti);
// Makes the shop connector of a customer fail (or work again); false when
// the customer code is unknown.
bool impostaGuasto(TSqliteDb& db, const QString& codCliente, bool guasto);

} // namespace negoziosimulato
