// A keystroke in a city box over 8,000 localities (the two passes over the
// whole list, as the order forms walk it), with and without the drop-down
// refill; and the order detail form of an order with 20 parcels, from
// creation to its first paint. Run with QT_QPA_PLATFORM=offscreen.

#include "session/sessionlib.h"
#include "ui/comboeditcliente.h"
#include "ordini/suggerimentiindirizzo.h"
#include "ui/dettaglioordineform.h"
#include "ui/stile.h"
#include "ui/suggerimentiindirizzo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>
#include <random>

namespace {

// The same count sizes the session list in main and the catalogue used by the keystroke cases.
constexpr int kLocalita = 8000;

// Names built like Italian towns: "San", "Castel", "Borgo" ... + a stem +
// sometimes a suffix, up to the 32+ characters of the longest real ones.
CvBeanList<TCvDbBeanlocalita> creaLocalita(int n)
{
    // The repeated empty strings weight the draw: 3 of 12 prefixes and 3 of 10 suffixes are empty,
    // so about a quarter of names have no prefix and 30% have no suffix.
    static const char* const prefissi[] = {"", "", "", "San ", "Santa ", "Castel ", "Borgo ", "Monte ", "Villa ",
                                           "Torre ", "Rocca ", "Pieve "};
    static const char* const radici[] = {"Giovanni", "Martino", "Lorenzo", "Vittoria", "Fiorenzo", "Arsago",
                                         "Bellinzago", "Cassano", "Gorgonzola", "Melegnano", "Pontevico", "Canneto",
                                         "Quistello", "Sermide", "Zibello", "Ozzano", "Lizzano", "Fanano"};
    static const char* const suffissi[] = {"", "", "", " Lombardo", " d'Adda", " sul Naviglio", " in Belvedere",
                                           " di Piove di Sacco", " Terme", " Marittima"};
    static const char* const province[] = {"MI", "BG", "BS", "PV", "MN", "CR", "BO", "MO", "PR", "RE"};
    // A fixed seed makes the list the same on every run; adding or reordering a draw changes every
    // name after it.
    std::mt19937 rng(7);
    CvBeanList<TCvDbBeanlocalita> lista;
    for (int i = 0; i < n; ++i) {
        auto l = std::make_unique<TCvDbBeanlocalita>();
        l->setCvDblocalita(QString::fromUtf8(prefissi[rng() % std::size(prefissi)])
                           + QString::fromUtf8(radici[rng() % std::size(radici)])
                           + QString::fromUtf8(suffissi[rng() % std::size(suffissi)]));
        // The CAP ranges from 10000 to 99998 and is formatted as five digits.
        l->setCvDbcap(QStringLiteral("%1").arg(10000 + int(rng() % 89999), 5, 10, QLatin1Char('0')));
        l->setCvDbprovincia(QLatin1String(province[rng() % std::size(province)]));
        l->setCvDbnazione(QStringLiteral("IT"));
        lista.push_back(std::move(l));
    }
    return lista;
}

const CvBeanList<TCvDbBeanlocalita>& localita()
{
    // Built on first use and kept for the whole run, so both keystroke cases share one list.
    static const CvBeanList<TCvDbBeanlocalita> lista = creaLocalita(kLocalita);
    return lista;
}

// "mar": many begin with it, the first pass stops early; "qx": nothing
// matches, both passes walk all 8,000; "lombardo": only inside names.
const char* const kTesti[] = {"mar", "qx", "lombardo"};

void BM_TastoCitta(benchmark::State& state)
{
    // The catalogue is built outside the loop; only perCitta is timed.
    const SuggerimentiIndirizzo::Catalogo catalogo(localita());
    // DenseRange(0, 2) runs the case once for each entry of kTesti.
    const QString testo = QString::fromLatin1(kTesti[state.range(0)]);
    size_t voci = 0;
    for (auto _ : state) {
        const auto r = catalogo.perCitta(testo);
        voci = r.localita.size();
        // Keeps the result in use so the lookup is not optimised away.
        benchmark::DoNotOptimize(voci);
    }
    // The label reports the count from the last iteration.
    state.SetLabel(QStringLiteral("%1: %2 suggerimenti").arg(testo).arg(voci).toStdString());
}
BENCHMARK(BM_TastoCitta)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The same keystroke through the city box: the suggestions and the drop-down's entries.
void BM_TastoCittaNellaCasella(benchmark::State& state)
{
    const SuggerimentiIndirizzo::Catalogo catalogo(localita());
    LatoSuggerimenti lato;
    lato.catalogo = &catalogo;
    ComboEditCliente box;
    lato.citta = &box;
    // The helper is wired to the catalogue and the box through `lato`, as the city type; both must
    // outlive it.
    TSuggerimentiIndirizzo suggerimenti(TSuggerimentiIndirizzo::Tipo::Citta, &box, lato, nullptr);
    // The text is set once, so every iteration repeats MostraOpzioni on the same input.
    box.lineEdit()->setText(QString::fromLatin1(kTesti[state.range(0)]));
    for (auto _ : state)
        suggerimenti.MostraOpzioni(false);
    state.SetLabel(QStringLiteral("%1 voci").arg(box.voci().size()).toStdString());
}
BENCHMARK(BM_TastoCittaNellaCasella)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

std::unique_ptr<TBeanSpedizione> ordineConColli(int colli)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.cvDbid_spedizione = 123456;
    s.cvDbid_corriere = 1;
    s.cvDbid_spedizione_stato = 2;
    s.cvDbrif_ordine_cliente = QStringLiteral("ORD-2026-000123");
    s.cvDbrif_cliente = QStringLiteral("SP-2026-000123");
    s.cvDbmitt_nome = QStringLiteral("Orvalis Abbigliamento S.r.l.");
    s.cvDbmitt_indirizzo1 = QStringLiteral("Via Alessandro Volta 18");
    s.cvDbmitt_cap = QStringLiteral("20121");
    s.cvDbmitt_citta = QStringLiteral("Milano");
    s.cvDbdest_nome = QStringLiteral("Caffè Dell'Àncora & Figli");
    s.cvDbdest_indirizzo1 = QStringLiteral("Piazza Maggiore 1");
    s.cvDbdest_citta = QStringLiteral("San Giovanni in Persiceto e dintorni");
    s.cvDbn_colli = colli;
    s.cvDbpeso = 123.45;
    s.cvDbcontrassegno = 5;
    s.cvDbimporto_contrassegno = 12345.67;
    for (int i = 0; i < colli; ++i) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->cvDbid_collo = i + 1;
        // Three-digit parcel index after a fixed stem: parcel 7 gets 12345678901007.
        c->cvDbtracking_number = QStringLiteral("12345678901%1").arg(i, 3, 10, QLatin1Char('0'));
        // The weight is split evenly: 123.45 / 20 gives 6.1725 per parcel.
        c->cvDbpeso = 123.45 / colli;
        s.listcollo.push_back(std::move(c));
    }
    for (TIdServizioSupplemento id : {TIdServizioSupplemento::CONSPIA, TIdServizioSupplemento::APPUNT}) {
        auto servizio = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        servizio->cvDbid_servizio_supplemento = int(id);
        o->listServiziSupplementi.push_back(std::move(servizio));
    }
    return o;
}

void BM_DettaglioOrdinePrimoDisegno(benchmark::State& state)
{
    // The order is built once; every iteration constructs a new form from it.
    const auto ordine = ordineConColli(20);
    for (auto _ : state) {
        // The form lives in the loop body, so its construction, show, repaint and destruction are
        // timed; only hide is excluded.
        TDettaglioOrdineForm form(*ordine, state.range(0) == 1);
        form.show();
        form.repaint();
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
}
// Arg(1) passes true as the form's second argument, Arg(0) passes false.
BENCHMARK(BM_DettaglioOrdinePrimoDisegno)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The style and the Italian locale are set before any form is built, so the timed forms use
    // them.
    Stile::applicaStileApplicazione(app);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // A session as after a login: the national list of localities and the two sorted lists.
    auto sessione = std::make_unique<TSessionLib>();
    sessione->listDbBeanlocalita = creaLocalita(kLocalita);
    for (const char* p : {"BG - Bergamo", "BO - Bologna", "BS - Brescia", "MI - Milano", "MN - Mantova"})
        sessione->listSiglaDenominazioneProvincia << QString::fromUtf8(p);
    sessione->listSiglaDenominazioneNazione << QStringLiteral("IT - Italia") << QStringLiteral("SM - San Marino");
    SetSessionLib(std::move(sessione));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The session is released after the benchmarks, while QApplication is still alive.
    SetSessionLib(nullptr);
    return 0;
}
