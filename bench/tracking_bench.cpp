// The tracking pages at 20,000 completed shipments with 2 parcels and 5
// events each: the detail page taking its list (filter, default sort, a sort
// by a text column, first paint), the dashboard's recompute, and the CSV and
// Excel exports. Run with QT_QPA_PLATFORM=offscreen.

#include "documents/sdautil.h"
#include "foundation/formato.h"
#include "tracking/esportazionetracking.h"
#include "tracking/riepilogotracking.h"
#include "ui/framedashboard.h"
#include "ui/frametracking.h"
#include "ui/stile.h"
#include "ui/trackinggridview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace {

// Each shipment gets 2 parcels with 5 events apiece, so the shared data set holds 40,000 parcel
// beans and 200,000 event beans.
constexpr int kSpedizioni = 20000;

// Every callback the frames may make into their context does nothing, so each benchmark times only
// the frame's own work.
class ContestoFinto final : public ContestoTracking {
public:
    void AggiornaInterfacciaUtenteSenzaRicaricareOrdini() override {}
    void AggiornaInterfacciaUtenteSoloPerOrdiniCompletatiConDatiTracking() override {}
    void MostraDettaglioTracking(int) override {}
};

// Each call builds a fresh courier state with its own nested tracking state, because every parcel
// and every event owns its state through a unique_ptr and cannot share one.
std::unique_ptr<TCvDbBeantracking_stato_corriere> statoCorriere(int id, const char* desc, const char* tipo)
{
    auto s = std::make_unique<TCvDbBeantracking_stato_corriere>();
    s->setCvDbid_tracking_stato_corriere(id);
    s->setCvDbdesc_stato_corriere(QLatin1String(desc));
    s->tabtracking_stato = std::make_unique<TCvDbBeantracking_stato>();
    s->tabtracking_stato->setCvDbtipo(QLatin1String(tipo));
    return s;
}

// The generator is seeded with 42, so every run builds the same data, but only while the rng calls
// keep their order. Moving or adding a call shifts every later value. Parcel ids (i*2+c) and
// courier references (600000000000+i) are unique. Shipment ids are random in 1..10,000,000 and can
// repeat.
std::vector<std::unique_ptr<TBeanSpedizione>> creaSpedizioni(int n)
{
    static const char* const nomi[] = {"Rossi", "Bianchi", "Verdi", "Esposito", "Romano", "Colombo", "Ricci",
                                       "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini"};
    static const char* const stati[] = {"", "Inserita a sistema", "Presa in carico", "In transito", "Consegnata",
                                        "In giacenza", "Mancata consegna", "In consegna", "In rientro"};
    std::mt19937 rng(42);
    const double oggi = CvlFormato::aGiorni(QDateTime::currentDateTime());
    std::vector<std::unique_ptr<TBeanSpedizione>> v;
    v.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        // The value is 1..8 and indexes stati[1..8], so the empty string at index 0 is never
        // picked. The same value sets both the shipment's state id and its description, which
        // keeps the two in step.
        const int stato = 1 + int(rng() % 8);
        s.setCvDbid_spedizione(int32_t(1 + rng() % 10000000));
        s.setCvDbid_spedizione_stato(4);
        s.setCvDbrif_ordine_cliente(QStringLiteral("ORD-%1").arg(rng() % 100000));
        s.setCvDbrif_cliente(QStringLiteral("SP-%1").arg(i));
        s.setCvDbrif_corriere(QString::number(600000000000LL + i));
        s.setCvDbdest_nome(QStringLiteral("%1 %2 S.r.l.").arg(QLatin1String(nomi[rng() % 14])).arg(rng() % 997));
        s.setCvDbn_colli(2);
        // Orders fall from 0 to 119.999 days before now. For example, rng()%120000 = 45678 puts
        // the order 45.678 days back. The last event is 2 days after the order, and the five
        // parcel events sit at +0, +0.4, +0.8, +1.2 and +1.6 days.
        s.setCvDbdata_ordine(oggi - double(rng() % 120000) / 1000.0);
        s.setCvDbdata_ora_ultimo_evento(s.cvDbdata_ordine + 2);
        s.setCvDbid_tracking_stato_spedizione(stato);
        s.tabtracking_stato_spedizione = std::make_unique<TCvDbBeantracking_stato_spedizione>();
        s.tabtracking_stato_spedizione->setCvDbid_tracking_stato_spedizione(stato);
        s.tabtracking_stato_spedizione->setCvDbdesc_tracking_stato_spedizione(QLatin1String(stati[stato]));
        for (int c = 0; c < 2; ++c) {
            auto collo = std::make_unique<TCvDbBeancollo>();
            collo->setCvDbid_collo(i * 2 + c);
            collo->setCvDbtracking_number(s.cvDbrif_corriere + QStringLiteral("00%1").arg(c + 1));
            collo->tabtracking_stato_corriere = statoCorriere(5, "IN TRANSITO", "S");
            for (int e = 0; e < 5; ++e) {
                auto ev = std::make_unique<TCvDbBeantracking_avanzamento>();
                ev->setCvDbdata_ora(s.cvDbdata_ordine + e * 0.4);
                ev->setCvDbhub(QStringLiteral("Hub Milano"));
                ev->tabtracking_stato_corriere = statoCorriere(5, "IN TRANSITO", "S");
                collo->listtracking_avanzamento.push_back(std::move(ev));
            }
            s.listcollo.push_back(std::move(collo));
        }
        v.push_back(std::move(o));
    }
    return v;
}

// The function-local static is built on the first call and then shared by all four benchmarks.
// Each benchmark calls this before its loop, so the build cost stays out of the timings. The
// pointer lists taken from it rely on it living until exit.
const std::vector<std::unique_ptr<TBeanSpedizione>>& spedizioni()
{
    static const auto v = creaSpedizioni(kSpedizioni);
    return v;
}

// The detail page takes the list: the filter (a date range covering all, a
// reference text), the default sort, a sort by "Destinatario", the first paint.
void BM_DettaglioSetOrdiniFiltroOrdinamentoPrimoDisegno(benchmark::State& state)
{
    const auto lista = puntatoriOrdini(spedizioni());
    ContestoFinto contesto;
    TFrameTracking frame(contesto);
    frame.resize(1400, 800);
    frame.show();
    // Showing the frame and processing events before the loop lets the first layout and polish
    // happen outside the timed part.
    QApplication::processEvents();
    // A start date one year back covers every order, since all of them fall within the last 120
    // days.
    frame.DateEditDa->setDate(QDate::currentDate().addDays(-365));
    frame.EditCercaSpedizioni->setText(QStringLiteral("s.r.l"));
    for (auto _ : state) {
        frame.SetOrdini(lista);
        frame.AggiornaInterfacciaUtente();
        frame.modello->headerClick(TrackingGridModel::ColDestinatario);
        // repaint() paints synchronously, unlike update(), so the paint cost lands inside the
        // timed iteration.
        frame.GridOrdini->viewport()->repaint();
    }
    // The counter is read after the loop and reports the rows the filter kept.
    state.counters["righe"] = frame.GetNumeroOrdini();
}
BENCHMARK(BM_DettaglioSetOrdiniFiltroOrdinamentoPrimoDisegno)->Unit(benchmark::kMillisecond);

void BM_RiepilogoRicalcolo(benchmark::State& state)
{
    const auto lista = puntatoriOrdini(spedizioni());
    ContestoFinto contesto;
    TFrameDashboard frame(contesto);
    frame.show();
    QApplication::processEvents();
    // The list is set once outside the loop, so only the dashboard's recompute is timed.
    frame.SetOrdini(lista);
    for (auto _ : state)
        frame.AggiornaInterfacciaUtente();
    state.counters["totale"] = frame.riepilogo().totale;
}
BENCHMARK(BM_RiepilogoRicalcolo)->Unit(benchmark::kMillisecond);

void BM_EsportaCsv(benchmark::State& state)
{
    const auto lista = puntatoriOrdini(spedizioni());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tracking.csv"));
    for (auto _ : state)
        if (!EsportaTrackingDataInCsv(lista, file).isOk)
            state.SkipWithError("esportazione CSV non riuscita");
}
BENCHMARK(BM_EsportaCsv)->Unit(benchmark::kMillisecond);

void BM_EsportaExcel(benchmark::State& state)
{
    const auto lista = puntatoriOrdini(spedizioni());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tracking.xlsx"));
    for (auto _ : state)
        if (!EsportaTrackingDataInExcel(lista, file).isOk)
            state.SkipWithError("esportazione Excel non riuscita");
}
BENCHMARK(BM_EsportaExcel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A caller's QT_QPA_PLATFORM is kept, and offscreen is the default otherwise. It has to be set
    // before QApplication is constructed, because the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Stile::applicaStileApplicazione(app);
    // An Italian default locale fixes how numbers and dates are formatted in the grid and the
    // exports.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // QApplication removes the arguments Qt recognises before the benchmark library parses its own
    // flags.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
