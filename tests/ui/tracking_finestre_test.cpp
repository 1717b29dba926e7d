// The "Tracking" tab against the dev server, driven with real mouse and key
// events: the detail page's filter, grids, link, exports and manual events,
// and the dashboard's figures and drill-down.

#include "support/finestre.h"

#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "tracking/riepilogotracking.h"
#include "ui/aggiungieventotrackingform.h"
#include "ui/framedashboard.h"
#include "ui/frametracking.h"
#include "ui/hooks.h"
#include "ui/mainform.h"
#include "ui/dettaglioordineform.h"
#include "ui/trackinggridview.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Scrolls the cell into view first, so that its visual rectangle lies inside the viewport and the
// click lands on the cell; rows past the visible area would otherwise be missed. The arguments are
// column then row, while the model's index takes row then column.
void cliccaCella(TrackingGridView* grid, int column, int row)
{
    const QModelIndex i = grid->model()->index(row, column);
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

// Clicks the centre of the tab's rectangle on the tab bar, so the page changes through the tab
// bar's own mouse handling rather than through a direct index change.
void cliccaScheda(QTabWidget* tabs, int indice)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(indice).center());
}

// Clicks the middle of a header section in viewport coordinates: a section that starts at 120 and
// is 80 wide is clicked at x 160, at half the header's height.
void cliccaIntestazione(TrackingGridView* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

// Types a text as key events; letters outside ASCII travel as the key's text.
void digita(QWidget* w, const QString& testo)
{
    for (const QChar c : testo) {
        if (c.unicode() < 128) {
            // ASCII characters go through keyClick's char overload, which maps each one to its
            // key.
            QTest::keyClick(w, char(c.unicode()));
        } else {
            // A character such as the "ò" in "Niccolò" has no key of its own, so it is sent as
            // Key_unknown with the character as the event text, as a press and then a release.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Runs `azione` on the modal dialog that the next event loop shows.
void sulDialogoModale(std::function<void(QWidget*)> azione)
{
    // The zero-delay timer is queued before the caller's next click opens the dialog, so it runs
    // inside the dialog's own event loop while the caller is blocked in it.
    QTimer::singleShot(0, [azione] {
        QWidget* w = QApplication::activeModalWidget();
        // Polls up to 50 times at 20 ms, about one second, for the modal widget to appear.
        for (int i = 0; !w && i < 50; ++i) {
            QTest::qWait(20);
            w = QApplication::activeModalWidget();
        }
        // A failing QVERIFY here returns only from this lambda; the failure is still recorded for
        // the running test.
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The dialog is made the active window so that key events sent to the focus widget reach
        // its fields.
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        azione(w);
        // A failed check inside must not leave the test waiting on the dialog.
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    });
}

} // namespace

// Each test slot gets a fresh dev server, documents folder and interaction recorder from init, and
// cleanup tears them down again in reverse order.
class TrackingFinestreTest : public QObject {
    Q_OBJECT

private:
    // The dev server process; its base URL feeds the documents environment and the login.
    std::unique_ptr<DevServerProcess> m_server;
    // Supplies the documents path under which exports are written and where a Corvane folder is
    // expected.
    std::unique_ptr<AmbienteDocumenti> m_documenti;
    // Records what the code under test does towards the user: the addresses it opens, in aperti,
    // and the messages it shows, in messaggi.
    std::unique_ptr<InterazioneRegistrata> m_interazione;
    // The main window, created only by apriTracking.
    std::unique_ptr<TMainForm> m_form;

    QString url() const { return QString::fromStdString(m_server->baseUrl()); }

    // Logs in with the demo account from a window, shows the main form at 1400×800, then clicks
    // main tab 3 and inner page paginaInterna: 0 is the dashboard and 1 the detail page. Returns
    // true only when both clicks actually took.
    bool apriTracking(int paginaInterna)
    {
        if (!accediDemoDaFinestra(QStringLiteral("VISTARO")))
            return false;
        m_form = std::make_unique<TMainForm>();
        m_form->prepara();
        m_form->resize(1400, 800);
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            return false;
        cliccaScheda(m_form->TabControlMain, 3);
        cliccaScheda(m_form->TabControlTracking, paginaInterna);
        return m_form->TabControlMain->currentIndex() == 3 && m_form->TabControlTracking->currentIndex() == paginaInterna;
    }

    // Returns the tracking state id of each displayed shipment, in display order. The filter
    // checks use it: 3 for "In transito", 1 for "Inserite a sistema", 4 for "Consegnate".
    std::vector<int> statiVisualizzati() const
    {
        std::vector<int> stati;
        for (const TBeanSpedizione* s : m_form->frameTracking->modello->listBeanSpedizioneVisualizzati())
            stati.push_back(s->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione);
        return stati;
    }

    // Returns the first displayed row whose shipment has exactly `colli` parcels, or -1 when none
    // does.
    int rigaConColli(size_t colli) const
    {
        const auto& v = m_form->frameTracking->modello->listBeanSpedizioneVisualizzati();
        for (size_t r = 0; r < v.size(); ++r)
            if (v[r]->cvDbBeanSpedizione.listcollo.size() == colli)
                return int(r);
        return -1;
    }

private slots:
    // The server is created first because the documents environment takes its URL. The hooks are
    // reset to a default-constructed UiHooks so that hooks installed by one test do not carry into
    // the next.
    void init()
    {
        m_server = std::make_unique<DevServerProcess>();
        m_documenti = std::make_unique<AmbienteDocumenti>(url());
        m_interazione = std::make_unique<InterazioneRegistrata>();
        uiHooks() = UiHooks();
    }

    // The form is destroyed before the session is closed and before the server stops.
    void cleanup()
    {
        m_form.reset();
        chiudiSessione();
        m_interazione.reset();
        m_documenti.reset();
        m_server.reset();
    }

    // The starting state is checked first. The range runs from 90 days ago to today, the filter is
    // at index 0, and every completed order is shown (the demo data has at least nine). The status
    // bar reads " N spedizioni ". Adding an event is disabled and the parcels grid stays empty
    // until a shipment is chosen.
    void dettaglioFiltroEGriglie()
    {
        QVERIFY(apriTracking(1));
        TFrameTracking& t = *m_form->frameTracking;
        const int tutte = int(Manager()->listaOrdiniCompletati.size());
        QVERIFY(tutte >= 9);
        QCOMPARE(t.DateEditDa->date(), QDate::currentDate().addDays(-90));
        QCOMPARE(t.DateEditA->date(), QDate::currentDate());
        QCOMPARE(t.ComboBoxFiltroStatoTracking->currentIndex(), 0);
        QCOMPARE(t.GridOrdini->model()->rowCount(), tutte);
        QCOMPARE(m_form->LabelStatusBar->text(), QStringLiteral(" %1 spedizioni ").arg(tutte));
        QVERIFY(!t.BtnAggiungiEventoTracking->isEnabled());
        QCOMPARE(t.GridColli->model()->rowCount(), 0);

        // "In transito" chosen from the keyboard shows nothing new until "Cerca".
        QTest::mouseClick(t.EditCercaSpedizioni, Qt::LeftButton);
        // Tab from the search field must land on the state combo, which also checks the tab order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), t.ComboBoxFiltroStatoTracking);
        // Two Down presses from index 0 reach "In transito".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(t.ComboBoxFiltroStatoTracking->currentText(), QStringLiteral("In transito"));
        // The row count is unchanged: the filter is applied only by "Cerca".
        QCOMPARE(t.GridOrdini->model()->rowCount(), tutte);
        QTest::mouseClick(t.BtnCercaSpedizioni, Qt::LeftButton);
        QVERIFY(!statiVisualizzati().empty());
        for (int s : statiVisualizzati())
            QCOMPARE(s, 3);
        // With a state filter the status bar names the state and has no trailing space, unlike the
        // unfiltered " N spedizioni ".
        QCOMPARE(m_form->LabelStatusBar->text(),
                 QStringLiteral(" %1 spedizioni in transito").arg(statiVisualizzati().size()));

        // Back to every state; a reference typed in the search field and Enter.
        t.ComboBoxFiltroStatoTracking->setFocus();
        // Home puts the combo back on index 0, every state.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTest::mouseClick(t.EditCercaSpedizioni, Qt::LeftButton);
        const QString rif = Manager()->listaOrdiniCompletati.front()->cvDbBeanSpedizione.cvDbrif_cliente;
        // The reference is typed in lower case, and it still matches exactly one row, so the
        // search ignores case.
        QTest::keyClicks(QApplication::focusWidget(), rif.toLower());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(t.GridOrdini->model()->rowCount(), 1);
        QCOMPARE(t.modello->spedizione(0)->cvDbBeanSpedizione.cvDbrif_cliente, rif);
        // Ctrl+A and Delete empty the field. The keypad Enter then searches with an empty text,
        // which brings back every row, just as Return searched before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(t.GridOrdini->model()->rowCount(), tutte);

        // Choosing a shipment fills the parcels and the first parcel's events.
        const int riga = rigaConColli(3);
        QVERIFY(riga >= 0);
        cliccaCella(t.GridOrdini, TrackingGridModel::ColDestinatario, riga);
        const TBeanSpedizione& s = *t.modello->spedizione(riga);
        QVERIFY(t.BtnAggiungiEventoTracking->isEnabled());
        QCOMPARE(t.GridColli->model()->rowCount(), 3);
        // Choosing a shipment selects its first parcel by itself, so the events grid shows that
        // parcel's events.
        QCOMPARE(t.GridColli->rigaCorrente(), 0);
        QCOMPARE(size_t(t.GridTrackingAvanzamenti->model()->rowCount()),
                 s.cvDbBeanSpedizione.listcollo[0]->listtracking_avanzamento.size());
        // Clicking parcel row 2 shows its tracking number and switches the events grid to that
        // parcel's events.
        cliccaCella(t.GridColli, ColliGridModel::ColNumeroCollo, 2);
        QCOMPARE(t.modelloColli->testoCella(ColliGridModel::ColNumeroCollo, 2),
                 s.cvDbBeanSpedizione.listcollo[2]->cvDbtracking_number);
        QCOMPARE(size_t(t.GridTrackingAvanzamenti->model()->rowCount()),
                 s.cvDbBeanSpedizione.listcollo[2]->listtracking_avanzamento.size());

        // The link opens the courier's page for the first parcel.
        cliccaCella(t.GridOrdini, TrackingGridModel::ColLink, riga);
        QVERIFY(!m_interazione->aperti.isEmpty());
        QVERIFY2(m_interazione->aperti.last().contains(s.cvDbBeanSpedizione.listcollo[0]->cvDbtracking_number),
                 qPrintable(m_interazione->aperti.last()));
        QVERIFY(!m_interazione->aperti.last().contains(QLatin1String("[ldv]")));

        // Header clicks sort; a sort clears the current rows.
        cliccaIntestazione(t.GridOrdini, TrackingGridModel::ColId);
        QVERIFY(t.modello->spedizione(0)->cvDbBeanSpedizione.cvDbid_spedizione
                < t.modello->spedizione(1)->cvDbBeanSpedizione.cvDbid_spedizione);
        cliccaIntestazione(t.GridOrdini, TrackingGridModel::ColId);
        QVERIFY(t.modello->spedizione(0)->cvDbBeanSpedizione.cvDbid_spedizione
                > t.modello->spedizione(1)->cvDbBeanSpedizione.cvDbid_spedizione);
        QVERIFY(!t.BtnAggiungiEventoTracking->isEnabled());
        QCOMPARE(t.GridColli->model()->rowCount(), 0);

        // The "Stato" cell carries its state's colours; columns widen to their texts.
        t.GridOrdini->viewport()->repaint();
        int piuLungo = 0;
        for (int r = 0; r < t.GridOrdini->model()->rowCount(); ++r)
            piuLungo = std::max(piuLungo, t.GridOrdini->fontMetrics().horizontalAdvance(
                                              t.modello->testoCella(TrackingGridModel::ColDestinatario, r)));
        // The destination column must be at least 10 pixels wider than its widest text: a widest
        // text of 180 px requires at least 190.
        QVERIFY(t.GridOrdini->columnWidth(TrackingGridModel::ColDestinatario) >= piuLungo + 10);

        // A double click opens the order's detail form, read-only.
        bool soloLettura = false;
        QString aperto;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TDettaglioOrdineForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            soloLettura = form->isReadOnly() && !form->BtnSalva->isVisible();
            aperto = form->EditSpedizioneNumero->text();
            form->close();
        });
        const QPoint centro = t.GridOrdini->visualRect(t.modello->index(1, TrackingGridModel::ColRifOrdine)).center();
        // A single click comes before the double click, as a person's would.
        QTest::mouseClick(t.GridOrdini->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(t.GridOrdini->viewport(), Qt::LeftButton, {}, centro);
        // The form opened must be row 1's shipment: its number field holds that shipment's id.
        QCOMPARE(aperto, QString::number(t.modello->spedizione(1)->cvDbBeanSpedizione.cvDbid_spedizione));
        QVERIFY(soloLettura);
    }

    // Export tests replace the file-save chooser with a lambda that records each request and
    // returns `risposta` as the chosen path.
    void esportazioni()
    {
        QVERIFY(apriTracking(1));
        TFrameTracking& t = *m_form->frameTracking;
        QList<SceltaFileEsportazione> scelte;
        QString risposta;
        // An empty `risposta` acts as a cancelled chooser.
        t.scegliFileDaSalvare = [&](QWidget*, const SceltaFileEsportazione& s) {
            scelte << s;
            return risposta;
        };
        risposta = m_documenti->path() + QStringLiteral("/export.csv");
        QTest::mouseClick(t.BtnEsportaInCsv, Qt::LeftButton);
        risposta = m_documenti->path() + QStringLiteral("/export.xlsx");
        QTest::mouseClick(t.BtnEsportaInExcel, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(m_interazione->messaggi.join('|')));
        QCOMPARE(scelte.size(), 2);
        QCOMPARE(scelte[0].titolo, QStringLiteral("Esporta dati in CSV"));
        QCOMPARE(scelte[1].titolo, QStringLiteral("Esporta dati in Excel"));
        // The proposed folder is the documents path plus "/Corvane", and the filter and extension
        // match the format of the button pressed.
        QCOMPARE(scelte[0].cartella, m_documenti->path() + QStringLiteral("/Corvane"));
        QCOMPARE(scelte[0].filtro, QStringLiteral("CSV file (*.csv)"));
        QCOMPARE(scelte[1].filtro, QStringLiteral("Excel file (*.xlsx)"));
        QCOMPARE(scelte[1].estensione, QStringLiteral("xlsx"));
        // The proposed CSV name is Tracking_Corvane_ followed by 8 digits, an underscore, 6 digits
        // and ".csv".
        QVERIFY(QRegularExpression(QStringLiteral("^Tracking_Corvane_\\d{8}_\\d{6}\\.csv$")).match(scelte[0].nomeProposto).hasMatch());
        QFile csv(m_documenti->path() + QStringLiteral("/export.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The CSV has CRLF line endings and one more line ending than there are orders: 12 orders
        // give 13.
        QCOMPARE(csv.readAll().count("\r\n"), qsizetype(t.GetNumeroOrdini() + 1));
        QVERIFY(QFile::exists(m_documenti->path() + QStringLiteral("/export.xlsx")));

        // Cancelling does nothing; a write that fails says why.
        risposta.clear();
        QTest::mouseClick(t.BtnEsportaInCsv, Qt::LeftButton);
        QVERIFY(m_interazione->messaggi.isEmpty());
        // The "manca" folder does not exist, so the write fails and exactly one message with the
        // error prefix is shown.
        risposta = m_documenti->path() + QStringLiteral("/manca/export.xlsx");
        QTest::mouseClick(t.BtnEsportaInExcel, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(m_interazione->messaggi[0].startsWith(QStringLiteral("Errore nell'esportazione dei dati: ")));
    }

    // Each parcel's event count is recorded before the dialog opens, so that the reload can be
    // checked for one more event per parcel.
    void eventoManuale()
    {
        QVERIFY(apriTracking(1));
        TFrameTracking& t = *m_form->frameTracking;
        const int riga = rigaConColli(3);
        QVERIFY(riga >= 0);
        cliccaCella(t.GridOrdini, TrackingGridModel::ColRifOrdine, riga);
        const int id = t.modello->spedizione(riga)->cvDbBeanSpedizione.cvDbid_spedizione;
        std::vector<size_t> prima;
        for (const auto& c : t.modello->spedizione(riga)->cvDbBeanSpedizione.listcollo)
            prima.push_back(c->listtracking_avanzamento.size());
        const QString rifAzienda = t.modello->spedizione(riga)->cvDbBeanSpedizione.cvDbrif_azienda;
        // The working address is kept so that it can be restored after the forced failure.
        const QString urlBuono = SessionLib()->CvUrl;

        bool controllato = false;
        // The handler is queued here, and the click on the add-event button further down blocks in
        // the dialog until the handler finishes.
        sulDialogoModale([&](QWidget* w) {
            auto* form = qobject_cast<TFormAggiungiEventoTracking*>(w);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Aggiungi evento tracking"));
            QCOMPARE(form->EditRiferimento->text(), rifAzienda);
            QVERIFY(form->EditRiferimento->isReadOnly());
            QCOMPARE(form->DateEditData->date(), QDate::currentDate());
            // No state is chosen at first, and "Salva" stays disabled until one is; a single Down
            // picks the first entry, "In transito".
            QCOMPARE(form->ComboBoxStatoTracking->currentIndex(), -1);
            QVERIFY(!form->BtnSalva->isEnabled());
            form->ComboBoxStatoTracking->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(form->ComboBoxStatoTracking->currentText(), QStringLiteral("In transito"));
            QVERIFY(form->BtnSalva->isEnabled());
            // The tab order runs from the state combo to the hub field and then to the signature
            // field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->EditHub);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hub Cesena Nord"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // digita is used because "ò" is outside ASCII.
            digita(QApplication::focusWidget(), QStringLiteral("Niccolò Bartolini"));
            // A failed call keeps the form open with its fields.
            SessionLib()->CvUrl = QStringLiteral("http://127.0.0.1:1");
            QTest::mouseClick(form->BtnSalva, Qt::LeftButton);
            // Port 1 refuses the connection: one message appears and the dialog stays open with
            // the typed hub.
            QCOMPARE(m_interazione->messaggi.size(), 1);
            QVERIFY(form->isVisible());
            QCOMPARE(form->EditHub->text(), QStringLiteral("Hub Cesena Nord"));
            SessionLib()->CvUrl = urlBuono;
            // With the good address restored, the save succeeds and closes the dialog.
            QTest::mouseClick(form->BtnSalva, Qt::LeftButton);
            controllato = true;
        });
        QTest::mouseClick(t.BtnAggiungiEventoTracking, Qt::LeftButton);
        QVERIFY(controllato);
        // Still one message: the successful save adds none.
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY(!QApplication::activeModalWidget());
        // Reloaded: every parcel has one more event, "IN TRANSITO" from the hub typed.
        const TBeanSpedizione* dopo = nullptr;
        for (const TBeanSpedizione* s : t.modello->listBeanSpedizioneVisualizzati())
            if (s->cvDbBeanSpedizione.cvDbid_spedizione == id)
                dopo = s;
        QVERIFY(dopo);
        QCOMPARE(dopo->cvDbBeanSpedizione.listcollo.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            const auto& eventi = dopo->cvDbBeanSpedizione.listcollo[i]->listtracking_avanzamento;
            // The event is added to every parcel of the shipment. The courier state id 5 is what
            // the dialog's "In transito" choice saves.
            QCOMPARE(eventi.size(), prima[i] + 1);
            bool trovato = false;
            for (const auto& e : eventi)
                trovato = trovato || (e->cvDbhub == QStringLiteral("Hub Cesena Nord")
                                      && e->cvDbfirma == QStringLiteral("Niccolò Bartolini")
                                      && e->cvDbid_tracking_stato_corriere == 5);
            QVERIFY(trovato);
        }
        // After the reload no shipment is selected.
        QVERIFY(!t.BtnAggiungiEventoTracking->isEnabled());
    }

    // The expected figures come from calcolaRiepilogoTracking over the same completed orders and
    // today's date. The demo data must have shipments that are delivered, in transit and entered
    // in the system.
    void riepilogoEDrillDown()
    {
        QVERIFY(apriTracking(0));
        TFrameDashboard& d = *m_form->frameDashboard;
        std::vector<TBeanSpedizione*> completati;
        for (const auto& o : Manager()->listaOrdiniCompletati)
            completati.push_back(o.get());
        const RiepilogoTracking r = calcolaRiepilogoTracking(completati, QDate::currentDate());
        QVERIFY(r.consegnate > 0 && r.inTransito > 0 && r.inseriteASistema > 0);
        QCOMPARE(d.LabelNumeroSpedizioniTotali->text(), QString::number(r.totale));
        QCOMPARE(d.LabelNumeroSpedizioniConsegnate->text(), QStringLiteral("%1 spedizioni consegnate").arg(r.consegnate));
        QCOMPARE(d.LabelNumeroSpedizioniInTransito->text(), QStringLiteral("%1 spedizioni in transito").arg(r.inTransito));
        QCOMPARE(d.LabelNumeroSpedizioniInseriteASistema->text(),
                 QStringLiteral("%1 spedizioni inserite a sistema").arg(r.inseriteASistema));
        QCOMPARE(d.LabelPercentualeSpedizioniConsegnate->text(), QStringLiteral("%1%").arg(r.percentualeConsegnate));
        QCOMPARE(d.LabelPercentualeSpedizioniInseriteASistema->text(),
                 QStringLiteral("%1%").arg(r.percentualeInseriteASistema));
        // Slice values are degrees, so the percentage is multiplied by 3.6: 25% gives 90. Slice 1,
        // in blue, is the in-transit share.
        QCOMPARE(d.serie->slices()[1]->value(), r.percentualeInTransito * 3.6);
        QCOMPARE(d.serie->slices()[1]->color(), QColor(0, 0, 255));
        // On the dashboard the status bar holds a single space.
        QCOMPARE(m_form->LabelStatusBar->text(), QStringLiteral(" "));

        // Hovering a title underlines it.
        QTest::mouseMove(d.LabelSpedizioniConsegnate);
        QTRY_VERIFY(d.LabelSpedizioniConsegnate->font().underline());
        // Moving the mouse to a corner of the chart leaves the title, which drops the underline.
        QTest::mouseMove(d.Chart1, QPoint(2, 2));
        QTRY_VERIFY(!d.LabelSpedizioniConsegnate->font().underline());

        // A click on the "Inserite a sistema" icon, then on the blue slice.
        QTest::mouseClick(d.ImageSpedizioniInseriteASistema, Qt::LeftButton);
        QCOMPARE(m_form->TabControlTracking->currentIndex(), 1);
        QCOMPARE(m_form->frameTracking->ComboBoxFiltroStatoTracking->currentIndex(), 1);
        for (int s : statiVisualizzati())
            QCOMPARE(s, 1);

        cliccaScheda(m_form->TabControlTracking, 0);
        QPieSlice* blu = d.serie->slices()[1];
        // Takes the middle angle of the blue slice in radians. Qt measures pie angles clockwise
        // from twelve o'clock, so the point is x = cx + r·sin, y = cy − r·cos; a middle angle of
        // 90° lands straight to the right of the centre.
        const double angolo = (blu->startAngle() + blu->angleSpan() / 2) * M_PI / 180.0;
        const QRectF area = d.Chart1->chart()->plotArea();
        // The click point is at 90% of half the plot area's shorter side.
        const double raggio = std::min(area.width(), area.height()) / 2 * 0.9;
        const QPointF scena(area.center().x() + raggio * std::sin(angolo), area.center().y() - raggio * std::cos(angolo));
        // mapFromScene turns the computed point into viewport coordinates for the click.
        QTest::mouseClick(d.Chart1->viewport(), Qt::LeftButton, {}, d.Chart1->mapFromScene(scena));
        QCOMPARE(m_form->TabControlTracking->currentIndex(), 1);
        QCOMPARE(m_form->frameTracking->ComboBoxFiltroStatoTracking->currentText(), QStringLiteral("In transito"));
        QVERIFY(!statiVisualizzati().empty());
        for (int s : statiVisualizzati())
            QCOMPARE(s, 3);
        QCOMPARE(m_form->LabelStatusBar->text(),
                 QStringLiteral(" %1 spedizioni in transito").arg(statiVisualizzati().size()));

        // A title does the same for its row.
        cliccaScheda(m_form->TabControlTracking, 0);
        QTest::mouseClick(d.LabelSpedizioniConsegnate, Qt::LeftButton);
        QCOMPARE(m_form->frameTracking->ComboBoxFiltroStatoTracking->currentText(), QStringLiteral("Consegnate"));
        for (int s : statiVisualizzati())
            QCOMPARE(s, 4);
    }

    // With an empty list the total is "0" and both percentages are empty strings. The grey slice 2
    // takes the full 360 degrees and the other two add up to zero.
    void riepilogoSenzaSpedizioni()
    {
        QVERIFY(apriTracking(0));
        TFrameDashboard& d = *m_form->frameDashboard;
        d.SetOrdini({});
        d.AggiornaInterfacciaUtente();
        QCOMPARE(d.LabelNumeroSpedizioniTotali->text(), QStringLiteral("0"));
        QCOMPARE(d.LabelPercentualeSpedizioniConsegnate->text(), QString());
        QCOMPARE(d.LabelPercentualeSpedizioniInseriteASistema->text(), QString());
        QCOMPARE(d.serie->slices()[2]->value(), 360.0);
        QCOMPARE(d.serie->slices()[0]->value() + d.serie->slices()[1]->value(), 0.0);
        QCOMPARE(d.serie->slices()[2]->color(), QColor(0xD3, 0xD3, 0xD3));
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot, with init and cleanup around
// each test.
QTEST_MAIN(TrackingFinestreTest)
#include "tracking_finestre_test.moc"
