#pragma once

#include "foundation/cvlcostanti.h"
#include "foundation/mxesito.h"

#include <QString>
#include <QStringList>

#include <functional>

// The version updater without its window: reads its arguments, downloads the
// new client executable, checks it, swaps it for the installed one keeping
// the old one as "tmp", and starts the client again with the outcome; every
// step that fails puts the old executable back. All files are plain names in
// the installation folder.
class TVersionUpdater {
public:
    // Where the window shows what happens.
    class Avanzamento {
    public:
        virtual ~Avanzamento() = default;
        virtual void mostraAttivita(const QString& testo) = 0;
        // 0 to 100, or -1 while the length of the download is unknown.
        virtual void mostraProgresso(int percento) = 0;
    };

    // The file system and the process start, replaceable by tests that make
    // one step fail.
    struct Operazioni {
        std::function<bool(const QString& da, const QString& a)> rinomina;
        std::function<bool(const QString& programma, const QStringList& argomenti, const QString& cartella,
                           QString& errore)>
            avvia;
    };

    TVersionUpdater(QString cartellaInstallazione, Avanzamento& avanzamento);

    // The updater's log in the Documents folder; a log that cannot be opened
    // costs the log, not the update.
    static void InizializzaLog();
    // The trusted authorities and the connect time-out of the update server,
    // from the client's settings file.
    void LeggiImpostazioni();

    // Download address, version and the SHA-256 of the executable; false (and
    // the log line) with fewer than two.
    bool LeggiArgomenti(const QStringList& argomenti);

    TMxEsito DownloadInstaller();
    // The download, the checks and the swap.
    TMxEsito AggiornaVersione();
    // Starts the client with the outcome; if it does not start, the old
    // executable comes back and is started with AggiornamentoFallito.
    void RunClient(TClientParams clientParams);

    QString installerDownloadUrl;
    QString versioneAggiornamento;
    QString sha256Atteso;
    QString caFile;
    long connectTimeoutMs = 20000;
    // How long the new executable may take to answer "--version".
    int attesaProvaMs = 5000;
    Operazioni operazioni;

    QString percorso(const char* nome) const;

private:
    TMxEsito VerificaInstaller();

    QString m_cartella;
    Avanzamento& m_avanzamento;
    // "tmp" holds the client this run moved aside: only then may a client
    // that does not start be replaced by it.
    bool m_backupCreato = false;
};
