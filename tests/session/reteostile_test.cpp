// The action client against servers that misbehave: silence, a trickle, an
// endless or oversized answer, a compression bomb. Every call must end within
// its limits with a clear Italian error and its "Error call" log line.

#include "network/trasferimento.h"
#include "protocol/actionclient.h"
#include "protocol/actionclients.h"
#include "protocol/posthttp.h"
#include "foundation/zlibbase64.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

#include "support/ambiente.h"
#include "support/hostileserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;
using Modo = HostileServer::Modo;

struct CasoOstile {
    const char* nome;
    Modo modo;
    std::chrono::milliseconds passo;
    int stallSecondi;
    int totaleSecondi;
    qint64 maxRisposta;
    const char* errore;        // expected ResError (start of)
    const char* logErrore;     // part of the "Error call" line; empty when no such line is expected
    std::chrono::seconds entro; // the call must end by then
};

QByteArray rispostaBomba()
{
    return "3_" + base64EncodeLines(bombaZlib(qint64(1) << 30));
}

class ReteOstileTest : public ::testing::TestWithParam<CasoOstile> {
protected:
    LogCapture log;
};

TEST_P(ReteOstileTest, EveryCallEndsWithinItsLimits)
{
    const CasoOstile& c = GetParam();
    HostileServer server(c.modo, c.passo, c.modo == Modo::Corpo ? rispostaBomba() : QByteArray());
    auto s = std::make_unique<TSessionLib>();
    s->CvUrl = QString::fromStdString(server.baseUrl());
    s->BeanAutenticazione.username = QStringLiteral("demo");
    s->BeanAutenticazione.password = md5Hex(QStringLiteral("demo2026"));
    SetSessionLib(std::move(s));
    TLimitiChiamata limiti;
    limiti.stallSeconds = c.stallSecondi;
    limiti.totalSeconds = c.totaleSecondi;
    limiti.maxRispostaBytes = c.maxRisposta;
    impostaLimitiChiamata(limiti);

    const auto inizio = std::chrono::steady_clock::now();
    TActionListParametriResponse resp;
    const TMxEsito esito = TActionListParametriClient().eseguiChiamata(resp);
    const auto durata = std::chrono::steady_clock::now() - inizio;
    SetSessionLib(nullptr);
    impostaLimitiChiamata({});

    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QString::fromUtf8(c.errore))) << esito.ResError.toStdString();
    EXPECT_LT(durata, c.entro) << c.nome;
    const QStringList errori = log.lines().filter(QStringLiteral("Error call "));
    if (*c.logErrore) {
        ASSERT_EQ(errori.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(errori.front().startsWith(QStringLiteral("Error call ") + QString::fromStdString(server.baseUrl())
                                              + QStringLiteral("/listparametri - ")));
        EXPECT_TRUE(errori.front().contains(QString::fromUtf8(c.logErrore), Qt::CaseInsensitive))
            << errori.front().toStdString();
    } else {
        EXPECT_TRUE(errori.isEmpty());
    }
    // An oversized answer is dropped as it arrives, never read whole.
    if (c.modo == Modo::Infinita || c.modo == Modo::Annunciata) {
        EXPECT_LT(server.inviati(), qint64(100) << 20);
    }
}

const char* const kConnessione = "Si è verificato un errore di connessione.";

INSTANTIATE_TEST_SUITE_P(
    Casi, ReteOstileTest,
    ::testing::Values(
        // Accepts and answers nothing: the stall limit ends the call.
        CasoOstile{"silenzio", Modo::Silenzio, 1s, 2, 300, 64 << 20, kConnessione, "too slow", 10s},
        // One byte every 1.5 s is under 1 byte/s.
        CasoOstile{"goccia", Modo::Goccia, 1500ms, 2, 300, 64 << 20, kConnessione, "too slow", 10s},
        // Fast enough not to stall, but the total time-out ends it.
        CasoOstile{"goccia veloce", Modo::Goccia, 100ms, 2, 3, 64 << 20, kConnessione, "timed out", 10s},
        // 600 MiB without a length: cut at the limit.
        CasoOstile{"risposta infinita", Modo::Infinita, 1s, 30, 300, 8 << 20, kErroreRispostaTroppoGrande,
                   "limite di 8388608 byte", 20s},
        // A length of 600 MiB announced: refused before reading.
        CasoOstile{"lunghezza annunciata", Modo::Annunciata, 1s, 30, 300, 64 << 20, kErroreRispostaTroppoGrande,
                   "limite di 67108864 byte", 20s},
        // 1 GiB of zeros in about 1 MiB: refused while inflating.
        CasoOstile{"bomba di compressione", Modo::Corpo, 1s, 30, 300, 64 << 20, "Errore nella decodifica: ", "", 10s}),
    [](const ::testing::TestParamInfo<CasoOstile>& i) {
        std::string n = i.param.nome;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The INI file may tune the limits; what it leaves out keeps the defaults.
TEST(ReteOstileIni, LimitsComeFromTheIniFile)
{
    TempDocuments docs;
    docs.writeIni(QStringLiteral("[Url]\r\nserver=http://127.0.0.1:1\r\n[Rete]\r\nstallo_secondi=7\r\n"
                                 "timeout_totale_secondi=90\r\nmax_risposta_mib=16\r\ntimeout_connessione_ms=2500\r\n"));
    SetSessionLib(std::make_unique<TSessionLib>());
    ASSERT_TRUE(TManagerParametri().LoadParametriDaIniFile().isOk);
    EXPECT_EQ(SessionLib()->CvConnectTimeout, 2500);
    TLimitiChiamata l = limitiChiamata();
    EXPECT_EQ(l.stallSeconds, 7);
    EXPECT_EQ(l.totalSeconds, 90);
    EXPECT_EQ(l.maxRispostaBytes, qint64(16) << 20);
    EXPECT_EQ(l.stallBytesPerSecond, 1);
    SetSessionLib(nullptr);

    docs.writeIni(QStringLiteral("[Url]\r\nserver=http://127.0.0.1:1\r\n"));
    SetSessionLib(std::make_unique<TSessionLib>());
    ASSERT_TRUE(TManagerParametri().LoadParametriDaIniFile().isOk);
    EXPECT_EQ(SessionLib()->CvConnectTimeout, 0);
    l = limitiChiamata();
    EXPECT_EQ(l.stallSeconds, 30);
    EXPECT_EQ(l.totalSeconds, 300);
    EXPECT_EQ(l.maxRispostaBytes, qint64(64) << 20);
    SetSessionLib(nullptr);
}

// On the thread of the event loop, a waiting call keeps the loop turning
// (windows paint, timers fire) while it waits for a silent server.
TEST(ReteOstileLoop, TheEventLoopKeepsTurningDuringACall)
{
    int argc = 1;
    char nome[] = "test";
    char* argv[] = {nome, nullptr};
    QCoreApplication app(argc, argv);
    HostileServer server(Modo::Silenzio);
    auto s = std::make_unique<TSessionLib>();
    s->CvUrl = QString::fromStdString(server.baseUrl());
    SetSessionLib(std::move(s));
    TLimitiChiamata limiti;
    limiti.stallSeconds = 2;
    impostaLimitiChiamata(limiti);
    impostaAttesaConEventi(true);
    int battiti = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++battiti; });
    timer.start(50);
    TActionListParametriResponse resp;
    const TMxEsito esito = TActionListParametriClient().eseguiChiamata(resp);
    impostaAttesaConEventi(false);
    impostaLimitiChiamata({});
    SetSessionLib(nullptr);
    EXPECT_FALSE(esito.isOk);
    EXPECT_EQ(esito.ResError, QString::fromUtf8(kErroreConnessione));
    EXPECT_GT(battiti, 10);
}

// Every failure a transfer can meet reads in Italian first, with the
// library's or server's own text after it for support.
TEST(ErroriTrasferimento, ItalianFirstThenTheOriginal)
{
    const struct {
        CURLcode codice;
        const char* testo;
        const char* atteso;
    } casi[] = {
        {CURLE_OPERATION_TIMEDOUT, "Operation too slow. Less than 1 bytes/sec transferred the last 5 seconds",
         "il server ha smesso di inviare dati (Operation too slow. Less than 1 bytes/sec transferred the last 5 seconds)"},
        {CURLE_OPERATION_TIMEDOUT, "Operation timed out after 15001 milliseconds with 12 bytes received",
         "tempo massimo del trasferimento superato (Operation timed out after 15001 milliseconds with 12 bytes received)"},
        {CURLE_OPERATION_TIMEDOUT, "Connection timed out after 20001 milliseconds",
         "il server non ha accettato la connessione in tempo (Connection timed out after 20001 milliseconds)"},
        {CURLE_COULDNT_CONNECT, "Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server",
         "impossibile collegarsi al server (Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server)"},
        {CURLE_COULDNT_RESOLVE_HOST, "", "indirizzo del server non trovato (Couldn't resolve host name)"},
        {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem: self-signed certificate",
         "il certificato del server non è riconosciuto: connessione sicura rifiutata (SSL certificate problem: "
         "self-signed certificate)"},
        {CURLE_RECV_ERROR, "Recv failure: Connection reset by peer",
         "la connessione con il server si è interrotta (Recv failure: Connection reset by peer)"},
        {CURLE_PARTIAL_FILE, "", "la connessione con il server si è interrotta (Transferred a partial file)"},
        {CURLE_LOGIN_DENIED, "Access denied: 530", "accesso negato: utente o password non validi (Access denied: 530)"},
        {CURLE_UNKNOWN_OPTION, "", "errore di comunicazione con il server (An unknown option was passed in to libcurl)"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(platform::erroreCurl(c.codice, QString::fromUtf8(c.testo)), QString::fromUtf8(c.atteso)) << c.atteso;
    EXPECT_EQ(platform::erroreStatoHttp(400), QStringLiteral("richiesta non valida (HTTP 400)"));
    EXPECT_EQ(platform::erroreStatoHttp(503), QStringLiteral("servizio temporaneamente non disponibile (HTTP 503)"));
    EXPECT_EQ(platform::erroreStatoHttp(599), QStringLiteral("errore del server (HTTP 599)"));
    EXPECT_EQ(platform::erroreStatoHttp(500, QStringLiteral("The requested URL returned error: 500")),
              QStringLiteral("errore interno del server (The requested URL returned error: 500)"));
    EXPECT_EQ(platform::testoServerInItaliano(QStringLiteral("Bad request")),
              QStringLiteral("Richiesta non valida (Bad request)"));
    EXPECT_EQ(platform::testoServerInItaliano(QStringLiteral("Ordine non trovato")), QStringLiteral("Ordine non trovato"));
}

// A remote call's error (what its "Error call" log line shows) tells the
// reason in Italian before libcurl's text.
TEST(ErroriTrasferimento, RemoteCallErrorIsItalianFirst)
{
    HostileServer server(Modo::Silenzio);
    TOpzioniPost opzioni;
    opzioni.url = QByteArray::fromStdString(server.baseUrl() + "/listparametri");
    opzioni.stallSeconds = 1;
    const TEsitoPost esito = postHttp(opzioni);
    EXPECT_FALSE(esito.ok);
    EXPECT_TRUE(esito.errore.startsWith(QStringLiteral("il server ha smesso di inviare dati (Operation too slow")))
        << esito.errore.toStdString();
}

} // namespace
