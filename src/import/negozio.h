#pragma once

#include "foundation/comando.h"

class TManager;

// "PrestaShop" in the new-orders tab: the server fetches the customer's new
// orders from the shop into the new orders, which are then reloaded.
EsitoComando importaOrdiniNegozio(TManager& manager, Operatore& operatore);
