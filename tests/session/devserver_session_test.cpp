// The client against the development server on loopback: login, parameters,
// the order lists by state, customer selection and the server's refusals.

#include "devserver/demodata.h"
#include "devserver/sqlitedb.h"
#include "platform/inifile.h"
#include "protocol/actionclients.h"
#include "protocol/posthttp.h"
#include "session/manager.h"
#include "session/login.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "support/ambiente.h"
#include "support/devserversuite.h"
#include "support/sessione.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <set>

namespace {

// Starts the shared development server once for the suite and adds a user linked to one customer
// only. The customer-choice and password-change tests use that user.
class DevServerSessionTest : public DevServerSuite {
protected:
    static void SetUpTestSuite()
    {
        avviaServer();
        // A user who may work for one customer only.
        TSqliteDb db(QString::fromStdString(s_server->dbPath()));
        // The new user gets the Ecommerce access level, while the demo user is Admin, as
        // loginFillsTheUserAndTheLookupTables checks.
        const int id = DemoData::creaUtente(db, QStringLiteral("solo"), QStringLiteral("solo2026"),
                                            int(TLivelloAccesso::Ecommerce));
        // INSERT OR IGNORE keeps the run from failing if this link already exists in the database.
        auto link = db.prepare("INSERT OR IGNORE INTO utente_cliente (id_utente, id_cliente) VALUES (?, ?)");
        link.bindInt(1, id);
        link.bindInt(2, DemoData::kIdVistaro);
        link.step();
    }
    // Each test closes its session, so the next prepara starts from a fresh start-up state.
    void TearDown() override { chiudiSessione(); }

    static QString baseUrl() { return QString::fromStdString(s_server->baseUrl()); }

    // A settings file naming the server, then a fresh session as at start-up.
    void prepara(const QString& url = baseUrl())
    {
        // The line ends are CRLF. PreparaSessioneNonAutenticata then builds the unauthenticated
        // session from this server address.
        docs.writeIni(QStringLiteral("[Url]\r\nserver=") + url + QStringLiteral("\r\n"));
        ASSERT_TRUE(PreparaSessioneNonAutenticata(notifier).isOk);
    }
    TMxEsito accedi(const QString& user = QStringLiteral("demo"), const QString& password = QStringLiteral("demo2026"))
    {
        // Turns the typed pair into the authentication bean. The login cases show that a stored
        // MD5 hex digest is accepted in place of the password.
        return Login(FormToBeanAutenticazione(user, password));
    }
    static void admin(const std::string& path)
    {
        // Admin endpoints of the dev server are posted on loopback with an empty body; any answer
        // but 200 fails the test.
        httplib::Client client("127.0.0.1", s_server->port());
        auto res = client.Post(path.c_str());
        ASSERT_TRUE(res) << path;
        ASSERT_EQ(res->status, 200) << path << ": " << res->body;
    }

    TempDocuments docs;
    LogCapture log;
    RecordingNotifier notifier;
};

TEST_F(DevServerSessionTest, loginOutcomes)
{
    // A loopback server started and destroyed in this block leaves a port with no listener for the
    // server-down case.
    int closedPort = 0;
    {
        LoopbackServer gone([](httplib::Server&) {});
        closedPort = gone.port();
    }
    // A wrong password and an unknown user give the same message, and a connection failure a
    // different one. On any failure no user bean stays in the session.
    const struct {
        const char* caso;
        QString url;
        QString user;
        QString password;
        bool ok;
        const char* errore;
    } cases[] = {
        {"credenziali giuste", baseUrl(), QStringLiteral("demo"), QStringLiteral("demo2026"), true, ""},
        {"digest memorizzato", baseUrl(), QStringLiteral("demo"), md5Hex(QStringLiteral("demo2026")), true, ""},
        {"password sbagliata", baseUrl(), QStringLiteral("demo"), QStringLiteral("demo2025"), false,
         "Username o password non validi"},
        {"utente sconosciuto", baseUrl(), QStringLiteral("nessuno"), QStringLiteral("demo2026"), false,
         "Username o password non validi"},
        {"server spento", QStringLiteral("http://127.0.0.1:%1").arg(closedPort), QStringLiteral("demo"),
         QStringLiteral("demo2026"), false, "Si è verificato un errore di connessione."},
    };
    for (const auto& c : cases) {
        prepara(c.url);
        const TMxEsito esito = accedi(c.user, c.password);
        EXPECT_EQ(esito.isOk, c.ok) << c.caso << ": " << esito.ResError.toStdString();
        EXPECT_EQ(esito.ResError, QString::fromUtf8(c.errore)) << c.caso;
        EXPECT_EQ(SessionLib()->beanUtente != nullptr, c.ok) << c.caso;
    }
    // Neither the password nor its digest may reach the log in any case.
    EXPECT_FALSE(log.text().contains(QStringLiteral("demo2026")));
    EXPECT_FALSE(log.text().contains(md5Hex(QStringLiteral("demo2026"))));
}

TEST_F(DevServerSessionTest, loginFillsTheUserAndTheLookupTables)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    const TSessionLib& s = *SessionLib();
    EXPECT_EQ(s.beanUtente->cvDbBeanutente.cvDbid_livello_accesso, int(TLivelloAccesso::Admin));
    // The demo user works for two customers.
    ASSERT_EQ(s.beanUtente->listClienti.size(), 2u);
    EXPECT_FALSE(s.listDbBeanlocalita.empty());
    EXPECT_FALSE(s.listDbBeanprovincia.empty());
    EXPECT_FALSE(s.listDbBeannazione.empty());
    // One code-and-name entry per province, and both lookup lists sorted.
    EXPECT_EQ(s.listSiglaDenominazioneProvincia.size(), qsizetype(s.listDbBeanprovincia.size()));
    EXPECT_TRUE(std::is_sorted(s.listSiglaDenominazioneProvincia.begin(), s.listSiglaDenominazioneProvincia.end()));
    EXPECT_TRUE(std::is_sorted(s.listSiglaDenominazioneNazione.begin(), s.listSiglaDenominazioneNazione.end()));
    EXPECT_EQ(s.indiceClienteCorrente, -1) << "the customer is chosen afterwards";
}

TEST_F(DevServerSessionTest, authenticatedSessionLoadsParametersDefaultsAndOrders)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    // Chooses ORVALIS at start-up. It then loads the parameters, the label and manifest formats
    // and the orders to work, and creates the output folders under the documents path.
    InizializzaSessioneAutenticata(QStringLiteral("ORVALIS"));
    const TSessionLib& s = *SessionLib();
    EXPECT_EQ(s.getCodiceCliente(), QStringLiteral("ORVALIS"));
    EXPECT_FALSE(s.listDbBeanParametro.empty());
    EXPECT_EQ(s.formatoStampaEtichetta, QStringLiteral("A4_4"));
    EXPECT_EQ(s.formatoStampaManifest, QStringLiteral("per_spedizione"));
    EXPECT_EQ(s.pathLdv, docs.path() + QStringLiteral("/Corvane/ldv"));
    EXPECT_EQ(s.pathManifest, docs.path() + QStringLiteral("/Corvane/manifest"));
    EXPECT_TRUE(QFileInfo(s.pathLdv).isDir());
    EXPECT_TRUE(QFileInfo(s.pathManifest).isDir());
    EXPECT_FALSE(Manager()->listDbBeanServizio_supplemento.empty());
    EXPECT_FALSE(Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati.empty());
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('\n')).toStdString();

    // The settings file now remembers the account, never the password itself.
    const IniFile ini(docs.iniPath());
    // The password key holds the MD5 hex, which accedi accepts as the stored-digest case shows.
    EXPECT_EQ(ini.readString(QStringLiteral("Login"), QStringLiteral("username")), QStringLiteral("demo"));
    EXPECT_EQ(ini.readString(QStringLiteral("Login"), QStringLiteral("password")), md5Hex(QStringLiteral("demo2026")));
    EXPECT_EQ(ini.readString(QStringLiteral("Login"), QStringLiteral("cod_cliente_default")), QStringLiteral("ORVALIS"));
    EXPECT_EQ(ini.readString(QStringLiteral("Url"), QStringLiteral("server")), baseUrl());
    EXPECT_FALSE(docs.readIni().contains(QStringLiteral("demo2026")));
}

TEST_F(DevServerSessionTest, theFourListsHoldTheirStatesForTheCurrentCustomer)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    ScegliClienteCorrente(QStringLiteral("VISTARO"));
    TManager& m = *Manager();
    // Each case pairs a loader with the list member it fills and the shipping states it must hold:
    // 1 to 3 to work, 4 completed, 5 cancelled. Both completed loaders fill the same list.
    const struct {
        const char* caso;
        void (TManager::*load)();
        CvBeanList<TBeanSpedizione> TManager::*lista;
        std::set<int> stati;
    } cases[] = {
        {"da lavorare", &TManager::LoadTuttiGliOrdiniTranneAnnullatiECompletati,
         &TManager::listaTuttiGliOrdiniTranneAnnullatiECompletati, {1, 2, 3}},
        {"completati", &TManager::LoadSoloOrdiniCompletatiSenzaDatiTracking, &TManager::listaOrdiniCompletati, {4}},
        {"completati con tracking", &TManager::LoadSoloOrdiniCompletatiConDatiTracking, &TManager::listaOrdiniCompletati,
         {4}},
        {"annullati", &TManager::LoadSoloOrdiniAnnullati, &TManager::listaOrdiniAnnullati, {5}},
    };
    for (const auto& c : cases) {
        (m.*c.load)();
        const auto& lista = m.*c.lista;
        // The ASSERT keeps an empty list from passing by showing no states at all.
        ASSERT_FALSE(lista.empty()) << c.caso;
        std::set<int> visti;
        for (const auto& o : lista) {
            visti.insert(o->cvDbBeanSpedizione.cvDbid_spedizione_stato);
            // Every order belongs to VISTARO, the customer chosen above.
            EXPECT_EQ(o->cvDbBeanSpedizione.cvDbid_cliente, DemoData::kIdVistaro) << c.caso;
        }
        EXPECT_EQ(visti, c.stati) << c.caso;
    }
    EXPECT_TRUE(notifier.messages.isEmpty()) << notifier.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DevServerSessionTest, reloadingReplacesTheWholeList)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    ScegliClienteCorrente(QStringLiteral("ORVALIS"));
    TManager& m = *Manager();
    m.LoadSoloOrdiniCompletatiConDatiTracking();
    ASSERT_FALSE(m.listaOrdiniCompletati.empty());
    // With and without tracking data, the loaders give the same number of completed orders for
    // ORVALIS.
    const size_t quanti = m.listaOrdiniCompletati.size();
    m.LoadSoloOrdiniCompletatiSenzaDatiTracking();
    EXPECT_EQ(m.listaOrdiniCompletati.size(), quanti);

    // A failed reload leaves the list empty, not as it was, and says why once.
    SessionLib()->CvUrl = QStringLiteral("http://127.0.0.1:1");
    m.LoadSoloOrdiniCompletatiSenzaDatiTracking();
    EXPECT_TRUE(m.listaOrdiniCompletati.empty());
    EXPECT_EQ(notifier.messages, QStringList{QStringLiteral("Si è verificato un errore di connessione.")});
}

// A call lets the windows paint while it waits: through the whole call the
// list keeps the orders the views show, the observer sees the new list while
// those orders still live, and a failure's message comes after the views
// took the (empty) new list.
TEST_F(DevServerSessionTest, aLoadFreesTheShownOrdersOnlyAfterTheViewsLetGo)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    ScegliClienteCorrente(QStringLiteral("ORVALIS"));
    TManager& m = *Manager();
    m.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    ASSERT_FALSE(m.listaTuttiGliOrdiniTranneAnnullatiECompletati.empty());

    // QCoreApplication is needed so events run while impostaAttesaConEventi(true) waits; argc and
    // argv must outlive it, so they are locals here.
    int argc = 1;
    char nome[] = "test";
    char* argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    impostaAttesaConEventi(true);
    // Restores blocking waits and drops the observer on every exit, a failed ASSERT included, so
    // later loads never call these lambdas after the test's locals are gone.
    const auto guardia = qScopeGuard([&] {
        impostaAttesaConEventi(false);
        m.setListeSostituite(nullptr);
    });
    // Pointers and ids of the orders the views last took; the ids let the observer tell whether
    // those orders still read as they were.
    std::vector<const TBeanSpedizione*> mostrati;
    std::vector<int32_t> idMostrati;
    auto mostra = [&] {
        mostrati.clear();
        idMostrati.clear();
        for (const auto& o : m.listaTuttiGliOrdiniTranneAnnullatiECompletati) {
            mostrati.push_back(o.get());
            idMostrati.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
        }
    };
    mostra();
    int giriDuranteLaChiamata = 0;
    QStringList eventi;
    // A 0 ms timer fires on each pass of the event loop during the call, as a repaint would, and
    // records any change of the list it sees.
    QTimer pittore;
    QObject::connect(&pittore, &QTimer::timeout, [&] {
        ++giriDuranteLaChiamata;
        // What a grid painting now reads: the orders it was given.
        std::vector<const TBeanSpedizione*> ora;
        for (const auto& o : m.listaTuttiGliOrdiniTranneAnnullatiECompletati)
            ora.push_back(o.get());
        if (ora != mostrati)
            eventi << QStringLiteral("lista cambiata durante la chiamata");
    });
    // Runs when the new list is in place. It checks the old orders still hold their ids, records
    // the list size and message count, then takes the new list as the views would.
    m.setListeSostituite([&] {
        // The previous orders still read as they were.
        for (size_t i = 0; i < mostrati.size(); ++i)
            if (mostrati[i]->cvDbBeanSpedizione.cvDbid_spedizione != idMostrati[i])
                eventi << QStringLiteral("ordine precedente già distrutto");
        eventi << QStringLiteral("viste: %1 ordini, %2 messaggi")
                      .arg(m.listaTuttiGliOrdiniTranneAnnullatiECompletati.size())
                      .arg(notifier.messages.size());
        mostra();
    });
    pittore.start(0);
    m.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    pittore.stop();
    // The timer must have fired, so the call did run events while it waited. The only event is the
    // observer's own, with no message yet.
    EXPECT_GT(giriDuranteLaChiamata, 0);
    EXPECT_EQ(eventi, QStringList{QStringLiteral("viste: %1 ordini, 0 messaggi").arg(mostrati.size())});
    EXPECT_TRUE(notifier.messages.isEmpty());

    // A failed load: the views take the empty list before the message shows.
    eventi.clear();
    SessionLib()->CvUrl = QStringLiteral("http://127.0.0.1:1");
    pittore.start(0);
    m.LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    pittore.stop();
    // On failure the observer still runs once and sees an empty list and no message; the single
    // message comes after it.
    EXPECT_EQ(eventi, QStringList{QStringLiteral("viste: 0 ordini, 0 messaggi")});
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_TRUE(m.listaTuttiGliOrdiniTranneAnnullatiECompletati.empty());
}

TEST_F(DevServerSessionTest, customerChoiceFollowsTheUsersCustomers)
{
    // A user with one customer gets that customer whatever code is typed, yet the typed code is
    // remembered. Codes match ignoring case and blanks around them and are stored as the
    // customer's code. A code no customer has leaves no current customer, loads the orders of
    // both, and is remembered as typed.
    const struct {
        const char* caso;
        const char* user;
        const char* password;
        const char* codice;
        const char* corrente;
        std::set<int> clientiNegliOrdini;
        const char* ricordato; // what the next login shows
    } cases[] = {
        {"un solo cliente, codice qualsiasi", "solo", "solo2026", "ORVALIS", "VISTARO", {DemoData::kIdVistaro},
         "ORVALIS"},
        {"due clienti, codice giusto", "demo", "demo2026", "ORVALIS", "ORVALIS", {DemoData::kIdOrvalis}, "ORVALIS"},
        // Typed in lower case, or pasted with blanks around it, it is still that customer.
        {"due clienti, codice in minuscolo", "demo", "demo2026", "orvalis", "ORVALIS", {DemoData::kIdOrvalis},
         "ORVALIS"},
        {"due clienti, codice incollato", "demo", "demo2026", " Vistaro\t", "VISTARO", {DemoData::kIdVistaro},
         "VISTARO"},
        {"due clienti, codice di nessuno", "demo", "demo2026", "ORVALI", "",
         {DemoData::kIdOrvalis, DemoData::kIdVistaro}, "ORVALI"},
    };
    for (const auto& c : cases) {
        prepara();
        ASSERT_TRUE(accedi(QString::fromLatin1(c.user), QString::fromLatin1(c.password)).isOk) << c.caso;
        InizializzaSessioneAutenticata(QString::fromLatin1(c.codice));
        EXPECT_EQ(SessionLib()->getCodiceCliente(), QString::fromLatin1(c.corrente)) << c.caso;
        EXPECT_EQ(SessionLib()->codClienteDefault, QString::fromLatin1(c.ricordato)) << c.caso;
        std::set<int> clienti;
        for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
            clienti.insert(o->cvDbBeanSpedizione.cvDbid_cliente);
        EXPECT_EQ(clienti, c.clientiNegliOrdini) << c.caso;
        EXPECT_TRUE(notifier.messages.isEmpty()) << c.caso << ": " << notifier.messages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DevServerSessionTest, aBodyThatIsNotAPayloadIsRefusedByTheServer)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    QString answer;
    // The raw call sends text that is not a payload. The transport succeeds and the refusal
    // arrives inside the answer as BAD_REQUEST with a description.
    const TMxEsito chiamata =
        TActionClient().eseguiChiamataBase(QStringLiteral("listparametri"), QStringLiteral("questo non è un payload"), answer);
    ASSERT_TRUE(chiamata.isOk) << chiamata.ResError.toStdString();
    TActionListParametriResponse response;
    ASSERT_TRUE(response.deserializza(answer).isOk);
    EXPECT_EQ(response.beanMeta.codErrore, int(TCodiciErrore::BAD_REQUEST));
    EXPECT_FALSE(response.beanMeta.descErrore.isEmpty());
}

TEST_F(DevServerSessionTest, aFailingShopAnswersSevenAndTheCallerSaysSo)
{
    prepara();
    ASSERT_TRUE(accedi().isOk);
    ScegliClienteCorrente(QStringLiteral("VISTARO"));
    Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
    CvBeanList<TBeanSpedizione> daAggiornare;
    // Moves the first order of the shop connector out of the manager's list into a list of its
    // own; with none, the test is skipped.
    for (auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati) {
        if (o->cvDbBeanSpedizione.cvDbid_connettore == int(TIdConnettore::PrestaShop)) {
            daAggiornare.push_back(std::move(o));
            break;
        }
    }
    if (daAggiornare.empty())
        GTEST_SKIP() << "i dati dimostrativi non hanno ordini PrestaShop da lavorare per VISTARO";

    // Makes the dev server's shop connector fail for VISTARO and turns it back on right after the
    // two calls, before any check can stop the test.
    admin("/admin/connector-fail?cliente=VISTARO&fail=1");
    TActionUpdateSpedizioniResponse response;
    const TMxEsito esito = TActionUpdateSpedizioniClient().eseguiChiamata(daAggiornare, response);
    const TMxEsito negozio = Manager()->AggiornaOrdiniDaPrestaShop();
    admin("/admin/connector-fail?cliente=VISTARO&fail=0");

    // The update call itself succeeds; the shop error is a code in the answer, and the list passed
    // in still holds its one order.
    EXPECT_TRUE(esito.isOk) << "a refusal is an answered call";
    EXPECT_EQ(response.beanMeta.codErrore, int(TCodiciErrore::ERRORE_PRESTASHOP));
    EXPECT_EQ(daAggiornare.size(), 1u) << "the caller keeps the orders it lent";
    // The manager's shop download returns the error with its prefix rather than showing it through
    // the notifier.
    EXPECT_FALSE(negozio.isOk);
    EXPECT_TRUE(negozio.ResError.startsWith(QStringLiteral("Errore: Errore nell'aggiornamento di PrestaShop: ")))
        << negozio.ResError.toStdString();
    EXPECT_TRUE(notifier.messages.isEmpty()) << "the shop download shows nothing itself";

    // With the connector restored, the same download succeeds.
    const TMxEsito ripristinato = Manager()->AggiornaOrdiniDaPrestaShop();
    EXPECT_TRUE(ripristinato.isOk) << ripristinato.ResError.toStdString();
}

TEST_F(DevServerSessionTest, passwordChangeUpdatesServerSessionAndFile)
{
    prepara();
    ASSERT_TRUE(accedi(QStringLiteral("solo"), QStringLiteral("solo2026")).isOk);
    InizializzaSessioneAutenticata(QString());
    // The change stores the MD5 hex of the new password in the session's authentication bean and
    // in the settings file.
    const TMxEsito cambio = ManagerParametri()->CambiaPassword(*SessionLib()->beanUtente, QStringLiteral("nuova2027"));
    ASSERT_TRUE(cambio.isOk) << cambio.ResError.toStdString();
    EXPECT_EQ(SessionLib()->BeanAutenticazione.password, md5Hex(QStringLiteral("nuova2027")));
    EXPECT_EQ(IniFile(docs.iniPath()).readString(QStringLiteral("Login"), QStringLiteral("password")),
              md5Hex(QStringLiteral("nuova2027")));

    // The stored digest logs in, as the login window pre-filled with it would.
    ASSERT_TRUE(PreparaSessioneNonAutenticata(notifier).isOk);
    EXPECT_EQ(SessionLib()->BeanAutenticazione.username, QStringLiteral("solo"));
    EXPECT_TRUE(accedi(SessionLib()->BeanAutenticazione.username, SessionLib()->BeanAutenticazione.password).isOk);
    // The old password no longer logs in.
    EXPECT_FALSE(accedi(QStringLiteral("solo"), QStringLiteral("solo2026")).isOk);
    // Back as it was for the other tests.
    ASSERT_TRUE(accedi(QStringLiteral("solo"), QStringLiteral("nuova2027")).isOk);
    // Changed back because the database lives for the whole suite, and other tests log in with the
    // password SetUpTestSuite gave this user.
    ASSERT_TRUE(ManagerParametri()->CambiaPassword(*SessionLib()->beanUtente, QStringLiteral("solo2026")).isOk);
}

} // namespace
