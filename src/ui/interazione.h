#pragma once

#include "session/notifier.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

// Everything the windows ask of the operator or of the desktop: message boxes,
// Yes/No questions, opening documents and folders, choosing a folder. Tests
// install their own implementation that records and answers.
class Interazione : public Notifier {
public:
    // A modal message box.
    void showMessage(const QString& text) override = 0;
    // A Yes/No box; true for Yes.
    virtual bool chiediConferma(const QString& domanda) = 0;
    // What to do with edits not yet applied before a command goes on:
    // "Applica", "Scarta" or "Annulla" (the command does not run).
    enum class SceltaModifiche { Applica, Scarta, Annulla };
    virtual SceltaModifiche chiediModifiche(const QString& domanda)
    {
        return chiediConferma(domanda) ? SceltaModifiche::Applica : SceltaModifiche::Annulla;
    }
    // A file, folder or web address handed to the desktop's default handler;
    // a failure is shown as "Impossibile aprire" with the path.
    virtual void apriDocumento(const QString& percorsoOUrl) = 0;
    // A folder chooser; empty when the operator cancels.
    virtual QString scegliCartella(QWidget* parent, const QString& titolo, const QString& cartellaIniziale) = 0;
    // The used slots of the A4 sheet about to be printed on (the sheet and
    // its slots in millimetres), `proposta` offered; nothing when the
    // operator gives the print up. Without a picture the proposal stands.
    virtual std::optional<int> scegliSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta)
    {
        (void)foglio;
        (void)posti;
        return proposta;
    }
};

// The message boxes and dialogs of the desktop.
class InterazioneWidgets final : public Interazione {
public:
    void showMessage(const QString& text) override;
    bool chiediConferma(const QString& domanda) override;
    SceltaModifiche chiediModifiche(const QString& domanda) override;
    void apriDocumento(const QString& percorsoOUrl) override;
    QString scegliCartella(QWidget* parent, const QString& titolo, const QString& cartellaIniziale) override;
    // The sheet's picture (FoglioSlotDialog).
    std::optional<int> scegliSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta) override;
};

// Puts a message into a box so that every word of it is shown: plain text,
// long paths and addresses wrapped at their separators, and a very long text
// (a server's or a library's) shortened in the box with its whole in the
// box's details.
void preparaMessaggio(QMessageBox& box, const QString& text);

// The process-wide interaction; the default is InterazioneWidgets. The object
// set is not owned; nullptr restores the default.
Interazione& interazione();
void setInterazione(Interazione* i);

// "Impossibile aprire <path>": what the operator reads when the desktop could
// not open a document, a folder or a page.
QString messaggioAperturaFallita(const QString& percorsoOUrl);
// Makes every failed open (also those of the printing workflow) show that
// message through the current interaction; false stops it.
void segnalaAperturaFallita(bool attiva);

// The order manager's notifier: its messages go to the current interaction.
class NotifierGui final : public Notifier {
public:
    void showMessage(const QString& text) override;
};
NotifierGui& notifierGui();

// The busy cursor for the lifetime of the object.
class CursoreOccupato {
public:
    CursoreOccupato();
    ~CursoreOccupato();
    CursoreOccupato(const CursoreOccupato&) = delete;
    CursoreOccupato& operator=(const CursoreOccupato&) = delete;
};
