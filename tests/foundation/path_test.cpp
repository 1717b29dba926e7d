#include "foundation/cvlcostanti.h"
#include "foundation/cvlpath.h"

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
        qputenv("CORVANE_DOCUMENTS_DIR", m_docs.path().toUtf8());
    }
    void TearDown() override
    {
        QDir::setCurrent(m_oldCwd);
        qunsetenv("CORVANE_DOCUMENTS_DIR");
    }
    QTemporaryDir m_docs;
    QTemporaryDir m_work;
    QString m_oldCwd;
};

} // namespace

TEST_F(CvlPathTest, PlaceholdersResolveWithoutRegardToCase)
{
    const QString docs = m_docs.path();
    ASSERT_TRUE(QDir().mkpath(m_work.filePath("app/bin")));
    QDir::setCurrent(m_work.filePath("app/bin"));
    const QString root = QDir::currentPath().chopped(4);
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
    ASSERT_TRUE(QDir().mkpath(m_work.filePath("bin/app/BIN")));
    ASSERT_TRUE(QDir().mkpath(m_work.filePath("binaries")));
    QDir::setCurrent(m_work.filePath("bin/app/BIN"));
    EXPECT_EQ(CvlPath::GetPathRoot(), QDir(m_work.path()).canonicalPath() + "/bin/app");
    QDir::setCurrent(m_work.filePath("binaries"));
    EXPECT_EQ(CvlPath::GetPathRoot(), QDir(m_work.path()).canonicalPath() + "/binaries");
}

TEST_F(CvlPathTest, CreaCartellaSeNonEsiste)
{
    CvlPath::CreaCartellaSeNonEsiste(QStringLiteral("[documenti]\\Corvane\\logs"));
    EXPECT_TRUE(QDir(m_docs.filePath("Corvane/logs")).exists());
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
    ASSERT_TRUE(QDir().mkpath(folder + "dir.csv"));
    QStringList found = CvlPath::ElencaFileCartella(folder, QStringLiteral("*.csv"));
    found.sort();
    EXPECT_EQ(found, (QStringList{"a.csv", "b.CSV"}));
    EXPECT_TRUE(CvlPath::ElencaFileCartella(folder + "manca/", QStringLiteral("*.csv")).isEmpty());
    EXPECT_TRUE(CvlPath::ElencaFileCartella(folder, QStringLiteral("*.xml")).isEmpty());
}

TEST(CvlCostanti, VersionAndEnumerationValues)
{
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
    EXPECT_EQ(CvlCostanti::NomeServizioSupplemento(41), QString());
}
