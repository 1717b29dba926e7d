/*
 * Checks the path helpers, the fixed constants, the safe file-name rule and the weight format
 * against expected values. The fixture points the documents placeholder at a fresh temporary
 * folder through an environment variable. After each test it restores the working folder and
 * clears both variables, so a test that changes them cannot affect the next. Tests that set
 * CORVANE_ROOT_DIR expect GetPathRoot to treat it as the program's folder; without it, the root
 * comes from where the test program itself sits.
 */
#include "foundation/cvlcostanti.h"
#include "foundation/cvlpath.h"
#include "foundation/formato.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CvlPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldCwd = QDir::currentPath();
        // Every documents-placeholder expansion in these tests is expected to land inside m_docs,
        // which QTemporaryDir deletes when the fixture ends.
        qputenv("CORVANE_DOCUMENTS_DIR", m_docs.path().toUtf8());
    }
    void TearDown() override
    {
        // Restored because one test moves the working folder to show that the root does not depend
        // on it.
        QDir::setCurrent(m_oldCwd);
        qunsetenv("CORVANE_DOCUMENTS_DIR");
        qunsetenv("CORVANE_ROOT_DIR");
    }
    QTemporaryDir m_docs;
    QTemporaryDir m_work;
    QString m_oldCwd;
};

} // namespace

TEST_F(CvlPathTest, PlaceholdersResolveWithoutRegardToCase)
{
    const QString docs = m_docs.path();
    // The root variable names the bin folder, and the expected root is its parent, app, because a
    // trailing bin folder is dropped.
    ASSERT_TRUE(QDir().mkpath(m_work.filePath("app/bin")));
    qputenv("CORVANE_ROOT_DIR", m_work.filePath("app/bin").toUtf8());
    const QString root = m_work.filePath("app");
    // Backslashes become slashes and the placeholder matches in any letter case. Each entry of a
    // semicolon-separated list is expanded on its own, and text without a placeholder comes back
    // unchanged, the empty string included.
    struct Case {
        QString in, out;
    } cases[] = {
        {"[documenti]\\Corvane\\config\\corvane.ini", docs + "/Corvane/config/corvane.ini"},
        {"[DOCUMENTI]\\Corvane", docs + "/Corvane"},
        {"[Root]\\documents\\templates/A4_4/x.txt", root + "/documents/templates/A4_4/x.txt"},
        {"[documenti]/a;[documenti]/b", docs + "/a;" + docs + "/b"},
        {"/etc/hosts", "/etc/hosts"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CvlPath::EsplicitaPathCartelleSpeciali(c.in), c.out) << c.in.toStdString();
}

TEST_F(CvlPathTest, RootDropsOnlyTheTrailingBinFolder)
{
    // Only a last segment that is exactly bin, in any case, is dropped. So bin/app/BIN gives
    // bin/app and keeps the leading bin, binaries stays whole, and a trailing slash is ignored
    // before the check.
    const struct {
        const char* programma;
        const char* root;
    } cases[] = {{"bin/app/BIN", "bin/app"}, {"binaries", "binaries"}, {"opt/corvane/bin/", "opt/corvane"}};
    for (const auto& c : cases) {
        qputenv("CORVANE_ROOT_DIR", m_work.filePath(QLatin1String(c.programma)).toUtf8());
        EXPECT_EQ(CvlPath::GetPathRoot(), m_work.filePath(QLatin1String(c.root))) << c.programma;
    }
    qunsetenv("CORVANE_ROOT_DIR");
}

// The installation folder comes from the program's own location: a program
// started from any working folder finds its templates.
TEST_F(CvlPathTest, RootIsTheProgramsFolderWhateverTheWorkingFolder)
{
    qunsetenv("CORVANE_ROOT_DIR");
    // Taken before the working folder moves, so it can be compared with the result afterwards.
    const QString prima = CvlPath::GetPathRoot();
    ASSERT_TRUE(QDir().mkpath(m_work.filePath("bin")));
    QDir::setCurrent(m_work.filePath("bin"));
    EXPECT_EQ(CvlPath::GetPathRoot(), prima);
    // The expected folder is compared in canonical form; the tests folder is not named bin, so
    // nothing is dropped from it.
    EXPECT_EQ(prima, QDir(QStringLiteral(CORVANE_BINARY_DIR "/tests")).canonicalPath()) << "the test program's folder";
}

TEST_F(CvlPathTest, CreaCartellaSeNonEsiste)
{
    // The placeholder and the backslashes are resolved first, then every missing level of the path
    // is created.
    CvlPath::CreaCartellaSeNonEsiste(QStringLiteral("[documenti]\\Corvane\\logs"));
    EXPECT_TRUE(QDir(m_docs.filePath("Corvane/logs")).exists());
    // A second call on an existing folder and a call with an empty name must neither fail nor
    // remove what is there.
    CvlPath::CreaCartellaSeNonEsiste(QStringLiteral("[documenti]\\Corvane\\logs")); // already there
    CvlPath::CreaCartellaSeNonEsiste(QString());                                    // nothing to do
    EXPECT_TRUE(QDir(m_docs.filePath("Corvane/logs")).exists());
}

TEST_F(CvlPathTest, ElencaFileCartellaListsMatchingFilesOnly)
{
    const QString folder = m_work.path() + "/";
    for (const char* name : {"a.csv", "b.CSV", "c.txt"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name matches the pattern must not show up among the results.
    ASSERT_TRUE(QDir().mkpath(folder + "dir.csv"));
    QStringList found = CvlPath::ElencaFileCartella(folder, QStringLiteral("*.csv"));
    found.sort();
    // b.CSV matches *.csv, so the pattern ignores letter case. The results are bare names, sorted
    // first because their order is not fixed.
    EXPECT_EQ(found, (QStringList{"a.csv", "b.CSV"}));
    // A missing folder and a pattern that matches nothing both give an empty list, not an error.
    EXPECT_TRUE(CvlPath::ElencaFileCartella(folder + "manca/", QStringLiteral("*.csv")).isEmpty());
    EXPECT_TRUE(CvlPath::ElencaFileCartella(folder, QStringLiteral("*.xml")).isEmpty());
}

TEST(CvlCostanti, VersionAndEnumerationValues)
{
    // Pins the version text and the numeric values of several enumerators, so renumbering any of
    // them fails here.
    EXPECT_EQ(CvlCostanti::GetVersioneClient(), QStringLiteral("1.32"));
    EXPECT_EQ(int(TCodifica::Binary_Zlib_Base64), 3);
    EXPECT_EQ(int(TIdTrackingStatoSpedizione::InTransito), 3);
    EXPECT_EQ(int(TIdConnettore::PrestaShop), 10);
    EXPECT_EQ(int(TTipoContrassegno::Tutti), 6);
    EXPECT_EQ(int(TClientParams::AggiornamentoDocumentiFallito), 5);
    EXPECT_EQ(int(TIdServizioSupplemento::CONSPROG), 31);
    EXPECT_EQ(int(TIdServizioSupplemento::SUPARR), 40);
    EXPECT_EQ(CvlCostanti::NomeServizioSupplemento(1), QStringLiteral("PRTEL"));
    EXPECT_EQ(CvlCostanti::NomeServizioSupplemento(32), QStringLiteral("GIORNSTAB"));
    // 41 lies past the last known number (SUPARR is 40) and gives an empty string.
    EXPECT_EQ(CvlCostanti::NomeServizioSupplemento(41), QString());
}

TEST(NomeFileSicuro, OneRuleForEveryNameMadeFromServerData)
{
    // Each character outside the allowed set becomes one underscore, and only a dot in first place
    // is replaced. So ../../etc/passwd keeps its inner dots but loses its slashes and its leading
    // dot. The accented letter becomes a single underscore, and longer names are cut to
    // kLunghezzaNomeSicuro characters.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"600000000123001", "600000000123001"},
        {"../../etc/passwd", "_._.._etc_passwd"},
        {"LDV 12/34\\56:7*", "LDV_12_34_56_7_"},
        {".nascosto", "_nascosto"},
        {"Città", "Citt_"},
        {"", ""},
        {QString(300, u'9'), QString(CvlPath::kLunghezzaNomeSicuro, u'9')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CvlPath::NomeFileSicuro(c.in), c.out) << c.in.toStdString();
}

TEST(FormatoPeso, AtMostTwoDecimalsRoundedWithADecimalComma)
{
    // Weights are rounded to two decimals, with trailing zeros dropped and no thousands grouping:
    // 1/3 gives 0,33, 2.5 gives 2,5, 2 gives 2 and 100000/3 gives 33333,33. 0.005 is expected to
    // round up to 0,01 and 0.004 down to 0.
    const struct {
        double peso;
        const char* testo;
    } cases[] = {{1.0 / 3, "0,33"}, {7.0 / 6, "1,17"}, {2, "2"}, {2.5, "2,5"}, {0.005, "0,01"}, {0.004, "0"},
                 {100000.0 / 3, "33333,33"}, {1000, "1000"}};
    for (const auto& c : cases)
        EXPECT_EQ(CvlFormato::peso(c.peso), QLatin1String(c.testo)) << c.peso;
}
