/*
 * Reads the development server's command line into TDevServerOptions, checking each value and each
 * combination before anything starts, then blocks SIGINT and SIGTERM, binds the server and runs
 * it. A detached thread receives either signal and calls server.stop. The allocator is tuned
 * first, before any argument is read. Exit code 0 means help, version or a successful run; 2 a bad
 * command line; 1 a failed bind, a failed run or an exception.
 */
#include "devserver/devserver.h"
#include "foundation/commandline.h"
#include "foundation/cvlcostanti.h"

#include <QString>

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

// Declares every option with its placeholder and help text. The ranges named in the help match the
// limits main passes to leggiIntero.
CommandLine rigaServer()
{
    CommandLine riga(QStringLiteral("corvane-devserver [opzioni]"),
                     QStringLiteral("Il server di sviluppo: le azioni remote, il servizio di aggiornamento e i dati demo."));
    riga.addValue({QStringLiteral("host")}, QStringLiteral("H"), QStringLiteral("indirizzo di ascolto (predefinito: 127.0.0.1)"));
    riga.addValue({QStringLiteral("port")}, QStringLiteral("N"), QStringLiteral("porta di ascolto; 0 ne sceglie una libera (predefinita: 8471)"));
    riga.addValue({QStringLiteral("db")}, QStringLiteral("FILE"), QStringLiteral("il database SQLite (predefinito: corvane-devserver.sqlite)"));
    riga.addFlag({QStringLiteral("seed-demo")}, QStringLiteral("carica i dati demo in un database vuoto"));
    riga.addValue({QStringLiteral("demo-user")}, QStringLiteral("NOME"), QStringLiteral("l'utente demo (predefinito: demo)"));
    riga.addValue({QStringLiteral("demo-password")}, QStringLiteral("TESTO"),
                  QStringLiteral("la password dell'utente demo; obbligatoria con --seed-demo e un --host non locale"));
    riga.addValue({QStringLiteral("files")}, QStringLiteral("DIR"), QStringLiteral("la cartella dei file del servizio di aggiornamento"));
    riga.addValue({QStringLiteral("tls-cert")}, QStringLiteral("FILE"), QStringLiteral("il certificato PEM per HTTPS (con --tls-key)"));
    riga.addValue({QStringLiteral("tls-key")}, QStringLiteral("FILE"), QStringLiteral("la chiave PEM per HTTPS (con --tls-cert)"));
    riga.addValue({QStringLiteral("tracking-step")}, QStringLiteral("SECONDI"),
                  QStringLiteral("ogni quanto il corriere simulato fa avanzare le spedizioni (0-86400; 0: solo a richiesta)"));
    riga.addValue({QStringLiteral("threads")}, QStringLiteral("N"), QStringLiteral("thread pronti (1-512, predefiniti 32)"));
    riga.addValue({QStringLiteral("max-threads")}, QStringLiteral("N"), QStringLiteral("thread al massimo (1-4096, predefiniti 1024)"));
    riga.addValue({QStringLiteral("io-timeout")}, QStringLiteral("SECONDI"),
                  QStringLiteral("quanto una connessione può restare muta; una richiesta deve arrivare entro\n"
                                 "questo tempo più 1 s ogni 500 byte (1-3600, predefiniti 10)"));
    riga.addValue({QStringLiteral("ritardo-ms")}, QStringLiteral("MS"),
                  QStringLiteral("attesa prima di ogni azione remota, per provare un client su una linea lenta (0-60000)"));
    riga.addValue({QStringLiteral("public-url")}, QStringLiteral("URL"),
                  QStringLiteral("l'indirizzo annunciato nei link di download (http:// o https://)"));
    riga.addFlag({QStringLiteral("version")}, QStringLiteral("mostra la versione ed esce"));
    return riga;
}

// An integer option within [min, max]; false (after the message) when it is not one.
bool leggiIntero(const CommandLine& riga, const char* nome, int min, int max, int& out, const char* errore)
{
    // An absent option leaves `out` holding whatever it already had and counts as valid.
    if (!riga.isSet(QLatin1String(nome)))
        return true;
    bool ok = false;
    // toInt fails on text that is not an integer or does not fit an int, so that case and the
    // range check print the same message; e.g. --threads 600 fails the 1-512 limit and o.threads
    // is left unchanged.
    const int v = riga.value(QLatin1String(nome)).toInt(&ok);
    if (!ok || v < min || v > max) {
        std::fprintf(stderr, "%s\n", errore);
        return false;
    }
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // A list of 20,000 orders builds and frees about 100 MB of rows at every
    // call: kept by the allocator, the next call does not fault it all in
    // again. Per-thread arenas would unmap their extra heaps at every free
    // whatever the threshold, so every worker allocates from the main one
    // (small blocks still come from each thread's own cache).
    mallopt(M_ARENA_MAX, 1);
    // 128 << 20 is 128 MiB: free memory at the top of the heap is kept up to that size before it
    // is handed back to the system.
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // Blocks under 32 MiB (32 << 20) come from the heap rather than from a mapping of their own,
    // so freed row memory stays ready for the next call.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Arguments are decoded with the local 8-bit encoding before CommandLine parses them.
    QStringList argomenti;
    for (int i = 1; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    CommandLine riga = rigaServer();
    // Help and parse errors are settled before any option is read; an error exits with code 2 and
    // shows the usage line.
    switch (riga.parse(argomenti)) {
    case CommandLine::Result::Help:
        std::fputs(riga.helpText().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Result::Error:
        std::fprintf(stderr, "%s\n%s\n(--help per l'elenco delle opzioni)\n", riga.errorText().toUtf8().constData(),
                     riga.usageLine().toUtf8().constData());
        return 2;
    case CommandLine::Result::Ok:
        break;
    }
    // --version is checked before the positional and combination checks below, so it is printed
    // even when those would fail.
    if (riga.isSet(QStringLiteral("version"))) {
        std::printf("corvane-devserver %s\n", CvlCostanti::GetVersioneClient().toUtf8().constData());
        return 0;
    }
    if (!riga.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Errore: argomento inatteso %s\n", riga.positionalArguments().first().toUtf8().constData());
        return 2;
    }
    TDevServerOptions o;
    // Copies a text option only when it was given; otherwise the field keeps what
    // TDevServerOptions already holds.
    auto testo = [&](const char* nome, QString& campo) {
        if (riga.isSet(QLatin1String(nome)))
            campo = riga.value(QLatin1String(nome));
    };
    if (riga.isSet(QStringLiteral("host")))
        o.host = riga.value(QStringLiteral("host")).toStdString();
    testo("db", o.dbFile);
    testo("demo-user", o.demoUser);
    testo("demo-password", o.demoPassword);
    testo("files", o.filesDir);
    testo("tls-cert", o.tlsCert);
    testo("tls-key", o.tlsKey);
    o.seedDemo = riga.isSet(QStringLiteral("seed-demo"));
    // Whether the option was given, not the field's content, decides the non-loopback check below.
    const bool passwordDemoIndicata = riga.isSet(QStringLiteral("demo-password"));
    // The || chain stops at the first invalid option, so only one message is printed and the
    // options after it are not examined.
    if (!leggiIntero(riga, "port", 0, 65535, o.port, "Porta non valida")
        || !leggiIntero(riga, "tracking-step", 0, 86400, o.trackingStepSeconds, "Intervallo del corriere simulato non valido")
        || !leggiIntero(riga, "threads", 1, 512, o.threads, "Numero di thread non valido")
        || !leggiIntero(riga, "max-threads", 1, 4096, o.maxThreads, "Numero massimo di thread non valido")
        || !leggiIntero(riga, "io-timeout", 1, 3600, o.ioTimeoutSeconds, "Time-out di rete non valido")
        || !leggiIntero(riga, "ritardo-ms", 0, 60000, o.ritardoMs, "Ritardo non valido"))
        return 2;
    if (riga.isSet(QStringLiteral("public-url"))) {
        o.publicUrl = riga.value(QStringLiteral("public-url")).toStdString();
        if (o.publicUrl.rfind("http://", 0) != 0 && o.publicUrl.rfind("https://", 0) != 0) {
            std::fputs("--public-url deve iniziare con http:// o https://\n", stderr);
            return 2;
        }
    }
    // TLS needs both files or neither; exactly one of them is an error.
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty()) {
        std::fputs("--tls-cert e --tls-key vanno indicati insieme\n", stderr);
        return 2;
    }
    // The well-known demo password is only for a server nobody else can reach.
    if (o.seedDemo && !passwordDemoIndicata && !TDevServer::isLoopback(o.host)) {
        std::fputs("Con --host non locale e --seed-demo indicare anche --demo-password\n", stderr);
        return 2;
    }
    // Also catches a --demo-user or --demo-password given explicitly as empty text.
    if (o.demoUser.isEmpty() || o.demoPassword.isEmpty()) {
        std::fputs("Utente e password demo non possono essere vuoti\n", stderr);
        return 2;
    }

    // Signals are taken by one thread with sigwait; every other thread inherits the mask.
    sigset_t segnali;
    sigemptyset(&segnali);
    sigaddset(&segnali, SIGINT);
    sigaddset(&segnali, SIGTERM);
    // The mask must be set before TDevServer is built, since threads it starts inherit the mask
    // only at creation; a thread created earlier could receive SIGINT itself.
    pthread_sigmask(SIG_BLOCK, &segnali, nullptr);
    // Writing to a peer that has closed its socket then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        TDevServer server(o);
        // bind returns the port actually opened, which differs from o.port when 0 asked for a free
        // one; a negative value means failure.
        const int port = server.bind();
        if (port < 0) {
            std::fprintf(stderr, "Impossibile aprire %s:%d\n", o.host.c_str(), o.port);
            return 1;
        }
        // The watcher is the only thread that takes the blocked signals; it calls server.stop and
        // is detached, so main never joins it.
        std::thread guardiano([&] {
            int sig = 0;
            sigwait(&segnali, &sig);
            std::fprintf(stderr, "Arresto del server (segnale %d)\n", sig);
            server.stop();
        });
        guardiano.detach();
        // The port printed is the one bind returned, so --port 0 shows the port actually chosen.
        std::cout << "Corvane dev server in ascolto su " << server.scheme().toStdString() << "://" << o.host << ":"
                  << port << std::endl;
        if (o.seedDemo)
            std::cout << "Credenziali demo: utente " << o.demoUser.toStdString() << " password "
                      << o.demoPassword.toStdString() << std::endl;
        // The result of run alone selects exit code 0 or 1.
        const bool ok = server.run();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Errore: %s\n", e.what());
        return 1;
    }
}
