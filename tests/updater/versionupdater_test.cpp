// The version updater's download, checks, swap and rollback, against the dev
// server's update service over TLS, in a temporary installation folder whose
// "CorvaneClient" is a stand-in that records the argument it is started with.
#include "updater/versionupdater.h"

#include "network/httpget.h"
#include "session/aggiornamentoversione.h"

#include "support/ambiente.h"
#include "support/aggiornamentisuite.h"
#include "support/hostileserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QUrl>

#include <chrono>

#include <memory>

using namespace aggiornamenti;

namespace {

// Keeps every activity text and percentage in order, so tests can compare the last message with
// the error and check the last progress value.
class AvanzamentoRegistrato final : public TVersionUpdater::Avanzamento {
public:
    void mostraAttivita(const QString& testo) override { attivita << testo; }
    void mostraProgresso(int percento) override { progresso.push_back(percento); }
    QStringList attivita;
    std::vector<int> progresso;
};

// Built once on first use and then reused; the old and new clients come from different version
// texts, so comparing file contents tells them apart.
const QByteArray& clientVecchio()
{
    static const QByteArray b = clientFinto("VERSIONE 1.32");
    return b;
}
const QByteArray& clientNuovo()
{
    static const QByteArray b = clientFinto("VERSIONE 1.33");
    return b;
}

class VersionUpdaterTest : public AggiornamentiSuite {
protected:
    // Runs once for the whole suite. The served file area gets the new client, a text file that
    // cannot run, and a version record announcing 1.33 with "CorvaneClient" as its file.
    static void SetUpTestSuite()
    {
        AggiornamentiSuite::SetUpTestSuite();
        area().scrivi(QStringLiteral("CorvaneClient"), clientNuovo());
        area().scrivi(QStringLiteral("non-eseguibile"), QByteArrayLiteral("solo testo, non un programma\n"));
        area().versione(QJsonObject{{"latestMajorVersion", 1}, {"latestMinorVersion", 33}, {"latestVersion", "1.33"},
                                    {"file", "CorvaneClient"}});
    }

    // For example relativo "CorvaneClient" gives the server's base URL +
    // "/update/files/CorvaneClient".
    static QString url(const char* relativo)
    {
        return QString::fromStdString(s_server->baseUrl()) + QStringLiteral("/update/files/") + QLatin1String(relativo);
    }

    // Each updater trusts the suite's test certificate and gives up connecting after 2 s.
    // LeggiArgomenti gets address, version and digest in that order. A refusal is recorded as a
    // test failure, but the updater is still returned.
    std::unique_ptr<TVersionUpdater> updater(const CartellaInstallazione& cartella, const QString& indirizzo,
                                             const QString& impronta)
    {
        auto u = std::make_unique<TVersionUpdater>(cartella.path(), m_avanzamento);
        u->caFile = certificato().cert;
        u->connectTimeoutMs = 2000;
        EXPECT_TRUE(u->LeggiArgomenti({indirizzo, QStringLiteral("1.33"), impronta}));
        return u;
    }

    // These live in the fixture, so they outlive every updater built in a test. m_avanzamento is
    // passed to each of them and keeps accumulating across the rows of a table.
    TempDocuments m_documenti;
    LogCapture m_log;
    AvanzamentoRegistrato m_avanzamento;
};

// One row of the failure table, or the success row.
struct Caso {
    const char* nome;
    const char* file;           // below the file area; "http" for a plain-http address
    bool improntaGiusta;        // the digest of the area's CorvaneClient, or of another file
    const char* rinominaFallita; // "CorvaneClient" or "installer": that rename fails
    bool primoAvvioFallito;     // the new client does not start
    // Expected:
    bool aggiornato;            // AggiornaVersione succeeds
    QByteArray client;          // CorvaneClient afterwards
    // True only in the two rows where a rename is made to fail, so the download is left beside the
    // old client.
    bool installerRimasto;
    const char* errore;         // AggiornaVersione's ResError (prefix)
    const char* argomento;      // what the restarted client got
};

TEST_F(VersionUpdaterTest, failureTableAndSuccess)
{
    // The last row expects AggiornaVersione to succeed, yet the old client ends up in place and is
    // started with 2. This is because the new client's first start, made by RunClient, fails.
    const Caso casi[] = {
        {"riuscito", "CorvaneClient", true, nullptr, false, true, clientNuovo(), false, nullptr, "1"},
        {"download fallito", "manca", true, nullptr, false, false, clientVecchio(), false,
         "Errore durante il download della nuova versione all'url: ", "2"},
        {"indirizzo non https", "http", true, nullptr, false, false, clientVecchio(), false,
         "Errore durante il download della nuova versione all'url: ", "2"},
        {"impronta diversa", "CorvaneClient", false, nullptr, false, false, clientVecchio(), false,
         "Il file scaricato non corrisponde alla versione 1.33", "2"},
        {"file che non si avvia", "non-eseguibile", true, nullptr, false, false, clientVecchio(), false,
         "La nuova versione scaricata non si avvia", "2"},
        {"client bloccato", "CorvaneClient", true, "CorvaneClient", false, false, clientVecchio(), true,
         "Errore nel rinominare l'eseguibile CorvaneClient", "2"},
        {"installer non spostabile", "CorvaneClient", true, "installer", false, false, clientVecchio(), true,
         "Errore nel rinominare installer", "2"},
        {"nuovo client non parte", "CorvaneClient", true, nullptr, true, true, clientVecchio(), false, nullptr, "2"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Every row starts from a fresh installation folder holding the old client.
        CartellaInstallazione cartella(clientVecchio());
        // A backup left by an earlier run goes before the old client is moved aside.
        scrivi(cartella.file("tmp"), QByteArrayLiteral("residuo"));
        // scaricato is used only to compute the right digest for the row's file.
        const QByteArray scaricato = leggi(area().path() + QLatin1Char('/') + QLatin1String(c.file));
        // For the "http" row the https scheme of the base URL is changed to http, keeping host and
        // port, so the same file is asked for without TLS and must fail like a download error.
        const QString indirizzo = QLatin1String(c.file) == QLatin1String("http")
            ? QString::fromStdString(s_server->baseUrl()).replace(QStringLiteral("https:"), QStringLiteral("http:"))
                + QStringLiteral("/update/files/CorvaneClient")
            : url(c.file);
        // With improntaGiusta false the digest is the old client's, which does not match the new
        // client the row downloads.
        auto u = updater(cartella, indirizzo, sha256(c.improntaGiusta ? scaricato : clientVecchio()));
        if (c.rinominaFallita) {
            const QString bloccato = cartella.file(c.rinominaFallita);
            // Only moves whose source is the blocked file are refused; every other rename really
            // happens. "CorvaneClient" stops the old client from being moved to tmp, and
            // "installer" stops the download from being moved into place.
            u->operazioni.rinomina = [bloccato](const QString& da, const QString& a) {
                return da != bloccato && QFile::rename(da, a);
            };
        }
        int avvii = 0;
        if (c.primoAvvioFallito) {
            // The original launcher is copied into the lambda so calls can be forwarded to it.
            // avvii is captured by reference and counts the calls; only the first one fails.
            auto avvia = u->operazioni.avvia;
            u->operazioni.avvia = [&avvii, avvia](const QString& p, const QStringList& a, const QString& d, QString& e) {
                if (++avvii == 1) {
                    e = QStringLiteral("Exec format error");
                    return false;
                }
                return avvia(p, a, d, e);
            };
        }

        const TMxEsito esito = u->AggiornaVersione();
        EXPECT_EQ(esito.isOk, c.aggiornato) << esito.ResError.toStdString();
        if (c.errore) {
            EXPECT_TRUE(esito.ResError.startsWith(QString::fromUtf8(c.errore))) << esito.ResError.toStdString();
            // On failure the error text must be both the last activity shown and a line of the
            // log.
            EXPECT_EQ(m_avanzamento.attivita.last(), esito.ResError);
            EXPECT_TRUE(m_log.lines().contains(esito.ResError));
        }
        // Success restarts with 1; a failure waits for "Chiudi", which restarts with 2.
        u->RunClient(esito.isOk ? TClientParams::AggiornamentoCompletato : TClientParams::AggiornamentoFallito);

        // In every row the tmp backup is gone afterwards, the client file is executable, and the
        // restarted client got exactly one argument.
        EXPECT_EQ(cartella.contenuto("CorvaneClient"), c.client);
        EXPECT_FALSE(cartella.esiste("tmp"));
        EXPECT_EQ(cartella.esiste("installer"), c.installerRimasto);
        EXPECT_EQ(cartella.argomentiRicevuti(), QStringList{QLatin1String(c.argomento)});
        EXPECT_TRUE(QFileInfo(cartella.file("CorvaneClient")).isExecutable());
    }
}

TEST_F(VersionUpdaterTest, successLogsEveryStep)
{
    CartellaInstallazione cartella(clientVecchio());
    // The address and the digest as the version service gives them.
    platform::HttpGetOptions opzioni;
    opzioni.caFile = certificato().cert;
    // The address and digest are obtained through the version service, using indirizzoRichiesta
    // with the name "PC 1" and then leggiRisposta on the body.
    const auto risposta = platform::httpGet(
        AggiornamentoVersione::indirizzoRichiesta(QString::fromStdString(s_server->baseUrl()), QStringLiteral("PC 1")),
        opzioni);
    ASSERT_TRUE(risposta.ok) << risposta.errore.toStdString();
    const TReleaseVersionInfo info = AggiornamentoVersione::leggiRisposta(risposta.body);
    // These two asserts tie the version record written in SetUpTestSuite to what the service
    // returns.
    ASSERT_EQ(info.downloadUrl, url("CorvaneClient"));
    ASSERT_EQ(info.sha256, sha256(clientNuovo()));
    auto u = updater(cartella, info.downloadUrl, info.sha256);
    ASSERT_TRUE(u->AggiornaVersione().isOk);
    u->RunClient(TClientParams::AggiornamentoCompletato);
    const QStringList attese = {
        "TMainForm.AggiornaVersione - begin",
        "TMainForm.DownloadInstaller - begin",
        "Download della versione 1.33",
        "Download in corso: " + url("CorvaneClient"),
        "Salvataggio file: installer",
        "TMainForm.DownloadInstaller - end",
        "Nuova versione verificata: 1.33",
        "Eseguibile CorvaneClient rinominato in tmp con successo",
        "installer rinominato con successo in CorvaneClient",
        "TMainForm.AggiornaVersione - end",
        "Esecuzione del client: CorvaneClient",
        "Eliminato file temporaneo tmp",
    };
    const QStringList righe = m_log.lines();
    // The lines are looked for in order. Each one must appear after the previous match, and other
    // log lines may come between. A missing line leaves da unchanged, so the lines after it are
    // still checked.
    qsizetype da = 0;
    for (const QString& riga : attese) {
        const qsizetype i = righe.indexOf(riga, da);
        EXPECT_GE(i, 0) << riga.toStdString() << "\n" << righe.join('\n').toStdString();
        if (i >= 0)
            da = i + 1;
    }
    EXPECT_EQ(m_avanzamento.attivita.first(), "Download in corso: " + url("CorvaneClient"));
    // The server announces the length here, so the last progress value is 100.
    EXPECT_EQ(m_avanzamento.progresso.back(), 100);
}

TEST_F(VersionUpdaterTest, fewerThanTwoArgumentsEndAtOnce)
{
    // Both an empty list and an address alone are refused. The message is counted exactly twice,
    // once per updater.
    for (const QStringList& argomenti : {QStringList{}, QStringList{url("CorvaneClient")}}) {
        TVersionUpdater u(QDir::tempPath(), m_avanzamento);
        EXPECT_FALSE(u.LeggiArgomenti(argomenti));
    }
    EXPECT_EQ(m_log.lines().count(QStringLiteral("Meno di 2 parametri in input: termino l'updater")), 2);
}

// Settings the updater shares with the client: the private authority and the
// connect time-out of the update server.
TEST_F(VersionUpdaterTest, readsTheAuthorityFromTheSettingsFile)
{
    // writeIni puts the settings in the temporary Documents folder. ca_file names the test
    // certificate and update_timeout the connect time-out in milliseconds.
    m_documenti.writeIni(QStringLiteral("[Url]\nca_file=%1\nupdate_timeout=2000\n").arg(certificato().cert));
    CartellaInstallazione cartella(clientVecchio());
    TVersionUpdater u(cartella.path(), m_avanzamento);
    u.LeggiImpostazioni();
    EXPECT_EQ(u.caFile, certificato().cert);
    EXPECT_EQ(u.connectTimeoutMs, 2000);
    ASSERT_TRUE(u.LeggiArgomenti({url("CorvaneClient"), QStringLiteral("1.33"), sha256(clientNuovo())}));
    EXPECT_TRUE(u.AggiornaVersione().isOk);
    u.caFile.clear();
    CartellaInstallazione altra(clientVecchio());
    // senza never calls LeggiImpostazioni and nothing sets its caFile. Its download is expected to
    // fail on the unknown authority and leave the old client untouched.
    TVersionUpdater senza(altra.path(), m_avanzamento);
    ASSERT_TRUE(senza.LeggiArgomenti({url("CorvaneClient"), QStringLiteral("1.33"), sha256(clientNuovo())}));
    EXPECT_FALSE(senza.AggiornaVersione().isOk) << "an unknown authority is refused";
    EXPECT_EQ(altra.contenuto("CorvaneClient"), clientVecchio());
}

// A server that sends the executable without announcing its length: the bar
// shows activity only, and the download still completes.
TEST_F(VersionUpdaterTest, downloadWithoutContentLength)
{
    // The handlers capture corpo by reference. It is declared before the server, so it is
    // destroyed after it.
    const QByteArray corpo = clientNuovo();
    LoopbackServer senzaLunghezza(
        [&](httplib::Server& srv) {
            srv.Get("/CorvaneClient", [&](const httplib::Request&, httplib::Response& res) {
                // Chunked transfer sends no Content-Length. The provider writes the whole body on
                // its first call, min(4096, size - i) bytes at a time, so the last piece is the
                // remainder, and then ends the stream.
                res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
                    for (qsizetype i = 0; i < corpo.size(); i += 4096)
                        sink.write(corpo.constData() + i, size_t(std::min<qsizetype>(4096, corpo.size() - i)));
                    sink.done();
                    return true;
                });
            });
        },
        std::make_unique<httplib::SSLServer>(certificato().cert.toLocal8Bit().constData(),
                                             certificato().key.toLocal8Bit().constData()));
    CartellaInstallazione cartella(clientVecchio());
    auto u = updater(cartella, senzaLunghezza.baseUrl("https") + QStringLiteral("/CorvaneClient"), sha256(corpo));
    ASSERT_TRUE(u->AggiornaVersione().isOk);
    EXPECT_EQ(cartella.contenuto("CorvaneClient"), corpo);
    // With no total known, every report is -1, which is the activity-only state, and there must be
    // at least one report.
    ASSERT_FALSE(m_avanzamento.progresso.empty());
    EXPECT_TRUE(std::all_of(m_avanzamento.progresso.begin(), m_avanzamento.progresso.end(),
                            [](int p) { return p == -1; }));
}

// A download server that misbehaves: the download ends within its limits
// through the failure path, with the reason in Italian; nothing is left on
// disk and the old client is restarted with 2.
TEST_F(VersionUpdaterTest, hostileDownloadEndsWithinItsLimits)
{
    using Modo = HostileServer::Modo;
    using namespace std::chrono_literals;
    // Each row gives the server's misbehaviour, the interval between its steps, and the reason
    // text expected inside the error.
    const struct {
        const char* nome;
        Modo modo;
        std::chrono::milliseconds passo;
        const char* motivo;
    } casi[] = {
        {"silenzio", Modo::Silenzio, 1s, "il server ha smesso di inviare dati"},
        {"goccia", Modo::Goccia, 200ms, "tempo massimo del trasferimento superato"},
        {"download infinito", Modo::Infinita, 1s, "il file supera il limite di 4194304 byte"},
        {"lunghezza enorme annunciata", Modo::Annunciata, 1s, "il file supera il limite di 4194304 byte"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        HostileServer server(c.modo, c.passo, {}, certificato().cert, certificato().key);
        CartellaInstallazione cartella(clientVecchio());
        const QString indirizzo = QString::fromStdString(server.baseUrl()) + QStringLiteral("/CorvaneClient");
        auto u = updater(cartella, indirizzo, sha256(clientNuovo()));
        // Limits are shortened to a 2 s stall, 4 s in total and 4 MiB; 4 << 20 = 4194304, the
        // number in the expected reasons. The 8 s bound leaves room for connecting and closing.
        u->stallSeconds = 2;
        u->totalSeconds = 4;
        u->maxDownloadBytes = qint64(4) << 20;
        QElapsedTimer tempo;
        tempo.start();
        const TMxEsito esito = u->AggiornaVersione();
        EXPECT_LT(tempo.elapsed(), 8000);
        EXPECT_FALSE(esito.isOk);
        EXPECT_TRUE(esito.ResError.startsWith(
            QStringLiteral("Errore durante il download della nuova versione all'url: ") + indirizzo + " - "))
            << esito.ResError.toStdString();
        EXPECT_TRUE(esito.ResError.contains(QLatin1String(c.motivo))) << esito.ResError.toStdString();
        EXPECT_EQ(m_avanzamento.attivita.last(), esito.ResError);
        // The server must have sent less than 32 MiB, so the updater stopped reading instead of
        // draining an endless body.
        EXPECT_LT(server.inviati(), qint64(32) << 20);
        EXPECT_FALSE(cartella.esiste("installer"));
        // After the failed download, RunClient with AggiornamentoFallito must find the old client
        // still in place and start it with 2.
        u->RunClient(TClientParams::AggiornamentoFallito);
        EXPECT_EQ(cartella.contenuto("CorvaneClient"), clientVecchio());
        EXPECT_EQ(cartella.argomentiRicevuti(), QStringList{QStringLiteral("2")});
    }
}

// A full disk is told as such (the kernel's own "no space" from /dev/full).
TEST_F(VersionUpdaterTest, fullDiskSaysSo)
{
    CartellaInstallazione cartella(clientVecchio());
    auto u = updater(cartella, url("CorvaneClient"), sha256(clientNuovo()));
    // The download file is redirected to /dev/full, where writes fail for lack of space.
    // Unbuffered sends each write straight to the device, so the failure comes from the write
    // itself.
    u->operazioni.apriDownload = [](QFile& file) {
        file.setFileName(QStringLiteral("/dev/full"));
        return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    };
    const TMxEsito esito = u->AggiornaVersione();
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("spazio su disco esaurito"))) << esito.ResError.toStdString();
    // The reason must be the real one, not an unknown error.
    EXPECT_FALSE(esito.ResError.contains(QStringLiteral("sconosciuto"), Qt::CaseInsensitive));
    EXPECT_EQ(cartella.contenuto("CorvaneClient"), clientVecchio());
    EXPECT_FALSE(cartella.esiste("installer"));
}

// The size limit: a generous multiple of the installed client, never under 64 MiB.
TEST_F(VersionUpdaterTest, sizeLimitFollowsTheInstalledClient)
{
    CartellaInstallazione piccola(clientVecchio());
    // The small client gets the 64 MiB floor. A 20 MiB client gets 160 MiB, eight times its size.
    EXPECT_EQ(TVersionUpdater(piccola.path(), m_avanzamento).limiteDownload(), qint64(64) << 20);
    CartellaInstallazione grande(QByteArray(20 << 20, 'x'));
    EXPECT_EQ(TVersionUpdater(grande.path(), m_avanzamento).limiteDownload(), qint64(160) << 20);
    // Settings override the defaults: download_max_mib=300 becomes 300 << 20 bytes, whatever the
    // client's size.
    m_documenti.writeIni(QStringLiteral("[Url]\ndownload_stallo_secondi=7\ndownload_timeout_totale_secondi=99\n"
                                        "download_max_mib=300\n"));
    TVersionUpdater u(piccola.path(), m_avanzamento);
    u.LeggiImpostazioni();
    EXPECT_EQ(u.stallSeconds, 7);
    EXPECT_EQ(u.totalSeconds, 99);
    EXPECT_EQ(u.limiteDownload(), qint64(300) << 20);
}

} // namespace

namespace {

// The programs themselves: the updater started as the client starts it, from
// a copy in the installation folder, and the client answering the probe.
TEST_F(VersionUpdaterTest, programsEndToEnd)
{
    // The built client must answer --version with "1.32" and exit code 0.
    QProcess versione;
    versione.start(QStringLiteral(CORVANE_BINARY_DIR "/src/startup/CorvaneClient"), {QStringLiteral("--version")});
    ASSERT_TRUE(versione.waitForFinished(10000));
    EXPECT_EQ(versione.exitCode(), 0);
    EXPECT_EQ(versione.readAllStandardOutput().trimmed(), QByteArray("1.32"));

    m_documenti.writeIni(QStringLiteral("[Url]\nca_file=%1\nupdate_timeout=2000\n").arg(certificato().cert));
    CartellaInstallazione cartella(clientVecchio());
    const QString updater = cartella.file("CorvaneVersionUpdater");
    // The updater is copied into the installation folder and started from there, while its working
    // folder is set elsewhere.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_BINARY_DIR "/src/updater/CorvaneVersionUpdater"), updater));
    QProcess programma;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the Qt GUI start with no display. CORVANE_DOCUMENTS_DIR points settings and
    // logs at the temporary Documents folder, where the log is read at the end.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_DOCUMENTS_DIR"), m_documenti.path());
    programma.setProcessEnvironment(env);
    // Started from another folder: the updater works in its own.
    programma.setWorkingDirectory(QDir::tempPath());
    // The same three arguments the client passes: address, version and digest.
    programma.start(updater, {url("CorvaneClient"), QStringLiteral("1.33"), sha256(clientNuovo())});
    ASSERT_TRUE(programma.waitForFinished(30000));
    EXPECT_EQ(programma.exitCode(), 0);
    // A successful run exits with 0, restarts the client with 1, leaves the new client in place
    // and removes both tmp and installer.
    EXPECT_EQ(cartella.argomentiRicevuti(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(cartella.contenuto("CorvaneClient"), clientNuovo());
    EXPECT_FALSE(cartella.esiste("tmp"));
    EXPECT_FALSE(cartella.esiste("installer"));
    // The updater's log sits under Corvane/logs in the Documents folder, and its last step is
    // recorded as "Updater terminato".
    const QString log = QString::fromUtf8(leggi(m_documenti.path() + "/Corvane/logs/cv_version_updater.log"));
    EXPECT_TRUE(log.contains("Updater terminato")) << log.toStdString();
}

} // namespace
