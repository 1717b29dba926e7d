#pragma once

#include "foundation/mxesito.h"
#include "protocol/beanautenticazione.h"
#include "session/manager.h"
#include "session/notifier.h"

#include <optional>

// The login sequence without its window: preparing a fresh unauthenticated
// session, building the credentials, the login call and the completion of the
// session after it.

// The production server, and the retired address that settings files may still hold.
inline constexpr const char* kServerProduzione = "https://api.corvane.it:10443";
inline constexpr const char* kServerDismesso = "://ws.corvane.it";

// Creates the session, the settings manager and the order manager, loads the
// settings file, corrects a retired server address and chooses the production
// or the test environment. Returns the outcome of loading the settings file
// (the window shows its ResError).
TMxEsito PreparaSessioneNonAutenticata(Notifier& notifier, std::optional<ScreenInfo> screen = std::nullopt);

// A 32-character password field is taken as the stored digest; anything else
// is hashed.
TBeanAutenticazione FormToBeanAutenticazione(const QString& username, const QString& password);

// Sends "login" and fills the session with the user and the lookup tables.
// A refusal gives the server's description alone.
TMxEsito Login(const TBeanAutenticazione& beanAutenticazione);

// After a successful login: the session as the operator works in it (see
// PreparaSessioneOperatore), the settings file and the orders of states 1 to 3.
void InizializzaSessioneAutenticata(const QString& codiceCliente);

// What every place that acts for the operator needs after the login call, the
// window and the command line alike: current customer, server parameters and
// print defaults, the log's user name, the document folders and the service
// catalogue. Returns the outcome of loading the parameters.
TMxEsito PreparaSessioneOperatore(const QString& codiceCliente);

// Steps of the above, for callers that need only part of it.
void ScegliClienteCorrente(const QString& codiceCliente);
