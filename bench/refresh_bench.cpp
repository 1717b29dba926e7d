// The refresh of the order tabs at 20,000 new orders, end to end: the dev
// server (a real process on a loopback port) holds 20,000 orders of state 1
// beside its demo data; each iteration does what the main window does on a
// refresh: `listspedizioni` for the customer's open orders over a fresh
// connection, the answer decoded, the new orders handed to the order grid,
// a sort by the recipient's name, and the first paint of the grid (grabbed
// offscreen). The previous answer is freed inside the loop, as a reload frees
// the previous list, so no iteration finds a warm heap.
//
// Figures (milliseconds per refresh, counters averaged over the iterations):
//   server_ms   request encoded, POSTed on a new connection, answer read
//   decode_ms   the answer text decoded into the order beans
//   model_ms    the orders split by state and handed to the grid model
//   sort_ms     a header click on "Destinatario"
//   paint_ms    column widths and the first paint of the whole grid
//   client_ms   decode + model + sort + paint (the benchmark's own time)
//   free_ms     the answer freed before the next refresh (not in client_ms)
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_refresh --benchmark_repetitions=5

#include "devserver/beanstore.h"
#include "protocol/actionclient.h"
#include "protocol/actionclients.h"
#include "session/login.h"
#include "session/sessionlib.h"
#include "support/devserver.h"

#include "grigliaoffscreen.h"

#include <QHeaderView>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kOrdini = 20000;
constexpr int kPerChiamata = 10000; // the server's limit for one insert
constexpr int kIdCliente = 1;       // ORVALIS in the demo data
const char* const kCondizioneAperti = "s.id_spedizione_stato <> 4 AND s.id_spedizione_stato <> 5";

using Orologio = std::chrono::steady_clock;

double msDa(Orologio::time_point inizio)
{
    return std::chrono::duration<double, std::milli>(Orologio::now() - inizio).count();
}

DevServerProcess& server()
{
    static DevServerProcess instance;
    return instance;
}

// Names, streets and towns as shops send them: long, accented, with apostrophes.
const char* const kNomi[] = {
    "Società Agricola Fratelli Dell'Acqua di Pietrasanta S.r.l.",
    "Nicolò Sant'Ambrogio",
    "Ferramenta e Colorificio Già Bertolè & Figli S.n.c.",
    "Maria Grazia D'Annunzio Caracciolo di Forìno",
    "Perché No? Abbigliamento Sostenibile S.r.l.s.",
    "Zoë Müller-Lüdenscheidt c/o Hotel Bellavista",
    "Studio Dentistico Associato Dr. Ç. Ñúñez e Dr.ssa L. Ottaviani",
    "Bar Tabacchi dell'Università",
    "Gioielleria Orafa Aretina di Fabbrini Niccolò & C. S.a.s.",
    "Pasticceria Cannoli & Cassate — Cefalù",
};
const char* const kVie[] = {
    "Via Giovanni Pierluigi da Palestrina 147/B, scala C, interno 12",
    "Piazza dell'Indipendenza 3",
    "Contrada Sant'Agata Località Pian dei Mulini s.n.c.",
    "Viale Vittorio Emanuele II 1024",
    "Strada Provinciale 45 per Castelnuovo km 12,800",
};
struct Citta {
    const char* nome;
    const char* cap;
    const char* provincia;
};
const Citta kCitta[] = {
    {"San Giovanni in Marignano", "47842", "RN"},   {"Forlì", "47121", "FC"},
    {"Reggio nell'Emilia", "42121", "RE"},          {"Sant'Angelo dei Lombardi", "83054", "AV"},
    {"Castelnuovo di Garfagnana", "55032", "LU"},   {"Canicattì", "92024", "AG"},
    {"Nardò", "73048", "LE"},                       {"Campodolcino", "23021", "SO"},
    {"Trinità d'Agultu e Vignola", "07038", "SS"},  {"Milano", "20121", "MI"},
};
const char* const kNote[] = {
    "",
    "Citofonare due volte; se assente lasciare al portiere (orari 8:30–12:30, 15–19).",
    "Consegna al piano: 3°, ascensore non funzionante. Merce fragile, non capovolgere!",
    "",
    "Chiamare il numero indicato 30 minuti prima dell'arrivo — grazie.",
};

// The 20,000 new orders of the refresh, sent through insertspedizioni as a
// shop import would, in calls of 10,000.
bool caricaOrdini(std::string& errore)
{
    std::mt19937 rng(18);
    const TBeanAutenticazione credenziali = FormToBeanAutenticazione(QStringLiteral("demo"), QStringLiteral("demo2026"));
    for (int primo = 0; primo < kOrdini; primo += kPerChiamata) {
        CvBeanList<TBeanSpedizione> ordini;
        for (int i = primo; i < primo + kPerChiamata; ++i) {
            auto o = std::make_unique<TBeanSpedizione>();
            auto& s = o->cvDbBeanSpedizione;
            const Citta& c = kCitta[rng() % std::size(kCitta)];
            s.setCvDbid_cliente(kIdCliente);
            s.setCvDbid_spedizione_stato(1);
            s.setCvDbrif_cliente(QStringLiteral("RIC-%1").arg(i, 6, 10, QLatin1Char('0')));
            s.setCvDbrif_ordine_cliente(QStringLiteral("WEB-2026-%1/È").arg(rng() % 10000000, 7, 10, QLatin1Char('0')));
            s.setCvDbmitt_nome(QStringLiteral("Orvalis Distribuzione Articoli per la Casa S.p.A."));
            s.setCvDbmitt_indirizzo1(QStringLiteral("Via dell'Artigianato 27, Zona Industriale Nord"));
            s.setCvDbmitt_cap(QStringLiteral("47122"));
            s.setCvDbmitt_citta(QStringLiteral("Forlì"));
            s.setCvDbmitt_provincia(QStringLiteral("FC"));
            s.setCvDbmitt_nazione(QStringLiteral("IT"));
            s.setCvDbdest_nome(QString::fromUtf8(kNomi[rng() % std::size(kNomi)]) + QStringLiteral(" %1").arg(i));
            s.setCvDbdest_indirizzo1(QString::fromUtf8(kVie[rng() % std::size(kVie)]));
            s.setCvDbdest_cap(QLatin1String(c.cap));
            s.setCvDbdest_citta(QString::fromUtf8(c.nome));
            s.setCvDbdest_provincia(QLatin1String(c.provincia));
            s.setCvDbdest_nazione(QStringLiteral("IT"));
            s.setCvDbdest_persona_riferimento(QStringLiteral("Sig.ra Annunziata Lo Bianco"));
            s.setCvDbdest_telefono(QStringLiteral("+39 0543 123456"));
            s.setCvDbdest_email(QStringLiteral("ordini.%1@esempio-negozio.it").arg(i));
            s.setCvDbdest_note(QString::fromUtf8(kNote[i % std::size(kNote)]));
            s.setCvDbn_colli(i % 3 == 0 ? int32_t(2 + rng() % 4) : 1);
            s.setCvDbpeso(double(rng() % 9999999) / 1000.0);
            s.setCvDbvolume(double(rng() % 99999) / 10000.0);
            s.setCvDbdata_ordine(46000.0 + double(rng() % 100000) / 1000.0);
            if (i % 5 == 0) {
                s.setCvDbcontrassegno(int(i % 10 == 0 ? TTipoContrassegno::CON : TTipoContrassegno::ABM));
                s.setCvDbimporto_contrassegno(double(rng() % 99999999) / 100.0);
            }
            s.setCvDbid_connettore(i % 4 == 0 ? int(TIdConnettore::PrestaShop) : int(TIdConnettore::Manuale));
            if (i % 7 == 0) {
                auto servizio = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
                servizio->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::CONSPROG));
                servizio->setCvDbparametro(QStringLiteral("20261231"));
                o->listServiziSupplementi.push_back(std::move(servizio));
            }
            ordini.push_back(std::move(o));
        }
        TActionInsertSpedizioniRequest req;
        req.beanAutenticazione = credenziali;
        req.listBeanSpedizione.lend(ordini);
        const QString payload = req.serializza(TCodifica::Binary_Zlib_Base64);
        req.listBeanSpedizione.reclaim();
        QString risposta;
        const TMxEsito esito = TActionClient().eseguiChiamataBase(QStringLiteral("insertspedizioni"), payload, risposta);
        TActionInsertSpedizioniResponse resp;
        if (!esito.isOk || !resp.deserializza(risposta).isOk || resp.beanMeta.codErrore != 0) {
            errore = "insertspedizioni: " + esito.ResError.toStdString() + resp.beanMeta.infoErrore.toStdString();
            return false;
        }
    }
    // The parcels of the orders with more than one: rows of the server's own
    // store, written as the courier's numbering would.
    TSqliteDb db(QString::fromStdString(server().dbPath()));
    TSqliteTransaction tx(db);
    auto st = db.prepare("SELECT id_spedizione, n_colli FROM spedizione WHERE rif_cliente LIKE 'RIC-%' AND n_colli > 1");
    while (st.step()) {
        const int id = int(st.columnInt(0));
        const int colli = int(st.columnInt(1));
        for (int c = 1; c <= colli; ++c) {
            TCvDbBeancollo collo;
            collo.setCvDbid_spedizione(id);
            collo.setCvDbtracking_number(QStringLiteral("6%1%2").arg(id, 11, 10, QLatin1Char('0')).arg(c, 3, 10, QLatin1Char('0')));
            collo.setCvDbpeso(1.25 * c);
            cvstore::insertRow(db, collo);
        }
    }
    tx.commit();
    return true;
}

bool prepara(std::string& errore)
{
    static std::string esito = [] {
        qputenv("CORVANE_DOCUMENTS_DIR", "/tmp/corvane-bench-documents");
        static LogNotifier kept;
        PreparaSessioneNonAutenticata(kept);
        SessionLib()->CvUrl = QString::fromStdString(server().baseUrl());
        if (!Login(FormToBeanAutenticazione(QStringLiteral("demo"), QStringLiteral("demo2026"))).isOk)
            return std::string("accesso al dev server non riuscito");
        SessionLib()->setCliente(QStringLiteral("ORVALIS"));
        std::string e;
        return caricaOrdini(e) ? std::string() : e;
    }();
    errore = esito;
    return esito.empty();
}

// The new orders among the open ones, as the main window splits them.
std::vector<TBeanSpedizione*> ordiniNuovi(const CvBeanList<TBeanSpedizione>& lista)
{
    std::vector<TBeanSpedizione*> nuovi;
    for (const auto& o : lista)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione_stato == int32_t(TSpedizioneStato::Nuovo))
            nuovi.push_back(o.get());
    return nuovi;
}

void BM_Ricarica20000Ordini(benchmark::State& state)
{
    std::string errore;
    if (!prepara(errore)) {
        state.SkipWithError(errore.c_str());
        return;
    }
    GrigliaOffscreen griglia;
    OrdiniGridModel& model = griglia.model;
    OrdiniGridView& view = griglia.view;

    double server = 0, decode = 0, modello = 0, ordina = 0, disegno = 0, libera = 0;
    double righe = 0, byteRisposta = 0;
    for (auto _ : state) {
        // The request as TActionListSpedizioniClient builds it.
        auto t = Orologio::now();
        TCvDbBeanFiltrospedizione filtro;
        filtro.setCvDbid_cliente(SessionLib()->getIdCliente());
        filtro.setCondizioneAggiuntiva(QLatin1String(kCondizioneAperti));
        TActionListSpedizioniRequest req;
        req.beanAutenticazione = cvaction::credenzialiSessione();
        req.idLivelloAccesso = cvaction::livelloAccessoSessione();
        req.cvDbBeanFiltrospedizione.lend(filtro);
        const QString payload = req.serializza(TCodifica::Binary_Zlib_Base64);
        req.cvDbBeanFiltrospedizione.reclaim();
        QString risposta;
        const TMxEsito chiamata =
            TActionClient().eseguiChiamataBase(QLatin1String(TActionListSpedizioniRequest::kActionName), payload, risposta);
        server += msDa(t);
        if (!chiamata.isOk) {
            state.SkipWithError(chiamata.ResError.toStdString().c_str());
            return;
        }

        t = Orologio::now();
        auto resp = std::make_unique<TActionListSpedizioniResponse>();
        const TMxEsito esito = resp->deserializza(risposta);
        const double tDecode = msDa(t);
        if (!esito.isOk || resp->beanMeta.codErrore != 0 || resp->listBeanSpedizione->size() < size_t(kOrdini)) {
            state.SkipWithError("risposta di listspedizioni non valida");
            return;
        }

        t = Orologio::now();
        model.SetOrdini(ordiniNuovi(*resp->listBeanSpedizione));
        const double tModello = msDa(t);

        t = Orologio::now();
        emit view.horizontalHeader()->sectionClicked(OrdiniGridModel::ColDestinatario);
        const double tOrdina = msDa(t);

        t = Orologio::now();
        view.InitLarghezzaColonne();
        const QPixmap immagine = view.grab();
        const double tDisegno = msDa(t);
        benchmark::DoNotOptimize(immagine.cacheKey());

        state.SetIterationTime((tDecode + tModello + tOrdina + tDisegno) / 1000.0);
        decode += tDecode;
        modello += tModello;
        ordina += tOrdina;
        disegno += tDisegno;
        righe = model.rowCount();
        byteRisposta = double(risposta.size());

        // The next reload frees this list first: the grid lets go, then the orders.
        t = Orologio::now();
        model.SetOrdini({});
        resp.reset();
        risposta = QString();
        libera += msDa(t);
    }
    const auto media = benchmark::Counter::kAvgIterations;
    state.counters["server_ms"] = benchmark::Counter(server, media);
    state.counters["decode_ms"] = benchmark::Counter(decode, media);
    state.counters["model_ms"] = benchmark::Counter(modello, media);
    state.counters["sort_ms"] = benchmark::Counter(ordina, media);
    state.counters["paint_ms"] = benchmark::Counter(disegno, media);
    state.counters["client_ms"] = benchmark::Counter(decode + modello + ordina + disegno, media);
    state.counters["free_ms"] = benchmark::Counter(libera, media);
    state.counters["righe"] = righe;
    state.counters["risposta_byte"] = byteRisposta;
}
BENCHMARK(BM_Ricarica20000Ordini)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return eseguiBenchmarkOffscreen(argc, argv);
}
