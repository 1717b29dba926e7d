/*
 * Tests the two steps that come before a login. FormToBeanAutenticazione turns a typed password
 * into the 32-character value that is sent. PreparaSessioneNonAutenticata reads the settings file
 * and installs fresh global SessionLib, ManagerParametri and Manager objects. It also picks the
 * production or test environment from the server address, which drives ftpMode. The fixture clears
 * these globals after each test, so no session carries over into the next.
 */
#include "session/login.h"

#include "session/ftpmode.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

#include "support/ambiente.h"

#include <gtest/gtest.h>

namespace {

// A password of exactly 32 characters is passed on as if it were already a digest, and any other
// length, empty included, goes through md5Hex. For example, 32 'x' are sent unchanged while 31 'x'
// are hashed. The result is always 32 characters, and accessKey stays empty.
TEST(FormToBeanAutenticazione, hashesEverythingButADigest)
{
    const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const struct {
        QString typed;
        QString sent;
    } cases[] = {
        {QString(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")}, // empty is hashed too
        {QStringLiteral("demo2026"), md5Hex(QStringLiteral("demo2026"))},
        {digest, digest},                                  // the stored digest goes unchanged
        {QString(32, QLatin1Char('x')), QString(32, QLatin1Char('x'))}, // any 32 characters do
        {QString(31, QLatin1Char('x')), md5Hex(QString(31, QLatin1Char('x')))},
        {QStringLiteral("città"), md5Hex(QStringLiteral("città"))},
    };
    for (const auto& c : cases) {
        const TBeanAutenticazione bean = FormToBeanAutenticazione(QStringLiteral("demo"), c.typed);
        EXPECT_EQ(bean.username, QStringLiteral("demo"));
        EXPECT_EQ(bean.password, c.sent) << c.typed.toStdString();
        EXPECT_EQ(bean.password.size(), 32);
        EXPECT_TRUE(bean.accessKey.isEmpty());
    }
}

class PreparaSessioneTest : public ::testing::Test {
protected:
    // The three globals are set to null so that a session prepared here cannot affect later tests.
    void TearDown() override
    {
        SetManager(nullptr);
        SetManagerParametri(nullptr);
        SetSessionLib(nullptr);
    }
    TempDocuments docs;
    LogCapture log;
    RecordingNotifier notifier;
};

TEST_F(PreparaSessioneTest, serverAddressChoosesTheEnvironment)
{
    // In these rows, only the lower-case local addresses select the test environment. The retired
    // host, matched in any case, is replaced by kServerProduzione both in the session and in the
    // settings file.
    const struct {
        const char* inIni;
        const char* inSessione;
        bool produzione;
        bool iniRiscritto;
    } cases[] = {
        {"https://corvane.example:10443", "https://corvane.example:10443", true, false},
        {"https://WS.corvane.it:8443", kServerProduzione, true, true}, // retired, any case
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", false, false},
        {"http://localhost:8080", "http://localhost:8080", false, false},
        {"http://LOCALHOST:8080", "http://LOCALHOST:8080", true, false}, // exact case only
    };
    for (const auto& c : cases) {
        // The file uses LF line ends and is overwritten on each pass. Each call prepares a new
        // session from it.
        docs.writeIni(QStringLiteral("[Url]\nserver=") + QString::fromLatin1(c.inIni) + QStringLiteral("\n[Altro]\nx=1\n"));
        const TMxEsito esito = PreparaSessioneNonAutenticata(notifier);
        ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
        ASSERT_NE(SessionLib(), nullptr);
        ASSERT_NE(ManagerParametri(), nullptr);
        ASSERT_NE(Manager(), nullptr);
        EXPECT_EQ(SessionLib()->CvUrl, QString::fromLatin1(c.inSessione)) << c.inIni;
        EXPECT_EQ(SessionLib()->isAmbienteProduzione, c.produzione) << c.inIni;
        // FTP test mode is always the opposite of the production flag.
        EXPECT_EQ(ftpMode().testMode, !c.produzione) << c.inIni;
        const QString ini = docs.readIni();
        EXPECT_EQ(ini.contains(QString::fromLatin1(kServerProduzione)), c.iniRiscritto) << c.inIni;
        // Rewriting the server key must not drop the other sections of the file.
        EXPECT_TRUE(ini.contains(QStringLiteral("[Altro]"))) << c.inIni;
    }
}

TEST_F(PreparaSessioneTest, testModeUsesTheTestAccountWithoutABuiltInPassword)
{
    // The variable is read while the session is prepared, so unsetting it right after still leaves
    // the value in ftpMode, and later tests do not see it.
    qputenv("CORVANE_FTP_TEST_PASSWORD", "segreto");
    docs.writeIni(QStringLiteral("[Url]\nserver=http://127.0.0.1:1\n"));
    PreparaSessioneNonAutenticata(notifier);
    qunsetenv("CORVANE_FTP_TEST_PASSWORD");
    EXPECT_TRUE(ftpMode().testMode);
    EXPECT_EQ(ftpMode().testUsername, QStringLiteral("tmpuser"));
    EXPECT_EQ(ftpMode().testPassword, QStringLiteral("segreto"));
    EXPECT_EQ(ftpMode().testPort, 21);
    EXPECT_FALSE(ftpMode().testHost.isEmpty());
}

TEST_F(PreparaSessioneTest, missingIniStillGivesAFreshSessionThatCannotConnect)
{
    // Without a settings file the call fails, but it still installs a session with an empty CvUrl.
    // Login on that session then returns the connection error instead of reaching a server.
    const TMxEsito esito = PreparaSessioneNonAutenticata(notifier);
    EXPECT_FALSE(esito.isOk);
    EXPECT_EQ(esito.ResError, QStringLiteral("INI file non trovato"));
    ASSERT_NE(SessionLib(), nullptr);
    EXPECT_TRUE(SessionLib()->CvUrl.isEmpty());
    const TMxEsito login = Login(FormToBeanAutenticazione(QStringLiteral("demo"), QStringLiteral("demo2026")));
    EXPECT_FALSE(login.isOk);
    EXPECT_EQ(login.ResError, QStringLiteral("Si è verificato un errore di connessione."));
}

TEST_F(PreparaSessioneTest, eachPreparationReplacesTheSession)
{
    docs.writeIni(QStringLiteral("[Url]\nserver=http://127.0.0.1:1\n"));
    PreparaSessioneNonAutenticata(notifier);
    // These fields are dirtied on the first session. The second preparation must start from
    // defaults: empty client code, no user bean, and index -1.
    SessionLib()->codClienteDefault = QStringLiteral("sporco");
    SessionLib()->beanUtente = std::make_unique<TBeanUtente>();
    PreparaSessioneNonAutenticata(notifier);
    EXPECT_TRUE(SessionLib()->codClienteDefault.isEmpty());
    EXPECT_EQ(SessionLib()->beanUtente, nullptr);
    EXPECT_EQ(SessionLib()->indiceClienteCorrente, -1);
}

} // namespace
