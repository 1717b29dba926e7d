/*
 * Runs the action clients against a loopback HTTP server whose handler records the path, content
 * type and body of each POST and answers with whatever the test has set. The fixture installs a
 * global session with the server's address and demo credentials, and each client reads that
 * session at call time, posts to the base address plus the action's name and decodes the reply
 * into its response bean. The tests cover the binary and JSON bodies, the lent filter and computer
 * info, transport and decoding failures with their log lines, and certificate checks over TLS.
 */
#include "protocol/actionclients.h"

#include "session/sessionlib.h"

#include "support/ambiente.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <mutex>

namespace {

// What the server saw of the last request.
struct Seen {
    std::string path;
    std::string contentType;
    std::string body;
};

// A loopback server whose answer each test sets; it records every request.
class ActionClientTest : public ::testing::Test {
protected:
    ActionClientTest()
        : server([this](httplib::Server& srv) {
              srv.Post(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard lock(mutex);
                  seen = {req.path, req.get_header_value("Content-Type"), req.body};
                  reply(req, res);
              });
          })
    {
        auto s = std::make_unique<TSessionLib>();
        s->CvUrl = server.baseUrl();
        s->BeanAutenticazione.username = QStringLiteral("demo");
        s->BeanAutenticazione.password = md5Hex(QStringLiteral("demo2026"));
        // The session is global: each test installs it here and the destructor clears it.
        SetSessionLib(std::move(s));
        // By default every call gets a valid list-parameters answer.
        answerWith(listParametriAnswer());
    }
    ~ActionClientTest() override { SetSessionLib(nullptr); }

    // Replaces the reply under the mutex; the body is captured by value, so it outlives the
    // payload string.
    void answerWith(const QString& payload, int status = 200)
    {
        std::lock_guard lock(mutex);
        const std::string body = payload.toStdString();
        reply = [body, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "application/json");
        };
    }
    Seen lastSeen()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
    // A valid binary answer with two parameters, the second named path_ldv_predefinito, as the
    // first test expects.
    static QString listParametriAnswer()
    {
        TActionListParametriResponse r;
        for (const char* nome : {"formato_etichetta_predefinito", "path_ldv_predefinito"}) {
            auto p = std::make_unique<TCvDbBeanparametro>();
            p->setCvDbsezione(QStringLiteral("stampa"));
            p->setCvDbnome_parametro(QString::fromLatin1(nome));
            r.listDbBeanparametro->push_back(std::move(p));
        }
        return r.serializza(TCodifica::Binary_Zlib_Base64);
    }

    // Members are built in order, so the mutex, seen and reply exist before the server whose
    // handler uses them, and are destroyed after it.
    std::mutex mutex;
    Seen seen;
    std::function<void(const httplib::Request&, httplib::Response&)> reply;
    LoopbackServer server;
    // Collects the log lines written during each test.
    LogCapture log;
};

TEST_F(ActionClientTest, postsTheBinaryPayloadToTheActionsAddress)
{
    TActionListParametriResponse response;
    const TMxEsito esito = TActionListParametriClient().eseguiChiamata(response);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    EXPECT_EQ(response.beanMeta.codErrore, 0);
    ASSERT_EQ(response.listDbBeanparametro->size(), 2u);
    EXPECT_EQ((*response.listDbBeanparametro)[1]->cvDbnome_parametro, QStringLiteral("path_ldv_predefinito"));

    const Seen s = lastSeen();
    // The path is the action's lowercase name, and the binary body is posted with a JSON content
    // type.
    EXPECT_EQ(s.path, "/listparametri");
    EXPECT_EQ(s.contentType, "application/json");
    ASSERT_EQ(s.body.substr(0, 2), "3_");
    TActionListParametriRequest request;
    // Decoding the posted body with the request bean shows the client sent the session's
    // credentials.
    ASSERT_TRUE(request.deserializza(QString::fromStdString(s.body)).isOk);
    EXPECT_EQ(request.beanAutenticazione.username, QStringLiteral("demo"));
    EXPECT_EQ(request.beanAutenticazione.password, md5Hex(QStringLiteral("demo2026")));

    // One successful call logs exactly these four lines, in this order.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Esecuzione ListParametri"),
                                        QStringLiteral("TActionClient.eseguiChiamataBase - begin"),
                                        QStringLiteral("Post listparametri"),
                                        QStringLiteral("TActionClient.eseguiChiamataBase - end")}));
}

TEST_F(ActionClientTest, eachCallSendsTheCredentialsOfThatMoment)
{
    TActionListParametriResponse first;
    TActionListParametriClient().eseguiChiamata(first);
    // The credentials come from the session at each call, not from an earlier one.
    SessionLib()->BeanAutenticazione.username = QStringLiteral("altro");
    TActionListParametriResponse second;
    TActionListParametriClient().eseguiChiamata(second);
    TActionListParametriRequest request;
    ASSERT_TRUE(request.deserializza(QString::fromStdString(lastSeen().body)).isOk);
    EXPECT_EQ(request.beanAutenticazione.username, QStringLiteral("altro"));
}

TEST_F(ActionClientTest, loginTravelsAsPlainJsonWithTwoMembers)
{
    TActionLoginResponse answer;
    answer.beanMeta.setErrore(TCodiciErrore::AUTENTICAZIONE_INVALIDA, QStringLiteral("utente demo"));
    // The server refuses with a plain JSON answer, which the client must still decode.
    answerWith(answer.serializza(TCodifica::JSON));

    TBeanClientComputerInfo info;
    info.nomeComputer = QStringLiteral("PC1");
    info.numeroBitProgramma = 64;
    TActionLoginResponse response;
    const TMxEsito esito = TActionLoginClient().eseguiChiamata(info, response);
    // A refusal is an answered call.
    EXPECT_TRUE(esito.isOk);
    // The code and its standard description arrive in the response's meta.
    EXPECT_EQ(response.beanMeta.codErrore, 4);
    EXPECT_EQ(response.beanMeta.descErrore, QStringLiteral("Username o password non validi"));
    EXPECT_EQ(info.nomeComputer, QStringLiteral("PC1")) << "the caller's bean is only lent";

    const Seen s = lastSeen();
    EXPECT_EQ(s.path, "/login");
    ASSERT_EQ(s.body.substr(0, 3), "1_{");
    // After the 1_ tag the body must be one JSON object with only two members, the credentials
    // first.
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(s.body.substr(2))).object();
    EXPECT_EQ(body.size(), 2);
    EXPECT_EQ(s.body.find("{\"beanAutenticazione\":{\"username\":\"demo\""), 2u);
    EXPECT_NE(s.body.find("\"beanClientComputerInfo\":{\"nomeComputer\""), std::string::npos);
    EXPECT_EQ(body[QStringLiteral("beanClientComputerInfo")].toObject()[QStringLiteral("nomeComputer")].toString(),
              QStringLiteral("PC1"));
    // The hashed password must never appear in the log.
    EXPECT_FALSE(log.text().contains(md5Hex(QStringLiteral("demo2026"))));
}

TEST_F(ActionClientTest, orderListsCarryTheUsersAccessLevelAndTheLentFilter)
{
    // The access level comes from the logged-in user in the session, not from the filter.
    SessionLib()->beanUtente = std::make_unique<TBeanUtente>();
    SessionLib()->beanUtente->cvDbBeanutente.setCvDbid_livello_accesso(4);
    TActionListSpedizioniResponse empty;
    answerWith(empty.serializza(TCodifica::Binary_Zlib_Base64));

    TCvDbBeanFiltrospedizione filtro;
    filtro.setCvDbid_cliente(12);
    filtro.setCondizioneAggiuntiva(QStringLiteral("s.id_spedizione_stato = 5"));
    // Both list clients run in turn; each must post to its own path a request of the same shape.
    for (int tracking = 0; tracking < 2; ++tracking) {
        TActionListSpedizioniResponse response;
        TActionListSpedizioniTrackingResponse responseTracking;
        const TMxEsito esito = tracking ? TActionListSpedizioniTrackingClient().eseguiChiamata(filtro, responseTracking)
                                        : TActionListSpedizioniClient().eseguiChiamata(filtro, response);
        ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
        const Seen s = lastSeen();
        EXPECT_EQ(s.path, tracking ? "/listspedizionitracking" : "/listspedizioni");
        TActionListSpedizioniRequest request;
        ASSERT_TRUE(request.deserializza(QString::fromStdString(s.body)).isOk);
        EXPECT_EQ(request.idLivelloAccesso, 4);
        EXPECT_TRUE(request.cvDbBeanFiltrospedizione->assignedid_cliente);
        EXPECT_EQ(request.cvDbBeanFiltrospedizione->cvDbid_cliente, 12);
        EXPECT_EQ(request.cvDbBeanFiltrospedizione->condizioneAggiuntiva, QStringLiteral("s.id_spedizione_stato = 5"));
        EXPECT_TRUE(response.listBeanSpedizione->empty());
    }
    EXPECT_EQ(filtro.cvDbid_cliente, 12) << "the caller keeps its filter";
}

TEST_F(ActionClientTest, aBaseAddressEndingWithSlashIsUsedAsConfigured)
{
    // The action name is joined to the base address with a slash whether or not one is already
    // there, so the server sees a path starting with two slashes.
    SessionLib()->CvUrl = server.baseUrl() + QLatin1Char('/');
    TActionListParametriResponse response;
    TActionListParametriClient().eseguiChiamata(response);
    EXPECT_EQ(lastSeen().path, "//listparametri");
}

TEST_F(ActionClientTest, transportFailuresGiveTheConnectionMessage)
{
    // A server opened and then closed at the end of the scope leaves a port that nothing serves.
    int closedPort = 0;
    {
        LoopbackServer gone([](httplib::Server&) {});
        closedPort = gone.port();
    }
    const struct {
        const char* caso;
        QString url;
        int status;
        const char* logFragment;
    } cases[] = {
        {"stato 500", server.baseUrl(), 500, "returned error: 500"},
        {"stato 404", server.baseUrl(), 404, "returned error: 404"},
        {"server spento", QStringLiteral("http://127.0.0.1:%1").arg(closedPort), 200, "127.0.0.1"},
        {"indirizzo vuoto", QString(), 200, ""},
        {"protocollo non HTTP", QStringLiteral("ftp://127.0.0.1:%1").arg(server.port()), 200, ""},
    };
    // Each case must fail with the single connection message, leave the response list empty, and
    // log exactly one Error call line that starts with the address and path and is followed by the
    // error's text.
    for (const auto& c : cases) {
        SessionLib()->CvUrl = c.url;
        answerWith(listParametriAnswer(), c.status);
        // A fresh capture for each case, so only this call's lines are counted.
        LogCapture callLog;
        TActionListParametriResponse response;
        const TMxEsito esito = TActionListParametriClient().eseguiChiamata(response);
        EXPECT_FALSE(esito.isOk) << c.caso;
        EXPECT_EQ(esito.ResError, QStringLiteral("Si è verificato un errore di connessione.")) << c.caso;
        EXPECT_TRUE(response.listDbBeanparametro->empty()) << c.caso;
        const QString prefix = QStringLiteral("Error call ") + c.url + QStringLiteral("/listparametri - ");
        const QStringList errors = callLog.lines().filter(QStringLiteral("Error call "));
        ASSERT_EQ(errors.size(), 1) << c.caso << "\n" << callLog.text().toStdString();
        EXPECT_TRUE(errors[0].startsWith(prefix)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QString::fromLatin1(c.logFragment))) << errors[0].toStdString();
        EXPECT_GT(errors[0].size(), prefix.size()) << "the error's message follows";
    }
}

TEST_F(ActionClientTest, undecodableAnswersFailTheCall)
{
    const struct {
        const char* caso;
        const char* answer;
    } cases[] = {{"flusso vuoto", "3_"}, {"testo qualsiasi", "<html>Service Unavailable</html>"}, {"vuoto", ""}};
    for (const auto& c : cases) {
        answerWith(QString::fromLatin1(c.answer));
        TActionListParametriResponse response;
        const TMxEsito esito = TActionListParametriClient().eseguiChiamata(response);
        EXPECT_FALSE(esito.isOk) << c.caso;
        EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore nella decodifica: "))) << c.caso << ": "
                                                                                          << esito.ResError.toStdString();
    }
}

TEST_F(ActionClientTest, eseguiChiamataBaseLeavesTheAnswerAloneOnFailure)
{
    SessionLib()->CvUrl.clear();
    QString answer = QStringLiteral("prima");
    // With no address the base call fails and must leave the caller's answer text unchanged.
    const TMxEsito esito = TActionClient().eseguiChiamataBase(QStringLiteral("listparametri"), QStringLiteral("3_"), answer);
    EXPECT_FALSE(esito.isOk);
    EXPECT_EQ(answer, QStringLiteral("prima"));
}

// A TLS server with a certificate of its own authority: refused unless the
// session names that authority's file.
TEST(ActionClientTls, certificatesAreVerified)
{
    QTemporaryDir dir;
    const QString key = dir.path() + QStringLiteral("/key.pem");
    const QString cert = dir.path() + QStringLiteral("/cert.pem");
    const int rc = QProcess::execute(QStringLiteral("openssl"),
                                     {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                      QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                      QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                      QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (rc != 0)
        GTEST_SKIP() << "openssl non disponibile per creare il certificato";
    TActionListParametriResponse ok;
    const std::string answer = ok.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    // The server uses the generated certificate and key and answers only /listparametri.
    LoopbackServer tls(
        [&](httplib::Server& srv) {
            srv.Post("/listparametri",
                     [&](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "application/json"); });
        },
        std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData()));

    // Only naming the certificate itself as the authority file lets the call succeed; no file, a
    // missing file, or the key file, which holds no certificate, must all fail.
    const struct {
        const char* caso;
        QString caFile;
        bool riesce;
    } cases[] = {
        {"autorita sconosciuta", QString(), false},
        {"file delle autorita indicato", cert, true},
        {"file inesistente", dir.path() + QStringLiteral("/manca.pem"), false},
        {"file senza certificati", key, false},
    };
    for (const auto& c : cases) {
        // A new session for each case, so each call reads that case's authority file.
        auto s = std::make_unique<TSessionLib>();
        s->CvUrl = tls.baseUrl("https");
        s->CvCaFile = c.caFile;
        SetSessionLib(std::move(s));
        TActionListParametriResponse response;
        const TMxEsito esito = TActionListParametriClient().eseguiChiamata(response);
        EXPECT_EQ(esito.isOk, c.riesce) << c.caso << ": " << esito.ResError.toStdString();
    }
    // Cleared here because this test has no fixture destructor to do it.
    SetSessionLib(nullptr);
}

} // namespace
