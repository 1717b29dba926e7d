// What the version check adds to a start: one GET of getversion.php over a
// fresh TLS connection to the development server on loopback, answer read and
// compared; and the same check when nothing listens on the update port.

#include "foundation/cvllogger.h"
#include "session/aggiornamentoversione.h"
#include "support/aggiornamenti.h"
#include "support/devserver.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

struct Ambiente {
    aggiornamenti::CertificatoTls cert;
    aggiornamenti::AreaFile area;
    std::unique_ptr<DevServerProcess> server;
    TImpostazioniAggiornamento impostazioni;
    Ambiente()
    {
        if (!cert.ok)
            return;
        area.versione(QJsonObject{{"latestMajorVersion", 1}, {"latestMinorVersion", 32}});
        server = std::make_unique<DevServerProcess>(std::vector<std::string>{
            "--files", area.path().toStdString(), "--tls-cert", cert.cert.toStdString(), "--tls-key",
            cert.key.toStdString()});
        impostazioni.urlServizio = QString::fromStdString(server->baseUrl());
        impostazioni.caFile = cert.cert;
        impostazioni.connectTimeoutMs = 2000;
        // The log is written as in the client.
        CvlLogger::LogStart(QString(), QStringLiteral("/tmp/corvane-bench-aggiornamento.log"), QString());
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void BM_VersionCheck(benchmark::State& state)
{
    Ambiente& a = ambiente();
    if (!a.server) {
        state.SkipWithError("openssl non disponibile");
        return;
    }
    for (auto _ : state) {
        const auto info = AggiornamentoVersione::RichiediNuovaVersione(a.impostazioni, QStringLiteral("PC UFFICIO"));
        benchmark::DoNotOptimize(info.has_value());
    }
}
BENCHMARK(BM_VersionCheck)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VersionCheckServerDown(benchmark::State& state)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &n);
    close(fd);
    TImpostazioniAggiornamento impostazioni;
    impostazioni.urlServizio = QStringLiteral("https://127.0.0.1:%1").arg(ntohs(addr.sin_port));
    impostazioni.connectTimeoutMs = 2000;
    for (auto _ : state)
        benchmark::DoNotOptimize(AggiornamentoVersione::RichiediNuovaVersione(impostazioni, QStringLiteral("PC")));
}
BENCHMARK(BM_VersionCheckServerDown)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
