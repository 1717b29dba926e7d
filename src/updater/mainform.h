#pragma once

#include "updater/versionupdater.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The updater's window: a borderless band with the version being installed,
// the download progress and the current step. The update starts one second
// after the window is created; on a failure "Chiudi" (or Escape, or the close
// box) starts the old client again and ends the program. While it downloads,
// Escape or the close box asks whether to stop; stopping is a failure like
// any other.
class TMainForm final : public QWidget, private TVersionUpdater::Avanzamento {
    Q_OBJECT

public:
    TMainForm(QString cartellaInstallazione, QWidget* parent = nullptr);

    // Opens the log and reads the arguments; false when the program must end
    // at once (fewer than two arguments).
    bool FormCreate(const QStringList& argomenti);

    void TimerAggiornamentoTimer();
    void BtnChiudiClick();
    // Escape and the close box: "Chiudi" once the update has failed, else the
    // question whether to stop it.
    void RichiestaChiusura();

    // The question; replaceable by tests that answer it.
    std::function<bool(const QString& domanda)> chiediConferma;

    TVersionUpdater& updater() { return m_updater; }

    QLabel* LabelAggiornamentoVersione;
    QProgressBar* ProgressBar1;
    QLabel* LabelActivityInProgress;
    QPushButton* BtnChiudi;
    QTimer* TimerAggiornamento;

signals:
    // The work is over: the program ends.
    void terminato();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void mostraAttivita(const QString& testo) override;
    void mostraProgresso(int percento) override;

    TVersionUpdater m_updater;
    bool m_terminato = false;
    bool m_domandaAperta = false;
};
