// The order lists of the dev server at the size of a busy shop: one statement
// per table whatever the number of orders, every child row under its own
// order, and answers written with the very bytes of the payload codec.

#include "devserver/beanstore.h"
#include "devserver/codificarisposta.h"
#include "devserver/demodata.h"
#include "devserver/devactions.h"
#include "devserverclient.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <map>

namespace {

// The statements SQLite runs on one connection (the only one of an in-memory database).
struct Registro {
    std::vector<std::string> sql;
    static int traccia(unsigned, void* ctx, void* stmt, void*)
    {
        char* testo = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        static_cast<Registro*>(ctx)->sql.emplace_back(testo ? testo : "");
        sqlite3_free(testo);
        return 0;
    }
};

class ListaSpedizioniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DemoData::semina(m_db, QStringLiteral("demo"), QStringLiteral("demo2026"));
        auto conn = m_db.acquire();
        sqlite3_trace_v2(conn->handle(), SQLITE_TRACE_STMT, &Registro::traccia, &m_registro);
    }

    // `n` new orders of customer 1 named "LS-<i>": every third with i % 4 + 2
    // parcels, every fifth with two services.
    void inserisciOrdini(int n)
    {
        CvBeanList<TBeanSpedizione> ordini;
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<TBeanSpedizione>();
            auto& s = o->cvDbBeanSpedizione;
            s.setCvDbid_cliente(DemoData::kIdOrvalis);
            s.setCvDbrif_cliente(QStringLiteral("LS-%1").arg(i));
            s.setCvDbdest_nome(QStringLiteral("Società Cooperativa Facchini di Sant'Agata sul Santerno %1").arg(i));
            s.setCvDbdest_citta(QStringLiteral("Trinità d'Agultu e Vignola"));
            s.setCvDbn_colli(i % 3 == 0 ? i % 4 + 2 : 1);
            if (i % 5 == 0) {
                for (int servizio : {int(TIdServizioSupplemento::CONSPIA), int(TIdServizioSupplemento::CONSPROG)}) {
                    auto sv = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
                    sv->setCvDbid_servizio_supplemento(servizio);
                    sv->setCvDbparametro(QStringLiteral("LS-%1").arg(i));
                    o->listServiziSupplementi.push_back(std::move(sv));
                }
            }
            ordini.push_back(std::move(o));
        }
        TActionInsertSpedizioniRequest req;
        req.beanAutenticazione = credenzialiDemo();
        req.listBeanSpedizione.lend(ordini);
        const std::string corpo = req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
        req.listBeanSpedizione.reclaim();
        TActionInsertSpedizioniResponse resp;
        ASSERT_TRUE(resp.deserializza(QString::fromStdString(m_azioni.esegui("insertspedizioni", corpo))).isOk);
        ASSERT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();

        // Parcels as the courier numbering gives them: the order's reference in the code.
        auto conn = m_db.acquire();
        TSqliteTransaction tx(*conn);
        auto st = conn->prepare("SELECT id_spedizione, rif_cliente, n_colli FROM spedizione "
                                "WHERE rif_cliente LIKE 'LS-%' AND n_colli > 1");
        while (st.step()) {
            for (int c = 1; c <= st.columnInt(2); ++c) {
                TCvDbBeancollo collo;
                collo.setCvDbid_spedizione(int32_t(st.columnInt(0)));
                collo.setCvDbtracking_number(st.columnText(1) + QStringLiteral("/%1").arg(c));
                cvstore::insertRow(*conn, collo);
            }
        }
        tx.commit();
    }

    // The list as the main window asks for it: the customer's open orders, or those of `condizione`.
    template <class Resp>
    std::unique_ptr<Resp> elenca(const char* azione, int idCliente,
                                 const char* condizione = "s.id_spedizione_stato <> 4 AND s.id_spedizione_stato <> 5")
    {
        TCvDbBeanFiltrospedizione f;
        f.setCvDbid_cliente(idCliente);
        f.setCondizioneAggiuntiva(QLatin1String(condizione));
        TActionListSpedizioniRequest req;
        req.beanAutenticazione = credenzialiDemo();
        req.cvDbBeanFiltrospedizione.lend(f);
        const std::string corpo = req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
        req.cvDbBeanFiltrospedizione.reclaim();
        m_registro.sql.clear();
        auto resp = std::make_unique<Resp>();
        EXPECT_TRUE(resp->deserializza(QString::fromStdString(m_azioni.esegui(azione, corpo))).isOk);
        EXPECT_EQ(resp->beanMeta.codErrore, 0) << resp->beanMeta.infoErrore.toStdString();
        return resp;
    }

    TDevDatabase m_db{QStringLiteral(":memory:")};
    TDevActions m_azioni{m_db};
    Registro m_registro;
};

// The statements of one answer, the bound values replaced by "?", so that a
// statement per order or per chunk of orders shows as repeats.
std::map<std::string, int> formeDelleIstruzioni(const std::vector<std::string>& sql)
{
    static const QRegularExpression valori(QStringLiteral("'[^']*'|\\b\\d+\\b"));
    std::map<std::string, int> forme;
    for (const auto& s : sql)
        ++forme[QString::fromStdString(s).replace(valori, QStringLiteral("?")).toStdString()];
    return forme;
}

} // namespace

TEST_F(ListaSpedizioniTest, OneStatementPerTableWhateverTheNumberOfOrders)
{
    for (const char* azione : {"listspedizioni", "listspedizionitracking"}) {
        // Customer 2 has the demo's few open orders; customer 1 gets 1,500 more,
        // past any chunk of bound values.
        elenca<TActionListSpedizioniResponse>(azione, DemoData::kIdVistaro); // credentials now cached
        elenca<TActionListSpedizioniResponse>(azione, DemoData::kIdVistaro);
        const auto poche = formeDelleIstruzioni(m_registro.sql);
        if (std::string(azione) == "listspedizioni")
            inserisciOrdini(1500);
        auto resp = elenca<TActionListSpedizioniResponse>(azione, DemoData::kIdOrvalis);
        EXPECT_GT(resp->listBeanSpedizione->size(), 1500u);
        const auto molte = formeDelleIstruzioni(m_registro.sql);
        EXPECT_EQ(molte.size(), poche.size()) << azione;
        for (const auto& [forma, volte] : molte)
            EXPECT_EQ(volte, 1) << azione << ": " << forma;
        size_t istruzioni = 0;
        for (const auto& [forma, volte] : molte)
            istruzioni += size_t(volte);
        EXPECT_EQ(istruzioni, m_registro.sql.size());
    }
}

TEST_F(ListaSpedizioniTest, EveryParcelAndServiceComesUnderItsOwnOrder)
{
    inserisciOrdini(1200);
    auto resp = elenca<TActionListSpedizioniResponse>("listspedizioni", DemoData::kIdOrvalis);
    const auto& lista = *resp->listBeanSpedizione;
    int visti = 0;
    int32_t ultimoId = 0;
    for (const auto& o : lista) {
        const auto& s = o->cvDbBeanSpedizione;
        EXPECT_GT(s.cvDbid_spedizione, ultimoId) << "ordini per id";
        ultimoId = s.cvDbid_spedizione;
        EXPECT_EQ(o->cvDbBeanCliente.cvDbcod_cliente, QStringLiteral("ORVALIS"));
        if (!s.cvDbrif_cliente.startsWith(QLatin1String("LS-")))
            continue;
        ++visti;
        const int i = s.cvDbrif_cliente.mid(3).toInt();
        ASSERT_EQ(int(s.listcollo.size()), i % 3 == 0 ? i % 4 + 2 : 0) << s.cvDbrif_cliente.toStdString();
        for (size_t c = 0; c < s.listcollo.size(); ++c) {
            EXPECT_EQ(s.listcollo[c]->cvDbid_spedizione, s.cvDbid_spedizione);
            EXPECT_EQ(s.listcollo[c]->cvDbtracking_number, s.cvDbrif_cliente + QStringLiteral("/%1").arg(c + 1));
            // The parcel's order is the one it comes under: no empty copy of
            // it, and no empty courier state, travels with each parcel.
            EXPECT_FALSE(s.listcollo[c]->tabspedizione);
            EXPECT_FALSE(s.listcollo[c]->tabtracking_stato_corriere);
        }
        ASSERT_EQ(o->listServiziSupplementi.size(), i % 5 == 0 ? 2u : 0u) << s.cvDbrif_cliente.toStdString();
        for (const auto& sv : o->listServiziSupplementi) {
            EXPECT_EQ(sv->cvDbid_spedizione, s.cvDbid_spedizione);
            EXPECT_EQ(sv->cvDbparametro, s.cvDbrif_cliente);
        }
    }
    EXPECT_EQ(visti, 1200);
}

TEST_F(ListaSpedizioniTest, TrackingEventsStayWithTheirParcels)
{
    auto resp = elenca<TActionListSpedizioniTrackingResponse>("listspedizionitracking", DemoData::kIdOrvalis,
                                                              "s.id_spedizione_stato = 4");
    ASSERT_FALSE(resp->listBeanSpedizione->empty());
    int eventi = 0;
    for (const auto& o : *resp->listBeanSpedizione)
        for (const auto& c : o->cvDbBeanSpedizione.listcollo) {
            ASSERT_FALSE(c->listtracking_avanzamento.empty()) << c->cvDbtracking_number.toStdString();
            double ultimo = 0;
            for (const auto& ev : c->listtracking_avanzamento) {
                EXPECT_EQ(ev->cvDbid_collo, c->cvDbid_collo);
                EXPECT_GE(ev->cvDbdata_ora, ultimo) << "eventi in ordine di tempo";
                ultimo = ev->cvDbdata_ora;
                EXPECT_FALSE(ev->tabtracking_stato_corriere->cvDbdesc_stato_corriere.isEmpty());
                ++eventi;
            }
            // The parcel's state is its last event's.
            EXPECT_EQ(c->cvDbid_tracking_stato_corriere,
                      c->listtracking_avanzamento.back()->cvDbid_tracking_stato_corriere);
        }
    EXPECT_GT(eventi, 10);
}

// The answer writer hands the rows to zlib as it goes: up to 1 MiB of stream
// the text is the payload codec's to the byte (small answers, empty lists,
// refusals); a larger one, compressed faster past that point, reads back as
// the very same answer.
TEST_F(ListaSpedizioniTest, AnswersAreThePayloadCodecs)
{
    auto pochi = elenca<TActionListSpedizioniResponse>("listspedizioni", DemoData::kIdVistaro);
    TActionListSpedizioniResponse vuota;
    TActionListSpedizioniResponse rifiuto;
    rifiuto.beanMeta.setErrore(TCodiciErrore::BAD_REQUEST, QStringLiteral("Condizione aggiuntiva non ammessa: è così"));
    for (const TActionListSpedizioniResponse* r : {pochi.get(), &vuota, &rifiuto}) {
        const std::string atteso = r->serializza(TCodifica::Binary_Zlib_Base64).toStdString();
        EXPECT_EQ(codificarisposta::codifica(*r), atteso);
        // Again, from the kept buffers.
        EXPECT_EQ(codificarisposta::codifica(*r), atteso);
    }

    // 1,000 orders pass the first MiB by a little (the rest compressed at
    // once); 2,000 by more than half a MiB (the rest in two halves at once).
    for (int lotto = 0; lotto < 2; ++lotto) {
        inserisciOrdini(1000);
        auto molti = elenca<TActionListSpedizioniResponse>("listspedizioni", DemoData::kIdOrvalis);
        const QString atteso = molti->serializza(TCodifica::Binary_Zlib_Base64);
        for (int volta = 0; volta < 2; ++volta) {
            const std::string testo = codificarisposta::codifica(*molti);
            EXPECT_LT(testo.size(), size_t(atteso.size()) * 11 / 10) << "compresso quasi quanto al livello 9";
            TActionListSpedizioniResponse letta;
            ASSERT_TRUE(letta.deserializza(QString::fromStdString(testo)).isOk);
            EXPECT_EQ(letta.listBeanSpedizione->size(), molti->listBeanSpedizione->size());
            EXPECT_TRUE(letta.serializza(TCodifica::Binary_Zlib_Base64) == atteso) << "lotto " << lotto << ", volta " << volta;
        }
    }
}
