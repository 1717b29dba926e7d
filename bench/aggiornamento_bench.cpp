// What the version check adds to a start: one GET of getversion.php over a
// fresh TLS connection to the development server on loopback, answer read and
// compared; and the same check when nothing listens on the update port.

#include "foundation/cvllogger.h"
#include "session/aggiornamentoversione.h"
#include "support/aggiornamenti.h"
#include "support/devserver.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Ambiente {
    aggiornamenti::ServizioAggiornamenti servizio;
    std::unique_ptr<DevServerProcess> server;
    TImpostazioniAggiornamento impostazioni;
    Ambiente()
    {
        if (!servizio.certificato.ok)
            return;
        servizio.area.versione(QJsonObject{{"latestMajorVersion", 1}, {"latestMinorVersion", 32}});
        server = std::make_unique<DevServerProcess>(servizio.argomentiServer());
        impostazioni.urlServizio = QString::fromStdString(server->baseUrl());
        impostazioni.caFile = servizio.certificato.cert;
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
    TImpostazioniAggiornamento impostazioni;
    impostazioni.urlServizio = QStringLiteral("https://127.0.0.1:%1").arg(aggiornamenti::portaChiusa());
    impostazioni.connectTimeoutMs = 2000;
    for (auto _ : state)
        benchmark::DoNotOptimize(AggiornamentoVersione::RichiediNuovaVersione(impostazioni, QStringLiteral("PC")));
}
BENCHMARK(BM_VersionCheckServerDown)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
