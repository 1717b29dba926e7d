// TFtp against vsftpd on loopback: folders, listings, transfers with their
// size check, renames, and the sandbox of test mode.

#include "import/ftp.h"
#include "session/ftpmode.h"
#include "support/ftpserver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own server process with a dati folder holding an empty archive folder, a
// short CSV with a non-ASCII letter and a CRLF ending, and a 70000-byte text file. The client is
// configured for that server but left unconnected.
class FtpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty reason from available() means no local server can be started, and the test
        // is skipped with that reason.
        if (const std::string perche = FtpServerProcess::available(); !perche.empty())
            GTEST_SKIP() << perche;
        server = std::make_unique<FtpServerProcess>();
        server->cartella("dati/archive");
        server->scriviFile("dati/uno.csv", "1;Città\r\n");
        server->scriviFile("dati/due.txt", std::string(70000, 'x'));
        ftp.setHostFtp(QStringLiteral("127.0.0.1"));
        ftp.setPort(server->port());
        ftp.setUsername(QString::fromLatin1(FtpServerProcess::kUtente));
        ftp.setPassword(QString::fromLatin1(FtpServerProcess::kPassword));
    }
    // ftpMode() is shared by every TFtp, so a test that switches on test mode must not leave it on
    // for the next one.
    void TearDown() override { ftpMode() = FtpMode{}; }

    std::unique_ptr<FtpServerProcess> server;
    TFtp ftp;
    QTemporaryDir locale;
};

} // namespace

// While unconnected, each call answers with false, zero or empty instead of throwing. An empty or
// "." folder counts as no change and succeeds, and Disconnect reports that there was nothing to
// close.
TEST_F(FtpTest, ClosedConnectionDoesNothing)
{
    EXPECT_FALSE(ftp.Connected());
    EXPECT_FALSE(ftp.ChangeDir(QStringLiteral("dati")));
    EXPECT_TRUE(ftp.ChangeDir(QString()));
    EXPECT_TRUE(ftp.ChangeDir(QStringLiteral(".")));
    EXPECT_FALSE(ftp.ListDir(QStringLiteral("*.*"), false));
    EXPECT_FALSE(ftp.GetFile(QStringLiteral("uno.csv"), locale.filePath(QStringLiteral("x")), true, false));
    EXPECT_EQ(ftp.FileSize(QStringLiteral("uno.csv")), 0);
    EXPECT_TRUE(ftp.CurrentDir().isEmpty());
    EXPECT_FALSE(ftp.Disconnect());
}

TEST_F(FtpTest, FoldersListingsAndTransfers)
{
    ASSERT_TRUE(ftp.Connect());
    EXPECT_FALSE(ftp.Connect()) << "already connected";
    EXPECT_TRUE(ftp.ChangeDir(QStringLiteral("/dati")));
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("/dati"));
    // A failed change of folder throws TFtpError and leaves the current folder as it was.
    EXPECT_THROW(ftp.ChangeDir(QStringLiteral("manca")), TFtpError);
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("/dati"));

    ASSERT_TRUE(ftp.ListDir(QStringLiteral("*.*"), false));
    QStringList nomi = ftp.ListDirResult();
    nomi.sort();
    EXPECT_EQ(nomi, (QStringList{QStringLiteral("due.txt"), QStringLiteral("uno.csv")})) << "folders are not files";
    // The pattern matches regardless of letter case: *.CSV finds uno.csv.
    ftp.ListDir(QStringLiteral("*.CSV"), false);
    EXPECT_EQ(ftp.ListDirResult(), QStringList{QStringLiteral("uno.csv")});
    // With the second argument true, the listing also holds the archive folder, giving three
    // entries instead of two.
    ftp.ListDir(QStringLiteral("*"), true);
    EXPECT_EQ(ftp.ListDirResult().size(), 3) << ftp.ListDirResult().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(ftp.FileSize(QStringLiteral("due.txt")), 70000);
    EXPECT_TRUE(ftp.FileDate(QStringLiteral("due.txt")).isValid());
    const QString dest = locale.filePath(QStringLiteral("due.txt"));
    qint64 ultimo = 0;
    // The callback gets the bytes moved so far, so after the download its last value is the whole
    // size.
    ftp.progresso = [&](qint64 fatti, qint64) { ultimo = fatti; };
    ASSERT_TRUE(ftp.GetFile(QStringLiteral("due.txt"), dest, true, false));
    EXPECT_EQ(QFileInfo(dest).size(), 70000);
    EXPECT_EQ(ultimo, 70000);
    // Without overwrite, an existing destination makes the call throw. A missing remote file also
    // throws, and no local file is left behind.
    EXPECT_THROW(ftp.GetFile(QStringLiteral("due.txt"), dest, false, false), TFtpError) << "no overwrite asked";
    EXPECT_THROW(ftp.GetFile(QStringLiteral("manca.csv"), locale.filePath(QStringLiteral("manca.csv")), true, false), TFtpError);
    EXPECT_FALSE(QFileInfo::exists(locale.filePath(QStringLiteral("manca.csv"))));
    // A folder that cannot take the file: nothing is left behind.
    EXPECT_THROW(ftp.GetFile(QStringLiteral("uno.csv"), locale.filePath(QStringLiteral("no/uno.csv")), true, false), TFtpError);

    EXPECT_TRUE(ftp.FileExists(QStringLiteral("uno.csv")));
    EXPECT_FALSE(ftp.FileExists(QStringLiteral("archive/uno.csv")));
    // The new name may point into a subfolder, which moves the file; renaming the now missing
    // source throws.
    EXPECT_TRUE(ftp.RenameFile(QStringLiteral("uno.csv"), QStringLiteral("archive/20261211-094127_uno.csv")));
    EXPECT_EQ(server->elenco("dati/archive"), std::set<std::string>{"20261211-094127_uno.csv"});
    EXPECT_THROW(ftp.RenameFile(QStringLiteral("uno.csv"), QStringLiteral("archive/x")), TFtpError);

    EXPECT_TRUE(ftp.SendFile(dest, QStringLiteral("caricato.txt"), false));
    // With the third argument true the upload is appended, so the 70000-byte file sent twice
    // measures 140000.
    EXPECT_TRUE(ftp.SendFile(dest, QStringLiteral("caricato.txt"), true));
    EXPECT_EQ(ftp.FileSize(QStringLiteral("caricato.txt")), 140000);
    EXPECT_TRUE(ftp.DeleteFile(QStringLiteral("caricato.txt")));
    EXPECT_FALSE(ftp.FileExists(QStringLiteral("caricato.txt")));

    ftp.MakeMultipleDir(QStringLiteral("/dati/a/b c"));
    EXPECT_EQ(server->elenco("dati/a/b"), std::set<std::string>{"c"});
    EXPECT_TRUE(ftp.DeleteDir(QStringLiteral("/dati/a/b/c")));
    // One level up from /dati is the server root.
    EXPECT_TRUE(ftp.ChangeDirUp());
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("/"));
    EXPECT_TRUE(ftp.Disconnect());
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpTest, TestModeMovesAbsoluteNamesIntoTheSandbox)
{
    // In test mode every name lives under a folder built from the configured host and user joined
    // by an underscore: h.example and u give /h.example_u.
    server->cartella("h.example_u/dati");
    server->scriviFile("h.example_u/dati/sandbox.csv", "s");
    ftp.setHostFtp(QStringLiteral("h.example"));
    ftp.setUsername(QStringLiteral("u"));
    // This host and port are not used in test mode; HostFtp and Port report the test values
    // instead.
    ftp.setPort(2100);
    ftpMode().testMode = true;
    ftpMode().testHost = QStringLiteral("127.0.0.1");
    ftpMode().testPort = server->port();
    ftpMode().testUsername = QString::fromLatin1(FtpServerProcess::kUtente);
    ftpMode().testPassword = QString::fromLatin1(FtpServerProcess::kPassword);
    EXPECT_EQ(ftp.HostFtp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ftp.Port(), server->port());
    EXPECT_EQ(ftp.cartellaSandbox(), QStringLiteral("/h.example_u"));

    ASSERT_TRUE(ftp.Connect());
    // Folder names are reported without the sandbox prefix, so the sandbox's own root reads as
    // empty.
    EXPECT_EQ(ftp.CurrentDir(), QString()) << "the sandbox is the test account's root";
    EXPECT_TRUE(ftp.ChangeDir(QStringLiteral("/dati")));
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("/dati"));
    // An absolute name is moved into the sandbox and a relative one is taken from the current
    // folder, so both reach the same one-byte file.
    EXPECT_EQ(ftp.FileSize(QStringLiteral("/dati/sandbox.csv")), 1);
    EXPECT_EQ(ftp.FileSize(QStringLiteral("sandbox.csv")), 1);
    EXPECT_TRUE(ftp.MakeDir(QStringLiteral("sotto")));
    EXPECT_TRUE(ftp.ChangeDir(QStringLiteral("sotto")));
    EXPECT_EQ(ftp.CurrentDir(), QStringLiteral("/dati/sotto")) << "a relative name stays relative";
    // The new folder exists inside the sandbox on disk, which shows the relative name was not
    // treated as absolute.
    EXPECT_EQ(server->elenco("h.example_u/dati").count("sotto"), 1u);
}
