// The updater's window: its start, a failed update waiting on "Chiudi", and
// Escape acting as the button.
#include "updater/mainform.h"

#include "support/ambiente.h"
#include "support/aggiornamenti.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace aggiornamenti;

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void windowAtStart()
    {
        TempDocuments documenti;
        TMainForm form(QDir::tempPath());
        QCOMPARE(form.windowTitle(), QStringLiteral("Corvane Version Updater"));
        QCOMPARE(form.size(), QSize(636, 153));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.LabelAggiornamentoVersione->text(), QStringLiteral("Aggiornamento alla versione"));
        QCOMPARE(form.LabelActivityInProgress->text(), QStringLiteral("Inizio aggiornamento..."));
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        QCOMPARE(form.ProgressBar1->maximum(), 100);
        QVERIFY(form.FormCreate({QStringLiteral("https://127.0.0.1:1/CorvaneClient"), QStringLiteral("1.33"),
                                 QStringLiteral("00")}));
        QVERIFY(form.BtnChiudi->isHidden());
        QCOMPARE(form.LabelAggiornamentoVersione->text(), QStringLiteral("Aggiornamento alla versione 1.33"));
        QVERIFY(form.TimerAggiornamento->isActive());
        QCOMPARE(form.TimerAggiornamento->interval(), 1000);
        const QString log = QString::fromUtf8(leggi(documenti.path() + QStringLiteral("/Corvane/logs/cv_version_updater.log")));
        QVERIFY2(log.contains(QStringLiteral("Updater lanciato con 3 parametri:")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("  2) versioneAggiornamento=1.33")));
    }

    void fewerThanTwoArgumentsEnd()
    {
        TempDocuments documenti;
        TMainForm form(QDir::tempPath());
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
        form.updater().connectTimeoutMs = 2000;
        QSignalSpy fine(&form, &TMainForm::terminato);
        const QString indirizzo = QStringLiteral("https://127.0.0.1:1/update/files/CorvaneClient");
        QVERIFY(form.FormCreate({indirizzo, QStringLiteral("1.33"), QStringLiteral("00")}));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY_WITH_TIMEOUT(form.BtnChiudi->isVisible(), 10000);
        QCOMPARE(form.LabelActivityInProgress->text(),
                 QStringLiteral("Errore durante il download della nuova versione all'url: ") + indirizzo);
        QCOMPARE(fine.count(), 0);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(fine.count(), 1);
        QCOMPARE(cartella.argomentiRicevuti(), QStringList{QStringLiteral("2")});
        QCOMPARE(cartella.contenuto("CorvaneClient"), clientFinto("VECCHIO"));
        const QString log = QString::fromUtf8(leggi(documenti.path() + QStringLiteral("/Corvane/logs/cv_version_updater.log")));
        QVERIFY(log.contains(QStringLiteral("Updater terminato con errori")));
    }
};

QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
