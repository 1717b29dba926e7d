// 1,000 sequential "listparametri" calls against the development server on
// loopback, each on its own connection, next to what such a call cannot avoid:
// the payload codec alone, and a bare POST of the same body on a new
// connection. A call should cost about the sum of the two.

#include "protocol/actionclients.h"
#include "session/login.h"
#include "session/sessionlib.h"
#include "support/devserver.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>

namespace {

DevServerProcess& server()
{
    static DevServerProcess instance;
    return instance;
}

// A logged-in session on the development server.
bool ensureSession()
{
    static const bool ready = [] {
        qputenv("CORVANE_DOCUMENTS_DIR", "/tmp/corvane-bench-documents");
        static LogNotifier kept;
        PreparaSessioneNonAutenticata(kept);
        SessionLib()->CvUrl = QString::fromStdString(server().baseUrl());
        return Login(FormToBeanAutenticazione(QStringLiteral("demo"), QStringLiteral("demo2026"))).isOk;
    }();
    return ready;
}

void BM_ListParametriCall(benchmark::State& state)
{
    if (!ensureSession()) {
        state.SkipWithError("accesso al dev server non riuscito");
        return;
    }
    for (auto _ : state) {
        TActionListParametriResponse response;
        const TMxEsito esito = TActionListParametriClient().eseguiChiamata(response);
        if (!esito.isOk || response.beanMeta.codErrore != 0) {
            state.SkipWithError("chiamata non riuscita");
            break;
        }
        benchmark::DoNotOptimize(response.listDbBeanparametro->size());
    }
    state.counters["calls_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListParametriCall)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Encoding the request and decoding a real answer, without the network.
void BM_ListParametriCodecOnly(benchmark::State& state)
{
    if (!ensureSession()) {
        state.SkipWithError("accesso al dev server non riuscito");
        return;
    }
    TActionListParametriResponse sample;
    TActionListParametriClient().eseguiChiamata(sample);
    const QString answer = sample.serializza(TCodifica::Binary_Zlib_Base64);
    for (auto _ : state) {
        TActionListParametriRequest request;
        request.beanAutenticazione = SessionLib()->BeanAutenticazione;
        benchmark::DoNotOptimize(request.serializza(TCodifica::Binary_Zlib_Base64));
        TActionListParametriResponse response;
        benchmark::DoNotOptimize(response.deserializza(answer).isOk);
    }
}
BENCHMARK(BM_ListParametriCodecOnly)->Iterations(1000)->Unit(benchmark::kMicrosecond);

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The same body posted by libcurl alone, one new connection per POST.
void BM_BarePostNewConnection(benchmark::State& state)
{
    if (!ensureSession()) {
        state.SkipWithError("accesso al dev server non riuscito");
        return;
    }
    TActionListParametriRequest request;
    request.beanAutenticazione = SessionLib()->BeanAutenticazione;
    const QByteArray body = request.serializza(TCodifica::Binary_Zlib_Base64).toUtf8();
    const std::string url = server().baseUrl() + "/listparametri";
    struct Easy {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    struct Slist {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };
    std::unique_ptr<curl_slist, Slist> headers(
        curl_slist_append(curl_slist_append(nullptr, "Content-Type: application/json"), "Expect:"));
    for (auto _ : state) {
        std::unique_ptr<CURL, Easy> c(curl_easy_init());
        curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, discard);
        if (curl_easy_perform(c.get()) != CURLE_OK) {
            state.SkipWithError("POST non riuscito");
            break;
        }
    }
    state.counters["calls_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarePostNewConnection)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
