// The windows against the dev server: login, main window, the order tabs and
// their commands, the customer selector and the small dialogs.

#include "tests/ui/finestretestsupport.h"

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
#include "ui/stile.h"

#include <httplib.h>

#include <QApplication>
#include <QComboBox>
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

#include <memory>

namespace {

const QString kUtente = QStringLiteral("demo");
const QString kPassword = QStringLiteral("demo2026");
const QString kOrvalis = QStringLiteral("Orvalis Abbigliamento S.r.l.");
const QString kVistaro = QStringLiteral("Vistaro Casa e Giardino S.n.c.");

QPoint centroCella(const OrdiniGridView* grid, int column, int row)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

void cliccaCella(OrdiniGridView* grid, int column, int row)
{
    grid->scrollTo(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
}

// A real double click: a press and release, then the second press as a double click.
void doppioClic(OrdiniGridView* grid, int column, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
}

void cliccaIntestazione(OrdiniGridView* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, column));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

} // namespace

class FinestreTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AmbienteDocumenti> m_documenti;
    std::unique_ptr<InterazioneRegistrata> m_interazione;
    std::unique_ptr<TMainForm> m_form;

    QString url() const { return QString::fromStdString(m_server->baseUrl()); }

    // A logged-in session for the customer and its main window, shown.
    bool apriMainForm(const QString& codiceCliente)
    {
        PreparaSessioneNonAutenticata(notifierGui());
        if (!Login(FormToBeanAutenticazione(kUtente, kPassword)).isOk)
            return false;
        InizializzaSessioneAutenticata(codiceCliente);
        m_form = std::make_unique<TMainForm>();
        m_form->prepara();
        m_form->show();
        return QTest::qWaitForWindowExposed(m_form.get());
    }

    void guastaConnettore(const char* cliente)
    {
        httplib::Client admin("127.0.0.1", m_server->port());
        const auto r = admin.Post((std::string("/admin/connector-fail?cliente=") + cliente + "&fail=1").c_str());
        QVERIFY(r && r->status == 200);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<DevServerProcess>();
        m_documenti = std::make_unique<AmbienteDocumenti>(url());
        m_interazione = std::make_unique<InterazioneRegistrata>();
        uiHooks() = UiHooks();
    }

    void cleanup()
    {
        m_form.reset();
        SetManager(nullptr);
        SetManagerParametri(nullptr);
        SetSessionLib(nullptr);
        m_interazione.reset();
        m_documenti.reset();
        m_server.reset();
    }

    void loginConCredenzialiErrate()
    {
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        bool mainFormAperta = false;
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
        QVERIFY(!login.LabelMessaggio->text().contains(QLatin1String("connessione")));
        // Typing again clears the message.
        QTest::keyClick(login.EditPassword, Qt::Key_Backspace);
        QVERIFY(login.LabelMessaggio->text().isEmpty());
    }

    void loginServerIrraggiungibile()
    {
        m_documenti->scriviIni(QStringLiteral("[Url]\nserver=http://127.0.0.1:1\n"));
        TLoginForm login;
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(kPassword);
        login.EffettuaAutenticazioneUtente();
        QCOMPARE(login.LabelMessaggio->text(), QStringLiteral("Si è verificato un errore di connessione."));
    }

    void iniMancante()
    {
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
        QSignalSpy fine(&login, &TLoginForm::terminato);
        QVERIFY(login.InizializzaSessioneNonAutenticata({}));
        login.show();
        login.EditCodiceCliente->setText(QStringLiteral("ORVALIS"));
        login.EditUsername->setText(kUtente);
        login.EditPassword->setText(kPassword);

        QString titolo, tabNuovi, cliente;
        int larghezza = 0;
        bool loginNascosta = false;
        QTimer::singleShot(0, [&] {
            TMainForm* mf = TMainForm::istanza();
            QVERIFY(mf);
            loginNascosta = !login.isVisible();
            titolo = mf->windowTitle();
            tabNuovi = mf->TabControlMain->tabText(0);
            cliente = mf->ComboEditCliente_->lineEdit()->text();
            mf->resize(600, 500);
            larghezza = mf->width();
            mf->LogoutClick();
        });
        QTest::keyClick(login.EditPassword, Qt::Key_Return);
        QVERIFY(loginNascosta);
        QCOMPARE(titolo, QStringLiteral("Corvane Client 1.32"));
        QCOMPARE(tabNuovi, QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(cliente, kOrvalis);
        QCOMPARE(larghezza, TMainForm::kLarghezzaMinima);

        // Back at a fresh login, filled from the settings file the login wrote.
        QVERIFY(login.isVisible());
        QVERIFY(fine.isEmpty());
        QVERIFY(!SessionLib()->beanUtente);
        QCOMPARE(login.EditUsername->text(), kUtente);
        QCOMPARE(login.EditPassword->text(), md5Hex(kPassword));
        QCOMPARE(login.EditCodiceCliente->text(), QStringLiteral("ORVALIS"));
        QVERIFY(m_documenti->ini().contains(QStringLiteral("cod_cliente_default=ORVALIS")));

        // The stored digest logs in without typing the password.
        QTimer::singleShot(0, [] { TMainForm::istanza()->MenuItemChiudiClick(); });
        QTest::mouseClick(login.BtnLogin, Qt::LeftButton);
        QCOMPARE(fine.size(), 1);
        QVERIFY(!login.isVisible());
        QVERIFY(m_documenti->log().contains(QStringLiteral("Parametri eseguibile in input: (0)")));
    }

    void argomentiRigaDiComando_data()
    {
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
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (3)"));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (3)"));
        TFrameNuoviOrdini& nuovi = *mf.frameNuoviOrdini;
        QVERIFY(!nuovi.BtnConfermaOrdini->isEnabled());
        QVERIFY(!nuovi.BtnEliminaOrdini->isEnabled());

        mf.frameStampa->EditCercaOrdini->setText(QStringLiteral("qualcosa"));
        cliccaCella(mf.frameStampa->GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 2);
        QVERIFY(nuovi.BtnConfermaOrdini->isEnabled());
        QTest::mouseClick(nuovi.BtnConfermaOrdini, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (3)"));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (5)"));
        QCOMPARE(mf.TabControlMain->currentIndex(), 1);
        QVERIFY(mf.frameStampa->EditCercaOrdini->text().isEmpty());
        QVERIFY(mf.frameStampa->modello->listIndiciOrdiniSelezionati().empty());
        QVERIFY(nuovi.modello->listIndiciOrdiniSelezionati().empty());
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" 5 ordini da stampare"));

        TFrameStampa& stampa = *mf.frameStampa;
        QVERIFY(!stampa.BtnStampaEtichette->isEnabled());
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(stampa.BtnStampaEtichette->isEnabled());
        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (4)"));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (4)"));
        QVERIFY(stampa.modello->listIndiciOrdiniSelezionati().empty());
        const QStringList aperti = m_documenti->aperti();
        QCOMPARE(aperti.size(), 1);
        QVERIFY(aperti.front().endsWith(QLatin1String(".pdf")));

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
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" 10 spedizioni completate"));
    }

    void eliminaChiedeConferma()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        m_interazione->risposte = {false, true};
        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        QCOMPARE(m_interazione->domande, QStringList{QStringLiteral("Eliminare gli ordini selezionati?")});
        QCOMPARE(m_form->TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati().size(), size_t(1));
        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        QCOMPARE(m_form->TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (4)"));
        m_form->TabControlMain->setCurrentIndex(5);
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
        int conLdv = 0;
        for (const TBeanSpedizione* o : annullati.modello->listBeanSpedizioneVisualizzati())
            conLdv += o->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty() ? 0 : 1;
        QTest::mouseClick(annullati.GridOrdini->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(5, annullati.GridOrdini->horizontalHeader()->height() / 2));
        QCOMPARE(annullati.modello->listIndiciOrdiniSelezionati().size(), size_t(2));
        QTest::mouseClick(annullati.BtnRipristinaOrdineAnnullato, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(annullati.GetNumeroOrdini(), 0);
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
        QCOMPARE(m_interazione->aperti.size(), 1);
        QVERIFY(m_interazione->aperti.front().contains(QLatin1String("_manifest_")));
        QVERIFY(QFile::exists(m_interazione->aperti.front()));
        QCOMPARE(invia.modello->listIndiciOrdiniSelezionati().size(), size_t(2));
        QTest::mouseClick(invia.BtnRistampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(m_documenti->aperti().size(), 1);

        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        const QString rif = invia.modello->ordiniSelezionati().front()->cvDbBeanSpedizione.cvDbrif_cliente;
        QTest::mouseClick(invia.BtnAnnullaStampa, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(mf.TabControlMain->tabText(1), QStringLiteral("Stampa (4)"));
        QCOMPARE(mf.TabControlMain->tabText(2), QStringLiteral("Invia (2)"));
        mf.TabControlMain->setCurrentIndex(5);
        QCOMPARE(mf.frameOrdiniAnnullati->GetNumeroOrdini(), 3);
        mf.frameStampa->EditCercaOrdini->setText(rif);
        mf.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
        QCOMPARE(mf.frameStampa->GetNumeroOrdini(), 1);
        QVERIFY(mf.frameStampa->modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty());

        // The tracking pages have no state filter yet: the status text is empty.
        mf.TabControlMain->setCurrentIndex(3);
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" "));
        mf.MenuItemPrenotaRitiroSDAClick();
        QCOMPARE(m_interazione->aperti.last(), QStringLiteral("https://www.sda.it/wps/portal/Servizi_online/ritiro"));
    }

    // A double click opens the order's detail, except on the check box and
    // on the editable columns; the text columns widen to what they show.
    void doppioClicEColonne()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        OrdiniGridView* grid = nuovi.GridOrdini;
        grid->viewport()->repaint();
        int piuLungo = 0;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            piuLungo = std::max(piuLungo, grid->fontMetrics().horizontalAdvance(
                                              nuovi.modello->testoCella(OrdiniGridModel::ColDestinatario, r)));
        QVERIFY(grid->columnWidth(OrdiniGridModel::ColDestinatario) >= piuLungo + 10);
        QCOMPARE(grid->columnWidth(OrdiniGridModel::ColSelezione), 20);

        QString titolo;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            titolo = w->windowTitle();
            w->close();
        });
        doppioClic(grid, OrdiniGridModel::ColDestinatario, 0);
        const auto& s = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione;
        QCOMPARE(titolo, QStringLiteral("Modifica ordine ") + s.cvDbrif_ordine_cliente + QStringLiteral(" - ")
                             + s.cvDbrif_cliente);
        int aperti = 0;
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
        QCoreApplication::processEvents();
        QCOMPARE(aperti, 0);
        chiudiSeAperto();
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
        for (size_t i = 1; i < v.size(); ++i)
            QVERIFY(v[i - 1]->cvDbBeanSpedizione.cvDbid_spedizione > v[i]->cvDbBeanSpedizione.cvDbid_spedizione);

        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 3);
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
        QCOMPARE(m.listIndiciOrdiniSelezionati(), std::vector<int>{2});
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColCitta, 2);
        QVERIFY(m.listIndiciOrdiniSelezionati().empty());
        QVERIFY(!nuovi.BtnConfermaOrdini->isEnabled());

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
        QVERIFY(!m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("abc"), Qt::EditRole));
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());
        QVERIFY(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("2,5"), Qt::EditRole));
        QCOMPARE(ordine->cvDbBeanSpedizione.cvDbpeso, 2.5);
        QVERIFY(nuovi.BtnApplicaModifiche->isVisible());
        QTest::mouseClick(nuovi.BtnApplicaModifiche, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());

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
        nuovi.EditCercaOrdini->setText(nome.toUpper());
        QTest::keyClick(nuovi.EditCercaOrdini, Qt::Key_Return);
        QVERIFY(nuovi.modello->listIndiciOrdiniSelezionati().empty());
        const int righe = nuovi.GetNumeroOrdini();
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
        QVERIFY(mf.frameNuoviOrdini->BtnPrestaShopDownload->isVisibleTo(mf.frameNuoviOrdini));

        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("orv"));
        QCOMPARE(combo.voci(), QStringList{kOrvalis});
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
        QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("ORVALIS"));
        QCOMPARE(combo.lineEdit()->text(), kOrvalis);
        QVERIFY(mf.frameNuoviOrdini->BtnCaricaDaFtp->isEnabled());
        QVERIFY(!mf.frameNuoviOrdini->BtnPrestaShopDownload->isVisibleTo(mf.frameNuoviOrdini));
        QCOMPARE(mf.TabControlMain->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QTest::mouseClick(mf.frameNuoviOrdini->BtnCaricaDaFtp, Qt::LeftButton);
        QCOMPARE(importazioni, 1);
        QCOMPARE(mf.LabelStatusBar->text(), QStringLiteral(" Importazione completata."));

        combo.lineEdit()->selectAll();
        QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
        QCOMPARE(combo.voci(), (QStringList{QString(), kOrvalis, kVistaro}));
        QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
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
        int riga = -1;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->cvDbBeanSpedizione.cvDbid_connettore == int(TIdConnettore::PrestaShop))
                riga = int(i);
        QVERIFY(riga >= 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, riga);
        QTest::mouseClick(nuovi.BtnConfermaOrdini, Qt::LeftButton);
        const QString atteso = QStringLiteral("Si è verificato un errore durante l'aggiornamento degli ordini su "
                                              "PrestaShop.\r\nProcedere con l'aggiornamento manuale degli ordini.");
        QCOMPARE(m_interazione->messaggi, QStringList{atteso});
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati(), std::vector<int>{riga});
        QCOMPARE(m_form->TabControlMain->currentIndex(), 0);

        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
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
        if (riga < 0)
            QSKIP("the demo data has no shop order to send");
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

    // A missing folder is reported, the dialog stays open and the other
    // settings are stored all the same.
    void impostazioniCartellaMancante()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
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
        QCOMPARE(m_interazione->messaggi,
                 QStringList{QStringLiteral("\n\rErrore: path archivio etichette non esistente")});
        QVERIFY(form.isVisible());
        QCOMPARE(SessionLib()->pathLdv, cartellaPrima);
        QVERIFY(m_documenti->ini().contains(QStringLiteral("formato_manifest=per_collo")));
        QVERIFY(m_documenti->ini().contains(QStringLiteral("formato_etichetta=ZPL_10x10")));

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
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QCOMPARE(MostraInputTaskDialog(QStringLiteral("T"), QStringLiteral("M"), {QStringLiteral("a")}), 0);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Stile::applicaStileApplicazione(app);
    FinestreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "finestre_test.moc"
