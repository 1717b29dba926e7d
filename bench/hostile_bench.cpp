// What hostile callers cost, measured as a user would wait for it.
//   BM_BombaClient: the client receives a 1 GiB compression bomb as an answer
//     (about 1 MiB on the wire); time per call, peak_mb = growth of this
//     process's peak memory.
//   BM_BombaServer/0|1: the dev server receives the same bomb without and with
//     valid credentials; time per call, picco_server_mb = the server's peak
//     resident memory, base_server_mb = its resident memory before.
//   BM_LentiELegittimi: 200 connections trickle their request a byte every 2 s
//     while 50 threads make ordinary calls, each on a fresh connection;
//     p99_ms and max_ms over all calls, errori must be 0.
// Run: build/bench/bench_ostile

#include "support/chiamateostili.h"
#include "foundation/zlibbase64.h"
#include "protocol/actionclients.h"
#include "session/sessionlib.h"
#include "support/devserver.h"
#include "support/hostileserver.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

DevServerProcess* g_server = nullptr;

TBeanAutenticazione credenziali(const QString& user = QStringLiteral("demo"))
{
    TBeanAutenticazione a;
    a.username = user;
    a.password = md5Hex(QStringLiteral("demo2026"));
    return a;
}

void BM_BombaClient(benchmark::State& state)
{
    HostileServer server(HostileServer::Modo::Corpo, std::chrono::seconds(1),
                         "3_" + base64EncodeLines(bombaZlib(qint64(1) << 30)));
    auto s = std::make_unique<TSessionLib>();
    s->CvUrl = QString::fromStdString(server.baseUrl());
    s->BeanAutenticazione = credenziali();
    SetSessionLib(std::move(s));
    rusage prima{};
    getrusage(RUSAGE_SELF, &prima);
    int rifiutate = 0;
    for (auto _ : state) {
        TActionListParametriResponse resp;
        if (!TActionListParametriClient().eseguiChiamata(resp).isOk)
            ++rifiutate;
    }
    rusage dopo{};
    getrusage(RUSAGE_SELF, &dopo);
    SetSessionLib(nullptr);
    state.counters["peak_mb"] = double(dopo.ru_maxrss - prima.ru_maxrss) / 1024.0;
    state.counters["rifiutate"] = rifiutate;
    if (rifiutate != int(state.iterations()))
        state.SkipWithError("una bomba è stata accettata");
}

void BM_BombaServer(benchmark::State& state)
{
    const bool autenticato = state.range(0) == 1;
    const std::string corpo =
        "3_"
        + base64EncodeLines(bombaZlib(qint64(1) << 30, streamCredenziali(credenziali(autenticato ? QStringLiteral("demo")
                                                                                                 : QStringLiteral("nessuno")))))
              .toStdString();
    if (autenticato) {
        // An ordinary call first: it clears the failures of the run without
        // credentials (which would hold back this peer's next call) and
        // checks the password once, as a caller's earlier calls would have.
        TActionListServiziSupplementoRequest req;
        req.beanAutenticazione = credenziali();
        httplib::Client(g_server->baseUrl()).Post("/listservizisupplemento",
                                                  req.serializza(TCodifica::Binary_Zlib_Base64).toStdString(),
                                                  "application/json");
    }
    const double base = mbDaStatus(g_server->pid(), "VmRSS:");
    int codiceAtteso = autenticato ? 1 : 4;
    int errori = 0;
    for (auto _ : state) {
        httplib::Client c(g_server->baseUrl());
        c.set_read_timeout(60, 0);
        auto res = c.Post("/listspedizioni", corpo, "application/json");
        TActionListSpedizioniResponse resp;
        if (!res || !resp.deserializza(QString::fromStdString(res->body)).isOk || resp.beanMeta.codErrore != codiceAtteso)
            ++errori;
    }
    state.counters["base_server_mb"] = base;
    state.counters["picco_server_mb"] = mbDaStatus(g_server->pid(), "VmHWM:");
    state.counters["errori"] = errori;
}

// Sockets that send their request one byte every two seconds, for ever.
class Lenti {
public:
    explicit Lenti(int n)
    {
        for (int i = 0; i < n; ++i) {
            if (const int fd = connettiLoopback(g_server->port()); fd >= 0)
                m_fd.push_back(fd);
        }
        m_thread = std::thread([this] {
            static const std::string richiesta = "POST /listspedizioni HTTP/1.1\r\nHost: x\r\nX-Lento: ";
            size_t pos = 0;
            while (!m_stop) {
                for (int fd : m_fd)
                    send(fd, &richiesta[std::min(pos, richiesta.size() - 1)], 1, MSG_NOSIGNAL);
                ++pos;
                for (int i = 0; i < 20 && !m_stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~Lenti()
    {
        m_stop = true;
        m_thread.join();
        for (int fd : m_fd)
            close(fd);
    }
    size_t aperti() const { return m_fd.size(); }

private:
    std::vector<int> m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::mutex g_mutex;
std::vector<double> g_latenze;
std::atomic<int> g_errori{0};
std::unique_ptr<Lenti> g_lenti;
std::string g_corpoLegittimo;

void BM_LentiELegittimi(benchmark::State& state)
{
    if (state.thread_index() == 0) {
        g_latenze.clear();
        g_errori = 0;
    }
    std::vector<double> mie;
    for (auto _ : state) {
        const auto inizio = Clock::now();
        httplib::Client c(g_server->baseUrl());
        c.set_read_timeout(30, 0);
        auto res = c.Post("/listservizisupplemento", g_corpoLegittimo, "application/json");
        TActionListServiziSupplementoResponse resp;
        if (!res || !resp.deserializza(QString::fromStdString(res->body)).isOk || resp.beanMeta.codErrore != 0)
            ++g_errori;
        mie.push_back(std::chrono::duration<double, std::milli>(Clock::now() - inizio).count());
    }
    {
        std::lock_guard lock(g_mutex);
        g_latenze.insert(g_latenze.end(), mie.begin(), mie.end());
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // Thread 0 reports after its own loop; the others may still be adding:
        // the figures are completed in main after the run.
        state.counters["lenti"] = double(g_lenti ? g_lenti->aperti() : 0);
    }
}

} // namespace

BENCHMARK(BM_BombaClient)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BombaServer)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LentiELegittimi)->Threads(50)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_server = new DevServerProcess();
    TActionListServiziSupplementoRequest req;
    req.beanAutenticazione = credenziali();
    g_corpoLegittimo = req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    g_lenti = std::make_unique<Lenti>(200);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    benchmark::RunSpecifiedBenchmarks();
    if (!g_latenze.empty()) {
        std::sort(g_latenze.begin(), g_latenze.end());
        const double p99 = g_latenze[std::min(g_latenze.size() - 1, size_t(double(g_latenze.size()) * 0.99))];
        std::printf("BM_LentiELegittimi: %zu chiamate con %zu connessioni lente, p50 %.1f ms, p99 %.1f ms, max %.1f ms, "
                    "errori %d\n",
                    g_latenze.size(), g_lenti->aperti(), g_latenze[g_latenze.size() / 2], p99, g_latenze.back(),
                    g_errori.load());
    }
    g_lenti.reset();
    benchmark::Shutdown();
    delete g_server;
    return 0;
}
