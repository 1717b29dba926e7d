// The updater's window: its start, a failed update waiting on "Chiudi",
// Escape acting as the button, a download that stalls, and stopping a
// download from the keyboard or the close box.
#include "updater/mainform.h"

#include "support/ambiente.h"
#include "support/aggiornamenti.h"
#include "support/hostileserver.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace aggiornamenti;

// Each test builds the updater window on an install folder, with temporary documents where the log
// is written. FormCreate takes the argument list (address, version, third value) and starts the
// update timer, and the terminato signal is spied on to see whether the program ends.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void windowAtStart()
    {
        TempDocuments documenti;
        // The temporary path stands in for the install folder here.
        TMainForm form(QDir::tempPath());
        QCOMPARE(form.windowTitle(), QStringLiteral("Corvane Version Updater"));
        QCOMPARE(form.size(), QSize(636, 153));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.LabelAggiornamentoVersione->text(), QStringLiteral("Aggiornamento alla versione"));
        QCOMPARE(form.LabelActivityInProgress->text(), QStringLiteral("Inizio aggiornamento..."));
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        QCOMPARE(form.ProgressBar1->maximum(), 100);
        // Three arguments are accepted: the version label is filled in, "Chiudi" stays hidden and
        // the one-second update timer runs.
        QVERIFY(form.FormCreate({QStringLiteral("https://127.0.0.1:1/CorvaneClient"), QStringLiteral("1.33"),
                                 QStringLiteral("00")}));
        QVERIFY(form.BtnChiudi->isHidden());
        QCOMPARE(form.LabelAggiornamentoVersione->text(), QStringLiteral("Aggiornamento alla versione 1.33"));
        QVERIFY(form.TimerAggiornamento->isActive());
        QCOMPARE(form.TimerAggiornamento->interval(), 1000);
        const QString log = QString::fromUtf8(leggi(documenti.path() + QStringLiteral("/Corvane/logs/cv_version_updater.log")));
        // The log states how many parameters arrived and then lists each one numbered; the second
        // is versioneAggiornamento.
        QVERIFY2(log.contains(QStringLiteral("Updater lanciato con 3 parametri:")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("  2) versioneAggiornamento=1.33")));
    }

    void fewerThanTwoArgumentsEnd()
    {
        TempDocuments documenti;
        TMainForm form(QDir::tempPath());
        // A single argument is refused: FormCreate returns false and the timer never starts.
        QVERIFY(!form.FormCreate({QStringLiteral("https://127.0.0.1:1/CorvaneClient")}));
        QVERIFY(!form.TimerAggiornamento->isActive());
    }

    // A download that fails leaves "Chiudi" and the error; Escape on the
    // focused window restarts the old client with 2 and ends the program.
    void failedUpdateWaitsForChiudi()
    {
        TempDocuments documenti;
        CartellaInstallazione cartella(clientFinto("VECCHIO"));
        TMainForm form(cartella.path());
        // A 2 s connect timeout keeps the failure well inside the 10 s wait below.
        form.updater().connectTimeoutMs = 2000;
        QSignalSpy fine(&form, &TMainForm::terminato);
        const QString indirizzo = QStringLiteral("https://127.0.0.1:1/update/files/CorvaneClient");
        QVERIFY(form.FormCreate({indirizzo, QStringLiteral("1.33"), QStringLiteral("00")}));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY_WITH_TIMEOUT(form.BtnChiudi->isVisible(), 10000);
        // The reason, in Italian, follows the address.
        QVERIFY2(form.LabelActivityInProgress->text().startsWith(
                     QStringLiteral("Errore durante il download della nuova versione all'url: ") + indirizzo
                     + QStringLiteral(" - impossibile collegarsi al server")),
                 qPrintable(form.LabelActivityInProgress->text()));
        // A failure on its own does not end the program; only "Chiudi" does.
        QCOMPARE(fine.count(), 0);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Escape acts as "Chiudi": terminato fires once, and the old client is started with the
        // single argument "2" and left unchanged.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(fine.count(), 1);
        QCOMPARE(cartella.argomentiRicevuti(), QStringList{QStringLiteral("2")});
        QCOMPARE(cartella.contenuto("CorvaneClient"), clientFinto("VECCHIO"));
        const QString log = QString::fromUtf8(leggi(documenti.path() + QStringLiteral("/Corvane/logs/cv_version_updater.log")));
        QVERIFY(log.contains(QStringLiteral("Updater terminato con errori")));
    }

    // A download that stalls ends by the stall limit through the failure
    // path; Enter on the focused "Chiudi" restarts the old client with 2.
    void stalledDownloadEnds()
    {
        TempDocuments documenti;
        aggiornamenti::CertificatoTls certificato;
        // The test is skipped when no certificate could be made.
        if (!certificato.ok)
            QSKIP("openssl non disponibile per creare il certificato");
        // The test server speaks TLS with the generated certificate and key.
        HostileServer server(HostileServer::Modo::Silenzio, std::chrono::seconds(1), {}, certificato.cert,
                             certificato.key);
        CartellaInstallazione cartella(clientFinto("VECCHIO"));
        TMainForm form(cartella.path());
        QSignalSpy fine(&form, &TMainForm::terminato);
        QVERIFY(form.FormCreate({QString::fromStdString(server.baseUrl()) + QStringLiteral("/CorvaneClient"),
                                 QStringLiteral("1.33"), QString(64, QLatin1Char('a'))}));
        // After the settings file is read: the test server's own authority.
        form.updater().caFile = certificato.cert;
        // A 2 s stall limit ends the silent download well within the 10 s wait.
        form.updater().stallSeconds = 2;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY_WITH_TIMEOUT(form.BtnChiudi->isVisible(), 10000);
        QVERIFY2(form.LabelActivityInProgress->text().contains(QStringLiteral("il server ha smesso di inviare dati")),
                 qPrintable(form.LabelActivityInProgress->text()));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // "Chiudi" holds the focus once shown, so Return presses it.
        QCOMPARE(QApplication::focusWidget(), form.BtnChiudi);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(fine.count(), 1);
        QCOMPARE(cartella.argomentiRicevuti(), QStringList{QStringLiteral("2")});
        QCOMPARE(cartella.contenuto("CorvaneClient"), clientFinto("VECCHIO"));
        // No "installer" entry is left in the install folder.
        QVERIFY(!cartella.esiste("installer"));
    }

    // While downloading, Escape or the close box asks whether to stop: "No"
    // goes on, "Sì" ends the download through the failure path.
    void stopWhileDownloading_data()
    {
        // The test runs once with Escape and once with the window's close.
        QTest::addColumn<QString>("come");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("chiusura") << "chiusura";
    }

    void stopWhileDownloading()
    {
        QFETCH(QString, come);
        TempDocuments documenti;
        aggiornamenti::CertificatoTls certificato;
        if (!certificato.ok)
            QSKIP("openssl non disponibile per creare il certificato");
        // Two bytes a second: neither a stall nor an end for a long while.
        HostileServer server(HostileServer::Modo::Goccia, std::chrono::milliseconds(500), {}, certificato.cert,
                             certificato.key);
        CartellaInstallazione cartella(clientFinto("VECCHIO"));
        TMainForm form(cartella.path());
        QSignalSpy fine(&form, &TMainForm::terminato);
        QVERIFY(form.FormCreate({QString::fromStdString(server.baseUrl()) + QStringLiteral("/CorvaneClient"),
                                 QStringLiteral("1.33"), QString(64, QLatin1Char('a'))}));
        form.updater().caFile = certificato.cert;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Reactivates the updater window, then sends Escape to the focus widget, or to the form
        // when nothing has focus, or closes the window, depending on the row.
        auto chiedi = [&] {
            // Back on the updater's window, as after the question box closed.
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            if (come == QLatin1String("escape"))
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
            else
                form.close();
        };
        // The question, answered by a click on one of its buttons.
        auto rispondi = [&](QMessageBox::StandardButton risposta, QString& domanda) {
            // The 200 ms timer is queued before chiedi opens the question, so it runs inside the
            // question's loop. It copies the box text out through `domanda` and clicks the chosen
            // button.
            QTimer::singleShot(200, [&domanda, risposta] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                domanda = box->text();
                QTest::mouseClick(box->button(risposta), Qt::LeftButton);
            });
        };
        // The download waits inside the window's own loop: the operator acts
        // from there, as a person would while the bar moves.
        QString domandaNo, domandaSi;
        bool proseguito = false;
        int battiti = 0;
        bool occupato = false;
        // The operator timer ticks every 100 ms and counts only ticks while a download is in
        // progress.
        QTimer regia;
        connect(&regia, &QTimer::timeout, [&] {
            // The question blocks in its own loop while this timer keeps firing; `occupato` stops
            // a tick during the question from opening another one.
            if (occupato || !form.updater().isDownloadInCorso())
                return;
            occupato = true;
            ++battiti;
            // Tick 1 answers "No". By tick 4 "Chiudi" must still be hidden, which proves the
            // download went on, and then "Sì" is answered.
            if (battiti == 1) {
                rispondi(QMessageBox::No, domandaNo);
                chiedi();
            } else if (battiti == 4) {
                proseguito = form.BtnChiudi->isHidden();
                rispondi(QMessageBox::Yes, domandaSi);
                chiedi();
                regia.stop();
            }
            occupato = false;
        });
        regia.start(100);
        // Up to 20 s for the stopped download to reach the failure path.
        QTRY_VERIFY_WITH_TIMEOUT(form.BtnChiudi->isVisible(), 20000);
        QVERIFY2(domandaNo.startsWith(QStringLiteral("Interrompere l'aggiornamento?")), qPrintable(domandaNo));
        // Both answers were given to the same question text.
        QCOMPARE(domandaSi, domandaNo);
        QVERIFY(proseguito);
        QVERIFY2(form.LabelActivityInProgress->text().endsWith(QStringLiteral(" - download interrotto dall'operatore")),
                 qPrintable(form.LabelActivityInProgress->text()));
        // A stop by the operator does not end the program. Return on "Chiudi" does, and then
        // restarts the old client with "2" and no installer.
        QCOMPARE(fine.count(), 0);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(fine.count(), 1);
        QCOMPARE(cartella.argomentiRicevuti(), QStringList{QStringLiteral("2")});
        QCOMPARE(cartella.contenuto("CorvaneClient"), clientFinto("VECCHIO"));
        QVERIFY(!cartella.esiste("installer"));
        const QString log = QString::fromUtf8(leggi(documenti.path() + QStringLiteral("/Corvane/logs/cv_version_updater.log")));
        QVERIFY(log.contains(QStringLiteral("Aggiornamento interrotto dall'operatore")));
    }
};

QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
