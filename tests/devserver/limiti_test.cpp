// The dev server's limits against hostile callers: JSON requests checked
// before anything is built from them, the slow-down of password guessing,
// texts longer than their columns, and a crowd of slow clients.

#include "support/chiamateostili.h"
#include "devserver/devactions.h"
#include "devserver/esamejson.h"
#include "devserver/rallentamentologin.h"
#include "devserverclient.h"
#include "foundation/zlibbase64.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TActionInsertSpedizioniResponse inserisci(const std::string& url, const std::string& corpo)
{
    TActionInsertSpedizioniResponse r;
    auto res = postRaw(url, "/insertspedizioni", corpo);
    EXPECT_TRUE(res);
    if (res) {
        EXPECT_TRUE(r.deserializza(QString::fromStdString(res->body)).isOk);
    }
    return r;
}

// Letters and accents that compress as a real text does, not as a bomb.
QString testoVario(qsizetype n)
{
    static const QString lettere = QStringLiteral("abcdefghilmnopqrstuvzàèéìòù ABCDEFGHILMNOPQRSTUVZ'.,");
    QString t(n, Qt::Uninitialized);
    uint32_t x = 12345;
    for (qsizetype i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        t[i] = lettere[qsizetype((x >> 16) % uint32_t(lettere.size()))];
    }
    return t;
}

} // namespace

// A JSON request is looked at before any bean exists: without valid
// credentials it costs no building at all (code 4), and with them a list past
// the limit, too many objects or too deep a nesting is refused (code 1), in
// plain and compressed JSON alike, wherever the credentials stand.
TEST(DevServerLimiti, JsonRequestsAreCheckedBeforeAnythingIsBuilt)
{
    DevServerProcess server;
    const std::string valide = credenzialiJson(QStringLiteral("demo"), QStringLiteral("demo2026"));
    const std::string estranee = credenzialiJson(QStringLiteral("nessuno"), QStringLiteral("x"));
    const std::string milioneVuoti = "[" + ripeti("{}", 1000000) + "]";
    // Orders of parcels: 0.23 MB that the old decoder turned into millions of beans.
    const std::string annidati =
        "[" + ripeti("{\"cvDbBeanSpedizione\":{\"listcollo\":[" + ripeti("{}", 5000) + "]}}", 23) + "]";
    std::string profondo = "{}";
    for (int i = 0; i < 200; ++i)
        profondo = "{\"cvDbBeanSpedizione\":{\"listcollo\":[" + profondo + "]}}";
    const struct {
        const char* nome;
        std::string json;
        bool comprimi;
        int codice;
        const char* motivo;
    } casi[] = {
        {"1.000.000 {} senza credenziali valide", "{" + estranee + ",\"listBeanSpedizione\":" + milioneVuoti + "}", false, 4, ""},
        {"1.000.000 {} compressi senza credenziali valide", "{" + estranee + ",\"listBeanSpedizione\":" + milioneVuoti + "}", true, 4, ""},
        {"1.000.000 {} con credenziali", "{" + valide + ",\"listBeanSpedizione\":" + milioneVuoti + "}", false, 1, "Troppi elementi in listBeanSpedizione"},
        {"1.000.000 {} compressi con credenziali", "{" + valide + ",\"listBeanSpedizione\":" + milioneVuoti + "}", true, 1, "Troppi elementi in listBeanSpedizione"},
        {"credenziali dopo la lista", "{\"listBeanSpedizione\":" + milioneVuoti + "," + valide + "}", false, 1, "Troppi elementi"},
        {"nessuna credenziale", "{\"listBeanSpedizione\":" + milioneVuoti + "}", true, 1, "Troppi elementi"},
        {"colli annidati", "{" + valide + ",\"listBeanSpedizione\":" + annidati + "}", false, 1, "più di 20000 oggetti"},
        {"annidamento profondo", "{" + valide + ",\"listBeanSpedizione\":[" + profondo + "]}", true, 1, "annidamento"},
        {"JSON troncato", "{" + valide + ",\"listBeanSpedizione\":[{}", false, 1, "Error parsing JSON string"},
        {"non un oggetto", "[" + ripeti("{}", 100) + "]", false, 1, "Error parsing JSON string"},
        {"credenziali ripetute", "{" + valide + "," + estranee + "}", false, 1, "Credenziali ripetute"},
    };
    for (const auto& c : casi) {
        const std::string corpo = c.comprimi ? richiestaCompressa(c.json) : "1_" + c.json;
        const auto resp = inserisci(server.baseUrl(), corpo);
        EXPECT_EQ(resp.beanMeta.codErrore, c.codice) << c.nome << ": " << resp.beanMeta.infoErrore.toStdString();
        EXPECT_TRUE(resp.beanMeta.infoErrore.contains(QString::fromUtf8(c.motivo)))
            << c.nome << ": " << resp.beanMeta.infoErrore.toStdString();
    }
    // Sound requests still pass, in both JSON encodings, with the credentials
    // anywhere in the object.
    const std::string ordine = "{\"cvDbBeanSpedizione\":{\"cvDbid_cliente\":1,\"assignedid_cliente\":true,"
                               "\"cvDbdest_nome\":\"Negozio JSON\",\"assigneddest_nome\":true}}";
    for (const std::string& corpo : {"1_{" + valide + ",\"listBeanSpedizione\":[" + ordine + "]}",
                                     richiestaCompressa("{\"listBeanSpedizione\":[" + ordine + "]," + valide + "}")}) {
        const auto resp = inserisci(server.baseUrl(), corpo);
        EXPECT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    }
}

// The look at the text alone, without a server: what it picks out and where it stops.
TEST(DevServerLimiti, JsonLookPicksTheCredentialsAndStopsAtTheLimits)
{
    TLimitiJson piccoli;
    piccoli.elementiPerLista = 3;
    piccoli.oggetti = 10;
    piccoli.annidamento = 4;
    const struct {
        const char* json;
        bool soloCredenziali;
        bool completo;
        const char* utente;
        const char* errore;
    } casi[] = {
        {R"({"beanAutenticazione":{"username":"demo","password":"p"},"x":[1,2,3,4]})", true, false, "demo", ""},
        {R"({"beanAutenticazione":{"username":"demo","password":"p"},"x":[1,2,3,4]})", false, false, "", "Troppi elementi in x"},
        {R"({"x":[1,2,3],"beanAutenticazione":{"username":"u\u00e8"}})", false, true, "u\xc3\xa8", ""},
        {R"({"a":{"b":{"c":{"d":{}}}}})", false, false, "", "annidamento"},
        {R"({"a":[{},{},{}],"b":[{},{},{}],"c":[{},{},{}],"d":{}})", false, false, "", "più di 10 oggetti"},
        {R"({"beanAutenticazione":{"username":5}})", false, true, "", ""},
        {R"({"a":1} x)", false, false, "", "Error parsing JSON string"},
        {R"("testo")", false, false, "", "Error parsing JSON string"},
        {"", false, false, "", "Error parsing JSON string"},
    };
    for (const auto& c : casi) {
        const auto e = TEsameJson::esamina(QByteArrayView(c.json), false, c.soloCredenziali, piccoli);
        EXPECT_TRUE(e.errore.contains(QString::fromUtf8(c.errore)) && (*c.errore != 0 || e.errore.isEmpty()))
            << c.json << ": " << e.errore.toStdString();
        EXPECT_EQ(e.completo, c.completo) << c.json;
        if (*c.utente) {
            ASSERT_TRUE(e.credenziali) << c.json;
            EXPECT_EQ(e.credenziali->username, QString::fromUtf8(c.utente)) << c.json;
        }
    }
    // Compressed: a bomb of blanks stops at its ratio, after a window of output.
    const QByteArray bomba = "{\"a\":" + QByteArray(64 << 20, ' ') + "1}";
    const auto e = TEsameJson::esamina(base64EncodeLines(zlibCompress(bomba)), true, false);
    EXPECT_TRUE(e.errore.contains(QLatin1String("rapporto di compressione"))) << e.errore.toStdString();
}

// Guessing one user's password while a valid login is slipped in every fifth
// try (the attacker's own account): the attacked user's attempts, and those
// from the guessing address, stay slowed down; the valid login clears only
// its own user's count.
TEST(DevServerLimiti, ValidLoginsInBetweenDoNotLiftTheSlowDown)
{
    TRallentamentoLogin r;
    auto t = TRallentamentoLogin::Clock::now();
    const std::string peer = "10.0.0.9";
    for (int i = 1; i <= 40; ++i) {
        t += 10ms;
        if (i % 5 == 0) {
            r.registra("complice", peer, true, t);
            continue;
        }
        r.registra("demo", peer, false, t);
    }
    // 32 failures: the longest wait, for the user from anywhere and for anyone from that address.
    EXPECT_EQ(r.attesa("demo", "10.0.0.1", t), std::chrono::milliseconds(TRallentamentoLogin::kMaxAttesaMs));
    EXPECT_EQ(r.attesa("complice", peer, t), std::chrono::milliseconds(TRallentamentoLogin::kMaxAttesaMs));
    EXPECT_EQ(r.attesa("complice", "10.0.0.1", t), 0ms);
    // The user's own success clears the user, not the address.
    r.registra("demo", peer, true, t);
    EXPECT_EQ(r.attesa("demo", "10.0.0.1", t), 0ms);
    EXPECT_EQ(r.attesa("demo", peer, t), std::chrono::milliseconds(TRallentamentoLogin::kMaxAttesaMs));
    // A quiet quarter of an hour forgets both.
    EXPECT_EQ(r.attesa("demo", peer, t + TRallentamentoLogin::kOblio + 1s), 0ms);

    // Against the server: the fifth-try valid login of another account does
    // not bring the attacked user's waits back to nothing.
    DevServerProcess server;
    {
        TSqliteDb db(QString::fromStdString(server.dbPath()));
        db.exec("INSERT INTO utente (username, id_livello_accesso) SELECT 'complice', id_livello_accesso FROM utente "
                "WHERE username = 'demo'");
        db.exec("INSERT INTO credenziale (id_utente, salt, hash, iterazioni) SELECT u2.id_utente, c.salt, c.hash, "
                "c.iterazioni FROM utente u JOIN credenziale c ON c.id_utente = u.id_utente, utente u2 "
                "WHERE u.username = 'demo' AND u2.username = 'complice'");
    }
    auto prova = [&](const char* user, const QString& password) {
        TActionListServiziSupplementoRequest req;
        req.beanAutenticazione.username = QLatin1String(user);
        req.beanAutenticazione.password = md5Hex(password);
        const auto inizio = Clock::now();
        auto resp = chiama<TActionListServiziSupplementoResponse>(server.baseUrl(), req);
        return std::make_pair(resp.beanMeta.codErrore, Clock::now() - inizio);
    };
    ASSERT_EQ(prova("complice", QStringLiteral("demo2026")).first, 0) << "the accomplice's account works";
    Clock::duration ultima{};
    for (int i = 1; i <= 12; ++i) {
        if (i % 5 == 0) {
            EXPECT_EQ(prova("complice", QStringLiteral("demo2026")).first, 0);
            continue;
        }
        const auto [codice, durata] = prova("demo", QStringLiteral("sbagliata-%1").arg(i));
        EXPECT_EQ(codice, 4);
        ultima = durata;
    }
    // Ten failures: the sixth waited 100 ms, the tenth 1.6 s.
    EXPECT_GE(ultima, 1600ms);
}

// A text longer than its column is refused whole with code 1 and the
// column's name; one at the limit is stored. Nothing of a refused call stays.
TEST(DevServerLimiti, TextsLongerThanTheirColumnAreRefused)
{
    DevServerProcess server;
    const size_t prima = listaOrdini(server.baseUrl(), QString()).size();
    const struct {
        const char* colonna;
        void (TCvDbBeanspedizione::*imposta)(const QString&);
        qsizetype lunghezza;
        bool ammesso;
    } casi[] = {
        {"dest_nome", &TCvDbBeanspedizione::setCvDbdest_nome, 255, true},
        {"dest_nome", &TCvDbBeanspedizione::setCvDbdest_nome, 256, false},
        {"dest_nome", &TCvDbBeanspedizione::setCvDbdest_nome, 12 << 20, false},
        {"dest_note", &TCvDbBeanspedizione::setCvDbdest_note, 300, true},
        {"dest_note", &TCvDbBeanspedizione::setCvDbdest_note, 301, false},
        {"dest_provincia", &TCvDbBeanspedizione::setCvDbdest_provincia, 3, false},
        {"mitt_cap", &TCvDbBeanspedizione::setCvDbmitt_cap, 17, false},
        {"rif_azienda", &TCvDbBeanspedizione::setCvDbrif_azienda, 12, false},
    };
    int ammessi = 0;
    for (const auto& c : casi) {
        CvBeanList<TBeanSpedizione> ordini;
        for (int i = 0; i < 2; ++i) {
            auto o = std::make_unique<TBeanSpedizione>();
            o->cvDbBeanSpedizione.setCvDbid_cliente(1);
            o->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Società Forlì %1").arg(i));
            ordini.push_back(std::move(o));
        }
        // The second order carries the long text: the first must not stay either.
        (ordini[1]->cvDbBeanSpedizione.*c.imposta)(testoVario(c.lunghezza));
        TActionInsertSpedizioniRequest req;
        req.listBeanSpedizione.lend(ordini);
        const auto resp = chiama<TActionInsertSpedizioniResponse>(server.baseUrl(), req);
        req.listBeanSpedizione.reclaim();
        if (c.ammesso) {
            EXPECT_EQ(resp.beanMeta.codErrore, 0) << c.colonna << " " << c.lunghezza << ": " << resp.beanMeta.infoErrore.toStdString();
            ammessi += 2;
            continue;
        }
        EXPECT_EQ(resp.beanMeta.codErrore, 1) << c.colonna << " " << c.lunghezza;
        EXPECT_TRUE(resp.beanMeta.infoErrore.startsWith(QStringLiteral("Testo troppo lungo in ") + QLatin1String(c.colonna)))
            << resp.beanMeta.infoErrore.toStdString();
        EXPECT_LT(resp.beanMeta.infoErrore.size(), 100);
    }
    EXPECT_EQ(listaOrdini(server.baseUrl(), QString()).size(), prima + size_t(ammessi));

    // An update is held to the same sizes, and a list of services past the limit is refused.
    auto ordini = listaOrdini(server.baseUrl(), QString());
    ASSERT_FALSE(ordini.empty());
    TBeanSpedizione& o = *ordini.front();
    o.cvDbBeanSpedizione.setCvDbdest_citta(QString(256, QLatin1Char('x')));
    TActionUpdateSpedizioneRequest up;
    up.beanSpedizione.lend(o);
    auto r = chiama<TActionUpdateSpedizioneResponse>(server.baseUrl(), up);
    up.beanSpedizione.reclaim();
    EXPECT_EQ(r.beanMeta.codErrore, 1);
    EXPECT_TRUE(r.beanMeta.infoErrore.contains(QLatin1String("dest_citta"))) << r.beanMeta.infoErrore.toStdString();
    o.cvDbBeanSpedizione.setCvDbdest_citta(QStringLiteral("Forlì"));
    for (size_t i = 0; i <= TDevActions::kMaxElementi; ++i) {
        auto s = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        s->setCvDbid_servizio_supplemento(1);
        o.listServiziSupplementi.push_back(std::move(s));
    }
    up.beanSpedizione.lend(o);
    r = chiama<TActionUpdateSpedizioneResponse>(server.baseUrl(), up);
    up.beanSpedizione.reclaim();
    EXPECT_EQ(r.beanMeta.codErrore, 1);
    EXPECT_TRUE(r.beanMeta.infoErrore.startsWith(QLatin1String("Troppi elementi in listServiziSupplementi")))
        << r.beanMeta.infoErrore.toStdString();
}

// Every worker held by a client that sends its request a byte a second: the
// slowest are closed to serve a normal call, and a request that keeps
// trickling is closed at its deadline even when workers are free.
TEST(DevServerLimiti, SlowClientsBeyondThePoolDoNotStarveNormalCalls)
{
    DevServerProcess server({"--threads", "2", "--max-threads", "8"});
    std::atomic<bool> fine{false};
    std::vector<int> lenti;
    for (int i = 0; i < 24; ++i) {
        const int fd = connettiLoopback(server.port());
        ASSERT_GE(fd, 0);
        lenti.push_back(fd);
    }
    std::thread goccia([&] {
        static const std::string richiesta = "POST /listspedizioni HTTP/1.1\r\nHost: x\r\nX-Lento: aaaaaaaaaaaaaaaaaaaaaa";
        for (size_t pos = 0; !fine; ++pos) {
            for (int fd : lenti)
                send(fd, &richiesta[std::min(pos, richiesta.size() - 1)], 1, MSG_NOSIGNAL);
            for (int i = 0; i < 10 && !fine; ++i)
                std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(1500ms);
    for (int i = 0; i < 3; ++i) {
        httplib::Client c(server.baseUrl());
        c.set_read_timeout(5, 0);
        TActionListServiziSupplementoRequest req;
        req.beanAutenticazione = credenzialiDemo();
        const auto inizio = Clock::now();
        auto res = c.Post("/listservizisupplemento", req.serializza(TCodifica::Binary_Zlib_Base64).toStdString(),
                          "application/json");
        ASSERT_TRUE(res) << "nessuna risposta con tutti i worker presi da client lenti";
        TActionListServiziSupplementoResponse resp;
        ASSERT_TRUE(resp.deserializza(QString::fromStdString(res->body)).isOk);
        EXPECT_EQ(resp.beanMeta.codErrore, 0);
        EXPECT_LT(Clock::now() - inizio, 2s);
    }
    fine = true;
    goccia.join();
    for (int fd : lenti)
        close(fd);

    // One trickling request alone: closed after the I/O time-out plus its
    // allowance for the few bytes sent, though workers are free.
    DevServerProcess breve({"--io-timeout", "2"});
    const int fd = connettiLoopback(breve.port());
    ASSERT_GE(fd, 0);
    const auto inizio = Clock::now();
    bool chiusa = false;
    for (int i = 0; i < 40 && !chiusa; ++i) {
        chiusa = send(fd, "P", 1, MSG_NOSIGNAL) < 0;
        char c;
        chiusa = chiusa || recv(fd, &c, 1, MSG_DONTWAIT) == 0;
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(chiusa) << "una richiesta a un byte ogni 250 ms resta aperta";
    EXPECT_LT(Clock::now() - inizio, 6s);
    close(fd);
}

// A binary request is held to the same bounds as a JSON one once its
// credentials pass: each list is counted before its elements are built.
TEST(DevServerLimiti, BinaryRequestsAreBoundedBeforeTheirListsAreBuilt)
{
    DevServerProcess server;
    const auto corpo = [](int ordini, int colli) {
        TActionInsertSpedizioniRequest req;
        req.beanAutenticazione = credenzialiDemo();
        for (int i = 0; i < ordini; ++i) {
            auto o = std::make_unique<TBeanSpedizione>();
            for (int c = 0; c < colli; ++c)
                o->cvDbBeanSpedizione.listcollo.push_back(std::make_unique<TCvDbBeancollo>());
            req.listBeanSpedizione->push_back(std::move(o));
        }
        return req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    };
    const struct {
        const char* nome;
        int ordini;
        int colli;
        const char* motivo;
    } casi[] = {
        {"15.000 ordini vuoti", 15000, 0, "Troppi elementi in listBeanSpedizione: 15000 (massimo 10000)"},
        {"un ordine da 12.000 colli", 1, 12000, "Troppi elementi in listcollo: 12000 (massimo 10000)"},
        {"3 ordini da 8.000 colli", 3, 8000, "Richiesta troppo complessa: più di 20000 oggetti"},
    };
    for (const auto& c : casi) {
        const auto resp = inserisci(server.baseUrl(), corpo(c.ordini, c.colli));
        EXPECT_EQ(resp.beanMeta.codErrore, 1) << c.nome << ": " << resp.beanMeta.infoErrore.toStdString();
        EXPECT_TRUE(resp.beanMeta.infoErrore.contains(QString::fromUtf8(c.motivo)))
            << c.nome << ": " << resp.beanMeta.infoErrore.toStdString();
    }
}
