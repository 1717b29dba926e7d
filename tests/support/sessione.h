#pragma once

// The session of the client against the development server, as the login
// window opens and the main window closes it.

#include "foundation/mxesito.h"

#include <QString>

class Notifier;

// The demo account that the dev server seeds.
inline const QString kUtenteDemo = QStringLiteral("demo");
inline const QString kPasswordDemo = QStringLiteral("demo2026");

// Reads the settings file, logs in as the demo user and makes `codiceCliente`
// the current customer, as the login window does. The failure, if any, of
// the settings file or of the login.
TMxEsito accediDemo(Notifier& notifier, const QString& codiceCliente);

// Drops the order manager, the settings and the session.
void chiudiSessione();
