// Concurrent list calls against a real dev server over loopback: each call
// opens its own connection, as the client does, and returns 100 orders.
// Run: build-dev/bench/bench_devserver (items_per_second = requests per second).

#include "protocol/actions.h"
#include "support/devserver.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

// Set once by prepara before RunSpecifiedBenchmarks starts any thread, so the 200 benchmark
// threads only read it; main deletes it after Shutdown.
DevServerProcess* g_server = nullptr;
// Serialised list request, built once in prepara so the timed loop pays only for the connection,
// the server's work and decoding; every thread sends the same bytes.
std::string g_body;
// Failed answers over all threads, atomic because 200 threads increment it; its post-increment
// lets only the first failing thread print.
std::atomic<int> g_errori{0};

TBeanAutenticazione credenziali()
{
    TBeanAutenticazione a;
    a.username = QStringLiteral("demo");
    // The password field carries the MD5 hex of the clear password, not the password itself.
    a.password = md5Hex(QStringLiteral("demo2026"));
    return a;
}

// Starts the server once and gives customer 1 a hundred orders to list.
void prepara()
{
    // Makes a second call a no-op, so the hundred orders are inserted only once.
    if (g_server)
        return;
    g_server = new DevServerProcess();
    CvBeanList<TBeanSpedizione> ordini;
    for (int i = 0; i < 100; ++i) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_cliente(1);
        // References run CARICO-000 to CARICO-099 (i=7 gives CARICO-007), all matched by the
        // CARICO-% filter below.
        s.setCvDbrif_cliente(QStringLiteral("CARICO-%1").arg(i, 3, 10, QLatin1Char('0')));
        s.setCvDbdest_nome(QStringLiteral("Destinatario %1").arg(i));
        s.setCvDbdest_indirizzo1(QStringLiteral("Via Roma %1").arg(i));
        s.setCvDbdest_cap(QStringLiteral("20121"));
        s.setCvDbdest_citta(QStringLiteral("Milano"));
        s.setCvDbdest_provincia(QStringLiteral("MI"));
        s.setCvDbn_colli(2);
        ordini.push_back(std::move(o));
    }
    TActionInsertSpedizioniRequest ins;
    ins.beanAutenticazione = credenziali();
    ins.listBeanSpedizione.lend(ordini);
    httplib::Client c(g_server->baseUrl());
    // The insert's answer is not checked here; if it fails, every list call later returns fewer
    // than 100 orders and is counted in g_errori.
    c.Post("/insertspedizioni", ins.serializza(TCodifica::Binary_Zlib_Base64).toStdString(), "application/json");
    ins.listBeanSpedizione.reclaim();

    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente(1);
    f.setCvDbrif_cliente__like(QStringLiteral("CARICO-%"));
    f.setCondizioneAggiuntiva(QStringLiteral("s.id_spedizione_stato <> 4 AND s.id_spedizione_stato <> 5"));
    TActionListSpedizioniRequest req;
    req.beanAutenticazione = credenziali();
    req.cvDbBeanFiltrospedizione.lend(f);
    g_body = req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    req.cvDbBeanFiltrospedizione.reclaim();
}

void BM_ListSpedizioniConcorrenti(benchmark::State& state)
{
    const std::string url = g_server->baseUrl();
    for (auto _ : state) {
        httplib::Client c(url);
        c.set_read_timeout(60, 0);
        auto res = c.Post("/listspedizioni", g_body, "application/json");
        TActionListSpedizioniResponse resp;
        // A call counts only if it returns status 200, decodes, has error code 0 and holds exactly
        // the 100 inserted orders.
        if (!res || res->status != 200 || !resp.deserializza(QString::fromStdString(res->body)).isOk
            || resp.beanMeta.codErrore != 0 || resp.listBeanSpedizione->size() != 100) {
            if (g_errori++ == 0)
                std::fprintf(stderr, "prima risposta errata: %s\n",
                             res ? (std::to_string(res->status) + " codice " + std::to_string(resp.beanMeta.codErrore) + " "
                                    + resp.beanMeta.infoErrore.toStdString() + " ordini "
                                    + std::to_string(resp.listBeanSpedizione->size()))
                                       .c_str()
                                 : httplib::to_string(res.error()).c_str());
        }
    }
    // One request per iteration, so items_per_second is requests per second.
    state.SetItemsProcessed(state.iterations());
    // Only thread 0 sets the counter and the skip, so they appear once per run.
    if (state.thread_index() == 0) {
        state.counters["errori"] = g_errori.load();
        if (g_errori > 0)
            state.SkipWithError("risposte con errore");
    }
}

} // namespace

// 200 threads with 3 iterations each make 600 requests per run.
BENCHMARK(BM_ListSpedizioniConcorrenti)->Threads(200)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The server starts before any benchmark thread exists.
    prepara();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_server;
    return 0;
}
