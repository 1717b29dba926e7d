#pragma once

#include "session/aggiornamentoversione.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The window that offers a newer client: its version, the release notes,
// "Aggiorna" and, unless the update is mandatory, "Annulla".
class TFormAggiornamentoVersione final : public QDialog {
    Q_OBJECT

public:
    explicit TFormAggiornamentoVersione(const TReleaseVersionInfo& info, QWidget* parent = nullptr);

    void BtnAggiornaClick();
    void BtnAnnullaClick();

    // Where the updater is started; replaceable by tests.
    std::function<TMxEsito(const TReleaseVersionInfo&)> runVersionUpdater;

    TReleaseVersionInfo releaseVersionInfo;
    bool isAggiornamentoVersioneLanciato = false;
    // The window was closed by its close box (or Escape) while the update is mandatory.
    bool isProgrammaDaTerminare = false;

    QLabel* LabelVersione;
    QPlainTextEdit* MemoReleaseNotes;
    QPushButton* BtnAggiorna;
    QPushButton* BtnAnnulla;

protected:
    void reject() override;
};

// Shows the window modally; true when the client must end: the updater has
// started, or a mandatory update was refused.
bool MostraAggiornamentoVersione(const TReleaseVersionInfo& info);

// The version check of a start without arguments; true when the client must end.
bool ControllaAggiornamentoVersioneETermina();

// The template update of the client started with 3: downloads, then restarts
// the client with 4 or 5.
void AggiornaDocumentiETermina();

// Connects the checks above to the login window's start-up hooks.
void InstallaAggiornamenti();
