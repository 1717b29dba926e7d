#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Where the windows reach features that other subsystems supply: order
// import, the version and template checks. An empty function means the feature is not installed yet;
// each caller then behaves as documented next to the member.
struct UiHooks {
    // The modal import dialog ("Da file") and the customer's FTP drop
    // ("Da FTP"); their buttons stay disabled while these are empty.
    std::function<void(QWidget* parent)> importaDaFile;
    std::function<TMxEsito()> importaDaFtp;
    // Version check at start; true when it has started the updater. Without
    // it the client counts as up to date.
    std::function<bool()> verificaVersione;
    // Whether the installed document templates are current; without it they are.
    std::function<bool()> documentiAggiornati;
    // The template update run in the restarted elevated client.
    std::function<void()> aggiornaDocumenti;
};

UiHooks& uiHooks();

// Shown by a command whose feature is not installed.
QString messaggioNonDisponibile();
