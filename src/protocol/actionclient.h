#pragma once

#include "foundation/mxesito.h"

#include <QString>

// Performs one remote call: a POST of a payload text to the call context's
// server address + "/" + the action's wire name. Every call opens its own connection
// and closes it before returning.
class TActionClient {
public:
    virtual ~TActionClient() = default;

    // On any transport failure (including an HTTP error status) `isOk` is false
    // with the standard connection message and responseString is left as it was.
    TMxEsito eseguiChiamataBase(const QString& actionName, const QString& requestString, QString& responseString);
};

// The user-facing text of every transport failure.
inline constexpr const char* kErroreConnessione = "Si è verificato un errore di connessione.";
// An answer over the size limit of the session (64 MiB by default).
inline constexpr const char* kErroreRispostaTroppoGrande =
    "La risposta del server è troppo grande: l'operazione è stata interrotta.";
