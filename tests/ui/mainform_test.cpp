// The main window against the dev server: the order tabs and their
// commands, the grids, the search, the status bar, the customer selector
// and the edits not yet applied.

#include "support/finestre.h"

#include "session/login.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ui/comboeditcliente.h"
#include "ui/frameinvia.h"
#include "ui/framenuoviordini.h"
#include "ui/frameordiniannullati.h"
#include "ui/framestampa.h"
#include "ui/framestorico.h"
#include "ui/hooks.h"
#include "ui/mainform.h"
#include "ui/stile.h"
#include "platform/traduzioni.h"

#include <httplib.h>

#include <QApplication>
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

// Descriptions the customer selector shows for the two demo customers.
const QString kOrvalis = QStringLiteral("Orvalis Abbigliamento S.r.l.");
const QString kVistaro = QStringLiteral("Vistaro Casa e Giardino S.n.c.");

// Ids of the ticked orders in the order ordiniSelezionati returns them, used where row numbers
// change across sorts and reloads but the orders must stay the same.
std::vector<int> idSpuntati(const OrdiniGridModel& m)
{
    std::vector<int> ids;
    for (const TBeanSpedizione* o : m.ordiniSelezionati())
        ids.push_back(o->cvDbBeanSpedizione.cvDbid_spedizione);
    return ids;
}

// Looks an id up in the manager's list of orders that are neither cancelled nor completed; null
// when the order isn't there.
const TBeanSpedizione* ordineNelManager(int id)
{
    for (const auto& o : Manager()->listaTuttiGliOrdiniTranneAnnullatiECompletati)
        if (o->cvDbBeanSpedizione.cvDbid_spedizione == id)
            return o.get();
    return nullptr;
}

} // namespace

class MainFormTest : public QObject, public BancoFinestre {
    Q_OBJECT

private:
    // Counts the log lines written each time the orders are reloaded without cancelled or
    // completed ones; the difference before and after a key script is the number of reloads it
    // caused.
    int ricariche() const
    {
        return int(m_documenti->log().count(
            QStringLiteral("Interfaccia utente in aggiornamento (senza ordini annullati o completati)")));
    }

    // Chooses a customer in the selector with the keyboard, as a person does.
    void scegliClienteDaTastiera(const QString& testo)
    {
        // Clicking the line edit gives it the focus; Ctrl+A then selects its text so the typing
        // replaces it, and Return makes the choice.
        QTest::mouseClick(widget<ComboEditCliente>(QStringLiteral("ComboEditCliente"))->lineEdit(), Qt::LeftButton);
        premi(QStringLiteral("CtrlA T:") + testo + QStringLiteral(" Return"));
    }

    // Posts to the dev server's admin endpoint so the shop connector fails for the given customer;
    // the later commands on that customer's shop orders then get the code-7 answer.
    void guastaConnettore(const char* cliente)
    {
        httplib::Client admin("127.0.0.1", m_server->port());
        const auto r = admin.Post((std::string("/admin/connector-fail?cliente=") + cliente + "&fail=1").c_str());
        // Fails the test unless the server answered 200.
        QVERIFY(r && r->status == 200);
    }

private slots:
    // Qt Test calls init before each test function and cleanup after it, so every case opens a
    // fresh bench.
    void init() { avviaBanco(); }

    void cleanup() { chiudiBanco(); }

    // CONFERMA moves two orders to the print tab, which becomes current with
    // no search and no selection; STAMPA prints one; INVIA hands one over.
    void confermaStampaInvia()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        // Starting counts for ORVALIS on the dev server: 5 new, 3 to print, 3 to send.
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(schede()->tabText(1), QStringLiteral("Stampa (3)"));
        QCOMPARE(schede()->tabText(2), QStringLiteral("Invia (3)"));
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        QVERIFY(!nuovi.BtnConfermaOrdini->isEnabled());
        QVERIFY(!nuovi.BtnEliminaOrdini->isEnabled());

        // A search text and a tick are put on the print tab first, to check that CONFERMA clears
        // both when it switches there.
        scheda<TFrameStampa>().EditCercaOrdini->setText(QStringLiteral("qualcosa"));
        cliccaCella(scheda<TFrameStampa>().GridOrdini, OrdiniGridModel::ColSelezione, 0);
        // Rows 0 and 2 ticked: two orders confirmed, so new goes from 5 to 3 and print from 3 to
        // 5.
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 2);
        QVERIFY(nuovi.BtnConfermaOrdini->isEnabled());
        QTest::mouseClick(nuovi.BtnConfermaOrdini, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (3)"));
        QCOMPARE(schede()->tabText(1), QStringLiteral("Stampa (5)"));
        QCOMPARE(schede()->currentIndex(), 1);
        QVERIFY(scheda<TFrameStampa>().EditCercaOrdini->text().isEmpty());
        QVERIFY(scheda<TFrameStampa>().modello->listIndiciOrdiniSelezionati().empty());
        QVERIFY(nuovi.modello->listIndiciOrdiniSelezionati().empty());
        // The status bar describes the current tab, now print, and counts its rows after a leading
        // space.
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" 5 ordini da stampare"));

        TFrameStampa& stampa = scheda<TFrameStampa>();
        QVERIFY(!stampa.BtnStampaEtichette->isEnabled());
        // A click on a data cell ticks that row, which is enough to enable STAMPA.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(stampa.BtnStampaEtichette->isEnabled());
        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(schede()->tabText(1), QStringLiteral("Stampa (4)"));
        QCOMPARE(schede()->tabText(2), QStringLiteral("Invia (4)"));
        QVERIFY(stampa.modello->listIndiciOrdiniSelezionati().empty());
        // The print opened one file, a PDF.
        const QStringList aperti = m_documenti->aperti();
        QCOMPARE(aperti.size(), 1);
        QVERIFY(aperti.front().endsWith(QLatin1String(".pdf")));

        schede()->setCurrentIndex(2);
        TFrameInvia& invia = scheda<TFrameInvia>();
        // One order handed over: send goes from 4 to 3.
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QVERIFY(invia.BtnInvia->isEnabled());
        QTest::mouseClick(invia.BtnInvia, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QVERIFY(m_interazione->domande.isEmpty());
        QCOMPARE(schede()->tabText(2), QStringLiteral("Invia (3)"));
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" 3 ordini da inviare"));
        // Tab 4 holds the completed shipments.
        schede()->setCurrentIndex(4);
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" 10 spedizioni completate"));
    }

    void eliminaChiedeConferma()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        // The confirmations are answered in order: the first "no" keeps everything, the second
        // "yes" deletes.
        m_interazione->risposte = {false, true};
        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        QCOMPARE(m_interazione->domande, QStringList{QStringLiteral("Eliminare gli ordini selezionati?")});
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        // A refused deletion keeps the tick, so the second click deletes the same order.
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati().size(), size_t(1));
        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (4)"));
        // Tab 5 holds the cancelled orders: the 2 already there plus the deleted one make 3.
        schede()->setCurrentIndex(5);
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" 3 ordini annullati"));
    }

    // Restoring a cancelled order with a waybill sends it to "Invia", one
    // without to "Nuovi ordini".
    void ripristinaAnnullati()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        schede()->setCurrentIndex(5);
        TFrameOrdiniAnnullati& annullati = scheda<TFrameOrdiniAnnullati>();
        QCOMPARE(annullati.GetNumeroOrdini(), 2);
        // Counts the cancelled orders with a carrier reference, which decides which tab each one
        // goes back to.
        int conLdv = 0;
        for (const TBeanSpedizione* o : annullati.modello->listBeanSpedizioneVisualizzati())
            conLdv += o->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty() ? 0 : 1;
        // A click 5 pixels from the left edge of the header falls on the check-box column and
        // ticks every row.
        QTest::mouseClick(annullati.GridOrdini->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(5, annullati.GridOrdini->horizontalHeader()->height() / 2));
        QCOMPARE(annullati.modello->listIndiciOrdiniSelezionati().size(), size_t(2));
        QTest::mouseClick(annullati.BtnRipristinaOrdineAnnullato, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(annullati.GetNumeroOrdini(), 0);
        // With 2 cancelled orders of which conLdv have a waybill: for conLdv = 1 the captions read
        // "Nuovi ordini (6)" and "Invia (4)".
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (%1)").arg(5 + 2 - conLdv));
        QCOMPARE(schede()->tabText(2), QStringLiteral("Invia (%1)").arg(3 + conLdv));
    }

    // "Annulla stampa" sends the shipment to the cancelled tab and a copy to
    // the print tab; the manifest of shipments with one pickup is written and
    // opened, a reprint opens its labels; nothing asks a question.
    void comandiInviaEStorico()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        schede()->setCurrentIndex(2);
        TFrameInvia& invia = scheda<TFrameInvia>();
        // Two orders ticked for the manifest.
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QTest::mouseClick(invia.BtnGeneraManifest, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // The interaction stub records what is opened through it: one manifest file, which exists
        // on disk.
        QCOMPARE(m_interazione->aperti.size(), 1);
        QVERIFY(m_interazione->aperti.front().contains(QLatin1String("_manifest_")));
        QVERIFY(QFile::exists(m_interazione->aperti.front()));
        // The manifest leaves the selection in place, so the reprint below uses the same two
        // orders.
        QCOMPARE(invia.modello->listIndiciOrdiniSelezionati().size(), size_t(2));
        QTest::mouseClick(invia.BtnRistampaEtichette, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // The reprint opens its labels as a single document.
        QCOMPARE(m_documenti->aperti().size(), 1);

        // A second click on row 1's tick removes it, leaving row 0 as the only order for "Annulla
        // stampa".
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        const QString rif = invia.modello->ordiniSelezionati().front()->cvDbBeanSpedizione.cvDbrif_cliente;
        QTest::mouseClick(invia.BtnAnnullaStampa, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        const QString log = m_documenti->log();
        // The begin line of the command is logged before its end line.
        QVERIFY(log.indexOf(QLatin1String("TFrameInvia.BtnAnnullaStampaClick - begin"))
                < log.indexOf(QLatin1String("TFrameInvia.BtnAnnullaStampaClick - end")));
        QVERIFY(log.contains(QLatin1String("TFrameInvia.BtnAnnullaStampaClick - begin")));
        // Send loses the order (3 to 2), print gains its copy (3 to 4), and the cancelled tab goes
        // from 2 to 3.
        QCOMPARE(schede()->tabText(1), QStringLiteral("Stampa (4)"));
        QCOMPARE(schede()->tabText(2), QStringLiteral("Invia (2)"));
        schede()->setCurrentIndex(5);
        QCOMPARE(scheda<TFrameOrdiniAnnullati>().GetNumeroOrdini(), 3);
        // Searching the print tab for the order's customer reference finds only the copy, and the
        // copy has no carrier reference.
        scheda<TFrameStampa>().EditCercaOrdini->setText(rif);
        // Redraws the grids from the orders already loaded so the search takes effect.
        mf.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
        QCOMPARE(scheda<TFrameStampa>().GetNumeroOrdini(), 1);
        QVERIFY(scheda<TFrameStampa>()
                    .modello->listBeanSpedizioneVisualizzati()[0]
                    ->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty());

        // The tracking pages have no state filter yet: the status text is empty.
        schede()->setCurrentIndex(3);
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" "));
        // The pickup menu item opens the carrier's booking page through the interaction stub.
        scegliMenu(&mf, QStringLiteral("Ritiri"), QStringLiteral("Prenota ritiro SDA"));
        QCOMPARE(m_interazione->aperti.last(), QStringLiteral("https://www.sda.it/wps/portal/Servizi_online/ritiro"));
    }

    // A double click opens the order's detail, except on the check box and
    // on the editable columns; the text columns widen to what they show.
    void doppioClicEColonne()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        OrdiniGridView* grid = nuovi.GridOrdini;
        // The grid is painted before its columns are measured, since the text columns widen to
        // what they show.
        grid->viewport()->repaint();
        int piuLungo = 0;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            piuLungo = std::max(
                piuLungo,
                grid->fontMetrics().horizontalAdvance(nuovi.modello->testoCella(OrdiniGridModel::ColDestinatario, r)));
        // The recipient column is at least as wide as its widest text plus 10 pixels; the
        // check-box column is fixed at 20.
        QVERIFY(grid->columnWidth(OrdiniGridModel::ColDestinatario) >= piuLungo + 10);
        QCOMPARE(grid->columnWidth(OrdiniGridModel::ColSelezione), 20);

        QString titolo;
        // The detail dialog is modal, and the double click below returns only once it closes, so
        // its title is read and the dialog closed from a queued timer.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            titolo = w->windowTitle();
            w->close();
        });
        doppioClic(grid, OrdiniGridModel::ColDestinatario, 0);
        const auto& s = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione;
        // The title is "Modifica ordine", the customer's order reference, a dash, then the
        // customer reference of row 0.
        QCOMPARE(titolo,
                 QStringLiteral("Modifica ordine ") + s.cvDbrif_ordine_cliente + QStringLiteral(" - ")
                     + s.cvDbrif_cliente);
        int aperti = 0;
        // Queues a closer that counts a modal dialog if one is open, to tell which double clicks
        // open the detail.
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
        // Runs the queued closer, since the double click on the check box opened no dialog to wait
        // on.
        QCoreApplication::processEvents();
        QCOMPARE(aperti, 0);
        chiudiSeAperto();
        // The order reference column is not editable, so a double click there opens the detail.
        doppioClic(grid, OrdiniGridModel::ColRifOrdine, 1);
        QCOMPARE(aperti, 1);
    }

    // Header clicks sort ascending then descending, the check-box header
    // selects all then none, and the selected orders stay selected across sorts.
    void selezioneEOrdinamento()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        OrdiniGridModel& m = *nuovi.modello;
        const auto& v = m.listBeanSpedizioneVisualizzati();
        // On load, the new orders are listed with the highest id first.
        for (size_t i = 1; i < v.size(); ++i)
            QVERIFY(v[i - 1]->cvDbBeanSpedizione.cvDbid_spedizione > v[i]->cvDbBeanSpedizione.cvDbid_spedizione);

        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 3);
        // Kept to show that the ticks follow the orders, not the rows, through both sorts.
        const std::vector<TBeanSpedizione*> scelti = m.ordiniSelezionati();

        // The first click on a header sorts ascending by that column and the second descending,
        // and the header's sort indicator follows.
        cliccaIntestazione(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario);
        QCOMPARE(m.colonnaOrdinataCorrente(), std::optional<int>(OrdiniGridModel::ColDestinatario));
        QVERIFY(m.isColonnaOrdinataCrescente());
        for (size_t i = 1; i < v.size(); ++i)
            QVERIFY(confrontaTesto(v[i - 1]->cvDbBeanSpedizione.cvDbdest_nome, v[i]->cvDbBeanSpedizione.cvDbdest_nome)
                    <= 0);
        QVERIFY(m.ordiniSelezionati() == scelti);
        QCOMPARE(nuovi.GridOrdini->horizontalHeader()->sortIndicatorSection(), int(OrdiniGridModel::ColDestinatario));
        cliccaIntestazione(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario);
        QVERIFY(!m.isColonnaOrdinataCrescente());
        QCOMPARE(nuovi.GridOrdini->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(m.ordiniSelezionati() == scelti);

        // A click on a data cell selects only that row; again, none.
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColCitta, 2);
        // Only row 2 is ticked now; clicking it again leaves nothing ticked and disables CONFERMA.
        QCOMPARE(m.listIndiciOrdiniSelezionati(), std::vector<int>{2});
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColCitta, 2);
        QVERIFY(m.listIndiciOrdiniSelezionati().empty());
        QVERIFY(!nuovi.BtnConfermaOrdini->isEnabled());

        // A click on the check-box header ticks every shown row, the next one unticks them all.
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
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        OrdiniGridModel& m = *nuovi.modello;
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());
        TBeanSpedizione* ordine = m.listBeanSpedizioneVisualizzati()[0];
        const int id = ordine->cvDbBeanSpedizione.cvDbid_spedizione;
        // Text that is no number: setData refuses it, one message is shown and the button stays
        // hidden.
        QVERIFY(!m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("abc"), Qt::EditRole));
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());
        // "2,5" with a decimal comma is read as 2.5.
        QVERIFY(m.setData(m.index(0, OrdiniGridModel::ColPeso), QStringLiteral("2,5"), Qt::EditRole));
        QCOMPARE(ordine->cvDbBeanSpedizione.cvDbpeso, 2.5);
        QVERIFY(nuovi.BtnApplicaModifiche->isVisible());
        QTest::mouseClick(nuovi.BtnApplicaModifiche, Qt::LeftButton);
        // Still only the earlier message: applying the change adds none.
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!nuovi.BtnApplicaModifiche->isVisible());

        // Reloads from the server to show that 2.5 was stored, and the status bar reports the
        // update.
        m_form->AggiornaOrdini();
        bool trovato = false;
        for (const TBeanSpedizione* o : m.listBeanSpedizioneVisualizzati())
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                trovato = true;
                QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 2.5);
            }
        QVERIFY(trovato);
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" Aggiornamento completato."));
    }

    // The tab captions count every order of the state; the status bar counts
    // the rows the search leaves.
    void ricercaStatusBarETitoli()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
        // The status bar counts the rows shown, after a leading space.
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" 5 nuovi ordini"));
        const QString nome = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbdest_nome;
        cliccaCella(nuovi.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        QTest::mouseClick(nuovi.EditCercaOrdini, Qt::LeftButton);
        // The name typed in upper case still matches: the search ignores case.
        digita(nome.toUpper());
        premi(QStringLiteral("Return"));
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati().size(), size_t(1)); // found, and still ticked
        // The search leaves between 1 and 4 of the 5 rows, while the tab caption keeps counting
        // all 5.
        const int righe = nuovi.GetNumeroOrdini();
        QVERIFY(righe >= 1 && righe < 5);
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" %1 nuovi ordini").arg(righe));
        nuovi.EditCercaOrdini->clear();
        // An empty search brings back all five.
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
        ComboEditCliente& combo = *widget<ComboEditCliente>(QStringLiteral("ComboEditCliente"));
        QVERIFY(combo.isEnabled());
        QCOMPARE(combo.lineEdit()->text(), kVistaro);
        // For VISTARO FTP loading is disabled and the shop download button is present; for ORVALIS
        // it is the other way round.
        QVERIFY(!scheda<TFrameNuoviOrdini>().BtnCaricaDaFtp->isEnabled());
        QVERIFY(scheda<TFrameNuoviOrdini>().BtnPrestaShopDownload->isVisibleTo(&scheda<TFrameNuoviOrdini>()));

        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        // Typing "orv" leaves one matching customer, which Enter selects.
        premi(QStringLiteral("CtrlA T:orv"));
        QCOMPARE(combo.voci(), QStringList{kOrvalis});
        premi(QStringLiteral("Return"));
        QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("ORVALIS"));
        QCOMPARE(combo.lineEdit()->text(), kOrvalis);
        QVERIFY(scheda<TFrameNuoviOrdini>().BtnCaricaDaFtp->isEnabled());
        QVERIFY(!scheda<TFrameNuoviOrdini>().BtnPrestaShopDownload->isVisibleTo(&scheda<TFrameNuoviOrdini>()));
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (5)"));
        QTest::mouseClick(scheda<TFrameNuoviOrdini>().BtnCaricaDaFtp, Qt::LeftButton);
        QCOMPARE(importazioni, 1);
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" Importazione completata."));

        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        // An empty text lists a blank entry before every customer; Enter on it leaves no customer,
        // index -1, and disables the customer's commands.
        premi(QStringLiteral("CtrlA Backspace"));
        QCOMPARE(combo.voci(), (QStringList{QString(), kOrvalis, kVistaro}));
        premi(QStringLiteral("Return"));
        QCOMPARE(SessionLib()->indiceClienteCorrente, -1);
        QVERIFY(!scheda<TFrameNuoviOrdini>().BtnCaricaDaFtp->isEnabled());
        QVERIFY(!scheda<TFrameNuoviOrdini>().BtnCreaNuovoOrdine->isEnabled());
        QVERIFY(!scheda<TFrameNuoviOrdini>().BtnPrestaShopDownload->isVisibleTo(&scheda<TFrameNuoviOrdini>()));
        // With no customer chosen, the grid shows at least the 5 ORVALIS orders.
        QVERIFY(scheda<TFrameNuoviOrdini>().GetNumeroOrdini() >= 5);
    }

    // A failing shop connector: CONFERMA shows the code-7 message and
    // reloads nothing; "Elimina" shows it and reloads all the same.
    void risposta7DelNegozio()
    {
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        // From here on, the shop connector of VISTARO fails.
        guastaConnettore("VISTARO");
        TFrameNuoviOrdini& nuovi = scheda<TFrameNuoviOrdini>();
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
        // After the failure the tick stays and the current tab is still new orders: nothing was
        // reloaded.
        QCOMPARE(nuovi.modello->listIndiciOrdiniSelezionati(), std::vector<int>{riga});
        QCOMPARE(schede()->currentIndex(), 0);

        QTest::mouseClick(nuovi.BtnEliminaOrdini, Qt::LeftButton);
        // Elimina shows the same message but reloads, so the tick is gone while the caption still
        // counts 5.
        QCOMPARE(m_interazione->messaggi, (QStringList{atteso, atteso}));
        QVERIFY(nuovi.modello->listIndiciOrdiniSelezionati().empty());
        QCOMPARE(schede()->tabText(0), QStringLiteral("Nuovi ordini (5)"));
    }

    // "Annulla stampa" refused by the shop (code 7): the shipment stays to be
    // sent and no copy goes to the print tab, so nothing can travel twice.
    void annullaStampaRifiutataDalNegozio()
    {
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        TMainForm& mf = *m_form;
        guastaConnettore("VISTARO");
        schede()->setCurrentIndex(2);
        TFrameInvia& invia = scheda<TFrameInvia>();
        const auto& v = invia.modello->listBeanSpedizioneVisualizzati();
        int riga = -1;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->cvDbBeanSpedizione.cvDbid_connettore == int(TIdConnettore::PrestaShop))
                riga = int(i);
        // Skipped when the send tab has no order from the shop connector.
        if (riga < 0)
            QSKIP("the demo data has no shop order to send");
        const QString daStampare = schede()->tabText(1);
        const QString daInviare = schede()->tabText(2);
        cliccaCella(invia.GridOrdini, OrdiniGridModel::ColSelezione, riga);
        QTest::mouseClick(invia.BtnAnnullaStampa, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(m_interazione->messaggi.front().contains(QLatin1String("PrestaShop")));
        // Reloads so the captions show what the server now holds.
        mf.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        QCOMPARE(schede()->tabText(1), daStampare);
        QCOMPARE(schede()->tabText(2), daInviare);
    }

    // The ticks belong to orders. Tick the top order of "Stampa", then the
    // list changes around it: it stays the one ticked order (or, for another
    // customer, nothing is ticked), and STAMPA follows.
    void selezioneSegueGliOrdini_data()
    {
        QTest::addColumn<QString>("azione");
        QTest::addColumn<bool>("restaSpuntato");
        // Each row acts on the list after the top order of "Stampa" has been ticked; only
        // switching customer and back leaves nothing ticked.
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
        schede()->setCurrentIndex(1);
        TFrameStampa& stampa = scheda<TFrameStampa>();
        OrdiniGridModel& m = *stampa.modello;
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        const int id = m.listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        QCOMPARE(idSpuntati(m), std::vector<int>{id});

        if (azione == QLatin1String("F5")) {
            premi(QStringLiteral("F5"));
        } else if (azione == QLatin1String("Aggiorna")) {
            QTest::mouseClick(widget<QToolButton>(QStringLiteral("BtnAggiorna")), Qt::LeftButton);
        } else if (azione == QLatin1String("ordina")) {
            cliccaIntestazione(stampa.GridOrdini, OrdiniGridModel::ColPeso);
            premi(QStringLiteral("F5"));
        } else if (azione == QLatin1String("nuovo")) {
            // Another workstation confirms an order: it comes in on top.
            TBeanSpedizione* nuovo = scheda<TFrameNuoviOrdini>().modello->listBeanSpedizioneVisualizzati()[0];
            // The order moved to "to print" on the server brings the print tab to 4 after F5, 3
            // plus 1.
            QVERIFY(cambiaStatoSpedizioni({nuovo}, TSpedizioneStato::DaStampare).riuscito());
            premi(QStringLiteral("F5"));
            QCOMPARE(stampa.GetNumeroOrdini(), 4);
        } else if (azione == QLatin1String("ricerca")) {
            // Searching for the second row's customer reference hides the ticked order; the hidden
            // tick counts for nothing and comes back when the search is cleared.
            const QString altro = m.listBeanSpedizioneVisualizzati()[1]->cvDbBeanSpedizione.cvDbrif_cliente;
            QTest::mouseClick(stampa.EditCercaOrdini, Qt::LeftButton);
            premi(QStringLiteral("T:") + altro + QStringLiteral(" Return"));
            QCOMPARE(stampa.GetNumeroOrdini(), 1);
            QVERIFY2(idSpuntati(m).empty(), "a hidden order is not handed to a command");
            QVERIFY(!stampa.BtnStampaEtichette->isEnabled());
            premi(QStringLiteral("CtrlA Backspace Return"));
            QCOMPARE(stampa.GetNumeroOrdini(), 3);
        } else if (azione == QLatin1String("cliente")) {
            scegliClienteDaTastiera(QStringLiteral("vist"));
            QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("VISTARO"));
            QVERIFY(idSpuntati(m).empty());
            // Back on ORVALIS, the earlier tick has not come back.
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
        schede()->setCurrentIndex(1);
        TFrameStampa& stampa = scheda<TFrameStampa>();
        OrdiniGridModel& m = *stampa.modello;
        // Maps a row number to the id of the order shown there.
        const auto riga = [&](int r) {
            return m.listBeanSpedizioneVisualizzati()[size_t(r)]->cvDbBeanSpedizione.cvDbid_spedizione;
        };
        // A click on a data cell gives the grid the focus and ticks that row.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(stampa.GridOrdini));
        QCOMPARE(idSpuntati(m), std::vector<int>{riga(0)});
        // Space flips the tick of the current row.
        premi(QStringLiteral("Space"));
        QVERIFY(idSpuntati(m).empty());
        premi(QStringLiteral("Down Space"));
        QCOMPARE(idSpuntati(m), std::vector<int>{riga(1)});
        QVERIFY(stampa.BtnStampaEtichette->isEnabled());
        // Ctrl+A ticks all 3 orders of the print tab.
        premi(QStringLiteral("CtrlA"));
        QCOMPARE(idSpuntati(m).size(), size_t(3));
        // A click on the editable weight cell of row 2 leaves the ticks as they are; Space then
        // unticks row 2, leaving rows 1 and 0, and opens no editor.
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColPeso, 2);
        premi(QStringLiteral("Space"));
        QVERIFY2(!stampa.GridOrdini->findChild<QLineEdit*>(), "Space opened no editor");
        QCOMPARE(idSpuntati(m), (std::vector<int>{riga(1), riga(0)}));
        // The weight was not changed along the way.
        QVERIFY(!m.isOrdiniModificati());
    }

    // A weight typed in "Stampa" and not applied: every command that would
    // print, send, reload or leave asks Applica / Scarta / Annulla first.
    void modificheInSospeso_data()
    {
        using S = Interazione::SceltaModifiche;
        QTest::addColumn<QString>("azione");
        QTest::addColumn<int>("scelta");
        QTest::addColumn<int>("domande");
        QTest::addColumn<bool>("eseguito");
        QTest::addColumn<double>("pesoSulServer"); // 0: the weight the server had
        // Applica sends 7.5 to the server, Scarta drops it so the server keeps the old weight, and
        // Annulla stops the command and keeps the edit pending.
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
        // The search neither asks nor loses the edit; scelta Annulla here only makes the later
        // checks expect the edit still pending.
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
        QSignalSpy chiusa(&mf, &TMainForm::chiusa);
        schede()->setCurrentIndex(1);
        TFrameStampa& stampa = scheda<TFrameStampa>();
        OrdiniGridModel& m = *stampa.modello;
        TBeanSpedizione* ordine = m.listBeanSpedizioneVisualizzati()[0];
        const int id = ordine->cvDbBeanSpedizione.cvDbid_spedizione;
        const double pesoPrima = ordine->cvDbBeanSpedizione.cvDbpeso;
        // The starting weight must differ from 7.5, or the checks below could not tell the edit
        // apart.
        QVERIFY(pesoPrima != 7.5);
        const QString daInviare = schede()->tabText(2);

        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        // To the "Peso" cell with the arrows, then the new weight.
        for (int c = OrdiniGridModel::ColSelezione; c < OrdiniGridModel::ColPeso; ++c)
            premi(QStringLiteral("Right"));
        QCOMPARE(stampa.GridOrdini->currentIndex().column(), int(OrdiniGridModel::ColPeso));
        // Typing starts the edit, and Return commits "7,5" to the model as 7.5 without sending it.
        premi(QStringLiteral("T:7,5 Return"));
        QVERIFY2(ordine->cvDbBeanSpedizione.cvDbpeso == 7.5, qPrintable(m_interazione->messaggi.join('|')));
        QVERIFY(stampa.BtnApplicaModifiche->isVisible());

        // The stub's answer to the Applica / Scarta / Annulla question.
        m_interazione->scelte = {Interazione::SceltaModifiche(scelta)};
        if (azione == QLatin1String("STAMPA")) {
            QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
            // The print ran exactly when the order's state in the manager became 3.
            QCOMPARE(ordineNelManager(id)->cvDbBeanSpedizione.cvDbid_spedizione_stato == 3, eseguito);
        } else if (azione == QLatin1String("F5")) {
            premi(QStringLiteral("F5"));
            QCOMPARE(barraDiStato()->text() == QLatin1String(" Aggiornamento completato."), eseguito);
        } else if (azione == QLatin1String("INVIA")) {
            schede()->setCurrentIndex(2);
            cliccaCella(scheda<TFrameInvia>().GridOrdini, OrdiniGridModel::ColSelezione, 0);
            QTest::mouseClick(scheda<TFrameInvia>().BtnInvia, Qt::LeftButton);
            // The send caption changes only if the send ran.
            QCOMPARE(schede()->tabText(2) != daInviare, eseguito);
        } else if (azione == QLatin1String("cliente")) {
            scegliClienteDaTastiera(QStringLiteral("vist"));
            QCOMPARE(SessionLib()->getCodiceCliente() == QLatin1String("VISTARO"), eseguito);
            QCOMPARE(widget<ComboEditCliente>(QStringLiteral("ComboEditCliente"))->lineEdit()->text(),
                     eseguito ? kVistaro : kOrvalis);
        } else if (azione == QLatin1String("chiusura")) {
            // Closing goes through the same question: chiusa fires and the window hides only when
            // the close isn't cancelled.
            mf.close();
            QCOMPARE(chiusa.size(), eseguito ? 1 : 0);
            QCOMPARE(mf.isVisible(), !eseguito);
        } else if (azione == QLatin1String("ricerca")) {
            QTest::mouseClick(stampa.EditCercaOrdini, Qt::LeftButton);
            // Searches for text that matches nothing, then clears the search, which brings the 3
            // orders back.
            premi(QStringLiteral("T:zzz Return CtrlA Backspace Return"));
            QCOMPARE(stampa.GetNumeroOrdini(), 3);
        }
        QCOMPARE(m_interazione->domandeModifiche.size(), domande);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        // Annulla is the only choice that keeps the edit pending.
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
        // Reloads ORVALIS from the server, bypassing the grid, so the weight read is what the
        // server stored; a pesoSulServer of 0 means the starting weight.
        Manager()->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
        mf.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
        const TBeanSpedizione* sulServer = ordineNelManager(id);
        QVERIFY(sulServer);
        QCOMPARE(sulServer->cvDbBeanSpedizione.cvDbpeso, pesoSulServer > 0 ? pesoSulServer : pesoPrima);
    }

    // The customer selector answers Enter in every state the keyboard
    // reaches, and a choice reloads the orders exactly once.
    void selettoreClienteDaTastiera_data()
    {
        QTest::addColumn<QString>("tasti");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<int>("ricariche");
        // Each row: the keys typed in the focused selector, the customer code expected afterwards,
        // and the reloads the keys cause.
        QTest::newRow("digita e Invio") << "CtrlA T:orv Return"
                                        << "ORVALIS" << 1;
        QTest::newRow("digita, Esc, Invio") << "CtrlA T:orv Escape Return"
                                            << "ORVALIS" << 1;
        QTest::newRow("freccia sulla voce e Invio") << "CtrlA T:orv Down Return"
                                                    << "ORVALIS" << 1;
        QTest::newRow("svuota e Invio") << "CtrlA Backspace Return"
                                        << "" << 1;
        // Escape on an emptied text drops the typing, so Enter picks the current VISTARO again,
        // with one reload.
        QTest::newRow("svuota, Esc (rinuncia), Invio") << "CtrlA Backspace Escape Return"
                                                       << "VISTARO" << 1;
        // "s" matches more than one customer: Enter opens the list and loads nothing, while Down
        // then Enter picks ORVALIS.
        QTest::newRow("più clienti: Invio mostra la lista") << "CtrlA T:s Return"
                                                            << "VISTARO" << 0;
        QTest::newRow("più clienti: Invio, freccia, Invio") << "CtrlA T:s Return Down Return"
                                                            << "ORVALIS" << 1;
        // Enter on the current customer still reloads once.
        QTest::newRow("Invio sul cliente corrente") << "Return"
                                                    << "VISTARO" << 1;
        // Two Escapes give up: no reload, and the text returns to the current customer's
        // description.
        QTest::newRow("digita e Esc due volte") << "CtrlA T:orv Escape Escape"
                                                << "VISTARO" << 0;
    }

    void selettoreClienteDaTastiera()
    {
        QFETCH(QString, tasti);
        QFETCH(QString, cliente);
        QFETCH(int, ricariche);
        QVERIFY(apriMainForm(QStringLiteral("VISTARO")));
        ComboEditCliente& combo = *widget<ComboEditCliente>(QStringLiteral("ComboEditCliente"));
        QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
        // The focus may sit on the combo or on its line edit.
        QVERIFY(QApplication::focusWidget() == &combo || QApplication::focusWidget() == combo.lineEdit());
        const int prima = this->ricariche();
        premi(tasti);
        QCOMPARE(SessionLib()->getCodiceCliente(), cliente);
        QCOMPARE(this->ricariche() - prima, ricariche);
        // Whenever a choice reloaded, or the typing was abandoned with two Escapes, the text is
        // the current customer's description.
        if (ricariche > 0 || tasti.endsWith(QLatin1String("Escape Escape")))
            QCOMPARE(combo.lineEdit()->text(), SessionLib()->getDescrizioneCliente());
        // After a choice the list is closed; with no reload and no final Escape it is open,
        // showing the matches.
        if (ricariche > 0)
            QVERIFY(!combo.isListaAperta());
        else if (!tasti.endsWith(QLatin1String("Escape")))
            QVERIFY2(combo.isListaAperta(), "Enter with several matches shows them");
    }

    // In the window the failure reaches the operator, with the path of the
    // labels just written (which stay where they are).
    void stampaConAperturaFallita()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        // CORVANE_OPEN_LOG is set to the documents folder before printing; the checks below expect
        // the opening of the labels to fail.
        qputenv("CORVANE_OPEN_LOG", m_documenti->path().toUtf8());
        schede()->setCurrentIndex(1);
        TFrameStampa& stampa = scheda<TFrameStampa>();
        cliccaCella(stampa.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        QTest::mouseClick(stampa.BtnStampaEtichette, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        const QString messaggio = m_interazione->messaggi.front();
        QVERIFY2(messaggio.startsWith(QLatin1String("Impossibile aprire /")), qPrintable(messaggio));
        QVERIFY(messaggio.endsWith(QLatin1String(".pdf")));
        // The path after the fixed prefix names a file that still exists.
        QVERIFY(QFile::exists(messaggio.mid(int(qstrlen("Impossibile aprire ")))));
        // The print still moved the order on: 3 to 2.
        QCOMPARE(schede()->tabText(1), QStringLiteral("Stampa (2)"));
    }

    // The grid stays in place when the operator changes tab: every toolbar has
    // the same height.
    void riepilogoEBarreDeiPulsanti()
    {
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
        TMainForm& mf = *m_form;
        std::vector<int> alti;
        // Tabs 0, 1, 2, 4 and 5 hold order frames; tab 3 is left out.
        for (int t : {0, 1, 2, 4, 5}) {
            schede()->setCurrentIndex(t);
            // Lets the new tab lay out before the grid's position is measured.
            QApplication::processEvents();
            auto* frame = qobject_cast<TFrameOrdini*>(schede()->currentWidget());
            QVERIFY(frame);
            // The top of the grid in main-window coordinates.
            alti.push_back(frame->GridOrdini->mapTo(&mf, QPoint(0, 0)).y());
        }
        // Every tab puts its grid at the same height.
        QCOMPARE(std::count(alti.begin(), alti.end(), alti.front()), std::ptrdiff_t(alti.size()));
    }
};

CORVANE_MAIN_FINESTRE(MainFormTest)

#include "mainform_test.moc"
