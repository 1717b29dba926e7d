// The settings dialog against the dev server: the label folder, the label
// formats a customer may use and the password rules.

#include "support/finestre.h"

#include "protocol/beanautenticazione.h"
#include "session/login.h"
#include "session/sessionlib.h"
#include "ui/hooks.h"
#include "ui/impostazioniform.h"
#include "ui/stile.h"
#include "platform/traduzioni.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Credentials of the demo account on the dev server; regolePassword types kPassword as the current
// password and, after a change, logs in again with the new one.
const QString kUtente = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo2026");

} // namespace

class ImpostazioniTest : public QObject, public BancoFinestre {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and cleanup after it, so every case here starts
    // on a freshly opened bench and leaves it closed.
    void init() { avviaBanco(); }

    void cleanup() { chiudiBanco(); }

    // A missing folder is reported, the dialog stays open and the other
    // settings are stored all the same.
    void impostazioniCartellaMancante()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TImpostazioniForm form(true);
        form.CaricaParametri();
        // ORVALIS is offered four label formats with the first preselected; impostazioniSenza10x10
        // shows that VISTARO gets only three.
        QCOMPARE(form.ComboBoxFormatoStampaEtichette->count(), 4);
        QCOMPARE(form.ComboBoxFormatoStampaEtichette->currentIndex(), 0);
        // Kept so the test can show that a rejected folder leaves the session's label path as it
        // was.
        const QString cartellaPrima = SessionLib()->pathLdv;
        form.show();
        // A path under the test documents folder that is never created, so the save must refuse
        // it.
        form.EditPathArchivioEtichette->setText(m_documenti->path() + QStringLiteral("/non/esiste/"));
        // These are changed before the failing save to show that the other settings are still
        // written: index 1 of the manifest format and index 3 of the label format end up as
        // per_collo and ZPL_10x10 in the settings file.
        form.ComboBoxFormatoStampaManifest->setCurrentIndex(1);
        form.ComboBoxFormatoStampaEtichette->setCurrentIndex(3);
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi,
                 QStringList{QStringLiteral("\n\rErrore: path archivio etichette non esistente")});
        QVERIFY(form.isVisible());
        QCOMPARE(SessionLib()->pathLdv, cartellaPrima);
        QVERIFY(m_documenti->ini().contains(QStringLiteral("formato_manifest=per_collo")));
        QVERIFY(m_documenti->ini().contains(QStringLiteral("formato_etichetta=ZPL_10x10")));

        // The double click asks the interaction stub for a folder instead of showing a real
        // chooser, and the chosen path comes back with a trailing separator.
        m_interazione->cartellaScelta = m_documenti->path();
        QTest::mouseDClick(form.EditPathArchivioEtichette, Qt::LeftButton);
        QCOMPARE(m_interazione->titoliCartella, QStringList{QStringLiteral("Seleziona directory")});
        QCOMPARE(form.EditPathArchivioEtichette->text(), m_documenti->path() + QDir::separator());
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        // With an existing folder the save closes the dialog as accepted, and only now does
        // pathLdv take the new path.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(SessionLib()->pathLdv, m_documenti->path() + QDir::separator());
    }

    void impostazioniSenza10x10()
    {
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        // The session still holds the 10x10 format, which this customer isn't offered, so the
        // dialog has no entry that matches it.
        SessionLib()->formatoStampaEtichetta = QStringLiteral("ZPL_10x10");
        TImpostazioniForm form(false);
        form.CaricaParametri();
        QCOMPARE(form.ComboBoxFormatoStampaEtichette->count(), 3);
        form.EditPathArchivioEtichette->setText(m_documenti->path());
        // With no format selected, the save falls back to A4_4, as the comparison below checks.
        form.ComboBoxFormatoStampaEtichette->setCurrentIndex(-1);
        form.show();
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        QCOMPARE(SessionLib()->formatoStampaEtichetta, QStringLiteral("A4_4"));
    }

    // The label check: on by default and not written while it stays on;
    // turned off with a click, written, read back by the next dialog.
    void verificaEtichette()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        // The check starts on, with nothing about it in the settings file.
        QVERIFY(SessionLib()->verificaEtichette);
        {
            TImpostazioniForm form(true);
            form.CaricaParametri();
            form.EditPathArchivioEtichette->setText(m_documenti->path());
            form.show();
            QVERIFY(form.CheckBoxVerificaEtichette->isChecked());
            QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
            // A save that keeps the default on writes no verifica_etichette key.
            QVERIFY(!m_documenti->ini().contains(QStringLiteral("verifica_etichette")));

            // Shown again because the first save closed the dialog.
            form.show();
            QTest::mouseClick(form.CheckBoxVerificaEtichette, Qt::LeftButton);
            QVERIFY(!form.CheckBoxVerificaEtichette->isChecked());
            QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
            // No message: this save has a valid folder as well.
            QCOMPARE(m_interazione->messaggi, QStringList{});
            QVERIFY(!SessionLib()->verificaEtichette);
            QVERIFY(m_documenti->ini().contains(QStringLiteral("verifica_etichette=0")));
        }
        // A new dialog reads the stored 0 back; one click turns the check on, and the save writes
        // it as 1.
        TImpostazioniForm form(true);
        form.CaricaParametri();
        form.show();
        QVERIFY(!form.CheckBoxVerificaEtichette->isChecked());
        QTest::mouseClick(form.CheckBoxVerificaEtichette, Qt::LeftButton);
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        QVERIFY(SessionLib()->verificaEtichette);
        QVERIFY(m_documenti->ini().contains(QStringLiteral("verifica_etichette=1")));
    }

    void regolePassword_data()
    {
        QTest::addColumn<QString>("corrente");
        QTest::addColumn<QString>("nuova");
        QTest::addColumn<QString>("conferma");
        QTest::addColumn<QString>("messaggio");
        // 31 characters is the longest length accepted; the 32-character row is one over it.
        const QString p31(31, QLatin1Char('x'));
        QTest::newRow("7 caratteri") << kPassword << "abcdefg"
                                     << "abcdefg"
                                     << "\n\rInserire una password di almeno 8 caratteri";
        QTest::newRow("32 caratteri") << kPassword << QString(32, QLatin1Char('y')) << QString(32, QLatin1Char('y'))
                                      << "\n\rInserire una password di massimo 31 caratteri";
        QTest::newRow("conferma diversa") << kPassword << "nuovapass1"
                                          << "nuovapass2"
                                          << "\n\rLa nuova password e la password di conferma non coincidono.";
        // The current password is compared with case: its upper-case form is refused.
        QTest::newRow("corrente maiuscola") << kPassword.toUpper() << "nuovapass1"
                                            << "nuovapass1"
                                            << "\n\rPassword corrente non corretta.";
        // An empty new password asks for no change: no message whatever the other fields hold, and
        // the stored digest stays as it was.
        QTest::newRow("vuota") << "qualsiasi"
                               << ""
                               << "altro"
                               << "";
        QTest::newRow("31 caratteri") << kPassword << p31 << p31 << "";
    }

    void regolePassword()
    {
        QFETCH(QString, corrente);
        QFETCH(QString, nuova);
        QFETCH(QString, conferma);
        QFETCH(QString, messaggio);
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        // The session holds the password as the MD5 hex digest that md5Hex produces; it is kept
        // here to show that a refused change leaves it untouched.
        const QString digestPrima = SessionLib()->BeanAutenticazione.password;
        TImpostazioniForm form(true);
        form.CaricaParametri();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The password fields are on the second tab, index 1.
        cliccaScheda(form.TabControl, 1);
        digita(form.EditPasswordCorrente, corrente);
        digita(form.EditNuovaPassword, nuova);
        digita(form.EditConfermaPassword, conferma);
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi, messaggio.isEmpty() ? QStringList{} : QStringList{messaggio});
        // Only a row with no expected message and a non-empty new password changes the digest: "31
        // caratteri" changes it, "vuota" does not.
        const bool cambiata = messaggio.isEmpty() && !nuova.isEmpty();
        QCOMPARE(SessionLib()->BeanAutenticazione.password, cambiata ? md5Hex(nuova) : digestPrima);
        if (cambiata) {
            // The server takes the new password at the next login.
            PreparaSessioneNonAutenticata(notifierGui());
            QVERIFY(Login(FormToBeanAutenticazione(kUtente, nuova)).isOk);
        }
    }
};

CORVANE_MAIN_FINESTRE(ImpostazioniTest)

#include "impostazioni_test.moc"
