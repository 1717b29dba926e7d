#pragma once

#include <QString>

// What long imports report while they run, and how the operator stops them.
// The window shows it in a progress dialog; tests record it. Every call comes
// from the thread doing the work (the window's own), so an implementation
// may process events to repaint and to see a click on "Annulla".
class ProgressoImportazione {
public:
    virtual ~ProgressoImportazione() = default;
    // A new phase ("Download", "Importazione") over `totaleFile` files.
    virtual void fase(const QString& descrizione, int totaleFile) = 0;
    // File `indice` (from 0) of the phase begins; its size when known, else -1.
    virtual void file(int indice, const QString& nome, qint64 byteTotali) = 0;
    // Bytes of the current file moved so far.
    virtual void byte(qint64 fatti, qint64 totali) = 0;
    // Asked between files: true stops the work before the next one.
    virtual bool annullato() = 0;
};
