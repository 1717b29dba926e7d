// The login window against the dev server: wrong credentials, a server out
// of reach, the settings file, the command line, the keyboard, and the
// round of main window, "Logout" and "Chiudi".

#include "support/finestre.h"

#include "session/login.h"
#include "session/sessionlib.h"
#include "startup/loginform.h"
#include "ui/comboeditcliente.h"
#include "ui/hooks.h"
#include "ui/mainform.h"
#include "ui/schermo.h"
#include "ui/stile.h"
#include "platform/traduzioni.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The demo account, and kOrvalis, the description the main window's customer selector shows for
// ORVALIS.
const QString kUtente = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo2026");
const QString kOrvalis = QStringLiteral("Orvalis Abbigliamento S.r.l.");

// The main window the login opened, or null.
TMainForm* finestraPrincipale()
{
    // Scans every top-level widget because the login creates the main window itself and the test
    // holds no pointer to it; windows that aren't visible are skipped.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mf = qobject_cast<TMainForm*>(w); mf && mf->isVisible())
            return mf;
    return nullptr;
}

} // namespace

class LoginTest : public QObject, public BancoFinestre {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and cleanup after it, so each case gets its own
    // bench and settings file.
    void init() { avviaBanco(); }

    void cleanup() { chiudiBanco(); }

    void loginConCredenzialiErrate()
    {
        TLoginForm login;
        // An empty argument list is the ordinary start.
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        bool mainFormAperta = false;
        // Replacing mostraMainForm records whether the login went through without opening a real
        // main window; returning true reports the window as opened.
        login.mostraMainForm = [&] {
            mainFormAperta = true;
            return true;
        };
        login.show();
        login.EditCodiceCliente->setText(QStringLiteral("ORVALIS"));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(QStringLiteral("sbagliata"));
        QTest::mouseClick(login.BtnLogin, Qt::LeftButton);
        QVERIFY(!mainFormAperta);
        QVERIFY(login.isVisible());
        QVERIFY(!login.LabelMessaggio->text().isEmpty());
        // The message is not the connection error of loginServerIrraggiungibile, so a wrong
        // password reads differently from an unreachable server.
        QVERIFY(!login.LabelMessaggio->text().contains(QLatin1String("connessione")));
        // Typing again clears the message.
        QTest::keyClick(login.EditPassword, Qt::Key_Backspace);
        QVERIFY(login.LabelMessaggio->text().isEmpty());
    }

    void loginServerIrraggiungibile()
    {
        // Port 1 on the loopback address has no listener, so the login request fails to connect.
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=http://127.0.0.1:1\n"));
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(kPassword);
        // Called directly rather than through the button, to reach the connection error without
        // typing a customer code.
        login.EffettuaAutenticazioneUtente();
        QCOMPARE(login.LabelMessaggio->text(), QStringLiteral("Si è verificato un errore di connessione."));
    }

    void iniMancante()
    {
        // Without a settings file the start still succeeds; it reports one message and leaves the
        // user field empty.
        QFile::remove(m_documenti->iniPath());
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        QCOMPARE(m_interazione->messaggi, QStringList{QStringLiteral("INI file non trovato")});
        QVERIFY(login.EditUsername->text().isEmpty());
    }

    // Enter in the password field logs in; the main window opens with its
    // caption and counts; "Logout" brings back a fresh, pre-filled login,
    // and "Chiudi" of the next round ends the program.
    void loginInvioLogoutEChiusura()
    {
        TLoginForm login;
        // terminato marks the end of the program: it must stay silent after Logout and fire once
        // after Chiudi.
        QSignalSpy fine(&login, &TLoginForm::terminato);
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.EditCodiceCliente->setText(QStringLiteral("ORVALIS"));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(kPassword);

        QString titolo, tabNuovi, cliente;
        int larghezza = 0;
        bool loginNascosta = false;
        // The checks on the main window are queued with a zero timer so they run once the key
        // press below has opened it; they read what the window shows and leave it with File >
        // Logout.
        QTimer::singleShot(0, [&] {
            TMainForm* mf = finestraPrincipale();
            QVERIFY(mf);
            loginNascosta = !login.isVisible();
            titolo = mf->windowTitle();
            tabNuovi = mf->findChild<QTabWidget*>(QStringLiteral("TabControlMain"))->tabText(0);
            cliente = mf->findChild<ComboEditCliente*>(QStringLiteral("ComboEditCliente"))->lineEdit()->text();
            // Asks for 600 pixels of width; the window keeps at least kLarghezzaMinima, capped by
            // the width the screen offers, as checked after the key press.
            mf->resize(600, 500);
            larghezza = mf->width();
            scegliMenu(mf, QStringLiteral("File"), QStringLiteral("Logout"));
        });
        QTest::keyClick(login.EditPassword, Qt::Key_Return);
        // The login is hidden while the main window is open.
        QVERIFY(loginNascosta);
        QCOMPARE(titolo, QStringLiteral("Corvane Client 1.32"));
        QCOMPARE(tabNuovi, QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(cliente, kOrvalis);
        // No narrower than its minimum, unless the screen itself is narrower.
        QCOMPARE(larghezza, qMin(TMainForm::kLarghezzaMinima, larghezzaDisponibile()));

        // Back at a fresh login, filled from the settings file the login wrote.
        QVERIFY(login.isVisible());
        QVERIFY(fine.isEmpty());
        // Logout clears the logged-in user from the session.
        QVERIFY(!SessionLib()->beanUtente);
        QCOMPARE(login.EditUsername->text(), kUtente);
        // The password field comes back filled with the MD5 hex digest the login stored, not with
        // the typed text.
        QCOMPARE(login.EditPassword->text(), md5Hex(kPassword));
        QCOMPARE(login.EditCodiceCliente->text(), QStringLiteral("ORVALIS"));
        QVERIFY(m_documenti->ini().contains(QStringLiteral("cod_cliente_default=ORVALIS")));

        // The stored digest logs in without typing the password.
        QTimer::singleShot(0,
                           [] { scegliMenu(finestraPrincipale(), QStringLiteral("File"), QStringLiteral("Chiudi")); });
        // This time the main window is left with Chiudi, so terminato fires once and the login
        // stays hidden.
        QTest::mouseClick(login.BtnLogin, Qt::LeftButton);
        QCOMPARE(fine.size(), 1);
        QVERIFY(!login.isVisible());
        // The log records how many command-line arguments there were, zero for this start.
        QVERIFY(m_documenti->log().contains(QStringLiteral("Parametri eseguibile in input: (0)")));
    }

    void argomentiRigaDiComando_data()
    {
        // Each row gives the arguments, a line the log must contain (empty when none is checked),
        // and whether the version check and the document-update hook each run once.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("riga");
        QTest::addColumn<bool>("verificaVersione");
        QTest::addColumn<bool>("verificaDocumenti");
        // Without arguments both checks run; any single argument skips the version check, and "3"
        // or two arguments skip both.
        QTest::newRow("nessuno") << QStringList{} << QString() << true << true;
        QTest::newRow("1") << QStringList{"1"} << "Aggiornamento versione completato con successo" << false << true;
        QTest::newRow("2") << QStringList{"2"} << "Aggiornamento versione fallito" << false << true;
        QTest::newRow("4") << QStringList{"4"} << "Aggiornamento documenti completato con successo" << false << true;
        QTest::newRow("5") << QStringList{"5"} << "Aggiornamento documenti fallito" << false << true;
        // A non-numeric argument writes no specific line, skips the version check and still checks
        // the documents.
        QTest::newRow("testo") << QStringList{"abc"} << QString() << false << true;
        QTest::newRow("3") << QStringList{"3"} << "Modalita' aggiornamento documenti" << false << false;
        QTest::newRow("due") << QStringList{"1", "2"} << QString() << false << false;
    }

    void argomentiRigaDiComando()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, riga);
        QFETCH(bool, verificaVersione);
        QFETCH(bool, verificaDocumenti);
        int versione = 0, documenti = 0;
        // Hooks that count their calls; verificaVersione answers false so the start goes on, where
        // versioneAvviataChiudeIlClient shows that true stops it.
        uiHooks().verificaVersione = [&] {
            ++versione;
            return false;
        };
        uiHooks().documentiAggiornati = [&] {
            ++documenti;
            return true;
        };
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata(argomenti));
        const QString log = m_documenti->log();
        QVERIFY(log.contains(QStringLiteral("Parametri eseguibile in input: (%1)").arg(argomenti.size())));
        for (const QString& a : argomenti)
            QVERIFY(log.contains(QLatin1Char('\'') + a + QLatin1Char('\'')));
        if (!riga.isEmpty())
            QVERIFY2(log.contains(riga), qPrintable(log));
        QCOMPARE(versione, verificaVersione ? 1 : 0);
        QCOMPARE(documenti, verificaDocumenti ? 1 : 0);
    }

    void versioneAvviataChiudeIlClient()
    {
        // A version check that answers true makes the start fail, and the log says the client
        // closes because the update was launched.
        uiHooks().verificaVersione = [] { return true; };
        TLoginForm login;
        QVERIFY(!login.InizializzaSessioneNonAutenticata({}));
        QVERIFY(m_documenti->log().contains(
            QStringLiteral("Chiudo l'applicazione in quanto l'aggiornamento versione e' stato lanciato")));
    }

    // The login window from the keyboard: the focus starts where there is
    // something to do, and Enter logs in from every field and on "Log in".
    void loginDaTastiera_data()
    {
        QTest::addColumn<bool>("credenzialiSalvate");
        QTest::addColumn<QString>("tasti");
        QTest::addColumn<bool>("accede");
        QTest::addColumn<bool>("termina");
        // In these key scripts a "T:" token is typed text and every other token names a key; this
        // part fills code, user and password in turn.
        const QString campi = QStringLiteral("T:ORVALIS Tab T:demo Tab T:demo2026");
        // After the password, "Tab Return" lands on Log in and "Tab Tab Return" on Annulla, which
        // ends the program without logging in.
        QTest::newRow("Invio nella password") << false << campi + " Return" << true << false;
        QTest::newRow("Invio nel nome utente") << false << campi + " Backtab Return" << true << false;
        QTest::newRow("Tab su Log in e Invio") << false << campi + " Tab Return" << true << false;
        QTest::newRow("Tab su Log in e Spazio") << false << campi + " Tab Space" << true << false;
        QTest::newRow("Tab su Annulla e Invio") << false << campi + " Tab Tab Return" << false << true;
        // With saved credentials all the fields are already filled, the focus starts on Log in and
        // a single Return logs in; Backtab from there goes to the password field.
        QTest::newRow("salvate: Invio") << true << "Return" << true << false;
        QTest::newRow("salvate: Invio nella password") << true << "Backtab Return" << true << false;
    }

    void loginDaTastiera()
    {
        QFETCH(bool, credenzialiSalvate);
        QFETCH(QString, tasti);
        QFETCH(bool, accede);
        QFETCH(bool, termina);
        // A settings file with the server url, the user, the digest of the password and the
        // default customer code.
        if (credenzialiSalvate)
            m_documenti->scriviIni(QStringLiteral("[Url]\nserver=%1\n[Login]\nusername=demo\npassword=%2\n"
                                                  "cod_cliente_default=ORVALIS\n")
                                       .arg(url(), md5Hex(kPassword)));
        TLoginForm login;
        QSignalSpy fine(&login, &TLoginForm::terminato);
        int aperture = 0;
        login.mostraMainForm = [&] {
            ++aperture;
            return true;
        };
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // The expected first focus: Log in when everything is saved, the customer code field
        // otherwise.
        QWidget* primo = credenzialiSalvate ? static_cast<QWidget*>(login.BtnLogin) : login.EditCodiceCliente;
        QCOMPARE(QApplication::focusWidget(), primo);
        // Log in is the default button, so Return in a line edit triggers it.
        QVERIFY(login.BtnLogin->isDefault());
        premi(tasti);
        QCOMPARE(aperture, accede ? 1 : 0);
        // terminato fires once both for a login that went through and for Annulla, so the spy
        // counts either.
        QCOMPARE(fine.size(), accede || termina ? 1 : 0);
        // Keys that don't log in must leave no error message behind.
        QVERIFY2(login.LabelMessaggio->text().isEmpty() || accede, qPrintable(login.LabelMessaggio->text()));
    }

    // The customer code as the operator types it, in lower case or with
    // blanks around it, is the customer the main window opens on.
    void codiceClienteDigitato_data()
    {
        QTest::addColumn<QString>("tasti");
        // Lower case, and blanks before and after: both must resolve to ORVALIS as the customer
        // shown and as the stored default code.
        QTest::newRow("minuscolo") << QStringLiteral("T:orvalis");
        QTest::newRow("con spazi") << QStringLiteral("Space T:Orvalis Space");
    }

    void codiceClienteDigitato()
    {
        QFETCH(QString, tasti);
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QCOMPARE(QApplication::focusWidget(), login.EditCodiceCliente);
        premi(tasti + QStringLiteral(" Tab T:demo Tab T:demo2026"));
        QString cliente;
        // Queued to run once the Return below has opened the main window: it reads the customer
        // shown and closes the window with File > Chiudi.
        QTimer::singleShot(0, [&] {
            TMainForm* mf = finestraPrincipale();
            QVERIFY(mf);
            cliente = mf->findChild<ComboEditCliente*>(QStringLiteral("ComboEditCliente"))->lineEdit()->text();
            scegliMenu(mf, QStringLiteral("File"), QStringLiteral("Chiudi"));
        });
        premi(QStringLiteral("Return"));
        QCOMPARE(cliente, kOrvalis);
        // The default code is stored in upper case, without the blanks.
        QVERIFY(m_documenti->ini().contains(QStringLiteral("cod_cliente_default=ORVALIS")));
    }

    // The focused "Log in" shows a ring: the button looks different with the focus.
    void loginAnelloDiFuoco()
    {
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // The focus is put elsewhere first so the first grab shows the button without it.
        login.EditCodiceCliente->setFocus();
        const QImage senza = login.BtnLogin->grab().toImage();
        login.BtnLogin->setFocus();
        QVERIFY(login.BtnLogin->hasFocus());
        const QImage con = login.BtnLogin->grab().toImage();
        // Same size, different pixels: the focus changes how the button is drawn, not its size.
        QCOMPARE(con.size(), senza.size());
        QVERIFY(con != senza);
    }
};

CORVANE_MAIN_FINESTRE(LoginTest)

#include "login_test.moc"
