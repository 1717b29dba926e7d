// Administrator rights refused or impossible: the template update and the
// version updater need them when their folder is not writable, and pkexec
// asks for them. A stand-in pkexec on PATH dismisses the request (126),
// refuses it (127), or starts the program (exec); or there is no pkexec. The
// operator reads what was not done and whom to ask, the log has it, and the
// client goes on to the login.
//
// Run as an ordinary user (ctest runs it through setpriv when it is root), so
// that a folder of mode 0555 is really out of reach.
#include "startup/formaggiornamentoversione.h"

#include "foundation/cvllogger.h"
#include "platform/avvioprogramma.h"
#include "session/aggiornamentoversione.h"
#include "startup/loginform.h"
#include "support/aggiornamenti.h"
#include "support/finestre.h"
#include "ui/hooks.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A folder of stand-in programs to put first on PATH, and the folder that
// needs rights.
class Ambiente {
public:
    explicit Ambiente(const QString& pkexec)
    {
        m_path = qgetenv("PATH");
        // Without a stand-in, PATH holds only the empty folder: no pkexec anywhere.
        QString percorso = m_bin.path();
        if (!pkexec.isEmpty()) {
            percorso += QLatin1Char(':') + QString::fromLocal8Bit(m_path);
            aggiornamenti::scrivi(m_bin.filePath(QStringLiteral("pkexec")), "#!/bin/sh\n" + pkexec.toUtf8() + "\n");
            QFile::setPermissions(m_bin.filePath(QStringLiteral("pkexec")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther
                                      | QFile::ReadOther);
        }
        qputenv("PATH", percorso.toLocal8Bit());
    }
    ~Ambiente()
    {
        qputenv("PATH", m_path);
        QFile::setPermissions(m_protetta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The folder that needs rights, with or without the seven templates.
    QString protetta(bool conTemplate)
    {
        if (conTemplate) {
            for (const QString& t : AggiornamentoVersione::templateDocumenti())
                aggiornamenti::scrivi(m_protetta.path() + QStringLiteral("/") + t.mid(QStringLiteral("documents/templates/").size()),
                                      "vecchio\n");
        }
        QFile::setPermissions(m_protetta.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        return m_protetta.path() + QLatin1Char('/');
    }

private:
    QByteArray m_path;
    QTemporaryDir m_bin;
    QTemporaryDir m_protetta;
};

} // namespace

class ElevazioneTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_documenti = std::make_unique<AmbienteDocumenti>(QStringLiteral("https://127.0.0.1:1"));
        m_templates = qgetenv("CORVANE_TEMPLATES_DIR");
    }
    void cleanup()
    {
        uiHooks() = UiHooks{};
        qputenv("CORVANE_TEMPLATES_DIR", m_templates);
        m_documenti.reset();
    }

    void templateUpdateRefused_data()
    {
        QTest::addColumn<QString>("pkexec");
        QTest::addColumn<bool>("conTemplate");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("richiesta annullata") << "exit 126" << true << "e la richiesta è stata annullata";
        QTest::newRow("diritti negati") << "exit 127" << true << "e non sono stati concessi";
        QTest::newRow("pkexec assente") << "" << true << "manca pkexec per chiederli";
        QTest::newRow("pkexec assente, senza documenti") << "" << false << "manca pkexec per chiederli";
    }

    // Old templates and no rights: one message that names the folder and
    // whom to ask, the same in the log, and the login window opens.
    void templateUpdateRefused()
    {
        QFETCH(QString, pkexec);
        QFETCH(bool, conTemplate);
        QFETCH(QString, motivo);
        Ambiente ambiente(pkexec);
        const QString cartella = ambiente.protetta(conTemplate);
        QVERIFY2(!platform::cartellaScrivibile(cartella), "the test must not run with rights on every folder");
        qputenv("CORVANE_TEMPLATES_DIR", cartella.toLocal8Bit());
        InterazioneRegistrata interazione;
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=https://127.0.0.1:1\nupdate=https://127.0.0.1:%1\n"
                                              "update_timeout=2000\n[Versione]\ndocuments=4\n")
                                   .arg(aggiornamenti::portaChiusa()));
        InstallaAggiornamenti();
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        QCOMPARE(interazione.messaggi.size(), 1);
        const QString& m = interazione.messaggi.front();
        QVERIFY2(m.startsWith(QStringLiteral("Aggiornamento dei documenti di stampa non eseguito. ")), qPrintable(m));
        QVERIFY2(m.contains(motivo), qPrintable(m));
        QVERIFY(m.contains(QStringLiteral("nella cartella ") + QDir::toNativeSeparators(cartella)));
        QVERIFY(m.contains(QStringLiteral("Chiedere a chi amministra questo PC")));
        QVERIFY(m.contains(conTemplate ? QStringLiteral("Corvane prosegue con i documenti già installati.")
                                       : QStringLiteral("le etichette non potranno essere stampate")));
        const QString log = m_documenti->log();
        QVERIFY(log.contains(QStringLiteral("File documents non aggiornati. Riavvio Corvane in modalita amministratore.")));
        QVERIFY2(log.contains(m.section(QLatin1Char('\n'), 0, 0)), qPrintable(log));
    }

    // The version updater refused the same ways, from its window: the
    // operator reads why, and the client starts normally.
    void updaterRefused_data()
    {
        QTest::addColumn<QString>("pkexec");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("richiesta annullata") << "exit 126" << "e la richiesta è stata annullata";
        QTest::newRow("diritti negati") << "exit 127" << "e non sono stati concessi";
        QTest::newRow("pkexec assente") << "" << "manca pkexec per chiederli";
    }

    void updaterRefused()
    {
        QFETCH(QString, pkexec);
        QFETCH(QString, motivo);
        Ambiente ambiente(pkexec);
        const QString cartella = ambiente.protetta(false);
        InterazioneRegistrata interazione;
        QDir().mkpath(QFileInfo(m_documenti->logPath()).absolutePath());
        CvlLogger::LogStart(QString(), m_documenti->logPath(), QString());
        TReleaseVersionInfo info;
        info.latestMajorVersion = 1;
        info.latestMinorVersion = 33;
        info.latestVersion = QStringLiteral("1.33");
        info.downloadUrl = QStringLiteral("https://update.corvane.it/update/files/CorvaneClient");
        info.sha256 = QString(64, QLatin1Char('a'));
        TFormAggiornamentoVersione form(info);
        form.runVersionUpdater = [&](const TReleaseVersionInfo& i) {
            return AggiornamentoVersione::RunVersionUpdater(i, cartella);
        };
        QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.BtnAggiorna, Qt::LeftButton); });
        form.exec();
        QVERIFY(!form.isAggiornamentoVersioneLanciato);
        QVERIFY(!form.isProgrammaDaTerminare);
        QCOMPARE(interazione.messaggi.size(), 1);
        const QString& m = interazione.messaggi.front();
        QVERIFY2(m.startsWith(QStringLiteral("Aggiornamento alla versione 1.33 non avviato: Corvane prosegue con la "
                                             "versione attuale. ")),
                 qPrintable(m));
        QVERIFY2(m.contains(motivo), qPrintable(m));
        QVERIFY(m.contains(QDir::toNativeSeparators(cartella)));
        QVERIFY(m_documenti->log().contains(m));
    }

    // Rights given: pkexec replaces itself with the program, and the start
    // counts as done as soon as the program runs.
    void rightsGivenStartTheProgram()
    {
        Ambiente ambiente(QStringLiteral("exec \"$@\""));
        const QString cartella = ambiente.protetta(false);
        QTemporaryDir altrove;
        const QString marcatore = altrove.filePath(QStringLiteral("avviato"));
        const QString programma = altrove.filePath(QStringLiteral("CorvaneVersionUpdater"));
        aggiornamenti::scrivi(programma, "#!/bin/sh\necho \"$@\" > '" + marcatore.toUtf8() + "'\nsleep 1\n");
        QFile::setPermissions(programma, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        platform::AvvioProgramma avvio;
        avvio.programma = programma;
        avvio.argomenti = {QStringLiteral("https://h/CorvaneClient"), QStringLiteral("1.33")};
        avvio.cartellaDaScrivere = cartella;
        QString errore;
        bool negata = true;
        QVERIFY2(platform::avviaProgramma(avvio, errore, &negata), qPrintable(errore));
        QVERIFY(!negata);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marcatore), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(aggiornamenti::leggi(marcatore).trimmed(),
                                  QByteArray("https://h/CorvaneClient 1.33"), 5000);
    }

private:
    std::unique_ptr<AmbienteDocumenti> m_documenti;
    QByteArray m_templates;
};

QTEST_MAIN(ElevazioneTest)
#include "elevazione_test.moc"
