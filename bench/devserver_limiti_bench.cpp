// What hostile callers cost the dev server, measured on loopback.
//   BM_CorpoJson/<corpo>/<credenziali>: one JSON request from the table below,
//     without (0) or with (1) valid credentials, on a server of its own; time
//     per call, crescita_mb =
//     the server's peak resident memory during the call minus its resident
//     memory before it, codice = the answer's code (4 without credentials, 1
//     with: every body is past a limit). Each call comes from its own loopback
//     address and user name, so that the login slow-down (a wait, not work)
//     stays out of the figure.
//       0: 1,000,000 empty objects {} in a list, plain (3 MB)
//       1: the same compressed (2_)
//       2: 0.23 MB plain: 23 orders of 3,400 parcels {}
//       3: 0.23 MB compressed (2_): one order of 45,000 numbered parcels
//   BM_LentiENormali/<n>: n connections send their request a byte a second
//     (and connect again when closed) while 20 threads make ordinary calls,
//     each on a fresh connection, for 15 s; p50_ms, p99_ms, max_ms over all
//     calls, errori must be 0, chiuse = slow connections closed by the server.
// Run: build/bench/bench_devserver_limiti

#include "support/chiamateostili.h"
#include "foundation/zlibbase64.h"
#include "protocol/actions.h"
#include "support/devserver.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string corpoJson(int caso, const std::string& credenziali)
{
    switch (caso) {
    case 0: return "1_{" + credenziali + ",\"listBeanSpedizione\":[" + ripeti("{}", 1000000) + "]}";
    case 1: return richiestaCompressa("{" + credenziali + ",\"listBeanSpedizione\":[" + ripeti("{}", 1000000) + "]}");
    case 2:
        return "1_{" + credenziali + ",\"listBeanSpedizione\":["
            + ripeti("{\"cvDbBeanSpedizione\":{\"listcollo\":[" + ripeti("{}", 3400) + "]}}", 23) + "]}";
    default: {
        std::string colli;
        for (int i = 0; i < 45000; ++i)
            colli += (i ? ",{\"cvDbid_collo\":" : "{\"cvDbid_collo\":") + std::to_string(i * 7919 % 1000003) + "}";
        return richiestaCompressa(
            "{" + credenziali + ",\"listBeanSpedizione\":[{\"cvDbBeanSpedizione\":{\"listcollo\":[" + colli + "]}}]}");
    }
    }
}

// One POST from a loopback address of its own, the whole answer read.
std::string posta(int port, const std::string& da, const std::string& path, const std::string& corpo)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in locale{};
    locale.sin_family = AF_INET;
    inet_pton(AF_INET, da.c_str(), &locale.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&locale), sizeof locale);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    std::string risposta;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string testa = "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                  "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n";
        send(fd, testa.data(), testa.size(), MSG_NOSIGNAL);
        for (size_t i = 0; i < corpo.size();) {
            const ssize_t n = send(fd, corpo.data() + i, corpo.size() - i, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            i += size_t(n);
        }
        char buf[65536];
        for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;)
            risposta.append(buf, size_t(n));
    }
    close(fd);
    const size_t fine = risposta.find("\r\n\r\n");
    return fine == std::string::npos ? std::string() : risposta.substr(fine + 4);
}

void BM_CorpoJson(benchmark::State& state)
{
    static int chiamata = 0;
    const int caso = int(state.range(0));
    const bool valide = state.range(1) == 1;
    // A server of its own: memory freed by an earlier case would hide the growth.
    DevServerProcess server;
    DevServerProcess* const srv = &server;
    int codice = -1;
    double crescita = 0;
    size_t byte = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++chiamata;
        const std::string utente = valide ? "demo" : "nessuno-" + std::to_string(chiamata);
        const std::string credenziali = "\"beanAutenticazione\":{\"username\":\"" + utente + "\",\"password\":\""
            + md5Hex(QStringLiteral("demo2026")).toStdString() + "\"}";
        const std::string corpo = corpoJson(caso, credenziali);
        byte = corpo.size();
        const std::string da = "127.0.0." + std::to_string(2 + chiamata % 250);
        if (valide) // the password checked once, as a caller's earlier calls would have
            posta(srv->port(), da, "/listservizisupplemento", "1_{" + credenziali + "}");
        const double prima = mbDaStatus(srv->pid(), "VmRSS:");
        azzeraPicco(srv->pid());
        state.ResumeTiming();
        const std::string risposta = posta(srv->port(), da, "/insertspedizioni", corpo);
        state.PauseTiming();
        crescita = std::max(crescita, mbDaStatus(srv->pid(), "VmHWM:") - prima);
        TActionInsertSpedizioniResponse r;
        codice = r.deserializza(QString::fromStdString(risposta)).isOk ? r.beanMeta.codErrore : -1;
        state.ResumeTiming();
    }
    state.counters["crescita_mb"] = crescita;
    state.counters["codice"] = codice;
    state.counters["corpo_kb"] = double(byte) / 1024.0;
}

// Connections that send a request a byte a second, for ever: a closed one
// connects again at the next tick.
class Lenti {
public:
    Lenti(int port, int n) : m_port(port), m_fd(size_t(n), -1)
    {
        m_thread = std::thread([this] { gira(); });
    }
    ~Lenti()
    {
        m_stop = true;
        m_thread.join();
        for (int fd : m_fd)
            if (fd >= 0)
                close(fd);
    }
    size_t aperti() const { return m_aperti; }
    size_t chiuse() const { return m_chiuse; }

private:
    void gira()
    {
        static const std::string richiesta =
            "POST /listspedizioni HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nX-Lento: " + std::string(100000, 'a');
        std::vector<size_t> pos(m_fd.size(), 0);
        while (!m_stop) {
            const auto tick = Clock::now();
            size_t aperti = 0;
            for (size_t i = 0; i < m_fd.size() && !m_stop; ++i) {
                if (m_fd[i] < 0) {
                    m_fd[i] = connettiLoopback(m_port, 200);
                    pos[i] = 0;
                }
                if (m_fd[i] < 0)
                    continue;
                char c;
                const bool chiusa = recv(m_fd[i], &c, 1, MSG_DONTWAIT) == 0
                    || send(m_fd[i], &richiesta[std::min(pos[i]++, richiesta.size() - 1)], 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0;
                if (chiusa) {
                    close(m_fd[i]);
                    m_fd[i] = -1;
                    ++m_chiuse;
                    continue;
                }
                ++aperti;
            }
            m_aperti = aperti;
            std::this_thread::sleep_until(tick + std::chrono::seconds(1));
        }
    }

    const int m_port;
    std::vector<int> m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_aperti{0};
    std::atomic<size_t> m_chiuse{0};
    std::thread m_thread;
};

void BM_LentiENormali(benchmark::State& state)
{
    const int nLenti = int(state.range(0));
    DevServerProcess server({"--max-threads", "1024"});
    TActionListServiziSupplementoRequest req;
    req.beanAutenticazione.username = QStringLiteral("demo");
    req.beanAutenticazione.password = md5Hex(QStringLiteral("demo2026"));
    const std::string corpo = req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    std::vector<double> latenze;
    std::mutex mutex;
    std::atomic<int> errori{0};
    size_t lentiAperti = 0;
    size_t chiuse = 0;
    for (auto _ : state) {
        Lenti lenti(server.port(), nLenti);
        // Long enough for every slow connection to hold a worker.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        lentiAperti = lenti.aperti();
        const auto fine = Clock::now() + std::chrono::seconds(15);
        std::vector<std::thread> normali;
        for (int t = 0; t < 20; ++t)
            normali.emplace_back([&] {
                std::vector<double> mie;
                while (Clock::now() < fine) {
                    const auto inizio = Clock::now();
                    httplib::Client c(server.baseUrl());
                    c.set_connection_timeout(30, 0);
                    c.set_read_timeout(30, 0);
                    auto res = c.Post("/listservizisupplemento", corpo, "application/json");
                    TActionListServiziSupplementoResponse resp;
                    if (!res || !resp.deserializza(QString::fromStdString(res->body)).isOk || resp.beanMeta.codErrore != 0)
                        ++errori;
                    mie.push_back(std::chrono::duration<double, std::milli>(Clock::now() - inizio).count());
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                std::lock_guard lock(mutex);
                latenze.insert(latenze.end(), mie.begin(), mie.end());
            });
        for (auto& t : normali)
            t.join();
        chiuse = lenti.chiuse();
    }
    std::sort(latenze.begin(), latenze.end());
    if (!latenze.empty()) {
        state.counters["p50_ms"] = latenze[latenze.size() / 2];
        state.counters["p99_ms"] = latenze[std::min(latenze.size() - 1, size_t(double(latenze.size()) * 0.99))];
        state.counters["max_ms"] = latenze.back();
    }
    state.counters["chiamate"] = double(latenze.size());
    state.counters["errori"] = errori.load();
    state.counters["lenti"] = double(lentiAperti);
    state.counters["chiuse"] = double(chiuse);
}

} // namespace

BENCHMARK(BM_CorpoJson)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LentiENormali)->Arg(1100)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Two thousand slow connections, their server and the normal callers.
    rlimit nofile{};
    getrlimit(RLIMIT_NOFILE, &nofile);
    nofile.rlim_cur = nofile.rlim_max;
    setrlimit(RLIMIT_NOFILE, &nofile);
    if (nofile.rlim_cur < 8192)
        std::fprintf(stderr, "Avviso: limite dei file aperti %llu, servono almeno 8192 (ulimit -n)\n",
                     static_cast<unsigned long long>(nofile.rlim_cur));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
