#pragma once

#include <QString>

// The main window's tabs, in the order the operator sees them.
enum class Scheda { NuoviOrdini, Stampa, Invia, Tracking, Storico, Annullati };

// What the order tabs and the order forms ask of the main window: rebuilds,
// reloads, the status bar and the tab shown. Sibling tabs reach each other
// only through it.
class ContestoOrdini {
public:
    virtual ~ContestoOrdini() = default;
    virtual void AggiornaInterfacciaUtenteSenzaRicaricareOrdini() = 0;
    virtual void AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati() = 0;
    virtual void AggiornaInterfacciaUtenteSoloPerOrdiniAnnullati() = 0;
    virtual void SetStatusBar(const QString& messaggio) = 0;
    // Before a command that reloads the orders: edits not yet applied are
    // applied, discarded or the command is given up (false).
    virtual bool RisolviModifichePendenti() { return true; }
    // Brings a tab to the front.
    virtual void MostraScheda(Scheda scheda) = 0;
    // An order tab starts afresh: its search text emptied, nothing ticked.
    virtual void PulisciScheda(Scheda scheda) = 0;
};

// What the tracking pages ask of the main window.
class ContestoTracking {
public:
    virtual ~ContestoTracking() = default;
    virtual void AggiornaInterfacciaUtenteSenzaRicaricareOrdini() = 0;
    virtual void AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking() = 0;
    // The dashboard's drill-down: select the state filter's entry (none when
    // negative), reload with tracking data and show the "Dettaglio" page.
    virtual void MostraDettaglioTracking(int voceFiltroStato) = 0;
};
