// Labels for 250 orders of four parcels (1,000 labels), as one A4 PDF and as
// ZPL files written to disk, with the printer untouched. Targets: A4_4 at
// 1,000 labels/s or more, ZPL 10x15 at 5,000 labels/s or more. On a shared
// machine read the CPU column: the rate counter follows the wall clock.

#include "documents/stampalabelclient.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

CvBeanList<TBeanSpedizione> ordini()
{
    CvBeanList<TBeanSpedizione> lista;
    for (int i = 0; i < 250; ++i) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_spedizione(1000 + i);
        s.setCvDbrif_cliente(QStringLiteral("ORD-%1").arg(i));
        s.setCvDbrif_corriere(QStringLiteral("6000000%1").arg(i));
        s.setCvDbmitt_nome(QStringLiteral("Bottega Artigiana Srl"));
        s.setCvDbmitt_indirizzo1(QStringLiteral("Via dei Mille 12"));
        s.setCvDbmitt_cap(QStringLiteral("40121"));
        s.setCvDbmitt_citta(QStringLiteral("Bologna"));
        s.setCvDbmitt_provincia(QStringLiteral("BO"));
        s.setCvDbdest_nome(QStringLiteral("Cliente %1 Rossi").arg(i));
        s.setCvDbdest_indirizzo1(QStringLiteral("Corso Italia %1").arg(i));
        s.setCvDbdest_cap(QStringLiteral("20121"));
        s.setCvDbdest_citta(QStringLiteral("Milano"));
        s.setCvDbdest_provincia(QStringLiteral("MI"));
        s.setCvDbdest_nazione(QStringLiteral("IT"));
        s.setCvDbdest_telefono(QStringLiteral("333 1234567"));
        s.setCvDbdest_note(QStringLiteral("Consegnare in portineria, citofono %1, dopo le 14").arg(i));
        s.setCvDbn_colli(4);
        s.setCvDbpeso(8.5);
        s.setCvDbdata_ordine(46370);
        for (int k = 0; k < 4; ++k) {
            auto c = std::make_unique<TCvDbBeancollo>();
            c->setCvDbid_collo(i * 4 + k);
            c->setCvDbtracking_number(QStringLiteral("6000000%1%2").arg(i, 4, 10, QLatin1Char('0')).arg(k));
            c->setCvDbpeso(2.125);
            s.listcollo.push_back(std::move(c));
        }
        lista.push_back(std::move(o));
    }
    return lista;
}

void etichette(benchmark::State& state, TFormatoStampaEtichetta formato)
{
    QTemporaryDir cartella;
    qputenv("CORVANE_TEMPLATES_DIR", CORVANE_SOURCE_DIR "/data/templates");
    ImpostazioniDocumenti impostazioni;
    impostazioni.formato = formato;
    impostazioni.cartellaEtichette = cartella.path();
    const auto lista = ordini();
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
