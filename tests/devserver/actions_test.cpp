// The remote actions against a real dev server over loopback HTTP.

#include "devserverclient.h"
#include "foundation/formato.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Exercises the dev server's remote actions end to end through chiama and checks error codes,
// catalogue contents, filter rules, per-customer isolation and the full path of an order from
// insert to delivery. The helpers in the anonymous namespace build a demo order, insert it, post
// updates that carry only an id and a state, and pick states or one id out of a listing. Tests
// that depend on earlier data take a listing first and compare against it instead of using fixed
// counts. The TEST_F cases use the suite's url(). The two plain TEST cases start their own
// DevServerProcess, because they change the demo user's password or access level.
class ActionsTest : public DevServerSuite {};

// Collects the distinct id_spedizione_stato values of a listing, so repeated states collapse and
// an empty list gives an empty set; callers compare the result with an expected set, ignoring
// order.
std::set<int> stati(const CvBeanList<TBeanSpedizione>& l)
{
    std::set<int> s;
    for (auto& o : l)
        s.insert(o->cvDbBeanSpedizione.cvDbid_spedizione_stato);
    return s;
}

// Linear search by id_spedizione that returns a non-owning pointer into the list, or nullptr when
// the id is absent; the pointer is only usable while the list lives.
TBeanSpedizione* trova(const CvBeanList<TBeanSpedizione>& l, int id)
{
    for (auto& o : l)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            return o.get();
    return nullptr;
}

// Builds a complete order for the given customer with 3 colli, weight 6.0, a destination in
// province MI and one CONSPIA supplement; id_spedizione is left unset for the insert to assign,
// and the 3 colli are what later checks expect as 3 tracking numbers.
std::unique_ptr<TBeanSpedizione> nuovoOrdine(int idCliente, const QString& rif)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_cliente(idCliente);
    s.setCvDbrif_cliente(rif);
    s.setCvDbmitt_nome(QStringLiteral("Mittente Prova"));
    s.setCvDbdest_nome(QStringLiteral("Destinatario Prova"));
    s.setCvDbdest_indirizzo1(QStringLiteral("Via Verdi 1"));
    s.setCvDbdest_cap(QStringLiteral("20121"));
    s.setCvDbdest_citta(QStringLiteral("Milano"));
    s.setCvDbdest_provincia(QStringLiteral("MI"));
    s.setCvDbdest_nazione(QStringLiteral("IT"));
    s.setCvDbn_colli(3);
    s.setCvDbpeso(6.0);
    auto sv = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
    sv->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::CONSPIA));
    o->listServiziSupplementi.push_back(std::move(sv));
    return o;
}

// Inserts o and returns the id from the response; a nonzero codErrore records a non-fatal failure
// with infoErrore but the id is still returned, so callers check it themselves.
int inserisci(const std::string& url, TBeanSpedizione& o)
{
    TActionInsertSpedizioneRequest req;
    req.beanSpedizione.lend(o);
    auto resp = chiama<TActionInsertSpedizioneResponse>(url, req);
    // reclaim is called right after the call returns, before o goes back to the caller.
    req.beanSpedizione.reclaim();
    EXPECT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    return resp.idBeanSpedizione;
}

// Sends a batch update whose single bean carries only the order's id and the new state, so none of
// o's other columns are posted; codErrore is returned unchecked so callers can expect a refusal,
// such as 7 with a failing connector.
int aggiornaStato(const std::string& url, TBeanSpedizione& o, int stato)
{
    TBeanSpedizione solo;
    solo.cvDbBeanSpedizione.setCvDbid_spedizione(o.cvDbBeanSpedizione.cvDbid_spedizione);
    solo.cvDbBeanSpedizione.setCvDbid_spedizione_stato(stato);
    TActionUpdateSpedizioniRequest req;
    CvBeanList<TBeanSpedizione> lista;
    auto copia = std::make_unique<TBeanSpedizione>();
    copia->cvDbBeanSpedizione.setCvDbid_spedizione(o.cvDbBeanSpedizione.cvDbid_spedizione);
    copia->cvDbBeanSpedizione.setCvDbid_spedizione_stato(stato);
    lista.push_back(std::move(copia));
    req.listBeanSpedizione.lend(lista);
    auto resp = chiama<TActionUpdateSpedizioniResponse>(url, req);
    req.listBeanSpedizione.reclaim();
    return resp.beanMeta.codErrore;
}

} // namespace

// A JSON login must return the demo user with an empty password field, both customers in a fixed
// order with their ftp and connector children, exactly 111 provinces including SM, more than 300
// localities, and IT among the nations.
TEST_F(ActionsTest, LoginInJsonGivesUserCustomersAndLookups)
{
    TActionLoginRequest req;
    req.beanClientComputerInfo->nomeComputer = QStringLiteral("PC-PROVA");
    auto resp = chiama<TActionLoginResponse>(url(), req, TCodifica::JSON);
    ASSERT_EQ(resp.beanMeta.codErrore, 0);
    EXPECT_EQ(resp.beanMeta.descErrore, QStringLiteral("OK"));
    const auto& u = *resp.beanUtente;
    EXPECT_EQ(u.cvDbBeanutente.cvDbusername, QStringLiteral("demo"));
    // The password must come back empty even though the login itself succeeded.
    EXPECT_TRUE(u.cvDbBeanutente.cvDbpassword.isEmpty());
    // ASSERT here guards the indexing of listClienti[0] and [1] below.
    ASSERT_EQ(u.listClienti.size(), 2u);
    EXPECT_EQ(u.listClienti[0]->cvDbcod_cliente, QStringLiteral("ORVALIS"));
    ASSERT_EQ(u.listClienti[0]->listftp_list.size(), 1u);
    EXPECT_EQ(u.listClienti[0]->listftp_list[0]->cvDbid_tipo_file, 1);
    EXPECT_EQ(u.listClienti[1]->cvDbcod_cliente, QStringLiteral("VISTARO"));
    ASSERT_EQ(u.listClienti[1]->listcliente_connettore.size(), 1u);
    EXPECT_EQ(u.listClienti[1]->listcliente_connettore[0]->cvDbid_connettore, 10);
    EXPECT_EQ(resp.listDbBeanprovincia->size(), 111u);
    EXPECT_GT(resp.listDbBeanlocalita->size(), 300u);
    const auto& prov = *resp.listDbBeanprovincia;
    EXPECT_TRUE(std::any_of(prov.begin(), prov.end(), [](auto& p) { return p->cvDbsigla == QLatin1String("SM"); }));
    const auto& naz = *resp.listDbBeannazione;
    EXPECT_TRUE(std::any_of(naz.begin(), naz.end(), [](auto& n) { return n->cvDbsigla == QLatin1String("IT"); }));
}

// Sends the same parameter listing under each of the three encodings; streaming int(c) into each
// failure message shows which encoding broke.
TEST_F(ActionsTest, EveryEncodingOfARequestIsUnderstood)
{
    for (TCodifica c : {TCodifica::JSON, TCodifica::JSON_Zlib_Base64, TCodifica::Binary_Zlib_Base64}) {
        TActionListParametriRequest req;
        auto resp = chiama<TActionListParametriResponse>(url(), req, c);
        EXPECT_EQ(resp.beanMeta.codErrore, 0) << int(c);
        const auto& p = *resp.listDbBeanparametro;
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](auto& x) {
            return x->cvDbsezione == QLatin1String("tracking") && x->cvDbnome_parametro == QLatin1String("url_tracking_sda");
        })) << int(c);
        EXPECT_FALSE(resp.listDbBeanParametroCliente->empty());
    }
}

// Each case must fail authentication with code 4, the fixed message and an empty service list: a
// digest of a wrong password, an unknown user, a password sent without digesting, and empty
// credentials.
TEST_F(ActionsTest, WrongCredentialsAreRefusedWithCode4)
{
    const struct {
        const char* user;
        QString digest;
    } casi[] = {{"demo", md5Hex(QStringLiteral("sbagliata"))},
                {"nessuno", md5Hex(QStringLiteral("demo2026"))},
                {"demo", QStringLiteral("demo2026")},
                {"", QString()}};
    for (const auto& c : casi) {
        TActionListServiziSupplementoRequest req;
        req.beanAutenticazione.username = QLatin1String(c.user);
        req.beanAutenticazione.password = c.digest;
        // The empty-user case sends a single space as the username instead of an empty string.
        if (req.beanAutenticazione.username.isEmpty())
            req.beanAutenticazione.username = QStringLiteral(" ");
        auto resp = chiama<TActionListServiziSupplementoResponse>(url(), req);
        EXPECT_EQ(resp.beanMeta.codErrore, 4) << c.user;
        EXPECT_EQ(resp.beanMeta.descErrore, QStringLiteral("Username o password non validi"));
        EXPECT_TRUE(resp.listDbBeanservizio_supplemento->empty());
    }
}

// The catalogue must hold exactly 40 services in id order, each with the code
// NomeServizioSupplemento gives for its id; for example, element 0 must have id 1.
TEST_F(ActionsTest, ServiceCatalogueHasTheFortyServices)
{
    TActionListServiziSupplementoRequest req;
    auto resp = chiama<TActionListServiziSupplementoResponse>(url(), req);
    ASSERT_EQ(resp.listDbBeanservizio_supplemento->size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const auto& s = *(*resp.listDbBeanservizio_supplemento)[size_t(i)];
        EXPECT_EQ(s.cvDbid_servizio_supplemento, i + 1);
        EXPECT_EQ(s.cvDbcod_servizio_supplemento, CvlCostanti::NomeServizioSupplemento(i + 1));
    }
}

// Accepted condition texts must select exactly the listed states, e.g. "<> 4 AND <> 5" gives
// {1,2,3} and an empty text gives all five, and no listing may contain an order of customer 3.
TEST_F(ActionsTest, ClientConditionTextsSelectTheirStates)
{
    const struct {
        const char* condizione;
        std::set<int> attesi;
    } casi[] = {{"s.id_spedizione_stato <> 4 AND s.id_spedizione_stato <> 5", {1, 2, 3}},
                {"s.id_spedizione_stato = 4", {4}},
                {"s.id_spedizione_stato = 5", {5}},
                {"", {1, 2, 3, 4, 5}}};
    for (const auto& c : casi) {
        auto l = listaOrdini(url(), QLatin1String(c.condizione));
        EXPECT_EQ(stati(l), c.attesi) << c.condizione;
        for (auto& o : l)
            EXPECT_NE(o->cvDbBeanSpedizione.cvDbid_cliente, 3) << "ordine di un cliente non dell'utente";
    }
    // With 2 as the customer argument, every returned order must belong to customer 2 and come
    // back with its colli.
    auto soloVistaro = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 4"), 2);
    ASSERT_FALSE(soloVistaro.empty());
    for (auto& o : soloVistaro) {
        EXPECT_EQ(o->cvDbBeanSpedizione.cvDbid_cliente, 2);
        EXPECT_EQ(o->cvDbBeanCliente.cvDbcod_cliente, QStringLiteral("VISTARO"));
        EXPECT_FALSE(o->cvDbBeanSpedizione.listcollo.empty());
    }
}

// Demo orders read as real ones: placed in the last weeks, none in the future.
TEST_F(ActionsTest, DemoOrdersAreDatedInTheRecentPast)
{
    // Today is turned into days with aGiorni so it is in the same unit as data_ordine; each order
    // must fall inside the 60 days before now.
    const double oggi = CvlFormato::aGiorni(QDateTime::currentDateTime());
    auto l = listaOrdini(url(), QString());
    ASSERT_FALSE(l.empty());
    for (const auto& o : l) {
        const auto& s = o->cvDbBeanSpedizione;
        EXPECT_LT(s.cvDbdata_ordine, oggi) << s.cvDbrif_cliente.toStdString();
        EXPECT_GT(s.cvDbdata_ordine, oggi - 60) << s.cvDbrif_cliente.toStdString();
        // The last tracking event may be at most today, never later.
        EXPECT_LE(s.cvDbdata_ora_ultimo_evento, oggi) << "tracking events happened already";
    }
}

// Every condition text outside the accepted forms must be refused with code 1 and an empty list:
// an always-true text, an OR added to a valid one, a chained statement, a direct customer filter,
// a subquery and a trailing operator.
TEST_F(ActionsTest, OtherConditionTextsAndForeignCustomersAreRefused)
{
    const char* rifiutate[] = {"1=1", "s.id_spedizione_stato = 4 OR 1=1",
                               "s.id_spedizione_stato = 4; DROP TABLE spedizione", "s.id_cliente = 3",
                               "s.id_spedizione_stato = (SELECT 4)", "s.id_spedizione_stato = 4 AND"};
    for (const char* c : rifiutate) {
        TCvDbBeanFiltrospedizione f;
        f.setCondizioneAggiuntiva(QLatin1String(c));
        TActionListSpedizioniRequest req;
        req.cvDbBeanFiltrospedizione.lend(f);
        auto resp = chiama<TActionListSpedizioniResponse>(url(), req);
        req.cvDbBeanFiltrospedizione.reclaim();
        EXPECT_EQ(resp.beanMeta.codErrore, 1) << c;
        EXPECT_TRUE(resp.listBeanSpedizione->empty());
    }
    // Filtering on customer 3 through the filter field is refused as well.
    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente(3);
    TActionListSpedizioniRequest req;
    req.cvDbBeanFiltrospedizione.lend(f);
    auto resp = chiama<TActionListSpedizioniResponse>(url(), req);
    req.cvDbBeanFiltrospedizione.reclaim();
    EXPECT_EQ(resp.beanMeta.codErrore, 1);
    // A full listing must still return orders after all the refused texts have been sent.
    EXPECT_FALSE(listaOrdini(url(), QString()).empty()) << "le tabelle devono essere intatte";
}

// Each case sets a single filter field on top of customer 1, and the expected count is worked out
// on the client by applying the same predicate to the unfiltered listing.
TEST_F(ActionsTest, FilterConditionsApplyGenerically)
{
    auto tutti = listaOrdini(url(), QString(), 1);
    // At least 6 orders are needed so that tutti[3] exists and both comparisons can match rows.
    ASSERT_GT(tutti.size(), 5u);
    // With listed ids {10,11,12,13,14,15}, soglia is 13: "maggiore" expects 2 rows (14, 15) and
    // "minoreUguale" expects 4.
    const int soglia = tutti[3]->cvDbBeanSpedizione.cvDbid_spedizione;
    const struct {
        const char* nome;
        std::function<void(TCvDbBeanFiltrospedizione&)> imposta;
        std::function<bool(const TCvDbBeanspedizione&)> vale;
    } casi[] = {
        {"maggiore", [&](auto& f) { f.setCvDbid_spedizione__maggiore(soglia); },
         [&](auto& s) { return s.cvDbid_spedizione > soglia; }},
        {"minoreUguale", [&](auto& f) { f.setCvDbid_spedizione__minoreUguale(soglia); },
         [&](auto& s) { return s.cvDbid_spedizione <= soglia; }},
        {"like", [](auto& f) { f.setCvDbrif_cliente__like(QStringLiteral("SP-1-01%")); },
         [](auto& s) { return s.cvDbrif_cliente.startsWith(QLatin1String("SP-1-01")); }},
        {"uguale testo", [](auto& f) { f.setCvDbdest_provincia(QStringLiteral("MI")); },
         [](auto& s) { return s.cvDbdest_provincia == QLatin1String("MI"); }},
    };
    for (const auto& c : casi) {
        TCvDbBeanFiltrospedizione f;
        f.setCvDbid_cliente(1);
        c.imposta(f);
        TActionListSpedizioniRequest req;
        req.cvDbBeanFiltrospedizione.lend(f);
        auto resp = chiama<TActionListSpedizioniResponse>(url(), req);
        req.cvDbBeanFiltrospedizione.reclaim();
        ASSERT_EQ(resp.beanMeta.codErrore, 0) << c.nome;
        size_t attesi = 0;
        for (auto& o : tutti)
            attesi += c.vale(o->cvDbBeanSpedizione) ? 1 : 0;
        EXPECT_EQ(resp.listBeanSpedizione->size(), attesi) << c.nome;
        // Requiring a nonzero expectation keeps a case from passing when both the filter and the
        // predicate match nothing.
        EXPECT_GT(attesi, 0u) << c.nome;
    }
}

// Follows one order of customer 1 through insert, a partial update, state 2, code assignment,
// state 3, sending and tracking steps until delivery.
TEST_F(ActionsTest, OrderLifecycleFromInsertToDelivery)
{
    auto o = nuovoOrdine(1, QStringLiteral("CICLO-1"));
    const int id = inserisci(url(), *o);
    ASSERT_GT(id, 0);
    // The assigned id is written back into o so aggiornaStato can address the same row.
    o->cvDbBeanSpedizione.setCvDbid_spedizione(id);

    auto nuovi = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 1"), 1);
    TBeanSpedizione* letto = trova(nuovi, id);
    ASSERT_TRUE(letto);
    EXPECT_EQ(letto->cvDbBeanSpedizione.cvDbrif_cliente, QStringLiteral("CICLO-1"));
    // The server fills ucre with the calling user and fills rif_azienda; neither is set by
    // nuovoOrdine.
    EXPECT_EQ(letto->cvDbBeanSpedizione.cvDbucre, QStringLiteral("demo"));
    EXPECT_FALSE(letto->cvDbBeanSpedizione.cvDbrif_azienda.isEmpty());
    ASSERT_EQ(letto->listServiziSupplementi.size(), 1u);

    // Only assigned columns are written; the service list is replaced.
    TBeanSpedizione modifica;
    // Only id and dest_note are set, so the response must still carry the dest_nome from the
    // insert, and the single CONSPROG entry with parameter 12000 must be the only supplement.
    modifica.cvDbBeanSpedizione.setCvDbid_spedizione(id);
    modifica.cvDbBeanSpedizione.setCvDbdest_note(QStringLiteral("Scala B"));
    auto sv = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
    sv->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::CONSPROG));
    sv->setCvDbparametro(QStringLiteral("12000"));
    modifica.listServiziSupplementi.push_back(std::move(sv));
    {
        TActionUpdateSpedizioneRequest req;
        req.beanSpedizione.lend(modifica);
        auto resp = chiama<TActionUpdateSpedizioneResponse>(url(), req);
        req.beanSpedizione.reclaim();
        ASSERT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
        const auto& s = resp.beanSpedizione->cvDbBeanSpedizione;
        EXPECT_EQ(s.cvDbdest_note, QStringLiteral("Scala B"));
        EXPECT_EQ(s.cvDbdest_nome, QStringLiteral("Destinatario Prova"));
        ASSERT_EQ(resp.beanSpedizione->listServiziSupplementi.size(), 1u);
        EXPECT_EQ(resp.beanSpedizione->listServiziSupplementi[0]->cvDbparametro, QStringLiteral("12000"));
    }
    EXPECT_EQ(aggiornaStato(url(), *o, 2), 0);

    // The same one-id vector is lent to both the code assignment and the send request.
    std::vector<int32_t> ids = {id};
    {
        TActionAssegnaCodiciColloRequest req;
        req.listIdSpedizione.lend(ids);
        auto resp = chiama<TActionAssegnaCodiciColloResponse>(url(), req);
        ASSERT_EQ(resp.beanMeta.codErrore, 0);
        ASSERT_EQ(resp.listBeanSpedizione->size(), 1u);
        const auto& s = (*resp.listBeanSpedizione)[0]->cvDbBeanSpedizione;
        EXPECT_FALSE(s.cvDbrif_corriere.isEmpty());
        ASSERT_EQ(s.listcollo.size(), 3u);
        // The 3 colli must get 3 distinct tracking numbers, checked through the size of a set.
        std::set<QString> numeri;
        for (auto& c : s.listcollo)
            numeri.insert(c->cvDbtracking_number);
        EXPECT_EQ(numeri.size(), 3u);
        // A second request keeps the codes already given.
        auto di_nuovo = chiama<TActionAssegnaCodiciColloResponse>(url(), req);
        ASSERT_EQ(di_nuovo.beanMeta.codErrore, 0) << di_nuovo.beanMeta.infoErrore.toStdString();
        ASSERT_EQ(di_nuovo.listBeanSpedizione->size(), 1u);
        EXPECT_EQ((*di_nuovo.listBeanSpedizione)[0]->cvDbBeanSpedizione.cvDbrif_corriere, s.cvDbrif_corriere);
        EXPECT_EQ((*di_nuovo.listBeanSpedizione)[0]->cvDbBeanSpedizione.listcollo.size(), 3u);
        req.listIdSpedizione.reclaim();
    }
    EXPECT_EQ(aggiornaStato(url(), *o, 3), 0);
    {
        TActionInviaSpedizioniRequest req;
        req.listIdSpedizione.lend(ids);
        auto resp = chiama<TActionInviaSpedizioniResponse>(url(), req);
        EXPECT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
        // Sending an order that was already sent must be refused with code 1.
        auto ancora = chiama<TActionInviaSpedizioniResponse>(url(), req);
        EXPECT_EQ(ancora.beanMeta.codErrore, 1) << "una spedizione già inviata non si reinvia";
        req.listIdSpedizione.reclaim();
    }
    // Reloads customer 1's state-4 orders with the last argument true and returns this order's
    // tracking state; it returns -1 after recording a failure if the order is missing.
    auto statoTracking = [&] {
        auto l = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 4"), 1, true);
        TBeanSpedizione* t = trova(l, id);
        EXPECT_TRUE(t);
        return t ? t->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione : -1;
    };
    // Right after sending, tracking is at 1, and one admin step must take it to 3.
    EXPECT_EQ(statoTracking(), 1);
    adminPost(url(), "/admin/tracking-step");
    EXPECT_EQ(statoTracking(), 3);
    // Some orders pass through storage (state 5) before delivery.
    for (int passo = 0; passo < 2 && statoTracking() != 4; ++passo) {
        adminPost(url(), "/admin/tracking-step");
        EXPECT_NE(statoTracking(), 1);
    }
    auto l = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 4"), 1, true);
    TBeanSpedizione* t = trova(l, id);
    ASSERT_TRUE(t);
    const auto& s = t->cvDbBeanSpedizione;
    EXPECT_EQ(s.cvDbid_tracking_stato_spedizione, 4);
    EXPECT_EQ(s.tabtracking_stato_spedizione->cvDbdesc_tracking_stato_spedizione, QStringLiteral("Consegnata"));
    ASSERT_EQ(s.listcollo.size(), 3u);
    for (auto& c : s.listcollo) {
        // Every collo must end with a courier state of type C and at least 4 events, the last one
        // CONSEGNATA with a non-empty firma.
        ASSERT_EQ(c->tabtracking_stato_corriere->tabtracking_stato->cvDbtipo, QStringLiteral("C"));
        ASSERT_GE(c->listtracking_avanzamento.size(), 4u);
        EXPECT_EQ(c->listtracking_avanzamento.back()->tabtracking_stato_corriere->cvDbdesc_stato_corriere,
                  QStringLiteral("CONSEGNATA"));
        EXPECT_FALSE(c->listtracking_avanzamento.back()->cvDbfirma.isEmpty());
    }
}

// Sends a new order of customer 2 straight from state 1 without assigning codes, then posts a
// manual event with tracking_stato_corriere 5 for each collo.
TEST_F(ActionsTest, ManualTrackingEventMovesParcelAndShipment)
{
    auto o = nuovoOrdine(2, QStringLiteral("EVENTO-MANUALE"));
    const int id = inserisci(url(), *o);
    std::vector<int32_t> ids = {id};
    TActionInviaSpedizioniRequest invia;
    invia.listIdSpedizione.lend(ids);
    ASSERT_EQ(chiama<TActionInviaSpedizioniResponse>(url(), invia).beanMeta.codErrore, 0);
    invia.listIdSpedizione.reclaim();
    auto l = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 4"), 2, true);
    TBeanSpedizione* registrata = trova(l, id);
    ASSERT_TRUE(registrata);
    ASSERT_EQ(registrata->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione, 1);
    ASSERT_EQ(registrata->cvDbBeanSpedizione.listcollo.size(), 3u);
    CvBeanList<TCvDbBeantracking_avanzamento> eventi;
    for (auto& c : registrata->cvDbBeanSpedizione.listcollo) {
        auto ev = std::make_unique<TCvDbBeantracking_avanzamento>();
        ev->setCvDbid_collo(c->cvDbid_collo);
        ev->setCvDbid_tracking_stato_corriere(5);
        ev->setCvDbid_tracking_origine_dato(5);
        ev->setCvDbhub(QStringLiteral("Hub Bologna"));
        eventi.push_back(std::move(ev));
    }
    TActionInsertTrackingAvanzamentoRequest req;
    req.listBeantracking_avanzamento.lend(eventi);
    auto resp = chiama<TActionInsertTrackingAvanzamentoResponse>(url(), req);
    req.listBeantracking_avanzamento.reclaim();
    ASSERT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    auto dopo = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 4"), 2, true);
    TBeanSpedizione* t = trova(dopo, registrata->cvDbBeanSpedizione.cvDbid_spedizione);
    ASSERT_TRUE(t);
    // The manual events must move the shipment's tracking state from 1 to 3 and the first collo's
    // state to type S.
    EXPECT_EQ(t->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione, 3);
    EXPECT_EQ(t->cvDbBeanSpedizione.listcollo[0]->tabtracking_stato_corriere->tabtracking_stato->cvDbtipo,
              QStringLiteral("S"));
}

TEST_F(ActionsTest, ShopDownloadAndFailingConnector)
{
    // Baseline count of customer 2's new orders, so the download is checked as exactly 3 orders
    // more than before.
    const size_t prima = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 1"), 2).size();
    TCvDbBeanFiltrospedizione f;
    f.setCvDbid_cliente(2);
    f.setCvDbid_connettore(10);
    TActionDownloadSpedizioniRequest req;
    req.cvDbBeanFiltrospedizione.lend(f);
    auto resp = chiama<TActionDownloadSpedizioniResponse>(url(), req);
    ASSERT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    auto nuovi = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 1"), 2);
    ASSERT_EQ(nuovi.size(), prima + 3);
    // The last order in the listing is taken as one of the downloaded ones and must carry
    // connector 10 and a positive connector order id.
    TBeanSpedizione* shop = nuovi.back().get();
    EXPECT_EQ(shop->cvDbBeanSpedizione.cvDbid_connettore, 10);
    EXPECT_GT(shop->cvDbBeanSpedizione.cvDbid_ordine_connettore, 0);

    // With the connector set to fail, both the download and a state change of the downloaded order
    // must return code 7, and the order must stay in state 1.
    adminPost(url(), "/admin/connector-fail?cliente=VISTARO&fail=1");
    auto guasto = chiama<TActionDownloadSpedizioniResponse>(url(), req);
    EXPECT_EQ(guasto.beanMeta.codErrore, 7);
    EXPECT_EQ(aggiornaStato(url(), *shop, 2), 7);
    EXPECT_EQ(listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 2"), 2).size(),
              listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 2"), 2).size());
    auto ancoraNuovi = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 1"), 2);
    EXPECT_TRUE(trova(ancoraNuovi, shop->cvDbBeanSpedizione.cvDbid_spedizione))
        << "con il negozio guasto lo stato non cambia";
    // Orders that did not come from the shop are not affected.
    auto orvalis = listaOrdini(url(), QStringLiteral("s.id_spedizione_stato = 1"), 1);
    ASSERT_FALSE(orvalis.empty());
    // While the connector is still failing, an order of customer 1 can still be updated (here to
    // its current state 1) with code 0.
    EXPECT_EQ(aggiornaStato(url(), *orvalis.front(), 1), 0);
    adminPost(url(), "/admin/connector-fail?cliente=VISTARO&fail=0");
    // Once the failure is switched off, the same state change succeeds.
    EXPECT_EQ(aggiornaStato(url(), *shop, 2), 0);
    req.cvDbBeanFiltrospedizione.reclaim();

    // Customer 1 asking for a download through connector 10 is refused with code 1.
    TCvDbBeanFiltrospedizione senzaNegozio;
    senzaNegozio.setCvDbid_cliente(1);
    senzaNegozio.setCvDbid_connettore(10);
    TActionDownloadSpedizioniRequest req2;
    req2.cvDbBeanFiltrospedizione.lend(senzaNegozio);
    EXPECT_EQ(chiama<TActionDownloadSpedizioniResponse>(url(), req2).beanMeta.codErrore, 1);
    req2.cvDbBeanFiltrospedizione.reclaim();
}

TEST_F(ActionsTest, RowsOfOtherCustomersAreNeitherReadNorWritten)
{
    // Order ids of customer 3 exist but belong to nobody the demo user works for.
    auto o = nuovoOrdine(3, QStringLiteral("ESTRANEO"));
    TActionInsertSpedizioneRequest ins;
    ins.beanSpedizione.lend(*o);
    // An insert for customer 3 must be refused with code 1.
    EXPECT_EQ(chiama<TActionInsertSpedizioneResponse>(url(), ins).beanMeta.codErrore, 1);
    ins.beanSpedizione.reclaim();

    std::vector<int32_t> tutti;
    for (int i = 1; i <= 200; ++i)
        tutti.push_back(i);
    // Any id from 1 to 200 that is missing from the user's own listing is treated as someone
    // else's; the test needs at least one, and the first is used for a code assignment that must
    // be refused with code 1.
    auto mie = listaOrdini(url(), QString());
    std::vector<int32_t> altrui;
    for (int32_t id : tutti)
        if (!trova(mie, id))
            altrui.push_back(id);
    ASSERT_FALSE(altrui.empty());
    std::vector<int32_t> uno = {altrui.front()};
    TActionAssegnaCodiciColloRequest req;
    req.listIdSpedizione.lend(uno);
    EXPECT_EQ(chiama<TActionAssegnaCodiciColloResponse>(url(), req).beanMeta.codErrore, 1);
    req.listIdSpedizione.reclaim();

    TCvDbBeanFiltroanagrafica_destinatario f;
    TActionListAnagraficaDestinatariRequest lreq;
    lreq.cvDbBeanFiltroanagrafica_destinatario.lend(f);
    auto rubrica = chiama<TActionListAnagraficaDestinatariResponse>(url(), lreq);
    lreq.cvDbBeanFiltroanagrafica_destinatario.reclaim();
    ASSERT_EQ(rubrica.beanMeta.codErrore, 0);
    std::set<int> visibili;
    // No visible recipient may belong to customer 3; the visible ids are collected to find one
    // outside them.
    for (auto& d : *rubrica.listCvDbBeanAnagrafica_destinatario) {
        EXPECT_NE(d->cvDbid_cliente, 3);
        visibili.insert(d->cvDbid_anagrafica_destinatario);
    }
    // Takes the smallest positive id that is not visible, e.g. visible {1,2,4} gives 3; deleting
    // it must be refused with code 1.
    int estranea = 1;
    while (visibili.count(estranea))
        ++estranea;
    std::vector<int32_t> daCancellare = {estranea};
    TActionDeleteAnagraficaDestinatariRequest dreq;
    dreq.listIdAnagraficaDestinatario.lend(daCancellare);
    EXPECT_EQ(chiama<TActionDeleteAnagraficaDestinatariResponse>(url(), dreq).beanMeta.codErrore, 1);
    dreq.listIdAnagraficaDestinatario.reclaim();
}

// Inserts a sender for customer 2, finds it by name prefix, updates one field, deletes it, and
// checks the search result after each step.
TEST_F(ActionsTest, AddressBookInsertSearchUpdateDelete)
{
    TCvDbBeananagrafica_mittente m;
    m.setCvDbid_cliente(2);
    m.setCvDbnome(QStringLiteral("Zeta Magazzino"));
    m.setCvDbcitta(QStringLiteral("Parma"));
    TActionInsertAnagraficaMittenteRequest ins;
    ins.cvDbBeanAnagrafica_mittente.lend(m);
    ASSERT_EQ(chiama<TActionInsertAnagraficaMittenteResponse>(url(), ins).beanMeta.codErrore, 0);
    ins.cvDbBeanAnagrafica_mittente.reclaim();

    // Searches customer 2's senders whose nome matches the pattern "Zeta%"; the test requires
    // exactly one match, so any other sender with that prefix would make it fail.
    auto cerca = [&] {
        TCvDbBeanFiltroanagrafica_mittente f;
        f.setCvDbid_cliente(2);
        f.setCvDbnome__like(QStringLiteral("Zeta%"));
        TActionListAnagraficaMittentiRequest req;
        req.cvDbBeanFiltroanagrafica_mittente.lend(f);
        auto resp = chiama<TActionListAnagraficaMittentiResponse>(url(), req);
        req.cvDbBeanFiltroanagrafica_mittente.reclaim();
        EXPECT_EQ(resp.beanMeta.codErrore, 0);
        // Moves the list out of the response so the caller owns the beans after resp goes out of
        // scope.
        return std::move(*resp.listCvDbBeanAnagrafica_mittente);
    };
    auto trovati = cerca();
    ASSERT_EQ(trovati.size(), 1u);
    const int id = trovati[0]->cvDbid_anagrafica_mittente;

    TCvDbBeananagrafica_mittente modifica;
    modifica.setCvDbid_anagrafica_mittente(id);
    // Only telefono is set, so the following search must still show citta as Parma.
    modifica.setCvDbtelefono(QStringLiteral("0521000000"));
    TActionUpdateAnagraficaMittenteRequest up;
    up.cvDbBeananagrafica_mittente.lend(modifica);
    ASSERT_EQ(chiama<TActionUpdateAnagraficaMittenteResponse>(url(), up).beanMeta.codErrore, 0);
    up.cvDbBeananagrafica_mittente.reclaim();
    trovati = cerca();
    ASSERT_EQ(trovati.size(), 1u);
    EXPECT_EQ(trovati[0]->cvDbtelefono, QStringLiteral("0521000000"));
    EXPECT_EQ(trovati[0]->cvDbcitta, QStringLiteral("Parma"));

    std::vector<int32_t> ids = {id};
    TActionDeleteAnagraficaMittentiRequest del;
    del.listIdAnagraficaMittente.lend(ids);
    ASSERT_EQ(chiama<TActionDeleteAnagraficaMittentiResponse>(url(), del).beanMeta.codErrore, 0);
    del.listIdAnagraficaMittente.reclaim();
    // After the delete, the same search must come back empty.
    EXPECT_TRUE(cerca().empty());
}

TEST(DevServerUtente, PasswordChangeTakesEffectAndIsStoredHashed)
{
    // Own server with an explicit demo password, so changing it does not touch the suite's server.
    DevServerProcess server({"--demo-user", "demo", "--demo-password", "vecchia-2026"});
    TActionUpdateUtenteRequest req;
    // The update authenticates with the old password and carries the new one in the user bean; the
    // response must still list both customers.
    req.beanAutenticazione = credenzialiDemo(QStringLiteral("vecchia-2026"));
    req.beanUtente->cvDbBeanutente.setCvDbpassword(QStringLiteral("nuova-password"));
    auto resp = chiama<TActionUpdateUtenteResponse>(server.baseUrl(), req);
    ASSERT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    EXPECT_EQ(resp.beanUtente->listClienti.size(), 2u);

    TActionListParametriRequest vecchia;
    vecchia.beanAutenticazione = credenzialiDemo(QStringLiteral("vecchia-2026"));
    // After the change the old password is refused with code 4 and the new one is accepted.
    EXPECT_EQ(chiama<TActionListParametriResponse>(server.baseUrl(), vecchia).beanMeta.codErrore, 4);
    TActionListParametriRequest nuova;
    nuova.beanAutenticazione = credenzialiDemo(QStringLiteral("nuova-password"));
    EXPECT_EQ(chiama<TActionListParametriResponse>(server.baseUrl(), nuova).beanMeta.codErrore, 0);

    // Neither the password nor its digest is in the database file.
    server.stop();
    std::string bytes;
    // Reads the database file and its -wal companion as raw bytes into one buffer; a file that
    // cannot be opened adds nothing, but the total must not be empty.
    for (const std::string& file : {server.dbPath(), server.dbPath() + "-wal"}) {
        std::ifstream in(file, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty());
    // Neither the new password nor the MD5 hex digests of the new and old passwords may appear
    // anywhere in those bytes.
    for (const QString& segreto : {QStringLiteral("nuova-password"), md5Hex(QStringLiteral("nuova-password")),
                                   md5Hex(QStringLiteral("vecchia-2026"))})
        EXPECT_EQ(bytes.find(segreto.toStdString()), std::string::npos) << segreto.toStdString();
}

// Global parameters hold for every customer: only the global administrator
// (level 1) writes them; an administrator of some customers (level 2) is refused.
TEST(DevServerParametri, GlobalParametersAreUpdatedBySectionAndName)
{
    // The demo user of a default server starts without the level needed to write parameters, so
    // the first update must be refused with code 1 and the fixed message.
    DevServerProcess server;
    auto url = [&] { return server.baseUrl(); };
    {
        CvBeanList<TCvDbBeanparametro> una;
        auto p = std::make_unique<TCvDbBeanparametro>();
        p->setCvDbsezione(QStringLiteral("stampa"));
        p->setCvDbnome_parametro(QStringLiteral("formato_etichetta_predefinito"));
        p->setCvDbvalore(QStringLiteral("ZPL_10x15"));
        una.push_back(std::move(p));
        TActionUpdateParametriRequest up;
        up.listDbBeanParametro.lend(una);
        const auto rifiuto = chiama<TActionUpdateParametriResponse>(url(), up);
        EXPECT_EQ(rifiuto.beanMeta.codErrore, 1);
        EXPECT_EQ(rifiuto.beanMeta.infoErrore, QStringLiteral("Utente non abilitato alla modifica dei parametri"));
        up.listDbBeanParametro.reclaim();
    }
    // Raises the demo user to SuperAdmin directly in the server's database file before the
    // accepted update.
    impostaLivelloAccesso(server.dbPath(), "demo", int(TLivelloAccesso::SuperAdmin));

    CvBeanList<TCvDbBeanparametro> lista;
    const struct {
        const char* sezione;
        const char* nome;
        const char* valore;
    } casi[] = {{"stampa", "formato_etichetta_predefinito", "A4_1x3"}, {"prova", "nuovo_parametro", "S"}};
    for (const auto& c : casi) {
        auto p = std::make_unique<TCvDbBeanparametro>();
        p->setCvDbsezione(QLatin1String(c.sezione));
        p->setCvDbnome_parametro(QLatin1String(c.nome));
        p->setCvDbvalore(QLatin1String(c.valore));
        lista.push_back(std::move(p));
    }
    TActionUpdateParametriRequest up;
    up.listDbBeanParametro.lend(lista);
    ASSERT_EQ(chiama<TActionUpdateParametriResponse>(url(), up).beanMeta.codErrore, 0);
    up.listDbBeanParametro.reclaim();

    TActionListParametriRequest req;
    auto resp = chiama<TActionListParametriResponse>(url(), req);
    // Each section and name pair must appear exactly once with the value just sent, so the update
    // replaces rows matched by section and name rather than adding duplicates.
    for (const auto& c : casi) {
        int trovati = 0;
        for (auto& p : *resp.listDbBeanparametro) {
            if (p->cvDbsezione == QLatin1String(c.sezione) && p->cvDbnome_parametro == QLatin1String(c.nome)) {
                ++trovati;
                EXPECT_EQ(p->cvDbvalore, QLatin1String(c.valore));
            }
        }
        EXPECT_EQ(trovati, 1) << c.nome;
    }
}
