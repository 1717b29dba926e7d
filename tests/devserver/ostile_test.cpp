// The dev server against hostile callers: slow connections, compression bombs,
// oversized lists and conditions, password guessing, and what a caller must
// not learn or change.

#include "support/chiamateostili.h"
#include "devserver/devactions.h"
#include "devserverclient.h"
#include "foundation/zlibbase64.h"
#include "support/hostileserver.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class OstileTest : public DevServerSuite {};

template <class Resp> Resp risposta(const httplib::Result& res)
{
    Resp r;
    EXPECT_TRUE(res);
    if (res) {
        EXPECT_TRUE(r.deserializza(QString::fromStdString(res->body)).isOk);
    }
    return r;
}

} // namespace

// Connections that send their request a byte at a time hold no worker the
// others need: a normal call is answered while they wait.
TEST_F(OstileTest, SlowClientsDoNotStarveOthers)
{
    std::vector<int> lenti;
    for (int i = 0; i < 80; ++i) {
        const int fd = connettiLoopback(s_server->port());
        ASSERT_GE(fd, 0);
        send(fd, "POST /listspedizioni HTTP/1.1\r\n", 31, MSG_NOSIGNAL);
        lenti.push_back(fd);
    }
    std::this_thread::sleep_for(300ms);
    httplib::Client c(url());
    c.set_read_timeout(5, 0);
    TActionListServiziSupplementoRequest req;
    req.beanAutenticazione = credenzialiDemo();
    auto res = c.Post("/listservizisupplemento", req.serializza(TCodifica::Binary_Zlib_Base64).toStdString(),
                      "application/json");
    ASSERT_TRUE(res) << "nessuna risposta mentre 80 connessioni lente restano aperte";
    EXPECT_EQ(risposta<TActionListServiziSupplementoResponse>(res).beanMeta.codErrore, 0);
    for (int fd : lenti)
        close(fd);
}

// A peer that stays silent loses its connection after the I/O time-out.
TEST(DevServerOstile, SilentConnectionsAreClosed)
{
    DevServerProcess server({"--io-timeout", "1"});
    const struct {
        const char* nome;
        const char* invia;
    } casi[] = {{"nulla", ""}, {"mezza intestazione", "POST /login HTTP/1.1\r\nHost: x\r\n"},
                {"corpo mancante", "POST /login HTTP/1.1\r\nContent-Length: 1000\r\n\r\n3_"}};
    for (const auto& c : casi) {
        const int fd = connettiLoopback(server.port());
        ASSERT_GE(fd, 0);
        send(fd, c.invia, strlen(c.invia), MSG_NOSIGNAL);
        timeval tv{15, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[4096];
        const auto inizio = Clock::now();
        ssize_t n = 0;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
        }
        EXPECT_EQ(n, 0) << c.nome << ": la connessione non è stata chiusa";
        EXPECT_LT(Clock::now() - inizio, 10s) << c.nome;
        close(fd);
    }
}

// A compression bomb costs the server no more than its limits: without valid
// credentials it is not even inflated (code 4); with them, binary or JSON, it
// is taken for a bomb by its ratio within the first MiB of output (code 1),
// small bombs as well as large ones.
TEST_F(OstileTest, CompressionBombsStopEarly)
{
    TBeanAutenticazione estraneo;
    estraneo.username = QStringLiteral("nessuno");
    estraneo.password = md5Hex(QStringLiteral("x"));
    const struct {
        const char* nome;
        const char* prefissoCodifica;
        QByteArray prefisso;
        qint64 zeri;
        int codice;
        const char* motivo;
    } casi[] = {
        {"senza credenziali", "3_", streamCredenziali(estraneo), qint64(1) << 30, 4, ""},
        {"con credenziali, 1 GiB", "3_", streamCredenziali(credenzialiDemo()), qint64(1) << 30, 1,
         "rapporto di compressione"},
        {"con credenziali, 8 MiB", "3_", streamCredenziali(credenzialiDemo()), qint64(8) << 20, 1,
         "rapporto di compressione"},
        {"con credenziali, 2 MiB", "3_", streamCredenziali(credenzialiDemo()), qint64(2) << 20, 1,
         "rapporto di compressione"},
        // Zero bytes are no JSON: the look before building stops at the first.
        {"JSON, 1 GiB", "2_", "{\"a\":\"", qint64(1) << 30, 1, "Errore nella decodifica"},
        {"JSON, 8 MiB", "2_", "{\"a\":\"", qint64(8) << 20, 1, "Errore nella decodifica"},
    };
    for (const auto& c : casi) {
        const std::string corpo = c.prefissoCodifica + base64EncodeLines(bombaZlib(c.zeri, c.prefisso)).toStdString();
        ASSERT_LT(corpo.size(), size_t(4) << 20);
        const auto resp = risposta<TActionListSpedizioniResponse>(postRaw(url(), "/listspedizioni", corpo));
        EXPECT_EQ(resp.beanMeta.codErrore, c.codice) << c.nome << ": " << resp.beanMeta.infoErrore.toStdString();
        EXPECT_TRUE(resp.beanMeta.infoErrore.contains(QLatin1String(c.motivo)))
            << c.nome << ": " << resp.beanMeta.infoErrore.toStdString();
        EXPECT_LT(resp.beanMeta.infoErrore.size(), 400);
    }
}

// The largest request the client sends, a list of as many orders as the
// server takes in one call, each with its customer, courier and account and
// long real-world fields, is within the body and decoding limits.
TEST(DevServerOstile, LargestOrderListIsAccepted)
{
    DevServerProcess server;
    const auto demo = listaOrdini(server.baseUrl(), QString(), 1);
    ASSERT_FALSE(demo.empty());
    CvlStream modello;
    demo.front()->serializza(modello);
    CvBeanList<TBeanSpedizione> ordini;
    for (size_t i = 0; i < TDevActions::kMaxElementi; ++i) {
        modello.rewind();
        auto o = std::make_unique<TBeanSpedizione>();
        o->deserializza(modello);
        auto& s = o->cvDbBeanSpedizione;
        s.cvDbid_spedizione = 0;
        s.assignedid_spedizione = false;
        s.setCvDbrif_cliente(QStringLiteral("GRANDE-%1").arg(i, 6, 10, QLatin1Char('0')));
        s.setCvDbdest_nome(QStringLiteral("Società Agricola Forlì & Figli %1 S.r.l.").arg(i, 5, 10, QLatin1Char('0')).left(40));
        s.setCvDbdest_indirizzo1(QStringLiteral("Via Giovanni Battista Pergolesi, %1 - Scala B").arg(i % 997 + 1).left(50));
        s.setCvDbdest_citta(QStringLiteral("San Benedetto del Tronto"));
        s.setCvDbdest_telefono(QStringLiteral("+39 0735 %1").arg(i * 7919 % 1000000, 7, 10, QLatin1Char('0')));
        s.setCvDbdest_note(QStringLiteral("Consegna al piano, citofonare Bianchi; ordine n. %1 – perché è urgente").arg(i).left(80));
        s.setCvDbimporto_contrassegno(12345.67 + double(i));
        ordini.push_back(std::move(o));
    }
    TActionInsertSpedizioniRequest req;
    req.listBeanSpedizione.lend(ordini);
    const QByteArray corpo = req.serializza(TCodifica::Binary_Zlib_Base64).toLatin1();
    EXPECT_LT(size_t(corpo.size()), TDevActions::kMaxBody);
    EXPECT_LT(zlibBase64ToStream(corpo.sliced(2), TDevActions::kMaxDecodificata).size(), TDevActions::kMaxDecodificata);
    const auto resp = chiama<TActionInsertSpedizioniResponse>(server.baseUrl(), req);
    req.listBeanSpedizione.reclaim();
    EXPECT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    TSqliteDb db(QString::fromStdString(server.dbPath()));
    auto st = db.prepare("SELECT COUNT(*) FROM spedizione WHERE rif_cliente LIKE 'GRANDE-%'");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(size_t(st.columnInt(0)), TDevActions::kMaxElementi);
}

// Sizes beyond what the client itself ever sends are refused with code 1 and
// a short text, before any row is written.
TEST_F(OstileTest, OversizedCountsListsAndConditionsAreRefused)
{
    QStringList termini;
    for (int i = 0; i < 40000; ++i)
        termini << QStringLiteral("s.id_spedizione_stato <> %1").arg(i % 9);
    const struct {
        const char* nome;
        QString condizione;
        const char* motivo;
    } condizioni[] = {
        {"40.000 termini", termini.join(QStringLiteral(" AND ")), "troppo lunga"},
        {"21 termini", termini.mid(0, 21).join(QStringLiteral(" AND ")), "troppi termini"},
        {"1.001 caratteri", QString(1001, QLatin1Char('x')), "troppo lunga"},
    };
    for (const auto& c : condizioni) {
        TCvDbBeanFiltrospedizione f;
        f.setCondizioneAggiuntiva(c.condizione);
        TActionListSpedizioniRequest req;
        req.cvDbBeanFiltrospedizione.lend(f);
        auto resp = chiama<TActionListSpedizioniResponse>(url(), req);
        req.cvDbBeanFiltrospedizione.reclaim();
        EXPECT_EQ(resp.beanMeta.codErrore, 1) << c.nome;
        EXPECT_TRUE(resp.beanMeta.infoErrore.contains(QLatin1String(c.motivo))) << resp.beanMeta.infoErrore.toStdString();
        EXPECT_LT(resp.beanMeta.infoErrore.size(), 200) << c.nome;
    }
    // Twenty terms are still fine.
    QStringList venti;
    for (int i = 0; i < 20; ++i)
        venti << QStringLiteral("s.id_spedizione_stato <> %1").arg(90 + i);
    EXPECT_FALSE(listaOrdini(url(), venti.join(QStringLiteral(" AND "))).empty());

    const int prima = int(listaOrdini(url(), QString()).size());
    for (int colli : {2000000, -1, 1001}) {
        TBeanSpedizione o;
        o.cvDbBeanSpedizione.setCvDbid_cliente(1);
        o.cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Colli %1").arg(colli));
        o.cvDbBeanSpedizione.setCvDbn_colli(colli);
        TActionInsertSpedizioneRequest req;
        req.beanSpedizione.lend(o);
        auto resp = chiama<TActionInsertSpedizioneResponse>(url(), req);
        req.beanSpedizione.reclaim();
        EXPECT_EQ(resp.beanMeta.codErrore, 1) << colli;
        EXPECT_TRUE(resp.beanMeta.infoErrore.startsWith(QLatin1String("Numero colli non valido"))) << colli;
    }
    std::vector<int32_t> ids(TDevActions::kMaxElementi + 1);
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int32_t(i + 1);
    TActionAssegnaCodiciColloRequest req;
    req.listIdSpedizione.lend(ids);
    auto resp = chiama<TActionAssegnaCodiciColloResponse>(url(), req);
    req.listIdSpedizione.reclaim();
    EXPECT_EQ(resp.beanMeta.codErrore, 1);
    EXPECT_TRUE(resp.beanMeta.infoErrore.startsWith(QLatin1String("Troppi elementi"))) << resp.beanMeta.infoErrore.toStdString();
    EXPECT_EQ(int(listaOrdini(url(), QString()).size()), prima);
}

// A tracking event on another customer's parcel answers as for a parcel that
// does not exist: the text names no order.
TEST_F(OstileTest, ForeignParcelsAnswerAsUnknown)
{
    int altrui = 0;
    {
        TSqliteDb db(QString::fromStdString(s_server->dbPath()));
        auto st = db.prepare("SELECT c.id_collo FROM collo c JOIN spedizione s ON s.id_spedizione = c.id_spedizione "
                             "WHERE s.id_cliente = 3 LIMIT 1");
        ASSERT_TRUE(st.step());
        altrui = int(st.columnInt(0));
    }
    for (int idCollo : {altrui, 987654}) {
        CvBeanList<TCvDbBeantracking_avanzamento> eventi;
        auto ev = std::make_unique<TCvDbBeantracking_avanzamento>();
        ev->setCvDbid_collo(idCollo);
        ev->setCvDbid_tracking_stato_corriere(1);
        eventi.push_back(std::move(ev));
        TActionInsertTrackingAvanzamentoRequest req;
        req.listBeantracking_avanzamento.lend(eventi);
        auto resp = chiama<TActionInsertTrackingAvanzamentoResponse>(url(), req);
        req.listBeantracking_avanzamento.reclaim();
        EXPECT_EQ(resp.beanMeta.codErrore, 1);
        EXPECT_EQ(resp.beanMeta.infoErrore, QStringLiteral("Collo %1 non trovato").arg(idCollo));
    }
}

// After a few failed logins from one peer each further try waits longer; the
// right password still gets in and clears the user's count (the peer's stays).
TEST(DevServerOstile, RepeatedFailuresFromOnePeerSlowDown)
{
    DevServerProcess server;
    auto prova = [&](const QString& password) {
        TActionListServiziSupplementoRequest req;
        req.beanAutenticazione = credenzialiDemo(password);
        const auto inizio = Clock::now();
        auto resp = chiama<TActionListServiziSupplementoResponse>(server.baseUrl(), req);
        return std::make_pair(resp.beanMeta.codErrore, Clock::now() - inizio);
    };
    for (int i = 0; i < TDevActions::kTentativiLiberi; ++i)
        EXPECT_EQ(prova(QStringLiteral("sbagliata")).first, 4);
    for (auto minimo : {100ms, 200ms, 400ms}) {
        const auto [codice, durata] = prova(QStringLiteral("sbagliata"));
        EXPECT_EQ(codice, 4);
        EXPECT_GE(durata, minimo);
    }
    EXPECT_EQ(prova(QStringLiteral("demo2026")).first, 0);
    // The user's count is cleared, the peer's is not (no bound to check here, only the code).
    EXPECT_EQ(prova(QStringLiteral("sbagliata")).first, 4);
}

// An unknown user and a wrong password are the same refusal.
TEST_F(OstileTest, UnknownUsersAndWrongPasswordsLookAlike)
{
    const struct {
        const char* user;
        const char* password;
    } casi[] = {{"demo", "sbagliata"}, {"utente-inesistente", "demo2026"}};
    for (const auto& c : casi) {
        TActionListParametriRequest req;
        req.beanAutenticazione.username = QLatin1String(c.user);
        req.beanAutenticazione.password = md5Hex(QLatin1String(c.password));
        auto resp = chiama<TActionListParametriResponse>(url(), req);
        EXPECT_EQ(resp.beanMeta.codErrore, 4) << c.user;
        EXPECT_EQ(resp.beanMeta.infoErrore, QString()) << c.user;
    }
}

// The database holds password hashes and FTP passwords: owner only.
TEST_F(OstileTest, DatabaseFilesAreReadableByTheOwnerOnly)
{
    for (const std::string& f : {s_server->dbPath(), s_server->dbPath() + "-wal"}) {
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

// The download address comes from the configuration, whatever Host the caller sends.
TEST(DevServerOstile, DownloadUrlIgnoresTheHostHeader)
{
    const struct {
        std::vector<std::string> argomenti;
        std::string atteso; // empty: the listening address
    } casi[] = {{{}, ""}, {{"--public-url", "https://aggiornamenti.corvane.example/"}, "https://aggiornamenti.corvane.example"}};
    for (const auto& c : casi) {
        DevServerProcess server(c.argomenti);
        httplib::Client client(server.baseUrl());
        auto v = client.Get("/update/getversion.php?major=1&minor=32&id=x", {{"Host", "attaccante.example"}});
        ASSERT_TRUE(v);
        const QString download =
            QJsonDocument::fromJson(QByteArray::fromStdString(v->body)).object().value(QStringLiteral("downloadUrl")).toString();
        const std::string base = c.atteso.empty() ? server.baseUrl() : c.atteso;
        EXPECT_EQ(download.toStdString(), base + "/update/files/CorvaneClient");
    }
}
