/*
 * Keeps one shared hook set, created on first use, and the fallback message.
 */
#include "ui/hooks.h"

UiHooks& uiHooks()
{
    static UiHooks hooks;
    return hooks;
}

QString messaggioNonDisponibile()
{
    return QStringLiteral("Funzione non ancora disponibile in questa versione di Corvane.");
}
