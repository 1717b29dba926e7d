// The `corvane` commands that talk to the server, run as a program against
// the development server.

#include "protocol/beanautenticazione.h"
#include "support/ambiente.h"
#include "support/cli.h"
#include "support/devserversuite.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

namespace {

using Esecuzione = EsecuzioneCli;

// Runs the built corvane program against the development server shared through DevServerSuite. A
// fresh temporary documents folder is used per test, so the settings that login writes stay inside
// that test.
class CorvaneCliTest : public DevServerSuite {
protected:
    // s_server belongs to the suite. Its base URL is what --server receives, and the stored
    // settings must repeat it.
    static QString baseUrl() { return QString::fromStdString(s_server->baseUrl()); }

    // The password is handed to CorvaneCli rather than placed among the arguments.
    Esecuzione corvane(const QStringList& args, const QString& password = {})
    {
        CorvaneCli cli;
        return cli.documenti(docs.path()).password(password).esegui(args);
    }

    TempDocuments docs;
};

// Login must write the server and the MD5 digest of the password to the settings, never the
// password itself. The later orders and params runs pass no --server, --user or --customer, so
// they must take all of these from those settings.
TEST_F(CorvaneCliTest, loginStoresTheAccountAndLaterCommandsUseIt)
{
    const Esecuzione login = corvane({QStringLiteral("login"), QStringLiteral("--server"), baseUrl(), QStringLiteral("--user"),
                               QStringLiteral("demo"), QStringLiteral("--customer"), QStringLiteral("ORVALIS")},
                              QStringLiteral("demo2026"));
    ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    EXPECT_TRUE(login.out.contains(QStringLiteral("ORVALIS - Orvalis"))) << login.out.toStdString();
    const QString ini = docs.readIni();
    EXPECT_TRUE(ini.contains(QStringLiteral("server=") + baseUrl()));
    EXPECT_TRUE(ini.contains(QStringLiteral("password=") + md5Hex(QStringLiteral("demo2026"))));
    EXPECT_FALSE(ini.contains(QStringLiteral("demo2026")));

    const struct {
        const char* stato;
        int atteso;
    } cases[] = {{"2", 2}, {"4", 4}, {"5", 5}};
    // Each state filter must return at least one row, and only rows of that state.
    for (const auto& c : cases) {
        const Esecuzione orders = corvane({QStringLiteral("orders"), QStringLiteral("list"), QStringLiteral("--state"),
                                    QString::fromLatin1(c.stato), QStringLiteral("--json")});
        ASSERT_EQ(orders.codice, 0) << orders.err.toStdString();
        const QJsonArray righe = QJsonDocument::fromJson(orders.out.toUtf8()).array();
        EXPECT_FALSE(righe.isEmpty()) << c.stato;
        for (const auto& r : righe) {
            EXPECT_EQ(r.toObject()[QStringLiteral("id_spedizione_stato")].toInt(), c.atteso);
            EXPECT_EQ(r.toObject()[QStringLiteral("id_cliente")].toInt(), 1) << "the stored customer";
        }
    }

    // params --json nests the print settings under stampa and the server parameters under
    // parametri.
    const Esecuzione params = corvane({QStringLiteral("params"), QStringLiteral("--json")});
    ASSERT_EQ(params.codice, 0) << params.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(params.out.toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("stampa")].toObject()[QStringLiteral("formato_etichetta")].toString(), QStringLiteral("A4_4"));
    EXPECT_FALSE(o[QStringLiteral("parametri")].toArray().isEmpty());
}

// Each failure must exit 1, print exactly its one message on standard error once trimmed, and
// leave standard output empty. The last case has no --server and there was no login, so there is
// no settings file to read.
TEST_F(CorvaneCliTest, failuresPrintTheItalianErrorAndExitOne)
{
    const struct {
        const char* caso;
        QStringList args;
        QString password;
        const char* errore;
    } cases[] = {
        {"password sbagliata",
         {QStringLiteral("orders"), QStringLiteral("list"), QStringLiteral("--server"), baseUrl(), QStringLiteral("--user"),
          QStringLiteral("demo")},
         QStringLiteral("sbagliata"), "Username o password non validi"},
        {"server spento",
         {QStringLiteral("params"), QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:1"), QStringLiteral("--user"),
          QStringLiteral("demo")},
         QStringLiteral("demo2026"), "Si è verificato un errore di connessione."},
        {"nessun server", {QStringLiteral("orders"), QStringLiteral("list")}, QString(), "INI file non trovato"},
    };
    for (const auto& c : cases) {
        const Esecuzione r = corvane(c.args, c.password);
        EXPECT_EQ(r.codice, 1) << c.caso;
        EXPECT_EQ(r.err.trimmed(), QString::fromUtf8(c.errore)) << c.caso;
        EXPECT_TRUE(r.out.isEmpty()) << c.caso;
    }
}

// A password on the command line is visible to every user through ps: it
// still works, with a warning; a script passes it on standard input instead.
TEST_F(CorvaneCliTest, PasswordFromStandardInputAndAWarningForTheCommandLine)
{
    const QStringList base = {QStringLiteral("params"), QStringLiteral("--server"), baseUrl(), QStringLiteral("--user"),
                              QStringLiteral("demo"), QStringLiteral("--customer"), QStringLiteral("ORVALIS")};
    const QString avviso = QStringLiteral("Avviso: la password passata con --password è visibile");
    const struct {
        const char* caso;
        QStringList opzioni;
        QByteArray ingresso;
        int codice;
        const char* err; // empty: nothing on stderr
    } cases[] = {
        {"da stdin", {QStringLiteral("--password-stdin")}, "demo2026\n", 0, ""},
        {"da stdin, CR LF", {QStringLiteral("--password-stdin")}, "demo2026\r\nresto", 0, ""},
        {"da stdin, sbagliata", {QStringLiteral("--password-stdin")}, "demo2027\n", 1, "Username o password non validi"},
        {"stdin vuoto", {QStringLiteral("--password-stdin")}, "", 2, "nessuna password sullo standard input"},
        {"entrambe", {QStringLiteral("--password-stdin"), QStringLiteral("--password"), QStringLiteral("demo2026")},
         "demo2026\n", 2, "non con entrambe"},
        {"riga di comando", {QStringLiteral("--password"), QStringLiteral("demo2026")}, "", 0,
         "Avviso: la password passata con --password è visibile a ogni utente del computer (ps)"},
    };
    for (const auto& c : cases) {
        CorvaneCli cli;
        const Esecuzione r = cli.documenti(docs.path()).password(QString()).esegui(base + c.opzioni, c.ingresso);
        EXPECT_EQ(r.codice, c.codice) << c.caso << ": " << r.err.toStdString();
        if (*c.err == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << c.caso << ": " << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << c.caso << ": " << r.err.toStdString();
        }
        // The warning must appear only when --password is among the options and the run did not
        // stop with the usage code 2. The case with both options therefore expects no warning.
        EXPECT_EQ(r.err.contains(avviso), c.opzioni.contains(QStringLiteral("--password")) && c.codice != 2) << c.caso;
    }
}

// corvane holds the password and its digest: it writes no core file.
TEST_F(CorvaneCliTest, NoCoreFileWhileThePasswordIsHeld)
{
    // The program is started directly rather than through esegui, so it can be inspected while it
    // blocks reading the password from standard input. Its environment is the one CorvaneCli
    // builds.
    CorvaneCli cli;
    QProcess p;
    p.setProcessEnvironment(cli.documenti(docs.path()).password(QString()).ambiente());
    p.start(CorvaneCli::programmaCompilato(),
            {QStringLiteral("params"), QStringLiteral("--server"), baseUrl(), QStringLiteral("--user"), QStringLiteral("demo"),
             QStringLiteral("--customer"), QStringLiteral("ORVALIS"), QStringLiteral("--password-stdin")});
    ASSERT_TRUE(p.waitForStarted());
    // It waits for the password on its standard input: look at it meanwhile.
    QString limiti;
    // Polls /proc/<pid>/limits every 100 ms, for at most 50 tries, until the core size line is
    // read. That file exists only on Linux and only while the process is alive.
    for (int i = 0; i < 50 && !limiti.contains(QLatin1String("Max core file size")); ++i) {
        QThread::msleep(100);
        QFile f(QStringLiteral("/proc/%1/limits").arg(p.processId()));
        if (f.open(QIODevice::ReadOnly))
            limiti = QString::fromLatin1(f.readAll());
    }
    // The password is written only after the limits have been read. Closing the channel gives the
    // program the end of its input.
    p.write("demo2026\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // value(0) gives an empty string if the line never appeared, which fails the check and prints
    // the whole file. simplified() collapses the column padding, so both the soft and the hard
    // limit must read 0.
    const QString riga = limiti.split(QLatin1Char('\n')).filter(QStringLiteral("Max core file size")).value(0);
    EXPECT_TRUE(riga.simplified().startsWith(QLatin1String("Max core file size 0 0"))) << limiti.toStdString();
}

} // namespace
