// The client's side of an update: the window that offers a newer version and
// the start-up check as the login window runs it.
#include "startup/formaggiornamentoversione.h"

#include "foundation/cvllogger.h"
#include "startup/loginform.h"
#include "support/aggiornamenti.h"
#include "support/finestre.h"
#include "support/hostileserver.h"
#include "ui/hooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace {

// Builds release info for version 1.33. The update is mandatory only when the text is "s" in
// either case, so "si" and "N" both make it optional, as the window rows expect.
TReleaseVersionInfo versione(const QString& obbligatorio)
{
    TReleaseVersionInfo info;
    info.latestMajorVersion = 1;
    info.latestMinorVersion = 33;
    info.latestVersion = QStringLiteral("1.33");
    // The download address contains a blank, and `answers` checks that it reaches the updater as a
    // single argument.
    info.downloadUrl = QStringLiteral("https://update.corvane.it/update/files/Corvane Client");
    info.aggiornamentoObbligatorio = obbligatorio.toLower() == QLatin1String("s");
    info.releaseNotes = QStringLiteral("Novità della versione 1.33:\n- etichette ZPL 10x15 più nitide\n- città lunghe "
                                       "come San Giovanni in Fiore non vengono più troncate");
    info.sha256 = QString(64, QLatin1Char('a'));
    return info;
}

} // namespace

// Qt Test case for the update window and the start-up version check. `init` gives each test its
// own documents environment whose server points at port 1 on the loopback address. `cleanup`
// clears the UI hooks and then removes that environment.
class AggiornamentoTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_documenti = std::make_unique<AmbienteDocumenti>(QStringLiteral("https://127.0.0.1:1")); }
    void cleanup()
    {
        // Resets the global UI hooks so that hooks installed by one test do not reach the next
        // one.
        uiHooks() = UiHooks{};
        m_documenti.reset();
    }

    // Only "S" and "s" hide the Annulla button: any other text, "si" included, leaves the user a
    // way to decline.
    void window_data()
    {
        QTest::addColumn<QString>("obbligatorio");
        QTest::addColumn<bool>("annullaVisibile");
        QTest::newRow("S") << "S" << false;
        QTest::newRow("s") << "s" << false;
        QTest::newRow("si") << "si" << true;
        QTest::newRow("N") << "N" << true;
    }

    void window()
    {
        QFETCH(QString, obbligatorio);
        QFETCH(bool, annullaVisibile);
        TFormAggiornamentoVersione form(versione(obbligatorio));
        QCOMPARE(form.windowTitle(), QStringLiteral("Aggiornamento Corvane Client 1.32"));
        QCOMPARE(form.size(), QSize(640, 480));
        QCOMPARE(form.LabelVersione->text(), QStringLiteral("Nuova versione disponibile: 1.33"));
        QCOMPARE(form.LabelVersione->font().pointSize(), 16);
        QCOMPARE(form.MemoReleaseNotes->toPlainText(), versione(obbligatorio).releaseNotes);
        QCOMPARE(form.BtnAggiorna->text(), QStringLiteral("Aggiorna"));
        QCOMPARE(form.BtnAnnulla->text(), QStringLiteral("Annulla"));
        // The visibility check comes after `show()`, because a widget that was never shown always
        // reports `isVisible()` as false.
        form.show();
        QCOMPARE(form.BtnAnnulla->isVisible(), annullaVisibile);
    }

    // Each way out of the window, and whether the client must then end.
    void answers_data()
    {
        // Columns: the mandatory flag, the user's action, whether the updater was started, and
        // whether the client must then end. Escape on a mandatory update ends the client, while a
        // failed updater start does not.
        QTest::addColumn<QString>("obbligatorio");
        QTest::addColumn<QString>("azione");
        QTest::addColumn<bool>("updaterAvviato");
        QTest::addColumn<bool>("termina");
        QTest::newRow("aggiorna") << "N" << "aggiorna" << true << true;
        QTest::newRow("annulla") << "N" << "annulla" << false << false;
        QTest::newRow("chiusura facoltativo") << "N" << "escape" << false << false;
        QTest::newRow("chiusura obbligatorio") << "S" << "escape" << false << true;
        QTest::newRow("aggiorna obbligatorio") << "S" << "aggiorna" << true << true;
        QTest::newRow("updater mancante") << "S" << "aggiorna-fallito" << false << false;
    }

    void answers()
    {
        QFETCH(QString, obbligatorio);
        QFETCH(QString, azione);
        QFETCH(bool, updaterAvviato);
        QFETCH(bool, termina);
        InterazioneRegistrata interazione;
        // The log folder is created before `LogStart` so that the log file can be written, because
        // the test then searches it for the shutdown line.
        QDir().mkpath(QFileInfo(m_documenti->logPath()).absolutePath());
        CvlLogger::LogStart(QString(), m_documenti->logPath(), QString());
        TFormAggiornamentoVersione form(versione(obbligatorio));
        QStringList argomenti;
        // Replaces the updater start and records its three arguments. The "aggiorna-fallito" row
        // instead runs the real start from a folder that holds no updater, and must end with one
        // "Errore: " message to the user.
        form.runVersionUpdater = [&](const TReleaseVersionInfo& info) {
            TMxEsito esito;
            if (azione == QLatin1String("aggiorna-fallito")) {
                // The real start, from a folder that holds no updater.
                return AggiornamentoVersione::RunVersionUpdater(info, m_documenti->path());
            }
            argomenti = {info.downloadUrl, info.latestVersion, info.sha256};
            esito.isOk = true;
            return esito;
        };
        // A zero-delay single shot runs only once `exec()` has started the dialog's event loop, so
        // the click or Escape reaches an open dialog.
        QTimer::singleShot(0, &form, [&] {
            if (azione.startsWith(QLatin1String("aggiorna")))
                QTest::mouseClick(form.BtnAggiorna, Qt::LeftButton);
            else if (azione == QLatin1String("annulla"))
                QTest::mouseClick(form.BtnAnnulla, Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
        });
        form.exec();
        QCOMPARE(form.isAggiornamentoVersioneLanciato, updaterAvviato);
        // The client must end either because the updater was started or because the form flagged
        // the program to terminate.
        QCOMPARE(form.isAggiornamentoVersioneLanciato || form.isProgrammaDaTerminare, termina);
        if (updaterAvviato) {
            // The address with its blank stays one argument.
            QCOMPARE(argomenti.size(), 3);
            QCOMPARE(argomenti.front(), versione(obbligatorio).downloadUrl);
            QVERIFY(m_documenti->log().contains(QStringLiteral("Termina l'applicazione per permettere l'aggiornamento")));
        }
        if (azione == QLatin1String("aggiorna-fallito")) {
            QCOMPARE(interazione.messaggi.size(), 1);
            QVERIFY2(interazione.messaggi[0].startsWith(QStringLiteral("Errore: ")), qPrintable(interazione.messaggi[0]));
        }
    }

    // With the update server down, the login window opens after one log line,
    // within the connect time-out.
    void serverDownStartsNormally()
    {
        InterazioneRegistrata interazione;
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=https://127.0.0.1:1\nupdate=https://127.0.0.1:%1\n"
                                              "update_timeout=2000\n[Versione]\ndocuments=5\n")
                                   .arg(aggiornamenti::portaChiusa()));
        InstallaAggiornamenti();
        TLoginForm login;
        QElapsedTimer tempo;
        tempo.start();
        // An empty argument list asks for no template update, so the log must not mention
        // documents that were not updated.
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        QVERIFY(tempo.elapsed() < 2000);
        const QString log = m_documenti->log();
        QCOMPARE(log.count(QStringLiteral("Errore richiesta ultima versione : ")), 1);
        QVERIFY(log.contains(QStringLiteral("Invio richiesta ultima versione:")));
        QVERIFY(!log.contains(QStringLiteral("File documents non aggiornati")));
        QVERIFY(interazione.messaggi.isEmpty());
    }

    // An update server that accepts and never answers: with the default
    // limits the login window opens within a few seconds, after one log line.
    void silentUpdateServerStartsWithinSeconds()
    {
        // The silent server speaks TLS with a freshly made certificate, and the ini's `ca_file`
        // trusts that certificate. The connection can then get past the handshake, so the call is
        // ended by the no-data limit and not by a certificate error.
        aggiornamenti::CertificatoTls certificato;
        if (!certificato.ok)
            QSKIP("openssl non disponibile per creare il certificato");
        HostileServer server(HostileServer::Modo::Silenzio, std::chrono::seconds(1), {}, certificato.cert,
                             certificato.key);
        InterazioneRegistrata interazione;
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=https://127.0.0.1:1\nupdate=%1\nca_file=%2\n"
                                              "[Versione]\ndocuments=5\n")
                                   .arg(QString::fromStdString(server.baseUrl()), certificato.cert));
        InstallaAggiornamenti();
        TLoginForm login;
        QElapsedTimer tempo;
        tempo.start();
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        // The 8000 ms bound is what the default limits must meet against a server that accepts and
        // never answers.
        QVERIFY2(tempo.elapsed() < 8000, qPrintable(QString::number(tempo.elapsed())));
        const QString log = m_documenti->log();
        QCOMPARE(log.count(QStringLiteral("Errore richiesta ultima versione : il server ha smesso di inviare dati")), 1);
        QVERIFY(interazione.messaggi.isEmpty());
    }

    // After a failed template update the client does not restart again at once.
    void failedTemplateUpdateDoesNotLoop()
    {
        InterazioneRegistrata interazione;
        // The argument "5" against documents=4 in the ini starts a template update, which fails
        // because the server is unreachable. The log must report that it will retry at the next
        // start, and must show no restart.
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=https://127.0.0.1:1\n[Versione]\ndocuments=4\n"));
        InstallaAggiornamenti();
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({QStringLiteral("5")}));
        const QString log = m_documenti->log();
        QVERIFY(log.contains(QStringLiteral("Aggiornamento documenti fallito")));
        QVERIFY(log.contains(QStringLiteral("File documents non aggiornati: nuovo tentativo al prossimo avvio")));
        QVERIFY(!log.contains(QStringLiteral("Riavvio Corvane")));
    }

private:
    // Created fresh in `init` and reset in `cleanup`, so each test has its own documents folder,
    // ini and log.
    std::unique_ptr<AmbienteDocumenti> m_documenti;
};

QTEST_MAIN(AggiornamentoTest)
#include "aggiornamento_test.moc"
