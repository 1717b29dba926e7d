/*
 * Fetches the customer's new orders from the shop through the manager while an AttesaOperatore is
 * held on the operator, then asks for the new orders to be reloaded on success or carries the
 * manager's error text on failure.
 */
#include "import/negozio.h"

#include "foundation/cvllogger.h"
#include "session/manager.h"

EsitoComando importaOrdiniNegozio(TManager& manager, Operatore& operatore)
{
    Log(QStringLiteral("Caricamento ordini da PrestaShop... "));
    TMxEsito scaricati;
    {
        AttesaOperatore attesa(operatore);
        scaricati = manager.AggiornaOrdiniDaPrestaShop();
    }
    EsitoComando r;
    r.riuscito = scaricati.isOk;
    if (scaricati.isOk)
        r.ricarica = EsitoComando::OrdiniInCorso;
    else
        r.messaggio = scaricati.ResError;
    Log(QStringLiteral("Caricamento ordini da PrestaShop terminato."));
    return r;
}
