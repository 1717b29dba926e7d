/*
 * Tests TManagerParametri, which moves settings between the settings file in the documents folder
 * and the fields of the global TSessionLib. The fixture installs a fresh TSessionLib before each
 * test and removes it after, and s() reaches it. Loading copies every key into its field, with
 * empty or 0 for absent keys. Saving writes sections in a fixed order, keeps the server key
 * already in the file, and reports failures with a fixed message prefix that is also logged.
 * Further tests cover defaults taken from server parameters, the label check flag, the A4 fallback
 * format, and the next free slot, which is read and stored on its own.
 */
#include "session/managerparametri.h"

#include "foundation/cvlpath.h"
#include "platform/inifile.h"
#include "session/sessionlib.h"

#include "support/ambiente.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ManagerParametriTest : public ::testing::Test {
protected:
    void SetUp() override { SetSessionLib(std::make_unique<TSessionLib>()); }
    void TearDown() override { SetSessionLib(nullptr); }
    // s() is valid only between SetUp and TearDown, while a session is installed.
    TSessionLib& s() { return *SessionLib(); }

    TempDocuments docs;
    LogCapture log;
    TManagerParametri manager;
};

TEST_F(ManagerParametriTest, iniPathIsUnderTheDocumentsFolder)
{
    // Every other test relies on TempDocuments writing to exactly this path.
    EXPECT_EQ(TManagerParametri::percorsoIniFile(), docs.iniPath());
}

TEST_F(ManagerParametriTest, missingFileLeavesTheSessionAlone)
{
    // A value set beforehand lets the test show that a failed load changed nothing.
    s().CvUrl = QStringLiteral("https://prima");
    const TMxEsito esito = manager.LoadParametriDaIniFile();
    EXPECT_FALSE(esito.isOk);
    EXPECT_EQ(esito.ResError, QStringLiteral("INI file non trovato"));
    EXPECT_EQ(s().CvUrl, QStringLiteral("https://prima"));
}

TEST_F(ManagerParametriTest, loadsEveryKeyIntoItsField)
{
    // The C++ escapes make the printer path \\pc\zebra in the file. It must come back unchanged,
    // with no backslash processing by the reader.
    docs.writeIni(QStringLiteral("[Login]\nusername=demo\npassword=0123456789abcdef0123456789abcdef\n"
                                 "cod_cliente_default=ORVALIS\n[Url]\nserver=https://srv:10443\n"
                                 "[Stampa]\nformato_etichetta=ZPL_10x10\nformato_manifest=per_collo\n"
                                 "url_stampante_zpl=\\\\pc\\zebra\n[Path]\nldv=/tmp/ldv\nmanifest=/tmp/man\n"
                                 "[Versione]\ndocuments=5\n"));
    ASSERT_TRUE(manager.LoadParametriDaIniFile().isOk);
    EXPECT_EQ(s().BeanAutenticazione.username, QStringLiteral("demo"));
    EXPECT_EQ(s().BeanAutenticazione.password, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(s().codClienteDefault, QStringLiteral("ORVALIS"));
    EXPECT_EQ(s().CvUrl, QStringLiteral("https://srv:10443"));
    EXPECT_EQ(s().formatoStampaEtichetta, QStringLiteral("ZPL_10x10"));
    EXPECT_EQ(s().formatoStampaManifest, QStringLiteral("per_collo"));
    EXPECT_EQ(s().urlStampanteZpl, QStringLiteral("\\\\pc\\zebra"));
    EXPECT_EQ(s().pathLdv, QStringLiteral("/tmp/ldv"));
    EXPECT_EQ(s().pathManifest, QStringLiteral("/tmp/man"));
    EXPECT_EQ(s().versioneDocuments, 5);
}

TEST_F(ManagerParametriTest, onlyTheServerKeyGivesEmptyCredentials)
{
    docs.writeIni(QStringLiteral("[Url]\nserver=https://srv:10443\n"));
    // A stale username shows that loading clears fields whose keys are absent rather than keeping
    // old values.
    s().BeanAutenticazione.username = QStringLiteral("vecchio");
    ASSERT_TRUE(manager.LoadParametriDaIniFile().isOk);
    EXPECT_TRUE(s().BeanAutenticazione.username.isEmpty());
    EXPECT_TRUE(s().BeanAutenticazione.password.isEmpty());
    EXPECT_EQ(s().versioneDocuments, 0);
}

TEST_F(ManagerParametriTest, unreadableFileIsAReadError)
{
    docs.makeConfigDir();
    // A folder stands at the file's path, so it exists but cannot be read as a file.
    QDir().mkpath(docs.iniPath()); // a folder where the file should be cannot be read as one
    const TMxEsito esito = manager.LoadParametriDaIniFile();
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore nella lettura dell'INI file: "))) << esito.ResError.toStdString();
    EXPECT_TRUE(log.lines().contains(esito.ResError));
}

TEST_F(ManagerParametriTest, writingCreatesThePrivateFileInTableOrderAndKeepsTheServer)
{
    // The file holds only [Url], and the session's CvUrl differs from it. The expected text keeps
    // the file's server and adds Login, Stampa, Path and Versione in that order, writing empty
    // values for empty fields.
    docs.writeIni(QStringLiteral("[Url]\r\nserver=https://srv:10443\r\n"));
    s().BeanAutenticazione.username = QStringLiteral("demo");
    s().BeanAutenticazione.password = md5Hex(QStringLiteral("demo2026"));
    s().codClienteDefault = QStringLiteral("ORVALIS");
    s().CvUrl = QStringLiteral("https://altro");
    s().formatoStampaEtichetta = QStringLiteral("A4_4");
    s().versioneDocuments = 5;
    ASSERT_TRUE(manager.UpdateParametriSuIniFile().isOk);
    const QString expected = QStringLiteral("[Url]\r\nserver=https://srv:10443\r\n\r\n[Login]\r\nusername=demo\r\n"
                                            "password=")
        + md5Hex(QStringLiteral("demo2026"))
        + QStringLiteral("\r\ncod_cliente_default=ORVALIS\r\n\r\n[Stampa]\r\nformato_etichetta=A4_4\r\n"
                         "formato_manifest=\r\nurl_stampante_zpl=\r\n\r\n[Path]\r\nldv=\r\nmanifest=\r\n\r\n"
                         "[Versione]\r\ndocuments=5\r\n");
    EXPECT_EQ(docs.readIni().toStdString(), expected.toStdString());
    // Only the md5Hex digest reaches the file, never the plain password.
    EXPECT_FALSE(docs.readIni().contains(QStringLiteral("demo2026")));
    struct stat st {};
    ASSERT_EQ(::stat(docs.iniPath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ManagerParametriTest, writeFailuresAreReportedWithoutColon)
{
    const struct {
        const char* caso;
        std::function<void()> prepara;
    } cases[] = {
        {"cartella mancante", [] {}},
        {"file in sola lettura",
         [this] {
             docs.writeIni(QStringLiteral("[Url]\nserver=x\n"));
             ::chmod(docs.iniPath().toLocal8Bit().constData(), 0400);
         }},
    };
    for (const auto& c : cases) {
        c.prepara();
        // Both calls run once per case before the checks, and each must give the same kind of
        // failure.
        for (const TMxEsito& esito : {manager.UpdateParametriSuIniFile(),
                                      manager.SetIniFileParametro(QStringLiteral("Url"), QStringLiteral("server"),
                                                                  QStringLiteral("y"))}) {
            EXPECT_FALSE(esito.isOk) << c.caso;
            EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore nella scrittura dell'INI file ")))
                << c.caso << ": " << esito.ResError.toStdString();
            // The message must not have a space followed by a colon after the prefix.
            EXPECT_FALSE(esito.ResError.startsWith(QStringLiteral("Errore nella scrittura dell'INI file :")));
            EXPECT_TRUE(log.lines().contains(esito.ResError)) << c.caso;
        }
    }
}

TEST_F(ManagerParametriTest, printDefaultsFillOnlyEmptySettings)
{
    // Adds a server parameter row in section "stampa" to the session's list, which
    // ConfiguraParametriPredefiniti reads defaults from.
    auto parametro = [&](const char* nome, const char* valore) {
        auto p = std::make_unique<TCvDbBeanparametro>();
        p->setCvDbsezione(QStringLiteral("stampa"));
        p->setCvDbnome_parametro(QString::fromLatin1(nome));
        p->setCvDbvalore(QString::fromLatin1(valore));
        s().listDbBeanParametro.push_back(std::move(p));
    };
    parametro("formato_etichetta_predefinito", "A4_1x3");
    parametro("formato_manifest_predefinito", "per_collo");
    parametro("path_manifest_predefinito", "[documenti]\\Corvane\\manifest");
    parametro("path_ldv_predefinito", "[documenti]\\Corvane\\ldv");
    // Fields that are already set must keep their values. The "[documenti]" placeholder with
    // backslashes becomes docs.path() + "/Corvane/manifest". urlStampanteZpl stays empty because
    // no default row names it.
    s().formatoStampaEtichetta = QStringLiteral("ZPL_10x15");
    s().pathLdv = QStringLiteral("/scelta/mia");
    manager.ConfiguraParametriPredefiniti();
    EXPECT_EQ(s().formatoStampaEtichetta, QStringLiteral("ZPL_10x15"));
    EXPECT_EQ(s().formatoStampaManifest, QStringLiteral("per_collo"));
    EXPECT_EQ(s().pathManifest, docs.path() + QStringLiteral("/Corvane/manifest"));
    EXPECT_EQ(s().pathLdv, QStringLiteral("/scelta/mia"));
    EXPECT_TRUE(s().urlStampanteZpl.isEmpty());
}

TEST_F(ManagerParametriTest, nothingToStoreOnTheServerIsASuccessWithoutCall)
{
    // Any Post to an empty address would fail, so success together with no "Post " in the log
    // shows no call was made.
    s().CvUrl.clear(); // a call would fail
    EXPECT_TRUE(manager.UpdateParametriSuServer().isOk);
    EXPECT_FALSE(log.text().contains(QStringLiteral("Post ")));
}

} // namespace

// The label check is on unless the settings file turns it off with "0".
TEST_F(ManagerParametriTest, labelCheckIsOnUnlessTurnedOff)
{
    const struct {
        const char* stampa;
        bool attesa;
    } casi[] = {{"", true},
                {"verifica_etichette=1\n", true},
                {"verifica_etichette=\n", true},
                {"verifica_etichette=0\n", false},
                {"verifica_etichette= 0 \n", false}};
    for (const auto& caso : casi) {
        // Each field starts opposite to the expected value, so a passing check shows the load
        // actually set it.
        s().verificaEtichette = !caso.attesa;
        docs.writeIni(QStringLiteral("[Stampa]\nformato_etichetta=A4_4\n") + QString::fromLatin1(caso.stampa));
        ASSERT_TRUE(manager.LoadParametriDaIniFile().isOk);
        EXPECT_EQ(s().verificaEtichette, caso.attesa) << caso.stampa;
    }
}

// The A4 sheet a failing thermal printer falls back to: A4_1x3 only when the
// settings say so; the key is read, never written, and survives a save.
TEST_F(ManagerParametriTest, theA4FallbackFormatIsReadAndKept)
{
    const struct {
        const char* stampa;
        TFormatoStampaEtichetta attesa;
    } casi[] = {{"", TFormatoStampaEtichetta::A4_4},
                {"formato_a4_riserva=A4_4\n", TFormatoStampaEtichetta::A4_4},
                {"formato_a4_riserva=A4_1x3\n", TFormatoStampaEtichetta::A4_1x3},
                {"formato_a4_riserva= A4_1x3 \n", TFormatoStampaEtichetta::A4_1x3},
                {"formato_a4_riserva=ZPL_10x15\n", TFormatoStampaEtichetta::A4_4},
                {"formato_a4_riserva=a4_1x3\n", TFormatoStampaEtichetta::A4_4}};
    for (const auto& caso : casi) {
        docs.writeIni(QStringLiteral("[Stampa]\nformato_etichetta=ZPL_10x15\n") + QString::fromLatin1(caso.stampa));
        ASSERT_TRUE(manager.LoadParametriDaIniFile().isOk);
        EXPECT_EQ(s().getFormatoA4Riserva(), caso.attesa) << caso.stampa;
    }
    // After a load and a save, the key's line is still in the file. After clearing the field and
    // saving again, it is still there.
    docs.writeIni(QStringLiteral("[Stampa]\r\nformato_etichetta=ZPL_10x15\r\nformato_a4_riserva=A4_1x3\r\n"));
    ASSERT_TRUE(manager.LoadParametriDaIniFile().isOk);
    ASSERT_TRUE(manager.UpdateParametriSuIniFile().isOk);
    EXPECT_TRUE(docs.readIni().contains(QStringLiteral("\r\nformato_a4_riserva=A4_1x3\r\n")))
        << docs.readIni().toStdString();
    s().formatoA4Riserva.clear();
    ASSERT_TRUE(manager.UpdateParametriSuIniFile().isOk);
    EXPECT_TRUE(docs.readIni().contains(QStringLiteral("\r\nformato_a4_riserva=A4_1x3\r\n"))) << "never written";
}

// The first free slot of the A4 sheet: a value that is not a slot number is
// a new sheet, and storing it changes that one line only.
TEST_F(ManagerParametriTest, nextFreeSlotReadsAsANumberAndIsWrittenAlone)
{
    // With no settings file the slot reads as 0.
    EXPECT_EQ(leggiProssimoSlotLibero(), 0) << "no settings file yet";
    const struct {
        const char* valore;
        int letto;
    } casi[] = {{"", 0}, {"2", 2}, {" 3 ", 3}, {"-1", 0}, {"due", 0}, {"1;usato", 1}};
    for (const auto& c : casi) {
        docs.writeIni(QStringLiteral("[Stampa]\nformato_etichetta=A4_4\nprossimo_slot_libero=%1\n")
                          .arg(QString::fromUtf8(c.valore)));
        EXPECT_EQ(leggiProssimoSlotLibero(), c.letto) << c.valore;
    }

    // The hand-written file has a comment line and LF line ends, so a save must keep both the
    // comment and the line order.
    const QString prima =
        QStringLiteral("; scritto a mano\n[Login]\nusername=demo\n[Stampa]\nformato_etichetta=A4_1x3\n"
                       "url_stampante_zpl=cups:Zebra\n[Path]\nldv=/tmp/ldv\n");
    docs.writeIni(prima);
    // The settings file is written with CR LF line ends: the lines are compared.
    auto righe = [this] { return docs.readIni().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    // Storing 2 inserts a single line after url_stampante_zpl, the last entry of [Stampa], and
    // leaves every other line equal.
    ASSERT_TRUE(salvaProssimoSlotLibero(2).isOk);
    EXPECT_EQ(
        righe(),
        QString(prima).replace(QStringLiteral("cups:Zebra\n"), QStringLiteral("cups:Zebra\nprossimo_slot_libero=2\n")));
    // A slot of 0 is written as a value instead of removing the key.
    ASSERT_TRUE(salvaProssimoSlotLibero(0).isOk);
    EXPECT_EQ(leggiProssimoSlotLibero(), 0);
    EXPECT_TRUE(righe().contains(QStringLiteral("prossimo_slot_libero=0\n")));
}
