/*
 * Opens and closes the client session for tests: accediDemo prepares an unauthenticated session,
 * logs in the demo user and sets the customer, and chiudiSessione clears the three session
 * globals.
 */
#include "support/sessione.h"

#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

TMxEsito accediDemo(Notifier& notifier, const QString& codiceCliente)
{
    const TMxEsito ini = PreparaSessioneNonAutenticata(notifier);
    if (!ini.isOk)
        return ini;
    const TMxEsito login = Login(FormToBeanAutenticazione(kUtenteDemo, kPasswordDemo));
    // The customer is set only after a successful login; a failed login result is returned as it
    // is.
    if (login.isOk)
        InizializzaSessioneAutenticata(codiceCliente);
    return login;
}

void chiudiSessione()
{
    SetManager(nullptr);
    SetManagerParametri(nullptr);
    SetSessionLib(nullptr);
}
