// Labels for 250 orders of four parcels (1,000 labels), as one A4 PDF and as
// ZPL files written to disk, with the printer untouched. Targets: A4_4 at
// 1,000 labels/s or more, ZPL 10x15 at 5,000 labels/s or more. On a shared
// machine read the CPU column: the rate counter follows the wall clock.

#include "documents/stampalabelclient.h"
#include "support/ordiniprova.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void etichette(benchmark::State& state, TFormatoStampaEtichetta formato)
{
    QTemporaryDir cartella;
    qputenv("CORVANE_TEMPLATES_DIR", CORVANE_SOURCE_DIR "/data/templates");
    const ImpostazioniDocumenti impostazioni = impostazioniEtichette(cartella.path(), formato);
    const auto lista = ordiniDelGiorno(250, 4);
    const std::vector<TBeanSpedizione*> vista = puntatoriOrdini(lista);
    TStampaLabelClient client;
    for (auto _ : state) {
        const TMxEsito e = client.generaEtichetteSpedizioni(vista, impostazioni, false);
        if (!e.isOk)
            state.SkipWithError(e.ResError.toStdString().c_str());
    }
    state.counters["etichette_al_secondo"] =
        benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EtichetteA4_4(benchmark::State& state)
{
    etichette(state, TFormatoStampaEtichetta::A4_4);
}
BENCHMARK(BM_EtichetteA4_4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_EtichetteZpl10x15(benchmark::State& state)
{
    etichette(state, TFormatoStampaEtichetta::ZPL_10x15);
}
BENCHMARK(BM_EtichetteZpl10x15)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
