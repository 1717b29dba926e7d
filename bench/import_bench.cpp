// What the operator waits for when orders come in:
// - a 10,000-line customer CSV parsed into orders and shortened to the
//   database lengths (read from disk each time);
// - the import grid with 10,000 rows: model reset, column widths and the
//   first paint;
// - the FTP feed: 100 files of 50 KB downloaded from vsftpd on loopback,
//   archived, parsed and inserted on the dev server (a fresh connection).
// - memory: a generated customer file of about 105 MB (360,000 orders) read as
//   the feed reads it, as a stream, each batch of orders built and freed; the
//   counter peak_rss_growth_MB is the growth of the peak resident set over the
//   run (run this case alone: --benchmark_filter=BM_CsvClienteGrandeMemoria).
// Run with QT_QPA_PLATFORM=offscreen; the FTP case needs root (vsftpd chroot).

#include "foundation/winansi.h"
#include "import/cvlserviceftporvalis.h"
#include "import/tracciatoordiniorvalis.h"
#include "session/ftpmode.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "support/devserver.h"
#include "support/ftpserver.h"
#include "ui/importaordiniform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Builds the customer CSV in memory: one header row, then `righe` order rows, each ending in CRLF.
// Order numbers run from `primo`, so calls with different `primo` never repeat a number. The
// street number cycles through 0 to 299. Example: csvOrvalis(2, 5000) gives rows ORV-5000 and
// ORV-5001.
QByteArray csvOrvalis(int righe, int primo = 0)
{
    QString testo = QStringLiteral(
        "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
        "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
        "DeliveryPhoneMobile;CustomerEmail;Message");
    // The header goes through the same WinAnsi::daTesto conversion as the rows, so the whole file
    // has one encoding, including accented text such as Forlì.
    QByteArray bytes = WinAnsi::daTesto(testo) + "\r\n";
    for (int i = 0; i < righe; ++i)
        bytes += WinAnsi::daTesto(QStringLiteral("ORV-%1;2026-12-11 09:41:27;;\"Maria Grazia\";\"Dell'Acqua Sanseverino\";"
                                "\"Via Giovanni Battista Pergolesi %2\";\"Scala C, interno 14\";47121;Forlì;"
                                "\"Forlì-Cesena\";Italy;0543 123456;+39 347 1234567;"
                                "maria.dellacqua@esempio-posta.it;\"Payment accepted. Consegnare dopo le 14, "
                                "citofonare al secondo piano, chiedere di Giuseppe\"")
                                     .arg(primo + i)
                                     .arg(i % 300))
            + "\r\n";
    return bytes;
}

void BM_CsvCliente10000Righe(benchmark::State& state)
{
    // The file is written once, before the timed loop, so each iteration times only the parse and
    // the truncation of a file already on disk.
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("ordini.csv"));
    QFile f(nome);
    f.open(QIODevice::WriteOnly);
    f.write(csvOrvalis(10000));
    f.close();
    for (auto _ : state) {
        // The list is declared inside the loop, so each iteration starts empty and frees its
        // 10,000 orders within the timed region.
        CvBeanList<TBeanSpedizione> ordini;
        const TMxEsito esito = TTracciatoOrdiniOrvalis().ParseFileCsvOrdiniOrvalis(nome, ordini);
        // Truncation runs before the result check, so it is timed on every iteration, including
        // one that then fails.
        for (auto& o : ordini)
            troncaCampiDatabase(*o);
        // Success needs both an ok result and exactly 10,000 orders (the header row yields none);
        // the first failure stops the loop.
        if (!esito.isOk || ordini.size() != 10000) {
            state.SkipWithError("lettura non riuscita");
            break;
        }
    }
}
BENCHMARK(BM_CsvCliente10000Righe)->Unit(benchmark::kMillisecond);

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
qint64 statoMemoriaKb(const char* voce)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Reads the whole status file and returns the first line that starts with `voce`; -1 means the
    // file could not be opened or the key is absent.
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith(voce))
            return riga.mid(qsizetype(qstrlen(voce)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void BM_CsvClienteGrandeMemoria(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("grande.csv"));
    {
        // The QFile lives in the inner block, so it is closed and flushed before its size is read
        // below.
        QFile f(nome);
        f.open(QIODevice::WriteOnly);
        // 360 blocks of 1,000 rows make 360,000 orders. Starting each block at blocco * 1000 keeps
        // order numbers unique, from 0 to 359,999.
        for (int blocco = 0; blocco < 360; ++blocco) {
            QByteArray pezzo = csvOrvalis(1000, blocco * 1000);
            // indexOf('\n') + 1 removes the header through its CRLF.
            if (blocco > 0)
                pezzo.remove(0, pezzo.indexOf('\n') + 1); // one header only
            f.write(pezzo);
        }
    }
    const qint64 byte = QFileInfo(nome).size();
    qint64 crescita = 0;
    qint64 ordini = 0;
    for (auto _ : state) {
        // The peak is measured from here: /proc/self/clear_refs "5" resets it.
        QFile azzera(QStringLiteral("/proc/self/clear_refs"));
        // If clear_refs cannot be opened, VmHWM keeps any earlier peak, such as the one from
        // generating the file above.
        if (azzera.open(QIODevice::WriteOnly))
            azzera.write("5");
        azzera.close();
        // The baseline is taken after the reset, so growth is measured against the resident set at
        // the start of reading.
        const qint64 prima = statoMemoriaKb("VmRSS:");
        TLettoreOrdiniOrvalis lettore(nome);
        const TTracciatoOrdiniOrvalis tracciato;
        CvBeanList<TBeanSpedizione> lotto;
        // One row object is reused for every line; each order copies what it needs into its own
        // bean.
        TTrRigaOrdiniOrvalis riga;
        RigaNonLetta errore;
        ordini = 0;
        for (;;) {
            // Three outcomes: Fine ends the pass, NonLetta aborts the whole case without setting
            // counters, and anything else is a row turned into an order.
            const auto esito = lettore.prossima(riga, errore);
            if (esito == TLettoreOrdiniOrvalis::Esito::Fine)
                break;
            if (esito == TLettoreOrdiniOrvalis::Esito::NonLetta) {
                state.SkipWithError("riga non letta");
                return;
            }
            auto o = std::make_unique<TBeanSpedizione>();
            tracciato.riempi(riga, *o);
            troncaCampiDatabase(*o);
            lotto.push_back(std::move(o));
            ++ordini;
            // Clearing the batch at kOrdiniPerLotto caps the number of live orders, so peak memory
            // follows the batch size and not the 360,000 orders in the file.
            if (lotto.size() >= CvlServiceFtpOrvalis::kOrdiniPerLotto)
                lotto.clear();
        }
        // Frees the last, partial batch before the peak is read.
        lotto.clear();
        crescita = std::max(crescita, statoMemoriaKb("VmHWM:") - prima);
    }
    // The file size uses decimal megabytes (1e6 bytes), unlike the binary divisor used for memory.
    state.counters["file_MB"] = double(byte) / 1e6;
    state.counters["orders"] = double(ordini);
    state.counters["peak_rss_growth_MB"] = double(crescita) / 1024.0;
}
BENCHMARK(BM_CsvClienteGrandeMemoria)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GrigliaImportazione10000Righe(benchmark::State& state)
{
    CvBeanList<TBeanSpedizione> modello;
    // Parsed once from bytes in memory; each iteration builds its rows from copies of these
    // orders.
    TTracciatoOrdiniOrvalis().ParseBytesCsvOrdiniOrvalis(csvOrvalis(10000), modello);
    for (auto _ : state) {
        // Form creation, copying and show are untimed, so the timing starts with a visible, empty
        // grid.
        state.PauseTiming();
        auto form = std::make_unique<TImportaOrdiniForm>();
        for (const auto& o : modello) {
            auto copia = std::make_unique<TBeanSpedizione>();
            copia->cvDbBeanSpedizione.setCvDbdest_nome(o->cvDbBeanSpedizione.cvDbdest_nome);
            copia->cvDbBeanSpedizione.setCvDbdest_indirizzo1(o->cvDbBeanSpedizione.cvDbdest_indirizzo1);
            copia->cvDbBeanSpedizione.setCvDbdest_indirizzo2(o->cvDbBeanSpedizione.cvDbdest_indirizzo2);
            // The note is joined to itself, doubling its length before the timed truncation.
            copia->cvDbBeanSpedizione.setCvDbdest_note(o->cvDbBeanSpedizione.cvDbdest_note + o->cvDbBeanSpedizione.cvDbdest_note);
            copia->cvDbBeanSpedizione.setCvDbdest_citta(o->cvDbBeanSpedizione.cvDbdest_citta);
            form->importazione.listBeanSpedizione.push_back(std::move(copia));
        }
        form->show();
        // Pending show and layout events are handled before timing resumes, so they do not leak
        // into the measurement.
        QApplication::processEvents();
        state.ResumeTiming();
        form->importazione.TroncaCampiTroppoLunghi();
        form->modello->aggiorna();
        form->InitLarghezzaColonne();
        form->AggiornaStatoButtons();
        // repaint() paints the viewport immediately, so the first paint falls inside the timed
        // span.
        form->GridOrdini->viewport()->repaint();
        state.PauseTiming();
        // The form is destroyed with timing paused.
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrigliaImportazione10000Righe)->Unit(benchmark::kMillisecond);

void BM_FeedFtp100File50KB(benchmark::State& state)
{
    // available() returns an empty string when the FTP server can run; otherwise the text is the
    // skip reason.
    if (const std::string perche = FtpServerProcess::available(); !perche.empty()) {
        state.SkipWithError(perche.c_str());
        return;
    }
    // Static, so the dev server process outlives this call and is shared by later runs of the
    // case.
    static DevServerProcess server;
    QTemporaryDir documenti;
    qputenv("CORVANE_DOCUMENTS_DIR", documenti.path().toUtf8());
    QDir().mkpath(documenti.filePath(QStringLiteral("Corvane/config")));
    {
        QFile ini(documenti.filePath(QStringLiteral("Corvane/config/corvane.ini")));
        ini.open(QIODevice::WriteOnly);
        // The config file points the client at the dev server's URL.
        ini.write("[Url]\r\nserver=" + QByteArray::fromStdString(server.baseUrl()) + "\r\n");
    }
    // Static, so the notifier handed to the session stays valid after this function returns.
    static LogNotifier notifier;
    PreparaSessioneNonAutenticata(notifier);
    if (!Login(FormToBeanAutenticazione(QStringLiteral("demo"), QStringLiteral("demo2026"))).isOk) {
        state.SkipWithError("accesso al dev server non riuscito");
        return;
    }
    InizializzaSessioneAutenticata(QStringLiteral("ORVALIS"));
    ftpMode() = FtpMode{};
    FtpServerProcess ftp;
    ftp.cartella("ordini/archive");
    // The session's FTP entry for ORVALIS is edited in place to point at the local server; its
    // path matches the ordini folder written below.
    TCvDbBeanftp_list* posizione = SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1);
    posizione->setCvDbhost(QStringLiteral("127.0.0.1"));
    posizione->setCvDbport(QString::number(ftp.port()));
    posizione->setCvDbusername(QString::fromLatin1(FtpServerProcess::kUtente));
    posizione->setCvDbpassword(QString::fromLatin1(FtpServerProcess::kPassword));
    posizione->setCvDbpath(QStringLiteral("/ordini"));
    int giro = 0;
    double download = 0;
    double importazione = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) {
            // 130 rows per file. The first order number (giro * 100 + i) * 1000 keeps numbers
            // distinct across files and rounds: round 1, file 5 starts at 105000.
            QByteArray file = csvOrvalis(130, (giro * 100 + i) * 1000);
            // Pads with spaces to 51,200 bytes; std::max keeps the pad count from going negative.
            file.append(QByteArray(std::max<qsizetype>(0, 50 * 1024 - file.size()), ' '));
            ftp.scriviFile("ordini/ordini_" + std::to_string(i) + ".csv", file.toStdString());
        }
        ++giro;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        TMxEsito esito = CvlServiceFtpOrvalis::ScaricaFileOrdiniDaFtp();
        // restart() returns the download time and restarts the clock for the import step.
        download += double(t.restart());
        if (esito.isOk)
            esito = CvlServiceFtpOrvalis::ImportaFileOrdiniScaricati();
        importazione += double(t.elapsed());
        if (!esito.isOk) {
            state.SkipWithError(esito.ResError.toStdString().c_str());
            break;
        }
    }
    // Milliseconds per run of each step.
    state.counters["download_ms"] = download / double(std::max(giro, 1));
    state.counters["import_ms"] = importazione / double(std::max(giro, 1));
    // The manager and session are released so no session state outlives the case.
    SetManager(nullptr);
    SetSessionLib(nullptr);
}
BENCHMARK(BM_FeedFtp100File50KB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Forces offscreen only when the variable is unset or empty, keeping a caller's choice. It
    // must be set before QApplication picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Reads the benchmark flags, such as --benchmark_filter, after QApplication has consumed its
    // own.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
