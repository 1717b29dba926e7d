// Tracking against the development server: the demo's courier states, events
// typed by hand, and the `corvane tracking` commands run as a program.

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "support/ambiente.h"
#include "support/cli.h"
#include "support/devserversuite.h"
#include "support/sessione.h"
#include "tracking/coloritracking.h"
#include "tracking/eventitracking.h"
#include "tracking/riepilogotracking.h"
#include "tracking/trackinggridmodel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <set>

namespace {

// Each test starts from a fresh login with the completed orders and their tracking data loaded,
// and drops the session afterwards.
class TrackingServerTest : public DevServerSuite {
protected:
    void SetUp() override
    {
        // Set first, so everything the session loads or formats uses Italian conventions.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // The settings file must exist before accediDemo, which reads it. It points the client at
        // the test server's URL, with CRLF line ends.
        docs.writeIni(QStringLiteral("[Url]\r\nserver=") + baseUrl() + QStringLiteral("\r\n"));
        const TMxEsito login = accediDemo(notifier, QStringLiteral("VISTARO"));
        ASSERT_TRUE(login.isOk) << login.ResError.toStdString();
        // The tests below read only this list of completed orders. It must load without any
        // message to the user, which the next assertion checks.
        Manager()->LoadSoloOrdiniCompletatiConDatiTracking();
        ASSERT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('|')).toStdString();
    }
    // Clears the globals the login set, so the next test logs in again from nothing.
    void TearDown() override { chiudiSessione(); }
    static QString baseUrl() { return QString::fromStdString(s_server->baseUrl()); }
    // A snapshot of the completed orders as raw pointers. It is built afresh on each call, so it
    // follows the latest load.
    static std::vector<TBeanSpedizione*> completati()
    {
        std::vector<TBeanSpedizione*> v;
        for (const auto& o : Manager()->listaOrdiniCompletati)
            v.push_back(o.get());
        return v;
    }
    // Linear search by shipment id; returns nullptr when the id is not among the completed orders.
    static TBeanSpedizione* trova(int id)
    {
        for (TBeanSpedizione* o : completati())
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
                return o;
        return nullptr;
    }

    using Esecuzione = EsecuzioneCli;
    // Adds the connection options after the caller's own, so each call only names the subcommand.
    // The CLI reads its settings from the docs folder and gets the demo password through
    // password().
    Esecuzione corvane(QStringList args)
    {
        args << QStringLiteral("--server") << baseUrl() << QStringLiteral("--user") << QStringLiteral("demo")
             << QStringLiteral("--customer") << QStringLiteral("VISTARO");
        CorvaneCli cli;
        return cli.documenti(docs.path()).password(QStringLiteral("demo2026")).esegui(args);
    }

    TempDocuments docs;
    // Collects messages instead of showing them, so SetUp can fail on any message raised while
    // loading.
    class Raccolti final : public Notifier {
    public:
        void showMessage(const QString& text) override { messages << text; }
        QStringList messages;
    } notifier;
};

TEST_F(TrackingServerTest, DemoShowsEveryColourAndEveryDashboardRow)
{
    // Holds the states that GetTrackingStatoSpedizioneGridCellColor paints. The demo data must
    // cover all eight coloured ones.
    std::set<int> statiSpedizione;
    std::set<QString> tipi;
    for (TBeanSpedizione* o : completati()) {
        const auto& s = o->cvDbBeanSpedizione;
        uint32_t sfondo = 0;
        uint32_t testo = 0;
        if (GetTrackingStatoSpedizioneGridCellColor(s.cvDbid_tracking_stato_spedizione, sfondo, testo))
            statiSpedizione.insert(s.cvDbid_tracking_stato_spedizione);
        // Every shipment must also carry a tracking-state row with a description.
        EXPECT_FALSE(s.tabtracking_stato_spedizione->cvDbdesc_tracking_stato_spedizione.isEmpty());
        for (const auto& c : s.listcollo)
            for (const auto& e : c->listtracking_avanzamento)
                tipi.insert(e->tabtracking_stato_corriere->tabtracking_stato->cvDbtipo);
    }
    EXPECT_EQ(statiSpedizione, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (const char* t : {"C", "E", "S", "W"})
        EXPECT_TRUE(tipi.count(QLatin1String(t))) << t;
    // With today's date, the dashboard must find at least one shipment in each counted group.
    const RiepilogoTracking r = calcolaRiepilogoTracking(completati(), QDate::currentDate());
    EXPECT_GT(r.consegnate, 0);
    EXPECT_GT(r.inTransito, 0);
    EXPECT_GT(r.inseriteASistema, 0);
    TrackingGridModel modello;
    // The default filter covers the last 90 days, so it must hide none of the demo shipments.
    modello.setFiltro(FiltroTracking::predefinito(QDate::currentDate()));
    modello.SetOrdini(completati());
    EXPECT_EQ(size_t(modello.rowCount()), completati().size()) << "every demo shipment lies in the last 90 days";
}

TEST_F(TrackingServerTest, ThreeParcelsGetThreeEvents)
{
    TBeanSpedizione* scelta = nullptr;
    for (TBeanSpedizione* o : completati())
        if (o->cvDbBeanSpedizione.listcollo.size() == 3 && o->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione != 4)
            scelta = o;
    ASSERT_TRUE(scelta);
    const int id = scelta->cvDbBeanSpedizione.cvDbid_spedizione;
    // Event count per parcel before saving; each count must grow by exactly one.
    std::vector<size_t> prima;
    for (const auto& c : scelta->cvDbBeanSpedizione.listcollo)
        prima.push_back(c->listtracking_avanzamento.size());
    // Uses whole minutes today, so the time read back can be compared exactly after its round trip
    // through day numbers.
    const QDateTime quando(QDate::currentDate(), QTime(11, 15));
    auto eventi = creaEventiTracking(*scelta, quando, StatoEventoTracking::Consegnata, QStringLiteral("Filiale di Forlì"),
                                     QStringLiteral("Gianmarco Dall'Olio"), QStringLiteral("demo"),
                                     QDateTime::currentDateTime());
    const TMxEsito esito = SalvaEventiTracking(eventi);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();

    // Reloads from the server and looks the shipment up again by id, so the checks see what the
    // server stored.
    Manager()->LoadSoloOrdiniCompletatiConDatiTracking();
    TBeanSpedizione* dopo = trova(id);
    ASSERT_TRUE(dopo);
    // Delivering every parcel moves the shipment to state 4.
    EXPECT_EQ(dopo->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione, 4);
    ASSERT_EQ(dopo->cvDbBeanSpedizione.listcollo.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = *dopo->cvDbBeanSpedizione.listcollo[i];
        ASSERT_EQ(c.listtracking_avanzamento.size(), prima[i] + 1);
        const auto& e = *c.listtracking_avanzamento.back();
        EXPECT_EQ(e.cvDbhub, QStringLiteral("Filiale di Forlì"));
        EXPECT_EQ(e.cvDbfirma, QStringLiteral("Gianmarco Dall'Olio"));
        // Origin 5 is the value creaEventiTracking sets for events typed by hand.
        EXPECT_EQ(e.cvDbid_tracking_origine_dato, 5);
        EXPECT_EQ(e.tabtracking_stato_corriere->cvDbdesc_stato_corriere, QStringLiteral("CONSEGNATA"));
        // The saved time, converted back from a day number, must equal the one typed.
        EXPECT_EQ(CvlFormato::daGiorni(e.cvDbdata_ora), quando);
    }
}

TEST_F(TrackingServerTest, RefusedEventGivesTheServersText)
{
    // Any shipment will do, because its first event's parcel id is replaced below.
    TBeanSpedizione* o = completati().front();
    auto eventi = creaEventiTracking(*o, QDateTime::currentDateTime(), StatoEventoTracking::InTransito, {}, {},
                                     QStringLiteral("demo"), QDateTime::currentDateTime());
    ASSERT_FALSE(eventi.empty());
    // The demo data is not expected to hold this parcel id, so the server refuses the save.
    eventi.front()->setCvDbid_collo(999999);
    const TMxEsito esito = SalvaEventiTracking(eventi);
    EXPECT_FALSE(esito.isOk);
    // The refusal reaches the caller with the 'Errore: ' prefix, followed by the server's own
    // text, which names the id.
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore: "))) << esito.ResError.toStdString();
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("999999"))) << esito.ResError.toStdString();
}

TEST_F(TrackingServerTest, CommandLineListsExportsAndRecords)
{
    const Esecuzione tutte = corvane({QStringLiteral("tracking"), QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(tutte.codice, 0) << tutte.err.toStdString();
    // --json gives an array with one object per completed shipment, the same set this fixture
    // loads.
    const QJsonArray righe = QJsonDocument::fromJson(tutte.out.toUtf8()).array();
    ASSERT_EQ(size_t(righe.size()), completati().size());
    EXPECT_GT(righe[0].toObject()[QStringLiteral("id_spedizione")].toInt(),
              righe[1].toObject()[QStringLiteral("id_spedizione")].toInt())
        << "highest id first, as in the window";

    // The 'transito' filter must keep only shipments in state 3.
    const Esecuzione transito = corvane({QStringLiteral("tracking"), QStringLiteral("list"), QStringLiteral("--state"),
                                         QStringLiteral("transito"), QStringLiteral("--json")});
    ASSERT_EQ(transito.codice, 0) << transito.err.toStdString();
    const QJsonArray inTransito = QJsonDocument::fromJson(transito.out.toUtf8()).array();
    ASSERT_FALSE(inTransito.isEmpty());
    for (const auto& r : inTransito)
        EXPECT_EQ(r.toObject()[QStringLiteral("id_tracking_stato_spedizione")].toInt(), 3);

    // One bound is in ISO form and the other in day/month/year form, and both are accepted. A
    // period with no shipments still exits with 0, and its last line is a zero count.
    const Esecuzione vuoto = corvane({QStringLiteral("tracking"), QStringLiteral("list"), QStringLiteral("--from"),
                                      QStringLiteral("2020-01-01"), QStringLiteral("--to"), QStringLiteral("31/12/2020")});
    ASSERT_EQ(vuoto.codice, 0) << vuoto.err.toStdString();
    EXPECT_TRUE(vuoto.out.endsWith(QStringLiteral("\n0 spedizioni\n"))) << vuoto.out.toStdString();

    const QString csv = docs.path() + QStringLiteral("/tracking.csv");
    const Esecuzione esporta = corvane({QStringLiteral("tracking"), QStringLiteral("export"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(esporta.codice, 0) << esporta.err.toStdString();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // split leaves an empty piece after the final newline, and each line keeps its \r because rows
    // end in CRLF.
    const QList<QByteArray> linee = f.readAll().split('\n');
    // The file starts with the UTF-8 byte-order mark, then the nine column titles separated by
    // semicolons.
    EXPECT_EQ(linee.front(), QByteArray("\xEF\xBB\xBFID;Data Ordine;Rif. Ordine;Rif. Spedizione;Tracking Number;Destinatario;N. Colli;Data Evento;Stato\r"));
    EXPECT_EQ(size_t(linee.size()), completati().size() + 2) << "header, one line per shipment, empty tail";
    const QString xlsx = docs.path() + QStringLiteral("/tracking.xlsx");
    const Esecuzione excel = corvane({QStringLiteral("tracking"), QStringLiteral("export"), QStringLiteral("--xlsx"), xlsx});
    ASSERT_EQ(excel.codice, 0) << excel.err.toStdString();
    EXPECT_TRUE(QFile::exists(xlsx));

    // Uses the first in-transit shipment from the earlier listing. After this command it is
    // delivered, so these steps must stay in this order.
    const int id = inTransito[0].toObject()[QStringLiteral("id_spedizione")].toInt();
    const int colli = inTransito[0].toObject()[QStringLiteral("colli")].toArray().size();
    const Esecuzione evento = corvane({QStringLiteral("tracking"), QStringLiteral("event"), QString::number(id),
                                       QStringLiteral("--stato"), QStringLiteral("consegnata"), QStringLiteral("--hub"),
                                       QStringLiteral("Sant'Agata Bolognese"), QStringLiteral("--firma"),
                                       QStringLiteral("Rossi")});
    ASSERT_EQ(evento.codice, 0) << evento.err.toStdString();
    // The command writes one event per parcel, so the printed count equals the number of parcels
    // in the JSON listing.
    EXPECT_EQ(evento.out, QStringLiteral("%1 eventi registrati per la spedizione %2\n").arg(colli).arg(id));
    Manager()->LoadSoloOrdiniCompletatiConDatiTracking();
    ASSERT_TRUE(trova(id));
    EXPECT_EQ(trova(id)->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione, 4);

    // Usage errors exit with 2 and failures while running exit with 1. Each case checks both the
    // exit code and a piece of the standard error text.
    const struct {
        QStringList args;
        int code;
        const char* testo;
    } errori[] = {
        {{QStringLiteral("tracking"), QStringLiteral("list"), QStringLiteral("--state"), QStringLiteral("perse")}, 2,
         "stato non valido"},
        {{QStringLiteral("tracking"), QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("31/02/2026")}, 2,
         "data non valida"},
        {{QStringLiteral("tracking"), QStringLiteral("export")}, 2, "--csv FILE"},
        {{QStringLiteral("tracking"), QStringLiteral("event"), QString::number(id), QStringLiteral("--stato"),
          QStringLiteral("persa")},
         2, "transito o consegnata"},
        {{QStringLiteral("tracking"), QStringLiteral("event"), QStringLiteral("1"), QStringLiteral("--stato"),
          QStringLiteral("transito")},
         1, "non è fra quelle affidate al corriere"},
        {{QStringLiteral("tracking"), QStringLiteral("export"), QStringLiteral("--csv"), docs.path() + QStringLiteral("/no/x.csv")},
         1, "Errore nell'esportazione dei dati: "},
    };
    // Each case runs as its own process, with the connection options appended by corvane.
    for (const auto& e : errori) {
        const Esecuzione r = corvane(e.args);
        EXPECT_EQ(r.codice, e.code) << e.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(e.testo))) << r.err.toStdString();
    }
}

} // namespace
