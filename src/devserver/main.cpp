#include "devserver/devserver.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

void uso()
{
    std::fputs("Uso: corvane-devserver [--host H] [--port N] [--db FILE] [--seed-demo]\n"
               "                       [--demo-user NOME] [--demo-password TESTO] [--files DIR]\n"
               "                       [--tls-cert FILE --tls-key FILE] [--tracking-step SECONDI] [--threads N]\n"
               "                       [--max-threads N] [--io-timeout SECONDI] [--public-url URL]\n",
               stderr);
}

bool leggiIntero(const char* text, int min, int max, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < min || v > max)
        return false;
    out = int(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TDevServerOptions o;
    bool passwordDemoIndicata = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto valore = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "Manca il valore di %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host")
            o.host = valore();
        else if (a == "--port") {
            if (!leggiIntero(valore(), 0, 65535, o.port)) {
                std::fputs("Porta non valida\n", stderr);
                return 2;
            }
        } else if (a == "--db")
            o.dbFile = QString::fromLocal8Bit(valore());
        else if (a == "--seed-demo")
            o.seedDemo = true;
        else if (a == "--demo-user")
            o.demoUser = QString::fromLocal8Bit(valore());
        else if (a == "--demo-password") {
            o.demoPassword = QString::fromLocal8Bit(valore());
            passwordDemoIndicata = true;
        }
        else if (a == "--files")
            o.filesDir = QString::fromLocal8Bit(valore());
        else if (a == "--tls-cert")
            o.tlsCert = QString::fromLocal8Bit(valore());
        else if (a == "--tls-key")
            o.tlsKey = QString::fromLocal8Bit(valore());
        else if (a == "--tracking-step") {
            if (!leggiIntero(valore(), 0, 86400, o.trackingStepSeconds)) {
                std::fputs("Intervallo del corriere simulato non valido\n", stderr);
                return 2;
            }
        } else if (a == "--threads") {
            if (!leggiIntero(valore(), 1, 512, o.threads)) {
                std::fputs("Numero di thread non valido\n", stderr);
                return 2;
            }
        } else if (a == "--max-threads") {
            if (!leggiIntero(valore(), 1, 4096, o.maxThreads)) {
                std::fputs("Numero massimo di thread non valido\n", stderr);
                return 2;
            }
        } else if (a == "--io-timeout") {
            if (!leggiIntero(valore(), 1, 3600, o.ioTimeoutSeconds)) {
                std::fputs("Time-out di rete non valido\n", stderr);
                return 2;
            }
        } else if (a == "--public-url") {
            o.publicUrl = valore();
            if (o.publicUrl.rfind("http://", 0) != 0 && o.publicUrl.rfind("https://", 0) != 0) {
                std::fputs("--public-url deve iniziare con http:// o https://\n", stderr);
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            uso();
            return 0;
        } else {
            std::fprintf(stderr, "Opzione sconosciuta: %s\n", a.c_str());
            uso();
            return 2;
        }
    }
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty()) {
        std::fputs("--tls-cert e --tls-key vanno indicati insieme\n", stderr);
        return 2;
    }
    // The well-known demo password is only for a server nobody else can reach.
    if (o.seedDemo && !passwordDemoIndicata && !TDevServer::isLoopback(o.host)) {
        std::fputs("Con --host non locale e --seed-demo indicare anche --demo-password\n", stderr);
        return 2;
    }
    if (o.demoUser.isEmpty() || o.demoPassword.isEmpty()) {
        std::fputs("Utente e password demo non possono essere vuoti\n", stderr);
        return 2;
    }

    // Signals are taken by one thread with sigwait; every other thread inherits the mask.
    sigset_t segnali;
    sigemptyset(&segnali);
    sigaddset(&segnali, SIGINT);
    sigaddset(&segnali, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &segnali, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        TDevServer server(o);
        const int port = server.bind();
        if (port < 0) {
            std::fprintf(stderr, "Impossibile aprire %s:%d\n", o.host.c_str(), o.port);
            return 1;
        }
        std::thread guardiano([&] {
            int sig = 0;
            sigwait(&segnali, &sig);
            std::fprintf(stderr, "Arresto del server (segnale %d)\n", sig);
            server.stop();
        });
        guardiano.detach();
        std::cout << "Corvane dev server in ascolto su " << server.scheme().toStdString() << "://" << o.host << ":"
                  << port << std::endl;
        if (o.seedDemo)
            std::cout << "Credenziali demo: utente " << o.demoUser.toStdString() << " password "
                      << o.demoPassword.toStdString() << std::endl;
        const bool ok = server.run();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Errore: %s\n", e.what());
        return 1;
    }
}
