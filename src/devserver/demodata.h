#pragma once

#include "devserver/devdatabase.h"

#include <QString>

// Demo content of the dev server: one user with two customers ("ORVALIS", id 1,
// with an FTP drop; "VISTARO", id 2, with a PrestaShop connector), a third
// customer that the user may not see, the parameters the client reads, the
// provinces, a few hundred localities, countries, address books, the service
// catalogue and orders in every state with parcels and tracking history.
namespace DemoData {

inline constexpr int kIdOrvalis = 1;
inline constexpr int kIdVistaro = 2;
inline constexpr int kIdAltroCliente = 3;

// Creates or replaces a user's password; the user is created when missing.
int creaUtente(TSqliteDb& db, const QString& username, const QString& password, int livello);
// Fills an empty database; does nothing (returns false) when demo data is already there.
bool semina(TDevDatabase& db, const QString& username, const QString& password);

} // namespace DemoData
