#pragma once

#include "foundation/cvlcostanti.h"
#include "foundation/mxesito.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QFile;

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
        // Opens the file the download is written to, as it arrives.
        std::function<bool(QFile& file)> apriDownload;
    };

    TVersionUpdater(QString cartellaInstallazione, Avanzamento& avanzamento);

    // The updater's log in the Documents folder; a log that cannot be opened
    // costs the log, not the update.
    static void InizializzaLog();
    // The trusted authorities, the connect time-out and the download limits
    // of the update server, from the client's settings file ("Url":
    // "ca_file", "update_timeout", "download_stallo_secondi",
    // "download_timeout_totale_secondi", "download_max_mib").
    void LeggiImpostazioni();

    // Download address, version and the SHA-256 of the executable; false (and
    // the log line) with fewer than two.
    bool LeggiArgomenti(const QStringList& argomenti);

    // The download, written to "installer" as it arrives. With an event loop
    // running (the window's), the transfer runs on a worker thread while the
    // loop goes on, so that the operator can ask to stop it.
    TMxEsito DownloadInstaller();
    // Stops the download in progress (any thread): it fails with
    // "interrotto dall'operatore".
    void Annulla() { m_annullato = true; }
    bool isDownloadInCorso() const { return m_downloadInCorso; }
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
    // No byte for stallSeconds, or the whole download over totalSeconds, ends it.
    long stallSeconds = 30;
    long totalSeconds = 1800;
    // 0: eight times the installed client, at least 64 MiB.
    qint64 maxDownloadBytes = 0;
    // How long the new executable may take to answer "--version".
    int attesaProvaMs = 5000;
    Operazioni operazioni;

    QString percorso(const char* nome) const;

    // The size limit of this download.
    qint64 limiteDownload() const;

private:
    TMxEsito VerificaInstaller();

    QString m_cartella;
    Avanzamento& m_avanzamento;
    // "tmp" holds the client this run moved aside: only then may a client
    // that does not start be replaced by it.
    bool m_backupCreato = false;
    std::atomic<bool> m_annullato{false};
    bool m_downloadInCorso = false;
};
