// The version check and the template update against the dev server's update
// service over TLS.
#include "session/aggiornamentoversione.h"

#include "foundation/cvlpath.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "support/ambiente.h"
#include "support/aggiornamentisuite.h"
#include "support/hostileserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>

#include <memory>
#include <stdexcept>

using namespace aggiornamenti;
namespace av = AggiornamentoVersione;

namespace {

// Answers as the service may send them: strings or numbers, flags in any case.
struct CasoRisposta {
    // Becomes the instance's test name through the generator lambda at the end of
    // INSTANTIATE_TEST_SUITE_P, so each value must be a distinct identifier.
    const char* nome;
    const char* json;
    // When false, only the std::runtime_error is checked and every field after this one is
    // ignored.
    bool valida;
    int major;
    int minor;
    bool obbligatorio;
    // Expected isVersioneSuccessiva result: true for 1.33 and 2.0, false for 1.32, 1.31 and 0.40,
    // matching a major-then-minor comparison against 1.32, the version the request reports.
    bool successiva;
};

// Parameterised fixture with no state of its own; membersAndComparison runs once per CasoRisposta
// value.
class LetturaRisposta : public ::testing::TestWithParam<CasoRisposta> {};

TEST_P(LetturaRisposta, membersAndComparison)
{
    const CasoRisposta& c = GetParam();
    const QByteArray json = QByteArray(c.json);
    // For an invalid answer only the throw is checked, not its message.
    if (!c.valida) {
        EXPECT_THROW(av::leggiRisposta(json), std::runtime_error);
        return;
    }
    const TReleaseVersionInfo info = av::leggiRisposta(json);
    EXPECT_EQ(info.latestMajorVersion, c.major);
    EXPECT_EQ(info.latestMinorVersion, c.minor);
    EXPECT_EQ(info.aggiornamentoObbligatorio, c.obbligatorio);
    EXPECT_EQ(av::isVersioneSuccessiva(info), c.successiva);
}

// Pastes the three arguments into the JSON as raw text, so string members are passed already
// quoted and numbers bare. The notes hold accented letters so the parse also meets non-ASCII
// UTF-8.
#define RISPOSTA(major, minor, obbl)                                                                              \
    "{\"latestMajorVersion\":" major ",\"latestMinorVersion\":" minor ",\"latestVersion\":\"x\",\"downloadUrl\":" \
    "\"https://h/f\",\"releaseDate\":\"2026-03-01\",\"aggiornamentoObbligatorio\":" obbl                          \
    ",\"releaseNotes\":\"Novità: àèìòù\"}"

// Worked cases: strings "1" and "33" still read as 1.33 and count as newer. A non-numeric major
// reads as 0, so 0.40 is not newer. Only "S" or "s" sets the mandatory flag, "si" does not. A
// missing member, an object where a number is expected, a JSON array, an HTML error page and empty
// input all throw.
INSTANTIATE_TEST_SUITE_P(
    Risposte, LetturaRisposta,
    ::testing::Values(CasoRisposta{"stessa", RISPOSTA("1", "32", "\"N\""), true, 1, 32, false, false},
                      CasoRisposta{"minore_successiva", RISPOSTA("\"1\"", "\"33\"", "\"N\""), true, 1, 33, false, true},
                      CasoRisposta{"major_successiva", RISPOSTA("2", "0", "\"N\""), true, 2, 0, false, true},
                      CasoRisposta{"major_non_numerica", RISPOSTA("\"abc\"", "40", "\"N\""), true, 0, 40, false, false},
                      CasoRisposta{"precedente", RISPOSTA("1", "31", "\"N\""), true, 1, 31, false, false},
                      CasoRisposta{"obbligatorio_S", RISPOSTA("1", "33", "\"S\""), true, 1, 33, true, true},
                      CasoRisposta{"obbligatorio_s", RISPOSTA("1", "33", "\"s\""), true, 1, 33, true, true},
                      CasoRisposta{"si_non_basta", RISPOSTA("1", "33", "\"si\""), true, 1, 33, false, true},
                      CasoRisposta{"membro_mancante", "{\"latestMajorVersion\":2}", false, 0, 0, false, false},
                      CasoRisposta{"membro_oggetto", RISPOSTA("{}", "0", "\"N\""), false, 0, 0, false, false},
                      CasoRisposta{"non_oggetto", "[1,2]", false, 0, 0, false, false},
                      CasoRisposta{"non_json", "<html>502 Bad Gateway</html>", false, 0, 0, false, false},
                      CasoRisposta{"vuota", "", false, 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(IndirizzoRichiesta, computerNameIsOneEncodedValue)
{
    // Characters that would split the query are percent-encoded: the space, & and = here, and ù as
    // its two UTF-8 bytes. A name like CASSA&major=9 therefore stays one id value and cannot add a
    // second major parameter.
    const struct {
        const char* nome;
        const char* atteso;
    } casi[] = {
        {"UFFICIO", "id=UFFICIO"},
        {"PC UFFICIO", "id=PC%20UFFICIO"},
        {"CASSA&major=9", "id=CASSA%26major%3D9"},
        {"Perù-2", "id=Per%C3%B9-2"},
    };
    for (const auto& c : casi) {
        // The fixed query major=1&minor=32 comes before id, and a base ending in a slash is not
        // doubled when the service path is appended.
        const QString url = av::indirizzoRichiesta(QStringLiteral("https://update.corvane.it/"), QString::fromUtf8(c.nome));
        EXPECT_EQ(url, QStringLiteral("https://update.corvane.it/update/getversion.php?major=1&minor=32&")
                           + QLatin1String(c.atteso));
    }
    // The configured address itself is encoded where a URL does not allow a character.
    EXPECT_EQ(av::indirizzoRichiesta(QStringLiteral("https://h.it/area prova/"), QStringLiteral("X")),
              QStringLiteral("https://h.it/area%20prova/update/getversion.php?major=1&minor=32&id=X"));
}

// Points both the version service and the file area at the suite's shared TLS server and trusts
// its test certificate; each test then copies and alters these settings.
class AggiornamentoVersioneTest : public AggiornamentiSuite {
protected:
    void SetUp() override
    {
        AggiornamentiSuite::SetUp();
        // When the base SetUp skips the test, s_server and the certificate are left unused.
        if (IsSkipped())
            return;
        m_impostazioni.urlServizio = QString::fromStdString(s_server->baseUrl());
        m_impostazioni.urlFile = m_impostazioni.urlServizio;
        m_impostazioni.caFile = certificato().cert;
        // A 2000 ms connect limit keeps each failure case under the 2500 ms bound checked in
        // failuresEndInOneLogLine.
        m_impostazioni.connectTimeoutMs = 2000;
    }

    // Supplies the temporary settings file read by impostazioniSessione and updated by
    // AggiornaDocumenti.
    TempDocuments m_documenti;
    // Collects the log lines of the whole test; the checks below count exact lines.
    LogCapture m_log;
    TImpostazioniAggiornamento m_impostazioni;
};

TEST_F(AggiornamentoVersioneTest, versionAnswersOfTheService)
{
    // Puts a client file in the served area before any answer is set. Of the newer answers, only
    // the last one names a different file, and only that one is refused.
    area().scrivi(QStringLiteral("CorvaneClient"), QByteArrayLiteral("nuovo client\n"));
    const struct {
        const char* nome;
        QJsonObject risposta;
        bool offerta;
    } casi[] = {
        {"1.32", QJsonObject{{"latestMajorVersion", 1}, {"latestMinorVersion", 32}}, false},
        {"1.33", QJsonObject{{"latestMajorVersion", 1}, {"latestMinorVersion", "33"}, {"latestVersion", "1.33"},
                             {"aggiornamentoObbligatorio", "s"}, {"releaseNotes", "Etichette 10x15 più nitide"}},
         true},
        {"2.0", QJsonObject{{"latestMajorVersion", "2"}, {"latestMinorVersion", 0}, {"latestVersion", "2.0"}}, true},
        {"abc", QJsonObject{{"latestMajorVersion", "abc"}, {"latestMinorVersion", 99}}, false},
        // Newer, but without the digest the updater needs: not offered.
        {"senza impronta", QJsonObject{{"latestMajorVersion", 1}, {"latestMinorVersion", 34}, {"latestVersion", "1.34"},
                                       {"file", "assente"}},
         false},
    };
    // Each case replaces the service answer, then asks again with the same computer name. Offers
    // come only for 1.33 and 2.0, as in the parse cases.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        area().versione(c.risposta);
        const auto info = av::RichiediNuovaVersione(m_impostazioni, QStringLiteral("PC UFFICIO SPEDIZIONI"));
        EXPECT_EQ(info.has_value(), c.offerta);
        if (info) {
            EXPECT_EQ(info->latestVersion, c.risposta.value("latestVersion").toString());
            // The only case carrying the mandatory member uses lower-case s, so the flag is
            // expected true exactly where the member is present.
            EXPECT_EQ(info->aggiornamentoObbligatorio, c.risposta.contains("aggiornamentoObbligatorio"));
            // The offered download address must lie under the service base, in its files path.
            EXPECT_TRUE(info->downloadUrl.startsWith(m_impostazioni.urlServizio + "/update/files/"));
        }
    }
    const QStringList righe = m_log.lines();
    const QString indirizzo = m_impostazioni.urlServizio
        + QStringLiteral("/update/getversion.php?major=1&minor=32&id=PC%20UFFICIO%20SPEDIZIONI");
    // One request per case, five in all. Each logs a header line, the full encoded address and the
    // answer, and none logs an error, not even the refused offer.
    EXPECT_EQ(righe.count(QStringLiteral("Invio richiesta ultima versione:")), 5);
    EXPECT_EQ(righe.count(indirizzo), 5) << righe.join('\n').toStdString();
    EXPECT_EQ(righe.count(QStringLiteral("Risposta dal server:")), 5);
    EXPECT_TRUE(righe.filter(QStringLiteral("Errore richiesta")).isEmpty());
    // The refusal for the missing SHA-256 digest is logged once and names the version taken from
    // latestVersion.
    EXPECT_EQ(righe.count(QStringLiteral("Versione 1.34 non proposta: la risposta non contiene l'impronta SHA-256 del "
                                         "nuovo eseguibile")),
              1);
}

// Every failure is one log line and no offer: the client starts normally.
TEST_F(AggiornamentoVersioneTest, failuresEndInOneLogLine)
{
    const QString porta = QString::number(portaChiusa());
    // Each case breaks one thing: no listener, plain http to the TLS address, no CA file so the
    // test certificate is not trusted, or a path that answers 404. The frammento is text the
    // single error line must contain.
    const struct {
        const char* nome;
        QString url;
        QString caFile;
        const char* frammento;
    } casi[] = {
        {"server spento", "https://127.0.0.1:" + porta, certificato().cert, "127.0.0.1"},
        {"http in chiaro", QString(m_impostazioni.urlServizio).replace("https:", "http:"), certificato().cert,
         "non https"},
        {"autorita sconosciuta", m_impostazioni.urlServizio, QString(), "certificate"},
        {"servizio assente", m_impostazioni.urlServizio + "/altro", certificato().cert,
         "risorsa non trovata sul server (HTTP 404)"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        LogCapture log;
        // A copy per case, so one case's broken address or CA does not carry into the next.
        TImpostazioniAggiornamento impostazioni = m_impostazioni;
        impostazioni.urlServizio = c.url;
        impostazioni.caFile = c.caFile;
        QElapsedTimer tempo;
        tempo.start();
        EXPECT_FALSE(av::RichiediNuovaVersione(impostazioni, QStringLiteral("UFFICIO")).has_value());
        // Every failure, the refused connection included, must end within 2500 ms, just above the
        // 2000 ms connect limit set in SetUp.
        EXPECT_LT(tempo.elapsed(), 2500);
        const QStringList errori = log.lines().filter(QStringLiteral("Errore richiesta ultima versione : "));
        // Exactly one error line per failure. The ASSERT stops the case so errori[0] below is
        // never read from an empty list.
        ASSERT_EQ(errori.size(), 1) << log.text().toStdString();
        EXPECT_TRUE(errori[0].contains(QLatin1String(c.frammento))) << errori[0].toStdString();
    }
}

// A file that fails among the seven: the others are written, the failing one
// keeps its old content, the obsolete ones go, the stored version stays.
TEST_F(AggiornamentoVersioneTest, templateUpdate)
{
    // The names from templateDocumenti and templateObsoleti are relative to the install folder, as
    // the paths built below show; cartella is the templates folder under it.
    QTemporaryDir installazione;
    const QString cartella = installazione.path() + QStringLiteral("/documents/templates/");
    const QStringList& templates = av::templateDocumenti();
    for (const QString& t : templates)
        area().scrivi(t, "nuovo " + t.toUtf8() + "\n");
    // Index 4 is removed from the area, so the server holds six of the seven templates.
    area().rimuovi(templates[4]);
    // Every current and obsolete template starts as "vecchio", so replaced, kept and deleted files
    // can be told apart.
    for (const QString& t : templates + av::templateObsoleti())
        scrivi(installazione.path() + "/" + t, "vecchio\n");
    // Stored documents version 4 is loaded into the session before the update. On a partial
    // failure the update must leave that version unchanged.
    m_documenti.writeIni(QStringLiteral("[Versione]\ndocuments=4\n"));
    SetSessionLib(std::make_unique<TSessionLib>());
    SetManagerParametri(std::make_unique<TManagerParametri>());
    ASSERT_TRUE(ManagerParametri()->LoadParametriDaIniFile().isOk);

    // Returns false because one download failed. The other six are still replaced and the obsolete
    // files still deleted.
    EXPECT_FALSE(av::AggiornaDocumenti(m_impostazioni, cartella));
    for (int i = 0; i < templates.size(); ++i)
        EXPECT_EQ(leggi(installazione.path() + "/" + templates[i]),
                  i == 4 ? QByteArray("vecchio\n") : "nuovo " + templates[i].toUtf8() + "\n")
            << templates[i].toStdString();
    for (const QString& t : av::templateObsoleti())
        EXPECT_FALSE(QFileInfo::exists(installazione.path() + "/" + t));
    EXPECT_EQ(SessionLib()->versioneDocuments, 4);
    EXPECT_TRUE(m_documenti.readIni().contains("documents=4"));
    // No temporary file is left next to the templates.
    EXPECT_EQ(QDir(cartella + "zpl").entryList(QDir::Files).size(), 4);
    const QStringList righe = m_log.lines();
    // Seven attempts, six "Completato." lines and one error, plus one deletion line per obsolete
    // template, two here.
    EXPECT_EQ(righe.filter(QStringLiteral("Aggiornamento file: ")).size(), 7);
    EXPECT_EQ(righe.count(QStringLiteral("Completato.")), 6);
    EXPECT_EQ(righe.filter(QStringLiteral("Errore aggiornamento file: ")).size(), 1);
    EXPECT_EQ(righe.filter(QStringLiteral("Cancellato file: ")).size(), 2);

    // With all seven on the server, the stored version becomes 5.
    area().scrivi(templates[4], "nuovo " + templates[4].toUtf8() + "\n");
    // Only a run in which every file succeeds writes the next version, 4 + 1 = 5, to both the
    // session and the settings file.
    EXPECT_TRUE(av::AggiornaDocumenti(m_impostazioni, cartella));
    EXPECT_EQ(leggi(installazione.path() + "/" + templates[4]), "nuovo " + templates[4].toUtf8() + "\n");
    EXPECT_EQ(SessionLib()->versioneDocuments, 5);
    EXPECT_TRUE(m_documenti.readIni().contains("documents=5"));
    // Clears the global parameter manager and session so later tests do not start with this one's.
    SetManagerParametri(nullptr);
    SetSessionLib(nullptr);
}

TEST_F(AggiornamentoVersioneTest, settingsFromTheIniFile)
{
    // Only the [Url] section is read here. update sets both the service and the file address,
    // update_timeout the connect limit in ms, ca_file the trust file.
    m_documenti.writeIni(QStringLiteral("[Url]\nupdate=https://127.0.0.1:9\nupdate_timeout=2000\nca_file=/x.pem\n"));
    TImpostazioniAggiornamento i = av::impostazioniSessione();
    EXPECT_EQ(i.urlServizio, QStringLiteral("https://127.0.0.1:9"));
    EXPECT_EQ(i.urlFile, QStringLiteral("https://127.0.0.1:9"));
    EXPECT_EQ(i.connectTimeoutMs, 2000);
    EXPECT_EQ(i.caFile, QStringLiteral("/x.pem"));
    // Unset limits fall back to 5 s without data, 15 s in total and 4 MiB of answer (4 << 20 =
    // 4194304 bytes).
    EXPECT_EQ(i.stallSeconds, 5);
    EXPECT_EQ(i.totalSeconds, 15);
    EXPECT_EQ(i.maxRispostaBytes, qint64(4) << 20);
    m_documenti.writeIni(QStringLiteral("[Url]\nupdate_stallo_secondi=3\nupdate_timeout_totale_secondi=9\n"
                                        "update_max_risposta_kib=256\nupdate_timeout_documenti_secondi=40\n"));
    i = av::impostazioniSessione();
    EXPECT_EQ(i.stallSeconds, 3);
    EXPECT_EQ(i.totalSeconds, 9);
    // The answer limit is given in KiB: 256 << 10 = 262144 bytes.
    EXPECT_EQ(i.maxRispostaBytes, qint64(256) << 10);
    EXPECT_EQ(i.totaleDocumentiSeconds, 40);
    // The key server is not update, so the service keeps kUrlPredefinito and update_files alone
    // moves the file address. With no update_timeout, the connect limit is 20000 ms.
    m_documenti.writeIni(QStringLiteral("[Url]\nserver=https://api.corvane.it:10443\nupdate_files=https://files\n"));
    i = av::impostazioniSessione();
    EXPECT_EQ(i.urlServizio, QLatin1String(av::kUrlPredefinito));
    EXPECT_EQ(i.urlFile, QStringLiteral("https://files"));
    EXPECT_EQ(i.connectTimeoutMs, 20000);
}

// A version service that misbehaves: each way ends within its limits in one
// log line with the reason in Italian, the log never holds more than the
// first few hundred bytes of an answer, and the client starts normally.
struct CasoOstile {
    const char* nome;
    // The way the HostileServer misbehaves; passo is handed to it along with the mode.
    HostileServer::Modo modo;
    std::chrono::milliseconds passo;
    QByteArray corpo;
    const char* motivo; // in the "Errore richiesta ultima versione" line
    // Upper bound in ms for the whole call, set above the stall and total limits the test applies.
    qint64 entroMs;
};

TEST_F(AggiornamentoVersioneTest, hostileVersionServiceEndsWithinItsLimits)
{
    using Modo = HostileServer::Modo;
    using namespace std::chrono_literals;
    // A 200000-byte page: under the 1 MiB limit, so it fails as invalid JSON, and far too long to
    // appear whole in a log line under 600 characters.
    const QByteArray html = "<html>" + QByteArray(200000, 'x') + "</html>";
    // Silence is cut by the 2 s stall limit, the drip by the 4 s total limit, and endless or
    // announced-huge answers by the byte limit. The HTML page fails at parsing.
    const CasoOstile casi[] = {
        {"silenzio", Modo::Silenzio, 1s, {}, "il server ha smesso di inviare dati", 6000},
        // Two bytes a second never stall: the total time-out ends it.
        {"goccia", Modo::Goccia, 500ms, {}, "tempo massimo del trasferimento superato", 7000},
        {"risposta infinita", Modo::Infinita, 1s, {}, "risposta oltre il limite di 1048576 byte", 6000},
        {"lunghezza enorme annunciata", Modo::Annunciata, 1s, {}, "risposta oltre il limite di 1048576 byte", 6000},
        {"pagina non JSON", Modo::Corpo, 1s, html, "risposta non valida", 6000},
    };
    for (const CasoOstile& c : casi) {
        SCOPED_TRACE(c.nome);
        HostileServer server(c.modo, c.passo, c.corpo, certificato().cert, certificato().key);
        LogCapture log;
        TImpostazioniAggiornamento impostazioni = m_impostazioni;
        impostazioni.urlServizio = QString::fromStdString(server.baseUrl());
        impostazioni.stallSeconds = 2;
        impostazioni.totalSeconds = 4;
        // 1 << 20 = 1048576 bytes, the number both limit reasons quote.
        impostazioni.maxRispostaBytes = qint64(1) << 20;
        QElapsedTimer tempo;
        tempo.start();
        EXPECT_FALSE(av::RichiediNuovaVersione(impostazioni, QStringLiteral("UFFICIO")).has_value());
        EXPECT_LT(tempo.elapsed(), c.entroMs);
        const QStringList errori = log.lines().filter(QStringLiteral("Errore richiesta ultima versione : "));
        ASSERT_EQ(errori.size(), 1) << log.text().toStdString();
        EXPECT_TRUE(errori[0].contains(QLatin1String(c.motivo))) << errori[0].toStdString();
        // No line of the log holds a large piece of the answer.
        for (const QString& riga : log.lines())
            EXPECT_LT(riga.size(), 600) << riga.left(80).toStdString();
        // The 600-character bound fails any line that copied the page or an endless answer. The
        // server must also have sent less than 16 << 20 bytes, so the client stopped reading on
        // its own limit.
        EXPECT_LT(server.inviati(), qint64(16) << 20);
    }
}

// The same server silent for the template update: all seven are attempted
// within the whole update's time, none is written, the version stays.
TEST_F(AggiornamentoVersioneTest, silentFileAreaEndsTheTemplateUpdate)
{
    // Only the file address is pointed at this silent server; the version service stays on the
    // suite's server.
    HostileServer server(HostileServer::Modo::Silenzio, std::chrono::seconds(1), {}, certificato().cert,
                         certificato().key);
    QTemporaryDir installazione;
    const QString cartella = installazione.path() + QStringLiteral("/documents/templates/");
    m_documenti.writeIni(QStringLiteral("[Versione]\ndocuments=4\n"));
    SetSessionLib(std::make_unique<TSessionLib>());
    SetManagerParametri(std::make_unique<TManagerParametri>());
    ASSERT_TRUE(ManagerParametri()->LoadParametriDaIniFile().isOk);
    TImpostazioniAggiornamento impostazioni = m_impostazioni;
    impostazioni.urlFile = QString::fromStdString(server.baseUrl());
    // A 1 s stall limit per file and a 4 s budget for all seven files. At least one error must
    // then name the exhausted budget, and the whole call must end under 9000 ms.
    impostazioni.stallSeconds = 1;
    impostazioni.totaleDocumentiSeconds = 4;
    QElapsedTimer tempo;
    tempo.start();
    EXPECT_FALSE(av::AggiornaDocumenti(impostazioni, cartella));
    EXPECT_LT(tempo.elapsed(), 9000);
    const QStringList righe = m_log.lines();
    EXPECT_EQ(righe.filter(QStringLiteral("Aggiornamento file: ")).size(), 7);
    EXPECT_EQ(righe.filter(QStringLiteral("Errore aggiornamento file: ")).size(), 7) << m_log.text().toStdString();
    EXPECT_FALSE(righe.filter(QStringLiteral("tempo massimo dell'aggiornamento dei documenti esaurito")).isEmpty());
    // A template never present stays absent, so a failed download creates no file.
    EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("A4_4/TemplatePdf_LabelSda.txt")));
    EXPECT_EQ(SessionLib()->versioneDocuments, 4);
    SetManagerParametri(nullptr);
    SetSessionLib(nullptr);
}

TEST(EstrattoPerLog, keepsTheStartAndTellsTheSize)
{
    // A short answer comes back unchanged, with no size suffix.
    EXPECT_EQ(av::estrattoPerLog("{\"a\":1}"), QStringLiteral("{\"a\":1}"));
    // 299 ASCII bytes, three two-byte letters, then 1000 more: 299 + 6 + 1000 = 1305 bytes, the
    // total the suffix reports. The à takes bytes 299 and 300.
    const QByteArray lungo = QByteArray(299, 'a') + "àèì" + QByteArray(1000, 'b');
    const QString e = av::estrattoPerLog(lungo);
    // Cut before the accented letter that would straddle the limit.
    EXPECT_EQ(e, QString(299, QLatin1Char('a')) + QStringLiteral("... (1305 byte in tutto)"));
}

} // namespace
