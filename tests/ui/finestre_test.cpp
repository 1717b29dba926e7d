// The windows against the dev server: login, main window, the order tabs and
// their commands, the customer selector and the small dialogs.

#include "support/finestre.h"

#include "protocol/beanautenticazione.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "startup/loginform.h"
#include "ui/aboutform.h"
#include "ui/comboeditcliente.h"
#include "ui/frameinvia.h"
#include "ui/framenuoviordini.h"
#include "ui/frameordiniannullati.h"
#include "ui/framestampa.h"
#include "ui/framestorico.h"
#include "ui/hooks.h"
#include "ui/impostazioniform.h"
#include "ui/inputtaskdialogform.h"
#include "ui/mainform.h"
#include "ui/schermo.h"
#include "ui/stile.h"
#include "foundation/cvllogger.h"
#include "platform/stampante.h"
#include "platform/traduzioni.h"

#include <httplib.h>

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// These are the demo login and the descriptions the customer selector shows for the customer codes
// ORVALIS and VISTARO.
const QString kUtente = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo2026");
const QString kOrvalis = QStringLiteral("Orvalis Abbigliamento S.r.l.");
const QString kVistaro = QStringLiteral("Vistaro Casa e Giardino S.n.c.");

// This is the centre of the cell's visual rectangle, in viewport coordinates. It is only
// meaningful while the cell is scrolled into view.
QPoint centroCella(const OrdiniGridView* grid, int column, int row)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void cliccaCella(OrdiniGridView* grid, int column, int row)
{
    // Scrolling first makes sure the click point falls inside the viewport. A cell out of view
    // would give coordinates outside it.
    grid->scrollTo(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
}

// A real double click: a press and release, then the second press as a double click.
void doppioClic(OrdiniGridView* grid, int column, int row)
{
    // The click, the double click and the closing release are all aimed at the same centre point,
    // so all of them land on one cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
}

void cliccaIntestazione(OrdiniGridView* grid, int column)
{
    // The click point is the middle of the column's header section, in the header viewport's
    // coordinates. Scrolling row 0 of that column into view also brings the section into view.
    QHeaderView* h = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, column));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

// Keys go where a person's keys go: to the open popup, else to the focused widget.
QWidget* destinatarioTasti()
{
    // While a popup such as the selector's list is open it takes the keyboard. Keys sent to the
    // focused widget would go around it.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::focusWidget();
}

void tasto(Qt::Key key, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QWidget* w = destinatarioTasti();
    QVERIFY2(w, "nessun widget ha il fuoco");
    QTest::keyClick(w, key, modificatori);
    // What the event loop would run before the next key (a grid editor
    // hands its text over this way).
    QCoreApplication::processEvents();
}

// Types text one key at a time, each to whatever has the focus by then.
void digita(const QString& testo)
{
    // The target is looked up again for every character, so a popup opened by one key receives the
    // next one.
    for (const QChar c : testo) {
        QWidget* w = destinatarioTasti();
        QVERIFY2(w, "nessun widget ha il fuoco");
        // ASCII characters go through keyClick as key codes. Others, such as "à", have no Qt::Key,
        // so they are sent as Key_unknown events that carry the character as text.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A small script of keys: "T:text" types, the other words name keys.
void premi(const QString& sequenza)
{
    // A word that is not in this table looks up to a default-constructed Qt::Key, which is the
    // value zero.
    static const QHash<QString, Qt::Key> tasti = {
        {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Backtab"), Qt::Key_Backtab},
        {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Escape"), Qt::Key_Escape}, {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Backspace"), Qt::Key_Backspace}, {QStringLiteral("F5"), Qt::Key_F5},
        {QStringLiteral("Right"), Qt::Key_Right},
    };
    // The script is split on spaces, so the text after "T:" cannot contain a space. A space starts
    // the next word. "CtrlA" is handled on its own because it needs the Control modifier.
    for (const QString& parola : sequenza.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (parola.startsWith(QLatin1String("T:")))
            digita(parola.mid(2));
        else if (parola == QLatin1String("CtrlA"))
            tasto(Qt::Key_A, Qt::ControlModifier);
        else
            tasto(tasti.value(parola));
    }
}

// Returns the ids of the ticked orders, in the order the model lists them. This lets the tests
// compare ticks by order identity rather than by row.
std::vector<int> idSpuntati(const OrdiniGridModel& m)
{
    std::vector<int> ids;
    for (const TBeanSpedizione* o : m.ordiniSelezionati())
        ids.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
    return ids;
}

// Searches the Manager's full list instead of the grid, so orders hidden by a search are found
// too. The pointer is borrowed from the list element, and nullptr means the id is not there.
const TBeanSpedizione* ordineNelManager(int id)
{
    for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            return o.get();
    return nullptr;
}

} // namespace

// Every test runs against a fresh dev server, documents environment and recorded interaction, all
// built in init. Tests that need the main window call apriMainForm, and cleanup takes everything
// down again.
class FinestreTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AmbienteDocumenti> m_documenti;
    // This records what the tests read back: messages shown, questions with their queued answers,
    // documents opened and folder choices.
    std::unique_ptr<InterazioneRegistrata> m_interazione;
    std::unique_ptr<TMainForm> m_form;

    // The dev server's base URL, from which the documents environment builds its settings.
    QString url() const { return QString::fromStdString(m_server->baseUrl()); }

    // A logged-in session for the customer and its main window, shown.
    bool apriMainForm(const QString& codiceCliente)
    {
        // The log folder is created before the logger starts. ricariche() and several checks read
        // that log file.
        QDir().mkpath(QFileInfo(m_documenti->logPath()).absolutePath());
        CvlLogger::LogStart(QString(), m_documenti->logPath(), QString());
        // The session is opened for the given customer code. If it cannot be, the window is never
        // built and callers fail on QVERIFY.
        if (!accediDemoDaFinestra(codiceCliente))
            return false;
        m_form = std::make_unique<TMainForm>();
        m_form->prepara();
        m_form->show();
        m_form->activateWindow();
        // Waiting until the window is both exposed and active means that later clicks, and keys
        // sent to the focused widget, actually arrive.
        return QTest::qWaitForWindowExposed(m_form.get()) && QTest::qWaitForWindowActive(m_form.get());
    }

    // Each interface reload writes this log line once. So the difference in the count across an
    // action is the number of reloads that action caused.
    int ricariche() const
    {
        return int(m_documenti->log().count(
            QStringLiteral("Interfaccia utente in aggiornamento (senza ordini annullati o completati)")));
    }

    // Chooses a customer in the selector with the keyboard, as a person does.
    void scegliClienteDaTastiera(const QString& testo)
    {
        // The click gives the selector's line edit the focus. Ctrl+A then selects the current
        // description, so the typed text replaces it before Return.
        QTest::mouseClick(m_form->ComboEditCliente_->lineEdit(), Qt::LeftButton);
        premi(QStringLiteral("CtrlA T:") + testo + QStringLiteral(" Return"));
    }

    void guastaConnettore(const char* cliente)
    {
        // This asks the dev server to fail the shop connector for that customer. The tests that
        // call it then expect the PrestaShop error message.
        httplib::Client admin("127.0.0.1", m_server->port());
        const auto r = admin.Post((std::string("/admin/connector-fail?cliente=") + cliente + "&fail=1").c_str());
        // A missing reply or any status other than 200 fails the test here, before the window is
        // used.
        QVERIFY(r && r->status == 200);
    }

private slots:
    void init()
    {
        // A new server for every test keeps confirmed, deleted and restored orders from carrying
        // over between tests.
        m_server = std::make_unique<DevServerProcess>();
        m_documenti = std::make_unique<AmbienteDocumenti>(url());
        m_interazione = std::make_unique<InterazioneRegistrata>();
        uiHooks() = UiHooks();
    }

    void cleanup()
    {
        // Teardown runs in the reverse order of init. The main window goes first and the session
        // is closed while the server is still running.
        m_form.reset();
        chiudiSessione();
        m_interazione.reset();
        m_documenti.reset();
        m_server.reset();
    }

    void loginConCredenzialiErrate()
    {
        TLoginForm login;
        // An empty argument list takes the normal start-up path. A false return means the program
        // should close instead, as versioneAvviataChiudeIlClient shows.
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        bool mainFormAperta = false;
        // The replacement only sets a flag, so a login that wrongly succeeds would be noticed
        // without a main window ever opening.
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
        // The message must not be the connection error, which tells a bad password apart from an
        // unreachable server.
        QVERIFY(!login.LabelMessaggio->text().contains(QLatin1String("connessione")));
        // Typing again clears the message.
        QTest::keyClick(login.EditPassword, Qt::Key_Backspace);
        QVERIFY(login.LabelMessaggio->text().isEmpty());
    }

    void loginServerIrraggiungibile()
    {
        // The INI points at a localhost port other than the dev server's, so the login attempt
        // cannot reach it.
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=http://127.0.0.1:1\n"));
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(kPassword);
        // Authentication is called directly, with no window shown and no customer code.
        login.EffettuaAutenticazioneUtente();
        QCOMPARE(login.LabelMessaggio->text(), QStringLiteral("Si è verificato un errore di connessione."));
    }

    void iniMancante()
    {
        // Without the INI, the one message is the exact "not found" text and the saved fields stay
        // empty.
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
        // The spy checks that the program's end is signalled only by the final "Chiudi", not by
        // the logout.
        QSignalSpy fine(&login, &TLoginForm::terminato);
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.EditCodiceCliente->setText(QStringLiteral("ORVALIS"));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(kPassword);

        QString titolo, tabNuovi, cliente;
        int larghezza = 0;
        bool loginNascosta = false;
        // keyClick returns only after the main window has been left. Its state is therefore read
        // from a zero-delay timer that runs while the window is open, and LogoutClick then leaves
        // it.
        QTimer::singleShot(0, [&] {
            TMainForm* mf = TMainForm::istanza();
            QVERIFY(mf);
            loginNascosta = !login.isVisible();
            titolo = mf->windowTitle();
            tabNuovi = mf->TabControlMain->tabText(0);
            cliente = mf->ComboEditCliente_->lineEdit()->text();
            // 600 pixels is asked for, to see the width held at the minimum, or at the screen
            // width when that is smaller.
            mf->resize(600, 500);
            larghezza = mf->width();
            mf->LogoutClick();
        });
        QTest::keyClick(login.EditPassword, Qt::Key_Return);
        QVERIFY(loginNascosta);
        QCOMPARE(titolo, QStringLiteral("Corvane Client 1.32"));
        QCOMPARE(tabNuovi, QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(cliente, kOrvalis);
        // No narrower than its minimum, unless the screen itself is narrower.
        QCOMPARE(larghezza, qMin(TMainForm::kLarghezzaMinima, larghezzaDisponibile()));

        // Back at a fresh login, filled from the settings file the login wrote.
        QVERIFY(login.isVisible());
        QVERIFY(fine.isEmpty());
        QVERIFY(!SessionLib()->beanUtente);
        QCOMPARE(login.EditUsername->text(), kUtente);
        // The password field is refilled with the MD5 hex digest of the password, not with the
        // plain text.
        QCOMPARE(login.EditPassword->text(), md5Hex(kPassword));
        QCOMPARE(login.EditCodiceCliente->text(), QStringLiteral("ORVALIS"));
        QVERIFY(m_documenti->ini().contains(QStringLiteral("cod_cliente_default=ORVALIS")));

        // The stored digest logs in without typing the password.
        QTimer::singleShot(0, [] { TMainForm::istanza()->MenuItemChiudiClick(); });
        // The fields still hold the stored digest, so this click logs in again. The timer closes
        // the new main window through the menu, which is the one point where terminato is
        // expected.
        QTest::mouseClick(login.BtnLogin, Qt::LeftButton);
        QCOMPARE(fine.size(), 1);
        QVERIFY(!login.isVisible());
        // "(0)" is the count of command-line arguments logged at start-up, which is zero here.
        QVERIFY(m_documenti->log().contains(QStringLiteral("Parametri eseguibile in input: (0)")));
    }

    void argomentiRigaDiComando_data()
    {
        // riga is a log line that must appear, or an empty string for none. The version check runs
        // only with no arguments at all. The documents check is skipped for "3" and for two
        // arguments. For example, "1" logs the version update as done and checks only the
        // documents.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("riga");
        QTest::addColumn<bool>("verificaVersione");
        QTest::addColumn<bool>("verificaDocumenti");
        QTest::newRow("nessuno") << QStringList{} << QString() << true << true;
        QTest::newRow("1") << QStringList{"1"} << "Aggiornamento versione completato con successo" << false << true;
        QTest::newRow("2") << QStringList{"2"} << "Aggiornamento versione fallito" << false << true;
        QTest::newRow("4") << QStringList{"4"} << "Aggiornamento documenti completato con successo" << false << true;
        QTest::newRow("5") << QStringList{"5"} << "Aggiornamento documenti fallito" << false << true;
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
        // Both hooks only count their calls. verificaVersione returns false so start-up continues,
        // since true closes the client, as the next test shows.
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
        uiHooks().verificaVersione = [] { return true; };
        TLoginForm login;
        // With a version update started, initialisation returns false and logs why the client
        // closes.
        QVERIFY(!login.InizializzaSessioneNonAutenticata({}));
        QVERIFY(m_documenti->log().contains(
            QStringLiteral("Chiudo l'applicazione in quanto l'aggiornamento versione e' stato lanciato")));
    }

    // CONFERMA moves two orders to the print tab, which becomes current with
    // no search and no selection; STAMPA prints one; INVIA hands one over.
    void confermaStampaInvia()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        // Starting counts from the dev server's demo data for ORVALIS: 5 new, 3 to print, 3 to
        // send.
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (3)"));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (3)"));
        TFrameNuoviOrdini& nuovi = *mf.frameNuoviOrdini;
        // With nothing ticked, confirm and delete are disabled.
        QVERIFY(!nuovi.BtnConfermaOrdini->isEnabled());
        QVERIFY(!nuovi.BtnEliminaOrdini->isEnabled());

        // A search text and a tick are put in "Stampa" beforehand, so the test can see CONFERMA
        // clear both when it switches to that tab.
        mf.frameStampa->EditCercaOrdini->setText(QStringLiteral("qualcosa"));
        cliccaCella(mf.frameStampa->GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 2);
        QVERIFY(nuovi.BtnConfermaOrdini->isEnabled());
        QTest::mouseClick(nuovi.BtnConfermaOrdini, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // Two orders moved: "Nuovi ordini" goes from 5 to 3 and "Stampa" from 3 to 5. Tab 1
        // becomes the current one.
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (3)"));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (5)"));
        QCOMPARE(mf.TabControlMain->currentIndex(), 1);
        QVERIFY(mf.frameStampa->EditCercaOrdini->text().isEmpty());
        QVERIFY(mf.frameStampa->modello->listIndiciOrdiniSelezionati().empty());
        QVERIFY(nuovi.modello->listIndiciOrdiniSelezionati().empty());
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" 5 ordini da stampare"));

        TFrameStampa& stampa = *mf.frameStampa;
        QVERIFY(!stampa.BtnStampaEtichette->isEnabled());
        // A click on a data cell ticks that row, which enables STAMPA.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(stampa.BtnStampaEtichette->isEnabled());
        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (4)"));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (4)"));
        QVERIFY(stampa.modello->listIndiciOrdiniSelezionati().empty());
        // The documents environment records every document opened. Printing one order opens
        // exactly one PDF.
        const QStringList aperti = m_documenti->aperti();
        QCOMPARE(aperti.size(), 1);
        QVERIFY(aperti.front().endsWith(QLatin1String(".pdf")));

        // Tab indexes as used throughout: 0 new, 1 print, 2 send, 3 tracking, 4 history, 5
        // cancelled.
        mf.TabControlMain->setCurrentIndex(2);
        TFrameInvia& invia = *mf.frameInvia;
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QVERIFY(invia.BtnInvia->isEnabled());
        QTest::mouseClick(invia.BtnInvia, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QVERIFY(m_interazione->domande.isEmpty());
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (3)"));
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" 3 ordini da inviare"));
        mf.TabControlMain->setCurrentIndex(4);
        // Tab 4's count includes the order just sent.
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" 10 spedizioni completate"));
    }

    void eliminaChiedeConferma()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        // The queued answers are No, then Yes. The first click changes nothing and keeps the tick,
        // and the second one deletes.
        m_interazione->risposte = {false, true};
        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        QCOMPARE(m_interazione->domande, QStringList{QStringLiteral("Eliminare gli ordini selezionati?")});
        QCOMPARE(m_form->TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati().size(), size_t(1));
        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        QCOMPARE(m_form->TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (4)"));
        m_form->TabControlMain->setCurrentIndex(5);
        // The cancelled tab goes from its starting 2, seen in ripristinaAnnullati, to 3 with the
        // deleted order.
        QCOMPARE(m_form->LabelStatusBar->text(), QStringLiteral(" 3 ordini annullati"));
    }

    // Restoring a cancelled order with a waybill sends it to "Invia", one
    // without to "Nuovi ordini".
    void ripristinaAnnullati()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        mf.TabControlMain->setCurrentIndex(5);
        TFrameOrdiniAnnullati& annullati = *mf.frameOrdiniAnnullati;
        QCOMPARE(annullati.GetNumeroOrdini(), 2);
        // Orders with a waybill (a non-empty rif_corriere) are counted before the restore, because
        // their count decides where they land.
        int conLdv = 0;
        for (const TBeanSpedizione* o : annullati.modello->listBeanSpedizioneVisualizzati())
            conLdv += o->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty() ? 0 : 1;
        // A click 5 pixels from the left of the header is expected to hit the check-box column's
        // header, which ticks both orders.
        QTest::mouseClick(annullati.GridOrdini->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(5, annullati.GridOrdini->horizontalHeader()->height() / 2));
        QCOMPARE(annullati.modello->listIndiciOrdiniSelezionati().size(), size_t(2));
        QTest::mouseClick(annullati.BtnRipristinaOrdineAnnullato, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(annullati.GetNumeroOrdini(), 0);
        // For example, with one order holding a waybill, "Nuovi ordini" becomes 5 + 2 - 1 = 6 and
        // "Invia" becomes 3 + 1 = 4.
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (%1)").arg(5 + 2 - conLdv));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (%1)").arg(3 + conLdv));
    }

    // "Annulla stampa" sends the shipment to the cancelled tab and a copy to
    // the print tab; the manifest of shipments with one pickup is written and
    // opened, a reprint opens its labels; nothing asks a question.
    void comandiInviaEStorico()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        mf.TabControlMain->setCurrentIndex(2);
        TFrameInvia& invia = *mf.frameInvia;
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QTest::mouseClick(invia.BtnGeneraManifest, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // The manifest is opened through the interaction, so its path is recorded there, and the
        // file must exist on disk.
        QCOMPARE(m_interazione->aperti.size(), 1);
        QVERIFY(m_interazione->aperti.front().contains(QLatin1String("_manifest_")));
        QVERIFY(QFile::exists(m_interazione->aperti.front()));
        // The manifest leaves both ticks in place, so the reprint works on the same two orders.
        QCOMPARE(invia.modello->listIndiciOrdiniSelezionati().size(), size_t(2));
        QTest::mouseClick(invia.BtnRistampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // The reprint shows up in the documents environment's record of opened documents.
        QCOMPARE(m_documenti->aperti().size(), 1);

        // Clicking the second tick again removes it, leaving a single order for "Annulla stampa".
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        const QString rif = invia.modello->ordiniSelezionati().front()->cvDbBeanSpedizione.cvDbrif_cliente;
        QTest::mouseClick(invia.BtnAnnullaStampa, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        const QString log = m_documenti->log();
        // Missing text gives an indexOf of -1, which could still pass this order check. The
        // contains below confirms the begin line is really there.
        QVERIFY(log.indexOf(QLatin1String("TFrameInvia.BtnAnnullaStampaClick - begin"))
                < log.indexOf(QLatin1String("TFrameInvia.BtnAnnullaStampaClick - end")));
        QVERIFY(log.contains(QLatin1String("TFrameInvia.BtnAnnullaStampaClick - begin")));
        // Undoing the print adds a copy to "Stampa" (3 to 4), takes one from "Invia" (3 to 2) and
        // adds the original to the cancelled tab (2 to 3).
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (4)"));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (2)"));
        mf.TabControlMain->setCurrentIndex(5);
        QCOMPARE(mf.frameOrdiniAnnullati->GetNumeroOrdini(), 3);
        mf.frameStampa->EditCercaOrdini->setText(rif);
        // This applies the new search text without fetching the orders again. The copy found by
        // its reference has no waybill.
        mf.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
        QCOMPARE(mf.frameStampa->GetNumeroOrdini(), 1);
        QVERIFY(mf.frameStampa->modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty());

        // The tracking pages have no state filter yet: the status text is empty.
        mf.TabControlMain->setCurrentIndex(3);
        // The status bar holds a single space here.
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" "));
        mf.MenuItemPrenotaRitiroSDAClick();
        QCOMPARE(m_interazione->aperti.last(), QStringLiteral("https://www.sda.it/wps/portal/Servizi_online/ritiro"));
    }

    // A double click opens the order's detail, except on the check box and
    // on the editable columns; the text columns widen to what they show.
    void doppioClicEColonne()
    {
        // A column is wide enough when it is at least the widest destination text in the grid's
        // font, plus 10 pixels.
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        OrdiniGridView* grid = nuovi.GridOrdini;
        // The viewport is painted synchronously before any column width is read.
        grid->viewport()->repaint();
        int piuLungo = 0;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            piuLungo = std::max(piuLungo, grid->fontMetrics().horizontalAdvance(
                                              nuovi.modello->testoCella(OrdiniGridModel::ColDestinatario, r)));
        QVERIFY(grid->columnWidth(OrdiniGridModel::ColDestinatario) >= piuLungo + 10);
        QCOMPARE(grid->columnWidth(OrdiniGridModel::ColSelezione), 20);

        QString titolo;
        // The detail form is modal, so doppioClic returns only after it closes. The timer reads
        // its caption and closes it.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            titolo = w->windowTitle();
            w->close();
        });
        doppioClic(grid, OrdiniGridModel::ColDestinatario, 0);
        const auto& s = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione;
        // The caption is "Modifica ordine ", then the order reference, " - ", and the customer
        // reference.
        QCOMPARE(titolo, QStringLiteral("Modifica ordine ") + s.cvDbrif_ordine_cliente + QStringLiteral(" - ")
                             + s.cvDbrif_cliente);
        int aperti = 0;
        // Each call arms one timer that counts a modal window only if one is open.
        auto chiudiSeAperto = [&] {
            QTimer::singleShot(0, [&] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    ++aperti;
                    w->close();
                }
            });
        };
        chiudiSeAperto();
        doppioClic(grid, OrdiniGridModel::ColSelezione, 0);
        // Nothing opened on the check-box column, so the pending timer is run here. Otherwise it
        // would still be waiting and would count the next window as well.
        QCoreApplication::processEvents();
        QCOMPARE(aperti, 0);
        chiudiSeAperto();
        // A double click on the order-reference column opens the detail form.
        doppioClic(grid, OrdiniGridModel::ColRifOrdine, 1);
        QCOMPARE(aperti, 1);
    }

    // Header clicks sort ascending then descending, the check-box header
    // selects all then none, and the selected orders stay selected across sorts.
    void selezioneEOrdinamento()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        OrdiniGridModel& m = *nuovi.modello;
        const auto& v = m.listBeanSpedizioneVisualizzati();
        // Orders start sorted by descending id.
        for (size_t i = 1; i < v.size(); ++i)
            QVERIFY(v[i - 1]->cvDbBeanSpedizione.cvDbid_spedizione > v[i]->cvDbBeanSpedizione.cvDbid_spedizione);

        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 3);
        // The ticked pointers are copied so they can be compared with the selection after each
        // sort.
        const std::vector<TBeanSpedizione*> scelti = m.ordiniSelezionati();

        cliccaIntestazione(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario);
        QCOMPARE(m.colonnaOrdinataCorrente(), std::optional<int>(OrdiniGridModel::ColDestinatario));
        QVERIFY(m.isColonnaOrdinataCrescente());
        for (size_t i = 1; i < v.size(); ++i)
            QVERIFY(confrontaTesto(v[i - 1]->cvDbBeanSpedizione.cvDbdest_nome, v[i]->cvDbBeanSpedizione.cvDbdest_nome) <= 0);
        QVERIFY(m.ordiniSelezionati() == scelti);
        QCOMPARE(nuovi.GridOrdini->horizontalHeader()->sortIndicatorSection(), int(OrdiniGridModel::ColDestinatario));
        cliccaIntestazione(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario);
        QVERIFY(!m.isColonnaOrdinataCrescente());
        QCOMPARE(nuovi.GridOrdini->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(m.ordiniSelezionati() == scelti);

        // A click on a data cell selects only that row; again, none.
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColCitta, 2);
        // A click on a data cell makes that row the only one ticked. A second click on it leaves
        // none, which disables CONFERMA.
        QCOMPARE(m.listIndiciOrdiniSelezionati(), std::vector<int>{2});
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColCitta, 2);
        QVERIFY(m.listIndiciOrdiniSelezionati().empty());
        QVERIFY(!nuovi.BtnConfermaOrdini->isEnabled());

        // Clicking the check-box column's header ticks every displayed order, and clicking it
        // again unticks them all.
        cliccaIntestazione(nuovi.GridOrdini, OrdiniGridModel::ColSelezione);
        QCOMPARE(m.listIndiciOrdiniSelezionati().size(), v.size());
        QVERIFY(nuovi.BtnConfermaOrdini->isEnabled());
        cliccaIntestazione(nuovi.GridOrdini, OrdiniGridModel::ColSelezione);
        QVERIFY(m.listIndiciOrdiniSelezionati().empty());
    }

    // Editing "Peso" with a decimal comma shows "Applica modifiche", which
    // sends every displayed order and disappears; text that is no number is refused.
    void modificaPesoEApplica()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        OrdiniGridModel& m = *nuovi.modello;
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());
        TBeanSpedizione* ordine = m.listBeanSpedizioneVisualizzati()[0];
        const int id = ordine->cvDbBeanSpedizione.cvDbid_spedizione;
        // Text that is not a number is refused with one message and leaves the button hidden.
        QVERIFY(!m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("abc"), Qt::EditRole));
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());
        // "2,5" with a decimal comma is stored as 2.5.
        QVERIFY(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("2,5"), Qt::EditRole));
        QCOMPARE(ordine->cvDbBeanSpedizione.cvDbpeso, 2.5);
        QVERIFY(nuovi.BtnApplicaModifiche->isVisible());
        QTest::mouseClick(nuovi.BtnApplicaModifiche, Qt::LeftButton);
        // The count is still 1, so applying the change added no message.
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());

        // The orders are reloaded from the server, so finding 2.5 proves the change was stored.
        m_form->AggiornaOrdini();
        bool trovato = false;
        for (const TBeanSpedizione* o : m.listBeanSpedizioneVisualizzati())
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                trovato = true;
                QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 2.5);
            }
        QVERIFY(trovato);
        QCOMPARE(m_form->LabelStatusBar->text(), QStringLiteral(" Aggiornamento completato."));
    }

    // The tab captions count every order of the state; the status bar counts
    // the rows the search leaves.
    void ricercaStatusBarETitoli()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        TFrameNuoviOrdini& nuovi = *mf.frameNuoviOrdini;
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" 5 nuovi ordini"));
        const QString nome = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbdest_nome;
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        QTest::mouseClick(nuovi.EditCercaOrdini, Qt::LeftButton);
        // The name is typed in upper case, so finding it shows the search ignores case. The tick
        // made before the search survives it.
        digita(nome.toUpper());
        premi(QStringLiteral("Return"));
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati().size(), size_t(1)); // found, and still ticked
        const int righe = nuovi.GetNumeroOrdini();
        // At least the searched order remains and fewer than all 5, while the tab caption still
        // counts all 5.
        QVERIFY(righe >= 1 && righe < 5);
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" %1 nuovi ordini").arg(righe));
        nuovi.EditCercaOrdini->clear();
        QTest::mouseClick(nuovi.BtnCercaOrdini, Qt::LeftButton);
        QCOMPARE(nuovi.GetNumeroOrdini(), 5);
    }

    // Typing filters the customers, Enter with one entry selects it and only
    // ORVALIS enables "Da FTP"; Enter on an empty text leaves no customer.
    void selettoreCliente()
    {
        int importazioni = 0;
        // The FTP import is replaced by a hook that counts its calls and reports success.
        uiHooks().importaDaFtp = [&] {
            ++importazioni;
            TMxEsito e;
            e.isOk = true;
            return e;
        };
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        TMainForm& mf = *m_form;
        ComboEditCliente& combo = *mf.ComboEditCliente_;
        QVERIFY(combo.isEnabled());
        QCOMPARE(combo.lineEdit()->text(), kVistaro);
        QVERIFY(!mf.frameNuoviOrdini->BtnCaricaDaFtp->isEnabled());
        // The check uses isVisibleTo the frame rather than isVisible, so the result does not
        // depend on which tab is current.
        QVERIFY(mf.frameNuoviOrdini->BtnPrestaShopDownload->isVisibleTo(mf.frameNuoviOrdini));

        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        premi(QStringLiteral("CtrlA T:orv"));
        // "orv" leaves only Orvalis among the entries.
        QCOMPARE(combo.voci(), QStringList{kOrvalis});
        premi(QStringLiteral("Return"));
        QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("ORVALIS"));
        QCOMPARE(combo.lineEdit()->text(), kOrvalis);
        QVERIFY(mf.frameNuoviOrdini->BtnCaricaDaFtp->isEnabled());
        QVERIFY(!mf.frameNuoviOrdini->BtnPrestaShopDownload->isVisibleTo(mf.frameNuoviOrdini));
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QTest::mouseClick(mf.frameNuoviOrdini->BtnCaricaDaFtp, Qt::LeftButton);
        QCOMPARE(importazioni, 1);
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" Importazione completata."));

        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        premi(QStringLiteral("CtrlA Backspace"));
        // An empty text lists a blank entry first, then both customers.
        QCOMPARE(combo.voci(), (QStringList{QString(), kOrvalis, kVistaro}));
        premi(QStringLiteral("Return"));
        // Index -1 means no customer is chosen. The per-customer commands are then disabled.
        QCOMPARE(SessionLib()->indiceClienteCorrente, -1);
        QVERIFY(!mf.frameNuoviOrdini->BtnCaricaDaFtp->isEnabled());
        QVERIFY(!mf.frameNuoviOrdini->BtnCreaNuovoOrdine->isEnabled());
        QVERIFY(!mf.frameNuoviOrdini->BtnPrestaShopDownload->isVisibleTo(mf.frameNuoviOrdini));
        QVERIFY(mf.frameNuoviOrdini->GetNumeroOrdini() >= 5);
    }

    // A failing shop connector: CONFERMA shows the code-7 message and
    // reloads nothing; "Elimina" shows it and reloads all the same.
    void risposta7DelNegozio()
    {
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        guastaConnettore("VISTARO");
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        const auto& v = nuovi.modello->listBeanSpedizioneVisualizzati();
        // The loop keeps the last PrestaShop order in the list.
        int riga = -1;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->cvDbBeanSpedizione.cvDbid_connettore == int(TIdConnettore::PrestaShop))
                riga = int(i);
        QVERIFY(riga >= 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, riga);
        QTest::mouseClick(nuovi.BtnConfermaOrdini, Qt::LeftButton);
        // The message must match exactly, including the "\r\n" between its two sentences.
        const QString atteso = QStringLiteral("Si è verificato un errore durante l'aggiornamento degli ordini su "
                                              "PrestaShop.\r\nProcedere con l'aggiornamento manuale degli ordini.");
        QCOMPARE(m_interazione->messaggi, QStringList{atteso});
        // The failed confirmation keeps the tick and stays on tab 0.
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati(), std::vector<int>{riga});
        QCOMPARE(m_form->TabControlMain->currentIndex(), 0);

        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        // "Elimina" shows the same message a second time and clears the ticks, but the order count
        // stays at 5.
        QCOMPARE(m_interazione->messaggi, (QStringList{atteso, atteso}));
        QVERIFY(nuovi.modello->listIndiciOrdiniSelezionati().empty());
        QCOMPARE(m_form->TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
    }

    // "Annulla stampa" refused by the shop (code 7): the shipment stays to be
    // sent and no copy goes to the print tab, so nothing can travel twice.
    void annullaStampaRifiutataDalNegozio()
    {
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        TMainForm& mf = *m_form;
        guastaConnettore("VISTARO");
        mf.TabControlMain->setCurrentIndex(2);
        TFrameInvia& invia = *mf.frameInvia;
        const auto& v = invia.modello->listBeanSpedizioneVisualizzati();
        int riga = -1;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->cvDbBeanSpedizione.cvDbid_connettore == int(TIdConnettore::PrestaShop))
                riga = int(i);
        // The test is skipped when no PrestaShop order is waiting to be sent.
        if (riga < 0)
            QSKIP("the demo data has no shop order to send");
        // The captions are read before the click. After a reload they must match exactly, so
        // nothing moved.
        const QString daStampare = mf.TabControlMain->tabText(1);
        const QString daInviare = mf.TabControlMain->tabText(2);
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, riga);
        QTest::mouseClick(invia.BtnAnnullaStampa, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(m_interazione->messaggi.front().contains(QLatin1String("PrestaShop")));
        mf.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        QCOMPARE(mf.TabControlMain->tabText(1), daStampare);
        QCOMPARE(mf.TabControlMain->tabText(2), daInviare);
    }

    // The ticks belong to orders. Tick the top order of "Stampa", then the
    // list changes around it: it stays the one ticked order (or, for another
    // customer, nothing is ticked), and STAMPA follows.
    void selezioneSegueGliOrdini_data()
    {
        // Each action changes the list around the ticked order. Only the switch to another
        // customer and back loses the tick.
        QTest::addColumn<QString>("azione");
        QTest::addColumn<bool>("restaSpuntato");
        QTest::newRow("F5") << "F5" << true;
        QTest::newRow("Aggiorna") << "Aggiorna" << true;
        QTest::newRow("ordinamento poi F5") << "ordina" << true;
        QTest::newRow("nuovo ordine da stampare") << "nuovo" << true;
        QTest::newRow("ricerca che lo nasconde e poi lo mostra") << "ricerca" << true;
        QTest::newRow("cambio cliente e ritorno") << "cliente" << false;
    }

    void selezioneSegueGliOrdini()
    {
        QFETCH(QString, azione);
        QFETCH(bool, restaSpuntato);
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        mf.TabControlMain->setCurrentIndex(1);
        TFrameStampa& stampa = *mf.frameStampa;
        OrdiniGridModel& m = *stampa.modello;
        // The check box of the top row is ticked, and that order's id is what must remain ticked.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        const int id = m.listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        QCOMPARE(idSpuntati(m), std::vector<int>{id});

        if (azione == QLatin1String("F5")) {
            premi(QStringLiteral("F5"));
        } else if (azione == QLatin1String("Aggiorna")) {
            QTest::mouseClick(mf.BtnAggiorna, Qt::LeftButton);
        } else if (azione == QLatin1String("ordina")) {
            cliccaIntestazione(stampa.GridOrdini, OrdiniGridModel::ColPeso);
            premi(QStringLiteral("F5"));
        } else if (azione == QLatin1String("nuovo")) {
            // Another workstation confirms an order: it comes in on top.
            TBeanSpedizione* nuovo = mf.frameNuoviOrdini->modello->listBeanSpedizioneVisualizzati()[0];
            // The state changes outside the window, as from another workstation. After F5,
            // "Stampa" shows 4 rows and the tick is still on the same id.
            QVERIFY(cambiaStatoSpedizioni({nuovo}, TSpedizioneStato::DaStampare).riuscito());
            premi(QStringLiteral("F5"));
            QCOMPARE(stampa.GetNumeroOrdini(), 4);
        } else if (azione == QLatin1String("ricerca")) {
            // The search for row 1's reference hides the ticked order. A hidden order counts as
            // unticked and disables STAMPA. Clearing the search shows it, ticked again.
            const QString altro = m.listBeanSpedizioneVisualizzati()[1]->cvDbBeanSpedizione.cvDbrif_cliente;
            QTest::mouseClick(stampa.EditCercaOrdini, Qt::LeftButton);
            premi(QStringLiteral("T:") + altro + QStringLiteral(" Return"));
            QCOMPARE(stampa.GetNumeroOrdini(), 1);
            QVERIFY2(idSpuntati(m).empty(), "a hidden order is not handed to a command");
            QVERIFY(!stampa.BtnStampaEtichette->isEnabled());
            premi(QStringLiteral("CtrlA Backspace Return"));
            QCOMPARE(stampa.GetNumeroOrdini(), 3);
        } else if (azione == QLatin1String("cliente")) {
            // The keyboard is used to go to VISTARO and back. The ticks are gone by the first
            // switch and are not restored on return.
            scegliClienteDaTastiera(QStringLiteral("vist"));
            QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("VISTARO"));
            QVERIFY(idSpuntati(m).empty());
            scegliClienteDaTastiera(QStringLiteral("orv"));
            QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("ORVALIS"));
        }
        QCOMPARE(idSpuntati(m), restaSpuntato ? std::vector<int>{id} : std::vector<int>{});
        QCOMPARE(stampa.BtnStampaEtichette->isEnabled(), restaSpuntato);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
    }

    // Space ticks the current row (never starting an edit), Ctrl+A ticks
    // every shown order; the keys go to the grid that has the focus.
    void tastieraDellaGriglia()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        m_form->TabControlMain->setCurrentIndex(1);
        TFrameStampa& stampa = *m_form->frameStampa;
        OrdiniGridModel& m = *stampa.modello;
        // Maps a shown row to its order id. It is read at each step, so it follows the current
        // order of the list.
        const auto riga = [&](int r) { return m.listBeanSpedizioneVisualizzati()[size_t(r)]->cvDbBeanSpedizione.cvDbid_spedizione; };
        // The click on a data cell gives the grid the focus and ticks row 0.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(stampa.GridOrdini));
        QCOMPARE(idSpuntati(m), std::vector<int>{riga(0)});
        premi(QStringLiteral("Space"));
        QVERIFY(idSpuntati(m).empty());
        // Down moves to row 1 and Space ticks it. Ctrl+A then ticks all three shown orders.
        premi(QStringLiteral("Down Space"));
        QCOMPARE(idSpuntati(m), std::vector<int>{riga(1)});
        QVERIFY(stampa.BtnStampaEtichette->isEnabled());
        premi(QStringLiteral("CtrlA"));
        QCOMPARE(idSpuntati(m).size(), size_t(3));
        // The test expects the click on the editable Peso cell of row 2 to keep the three ticks.
        // Space then unticks row 2 without an editor, leaving rows 1 and 0 and no modification.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColPeso, 2);
        premi(QStringLiteral("Space"));
        QVERIFY2(!stampa.GridOrdini->findChild<QLineEdit*>(), "Space opened no editor");
        QCOMPARE(idSpuntati(m), (std::vector<int>{riga(1), riga(0)}));
        QVERIFY(!m.isOrdiniModificati());
    }

    // A weight typed in "Stampa" and not applied: every command that would
    // print, send, reload or leave asks Applica / Scarta / Annulla first.
    void modificheInSospeso_data()
    {
        using S = Interazione::SceltaModifiche;
        // A pesoSulServer of 7.5 expects the typed weight to be stored. Applica stores it, while
        // Scarta and Annulla leave the server's weight. Annulla also stops the action, and the
        // search asks nothing.
        QTest::addColumn<QString>("azione");
        QTest::addColumn<int>("scelta");
        QTest::addColumn<int>("domande");
        QTest::addColumn<bool>("eseguito");
        QTest::addColumn<double>("pesoSulServer"); // 0: the weight the server had
        QTest::newRow("STAMPA applica") << "STAMPA" << int(S::Applica) << 1 << true << 7.5;
        QTest::newRow("STAMPA scarta") << "STAMPA" << int(S::Scarta) << 1 << true << 0.0;
        QTest::newRow("STAMPA annulla") << "STAMPA" << int(S::Annulla) << 1 << false << 0.0;
        QTest::newRow("F5 scarta") << "F5" << int(S::Scarta) << 1 << true << 0.0;
        QTest::newRow("F5 annulla") << "F5" << int(S::Annulla) << 1 << false << 0.0;
        QTest::newRow("INVIA applica") << "INVIA" << int(S::Applica) << 1 << true << 7.5;
        QTest::newRow("INVIA annulla") << "INVIA" << int(S::Annulla) << 1 << false << 0.0;
        QTest::newRow("cambio cliente applica") << "cliente" << int(S::Applica) << 1 << true << 7.5;
        QTest::newRow("cambio cliente annulla") << "cliente" << int(S::Annulla) << 1 << false << 0.0;
        QTest::newRow("chiusura applica") << "chiusura" << int(S::Applica) << 1 << true << 7.5;
        QTest::newRow("chiusura annulla") << "chiusura" << int(S::Annulla) << 1 << false << 0.0;
        QTest::newRow("ricerca non chiede e non perde") << "ricerca" << int(S::Annulla) << 0 << true << 0.0;
    }

    void modificheInSospeso()
    {
        QFETCH(QString, azione);
        QFETCH(int, scelta);
        QFETCH(int, domande);
        QFETCH(bool, eseguito);
        QFETCH(double, pesoSulServer);
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        // The spy shows whether closing the window really ended it.
        QSignalSpy chiusa(&mf, &TMainForm::chiusa);
        mf.TabControlMain->setCurrentIndex(1);
        TFrameStampa& stampa = *mf.frameStampa;
        OrdiniGridModel& m = *stampa.modello;
        TBeanSpedizione* ordine = m.listBeanSpedizioneVisualizzati()[0];
        const int id = ordine->cvDbBeanSpedizione.cvDbid_spedizione;
        const double pesoPrima = ordine->cvDbBeanSpedizione.cvDbpeso;
        // The starting weight must differ from 7.5, or the server check could not tell the
        // outcomes apart.
        QVERIFY(pesoPrima != 7.5);
        const QString daInviare = mf.TabControlMain->tabText(2);

        // The check-box click puts the current cell on ColSelezione. Right arrows then step across
        // to Peso.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        // To the "Peso" cell with the arrows, then the new weight.
        for (int c = OrdiniGridModel::ColSelezione; c < OrdiniGridModel::ColPeso; ++c)
            premi(QStringLiteral("Right"));
        QCOMPARE(stampa.GridOrdini->currentIndex().column(), int(OrdiniGridModel::ColPeso));
        // Return commits the edit with its decimal comma, which leaves a pending modification and
        // shows the apply button.
        premi(QStringLiteral("T:7,5 Return"));
        QVERIFY2(ordine->cvDbBeanSpedizione.cvDbpeso == 7.5, qPrintable(m_interazione->messaggi.join('|')));
        QVERIFY(stampa.BtnApplicaModifiche->isVisible());

        // This is the single queued answer to the Applica / Scarta / Annulla question.
        m_interazione->scelte = {Interazione::SceltaModifiche(scelta)};
        if (azione == QLatin1String("STAMPA")) {
            QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
            // The order's state field in the Manager is compared with 3 to tell whether printing
            // ran.
            QCOMPARE(ordineNelManager(id)->cvDbBeanSpedizione.cvDbid_spedizione_stato == 3, eseguito);
        } else if (azione == QLatin1String("F5")) {
            premi(QStringLiteral("F5"));
            QCOMPARE(mf.LabelStatusBar->text() == QLatin1String(" Aggiornamento completato."), eseguito);
        } else if (azione == QLatin1String("INVIA")) {
            mf.TabControlMain->setCurrentIndex(2);
            cliccaCella(mf.frameInvia->GridOrdini, OrdiniGridModel::ColSelezione, 0);
            QTest::mouseClick(mf.frameInvia->BtnInvia, Qt::LeftButton);
            // A changed "Invia" caption means the send went ahead.
            QCOMPARE(mf.TabControlMain->tabText(2) != daInviare, eseguito);
        } else if (azione == QLatin1String("cliente")) {
            scegliClienteDaTastiera(QStringLiteral("vist"));
            QCOMPARE(SessionLib()->getCodiceCliente() == QLatin1String("VISTARO"), eseguito);
            QCOMPARE(mf.ComboEditCliente_->lineEdit()->text(), eseguito ? kVistaro : kOrvalis);
        } else if (azione == QLatin1String("chiusura")) {
            mf.close();
            // When Annulla stops the close, chiusa is not emitted and the window stays visible.
            QCOMPARE(chiusa.size(), eseguito ? 1 : 0);
            QCOMPARE(mf.isVisible(), !eseguito);
        } else if (azione == QLatin1String("ricerca")) {
            QTest::mouseClick(stampa.EditCercaOrdini, Qt::LeftButton);
            // "zzz" hides every row and clearing the search brings all 3 back. No question is
            // asked and the typed weight stays pending.
            premi(QStringLiteral("T:zzz Return CtrlA Backspace Return"));
            QCOMPARE(stampa.GetNumeroOrdini(), 3);
        }
        QCOMPARE(m_interazione->domandeModifiche.size(), domande);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // Annulla, including the search row that asks nothing, must keep the typed 7.5 and leave
        // the apply button available.
        const bool inSospeso = scelta == int(Interazione::SceltaModifiche::Annulla);
        if (inSospeso) {
            QVERIFY2(m.isOrdiniModificati(), "nothing typed is lost without a question");
            QCOMPARE(ordine->cvDbBeanSpedizione.cvDbpeso, 7.5);
            QVERIFY(stampa.BtnApplicaModifiche->isVisibleTo(&stampa));
        } else {
            QVERIFY(!m.isOrdiniModificati());
        }

        // What the server keeps, read afresh.
        ScegliClienteCorrente(QStringLiteral("ORVALIS"));
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        mf.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
        const TBeanSpedizione* sulServer = ordineNelManager(id);
        QVERIFY(sulServer);
        // For example, "STAMPA applica" finds 7.5 on the server, while every Scarta or Annulla row
        // finds the weight read before the edit.
        QCOMPARE(sulServer->cvDbBeanSpedizione.cvDbpeso, pesoSulServer > 0 ? pesoSulServer : pesoPrima);
    }

    // The customer selector answers Enter in every state the keyboard
    // reaches, and a choice reloads the orders exactly once.
    void selettoreClienteDaTastiera_data()
    {
        // The rows give the customer code expected afterwards, with an empty string for none, and
        // the number of reloads. "s" matches both descriptions, so Return only opens the list.
        // Return on the current customer still reloads once.
        QTest::addColumn<QString>("tasti");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<int>("ricariche");
        QTest::newRow("digita e Invio") << "CtrlA T:orv Return" << "ORVALIS" << 1;
        QTest::newRow("digita, Esc, Invio") << "CtrlA T:orv Escape Return" << "ORVALIS" << 1;
        QTest::newRow("freccia sulla voce e Invio") << "CtrlA T:orv Down Return" << "ORVALIS" << 1;
        QTest::newRow("svuota e Invio") << "CtrlA Backspace Return" << "" << 1;
        QTest::newRow("svuota, Esc (rinuncia), Invio") << "CtrlA Backspace Escape Return" << "VISTARO" << 1;
        QTest::newRow("più clienti: Invio mostra la lista") << "CtrlA T:s Return" << "VISTARO" << 0;
        QTest::newRow("più clienti: Invio, freccia, Invio") << "CtrlA T:s Return Down Return" << "ORVALIS" << 1;
        QTest::newRow("Invio sul cliente corrente") << "Return" << "VISTARO" << 1;
        QTest::newRow("digita e Esc due volte") << "CtrlA T:orv Escape Escape" << "VISTARO" << 0;
    }

    void selettoreClienteDaTastiera()
    {
        QFETCH(QString, tasti);
        QFETCH(QString, cliente);
        QFETCH(int, ricariche);
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        ComboEditCliente& combo = *m_form->ComboEditCliente_;
        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        QVERIFY(QApplication::focusWidget() == &combo || QApplication::focusWidget() == combo.lineEdit());
        // this-> is needed because the fetched local ricariche hides the member function of the
        // same name.
        const int prima = this->ricariche();
        premi(tasti);
        QCOMPARE(SessionLib()->getCodiceCliente(), cliente);
        QCOMPARE(this->ricariche() - prima, ricariche);
        // After a choice, or after Esc twice, the text shows the current customer's description.
        if (ricariche > 0 || tasti.endsWith(QLatin1String("Escape Escape")))
            QCOMPARE(combo.lineEdit()->text(), SessionLib()->getDescrizioneCliente());
        if (ricariche > 0)
            QVERIFY(!combo.isListaAperta());
        else if (!tasti.endsWith(QLatin1String("Escape")))
            QVERIFY2(combo.isListaAperta(), "Enter with several matches shows them");
    }

    // The login window from the keyboard: the focus starts where there is
    // something to do, and Enter logs in from every field and on "Log in".
    void loginDaTastiera_data()
    {
        QTest::addColumn<bool>("credenzialiSalvate");
        QTest::addColumn<QString>("tasti");
        QTest::addColumn<bool>("accede");
        QTest::addColumn<bool>("termina");
        // The focus starts on the customer code, and Tab moves through user, password, "Log in"
        // and "Annulla", in the order the rows use.
        const QString campi = QStringLiteral("T:ORVALIS Tab T:demo Tab T:demo2026");
        QTest::newRow("Invio nella password") << false << campi + " Return" << true << false;
        QTest::newRow("Invio nel nome utente") << false << campi + " Backtab Return" << true << false;
        QTest::newRow("Tab su Log in e Invio") << false << campi + " Tab Return" << true << false;
        QTest::newRow("Tab su Log in e Spazio") << false << campi + " Tab Space" << true << false;
        QTest::newRow("Tab su Annulla e Invio") << false << campi + " Tab Tab Return" << false << true;
        QTest::newRow("salvate: Invio") << true << "Return" << true << false;
        QTest::newRow("salvate: Invio nella password") << true << "Backtab Return" << true << false;
    }

    void loginDaTastiera()
    {
        QFETCH(bool, credenzialiSalvate);
        QFETCH(QString, tasti);
        QFETCH(bool, accede);
        QFETCH(bool, termina);
        // The saved credentials store the password's digest. With them, the focus starts on "Log
        // in".
        if (credenzialiSalvate)
            m_documenti->scriviIni(QStringLiteral("[Url]\nserver=%1\n[Login]\nusername=demo\npassword=%2\n"
                                                  "cod_cliente_default=ORVALIS\n")
                                       .arg(url(), md5Hex(kPassword)));
        TLoginForm login;
        QSignalSpy fine(&login, &TLoginForm::terminato);
        int aperture = 0;
        // The replacement only counts, so a successful login opens no main window.
        login.mostraMainForm = [&] {
            ++aperture;
            return true;
        };
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QWidget* primo = credenzialiSalvate ? static_cast<QWidget*>(login.BtnLogin) : login.EditCodiceCliente;
        QCOMPARE(QApplication::focusWidget(), primo);
        // "Log in" is the default button, so Return in any field presses it.
        QVERIFY(login.BtnLogin->isDefault());
        premi(tasti);
        QCOMPARE(aperture, accede ? 1 : 0);
        // terminato is emitted once, on a login or on "Annulla".
        QCOMPARE(fine.size(), accede || termina ? 1 : 0);
        // Any message left must belong to a successful login. A failed keyboard login shows up
        // here with its text.
        QVERIFY2(login.LabelMessaggio->text().isEmpty() || accede, qPrintable(login.LabelMessaggio->text()));
    }

    // The focused "Log in" shows a ring: the button looks different with the focus.
    void loginAnelloDiFuoco()
    {
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        login.EditCodiceCliente->setFocus();
        // The button is grabbed without and then with the focus. The two images have the same size
        // but differ in their pixels.
        const QImage senza = login.BtnLogin->grab().toImage();
        login.BtnLogin->setFocus();
        QVERIFY(login.BtnLogin->hasFocus());
        const QImage con = login.BtnLogin->grab().toImage();
        QCOMPARE(con.size(), senza.size());
        QVERIFY(con != senza);
    }

    // A document the desktop cannot open is reported with its path, whether
    // the file is missing, the opener cannot be run or gives up later.
    void aperturaFallita_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("avviso");
        QTest::newRow("file mancante") << "mancante" << true;
        QTest::newRow("apertura non registrabile") << "registro" << true;
        QTest::newRow("nessun programma per il file") << "rifiuta" << true;
        QTest::newRow("programma trovato") << "accetta" << false;
    }

    void aperturaFallita()
    {
        QFETCH(QString, caso);
        QFETCH(bool, avviso);
        // As in the dialog tests, the existing PDF is the one opened, except in the missing-file
        // case.
        QString file = m_documenti->path() + QStringLiteral("/etichette 2027.pdf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QByteArray path = qgetenv("PATH");
        // The fake opener lives in this folder and is removed with it at the end.
        QTemporaryDir bin;
        if (caso == QLatin1String("mancante")) {
            file = m_documenti->path() + QStringLiteral("/non/esiste.pdf");
        } else if (caso == QLatin1String("registro")) {
            qputenv("CORVANE_OPEN_LOG", m_documenti->path().toUtf8()); // a folder: nothing can be written
        } else {
            qunsetenv("CORVANE_OPEN_LOG");
            QFile opener(bin.path() + QStringLiteral("/xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write(caso == QLatin1String("rifiuta") ? "#!/bin/sh\nexit 3\n" : "#!/bin/sh\nexit 0\n");
            opener.close();
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            qputenv("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
        }
        QStringList avvisi;
        // The callback captures the local list, so it is cleared at the end.
        platform::setAvvisoAperturaFallita([&](const QString& p) { avvisi << p; });
        const bool aperto = platform::apriFile(file);
        qputenv("PATH", path);
        // The warning may arrive after apriFile returns, so the event loop is polled for it.
        if (avviso)
            QTRY_COMPARE(avvisi, QStringList{file});
        else
            QTest::qWait(300);
        QCOMPARE(avvisi.isEmpty(), !avviso);
        QCOMPARE(aperto, caso == QLatin1String("rifiuta") || caso == QLatin1String("accetta"));
        platform::setAvvisoAperturaFallita({});
    }

    // In the window the failure reaches the operator, with the path of the
    // labels just written (which stay where they are).
    void stampaConAperturaFallita()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        // As in the "registro" case, a folder as the open log makes opening the labels fail.
        qputenv("CORVANE_OPEN_LOG", m_documenti->path().toUtf8());
        m_form->TabControlMain->setCurrentIndex(1);
        TFrameStampa& stampa = *m_form->frameStampa;
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        const QString messaggio = m_interazione->messaggi.front();
        QVERIFY2(messaggio.startsWith(QLatin1String("Impossibile aprire /")), qPrintable(messaggio));
        QVERIFY(messaggio.endsWith(QLatin1String(".pdf")));
        // The path after the message prefix must still exist: the labels were written and left in
        // place.
        QVERIFY(QFile::exists(messaggio.mid(int(qstrlen("Impossibile aprire ")))));
        // "Stampa" drops from 3 to 2, so the print went ahead although opening failed.
        QCOMPARE(m_form->TabControlMain->tabText(1), QStringLiteral("Stampa (2)"));
    }

    // The message boxes: an icon by kind, a text that can be selected and
    // copied, and never so narrow that the caption is cut.
    void finestreDiMessaggio_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("icona");
        QTest::newRow("INI mancante") << "INI file non trovato" << int(QMessageBox::Warning);
        QTest::newRow("apertura fallita") << "Impossibile aprire /tmp/x.pdf" << int(QMessageBox::Warning);
        QTest::newRow("errore del server") << "Errore: Ordine non trovato: 12" << int(QMessageBox::Warning);
        QTest::newRow("informazione") << "Ordini importati: 3" << int(QMessageBox::Information);
    }

    void finestreDiMessaggio()
    {
        QFETCH(QString, testo);
        QFETCH(int, icona);
        int iconaMostrata = -1, larghezza = 0, larghezzaTitolo = 0;
        bool selezionabile = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            iconaMostrata = int(box->icon());
            selezionabile = box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            larghezza = box->width();
            larghezzaTitolo = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 120;
            box->accept();
        });
        InterazioneWidgets().showMessage(testo);
        QCOMPARE(iconaMostrata, icona);
        QVERIFY(selezionabile);
        QVERIFY2(larghezza >= larghezzaTitolo, qPrintable(QString::number(larghezza)));
    }

    // Qt's own texts come in Italian.
    void testiQtInItaliano()
    {
        QDialogButtonBox pulsanti(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(pulsanti.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annulla"));
        QCOMPARE(pulsanti.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), QStringLiteral("Apri"));
        QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:"));
    }

    // The grid stays in place when the operator changes tab: every toolbar has
    // the same height.
    void riepilogoEBarreDeiPulsanti()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        std::vector<int> alti;
        // Tab 3 is left out. After each switch, processEvents lets the layout settle before the
        // grid's position is read.
        for (int t : {0, 1, 2, 4, 5}) {
            mf.TabControlMain->setCurrentIndex(t);
            QApplication::processEvents();
            auto* frame = qobject_cast<TFrameOrdini*>(mf.TabControlMain->currentWidget());
            QVERIFY(frame);
            alti.push_back(frame->GridOrdini->mapTo(&mf, QPoint(0, 0)).y());
        }
        // Every top edge is equal exactly when the count of the first value equals the number of
        // values.
        QCOMPARE(std::count(alti.begin(), alti.end(), alti.front()), std::ptrdiff_t(alti.size()));
    }

    // A missing folder is reported, the dialog stays open and the other
    // settings are stored all the same.
    void impostazioniCartellaMancante()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        // Built with true, the label-format combo offers four entries, and the first is selected.
        TImpostazioniForm form(true);
        form.CaricaParametri();
        QCOMPARE(form.ComboBoxFormatoStampaEtichette->count(), 4);
        QCOMPARE(form.ComboBoxFormatoStampaEtichette->currentIndex(), 0);
        const QString cartellaPrima = SessionLib()->pathLdv;
        form.show();
        form.EditPathArchivioEtichette->setText(m_documenti->path() + QStringLiteral("/non/esiste/"));
        form.ComboBoxFormatoStampaManifest->setCurrentIndex(1);
        form.ComboBoxFormatoStampaEtichette->setCurrentIndex(3);
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        // The exact text starts with "\n\r".
        QCOMPARE(m_interazione->messaggi,
                 QStringList{QStringLiteral("\n\rErrore: path archivio etichette non esistente")});
        QVERIFY(form.isVisible());
        // The folder is not taken, while the two formats are already in the INI.
        QCOMPARE(SessionLib()->pathLdv, cartellaPrima);
        QVERIFY(m_documenti->ini().contains(QStringLiteral("formato_manifest=per_collo")));
        QVERIFY(m_documenti->ini().contains(QStringLiteral("formato_etichetta=ZPL_10x10")));

        // The double click opens the folder chooser, whose answer is this path. The field gets it
        // with a separator added.
        m_interazione->cartellaScelta = m_documenti->path();
        QTest::mouseDClick(form.EditPathArchivioEtichette, Qt::LeftButton);
        QCOMPARE(m_interazione->titoliCartella, QStringList{QStringLiteral("Seleziona directory")});
        QCOMPARE(form.EditPathArchivioEtichette->text(), m_documenti->path() + QDir::separator());
        QTest::mouseClick(form.BtnSalva, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(SessionLib()->pathLdv, m_documenti->path() + QDir::separator());
    }

    void impostazioniSenza10x10()
    {
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        // The current format is ZPL_10x10, which the false form does not list. With no entry
        // chosen, saving stores A4_4.
        SessionLib()->formatoStampaEtichetta = QStringLiteral("ZPL_10x10");
        TImpostazioniForm form(false);
        form.CaricaParametri();
        QCOMPARE(form.ComboBoxFormatoStampaEtichette->count(), 3);
        form.EditPathArchivioEtichette->setText(m_documenti->path());
        form.ComboBoxFormatoStampaEtichette->setCurrentIndex(-1);
        form.BtnSalvaModificheClick();
        QCOMPARE(SessionLib()->formatoStampaEtichetta, QStringLiteral("A4_4"));
    }

    void regolePassword_data()
    {
        QTest::addColumn<QString>("corrente");
        QTest::addColumn<QString>("nuova");
        QTest::addColumn<QString>("conferma");
        QTest::addColumn<QString>("messaggio");
        // The rows cover a length of 8 to 31, a matching confirmation and a current password
        // checked case-sensitively. An empty new password changes nothing and shows no message,
        // even with a wrong current one.
        const QString p31(31, QLatin1Char('x'));
        QTest::newRow("7 caratteri") << kPassword << "abcdefg" << "abcdefg"
                                     << "\n\rInserire una password di almeno 8 caratteri";
        QTest::newRow("32 caratteri") << kPassword << QString(32, QLatin1Char('y')) << QString(32, QLatin1Char('y'))
                                      << "\n\rInserire una password di massimo 31 caratteri";
        QTest::newRow("conferma diversa") << kPassword << "nuovapass1" << "nuovapass2"
                                          << "\n\rLa nuova password e la password di conferma non coincidono.";
        QTest::newRow("corrente maiuscola") << kPassword.toUpper() << "nuovapass1" << "nuovapass1"
                                            << "\n\rPassword corrente non corretta.";
        QTest::newRow("vuota") << "qualsiasi" << "" << "altro" << "";
        QTest::newRow("31 caratteri") << kPassword << p31 << p31 << "";
    }

    void regolePassword()
    {
        QFETCH(QString, corrente);
        QFETCH(QString, nuova);
        QFETCH(QString, conferma);
        QFETCH(QString, messaggio);
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        const QString digestPrima = SessionLib()->BeanAutenticazione.password;
        TImpostazioniForm form(true);
        form.CaricaParametri();
        form.EditPasswordCorrente->setText(corrente);
        form.EditNuovaPassword->setText(nuova);
        form.EditConfermaPassword->setText(conferma);
        form.BtnSalvaModificheClick();
        QCOMPARE(m_interazione->messaggi, messaggio.isEmpty() ? QStringList{} : QStringList{messaggio});
        // The password changes only when there is no message and a new one was typed.
        const bool cambiata = messaggio.isEmpty() && !nuova.isEmpty();
        QCOMPARE(SessionLib()->BeanAutenticazione.password, cambiata ? md5Hex(nuova) : digestPrima);
        if (cambiata) {
            // The server takes the new password at the next login.
            PreparaSessioneNonAutenticata(notifierGui());
            QVERIFY(Login(FormToBeanAutenticazione(kUtente, nuova)).isOk);
        }
    }

    void aboutEVersione()
    {
        QCOMPARE(testoVersione(64), QStringLiteral("Versione 1.32 (64 bit)"));
        TAboutForm about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
        QCOMPARE(about.size(), QSize(467, 313));
    }

    void opzioni_data()
    {
        QTest::addColumn<QStringList>("opzioni");
        QTest::addColumn<int>("scelta");
        QTest::addColumn<bool>("conferma");
        QTest::addColumn<int>("risultato");
        const QStringList due{QStringLiteral("Formato del cliente"), QStringLiteral("Formato standard")};
        QTest::newRow("seconda") << due << 1 << true << 2;
        QTest::newRow("senza cambiare") << due << -2 << true << 1;
        QTest::newRow("annulla") << due << 1 << false << 0;
        QTest::newRow("nessuna opzione") << QStringList{} << -2 << true << 0;
    }

    void opzioni()
    {
        QFETCH(QStringList, opzioni);
        QFETCH(int, scelta);
        QFETCH(bool, conferma);
        QFETCH(int, risultato);
        int ottenuto = -1;
        // The dialog is modal, so the timer picks the entry and presses a button from inside its
        // event loop.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TInputTaskDialogForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Tracciato"));
            if (scelta >= -1)
                form->ComboBox1->setCurrentIndex(scelta);
            QTest::mouseClick(conferma ? form->BtnConfermaSelezione : form->BtnAnnulla, Qt::LeftButton);
        });
        ottenuto = MostraInputTaskDialog(QStringLiteral("Tracciato"), QStringLiteral("Scegliere il tracciato"), opzioni);
        QCOMPARE(ottenuto, risultato);
    }

    void opzioniChiusuraFinestra()
    {
        // Closing from the title bar gives the same 0 as cancelling.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QCOMPARE(MostraInputTaskDialog(QStringLiteral("T"), QStringLiteral("M"), {QStringLiteral("a")}), 0);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Translations and style are installed before any test builds a window.
    platform::installaTraduzioniQt(app);
    Stile::applicaStileApplicazione(app);
    FinestreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "finestre_test.moc"
