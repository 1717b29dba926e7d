/*
 * Carries out a client update in the installation folder. LeggiArgomenti and LeggiImpostazioni
 * fill the public fields. AggiornaVersione then runs DownloadInstaller, which streams the file to
 * "installer", and VerificaInstaller, which checks its SHA-256 and a trial "--version" run. It
 * then swaps the files, moving the client to the backup name and the download onto the client.
 * RunClient starts the client with the outcome and, if that start fails, restores the backup only
 * when m_backupCreato says this run made it. Renames, process starts and opening the download go
 * through operazioni; m_annullato lets another thread cancel the download.
 */
#include "updater/versionupdater.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "network/httpget.h"
#include "network/trasferimento.h"
#include "platform/avvioprogramma.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>

namespace {

// Executables carry no ".exe" here: the download is "installer".
constexpr const char* kNomeInstaller = "installer";
// Names used only in log and error texts; the paths themselves are always built by percorso from
// the raw constants.
const QString kClient = QLatin1String(CvlCostanti::NomeEseguibileClient);
const QString kInstaller = QLatin1String(kNomeInstaller);
const QString kTmp = QLatin1String(CvlCostanti::NomeBackupClient);

// Default for operazioni.rinomina. QFile::rename refuses to overwrite an existing target, which is
// why AggiornaVersione deletes a stale backup before moving the client onto it.
bool rinominaFile(const QString& da, const QString& a)
{
    return QFile::rename(da, a);
}

// Default for operazioni.avvia: fills the platform's start description and returns its success,
// with errore passed through by reference for the reason.
bool avviaProcesso(const QString& programma, const QStringList& argomenti, const QString& cartella, QString& errore)
{
    platform::AvvioProgramma avvio;
    avvio.programma = programma;
    avvio.argomenti = argomenti;
    avvio.cartellaLavoro = cartella;
    return platform::avviaProgramma(avvio, errore);
}

} // namespace

// Avanzamento is held by reference, so it must outlive the updater. The default operations set
// here can be replaced afterwards, before the update runs.
TVersionUpdater::TVersionUpdater(QString cartellaInstallazione, Avanzamento& avanzamento)
    : m_cartella(std::move(cartellaInstallazione)), m_avanzamento(avanzamento)
{
    operazioni.rinomina = rinominaFile;
    operazioni.avvia = avviaProcesso;
    operazioni.apriDownload = [](QFile& file) {
        // Unbuffered: a full disk shows at the write that meets it.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    };
}

// Joins a bare name to the installation folder: folder X and "installer" give X/installer.
QString TVersionUpdater::percorso(const char* nome) const
{
    return QDir(m_cartella).filePath(QLatin1String(nome));
}

void TVersionUpdater::InizializzaLog()
{
    const QString file = CvlPath::EsplicitaPathCartelleSpeciali(QLatin1String(CvlCostanti::FileLogUpdater));
    const QString cartella = QFileInfo(file).absolutePath();
    // Checked before mkpath, so only a folder this call creates is passed to restituisciAllUtente;
    // an existing folder is left untouched.
    const bool nuova = !QFileInfo::exists(cartella);
    QDir().mkpath(cartella);
    try {
        CvlLogger::LogStart(QString(), file, QString());
    } catch (const std::exception&) {
        // Without a log the update still runs: the window shows every step.
    }
    if (nuova)
        platform::restituisciAllUtente(cartella);
    // The log file itself is passed every time, whether its folder was new or not.
    platform::restituisciAllUtente(file);
}

void TVersionUpdater::LeggiImpostazioni()
{
    // Values read before an exception keep their new settings, and the rest keep their defaults;
    // the error is only logged.
    try {
        const IniFile ini(CvlPath::EsplicitaPathCartelleSpeciali(QLatin1String(CvlCostanti::FileIni)));
        caFile = ini.readString(QStringLiteral("Url"), QStringLiteral("ca_file"));
        // Each value counts only when positive, so an entry read as zero or negative leaves the
        // default in place (20000 ms connect, 30 s stall, 1800 s total, automatic size limit).
        const int timeout = ini.readInteger(QStringLiteral("Url"), QStringLiteral("update_timeout"));
        if (timeout > 0)
            connectTimeoutMs = timeout;
        if (const int v = ini.readInteger(QStringLiteral("Url"), QStringLiteral("download_stallo_secondi")); v > 0)
            stallSeconds = v;
        if (const int v = ini.readInteger(QStringLiteral("Url"), QStringLiteral("download_timeout_totale_secondi")); v > 0)
            totalSeconds = v;
        if (const int v = ini.readInteger(QStringLiteral("Url"), QStringLiteral("download_max_mib")); v > 0)
            maxDownloadBytes = qint64(v) << 20;
    } catch (const std::exception& e) {
        Log(QStringLiteral("Errore nella lettura dell'INI file: ") + QString::fromUtf8(e.what()));
    }
}

bool TVersionUpdater::LeggiArgomenti(const QStringList& argomenti)
{
    // URL and version are required. The hash is optional here, but VerificaInstaller refuses an
    // empty one, so a run without it fails after the download. Arguments past the third are
    // ignored.
    if (argomenti.size() < 2) {
        Log(QStringLiteral("Meno di 2 parametri in input: termino l'updater"));
        return false;
    }
    installerDownloadUrl = argomenti.at(0);
    versioneAggiornamento = argomenti.at(1);
    // Trimmed and lower-cased to match the lower-case hex of QByteArray::toHex, so a digest passed
    // in upper case still matches.
    sha256Atteso = argomenti.size() > 2 ? argomenti.at(2).trimmed().toLower() : QString();
    Log(QStringLiteral("Updater lanciato con %1 parametri:").arg(argomenti.size()));
    Log(QStringLiteral("  1) installerDownloadUrl= ") + installerDownloadUrl);
    Log(QStringLiteral("  2) versioneAggiornamento=") + versioneAggiornamento);
    if (argomenti.size() > 2)
        Log(QStringLiteral("  3) sha256=") + sha256Atteso);
    return true;
}

qint64 TVersionUpdater::limiteDownload() const
{
    // An explicit limit wins. Otherwise the limit is eight times the installed client, floored at
    // 64 MiB: a 10 MiB client allows 80 MiB, while a 4 MiB client (32 MiB) or a missing one (size
    // 0) gets 64 MiB.
    if (maxDownloadBytes > 0)
        return maxDownloadBytes;
    const qint64 attuale = QFileInfo(percorso(CvlCostanti::NomeEseguibileClient)).size();
    return std::max<qint64>(qint64(64) << 20, attuale * 8);
}

TMxEsito TVersionUpdater::DownloadInstaller()
{
    Log(QStringLiteral("TMainForm.DownloadInstaller - begin"));
    Log(QStringLiteral("Download della versione ") + versioneAggiornamento);
    TMxEsito esito;
    Log(QStringLiteral("Download in corso: ") + installerDownloadUrl);
    const QString destinazione = percorso(kNomeInstaller);
    // A leftover from an earlier run is removed first; with Truncate in the open, the file holds
    // only this transfer.
    QFile::remove(destinazione);
    QFile file(destinazione);
    if (!operazioni.apriDownload(file)) {
        // errno from the failed open is turned into the message's cause.
        esito.ResError = QStringLiteral("Error ") + platform::erroreScritturaFile(file, errno);
        Log(esito.ResError);
        Log(QStringLiteral("TMainForm.DownloadInstaller - end"));
        return esito;
    }
    platform::HttpGetOptions opzioni;
    // HTTPS only, with the configured CA file. The size limit is computed now, from the client as
    // installed before the swap.
    opzioni.soloHttps = true;
    opzioni.caFile = caFile;
    opzioni.limiti.connectTimeoutMs = connectTimeoutMs;
    opzioni.limiti.stallSeconds = stallSeconds;
    opzioni.limiti.totalSeconds = totalSeconds;
    opzioni.limiti.maxBytes = limiteDownload();
    opzioni.headers = {QStringLiteral("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")};
    // Straight to the disk: a large download never sits whole in memory,
    // and a full disk is told as such.
    opzioni.scrivi = [&file](const char* dati, qint64 n, QString& errore) {
        // Cleared before each write so the message names this write's failure, not an older one; a
        // short write counts as a failure.
        errno = 0;
        if (file.write(dati, n) == n)
            return true;
        errore = QStringLiteral("scrittura del file ") + kInstaller + QStringLiteral(" non riuscita: ")
            + platform::erroreScritturaFile(file, errno);
        return false;
    };
    auto percento = [](qint64 ricevuti, qint64 totali) {
        // Whole percent clamped to 0–100, or -1 when the total is 0 or less. For example, 512 of
        // 2048 bytes gives 25.
        return totali > 0 ? int(std::clamp<qint64>(ricevuti * 100 / totali, 0, 100)) : -1;
    };
    // Cleared here so that an Annulla aimed at an earlier download does not stop this one.
    m_annullato = false;
    m_downloadInCorso = true;
    platform::HttpGetResult r;
    QCoreApplication* app = QCoreApplication::instance();
    // On the application's main thread the transfer moves to a worker while this thread runs a
    // local loop. On any other thread, or with no application, it runs here and reports progress
    // directly.
    if (app && QThread::currentThread() == app->thread()) {
        // The loop keeps the window answering: Escape or the close box can
        // ask to stop while the transfer waits on the network.
        std::atomic<int> ultimo{-2};
        opzioni.progresso = [&](qint64 ricevuti, qint64 totali) {
            ultimo = percento(ricevuti, totali);
            // Answers false once Annulla has been called, asking the transfer to stop.
            return !m_annullato;
        };
        int mostrato = -2;
        // Forwards only a changed value, so the window is updated at most once per 100 ms tick.
        auto mostra = [&] {
            const int p = ultimo;
            if (p != -2 && p != mostrato) {
                mostrato = p;
                m_avanzamento.mostraProgresso(p);
            }
        };
        QEventLoop attesa;
        QTimer battito;
        QObject::connect(&battito, &QTimer::timeout, mostra);
        battito.start(100);
        // The lambdas capture locals by reference; the join below keeps them alive until the
        // worker is done.
        std::thread lavoro([&] {
            r = platform::httpGet(installerDownloadUrl, opzioni);
            // Queued to the loop's thread, so the quit is processed by exec even when the transfer
            // ends before exec starts.
            QMetaObject::invokeMethod(&attesa, [&attesa] { attesa.quit(); }, Qt::QueuedConnection);
        });
        attesa.exec();
        lavoro.join();
        battito.stop();
        // A last call shows the final percent, which the stopped timer may have missed.
        mostra();
    } else {
        opzioni.progresso = [&](qint64 ricevuti, qint64 totali) {
            m_avanzamento.mostraProgresso(percento(ricevuti, totali));
            return !m_annullato;
        };
        r = platform::httpGet(installerDownloadUrl, opzioni);
    }
    m_downloadInCorso = false;
    // A cancel takes precedence over the transfer's own result, so an interrupted transfer is
    // reported as the operator's.
    if (m_annullato) {
        esito.ResError = QStringLiteral("Error download interrotto dall'operatore");
    } else if (!r.ok) {
        // A size overrun names the limit in bytes, for example 67108864 for the 64 MiB floor.
        esito.ResError = QStringLiteral("Error ")
            + (r.troppoGrande ? QStringLiteral("il file supera il limite di %1 byte").arg(opzioni.limiti.maxBytes)
                              : r.errore);
    } else {
        Log(QStringLiteral("Salvataggio file: ") + kInstaller);
        // Writes are unbuffered, yet flush and close are still checked, with errno cleared first,
        // so a late write error fails the download instead of leaving a short file.
        errno = 0;
        if (file.flush() && file.error() == QFileDevice::NoError) {
            file.close();
            if (file.error() == QFileDevice::NoError)
                esito.isOk = true;
        }
        if (!esito.isOk)
            esito.ResError = QStringLiteral("Error scrittura del file ") + kInstaller + QStringLiteral(" non riuscita: ")
                + platform::erroreScritturaFile(file, errno);
    }
    file.close();
    // Any failure deletes the partial file, so neither the check nor the swap sees it.
    if (!esito.isOk) {
        QFile::remove(destinazione);
        Log(esito.ResError);
    }
    Log(QStringLiteral("TMainForm.DownloadInstaller - end"));
    return esito;
}

// Nothing downloaded runs or replaces the client before it is known to be the
// announced file and to start at all.
TMxEsito TVersionUpdater::VerificaInstaller()
{
    TMxEsito esito;
    const QString installer = percorso(kNomeInstaller);
    QFile file(installer);
    QByteArray impronta;
    // A file that cannot be opened leaves the digest empty, and an empty digest never equals a
    // non-empty expected hash.
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        impronta = hash.result().toHex();
        file.close();
    }
    if (sha256Atteso.isEmpty()) {
        esito.ResError = QStringLiteral("Manca l'impronta SHA-256 della nuova versione: aggiornamento annullato");
    } else if (QString::fromLatin1(impronta) != sha256Atteso) {
        esito.ResError = QStringLiteral("Il file scaricato non corrisponde alla versione ") + versioneAggiornamento
            + QStringLiteral(" (impronta SHA-256 diversa): aggiornamento annullato");
    } else {
        // Owner read/write/execute and group/others read/execute, so the trial run below can start
        // it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther);
        QProcess prova;
        prova.setWorkingDirectory(m_cartella);
        prova.setProcessChannelMode(QProcess::MergedChannels);
        prova.start(installer, {QStringLiteral("--version")});
        // Start and finish each get attesaProvaMs, so the trial may take up to twice that. A
        // process still running is killed and given a second to exit.
        const bool finito = prova.waitForStarted(attesaProvaMs) && prova.waitForFinished(attesaProvaMs);
        if (!finito) {
            prova.kill();
            prova.waitForFinished(1000);
        }
        const QString risposta = QString::fromLocal8Bit(prova.readAll()).trimmed();
        // The trial passes only on a normal exit with code 0 and some output; only the first
        // output line is logged.
        if (finito && prova.exitStatus() == QProcess::NormalExit && prova.exitCode() == 0 && !risposta.isEmpty()) {
            Log(QStringLiteral("Nuova versione verificata: ") + risposta.section(QLatin1Char('\n'), 0, 0));
            esito.isOk = true;
            return esito;
        }
        esito.ResError = QStringLiteral("La nuova versione scaricata non si avvia: aggiornamento annullato");
    }
    // Every refusal deletes the download, so no rejected file stays behind for the swap.
    QFile::remove(installer);
    return esito;
}

TMxEsito TVersionUpdater::AggiornaVersione()
{
    Log(QStringLiteral("TMainForm.AggiornaVersione - begin"));
    TMxEsito esito;
    // Starts as success; fallito turns it into failure and shows the reason both in the log and in
    // the window.
    esito.isOk = true;
    auto fallito = [&](const QString& errore) {
        esito.isOk = false;
        esito.ResError = errore;
        Log(errore);
        m_avanzamento.mostraAttivita(errore);
    };
    m_avanzamento.mostraAttivita(QStringLiteral("Download in corso: ") + installerDownloadUrl);
    const TMxEsito download = DownloadInstaller();
    m_avanzamento.mostraAttivita(QStringLiteral("Download completato"));
    if (!download.isOk) {
        // The reason in Italian after the address; "Error " is the log's own prefix.
        QString motivo = download.ResError;
        // Strips the 6-character prefix, so "Error il file supera..." becomes "il file supera..."
        // after the URL and " - ".
        if (motivo.startsWith(QLatin1String("Error ")))
            motivo = motivo.mid(6);
        fallito(QStringLiteral("Errore durante il download della nuova versione all'url: ") + installerDownloadUrl
                + QStringLiteral(" - ") + motivo);
    } else if (const TMxEsito verifica = VerificaInstaller(); !verifica.isOk) {
        fallito(verifica.ResError);
    } else {
        const QString client = percorso(CvlCostanti::NomeEseguibileClient);
        const QString tmp = percorso(CvlCostanti::NomeBackupClient);
        // A backup left from an earlier run is deleted first, since the rename below cannot
        // overwrite it.
        if (QFileInfo::exists(tmp) && QFile::remove(tmp))
            Log(QStringLiteral("Eliminato file temporaneo tmp"));
        if (!operazioni.rinomina(client, tmp)) {
            fallito(QStringLiteral("Errore nel rinominare l'eseguibile ") + kClient);
        } else {
            Log(QStringLiteral("Eseguibile ") + kClient + QStringLiteral(" rinominato in tmp con successo"));
            // Set as soon as the client has moved aside, so RunClient knows the backup belongs to
            // this run and may restore it.
            m_backupCreato = true;
            if (operazioni.rinomina(percorso(kNomeInstaller), client)) {
                Log(kInstaller + QStringLiteral(" rinominato con successo in ") + kClient);
            } else {
                fallito(QStringLiteral("Errore nel rinominare ") + kInstaller);
                // Whatever sits at the client path is cleared before the backup moves back. The
                // flag is cleared only if that restore succeeds, so RunClient can still try it
                // otherwise.
                QFile::remove(client);
                if (operazioni.rinomina(tmp, client)) {
                    m_backupCreato = false;
                    Log(QStringLiteral("Ripristinato l'eseguibile originario da tmp"));
                }
            }
        }
    }
    Log(QStringLiteral("TMainForm.AggiornaVersione - end"));
    return esito;
}

void TVersionUpdater::RunClient(TClientParams clientParams)
{
    Log(QStringLiteral("Esecuzione del client: ") + kClient);
    const QString client = percorso(CvlCostanti::NomeEseguibileClient);
    const QString tmp = percorso(CvlCostanti::NomeBackupClient);
    // The outcome travels as the enum's integer value, in a single argument.
    const QStringList argomento{QString::number(int(clientParams))};
    QString errore;
    if (!operazioni.avvia(client, argomento, m_cartella, errore)) {
        Log(QStringLiteral("Errore nell'esecuzione del client"));
        Log(errore);
        // Only a backup made by this run replaces a client that failed to start; otherwise the
        // client stays as it is.
        if (m_backupCreato && QFileInfo::exists(tmp)) {
            QFile::remove(client);
            Log(QStringLiteral("Eliminazione eseguibile malfunzionante dell'aggiornamento scaricato"));
            operazioni.rinomina(tmp, client);
        }
        QString secondo;
        // The client at the path, restored or not, is started once more to report the failed
        // update; a second failure is only logged.
        if (!operazioni.avvia(client, {QString::number(int(TClientParams::AggiornamentoFallito))}, m_cartella, secondo))
            Log(QStringLiteral("Errore nell'esecuzione del client: ") + secondo);
        Log(QStringLiteral("Ripristino l'eseguibile originario dal file temporaneo e lo rilancio"));
    }
    // A remaining backup is deleted whether or not the first start worked; after a successful
    // restore there is none left.
    if (QFileInfo::exists(tmp) && QFile::remove(tmp))
        Log(QStringLiteral("Eliminato file temporaneo tmp"));
}
