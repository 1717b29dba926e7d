// The tracking pages' rules without widgets: colour tables, filter and sort,
// the dashboard's figures, the courier link, the exports and the events.

#include "foundation/cvllogger.h"
#include "model/testogriglia.h"
#include "tracking/coloritracking.h"
#include "tracking/esportazionetracking.h"
#include "tracking/eventitracking.h"
#include "tracking/riepilogotracking.h"
#include "tracking/trackinggridmodel.h"

#include "trackingfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <QTemporaryDir>

using namespace trackingfixture;
using namespace ColoriTracking;

namespace {

// Sets the Italian locale once before any test, so dates and decimals come out in Italian form.
class ItalianLocale : public ::testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
};
// Registering during static initialisation puts the environment in place before the tests run;
// gtest takes ownership of the object.
const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new ItalianLocale);

// Read once at start-up. Every date below is relative to it, so the tests do not depend on the
// calendar.
const QDate kOggi = QDate::currentDate();

// ---- colour tables

struct ColoreStato {
    int id;
    // Whether the lookup should report a colour. When false, both colours must stay untouched.
    bool colorato;
    // The background colour expected when colorato is true.
    uint32_t sfondo;
    uint32_t testo;
};

// Each instance checks one row of the shipment-state colour table.
class ColoriStatoSpedizione : public ::testing::TestWithParam<ColoreStato> {};

TEST_P(ColoriStatoSpedizione, Table)
{
    const ColoreStato c = GetParam();
    // Sentinel values. A lookup that returns false must write neither output, and only non-zero
    // starting values can show that.
    uint32_t sfondo = 0x12345678;
    uint32_t testo = 0x87654321;
    EXPECT_EQ(GetTrackingStatoSpedizioneGridCellColor(c.id, sfondo, testo), c.colorato);
    EXPECT_EQ(sfondo, c.colorato ? c.sfondo : 0x12345678u) << "a missing row leaves the colours unset";
    EXPECT_EQ(testo, c.colorato ? c.testo : 0x87654321u);
}

// Ids 1 to 8 are coloured, while 0, 9 and -1, just outside that range, are not. Several states
// share blue with white text.
INSTANTIATE_TEST_SUITE_P(Stati, ColoriStatoSpedizione,
                         ::testing::Values(ColoreStato{0, false, 0, 0}, ColoreStato{1, true, kGrigioChiaro, kNero},
                                           ColoreStato{2, true, kBlu, kBianco}, ColoreStato{3, true, kBlu, kBianco},
                                           ColoreStato{4, true, kVerdePrato, kNero},
                                           ColoreStato{5, true, kArancio, kBianco},
                                           ColoreStato{6, true, kRosso, kBianco}, ColoreStato{7, true, kBlu, kBianco},
                                           ColoreStato{8, true, kBlu, kBianco}, ColoreStato{9, false, 0, 0},
                                           ColoreStato{-1, false, 0, 0}),
                         [](const ::testing::TestParamInfo<ColoreStato>& info) {
                             const int id = info.param.id;
                             // gtest names allow only letters, digits and underscores, so -1
                             // becomes StatoMeno1.
                             return id < 0 ? "StatoMeno" + std::to_string(-id) : "Stato" + std::to_string(id);
                         });

struct ColoreTipo {
    // The type letter, compared exactly as written.
    const char* tipo;
    bool colorato;
    uint32_t sfondo;
    uint32_t testo;
};

class ColoriTipoStato : public ::testing::TestWithParam<ColoreTipo> {};

TEST_P(ColoriTipoStato, Table)
{
    const ColoreTipo c = GetParam();
    // Sentinels 1 and 2 show that a miss leaves both outputs untouched.
    uint32_t sfondo = 1;
    uint32_t testo = 2;
    EXPECT_EQ(GetTrackingStatoGridCellColor(QLatin1String(c.tipo), sfondo, testo), c.colorato);
    EXPECT_EQ(sfondo, c.colorato ? c.sfondo : 1u);
    EXPECT_EQ(testo, c.colorato ? c.testo : 2u);
}

// Only the four upper-case letters are coloured. A lower-case letter, an empty text and a doubled
// letter are all misses.
INSTANTIATE_TEST_SUITE_P(Tipi, ColoriTipoStato,
                         ::testing::Values(ColoreTipo{"C", true, 0xFF7CFC00, 0xFF000000},
                                           ColoreTipo{"E", true, 0xFFFF0000, 0xFFFFFFFF},
                                           ColoreTipo{"S", true, 0xFF0000FF, 0xFFFFFFFF},
                                           ColoreTipo{"W", true, 0xFFFFA500, 0xFFFFFFFF},
                                           ColoreTipo{"R", false, 0, 0}, ColoreTipo{"c", false, 0, 0},
                                           ColoreTipo{"", false, 0, 0}, ColoreTipo{"CC", false, 0, 0}),
                         [](const ::testing::TestParamInfo<ColoreTipo>& info) {
                             // "C" and "c" are different cases: the letter is kept as it is.
                             return *info.param.tipo ? "Tipo_" + std::string(info.param.tipo) : std::string("TipoVuoto");
                         });

// ---- dashboard

struct CasoRiepilogo {
    const char* nome;
    // States of the shipments built for the case, all dated inside the 90-day window.
    std::vector<int> stati; // tracking state of each recent shipment
    // The expected counts of delivered, in-transit and registered shipments, and their total.
    int consegnate, inTransito, inserite, totale;
    // The expected percentages of the same three groups. In every case they add up to 100.
    int pc, pt, pr;
};

// Parametrised by CasoRiepilogo; each instance is named after the case's nome.
class Riepilogo : public ::testing::TestWithParam<CasoRiepilogo> {};

TEST_P(Riepilogo, CountsAndPercentages)
{
    const CasoRiepilogo& c = GetParam();
    Lista l;
    int id = 1;
    for (int stato : c.stati)
        l.aggiungi({.id = id++, .dataOrdine = giorni(kOggi.addDays(-3)), .statoTracking = stato});
    const RiepilogoTracking r = calcolaRiepilogoTracking(l.ordini(), kOggi);
    EXPECT_EQ(r.consegnate, c.consegnate);
    EXPECT_EQ(r.inTransito, c.inTransito);
    EXPECT_EQ(r.inseriteASistema, c.inserite);
    EXPECT_EQ(r.totale, c.totale);
    EXPECT_EQ(r.percentualeConsegnate, c.pc);
    EXPECT_EQ(r.percentualeInTransito, c.pt);
    EXPECT_EQ(r.percentualeInseriteASistema, c.pr);
    // gradi turns the percentages into pie-slice angles at 3.6 degrees per percent, so 75% in
    // transit is 270 degrees and the three slices close the circle.
    const auto gradi = r.gradi();
    EXPECT_DOUBLE_EQ(gradi[0] + gradi[1] + gradi[2], 360.0);
    EXPECT_DOUBLE_EQ(gradi[1], c.pt * 3.6);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Riepilogo,
    ::testing::Values(CasoRiepilogo{"UnoPerStato", {4, 3, 1}, 1, 1, 1, 3, 33, 33, 34},
                      CasoRiepilogo{"UnoConsegnatoTreInTransito", {4, 3, 3, 3}, 1, 3, 0, 4, 25, 75, 0},
                      CasoRiepilogo{"NessunaSpedizione", {}, 0, 0, 0, 0, 0, 0, 100},
                      CasoRiepilogo{"SoloStatiNonContati", {0, 2, 5, 6, 7, 8, 9}, 0, 0, 0, 0, 0, 0, 100},
                      // 12.5 -> 12 and 87.5 -> 88: halves go to the even neighbour.
                      CasoRiepilogo{"MetaVersoIlPari", {4, 3, 3, 3, 3, 3, 3, 3}, 1, 7, 0, 8, 12, 88, 0},
                      // 37.5 -> 38, 62.5 -> 62, the registered ones take the rest.
                      CasoRiepilogo{"MetaVersoIlPariDueVolte", {4, 4, 4, 3, 3, 3, 3, 3}, 3, 5, 0, 8, 38, 62, 0},
                      CasoRiepilogo{"AltriStatiNonContati", {4, 6, 3, 5, 1, 0}, 1, 1, 1, 3, 33, 33, 34},
                      CasoRiepilogo{"TerzoComeResto", {4, 4, 3, 3, 1, 1, 1}, 2, 2, 3, 7, 29, 29, 42}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Riepilogo, NinetyDaysCountAndNinetyOneDoNot)
{
    // The window is counted in whole days, not hours: any time on day -90 is inside, any time on
    // day -91 is outside, and today or later always counts.
    struct {
        QDate giorno;
        QTime ora;
        bool recente;
    } casi[] = {
        {kOggi.addDays(-90), QTime(0, 0), true},        {kOggi.addDays(-90), QTime(23, 59, 59), true},
        {kOggi.addDays(-91), QTime(23, 59, 59, 999), false}, {kOggi.addDays(-91), QTime(0, 0), false},
        {kOggi, QTime(23, 0), true},                      {kOggi.addDays(5), QTime(8, 0), true},
    };
    for (const auto& c : casi) {
        // A fresh list per case, so each count sees exactly one shipment.
        Lista l;
        TBeanSpedizione& s = l.aggiungi({.dataOrdine = giorni(c.giorno, c.ora), .statoTracking = 4});
        // IsSpedizioneRecente and the dashboard count must agree on the same boundary.
        EXPECT_EQ(IsSpedizioneRecente(s, kOggi), c.recente) << c.giorno.toString().toStdString();
        EXPECT_EQ(calcolaRiepilogoTracking(l.ordini(), kOggi).consegnate, c.recente ? 1 : 0);
    }
}

TEST(Riepilogo, ListLoadedWithoutTrackingDataCountsNothing)
{
    Lista l;
    TBeanSpedizione& s = l.aggiungi({.dataOrdine = giorni(kOggi), .statoTracking = 4});
    // Without tracking data the shipment has no tracking-state row: id 0.
    s.cvDbBeanSpedizione.tabtracking_stato_spedizione.reset();
    // A shipment without its tracking-state row falls in no group, so it is not in the total
    // either.
    EXPECT_EQ(calcolaRiepilogoTracking(l.ordini(), kOggi).totale, 0);
}

// ---- shipments grid: filter and sort

class GrigliaTracking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Five shipments, added out of id order. Shipment 10 is on the last minute of day -90
        // (inside the window) and 12 on day -91 (outside). Shipment 11 was delivered at midnight
        // today and has an event, 13 is in the unknown state 9, and 14 is registered tomorrow.
        l.aggiungi({.id = 10, .dataOrdine = giorni(kOggi.addDays(-90), QTime(23, 59)), .statoTracking = 3,
                    .rifOrdine = QStringLiteral("ORD-ÀRCO-10"), .destinatario = QStringLiteral("Zeta Ottica")});
        l.aggiungi({.id = 12, .dataOrdine = giorni(kOggi.addDays(-91), QTime(23, 59)), .statoTracking = 3,
                    .destinatario = QStringLiteral("fuori dal periodo")});
        l.aggiungi({.id = 11, .dataOrdine = giorni(kOggi, QTime(0, 0)), .statoTracking = 4,
                    .rifSpedizione = QStringLiteral("SP-bologna-7"), .destinatario = QStringLiteral("alfa srl"),
                    .ultimoEvento = giorni(kOggi, QTime(0, 0))});
        l.aggiungi({.id = 13, .dataOrdine = giorni(kOggi.addDays(-2)), .statoTracking = 9,
                    .destinatario = QStringLiteral("Beta")});
        l.aggiungi({.id = 14, .dataOrdine = giorni(kOggi.addDays(1)), .statoTracking = 1,
                    .destinatario = QStringLiteral("domani")});
        // Default filter: the last 90 days up to today, with no text and no state.
        modello.setFiltro(FiltroTracking::predefinito(kOggi));
    }
    // Returns the ids in the order the model shows them, after filtering and sorting.
    std::vector<int> ids() const
    {
        std::vector<int> v;
        for (const TBeanSpedizione* s : modello.listBeanSpedizioneVisualizzati())
            v.push_back(s->cvDbBeanSpedizione.cvDbid_spedizione);
        return v;
    }
    Lista l;
    TrackingGridModel modello;
};

TEST_F(GrigliaTracking, DefaultFilterShowsTheLastNinetyDaysHighestIdFirst)
{
    modello.SetOrdini(l.ordini());
    // Shipment 14 (tomorrow) and 12 (day -91) fall outside the default filter, while 13 still
    // shows despite its unknown state. Rows come highest id first, and no column counts as sorted
    // until a header is clicked.
    EXPECT_EQ(ids(), (std::vector<int>{13, 11, 10}));
    EXPECT_FALSE(modello.colonnaOrdinataCorrente().has_value());
}

TEST_F(GrigliaTracking, FilterByTextDateAndState)
{
    struct {
        const char* nome;
        QString testo;
        // Entry of the state list, turned into a state id by getFiltroIdTrackingStatoSpedizione.
        int voce;
        // Filter bounds, in days from today.
        int daGiorni;
        int aGiorni;
        std::vector<int> attesi;
    } casi[] = {
        {"testo nel rif. ordine, maiuscole e accenti", QStringLiteral("àrco"), 0, -90, 0, {10}},
        {"testo nel rif. spedizione", QStringLiteral("BOLOGNA"), 0, -90, 0, {11}},
        {"testo nel destinatario", QStringLiteral("bETA"), 0, -90, 0, {13}},
        {"la lettera di vettura non conta", QStringLiteral("6000000"), 0, -90, 0, {}},
        {"in transito", QString(), 2, -90, 0, {10}},
        {"consegnate", QString(), 3, -90, 0, {11}},
        {"inserite a sistema, fino a domani", QString(), 1, -90, 1, {14}},
        {"un giorno solo, orari ignorati", QString(), 0, 0, 0, {11}},
        {"intervallo ampio", QString(), 0, -365, 30, {14, 13, 12, 11, 10}},
    };
    for (const auto& c : casi) {
        // A fresh filter for each case, so text, dates and state never carry over from the
        // previous one.
        FiltroTracking f;
        // Text search ignores case, including accented capitals, so 'àrco' finds 'ÀRCO'. It looks
        // in the order reference, the shipment reference and the recipient, but not the waybill. A
        // one-day range keeps shipment 11, because the time of day is ignored.
        f.testo = c.testo;
        f.da = kOggi.addDays(c.daGiorni);
        f.a = kOggi.addDays(c.aGiorni);
        f.idTrackingStatoSpedizione = getFiltroIdTrackingStatoSpedizione(c.voce);
        modello.setFiltro(f);
        // The same model is reused: the filter is set first, then the orders are loaded into it.
        modello.SetOrdini(l.ordini());
        EXPECT_EQ(ids(), c.attesi) << c.nome;
    }
}

TEST(FiltroStato, EntriesGiveTheirStateIds)
{
    // Entry 0 is empty and stands for all states.
    EXPECT_EQ(vociFiltroStatoTracking(),
              (QStringList{QString(), QStringLiteral("Inserite a sistema"), QStringLiteral("In transito"),
                           QStringLiteral("Consegnate")}));
    // The index is voce + 1. Entries -1 and 4, outside the list, give 0 like the empty entry,
    // which means no state filter; the other entries give 1, 3 and 4.
    const int attesi[] = {0, 0, 1, 3, 4, 0};
    for (int voce = -1; voce < 5; ++voce)
        EXPECT_EQ(getFiltroIdTrackingStatoSpedizione(voce), attesi[voce + 1]) << voce;
}

TEST_F(GrigliaTracking, HeaderClicksSortAndToggle)
{
    // A default-built filter has no date or state bounds, so all five shipments take part.
    FiltroTracking tutto;
    modello.setFiltro(tutto);
    modello.SetOrdini(l.ordini());
    // The first click sorts ascending, ignoring case, giving recipients of shipments 11, 13, 14,
    // 12 and 10 in that order.
    modello.headerClick(TrackingGridModel::ColDestinatario);
    EXPECT_EQ(ids(), (std::vector<int>{11, 13, 14, 12, 10})) << "texts ignore the case";
    EXPECT_TRUE(modello.isColonnaOrdinataCrescente());
    // A second click on the same column reverses the order.
    modello.headerClick(TrackingGridModel::ColDestinatario);
    EXPECT_EQ(ids(), (std::vector<int>{10, 12, 14, 13, 11}));
    EXPECT_FALSE(modello.isColonnaOrdinataCrescente());
    // Link cannot be sorted, so both the order and the sorted column stay as they were.
    modello.headerClick(TrackingGridModel::ColLink);
    EXPECT_EQ(ids(), (std::vector<int>{10, 12, 14, 13, 11})) << "Link sorts nothing";
    EXPECT_EQ(modello.colonnaOrdinataCorrente(), TrackingGridModel::ColDestinatario);
    // A newly clicked column starts ascending: order dates run from day -91 to tomorrow.
    modello.headerClick(TrackingGridModel::ColDataOrdine);
    EXPECT_EQ(ids(), (std::vector<int>{12, 10, 13, 11, 14}));
    modello.headerClick(TrackingGridModel::ColStato);
    // "", "Consegnata", "In transito" x2 (stable), "Inserita a sistema", "Stato sconosciuto"
    EXPECT_EQ(ids(), (std::vector<int>{11, 12, 10, 14, 13}));
    modello.headerClick(TrackingGridModel::ColId);
    EXPECT_EQ(ids(), (std::vector<int>{10, 11, 12, 13, 14}));
}

TEST_F(GrigliaTracking, CellTexts)
{
    FiltroTracking tutto;
    modello.setFiltro(tutto);
    modello.SetOrdini(l.ordini());
    // Returns the row of a shipment by id, or -1 if it is not shown.
    const auto riga = [&](int id) {
        for (int r = 0; r < modello.rowCount(); ++r)
            if (modello.spedizione(r)->cvDbBeanSpedizione.cvDbid_spedizione == id)
                return r;
        return -1;
    };
    EXPECT_EQ(modello.testoCella(TrackingGridModel::ColStato, riga(13)), QString())
        << "state 9 has no colours: its cell stays empty";
    // descrizioneStato still gives a text for the unknown state, even though the cell shows none.
    EXPECT_EQ(TrackingGridModel::descrizioneStato(*modello.spedizione(riga(13))), QStringLiteral("Stato sconosciuto"));
    EXPECT_EQ(modello.testoCella(TrackingGridModel::ColStato, riga(11)), QStringLiteral("Consegnata"));
    // Delivered is painted with kVerdePrato, as in the state colour table.
    EXPECT_EQ(modello.data(modello.index(riga(11), TrackingGridModel::ColStato), TrackingRuoli::Sfondo).toUInt(),
              kVerdePrato);
    EXPECT_FALSE(modello.data(modello.index(riga(11), TrackingGridModel::ColDestinatario), TrackingRuoli::Sfondo).isValid())
        << "only the Stato cells are painted";
    EXPECT_EQ(modello.testoCella(TrackingGridModel::ColDataEvento, riga(10)), QString()) << "no event yet";
    // The event date uses the same formatting the grids use for any date-time, here the whole day
    // number of midnight today.
    EXPECT_EQ(modello.testoCella(TrackingGridModel::ColDataEvento, riga(11)),
              TestoGriglia::formattaDataOra(std::floor(giorni(kOggi))));
    // Shipment 11 was given no parcel count, so it has the fixture's default of two.
    EXPECT_EQ(modello.testoCella(TrackingGridModel::ColColli, riga(11)), QStringLiteral("2"));
    EXPECT_EQ(TrackingGridModel::intestazione(TrackingGridModel::ColLink), QStringLiteral("Link"));
}

TEST(GrigliaColliEventi, ParcelsAndEventsWithTheirColours)
{
    Lista l;
    // Three parcels, with four events each.
    TBeanSpedizione& s = l.aggiungi({.id = 5, .dataOrdine = giorni(kOggi), .colli = 3, .eventiPerCollo = 4});
    // Removes the tracking-state row behind the third parcel's courier state, so that parcel's
    // state cell is neither written nor painted.
    s.cvDbBeanSpedizione.listcollo[2]->tabtracking_stato_corriere->tabtracking_stato.reset();
    ColliGridModel colli;
    colli.setSpedizione(&s);
    ASSERT_EQ(colli.rowCount(), 3);
    EXPECT_EQ(colli.testoCella(ColliGridModel::ColNumeroCollo, 1), QStringLiteral("600000000005002"));
    EXPECT_EQ(colli.testoCella(ColliGridModel::ColStato, 0), QStringLiteral("CONSEGNATA"));
    EXPECT_EQ(colli.data(colli.index(0, ColliGridModel::ColStato), TrackingRuoli::Sfondo).toUInt(), kVerdePrato);
    EXPECT_EQ(colli.testoCella(ColliGridModel::ColStato, 2), QString()) << "no tracking state: not painted";
    EXPECT_FALSE(colli.data(colli.index(2, ColliGridModel::ColStato), TrackingRuoli::Sfondo).isValid());
    EventiGridModel eventi;
    // The events grid shows one parcel at a time, here the second one taken from the parcel grid.
    eventi.setCollo(colli.collo(1));
    ASSERT_EQ(eventi.rowCount(), 4);
    EXPECT_EQ(eventi.testoCella(EventiGridModel::ColStato, 0), QStringLiteral("IN TRANSITO"));
    // The Testo role carries the text colour of the state cell.
    EXPECT_EQ(eventi.data(eventi.index(0, EventiGridModel::ColStato), TrackingRuoli::Testo).toUInt(), kBianco);
    EXPECT_EQ(eventi.testoCella(EventiGridModel::ColFirma, 3), QStringLiteral("Dell'Acqua Piergiorgio"));
    // Setting nullptr empties both models.
    eventi.setCollo(nullptr);
    colli.setSpedizione(nullptr);
    EXPECT_EQ(eventi.rowCount() + colli.rowCount(), 0);
}

// ---- courier link

TEST(LinkCorriere, WaybillOfTheFirstParcelUrlSafe)
{
    Lista l;
    TBeanSpedizione& s = l.aggiungi({.id = 7, .colli = 2});
    // Every [ldv] in the template is replaced; here there are two.
    const QString modello = QStringLiteral("https://www.sda.it/tracking?ldv=[ldv]&copia=[ldv]");
    EXPECT_EQ(urlTrackingSpedizione(modello, s),
              QStringLiteral("https://www.sda.it/tracking?ldv=600000000007001&copia=600000000007001"));
    // The tracking number is percent-encoded as UTF-8, so spaces, &, =, # and accented letters
    // cannot break the query: è becomes %C3%A8.
    s.cvDbBeanSpedizione.listcollo[0]->setCvDbtracking_number(QStringLiteral("AB 12&x=1#è"));
    EXPECT_EQ(urlTrackingSpedizione(modello, s),
              QStringLiteral("https://www.sda.it/tracking?ldv=AB%2012%26x%3D1%23%C3%A8&copia=AB%2012%26x%3D1%23%C3%A8"));
    EXPECT_EQ(urlTrackingSpedizione(QString(), s), QString()) << "no address configured";
    s.cvDbBeanSpedizione.listcollo.clear();
    EXPECT_EQ(urlTrackingSpedizione(modello, s), QString()) << "no parcels: nothing to open";
}

// ---- exports

class Esportazione : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Logging goes to a file in the temporary folder, so tests can look for their error
        // messages there. TearDown stops it.
        CvlLogger::LogStart(QString(), dir.filePath(QStringLiteral("cv.log")), QString());
        // Legal limits and awkward texts: semicolons, quotes, accents, a long name.
        l.aggiungi({.id = 2147483, .dataOrdine = giorni(QDate(2026, 12, 1), QTime(9, 5, 7)), .statoTracking = 4,
                    .rifOrdine = QStringLiteral("A;B"), .rifSpedizione = QStringLiteral("Rif \"speciale\";X"),
                    .destinatario = QString(QStringLiteral("Società Cooperativa Agricola Montecatini Terme Val di Nievole ")).left(70),
                    .colli = 12, .ultimoEvento = giorni(QDate(2026, 12, 3), QTime(18, 45))});
        // Second shipment: state 0, no events, one parcel, an order at midnight and an empty
        // shipment reference.
        l.aggiungi({.id = 7, .dataOrdine = giorni(QDate(2026, 11, 30), QTime(0, 0)), .statoTracking = 0,
                    .rifOrdine = QStringLiteral("Il \"nostro\" ordine"), .rifSpedizione = QString(),
                    .destinatario = QStringLiteral("Ünal Çelik"), .colli = 1, .eventiPerCollo = 0});
    }
    void TearDown() override { CvlLogger::LogEnd(); }
    // Returns the whole log text, or an empty text if the file cannot be opened.
    QString log() const
    {
        QFile f(dir.filePath(QStringLiteral("cv.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The folder and its files are removed when the fixture ends.
    QTemporaryDir dir;
    Lista l;
};

TEST(CampoCsv, QuotingRule)
{
    // A field with a ';' or a line break is wrapped in double quotes, and its inner double quotes
    // become single quotes; an unwrapped field keeps its quotes. A field starting with =, @, tab
    // or CR, or with + or - not followed by a plain number, first gets an apostrophe, before any
    // wrapping.
    const struct {
        QString campo;
        QString atteso;
    } casi[] = {
        {QStringLiteral("A;B"), QStringLiteral("\"A;B\"")},
        {QStringLiteral("A;\"B\""), QStringLiteral("\"A;'B'\"")},
        {QStringLiteral("A\"B"), QStringLiteral("A\"B")},
        {QStringLiteral("Via Roma, 1"), QStringLiteral("Via Roma, 1")},
        {QString(), QString()},
        {QStringLiteral(";"), QStringLiteral("\";\"")},
        {QStringLiteral("riga 1\r\nriga 2"), QStringLiteral("\"riga 1\r\nriga 2\"")},
        // What a spreadsheet would run as a formula or a command stays text.
        {QStringLiteral("=1+2"), QStringLiteral("'=1+2")},
        {QStringLiteral("@cmd|calc"), QStringLiteral("'@cmd|calc")},
        {QStringLiteral("-5+3"), QStringLiteral("'-5+3")},
        {QStringLiteral("+SUM(1;2)"), QStringLiteral("\"'+SUM(1;2)\"")},
        {QStringLiteral("\t=1"), QStringLiteral("'\t=1")},
        {QStringLiteral("\r=1"), QStringLiteral("\"'\r=1\"")},
        {QStringLiteral("=\"x\";y"), QStringLiteral("\"'='x';y\"")},
        // Plain numbers, and signs elsewhere than at the start, are unchanged.
        {QStringLiteral("-5"), QStringLiteral("-5")},
        {QStringLiteral("+39"), QStringLiteral("+39")},
        {QStringLiteral("-12,50"), QStringLiteral("-12,50")},
        {QStringLiteral("1+2"), QStringLiteral("1+2")},
        {QStringLiteral("a=b@c"), QStringLiteral("a=b@c")},
        {QStringLiteral("-"), QStringLiteral("'-")},
    };
    for (const auto& c : casi)
        EXPECT_EQ(campoCsvTracking(c.campo), c.atteso) << c.campo.toStdString();
}

TEST_F(Esportazione, CsvExactText)
{
    const QString file = dir.filePath(QStringLiteral("tracking.csv"));
    {
        QFile vecchio(file);
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write(QByteArray(5000, 'x'));
    }
    const TMxEsito esito = EsportaTrackingDataInCsv(l.ordini(), file);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Rows end in CRLF. Date-times with a time show seconds, while a midnight order date shows the
    // day alone. A shipment without events leaves the event date and state empty.
    const QString atteso = QStringLiteral(
        "ID;Data Ordine;Rif. Ordine;Rif. Spedizione;Tracking Number;Destinatario;N. Colli;Data Evento;Stato\r\n"
        "2147483;01/12/2026 09:05:07;\"A;B\";\"Rif 'speciale';X\";60000002147483;%1;12;03/12/2026 18:45:00;Consegnata\r\n"
        "7;30/11/2026;Il \"nostro\" ordine;;600000000007;Ünal Çelik;1;;\r\n")
                               .arg(l.possedute[0]->cvDbBeanSpedizione.cvDbdest_nome);
    const QByteArray letto = f.readAll();
    ASSERT_TRUE(letto.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark, as spreadsheets recognise it";
    EXPECT_EQ(QString::fromUtf8(letto.mid(3)), atteso);
}

TEST_F(Esportazione, CsvFormulasStayTextEverythingElseByteForByte)
{
    // Texts pasted from shop software that a spreadsheet would run, and
    // letters outside Western Europe.
    l.possedute[0]->cvDbBeanSpedizione.setCvDbrif_ordine_cliente(QStringLiteral("=1+2"));
    l.possedute[0]->cvDbBeanSpedizione.setCvDbrif_cliente(QStringLiteral("@cmd|calc"));
    l.possedute[0]->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("-5+3 Łódź Ørsted"));
    l.possedute[1]->cvDbBeanSpedizione.setCvDbrif_ordine_cliente(QStringLiteral("+SUM(1;2)"));
    l.possedute[1]->cvDbBeanSpedizione.setCvDbrif_cliente(QStringLiteral("-5"));
    l.possedute[1]->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Bar \"Ai 2 = amici\" @Roma"));
    const QString file = dir.filePath(QStringLiteral("formule.csv"));
    const TMxEsito esito = EsportaTrackingDataInCsv(l.ordini(), file);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // mid(3) drops the byte-order mark. The four pieces are the header, the two rows and the empty
    // piece after the last newline.
    const QList<QByteArray> righe = f.readAll().mid(3).split('\n');
    ASSERT_EQ(righe.size(), 4);
    // Formula-like texts get the apostrophe, while letters beyond Western Europe come out as UTF-8
    // unchanged.
    EXPECT_TRUE(righe[1].startsWith(
        QStringLiteral("2147483;01/12/2026 09:05:07;'=1+2;'@cmd|calc;60000002147483;'-5+3 Łódź Ørsted;12;").toUtf8()))
        << righe[1].toStdString();
    // '-5' is a plain number, so it stays as it is. Quotes, '=' and '@' inside a text are left
    // alone because the field has no ';' and does not start with a trigger.
    EXPECT_TRUE(righe[2].startsWith("7;30/11/2026;\"'+SUM(1;2)\";-5;600000000007;Bar \"Ai 2 = amici\" @Roma;1;"))
        << righe[2].toStdString();

    // The workbook keeps them as they are: its cells are text, never formulas.
    const QString xlsx = dir.filePath(QStringLiteral("formule.xlsx"));
    ASSERT_TRUE(EsportaTrackingDataInExcel(l.ordini(), xlsx).isOk);
    QProcess python;
    // openpyxl reads columns 3, 4 and 6 of the first data row: the two references and the
    // recipient. They must show no apostrophe.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print('|'.join(str(ws.cell(row=2, column=c).value) for c in (3, 4, 6)))"),
                  xlsx});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("=1+2|@cmd|calc|-5+3 Łódź Ørsted"));
}

TEST_F(Esportazione, FailedWriteReportsAndLogs)
{
    // The subfolder does not exist, so opening the file fails for both formats.
    const QString file = dir.filePath(QStringLiteral("manca/tracking"));
    // Both exporters share one signature, so the same checks run on each.
    for (auto esporta : {&EsportaTrackingDataInCsv, &EsportaTrackingDataInExcel}) {
        const TMxEsito esito = esporta(l.ordini(), file);
        EXPECT_FALSE(esito.isOk);
        EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore nell'esportazione dei dati: ")))
            << esito.ResError.toStdString();
        // The message the caller gets is also written to the log.
        EXPECT_TRUE(log().contains(esito.ResError));
        // Nothing may be left at the target path after the failure.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(Esportazione, CsvCutShortByTheSystemKeepsTheOlderFile)
{
    const QString file = dir.filePath(QStringLiteral("tracking.csv"));
    {
        QFile vecchio(file);
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("esportazione di ieri");
    }
    // Fifty more rows make the file far longer than the 512-byte limit set below.
    for (int i = 0; i < 50; ++i)
        l.aggiungi({.id = 1000 + i, .destinatario = QStringLiteral("Destinatario con un nome lungo %1").arg(i)});
    // A file size limit stands for a full disk: the write stops part way.
    rlimit prima{};
    getrlimit(RLIMIT_FSIZE, &prima);
    // SIGXFSZ would end the test process once the limit is passed. With it ignored, the write
    // fails with EFBIG instead.
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = prima;
    limite.rlim_cur = 512;
    // Only the soft limit is lowered, so it can be raised back afterwards.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const TMxEsito esito = EsportaTrackingDataInCsv(l.ordini(), file);
    // The limit and the signal handling are restored right after the export, before anything else
    // is written.
    setrlimit(RLIMIT_FSIZE, &prima);
    std::signal(SIGXFSZ, segnale);
    EXPECT_FALSE(esito.isOk);
    // The error is the usual prefix followed by the system's own text for EFBIG.
    EXPECT_EQ(esito.ResError, QStringLiteral("Errore nell'esportazione dei dati: ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The older file must be untouched.
    EXPECT_EQ(f.readAll(), QByteArray("esportazione di ieri"));
    // Listing hidden files as well shows that no temporary file is left beside the export.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"cv.log", "tracking.csv"}));
}

TEST_F(Esportazione, ExcelReadBackByAnIndependentReader)
{
    const QString file = dir.filePath(QStringLiteral("tracking.xlsx"));
    const TMxEsito esito = EsportaTrackingDataInExcel(l.ordini(), file);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    // openpyxl reads the workbook and prints what it finds as JSON.
    const QString script = QStringLiteral(R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
celle = []
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
    celle.append([{"v": c.value, "t": type(c.value).__name__, "f": c.number_format,
                   "b": bool(c.font.b), "i": bool(c.font.i), "fill": c.fill.fill_type,
                   "top": c.border.top.style} for c in row])
larghezze = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({"righe": ws.max_row, "colonne": ws.max_column, "celle": celle, "larghezze": larghezze, "foglio": ws.title}))
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject letto = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // A header row plus one row per shipment, across nine columns.
    ASSERT_EQ(letto[QStringLiteral("righe")].toInt(), 3);
    ASSERT_EQ(letto[QStringLiteral("colonne")].toInt(), 9);
    EXPECT_EQ(letto[QStringLiteral("foglio")].toString(), QStringLiteral("Tracciamento spedizioni"));
    const QJsonArray celle = letto[QStringLiteral("celle")].toArray();
    // The header titles must match the list the exporter exposes.
    const QStringList titoli = intestazioniEsportazioneTracking();
    for (int c = 0; c < 9; ++c) {
        const QJsonObject h = celle[0].toArray()[c].toObject();
        EXPECT_EQ(h[QStringLiteral("v")].toString(), titoli[c]);
        EXPECT_TRUE(h[QStringLiteral("b")].toBool() && h[QStringLiteral("i")].toBool()) << "bold and italic header";
        EXPECT_EQ(h[QStringLiteral("fill")].toString(), QStringLiteral("solid"));
        EXPECT_EQ(h[QStringLiteral("top")].toString(), QStringLiteral("medium"));
    }
    const QJsonArray r1 = celle[1].toArray();
    // ID and N. Colli are written as integers with the General format; every other column is text.
    EXPECT_EQ(r1[0].toObject()[QStringLiteral("t")].toString(), QStringLiteral("int"));
    EXPECT_EQ(r1[0].toObject()[QStringLiteral("v")].toInt(), 2147483);
    EXPECT_EQ(r1[0].toObject()[QStringLiteral("f")].toString(), QStringLiteral("General"));
    EXPECT_EQ(r1[6].toObject()[QStringLiteral("v")].toInt(), 12);
    EXPECT_EQ(r1[6].toObject()[QStringLiteral("t")].toString(), QStringLiteral("int"));
    // Entries 0 and 6 belong to the numeric columns and are never checked by the text loop below.
    const QString testiAttesi[] = {QString(), QStringLiteral("01/12/2026 09:05:07"), QStringLiteral("A;B"),
                                   QStringLiteral("Rif \"speciale\";X"), QStringLiteral("60000002147483"),
                                   l.possedute[0]->cvDbBeanSpedizione.cvDbdest_nome, QString(),
                                   QStringLiteral("03/12/2026 18:45:00"), QStringLiteral("Consegnata")};
    for (int c : {1, 2, 3, 4, 5, 7, 8}) {
        const QJsonObject cella = r1[c].toObject();
        EXPECT_EQ(cella[QStringLiteral("t")].toString(), QStringLiteral("str")) << c;
        EXPECT_EQ(cella[QStringLiteral("v")].toString(), testiAttesi[c]) << c;
        // '@' is the Text number format, so a spreadsheet does not reinterpret the values.
        EXPECT_EQ(cella[QStringLiteral("f")].toString(), QStringLiteral("@")) << c;
        EXPECT_FALSE(cella[QStringLiteral("b")].toBool());
    }
    const QJsonArray r2 = celle[2].toArray();
    EXPECT_EQ(r2[5].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Ünal Çelik"));
    // The second shipment's empty shipment reference, event date and state are empty cells that
    // still carry the text format.
    for (int c : {3, 7, 8}) {
        EXPECT_TRUE(r2[c].toObject()[QStringLiteral("v")].isNull()) << "empty cell in column " << c;
        EXPECT_EQ(r2[c].toObject()[QStringLiteral("f")].toString(), QStringLiteral("@"));
    }
    // Widths fitted to the longest text of each column.
    const QJsonObject larghezze = letto[QStringLiteral("larghezze")].toObject();
    // Column F (recipient) must be at least as wide as the 70-character name, while G, holding
    // small counts, is narrower.
    EXPECT_GE(larghezze[QStringLiteral("F")].toDouble(), l.possedute[0]->cvDbBeanSpedizione.cvDbdest_nome.size());
    EXPECT_LT(larghezze[QStringLiteral("G")].toDouble(), larghezze[QStringLiteral("F")].toDouble());
}

TEST(FormatoDataOra, SameTextAsTheGrids)
{
    FormatoDataOra formato;
    // Whole days, halves, values a hair before or after midnight, and one millisecond past a
    // quarter day: the places where rounding a fraction of a day could change the text.
    const double valori[] = {46370.0,       46370.5,         46370.999999,   46370.0000001, 46371.0 - 1e-9,
                             46000.123456, 1.0,             45999.99999999, 46370.25 + 1.0 / 86400000.0};
    for (double v : valori) {
        EXPECT_EQ(formato.testo(v), TestoGriglia::formattaDataOra(v)) << v;
        // Same value again: a second call must give the same text as the first, whatever the
        // formatter keeps between calls.
        EXPECT_EQ(formato.testo(v), TestoGriglia::formattaDataOra(v)) << v << " (from the kept day)";
    }
}

TEST(NomeFile, ProposedName)
{
    // Zero-padded date and time, run together down to the second.
    EXPECT_EQ(nomeFileEsportazioneTracking(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3))),
              QStringLiteral("Tracking_Corvane_20261214_090503"));
}

// ---- events typed by hand

TEST(EventiManuali, OneEventPerParcelWithTheSameValues)
{
    Lista l;
    // Three parcels, so three events.
    TBeanSpedizione& s = l.aggiungi({.id = 44, .colli = 3});
    const QDateTime quando(QDate(2026, 12, 14), QTime(15, 30));
    const QDateTime adesso(QDate(2026, 12, 14), QTime(16, 0, 12));
    // Both states build the same events except for the courier state id.
    for (auto stato : {StatoEventoTracking::InTransito, StatoEventoTracking::Consegnata}) {
        const auto eventi = creaEventiTracking(s, quando, stato, QStringLiteral("Hub Bologna Interporto"),
                                               QStringLiteral("Maria Lúcia D'Ambrosio"), QStringLiteral("demo"), adesso);
        ASSERT_EQ(eventi.size(), 3u);
        for (size_t i = 0; i < eventi.size(); ++i) {
            const auto& e = *eventi[i];
            // Events follow the parcel order, one per parcel.
            EXPECT_EQ(e.cvDbid_collo, s.cvDbBeanSpedizione.listcollo[i]->cvDbid_collo);
            // Every field the event carries must be flagged as assigned, besides having the right
            // value.
            EXPECT_TRUE(e.assignedid_collo && e.assignedid_corriere && e.assignedid_tracking_origine_dato
                        && e.assigneducre && e.assigneddcre && e.assigneddata_ora && e.assignedid_tracking_stato_corriere
                        && e.assignedhub && e.assignedfirma);
            EXPECT_EQ(e.cvDbid_corriere, 1);
            EXPECT_EQ(e.cvDbid_tracking_origine_dato, 5);
            EXPECT_EQ(e.cvDbucre, QStringLiteral("demo"));
            // data_ora is the time typed in and dcre the creation time, both stored as day
            // numbers.
            EXPECT_DOUBLE_EQ(e.cvDbdata_ora, CvlFormato::aGiorni(quando));
            EXPECT_DOUBLE_EQ(e.cvDbdcre, CvlFormato::aGiorni(adesso));
            // Courier state id 1 for delivered, 5 for in transit.
            EXPECT_EQ(e.cvDbid_tracking_stato_corriere, stato == StatoEventoTracking::Consegnata ? 1 : 5);
            EXPECT_EQ(e.cvDbhub, QStringLiteral("Hub Bologna Interporto"));
            EXPECT_EQ(e.cvDbfirma, QStringLiteral("Maria Lúcia D'Ambrosio"));
        }
    }
    // With no parcels there is nothing to attach an event to, so the list is empty.
    s.cvDbBeanSpedizione.listcollo.clear();
    EXPECT_TRUE(creaEventiTracking(s, quando, StatoEventoTracking::InTransito, {}, {}, {}, adesso).empty());
}

} // namespace
