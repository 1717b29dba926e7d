// The label check's cost per label: 100 labels (25 orders of four parcels)
// made by the label code, then every barcode of every label read back, as an
// A4 sheet rendered at 300 dpi and as ZPL labels drawn at 203 dpi. Target:
// 5 ms a label or less on a 2-core machine. The counter "ms_per_etichetta"
// follows the wall clock; on a shared machine compare it with the CPU column
// divided by 100.

#include "documents/etichetteattese.h"
#include "documents/etichettezpl.h"
#include "documents/stampalabelclient.h"
#include "documents/verificaetichette.h"
#include "support/ordiniprova.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrdini = 25;
constexpr int kColli = 4;

struct Ambiente {
    QTemporaryDir cartella;
    CvBeanList<TBeanSpedizione> lista = ordiniDelGiorno(kOrdini, kColli);
    std::vector<TBeanSpedizione*> vista = puntatoriOrdini(lista);
    Ambiente() { qputenv("CORVANE_TEMPLATES_DIR", CORVANE_SOURCE_DIR "/data/templates"); }
    // The labels' settings: ZPL written to the temporary folder.
    ImpostazioniDocumenti impostazioni(TFormatoStampaEtichetta formato) const
    {
        return impostazioniEtichette(cartella.path(), formato);
    }
};

void perEtichetta(benchmark::State& state, int etichette)
{
    state.counters["ms_per_etichetta"] = benchmark::Counter(double(etichette) * double(state.iterations()) / 1000.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void foglio(benchmark::State& state, TFormatoStampaEtichetta formato)
{
    Ambiente a;
    const QString nome = a.cartella.filePath(QStringLiteral("foglio.pdf"));
    TStampaLabelClient client;
    const TMxEsito e = formato == TFormatoStampaEtichetta::A4_4 ? client.generaEtichetteA4_4(a.vista, nome)
                                                                : client.generaEtichetteA4_1x3(a.vista, nome);
    QFile f(nome);
    if (!e.isOk || !f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("foglio non generato");
        return;
    }
    const QByteArray pdf = f.readAll();
    const auto attese = VerificaEtichette::etichetteA4(a.vista, formato);
    for (auto _ : state) {
        const auto difetti = VerificaEtichette::verificaPdf(pdf, attese);
        if (!difetti.empty())
            state.SkipWithError(VerificaEtichette::testo(difetti).toStdString().c_str());
    }
    perEtichetta(state, int(attese.size()));
}

void BM_VerificaA4_4(benchmark::State& state)
{
    foglio(state, TFormatoStampaEtichetta::A4_4);
}
BENCHMARK(BM_VerificaA4_4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VerificaA4_1x3(benchmark::State& state)
{
    foglio(state, TFormatoStampaEtichetta::A4_1x3);
}
BENCHMARK(BM_VerificaA4_1x3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_VerificaZpl10x15(benchmark::State& state)
{
    Ambiente a;
    if (!generaEtichetteZpl(a.vista, a.impostazioni(TFormatoStampaEtichetta::ZPL_10x15), false).isOk) {
        state.SkipWithError("etichette non generate");
        return;
    }
    std::vector<std::pair<QByteArray, VerificaEtichette::EtichettaAttesa>> etichette;
    for (const auto* o : a.vista) {
        int n = 0;
        for (const auto& c : o->cvDbBeanSpedizione.listcollo) {
            QFile f(QDir(a.cartella.path())
                        .filePath(nomeFileZpl(o->cvDbBeanSpedizione.cvDbid_spedizione, c->cvDbtracking_number)));
            if (!f.open(QIODevice::ReadOnly)) {
                state.SkipWithError("etichetta mancante");
                return;
            }
            etichette.emplace_back(f.readAll(), VerificaEtichette::etichettaZpl(*o, *c, ++n));
        }
    }
    for (auto _ : state) {
        for (const auto& [zpl, attesa] : etichette) {
            const auto difetti = VerificaEtichette::verificaZpl(zpl, attesa);
            if (!difetti.empty())
                state.SkipWithError(VerificaEtichette::testo(difetti).toStdString().c_str());
        }
    }
    perEtichetta(state, int(etichette.size()));
}
BENCHMARK(BM_VerificaZpl10x15)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
