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

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrdini = 25;
constexpr int kColli = 4;

CvBeanList<TBeanSpedizione> ordini()
{
    CvBeanList<TBeanSpedizione> lista;
    for (int i = 0; i < kOrdini; ++i) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_spedizione(1000 + i);
        s.setCvDbrif_cliente(QStringLiteral("SP-1-%1").arg(i, 4, 10, QLatin1Char('0')));
        s.setCvDbrif_corriere(QStringLiteral("6000000%1").arg(i));
        s.setCvDbmitt_nome(QStringLiteral("Bottega Artigiana Ceràmiche Faënza S.r.l"));
        s.setCvDbmitt_indirizzo1(QStringLiteral("Piazza Camillo Benso Conte di Cavour 21"));
        s.setCvDbmitt_cap(QStringLiteral("42121"));
        s.setCvDbmitt_citta(QStringLiteral("Reggio nell'Emilia"));
        s.setCvDbmitt_provincia(QStringLiteral("RE"));
        s.setCvDbmitt_nazione(QStringLiteral("IT"));
        s.setCvDbdest_nome(QStringLiteral("Antica Trattoria da Nicolò e Figli %1").arg(i));
        s.setCvDbdest_indirizzo1(QStringLiteral("Via Vittorio Emanuele II di Savoia Carignano %1").arg(i));
        s.setCvDbdest_cap(QStringLiteral("65020"));
        s.setCvDbdest_citta(QStringLiteral("San Valentino in Abruzzo Citeriore"));
        s.setCvDbdest_provincia(QStringLiteral("PE"));
        s.setCvDbdest_nazione(QStringLiteral("IT"));
        s.setCvDbdest_telefono(QStringLiteral("+39 085 1234567 8901"));
        s.setCvDbdest_note(QStringLiteral("Consegnare in portineria, citofono %1, dopo le 14").arg(i));
        s.setCvDbn_colli(kColli);
        s.setCvDbpeso(8.5);
        s.setCvDbdata_ordine(46370);
        for (int k = 0; k < kColli; ++k) {
            auto c = std::make_unique<TCvDbBeancollo>();
            c->setCvDbid_collo(i * kColli + k);
            c->setCvDbtracking_number(
                QStringLiteral("6000000%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(k, 3, 10, QLatin1Char('0')));
            c->setCvDbpeso(2.125);
            s.listcollo.push_back(std::move(c));
        }
        lista.push_back(std::move(o));
    }
    return lista;
}

struct Ambiente {
    QTemporaryDir cartella;
    CvBeanList<TBeanSpedizione> lista = ordini();
    std::vector<TBeanSpedizione*> vista = puntatoriOrdini(lista);
    Ambiente() { qputenv("CORVANE_TEMPLATES_DIR", CORVANE_SOURCE_DIR "/data/templates"); }
    // The labels' settings: ZPL written to the temporary folder.
    ImpostazioniDocumenti impostazioni(TFormatoStampaEtichetta formato) const
    {
        ImpostazioniDocumenti i;
        i.formato = formato;
        i.cartellaEtichette = cartella.path();
        return i;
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
