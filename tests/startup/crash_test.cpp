// A client that crashes: the real CorvaneClient leaves its report in the log
// folder, and the next start tells the operator once where it is.
#include "startup/loginform.h"

#include "support/finestre.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

class CrashTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_documenti = std::make_unique<AmbienteDocumenti>(QStringLiteral("https://127.0.0.1:1")); }
    void cleanup() { m_documenti.reset(); }

    void ilClientLasciaIlRapportoELAvvioSuccessivoLoSegnalaUnaVolta()
    {
        // The client crashes at the first turn of its event loop, its login
        // window open. Two arguments skip the version and template checks.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString senzaGestori = QStringLiteral(":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0");
        for (const char* nome : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            env.insert(QLatin1String(nome), env.value(QLatin1String(nome)) + senzaGestori);
        env.insert(QStringLiteral("CORVANE_CRASH_DI_PROVA"), QStringLiteral("SIGSEGV"));
        QProcess client;
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedChannels);
        client.start(QStringLiteral(CORVANE_BINARY_DIR "/src/startup/CorvaneClient"), {QStringLiteral("0"), QStringLiteral("0")});
        QVERIFY(client.waitForFinished(120000));
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);
        QCOMPARE(client.exitCode(), int(SIGSEGV));

        const QDir logs(m_documenti->path() + QStringLiteral("/Corvane/logs"));
        const QStringList rapporti = logs.entryList({QStringLiteral("cv_client_crash_*.txt")}, QDir::Files);
        QCOMPARE(rapporti.size(), 1);
        const QString rapporto = logs.filePath(rapporti.front());
        const QString testo = AmbienteDocumenti::leggi(rapporto);
        QVERIFY2(testo.contains(QStringLiteral("Segnale: SIGSEGV (11, ")), qPrintable(testo));
        QVERIFY2(testo.contains(QRegularExpression(QStringLiteral("CorvaneClient\\(main\\+0x[0-9a-f]+\\)"))), qPrintable(testo));
        const QString ultime = testo.mid(testo.indexOf(QStringLiteral("Ultime righe del log:")));
        QVERIFY2(ultime.contains(QStringLiteral(" START\n")), qPrintable(testo));
        QVERIFY2(ultime.contains(QStringLiteral(" Parametri eseguibile in input: (2)\n")), qPrintable(testo));

        // The next start: the message before the login window shows, and in the log.
        const QString atteso = QStringLiteral("La sessione precedente si è chiusa in modo imprevisto. Il rapporto è in ")
            + rapporto + QLatin1Char('.');
        InterazioneRegistrata interazione;
        {
            TLoginForm login;
            QVERIFY(login.InizializzaSessioneNonAutenticata({QStringLiteral("0"), QStringLiteral("0")}));
            QCOMPARE(interazione.messaggi, QStringList{atteso});
        }
        QVERIFY(m_documenti->log().contains(atteso));
        // Once: neither the next start nor a return to the login repeats it.
        {
            TLoginForm login;
            QVERIFY(login.InizializzaSessioneNonAutenticata({QStringLiteral("0"), QStringLiteral("0")}));
            QVERIFY(login.InizializzaSessioneNonAutenticata({QStringLiteral("0"), QStringLiteral("0")}));
        }
        QCOMPARE(interazione.messaggi, QStringList{atteso});
        QCOMPARE(m_documenti->log().count(atteso), 1);
    }

    void senzaCrashNessunAvviso()
    {
        InterazioneRegistrata interazione;
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({QStringLiteral("0"), QStringLiteral("0")}));
        QVERIFY(interazione.messaggi.isEmpty());
    }

private:
    std::unique_ptr<AmbienteDocumenti> m_documenti;
};

QTEST_MAIN(CrashTest)
#include "crash_test.moc"
