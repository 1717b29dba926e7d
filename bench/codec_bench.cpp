// Payload codec against zlib alone: encoding an update of 1,000 orders (two
// parcels and two services each) and decoding the matching list answer.
// The codec should cost at most 1.2x zlib level 9 alone to encode and at most
// 3x inflate alone to decode; the zlib-only runs use the same serialised bytes,
// and inflate them as the decoder does (zlibDecompressToStream).
//
// A refresh of the real window decodes an answer into a heap that has just
// given its memory back (the previous list was freed, glibc trims), so the
// decoding runs free their answer inside the timed loop and trim the heap
// between iterations. BM_DecodeVsInflate and BM_EncodeVsZlib9 time both
// sides in the same iteration and report the ratio, so that a loaded machine
// slows both alike.

#include "foundation/zlibbase64.h"
#include "protocol/actions.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <ctime>

namespace {

std::unique_ptr<TBeanSpedizione> makeOrder(int i)
{
    static const char* const towns[] = {"Milano", "Roma", "Bologna", "Forlì", "Napoli", "Torino", "Bari"};
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(100000 + i);
    s.setCvDbid_cliente(1 + i % 2);
    s.setCvDbrif_cliente(QStringLiteral("ORD-%1").arg(i, 6, 10, QLatin1Char('0')));
    s.setCvDbid_corriere(1);
    s.setCvDbmitt_nome(QStringLiteral("Bottega Artigiana Srl"));
    s.setCvDbmitt_indirizzo1(QStringLiteral("Via dei Mille 12"));
    s.setCvDbmitt_cap(QStringLiteral("40121"));
    s.setCvDbmitt_citta(QStringLiteral("Bologna"));
    s.setCvDbmitt_provincia(QStringLiteral("BO"));
    s.setCvDbmitt_nazione(QStringLiteral("IT"));
    s.setCvDbdest_nome(QStringLiteral("Cliente %1 Rossi").arg(i));
    s.setCvDbdest_indirizzo1(QStringLiteral("Corso Italia %1").arg(i % 300));
    s.setCvDbdest_cap(QStringLiteral("%1").arg(10000 + (i * 37) % 89999));
    s.setCvDbdest_citta(QString::fromUtf8(towns[i % 7]));
    s.setCvDbdest_provincia(QStringLiteral("MI"));
    s.setCvDbdest_nazione(QStringLiteral("IT"));
    s.setCvDbdest_email(QStringLiteral("cliente%1@example.it").arg(i));
    s.setCvDbdest_telefono(QStringLiteral("+39 333 %1").arg(1000000 + i));
    s.setCvDbn_colli(2);
    s.setCvDbpeso(1.5 + i % 10);
    s.setCvDbdata_ordine(46000 + i / 100.0);
    s.setCvDbid_spedizione_stato(2);
    s.setCvDbimporto_contrassegno(i % 3 ? 0 : 49.9);
    for (int p = 0; p < 2; ++p) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbid_collo(200000 + 2 * i + p);
        c->setCvDbtracking_number(QStringLiteral("SDA%1").arg(300000000 + 2 * i + p));
        c->setCvDbpeso(0.75 + p);
        s.listcollo.push_back(std::move(c));
    }
    for (int id : {13, 24}) {
        auto sv = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        sv->setCvDbid_servizio_supplemento(id);
        sv->setCvDbparametro(id == 24 ? QStringLiteral("+39 333 1234567") : QString());
        o->listServiziSupplementi.push_back(std::move(sv));
    }
    return o;
}

CvBeanList<TBeanSpedizione> makeOrders(int n)
{
    CvBeanList<TBeanSpedizione> orders;
    for (int i = 0; i < n; ++i)
        orders.push_back(makeOrder(i));
    return orders;
}

constexpr int kOrders = 1000;

void BM_EncodeUpdateSpedizioni(benchmark::State& state)
{
    auto orders = makeOrders(kOrders);
    TActionUpdateSpedizioniRequest r;
    r.listBeanSpedizione.lend(orders);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString payload = r.serializza(TCodifica::Binary_Zlib_Base64);
        size = payload.size();
        benchmark::DoNotOptimize(payload);
    }
    r.listBeanSpedizione.reclaim();
    state.counters["payload_bytes"] = double(size);
}
BENCHMARK(BM_EncodeUpdateSpedizioni)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel9Alone(benchmark::State& state)
{
    auto orders = makeOrders(kOrders);
    TActionUpdateSpedizioniRequest r;
    r.listBeanSpedizione.lend(orders);
    CvlStream s;
    r.serializeInternalObjects(s);
    r.listBeanSpedizione.reclaim();
    for (auto _ : state)
        benchmark::DoNotOptimize(zlibCompress(s.bytes()));
    state.counters["raw_bytes"] = double(s.size());
}
BENCHMARK(BM_ZlibLevel9Alone)->Unit(benchmark::kMillisecond);

QString listAnswer()
{
    TActionListSpedizioniResponse answer;
    *answer.listBeanSpedizione = makeOrders(kOrders);
    return answer.serializza(TCodifica::Binary_Zlib_Base64);
}

// Gives freed memory back to the system, as between two refreshes.
void coldHeap(benchmark::State& state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// Decoding a whole answer and freeing it: what a refresh costs.
void decodeAndFree(benchmark::State& state, const QString& payload)
{
    auto r = std::make_unique<TActionListSpedizioniResponse>();
    if (!r->deserializza(payload).isOk)
        state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(r->listBeanSpedizione->size());
    r.reset();
}

void BM_DecodeListSpedizioni(benchmark::State& state)
{
    const QString payload = listAnswer();
    for (auto _ : state) {
        coldHeap(state);
        decodeAndFree(state, payload);
    }
}
BENCHMARK(BM_DecodeListSpedizioni)->Unit(benchmark::kMillisecond);

void BM_InflateAlone(benchmark::State& state)
{
    const QByteArray compressed = base64DecodeLenient(listAnswer().mid(2).toLatin1());
    for (auto _ : state) {
        coldHeap(state);
        benchmark::DoNotOptimize(zlibDecompressToStream(compressed).size());
    }
}
BENCHMARK(BM_InflateAlone)->Unit(benchmark::kMillisecond);

// The thread's own processor time (user and system, page faults included):
// on a shared, loaded machine the wall clock mostly measures the others.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
};

double millisSince(double start)
{
    return Clock::now() - start;
}

// The counters of one codec-versus-zlib benchmark: the codec's mean, zlib's
// mean and codec per zlib.
struct RatioCounters {
    const char* codec;
    const char* zlib;
    const char* ratio;
};

// Both sides in every iteration, zlib alone first, in processor time; the
// counters are per-iteration means. With trimHeap each side starts on a heap
// that has given its free memory back.
template <typename ZlibSide, typename CodecSide>
void timeAgainstZlib(benchmark::State& state, const RatioCounters& names, bool trimHeap, ZlibSide zlibSide,
                     CodecSide codecSide)
{
    double codecMs = 0;
    double zlibMs = 0;
    for (auto _ : state) {
        if (trimHeap)
            malloc_trim(0);
        auto start = Clock::now();
        zlibSide();
        zlibMs += millisSince(start);

        if (trimHeap)
            malloc_trim(0);
        start = Clock::now();
        codecSide();
        codecMs += millisSince(start);
    }
    const double n = double(state.iterations());
    state.counters[names.codec] = codecMs / n;
    state.counters[names.zlib] = zlibMs / n;
    state.counters[names.ratio] = codecMs / zlibMs;
}

void BM_DecodeVsInflate(benchmark::State& state)
{
    const QString payload = listAnswer();
    const QByteArray compressed = base64DecodeLenient(payload.mid(2).toLatin1());
    timeAgainstZlib(
        state, {"decode_cpu_ms", "inflate_cpu_ms", "decode_per_inflate"}, true,
        [&] { benchmark::DoNotOptimize(zlibDecompressToStream(compressed).size()); },
        [&] { decodeAndFree(state, payload); });
}
BENCHMARK(BM_DecodeVsInflate)->Unit(benchmark::kMillisecond);

void BM_EncodeVsZlib9(benchmark::State& state)
{
    auto orders = makeOrders(kOrders);
    TActionUpdateSpedizioniRequest r;
    r.listBeanSpedizione.lend(orders);
    CvlStream raw;
    r.serializeInternalObjects(raw);
    timeAgainstZlib(
        state, {"encode_cpu_ms", "zlib9_cpu_ms", "encode_per_zlib9"}, false,
        [&] { benchmark::DoNotOptimize(zlibCompress(raw.bytes())); },
        [&] { benchmark::DoNotOptimize(r.serializza(TCodifica::Binary_Zlib_Base64)); });
    r.listBeanSpedizione.reclaim();
}
BENCHMARK(BM_EncodeVsZlib9)->Unit(benchmark::kMillisecond);

void BM_DecodeUpdateSpedizioniOnTheServer(benchmark::State& state)
{
    auto orders = makeOrders(kOrders);
    TActionUpdateSpedizioniRequest r;
    r.listBeanSpedizione.lend(orders);
    const QString payload = r.serializza(TCodifica::Binary_Zlib_Base64);
    r.listBeanSpedizione.reclaim();
    for (auto _ : state) {
        TActionUpdateSpedizioniRequest decoded;
        benchmark::DoNotOptimize(decoded.deserializza(payload).isOk);
    }
}
BENCHMARK(BM_DecodeUpdateSpedizioniOnTheServer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
