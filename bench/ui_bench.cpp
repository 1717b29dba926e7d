// The order grid at 20,000 orders: SetOrdini with the default sort and the
// first paint, a sort by a text column, scrolling to the end; and the login
// window from creation to its first paint (no server, no update checks).
// Run with QT_QPA_PLATFORM=offscreen.

#include "documents/sdautil.h"
#include "session/managerparametri.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "startup/loginform.h"

#include "grigliaoffscreen.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <vector>

namespace {

// The order grid is measured at 20,000 rows.
constexpr int kOrdini = 20000;

// Seeded with 42, the data is the same on every run. Postal codes are 10000..99998 and parcels
// 1..4. Weights are 0..29.99 and volumes 0..0.099. Order dates are 46000 plus 0..99.999. Every
// third order (i%3==0) gets connector 10 and the rest get 1, and every order has the same courier
// description.
std::vector<std::unique_ptr<TBeanSpedizione>> creaOrdini(int n)
{
    static const char* const nomi[] = {"Rossi", "Bianchi", "Verdi", "Esposito", "Romano", "Colombo", "Ricci",
                                       "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini"};
    static const char* const citta[] = {"Milano", "Roma", "Napoli", "Torino", "Palermo", "Genova", "Bologna"};
    std::mt19937 rng(42);
    std::vector<std::unique_ptr<TBeanSpedizione>> ordini;
    ordini.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_spedizione(int32_t(rng() % 1000000));
        s.setCvDbrif_ordine_cliente(QStringLiteral("ORD-%1").arg(rng() % 100000));
        s.setCvDbrif_cliente(QStringLiteral("SP-%1").arg(i));
        s.setCvDbdest_nome(QStringLiteral("%1 %2").arg(QLatin1String(nomi[rng() % 14])).arg(rng() % 997));
        s.setCvDbdest_citta(QLatin1String(citta[rng() % 7]));
        s.setCvDbdest_cap(QString::number(10000 + rng() % 89999));
        s.setCvDbdest_provincia(QStringLiteral("MI"));
        s.setCvDbdest_nazione(QStringLiteral("IT"));
        s.setCvDbn_colli(int32_t(1 + rng() % 4));
        s.setCvDbpeso(double(rng() % 3000) / 100.0);
        s.setCvDbvolume(double(rng() % 100) / 1000.0);
        s.setCvDbdata_ordine(46000.0 + double(rng() % 100000) / 1000.0);
        s.setCvDbid_connettore(i % 3 == 0 ? 10 : 1);
        o->cvDbBeancorriere.setCvDbdesc_corriere(QStringLiteral("SDA Express"));
        ordini.push_back(std::move(o));
    }
    return ordini;
}

// Each iteration reloads the whole list, recomputes the column widths and paints synchronously, so
// all three costs are timed together.
void BM_SetOrdiniEPrimoDisegno(benchmark::State& state)
{
    const auto ordini = creaOrdini(kOrdini);
    const auto lista = puntatoriOrdini(ordini);
    GrigliaOffscreen g;
    for (auto _ : state) {
        g.model.SetOrdini(lista);
        g.view.InitLarghezzaColonne();
        g.view.viewport()->repaint();
    }
    // The counter reports the model's rows after the last reload.
    state.counters["righe"] = g.model.rowCount();
}
BENCHMARK(BM_SetOrdiniEPrimoDisegno)->Unit(benchmark::kMillisecond);

void BM_OrdinaPerDestinatario(benchmark::State& state)
{
    const auto ordini = creaOrdini(kOrdini);
    GrigliaOffscreen g;
    g.model.SetOrdini(puntatoriOrdini(ordini));
    for (auto _ : state) {
        // The same column header is clicked every iteration, after a single load done outside the
        // timing.
        g.model.headerClick(OrdiniGridModel::ColDestinatario);
        g.view.viewport()->repaint();
    }
}
BENCHMARK(BM_OrdinaPerDestinatario)->Unit(benchmark::kMillisecond);

// Scrolling paints only the rows in view: the grid owns no widget per row.
void BM_ScorrimentoFinoAllaFine(benchmark::State& state)
{
    const auto ordini = creaOrdini(kOrdini);
    GrigliaOffscreen g;
    g.model.SetOrdini(puntatoriOrdini(ordini));
    // passo alternates the target between half the maximum and the maximum, so each iteration
    // moves the view and paints different rows. With a maximum of 19,970, the targets go 9,985,
    // 19,970, 9,985 and so on.
    QScrollBar* bar = g.view.verticalScrollBar();
    int passo = 0;
    for (auto _ : state) {
        bar->setValue((passo++ % 2) ? bar->maximum() : bar->maximum() / 2);
        g.view.viewport()->repaint();
    }
    // The counter reports the viewport's child widgets, so a widget per row would show up as a
    // count near the row count.
    state.counters["widget_figli"] = double(g.view.viewport()->findChildren<QWidget*>().size());
}
BENCHMARK(BM_ScorrimentoFinoAllaFine)->Unit(benchmark::kMillisecond);

void BM_AvvioFinestraLogin(benchmark::State& state)
{
    // The config sits under a temporary documents folder named by CORVANE_DOCUMENTS_DIR, which is
    // set before the loop so each new window finds it. Its server URL is on loopback port 1.
    QTemporaryDir documenti;
    qputenv("CORVANE_DOCUMENTS_DIR", documenti.path().toUtf8());
    QDir().mkpath(documenti.path() + QStringLiteral("/Corvane/config"));
    QFile ini(documenti.path() + QStringLiteral("/Corvane/config/corvane.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Url]\nserver=http://127.0.0.1:1\n");
    ini.close();
    for (auto _ : state) {
        TLoginForm login;
        // Two arguments skip the version and template checks.
        login.InizializzaSessioneNonAutenticata({QStringLiteral("-"), QStringLiteral("-")});
        login.show();
        login.repaint();
        // Hiding is left out of the timing, but the window's destructor at the end of each
        // iteration runs while timing is on.
        state.PauseTiming();
        login.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AvvioFinestraLogin)->Unit(benchmark::kMillisecond);

} // namespace

// The Qt application setup and the benchmark run are both left to eseguiBenchmarkOffscreen.
int main(int argc, char** argv)
{
    return eseguiBenchmarkOffscreen(argc, argv);
}
