// Bad bodies, the update service, the admin switches and the shutdown.

#include "devserver/devserver.h"
#include "devserver/liberazionedifferita.h"
#include "devserverclient.h"
#include "foundation/zlibbase64.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <fstream>
#include <thread>
#include <sys/stat.h>

namespace {

// Shares the suite's running server; the tests here call it through url().
class RobustezzaTest : public DevServerSuite {};

// A well-formed list-shipments request with the demo credentials, in the zlib/base64 binary
// encoding. It is used to check that the server still answers after the bad bodies.
std::string bodyValido()
{
    TActionListSpedizioniRequest req;
    req.beanAutenticazione = credenzialiDemo();
    return req.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
}

} // namespace

TEST_F(RobustezzaTest, MalformedBodiesGetCode1AndTheServerGoesOn)
{
    const std::string valido = bodyValido();
    QByteArray bomba(50 << 20, 'A');
    // Bad bodies: empty, a prefix alone, characters that are not base64, broken or unexpected
    // JSON, and the valid body cut in half. Also a short compressed stream, 50 MiB of 'A'
    // compressed into a few KiB that inflates past the decoding limit, and raw bytes given an
    // explicit length because they contain a zero byte.
    const std::string casi[] = {
        "",
        "3_",
        "3_!!!!****",
        "1_{",
        "1_[1,2,3]",
        "2_bm90IHpsaWI=",
        valido.substr(0, valido.size() / 2),
        std::string("3_") + base64EncodeLines(zlibCompress(QByteArray("\x04\x00\x00\x00" "demo\xff\xff\xff\x7f", 12))).toStdString(),
        std::string("3_") + base64EncodeLines(zlibCompress(bomba)).toStdString(),
        std::string("\x00\x01\x02\xff", 4),
    };
    // Each bad body must still get an answer that deserializes, with code 1, descErrore "Bad
    // request" and a non-empty detail.
    for (const auto& body : casi) {
        auto res = postRaw(url(), "/listspedizioni", body);
        ASSERT_TRUE(res) << "il server non ha risposto a un corpo di " << body.size() << " byte";
        TActionListSpedizioniResponse resp;
        ASSERT_TRUE(resp.deserializza(QString::fromStdString(res->body)).isOk);
        EXPECT_EQ(resp.beanMeta.codErrore, 1) << body.substr(0, 40);
        EXPECT_EQ(resp.beanMeta.descErrore, QStringLiteral("Bad request"));
        EXPECT_FALSE(resp.beanMeta.infoErrore.isEmpty());
    }
    // A 40 MiB body is refused for its size ("troppo grande"), again as a normal login response
    // with code 1.
    std::string enorme(40u << 20, 'A');
    auto res = postRaw(url(), "/login", "3_" + enorme);
    ASSERT_TRUE(res);
    TActionLoginResponse login;
    ASSERT_TRUE(login.deserializza(QString::fromStdString(res->body)).isOk);
    EXPECT_EQ(login.beanMeta.codErrore, 1);
    EXPECT_TRUE(login.beanMeta.infoErrore.contains(QLatin1String("troppo grande")));

    // A valid call after all the bad ones must succeed and return orders, which shows that no bad
    // body left the server unable to serve.
    auto dopo = postRaw(url(), "/listspedizioni", valido);
    ASSERT_TRUE(dopo);
    TActionListSpedizioniResponse ok;
    ASSERT_TRUE(ok.deserializza(QString::fromStdString(dopo->body)).isOk);
    EXPECT_EQ(ok.beanMeta.codErrore, 0);
    EXPECT_FALSE(ok.listBeanSpedizione->empty());
}

// Every path is posted with an empty body from the loopback address. An unknown path and
// connector-fail for an unknown customer give 404, a fail value that is not understood gives 400,
// and tracking-step succeeds.
TEST_F(RobustezzaTest, UnknownPathsAndAdminSwitchArguments)
{
    const struct {
        const char* path;
        int status;
    } casi[] = {{"/nonesiste", 404}, {"/admin/connector-fail?cliente=NESSUNO&fail=1", 404},
                {"/admin/connector-fail?cliente=VISTARO&fail=forse", 400}, {"/admin/tracking-step", 200}};
    for (const auto& c : casi) {
        auto res = postRaw(url(), c.path, "");
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
}

TEST(DevServerAdmin, OnlyLoopbackPeersReachTheAdminEndpoints)
{
    const struct {
        const char* peer;
        bool ammesso;
    } casi[] = {{"127.0.0.1", true}, {"127.8.9.10", true}, {"::1", true}, {"::ffff:127.0.0.1", true},
                {"10.0.0.1", false}, {"192.168.1.127", false}, {"::ffff:10.1.2.3", false}, {"", false},
                {"::2", false}, {"localhost", true}};
    for (const auto& c : casi)
        EXPECT_EQ(TDevServer::isLoopback(c.peer), c.ammesso) << c.peer;
}

// Builds a file area in a temporary directory, with a secret file one level above it and a symlink
// inside the area that points to that secret. The version answer must carry every listed key, take
// its minor version from update.json, and hash the client file's contents with SHA-256.
TEST(DevServerUpdate, VersionAnswerAndFileArea)
{
    char tmpl[] = "/tmp/corvane-files-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    mkdir((dir + "/area").c_str(), 0755);
    mkdir((dir + "/area/documents").c_str(), 0755);
    std::ofstream(dir + "/area/documents/t.txt") << "modello";
    std::ofstream(dir + "/segreto.txt") << "fuori";
    std::ofstream(dir + "/area/CorvaneClient") << "eseguibile";
    std::ofstream(dir + "/area/update.json") << R"({"latestMinorVersion":"33","latestVersion":"1.33","aggiornamentoObbligatorio":"S"})";
    // The symlink sits inside the area but points outside it. It is one of the escape paths
    // checked below.
    symlink((dir + "/segreto.txt").c_str(), (dir + "/area/collegamento.txt").c_str());

    DevServerProcess server({"--files", dir + "/area"});
    httplib::Client c(server.baseUrl());
    auto v = c.Get("/update/getversion.php?major=1&minor=32&id=PC%20UFFICIO");
    ASSERT_TRUE(v);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(v->body)).object();
    for (const char* k : {"latestMajorVersion", "latestMinorVersion", "latestVersion", "downloadUrl", "releaseDate",
                          "aggiornamentoObbligatorio", "releaseNotes", "sha256"})
        EXPECT_TRUE(o.contains(QLatin1String(k))) << k;
    EXPECT_EQ(o.value(QStringLiteral("latestMinorVersion")).toString(), QStringLiteral("33"));
    EXPECT_EQ(o.value(QStringLiteral("sha256")).toString(),
              QString::fromLatin1(QCryptographicHash::hash("eseguibile", QCryptographicHash::Sha256).toHex()));
    const std::string download = o.value(QStringLiteral("downloadUrl")).toString().toStdString();
    // With no public URL configured, the download address is built from the server's own base URL.
    EXPECT_EQ(download, server.baseUrl() + "/update/files/CorvaneClient");

    auto f = c.Get("/update/files/documents/t.txt");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->status, 200);
    EXPECT_EQ(f->body, "modello");
    // Parent references, the encoded form %2e%2e, the symlink, a doubled slash before an absolute
    // path and a bare directory must all fail. None of them may return the secret's text "fuori".
    for (const char* fuori : {"/update/files/../segreto.txt", "/update/files/documents/../../segreto.txt",
                              "/update/files/%2e%2e/segreto.txt", "/update/files/collegamento.txt",
                              "/update/files//etc/passwd", "/update/files/documents"}) {
        auto r = c.Get(fuori);
        ASSERT_TRUE(r) << fuori;
        EXPECT_NE(r->status, 200) << fuori;
        EXPECT_EQ(r->body.find("fuori"), std::string::npos) << fuori;
    }
    // The error_code overload lets a failed cleanup pass without throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Starts the server with a custom demo user and password. The banner must begin with the listen
// line and name the user. The password is sent as an MD5 hex digest.
TEST(DevServerProcessi, StartsWithDemoBannerAndStopsCleanlyOnSigterm)
{
    DevServerProcess server({"--demo-user", "collaudo", "--demo-password", "segreta-1"});
    EXPECT_EQ(server.banner().find("Corvane dev server in ascolto su http://127.0.0.1:"), 0u);
    EXPECT_NE(server.banner().find("collaudo"), std::string::npos);
    TActionListParametriRequest req;
    req.beanAutenticazione.username = QStringLiteral("collaudo");
    req.beanAutenticazione.password = md5Hex(QStringLiteral("segreta-1"));
    EXPECT_EQ(chiama<TActionListParametriResponse>(server.baseUrl(), req).beanMeta.codErrore, 0);
    // stop returns the process wait status. After SIGTERM the server must exit normally with
    // status 0.
    const int status = server.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The request's line; the stop line may come first, when the signal is
    // taken while the worker is between its answer and its log line.
    std::ifstream log(server.logPath());
    std::string riga;
    std::string tutto;
    bool trovata = false;
    // Reading stops at the first matching line. The lines read so far are kept so that a failure
    // shows what the log held.
    while (!trovata && std::getline(log, riga)) {
        trovata = riga.find("POST /listparametri 200") != std::string::npos;
        tutto += riga + "\n";
    }
    EXPECT_TRUE(trovata) << tutto;
}

TEST(DevServerProcessi, DatabaseOutlivesARestartWithoutDuplicateDemoData)
{
    char tmpl[] = "/tmp/corvane-riavvio-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string db = std::string(tmpl) + "/persistente.sqlite";
    size_t prima = 0;
    {
        DevServerProcess server({"--db", db});
        auto ordini = listaOrdini(server.baseUrl(), QString());
        prima = ordini.size();
        TBeanSpedizione o;
        o.cvDbBeanSpedizione.setCvDbid_cliente(1);
        o.cvDbBeanSpedizione.setCvDbrif_cliente(QStringLiteral("DOPO-RIAVVIO"));
        TActionInsertSpedizioneRequest req;
        req.beanSpedizione.lend(o);
        EXPECT_EQ(chiama<TActionInsertSpedizioneResponse>(server.baseUrl(), req).beanMeta.codErrore, 0);
        req.beanSpedizione.reclaim();
    }
    // The restart changes the demo password, so the old password would no longer work. The list
    // must hold exactly one more order than before, with the new one last, which shows that the
    // demo data was not added again.
    DevServerProcess server({"--db", db, "--demo-password", "cambiata-2026"});
    TCvDbBeanFiltrospedizione f;
    TActionListSpedizioniRequest req;
    req.beanAutenticazione = credenzialiDemo(QStringLiteral("cambiata-2026"));
    req.cvDbBeanFiltrospedizione.lend(f);
    auto resp = chiama<TActionListSpedizioniResponse>(server.baseUrl(), req);
    req.cvDbBeanFiltrospedizione.reclaim();
    ASSERT_EQ(resp.beanMeta.codErrore, 0);
    EXPECT_EQ(resp.listBeanSpedizione->size(), prima + 1);
    EXPECT_EQ(resp.listBeanSpedizione->back()->cvDbBeanSpedizione.cvDbrif_cliente, QStringLiteral("DOPO-RIAVVIO"));
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}

TEST(DevServerProcessi, ServesActionsOverTls)
{
    char tmpl[] = "/tmp/corvane-tls-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " + dir
        + "/key.pem -out " + dir + "/cert.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    DevServerProcess server({"--tls-cert", dir + "/cert.pem", "--tls-key", dir + "/key.pem"});
    ASSERT_EQ(server.baseUrl().rfind("https://127.0.0.1:", 0), 0u) << server.baseUrl();
    httplib::SSLClient c("127.0.0.1", server.port());
    // The certificate is self-signed, so checking it would fail the connection.
    c.enable_server_certificate_verification(false);
    TActionListParametriRequest req;
    req.beanAutenticazione = credenzialiDemo();
    auto res = c.Post("/listparametri", req.serializza(TCodifica::Binary_Zlib_Base64).toStdString(), "application/json");
    ASSERT_TRUE(res);
    TActionListParametriResponse resp;
    ASSERT_TRUE(resp.deserializza(QString::fromStdString(res->body)).isOk);
    EXPECT_EQ(resp.beanMeta.codErrore, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Answers are freed on a thread of their own after they are written: every
// object handed over is freed, none twice, and none is left when the server's
// actions go away, even with objects still arriving from several threads.
TEST(DevServerLiberazione, EverythingHandedOverIsFreedOnceBeforeTheEnd)
{
    // Each destroyed Contato adds one to the shared count and records the thread it was freed on.
    struct Contato {
        std::atomic<int>& liberati;
        std::thread::id& thread;
        ~Contato()
        {
            ++liberati;
            thread = std::this_thread::get_id();
        }
    };
    std::atomic<int> liberati{0};
    std::thread::id thread;
    {
        TLiberazioneDifferita liberazione;
        std::vector<std::thread> mittenti;
        // Four senders each hand over 2500 objects, so 10000 must be freed in total.
        for (int m = 0; m < 4; ++m)
            mittenti.emplace_back([&] {
                for (int i = 0; i < 2500; ++i)
                    liberazione.libera(std::unique_ptr<Contato>(new Contato{liberati, thread}));
            });
        for (auto& t : mittenti)
            t.join();
        // An empty pointer is handed over last. It adds nothing to the expected count of 10000.
        liberazione.libera(std::unique_ptr<Contato>());
    }
    // Checked after the TLiberazioneDifferita has gone out of scope: all 10000 objects are freed
    // by then, and the last one was freed on a thread other than the test's.
    EXPECT_EQ(liberati.load(), 10000);
    EXPECT_NE(thread, std::this_thread::get_id());
}
