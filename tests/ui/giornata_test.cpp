// A working day in one client session, against a dev server that answers
// every remote action late, so that the window paints while each call is in
// flight: every command of every tab pressed with the mouse and the keyboard
// on the visible widgets. While it runs, a watcher repaints the visible grids
// at every turn of the event loop and checks that each order any view holds
// is one the order manager still owns; after each step the tabs must show
// what the server holds.

#include "support/finestre.h"
#include "support/ftpserver.h"

#include "foundation/cvllogger.h"
#include "protocol/actionclients.h"
#include "protocol/posthttp.h"
#include "session/ftpmode.h"
#include "session/manager.h"
#include "session/sessionlib.h"
#include "ui/framedashboard.h"
#include "ui/frametracking.h"
#include "ui/hooks.h"
#include "ui/importaordiniform.h"
#include "ui/mainform.h"
#include "ui/ordinigridview.h"
#include "ui/stile.h"
#include "ui/trackinggridview.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

namespace {

// Tab positions in the main tab widget. They index kNomiSchede and are passed to
// schede()->widget(), so the names, this order and the window's tabs must stay aligned for the
// checks to look at the right grid.
enum Scheda { Nuovi, Stampa, Invia, Tracking, Storico, Annullati };
// Names indexed by Scheda, used only in violation and comparison messages.
const char* const kNomiSchede[] = {"Nuovi ordini", "Stampa", "Invia", "Tracking", "Storico", "Annullati"};

using Ids = std::set<int32_t>;

// An ordered set makes two views compare equal whatever their row order, and a duplicated id
// counts once. An empty list gives an empty set.
Ids idDi(const std::vector<TBeanSpedizione*>& ordini)
{
    Ids ids;
    for (const TBeanSpedizione* o : ordini)
        ids.insert(o->cvDbBeanSpedizione.cvDbid_spedizione);
    return ids;
}

// Ids come out in ascending order, for example {12, 3} gives "3,12". An empty set gives an empty
// string.
QString testoIds(const Ids& ids)
{
    QStringList t;
    for (int32_t id : ids)
        t << QString::number(id);
    return t.join(QLatin1Char(','));
}

} // namespace

// The test class of one long session. The slots share one login, one server and one main window,
// so each starts from the orders the earlier ones left. QTest runs them in declaration order.
// m_form, m_interazione and m_documenti are used here but not declared in this class, so they come
// from BancoFinestre.
class GiornataTest : public QObject, public BancoFinestre {
    Q_OBJECT

private:
    // Runs `azione` once the active modal dialog is one with a child named
    // `segno`, checking at every turn of whatever event loop runs (a server
    // call's, the dialog's own); a dialog still open afterwards is closed, so
    // that a failed check never leaves the test waiting.
    void sulDialogo(const char* segno, std::function<void(QDialog*)> azione)
    {
        // The timer is parented to the test and kept in m_attese, so fermaAttese can delete it
        // even when the awaited dialog never opens. It polls every 10 ms.
        auto* attesa = new QTimer(this);
        attesa->setInterval(10);
        m_attese << attesa;
        const QString nome = QLatin1String(segno);
        // The timer pointer, the marker name and the action are captured by value, so the lambda
        // still works after sulDialogo has returned and the click that opens the dialog is
        // running.
        connect(attesa, &QTimer::timeout, this, [attesa, nome, azione] {
            // The dialog runs its own modal loop inside the clicked slot, so it is found by
            // polling activeModalWidget from whatever loop is turning.
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // No dialog, a hidden one, or one without the marker child, such as another question:
            // keep polling.
            if (!d || !d->isVisible() || !d->findChild<QObject*>(nome))
                return;
            // Stopped before the action runs, so an event loop inside azione cannot fire this
            // watcher again for the same dialog.
            attesa->stop();
            // Making the dialog the active window lets the key clicks in azione reach its focus
            // widget.
            QApplication::setActiveWindow(d);
            azione(d);
            // A QVERIFY that fails inside azione returns from the lambda with the dialog still
            // open. Rejecting it ends its exec, so the click that opened it returns and the step
            // can fail instead of hanging.
            if (d->isVisible())
                d->reject();
        });
        attesa->start();
    }

    // A dialog that never came leaves nothing waiting behind the step.
    void fermaAttese()
    {
        // Every watcher of the step is stopped, then deleted. Afterwards the list is empty for the
        // next step.
        for (QTimer* t : std::as_const(m_attese))
            t->stop();
        qDeleteAll(m_attese);
        m_attese.clear();
    }

    // The dialog watchers of the current step. This list holds them until fermaAttese deletes
    // them.
    QList<QTimer*> m_attese;

    // Holds the CSV written in daFile.
    QTemporaryDir m_file;

    // Ticks every 5 ms into sorveglia, including inside the event loops that run while a delayed
    // server call is in flight.
    QTimer m_guardia;
    // The step name that violations and failed comparisons report.
    QString m_passo;
    // Filled by sorveglia and checked by verificaPasso. Any entry fails the step.
    QStringList m_violazioni;
    // Counts every sorveglia tick. The last step requires more than 100.
    int m_controlli = 0;

    QWidget* scheda(int i) const { return schede()->widget(i); }
    // Precondition: tab i contains a grid with this name. Otherwise findChild returns null, and
    // modello() dereferences it and casts its model without a check. That is why the Tracking tab
    // is never passed here.
    OrdiniGridView* griglia(int i) const { return scheda(i)->findChild<OrdiniGridView*>(QStringLiteral("GridOrdini")); }
    OrdiniGridModel* modello(int i) const { return static_cast<OrdiniGridModel*>(griglia(i)->model()); }
    QPushButton* pulsante(int i, const char* nome) const
    {
        auto* b = scheda(i)->findChild<QPushButton*>(QLatin1String(nome));
        // qFatal aborts the whole run, so a renamed button shows at once instead of surfacing as a
        // null click later.
        if (!b)
            qFatal("pulsante %s mancante", nome);
        return b;
    }
    TFrameTracking* tracking() const { return m_form->findChild<TFrameTracking*>(QStringLiteral("FrameTracking")); }
    // Returns null when the tracking frame has no grid with that name.
    TrackingGridView* grigliaTracking(const char* nome) const
    {
        return tracking()->findChild<TrackingGridView*>(QLatin1String(nome));
    }

    // Every order a view holds must be one the manager owns now; then the
    // visible grids paint, reading every cell they show.
    void sorveglia()
    {
        // Counted before the early return, so every tick is counted.
        ++m_controlli;
        const TManager* manager = Manager();
        if (!manager || !m_form)
            return;
        // The addresses of every order and parcel the manager owns right now, rebuilt at each
        // tick. A pointer held by a view and missing from this set is one the manager no longer
        // owns.
        std::unordered_set<const void*> vivi;
        // Active, completed and cancelled orders together. This is everything the views below may
        // point to.
        for (const auto* lista : {&manager->listaTuttiGliOrdiniTranneAnnullatiECompletati, &manager->listaOrdiniCompletati,
                                  &manager->listaOrdiniAnnullati})
            for (const auto& o : *lista) {
                vivi.insert(o.get());
                // Parcels are included because the Eventi view holds a parcel pointer rather than
                // a shipment.
                for (const auto& c : o->cvDbBeanSpedizione.listcollo)
                    vivi.insert(c.get());
            }
        // Works over any container of pointers. Null entries, as in an empty detail, are skipped.
        // At most one violation is recorded per view and call, so a tick does not flood the list.
        auto controlla = [&](const QString& vista, const auto& puntatori) {
            for (const auto* p : puntatori)
                if (p && !vivi.count(p)) {
                    m_violazioni << vista + QStringLiteral(" legge un ordine distrutto durante: ") + m_passo;
                    return;
                }
        };
        // Tracking is left out because its tab holds TrackingGridView models, which are checked
        // one by one below.
        for (int i : {Nuovi, Stampa, Invia, Storico, Annullati}) {
            controlla(QLatin1String(kNomiSchede[i]), modello(i)->ordiniTab());
            controlla(QLatin1String(kNomiSchede[i]), modello(i)->listBeanSpedizioneVisualizzati());
        }
        TFrameTracking* t = tracking();
        controlla(QStringLiteral("Dettaglio"), t->modello->listBeanSpedizioneVisualizzati());
        // Colli and Eventi each hold a single pointer, which is wrapped so the same check applies.
        controlla(QStringLiteral("Colli"), std::vector<const void*>{t->modelloColli->spedizione()});
        controlla(QStringLiteral("Eventi"), std::vector<const void*>{t->modelloEventi->collo()});
        controlla(QStringLiteral("Riepilogo"), m_form->findChild<TFrameDashboard*>()->listBeanSpedizioneTutti);
        // repaint paints synchronously, so every visible view reads its cells in this tick, right
        // after the pointers were checked, rather than at some later update.
        for (QAbstractItemView* v : m_form->findChildren<QAbstractItemView*>())
            if (v->isVisible())
                v->viewport()->repaint();
    }

    // The orders of a state as the server has them now, asked afresh.
    Ids sulServer(TSpedizioneStato stato)
    {
        TCvDbBeanFiltrospedizione filtro;
        // Filtered by the session's client and by the numeric value of the state, e.g. the state
        // whose enum value is 2 adds "s.id_spedizione_stato = 2".
        filtro.setCvDbid_cliente(SessionLib()->getIdCliente());
        filtro.setCondizioneAggiuntiva(QStringLiteral("s.id_spedizione_stato = %1").arg(int(stato)));
        TActionListSpedizioniResponse risposta;
        // A fresh call on every check, so the comparison is against the server and not against the
        // manager's cached lists.
        const TMxEsito esito = TActionListSpedizioniClient().eseguiChiamata(filtro, risposta);
        if (!esito.isOk || risposta.beanMeta.codErrore != 0)
            qFatal("lettura dal server non riuscita: %s", qPrintable(esito.ResError));
        Ids ids;
        for (const auto& o : *risposta.listBeanSpedizione)
            ids.insert(o->cvDbBeanSpedizione.cvDbid_spedizione);
        return ids;
    }

    // After a step: no view read a destroyed order, and the tabs of the
    // states 1 to 3 (and the one shown) hold what the server holds.
    void verificaPasso()
    {
        // Watchers left from the step are removed first, so a dialog that never came leaves no
        // timer acting during the checks or the next step.
        fermaAttese();
        QVERIFY2(m_violazioni.isEmpty(), qPrintable(m_violazioni.join(QLatin1Char('\n'))));
        QVERIFY2(!QApplication::activeModalWidget(), qPrintable(m_passo + QStringLiteral(": un dialogo è rimasto aperto")));
        // The first three tabs are compared at every step. Storico and Annullati are compared only
        // when current, e.g. with Storico shown, {Storico, Completato} is added and four server
        // reads follow.
        std::map<int, TSpedizioneStato> controllate = {{Nuovi, TSpedizioneStato::Nuovo},
                                                       {Stampa, TSpedizioneStato::DaStampare},
                                                       {Invia, TSpedizioneStato::DaInviare}};
        if (schede()->currentIndex() == Storico)
            controllate[Storico] = TSpedizioneStato::Completato;
        if (schede()->currentIndex() == Annullati)
            controllate[Annullati] = TSpedizioneStato::Annullato;
        // std::map iterates by key, so tabs are checked in Scheda order and the first mismatch
        // reported is the leftmost tab.
        for (const auto& [i, stato] : controllate) {
            const Ids attesi = sulServer(stato);
            const Ids visti = idDi(modello(i)->ordiniTab());
            QVERIFY2(visti == attesi, qPrintable(QStringLiteral("%1 dopo \"%2\": la scheda mostra %3, il server ha %4")
                                                     .arg(QLatin1String(kNomiSchede[i]), m_passo, testoIds(visti),
                                                          testoIds(attesi))));
        }
        // For Tracking, every shipment in the detail list must be a completed one on the server.
        // This is a subset check, not equality.
        if (schede()->currentIndex() == Tracking) {
            const Ids completati = sulServer(TSpedizioneStato::Completato);
            for (int32_t id : idDi(tracking()->modello->listBeanSpedizioneVisualizzati()))
                QVERIFY2(completati.count(id), qPrintable(m_passo));
        }
        // Any message shown to the operator during the step fails it, and the message text is
        // printed.
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_passo + QStringLiteral(": ") + m_interazione->messaggi.join('|')));
    }

    void passo(const QString& nome) { m_passo = nome; }

    // Wraps the free ::cliccaScheda and fails when the click did not actually change the current
    // tab.
    void cliccaScheda(QTabWidget* tabs, int i)
    {
        ::cliccaScheda(tabs, i);
        QCOMPARE(tabs->currentIndex(), i);
    }

    void spunta(int tab, int riga)
    {
        OrdiniGridView* g = griglia(tab);
        // The selection column of row riga. A row beyond the model gives an invalid index and an
        // empty rectangle.
        const QModelIndex i = g->model()->index(riga, OrdiniGridModel::ColSelezione);
        // Scrolling first keeps visualRect inside the viewport, so the click lands on the cell.
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    }

    void clicca(QAbstractButton* b)
    {
        // A hidden or disabled button fails with its name, instead of taking a click that does
        // nothing.
        QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName() + QStringLiteral(" non si può premere")));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    void aggiorna()
    {
        QTest::mouseClick(widget<QToolButton>(QStringLiteral("BtnAggiorna")), Qt::LeftButton);
        // The expected status text includes its leading space.
        QCOMPARE(barraDiStato()->text(), QStringLiteral(" Aggiornamento completato."));
    }

    // Ticks the first row, moves to its "Peso" cell with the arrows and types
    // a new weight, as the operator does.
    void modificaPeso(int tab, const QString& peso)
    {
        spunta(tab, 0);
        // One Right arrow per column from ColSelezione up to, but excluding, ColPeso. Keys go to
        // whatever has focus, which the click in spunta gave to the grid. The next line checks
        // where the cursor landed.
        for (int c = OrdiniGridModel::ColSelezione; c < OrdiniGridModel::ColPeso; ++c)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(griglia(tab)->currentIndex().column(), int(OrdiniGridModel::ColPeso));
        // Each character is sent as a char key, so only plain ASCII text such as "7,25" types
        // correctly.
        for (const QChar c : peso)
            QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Lets the committed edit reach the model before the modified flag is read.
        QCoreApplication::processEvents();
        QVERIFY(modello(tab)->isOrdiniModificati());
    }

private slots:
    void initTestCase()
    {
        impostaAttesaConEventi(true);
        // The dev server answers every action after a 120 ms delay, so the window keeps painting
        // while each call waits.
        avviaBanco({"--ritardo-ms", "120"});
        avviaLog();
        QVERIFY(accediDemoDaFinestra(QStringLiteral("ORVALIS")));
        // Hooks are reset before installaImportazioneOrdini, so only the import hooks it installs
        // are set.
        uiHooks() = UiHooks();
        installaImportazioneOrdini();
        QVERIFY(mostraMainForm(QSize(1280, 700)));
        // The watcher starts last, once the main form exists, and then runs for every later slot.
        connect(&m_guardia, &QTimer::timeout, this, &GiornataTest::sorveglia);
        m_guardia.start(5);
    }

    void cleanupTestCase()
    {
        // Stopped first, so no sorveglia tick runs while the form is destroyed. Teardown then runs
        // in the reverse order of initTestCase.
        m_guardia.stop();
        m_form.reset();
        uiHooks() = UiHooks();
        chiudiBanco();
        impostaAttesaConEventi(false);
    }

    void nuoviOrdini()
    {
        passo(QStringLiteral("CONFERMA"));
        // Confirming the first new order is expected to switch the window to the Stampa tab.
        spunta(Nuovi, 0);
        clicca(pulsante(Nuovi, "BtnConfermaOrdini"));
        QCOMPARE(schede()->currentIndex(), int(Stampa));
        verificaPasso();

        passo(QStringLiteral("Elimina"));
        cliccaScheda(schede(), Nuovi);
        spunta(Nuovi, 0);
        // The single recorded answer is "yes" to the deletion question, and the next check
        // requires exactly one question.
        m_interazione->risposte = {true};
        clicca(pulsante(Nuovi, "BtnEliminaOrdini"));
        QCOMPARE(m_interazione->domande.size(), 1);
        verificaPasso();

        passo(QStringLiteral("Aggiorna in Nuovi ordini"));
        aggiorna();
        verificaPasso();
    }

    void modificheApplicateEScartate()
    {
        passo(QStringLiteral("Applica prima di aggiornare"));
        cliccaScheda(schede(), Nuovi);
        modificaPeso(Nuovi, QStringLiteral("7,25"));
        // The id is read before the refresh, because after it the row order may change. The order
        // is then found again by this id.
        const int32_t id = modello(Nuovi)->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        // The only queued choice applies the edit when the refresh asks about unsaved changes.
        m_interazione->scelte = {Interazione::SceltaModifiche::Applica};
        aggiorna();
        QVERIFY(!modello(Nuovi)->isOrdiniModificati());
        bool trovato = false;
        for (const TBeanSpedizione* o : modello(Nuovi)->ordiniTab())
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                trovato = true;
                // The weight typed as "7,25" must arrive as 7.25.
                QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 7.25);
            }
        QVERIFY(trovato);
        verificaPasso();

        passo(QStringLiteral("Scarta prima di CONFERMA"));
        modificaPeso(Nuovi, QStringLiteral("9,5"));
        spunta(Nuovi, 1);
        m_interazione->scelte = {Interazione::SceltaModifiche::Scarta};
        clicca(pulsante(Nuovi, "BtnConfermaOrdini"));
        QVERIFY(!modello(Nuovi)->isOrdiniModificati());
        // The recorder is not reset between slots, so this count of 2 includes the question
        // answered with Applica in the previous step.
        QCOMPARE(m_interazione->domandeModifiche.size(), 2);
        verificaPasso();
    }

    void stampaEInvio()
    {
        passo(QStringLiteral("STAMPA"));
        cliccaScheda(schede(), Stampa);
        griglia(Stampa)->setFocus();
        spunta(Stampa, 0);
        // Printing labels must open exactly one more document than were open before.
        const qsizetype aperti = m_documenti->aperti().size();
        clicca(pulsante(Stampa, "BtnStampaEtichette"));
        QCOMPARE(m_documenti->aperti().size(), aperti + 1);
        verificaPasso();

        passo(QStringLiteral("Aggiorna in Stampa"));
        aggiorna();
        verificaPasso();

        passo(QStringLiteral("Ristampa"));
        cliccaScheda(schede(), Invia);
        spunta(Invia, 0);
        clicca(pulsante(Invia, "BtnRistampaEtichette"));
        verificaPasso();

        passo(QStringLiteral("Annulla stampa"));
        // The confirmation of cancelling the print is answered "yes".
        m_interazione->risposte = {true};
        clicca(pulsante(Invia, "BtnAnnullaStampa"));
        verificaPasso();

        passo(QStringLiteral("INVIA"));
        spunta(Invia, 0);
        clicca(pulsante(Invia, "BtnInvia"));
        verificaPasso();

        passo(QStringLiteral("Aggiorna in Invia"));
        aggiorna();
        verificaPasso();
    }

    void storicoEAnnullatiAvantiEIndietro()
    {
        // Two rounds, so each tab is entered again after leaving it. Each visit and each refresh
        // is compared with the server because that tab is current.
        for (int giro = 0; giro < 2; ++giro) {
            passo(QStringLiteral("Storico, visita %1").arg(giro + 1));
            cliccaScheda(schede(), Storico);
            verificaPasso();
            passo(QStringLiteral("Aggiorna in Storico, visita %1").arg(giro + 1));
            aggiorna();
            verificaPasso();
            passo(QStringLiteral("Annullati, visita %1").arg(giro + 1));
            cliccaScheda(schede(), Annullati);
            verificaPasso();
            passo(QStringLiteral("Aggiorna in Annullati, visita %1").arg(giro + 1));
            aggiorna();
            verificaPasso();
        }

        passo(QStringLiteral("Ripristina"));
        spunta(Annullati, 0);
        clicca(pulsante(Annullati, "BtnRipristinaOrdineAnnullato"));
        verificaPasso();
    }

    void copiaEResoDalloStorico()
    {
        for (const char* comando : {"BtnCopiaOrdine", "BtnCreaReso"}) {
            passo(QLatin1String(comando));
            cliccaScheda(schede(), Storico);
            spunta(Storico, 0);
            // The new-tab count before the command. Afterwards it must be exactly one larger.
            const Ids primaNuovi = idDi(modello(Nuovi)->ordiniTab());
            bool salvato = false;
            // The watcher is set before the click, because clicca blocks until the modal order
            // form closes. salvato is captured by reference, which is valid since the action runs
            // inside that call. It is true only if the save click closed the form.
            sulDialogo("BtnSalvaNuovoOrdine", [&](QDialog* form) {
                auto* salva = form->findChild<QPushButton*>(QStringLiteral("BtnSalvaNuovoOrdine"));
                QVERIFY(salva);
                QTest::mouseClick(salva, Qt::LeftButton);
                salvato = !form->isVisible();
            });
            clicca(pulsante(Storico, comando));
            QVERIFY2(salvato, qPrintable(m_interazione->messaggi.join('|')));
            QCOMPARE(schede()->currentIndex(), int(Nuovi));
            QCOMPARE(idDi(modello(Nuovi)->ordiniTab()).size(), primaNuovi.size() + 1);
            verificaPasso();
        }
    }

    void dettaglioConModificaEScarta()
    {
        passo(QStringLiteral("Modifica ordine, Salva"));
        cliccaScheda(schede(), Nuovi);
        OrdiniGridView* g = griglia(Nuovi);
        // The cell centre is computed before any click, for row 0 of the recipient column.
        const QPoint centro = g->visualRect(g->model()->index(0, OrdiniGridModel::ColDestinatario)).center();
        bool salvato = false;
        // Armed before the double click, which opens the edit form modally and does not return
        // until it closes.
        sulDialogo("BtnSalvaOrdine", [&](QDialog* form) {
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("BtnSalvaOrdine")), Qt::LeftButton);
            salvato = !form->isVisible();
        });
        // A single click first, then the double click on the same point.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centro);
        QVERIFY2(salvato, qPrintable(m_interazione->messaggi.join('|')));
        verificaPasso();
    }

    void daFile()
    {
        cliccaScheda(schede(), Nuovi);
        passo(QStringLiteral("Da file, aperto e chiuso"));
        // Escape goes to the dialog's focus widget and closes the import dialog without loading
        // anything.
        sulDialogo("EditNomeFileSelezionato", [](QDialog* d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        clicca(pulsante(Nuovi, "BtnImportaOrdini"));
        verificaPasso();

        passo(QStringLiteral("Da file, Conferma caricamento"));
        QFile f(m_file.filePath(QStringLiteral("giornata.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rif_ordine_cliente;rif_cliente;dest_nome;dest_indirizzo1;dest_cap;dest_citta;dest_provincia;dest_note;"
                "n_colli;peso\r\nGIORNO-1;SP-GIORNO-1;\"Maria Grazia Dell'Acqua\";Via Giovanni Battista Pergolesi 128;"
                "47121;Forl\xc3\xac;FC;Citofonare Bianchi;2;12,75\r\n");
        // Closing flushes the bytes before the dialog reads the file.
        f.close();
        const size_t prima = modello(Nuovi)->ordiniTab().size();
        sulDialogo("EditNomeFileSelezionato", [&](QDialog* d) {
            auto* nome = d->findChild<QLineEdit*>(QStringLiteral("EditNomeFileSelezionato"));
            QTest::mouseClick(nome, Qt::LeftButton);
            // If the file's layout is asked: the standard one.
            sulDialogo("BtnConfermaSelezione", [](QDialog* domanda) {
                if (auto* formato = domanda->findChild<QComboBox*>())
                    formato->setCurrentIndex(formato->count() - 1);
                QTest::mouseClick(domanda->findChild<QPushButton*>(QStringLiteral("BtnConfermaSelezione")), Qt::LeftButton);
            });
            QTest::keyClicks(QApplication::focusWidget(), f.fileName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Confirming the load closes the import dialog and returns control to the click on
            // BtnImportaOrdini.
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtnConfermaCaricamento")), Qt::LeftButton);
        });
        clicca(pulsante(Nuovi, "BtnImportaOrdini"));
        QCOMPARE(modello(Nuovi)->ordiniTab().size(), prima + 1);
        verificaPasso();
    }

    void daFtp()
    {
        // Skips when available() returns anything non-empty.
        if (!FtpServerProcess::available().empty())
            QSKIP("vsftpd non disponibile");
        FtpServerProcess ftp;
        // An archive folder next to the one order file.
        ftp.cartella("ordini/archive");
        ftp.scriviFile("ordini/giornata.csv",
                       "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
                       "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
                       "DeliveryPhoneMobile;CustomerEmail;Message\r\nGIORNO-FTP-1;2026-12-11 09:41:27;;Luca;Verdi;"
                       "Via Dante 7;;20121;Milano;Milano;Italy;02123456;;luca@esempio.it;Grazie\r\n");
        passo(QStringLiteral("Da FTP"));
        // Resets the FTP mode to its defaults before the load.
        ftpMode() = FtpMode{};
        // FTP entry 1 of ORVALIS in the session is pointed in memory at the local server's port
        // and test account.
        TCvDbBeanftp_list* posizione = SessionLib()->getFtpList(QStringLiteral("ORVALIS"), 1);
        QVERIFY(posizione);
        posizione->setCvDbport(QString::number(ftp.port()));
        posizione->setCvDbusername(QString::fromLatin1(FtpServerProcess::kUtente));
        posizione->setCvDbpassword(QString::fromLatin1(FtpServerProcess::kPassword));
        cliccaScheda(schede(), Nuovi);
        const size_t prima = modello(Nuovi)->ordiniTab().size();
        clicca(pulsante(Nuovi, "BtnCaricaDaFtp"));
        QCOMPARE(modello(Nuovi)->ordiniTab().size(), prima + 1);
        verificaPasso();
    }

    // In "Dettaglio" a reload leaves no shipment current: the parcels and
    // events are empty and "Aggiungi evento" waits for the operator's choice.
    void trackingEEventi()
    {
        passo(QStringLiteral("Tracking"));
        cliccaScheda(schede(), Tracking);
        auto* interne = schedeTracking();
        // Inner tab 1 is the detail tab, where the shipment grid, GridColli and
        // GridTrackingAvanzamenti are looked up.
        cliccaScheda(interne, 1);
        verificaPasso();

        TFrameTracking* t = tracking();
        TrackingGridView* spedizioni = grigliaTracking("GridOrdini");
        auto* aggiungi = t->findChild<QPushButton*>(QStringLiteral("BtnAggiungiEventoTracking"));
        for (int giro = 0; giro < 2; ++giro) {
            passo(QStringLiteral("Aggiungi evento, %1").arg(giro + 1));
            // At the start of each round no shipment is chosen, so adding an event is disabled.
            QVERIFY(!aggiungi->isEnabled());
            const QModelIndex riga = spedizioni->model()->index(0, TrackingGridModel::ColDestinatario);
            QTest::mouseClick(spedizioni->viewport(), Qt::LeftButton, {}, spedizioni->visualRect(riga).center());
            QVERIFY(aggiungi->isEnabled());
            sulDialogo("ComboBoxStatoTracking", [](QDialog* d) {
                auto* stato = d->findChild<QComboBox*>(QStringLiteral("ComboBoxStatoTracking"));
                stato->setFocus();
                // Down moves the state combo to its next entry before saving.
                QTest::keyClick(stato, Qt::Key_Down);
                QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("BtnSalva")), Qt::LeftButton);
            });
            clicca(aggiungi);
            QVERIFY(!aggiungi->isEnabled());
            QCOMPARE(spedizioni->rigaCorrente(), -1);
            QCOMPARE(grigliaTracking("GridColli")->model()->rowCount(), 0);
            QCOMPARE(grigliaTracking("GridTrackingAvanzamenti")->model()->rowCount(), 0);
            // The focus tabbing into the grid makes a row current, unhighlighted:
            // that chooses nothing either.
            QApplication::setActiveWindow(m_form.get());
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
            spedizioni->setFocus(Qt::TabFocusReason);
            // Focus with a Tab reason makes a row current without choosing it. QTRY_VERIFY waits
            // for the current index to become valid.
            QTRY_VERIFY(spedizioni->currentIndex().isValid());
            QVERIFY(!aggiungi->isEnabled());
            QCOMPARE(grigliaTracking("GridColli")->model()->rowCount(), 0);
            verificaPasso();
        }

        passo(QStringLiteral("Aggiorna in Dettaglio"));
        // riga is also reused by the next step, which clicks the same row again.
        const QModelIndex riga = spedizioni->model()->index(0, TrackingGridModel::ColDestinatario);
        QTest::mouseClick(spedizioni->viewport(), Qt::LeftButton, {}, spedizioni->visualRect(riga).center());
        // Choosing a row fills the parcels, so the refresh below is seen to empty them.
        QVERIFY(grigliaTracking("GridColli")->model()->rowCount() > 0);
        aggiorna();
        QVERIFY(!aggiungi->isEnabled());
        QCOMPARE(grigliaTracking("GridColli")->model()->rowCount(), 0);
        verificaPasso();

        passo(QStringLiteral("Cambio cliente con Dettaglio aperto"));
        QTest::mouseClick(spedizioni->viewport(), Qt::LeftButton, {}, spedizioni->visualRect(riga).center());
        auto* cliente = m_form->findChild<QComboBox*>(QStringLiteral("ComboEditCliente"));
        QTest::mouseClick(cliente->lineEdit(), Qt::LeftButton);
        // Ctrl+A selects the combo's text, so the typed letters replace it. Return then picks the
        // matching client.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("vist"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(SessionLib()->getCodiceCliente(), QStringLiteral("VISTARO"));
        QCOMPARE(grigliaTracking("GridColli")->model()->rowCount(), 0);
        verificaPasso();

        passo(QStringLiteral("Riepilogo, poi di nuovo Tracking"));
        // Leaves the detail for inner tab 0 before going back and forth between the main tabs.
        cliccaScheda(interne, 0);
        cliccaScheda(schede(), Storico);
        cliccaScheda(schede(), Tracking);
        cliccaScheda(schede(), Nuovi);
        cliccaScheda(schede(), Tracking);
        verificaPasso();
        // Only a watcher that kept ticking through the delayed calls reaches this count.
        QVERIFY2(m_controlli > 100, "the watcher ran while the calls were in flight");
    }
};

int main(int argc, char* argv[])
{
    // The application object comes before any widget. The style is applied before the tests, so
    // grids paint with it.
    QApplication app(argc, argv);
    Stile::applicaStileApplicazione(app);
    GiornataTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "giornata_test.moc"
