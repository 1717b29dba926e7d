// The order forms, the address suggestions and the address books against
// the dev server, typed into the focused widgets as an operator does.

#include "support/finestre.h"

#include "foundation/cvllogger.h"
#include "protocol/beanautenticazione.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "ui/comboeditcliente.h"
#include "ui/frameinvia.h"
#include "ui/framenuoviordini.h"
#include "ui/framestorico.h"
#include "ordini/verificaspedizione.h"
#include "ui/mainform.h"
#include "ui/ordineform.h"
#include "ui/rubricaform.h"
#include "ui/stile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Runs `passo` on the modal window that the next call opens.
void quandoSiApre(std::function<void(QWidget*)> passo)
{
    QTimer::singleShot(0, [passo] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QPointer<QWidget> finestra(w);
        passo(w);
        // Every step closes its window; one left open (a failed check, an
        // unexpected message) must not wait for an operator.
        if (finestra && finestra->isVisible()) {
            finestra->close();
            QFAIL(qPrintable(QStringLiteral("finestra rimasta aperta: ") + finestra->windowTitle()));
        }
    });
}

// Focuses the widget as a click or Tab would, then types into whatever has the focus.
void digita(QWidget* w, const QString& testo, bool sostituisci = true)
{
    // Back in the window after a dialog over it closed.
    if (QApplication::activeWindow() != w->window())
        QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::TabFocusReason);
    QWidget* f = QApplication::focusWidget();
    // Keys go only where the focus really is: never to another window.
    QVERIFY2(f && (f == w || w->isAncestorOf(f) || f->isAncestorOf(w)), qPrintable(w->objectName()));
    if (sostituisci)
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    if (sostituisci && testo.isEmpty())
        QTest::keyClick(f, Qt::Key_Backspace);
    // Letters outside ASCII (accents, umlauts) travel as the text of the key event.
    for (const QChar c : testo) {
        if (c.unicode() < 0x80)
            QTest::keyClick(f, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString testo(ComboEditCliente* c)
{
    return c->lineEdit()->text();
}

// Space on the focused check box, as from the keyboard.
void spunta(QCheckBox* c)
{
    if (QApplication::activeWindow() != c->window())
        QApplication::setActiveWindow(c->window());
    c->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
}

void cliccaCella(QTableView* grid, int column, int row)
{
    const QModelIndex i = grid->model()->index(row, column);
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

void doppioClicCella(QTableView* grid, int column, int row)
{
    const QPoint p = grid->visualRect(grid->model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
}

} // namespace

class OrdineFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AmbienteDocumenti> m_documenti;
    std::unique_ptr<InterazioneRegistrata> m_interazione;
    std::unique_ptr<TMainForm> m_form;

    bool apriMainForm(const QString& codiceCliente)
    {
        if (!accediDemoDaFinestra(codiceCliente))
            return false;
        m_form = std::make_unique<TMainForm>();
        m_form->prepara();
        m_form->show();
        return QTest::qWaitForWindowExposed(m_form.get());
    }

    QString messaggi() const { return m_interazione->messaggi.join(QLatin1Char('|')); }

    // A new order typed on the delivery side: name, address, and the
    // postcode chosen with Enter from its one suggestion.
    static void compilaConsegna(TOrdineForm& f, const QString& nome, const QString& rif)
    {
        TPannelloIndirizzo& c = *f.pannelloConsegna;
        digita(c.EditRagioneSociale, nome);
        digita(c.EditIndirizzo1, QStringLiteral("Via dell'Indipendenza 69/2"));
        digita(c.ComboEditCap, QStringLiteral("40121"));
        QCOMPARE(c.ComboEditCap->voci(), QStringList{QStringLiteral("40121 - Bologna")});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(testo(c.ComboEditCitta), QStringLiteral("Bologna"));
        QCOMPARE(testo(c.ComboEditProvincia), QStringLiteral("BO"));
        QCOMPARE(testo(c.ComboEditNazione), QStringLiteral("IT"));
        digita(c.EditTelefono, QStringLiteral("+39 051 0000000"));
        digita(f.EditRiferimentoSpedizioneCliente, rif);
    }

    int ordiniNuovi() const { return m_form->frameNuoviOrdini->GetNumeroOrdini(); }

    const TBeanSpedizione* ordineConRif(const std::vector<TBeanSpedizione*>& ordini, const QString& rif) const
    {
        for (const TBeanSpedizione* o : ordini)
            if (o->cvDbBeanSpedizione.cvDbrif_cliente == rif)
                return o;
        return nullptr;
    }

private slots:
    void init()
    {
        m_server = std::make_unique<DevServerProcess>();
        m_documenti = std::make_unique<AmbienteDocumenti>(QString::fromStdString(m_server->baseUrl()));
        m_interazione = std::make_unique<InterazioneRegistrata>();
        QDir().mkpath(QFileInfo(m_documenti->logPath()).absolutePath());
        CvlLogger::LogStart(QString(), m_documenti->logPath(), QString());
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
    }

    void cleanup()
    {
        m_form.reset();
        CvlLogger::LogEnd();
        chiudiSessione();
        m_interazione.reset();
        m_documenti.reset();
        m_server.reset();
    }

    // "Nuovo" opens the form with the customer's default sender; the order
    // typed in is saved with weight 0 and shows in "Nuovi ordini".
    void nuovoOrdineSalvato()
    {
        const int prima = ordiniNuovi();
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), QStringLiteral("Crea nuovo ordine"));
            QCOMPARE(f->pannelloRitiro->EditRagioneSociale->text(), QStringLiteral("Orvalis Abbigliamento S.r.l."));
            QCOMPARE(testo(f->pannelloRitiro->ComboEditCap), QStringLiteral("20121"));
            QCOMPARE(f->NumberBoxColli->value(), 1);
            QVERIFY(!f->pannelloRitiro->EditIndirizzo2->isEnabled());
            compilaConsegna(*f, QStringLiteral("Trattoria Dà Nonna Pinà & Figli"), QStringLiteral("WEB-0001"));
            digita(f->NumberBoxPeso, QStringLiteral("0"));
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            fatto = true;
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(fatto);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(ordiniNuovi(), prima + 1);
        QCOMPARE(m_form->TabControlMain->currentIndex(), 0);
        const TBeanSpedizione* o = ordineConRif(m_form->ordiniNuovi, QStringLiteral("WEB-0001"));
        QVERIFY(o);
        QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_nome, QStringLiteral("Trattoria Dà Nonna Pinà & Figli"));
        QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_citta, QStringLiteral("Bologna"));
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 0.0);
        QCOMPARE(o->cvDbBeanSpedizione.cvDbmitt_nome, QStringLiteral("Orvalis Abbigliamento S.r.l."));
    }

    // "Salva e stampa" refuses weight 0; with a weight the order is created,
    // printed and shown in "Invia" with its label opened.
    void salvaEStampaFinisceInInvia()
    {
        const int daInviare = m_form->frameInvia->GetNumeroOrdini();
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            compilaConsegna(*f, QStringLiteral("Ferramenta Ünal"), QStringLiteral("WEB-0002"));
            digita(f->NumberBoxPeso, QStringLiteral("0"));
            QTest::mouseClick(f->BtnSalvaEStampa, Qt::LeftButton);
            QCOMPARE(m_interazione->messaggi, QStringList{QStringLiteral("Peso spedizione non valido\n\r")});
            QVERIFY(f->isVisible());
            QVERIFY(f->BtnSalva->isEnabled());
            digita(f->NumberBoxPeso, QStringLiteral("12,35"));
            QTest::mouseClick(f->BtnSalvaEStampa, Qt::LeftButton);
            fatto = true;
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(fatto);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QCOMPARE(m_form->TabControlMain->currentIndex(), 2);
        QCOMPARE(m_form->frameInvia->GetNumeroOrdini(), daInviare + 1);
        const TBeanSpedizione* o = ordineConRif(m_form->ordiniDaInviare, QStringLiteral("WEB-0002"));
        QVERIFY(o);
        QVERIFY(!o->cvDbBeanSpedizione.cvDbrif_corriere.isEmpty());
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, double(12.35f));
        QCOMPARE(m_documenti->aperti().size(), 1);
        QVERIFY(m_documenti->aperti().front().endsWith(QLatin1String(".pdf")));
    }

    // The detail form of a new order: only the changed field is assigned;
    // saving stores it and the grid shows the saved value.
    void dettaglioModificaUnCampo()
    {
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        const TBeanSpedizione* ordine = nuovi.modello->listBeanSpedizioneVisualizzati()[0];
        const int id = ordine->cvDbBeanSpedizione.cvDbid_spedizione;
        const QString nome = ordine->cvDbBeanSpedizione.cvDbdest_nome;
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QVERIFY(f->windowTitle().startsWith(QLatin1String("Modifica ordine ")));
            QCOMPARE(f->EditSpedizioneNumero->text(), QString::number(id));
            QVERIFY(f->EditSpedizioneNumero->isReadOnly());
            QVERIFY(f->BtnSalva->isVisible());
            digita(f->pannelloConsegna->EditTelefono, QStringLiteral("  0549 123456 "));
            const auto inviato = f->FormToBean();
            const auto& s = inviato->cvDbBeanSpedizione;
            QVERIFY(s.assigneddest_telefono);
            QCOMPARE(s.cvDbdest_telefono, QStringLiteral("0549 123456"));
            for (bool assegnato : {s.assigneddest_nome, s.assigneddest_cap, s.assignedmitt_nome, s.assignedrif_cliente,
                                   s.assignedn_colli, s.assignedid_cliente, s.assignedid_spedizione})
                QVERIFY(!assegnato);
            QCOMPARE(s.cvDbid_spedizione, id);
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            fatto = true;
        });
        doppioClicCella(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(fatto);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        bool trovato = false;
        for (const TBeanSpedizione* o : m_form->ordiniNuovi)
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                trovato = true;
                QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_telefono, QStringLiteral("0549 123456"));
                QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_nome, nome);
            }
        QVERIFY(trovato);
    }

    // From "Storico" the form is read-only: no save buttons, read-only styles,
    // every service box disabled; the map still opens, its query encoded.
    void dettaglioSolaLettura()
    {
        m_form->TabControlMain->setCurrentIndex(4);
        TFrameStorico& storico = *m_form->frameStorico;
        QVERIFY(storico.GetNumeroOrdini() > 0);
        const TBeanSpedizione* ordine = storico.modello->listBeanSpedizioneVisualizzati()[0];
        const auto& s = ordine->cvDbBeanSpedizione;
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QString atteso = QStringLiteral("Dettaglio ordine ") + s.cvDbrif_ordine_cliente;
            if (!s.cvDbrif_cliente.isEmpty())
                atteso += (s.cvDbrif_ordine_cliente.isEmpty() ? QString() : QStringLiteral(" - ")) + s.cvDbrif_cliente;
            QCOMPARE(f->windowTitle(), atteso);
            QVERIFY(!f->BtnSalva->isVisible());
            QVERIFY(!f->BtnSalvaEStampa->isVisible());
            QVERIFY(f->pannelloConsegna->EditRagioneSociale->isReadOnly());
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->property("cvstile").toString(),
                     QString::fromLatin1(Stile::kEditReadOnly));
            QVERIFY(!f->pannelloConsegna->ComboEditCap->isEnabled());
            QVERIFY(f->NumberBoxPeso->isReadOnly());
            QVERIFY(!f->ComboBoxContrassegno->isEnabled());
            for (QCheckBox* c : f->CheckServizi)
                QVERIFY(!c->isEnabled());
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->text(), s.cvDbdest_nome);
            QTest::mouseClick(f->pannelloConsegna->BtnAggiornaMappa, Qt::LeftButton);
            f->reject();
            fatto = true;
        });
        doppioClicCella(storico.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(fatto);
        QCOMPARE(m_interazione->aperti.size(), 1);
        QVERIFY(m_interazione->aperti.front().startsWith(QLatin1String("https://www.google.com/maps?q=")));
        QVERIFY(!m_interazione->aperti.front().contains(QLatin1Char(' ')));
    }

    // "Copia ordine" and "Crea reso" need exactly one row; the copy keeps
    // the recipient, the return swaps the sides and drops the amounts.
    void copiaEReso()
    {
        m_form->TabControlMain->setCurrentIndex(4);
        TFrameStorico& storico = *m_form->frameStorico;
        QVERIFY(!storico.BtnCopiaOrdine->isEnabled());
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColSelezione, 0);
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QVERIFY(!storico.BtnCopiaOrdine->isEnabled());
        QVERIFY(!storico.BtnCreaReso->isEnabled());
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColSelezione, 1);
        QVERIFY(storico.BtnCopiaOrdine->isEnabled());
        const auto& s = storico.modello->ordiniSelezionati().front()->cvDbBeanSpedizione;
        const QString mittente = s.cvDbmitt_nome, destinatario = s.cvDbdest_nome;
        const int colli = s.cvDbn_colli;

        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->text(), destinatario);
            QCOMPARE(f->pannelloRitiro->EditRagioneSociale->text(), mittente);
            f->reject();
        });
        QTest::mouseClick(storico.BtnCopiaOrdine, Qt::LeftButton);

        const int prima = m_form->ordiniNuovi.size();
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->pannelloRitiro->EditRagioneSociale->text(), destinatario);
            QCOMPARE(f->pannelloConsegna->EditRagioneSociale->text(), mittente);
            QCOMPARE(f->NumberBoxColli->value(), colli);
            QCOMPARE(f->ComboBoxContrassegno->currentIndex(), 0);
            QVERIFY(!f->NumberBoxImportoContrassegno->isEnabled());
            QCOMPARE(f->NumberBoxImportoAssicurazione->value(), 0.0);
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        QTest::mouseClick(storico.BtnCreaReso, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(int(m_form->ordiniNuovi.size()), prima + 1);
        QCOMPARE(m_form->TabControlMain->currentIndex(), 0);
    }

    // The fixed delivery day: tomorrow becomes two days ahead, a Saturday
    // the next Monday; "Pomeriggio" is sent as "P"; the scheduled delivery
    // shows the customer's own parameter.
    void giornoStabilitoEConsegnaProgrammata_data()
    {
        QTest::addColumn<int>("giorni");
        QTest::addColumn<QDate>("attesa");
        const QDate oggi = QDate::currentDate();
        QDate sabato = oggi.addDays(2);
        while (sabato.dayOfWeek() != 6)
            sabato = sabato.addDays(1);
        QTest::newRow("domani") << 1 << regolaGiornoStabilitoAtteso(oggi.addDays(2));
        QTest::newRow("sabato") << int(oggi.daysTo(sabato)) << sabato.addDays(2);
        QTest::newRow("ieri") << -1 << regolaGiornoStabilitoAtteso(oggi.addDays(2));
    }

    static QDate regolaGiornoStabilitoAtteso(QDate d)
    {
        while (d.dayOfWeek() > 5)
            d = d.addDays(1);
        return d;
    }

    void giornoStabilitoEConsegnaProgrammata()
    {
        QFETCH(int, giorni);
        QFETCH(QDate, attesa);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QCheckBox* prog = f->casella(TIdServizioSupplemento::CONSPROG);
            QCheckBox* stabilito = f->casella(TIdServizioSupplemento::GIORNSTAB);
            QVERIFY(!f->LabelConsegnaProgrammata->isVisible());
            spunta(prog);
            QVERIFY(f->LabelConsegnaProgrammata->isVisible());
            QCOMPARE(f->LabelConsegnaProgrammata->text(), QStringLiteral("lun-am mar-pm mer-am gio-pm ven-am "));
            QVERIFY(!stabilito->isEnabled()); // CONSPROG and GIORNSTAB do not go together
            spunta(prog);
            QVERIFY(stabilito->isEnabled());
            spunta(stabilito);
            QVERIFY(f->DateEditGiornoStabilitoConsegna->isVisible());
            QVERIFY(!f->casella(TIdServizioSupplemento::CONSPIA)->isChecked());
            QVERIFY(f->casella(TIdServizioSupplemento::CONSPIA)->isEnabled());
            QVERIFY(!f->casella(TIdServizioSupplemento::RAC)->isEnabled());
            f->DateEditGiornoStabilitoConsegna->setDate(QDate::currentDate().addDays(giorni));
            QCOMPARE(f->DateEditGiornoStabilitoConsegna->date(), attesa);
            f->ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->setCurrentIndex(1);
            QString errore;
            const auto o = f->FormToBean(errore);
            QVERIFY(o);
            QCOMPARE(o->listServiziSupplementi.size(), size_t(1));
            QCOMPARE(o->listServiziSupplementi[0]->cvDbparametro, QStringLiteral("P"));
            QCOMPARE(o->cvDbBeanSpedizione.cvDbdata_richiesta_consegna, double(QDate(1899, 12, 30).daysTo(attesa)));
            QVERIFY(m_documenti->log().contains(
                QStringLiteral("TCreazioneNuovoOrdineForm.GestisciCompatibilitaServiziSupplemento - begin")));
            f->reject();
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
    }

    // Postcode suggestions: at most 51, in the session's order; city: those
    // that begin with the text first, at most 52; Enter with several does
    // nothing; a province suggestion writes its code; an empty box offers nothing.
    void suggerimentiCapECitta()
    {
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            TPannelloIndirizzo& c = *f->pannelloConsegna;
            TPannelloIndirizzo& r = *f->pannelloRitiro;
            const QString capRitiro = testo(r.ComboEditCap);
            digita(c.ComboEditCap, QStringLiteral("1"));
            const QStringList perCap = c.ComboEditCap->voci();
            QCOMPARE(perCap.size(), 51);
            for (const QString& v : perCap)
                QVERIFY(v.startsWith(QLatin1Char('1')));
            QVERIFY(c.ComboEditCap->isListaAperta());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditCitta), QString());
            // Pasting seven digits keeps five.
            digita(c.ComboEditCap, QStringLiteral("1012199"));
            QCOMPARE(testo(c.ComboEditCap), QStringLiteral("10121"));
            QCOMPARE(c.ComboEditCap->voci(), QStringList{QStringLiteral("10121 - Torino")});

            digita(c.ComboEditCitta, QStringLiteral("ri"));
            const QStringList perCitta = c.ComboEditCitta->voci();
            QVERIFY(perCitta.size() <= 52);
            QVERIFY(perCitta.contains(QStringLiteral("Rivoli - 10098")));
            int primaInterna = -1;
            for (int i = 0; i < perCitta.size(); ++i) {
                const bool inizia = perCitta[i].startsWith(QLatin1String("RI"), Qt::CaseInsensitive);
                if (!inizia && primaInterna < 0)
                    primaInterna = i;
                if (primaInterna >= 0)
                    QVERIFY2(!inizia, qPrintable(perCitta[i]));
            }
            QVERIFY(primaInterna > 0);
            digita(c.ComboEditCitta, QStringLiteral("rivol"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditCitta), QStringLiteral("Rivoli"));
            QCOMPARE(testo(c.ComboEditCap), QStringLiteral("10098"));
            QCOMPARE(testo(c.ComboEditProvincia), QStringLiteral("TO"));
            QCOMPARE(testo(r.ComboEditCap), capRitiro); // the other side is left alone

            digita(c.ComboEditProvincia, QStringLiteral("bo"));
            QVERIFY(c.ComboEditProvincia->voci().size() >= 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditProvincia).size(), 2);
            digita(c.ComboEditProvincia, QString());
            QVERIFY(c.ComboEditProvincia->voci().isEmpty());
            QVERIFY(!c.ComboEditProvincia->isListaAperta());
            digita(c.ComboEditNazione, QStringLiteral("san"));
            QCOMPARE(c.ComboEditNazione->voci().size(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(testo(c.ComboEditNazione), QStringLiteral("SM"));
            f->reject();
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
    }

    // Enter in "Ragione Sociale" opens the recipient book on the typed text;
    // the chosen entry fills the side. The pickup side is saved as a new
    // sender, found in the sender book, checked and deleted.
    void rubricaAndataERitorno()
    {
        const QString nuovo = QStringLiteral("Magazzino Ovest Orvalis");
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            TPannelloIndirizzo& c = *f->pannelloConsegna;
            TPannelloIndirizzo& r = *f->pannelloRitiro;
            quandoSiApre([&](QWidget* w2) {
                auto* book = qobject_cast<TAddressBookForm*>(w2);
                QVERIFY(book);
                QCOMPARE(book->windowTitle(), QStringLiteral("Address book destinatari"));
                QCOMPARE(book->EditCerca->text(), QStringLiteral("Giulia"));
                QCOMPARE(book->modello->rowCount(), 1);
                QCOMPARE(book->BtnSelezionaChiudi->text(), QStringLiteral("Chiudi"));
                cliccaCella(book->GridAnagrafiche, RubricaModel::ColNome, 0);
                QCOMPARE(book->BtnSelezionaChiudi->text(), QStringLiteral("Seleziona"));
                QVERIFY(book->BtnModifica->isEnabled());
                QTest::mouseClick(book->BtnSelezionaChiudi, Qt::LeftButton);
            });
            digita(c.EditRagioneSociale, QStringLiteral("Giulia"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(c.EditRagioneSociale->text(), QStringLiteral("Giulia Bianchi"));
            QCOMPARE(testo(c.ComboEditCitta), QStringLiteral("Torino"));

            digita(r.EditRagioneSociale, QStringLiteral("  ") + nuovo);
            digita(r.EditTelefono, QStringLiteral(" 02 1234 "));
            quandoSiApre([&](QWidget* w2) {
                auto* scheda = qobject_cast<TAnagraficaForm*>(w2);
                QVERIFY(scheda);
                QCOMPARE(scheda->windowTitle(), QStringLiteral("Nuovo mittente"));
                QCOMPARE(scheda->EditRagioneSociale->text(), nuovo);
                QCOMPARE(scheda->EditTelefono->text(), QStringLiteral("02 1234"));
                QTest::mouseClick(scheda->BtnSalva, Qt::LeftButton);
            });
            QTest::mouseClick(r.BtnSalvaAnagrafica, Qt::LeftButton);
            QCOMPARE(r.EditRagioneSociale->text(), nuovo);

            quandoSiApre([&](QWidget* w2) {
                auto* book = qobject_cast<TAddressBookForm*>(w2);
                QVERIFY(book);
                QCOMPARE(book->windowTitle(), QStringLiteral("Address book mittenti"));
                QCOMPARE(book->modello->rowCount(), 3);
                int riga = -1;
                for (int i = 0; i < book->modello->rowCount(); ++i)
                    if (book->modello->voci()[size_t(i)].campi.nome == nuovo)
                        riga = i;
                QVERIFY(riga >= 0);
                QVERIFY(!book->BtnElimina->isEnabled());
                cliccaCella(book->GridAnagrafiche, RubricaModel::ColSelezione, riga);
                QVERIFY(book->BtnElimina->isEnabled());
                // A new search keeps the check on the entry, wherever it now sits.
                digita(book->EditCerca, QStringLiteral("Magazzino"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(book->modello->rowCount(), 1);
                QVERIFY(book->modello->isSelezionata(0));
                m_interazione->risposte = {false, true};
                QTest::mouseClick(book->BtnElimina, Qt::LeftButton);
                QCOMPARE(book->modello->rowCount(), 1);
                QTest::mouseClick(book->BtnElimina, Qt::LeftButton);
                QCOMPARE(m_interazione->domande,
                         (QStringList{QStringLiteral("Eliminare i mittenti selezionati?"),
                                      QStringLiteral("Eliminare i mittenti selezionati?")}));
                QCOMPARE(book->modello->rowCount(), 0);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            QTest::mouseClick(r.BtnApriAddressBook, Qt::LeftButton);
            QCOMPARE(r.EditRagioneSociale->text(), nuovo); // nothing chosen, nothing changed
            f->reject();
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
    }
};

QTEST_MAIN(OrdineFormTest)
#include "ordineform_test.moc"
