// The order forms, the address suggestions and the address books against
// the dev server, typed into the focused widgets as an operator does.

#include "support/finestre.h"

#include "foundation/cvllogger.h"
#include "protocol/beanautenticazione.h"
#include "session/login.h"
#include "session/manager.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"
#include "ui/campodecimale.h"
#include "ui/comboeditcliente.h"
#include "ui/importaordiniform.h"
#include "ui/impostazioniform.h"
#include "ui/frameinvia.h"
#include "ui/framenuoviordini.h"
#include "ui/framestorico.h"
#include "ordini/verificaspedizione.h"
#include "ui/mainform.h"
#include "ui/dettaglioordineform.h"
#include "ui/nuovoordineform.h"
#include "ui/rubricaform.h"
#include "ui/stile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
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

// How the operator enters a decimal: typed with the comma or the full stop,
// with the numeric keypad (its decimal key sends "." or "," by layout), or
// pasted from an e-mail.
enum class Immissione { Digitato, Tastierino, Incollato };

void immetti(QWidget* w, const QString& testo, Immissione modo)
{
    if (QApplication::activeWindow() != w->window())
        QApplication::setActiveWindow(w->window());
    w->setFocus(Qt::TabFocusReason);
    QWidget* f = QApplication::focusWidget();
    QVERIFY2(f == w, qPrintable(w->objectName()));
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_Backspace);
    switch (modo) {
    case Immissione::Digitato:
        for (const QChar c : testo)
            QTest::keyClick(f, char(c.unicode()));
        break;
    case Immissione::Tastierino:
        for (const QChar c : testo) {
            const Qt::Key k = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                : c == QLatin1Char(',')  ? Qt::Key_Comma
                                         : Qt::Key_Period;
            QTest::keyClick(f, k, Qt::KeypadModifier);
        }
        break;
    case Immissione::Incollato:
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

// The tab's grid keys: to a cell with the arrows, then a text and Enter.
void modificaCella(QTableView* grid, int column, const QString& testo)
{
    QApplication::setActiveWindow(grid->window());
    QVERIFY(QTest::qWaitForWindowActive(grid->window()));
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    for (int c = 0; c < column; ++c)
        QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex().column(), column);
    // Each key to whatever has the focus by then, with what the event loop
    // runs between keys (the editor takes over the first key's text so).
    for (const QChar c : testo) {
        QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
        QCoreApplication::processEvents();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// No line edit of the window holds a selection other than `tranne`'s.
bool nessunaSelezioneAltrove(QWidget* finestra, QWidget* tranne)
{
    for (QLineEdit* e : finestra->findChildren<QLineEdit*>())
        if (e != tranne && !tranne->isAncestorOf(e) && e->hasSelectedText())
            return false;
    return true;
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
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 12.35);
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
            // A postcode takes digits only.
            digita(c.ComboEditCap, QStringLiteral("4a7-1"));
            QCOMPARE(testo(c.ComboEditCap), QStringLiteral("471"));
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


    // Every decimal box of the new-order form, typed with "," or ".", with
    // the keypad or pasted: what reaches the server is the number typed; a
    // text that is not one number is refused naming the field, the focus on it.
    void decimaliComeDigitati_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<double>("atteso");
        QTest::addColumn<QString>("errore");
        const int dig = int(Immissione::Digitato), tas = int(Immissione::Tastierino), inc = int(Immissione::Incollato);
        const QString peso = QStringLiteral("NumberBoxPeso"), volume = QStringLiteral("NumberBoxVolume"),
                      importo = QStringLiteral("NumberBoxImportoContrassegno"),
                      assicurazione = QStringLiteral("NumberBoxImportoAssicurazione");
        QTest::newRow("peso virgola") << peso << dig << "2,5" << 2.5 << "";
        QTest::newRow("peso punto") << peso << dig << "2.5" << 2.5 << "";
        QTest::newRow("peso tastierino punto") << peso << tas << "2.5" << 2.5 << "";
        QTest::newRow("peso tastierino virgola") << peso << tas << "2,5" << 2.5 << "";
        QTest::newRow("peso incollato") << peso << inc << " 12.350 " << 12.35 << "";
        QTest::newRow("peso migliaia") << peso << dig << "1.250,5" << 0.0
                                       << "Peso (kg): \"1.250,5\" non è un numero valido";
        QTest::newRow("peso due virgole") << peso << inc << "2,5,1" << 0.0
                                          << "Peso (kg): \"2,5,1\" non è un numero valido";
        QTest::newRow("peso con unità") << peso << inc << "2,5 kg" << 0.0
                                        << "Peso (kg): \"2,5 kg\" non è un numero valido";
        QTest::newRow("peso oltre il massimo") << peso << dig << "1000.5" << 0.0
                                               << "Peso (kg): il valore deve essere compreso tra 0 e 1000";
        QTest::newRow("volume virgola") << volume << dig << "0,04" << 0.04 << "";
        QTest::newRow("volume tastierino") << volume << tas << "0.04" << 0.04 << "";
        QTest::newRow("volume incollato") << volume << inc << "0.125" << 0.125 << "";
        QTest::newRow("contrassegno punto") << importo << dig << "12.50" << 12.5 << "";
        QTest::newRow("contrassegno tastierino") << importo << tas << "99999.99" << 99999.99 << "";
        QTest::newRow("contrassegno tre decimali") << importo << dig << "12,505" << 0.0
                                                   << "Importo contr.: al massimo 2 decimali";
        QTest::newRow("assicurazione massimo") << assicurazione << inc << "2582.28" << 2582.28 << "";
        QTest::newRow("assicurazione lettere") << assicurazione << dig << "cento" << 0.0
                                               << "Assicurazione: \"cento\" non è un numero valido";
    }

    void decimaliComeDigitati()
    {
        QFETCH(QString, campo);
        QFETCH(int, modo);
        QFETCH(QString, testo);
        QFETCH(double, atteso);
        QFETCH(QString, errore);
        const QString rif = QStringLiteral("DEC-") + QString::fromLatin1(QTest::currentDataTag()).left(20);
        bool fatto = false;
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            compilaConsegna(*f, QStringLiteral("Ferramenta Ünal"), rif);
            if (campo == QLatin1String("NumberBoxImportoContrassegno"))
                f->ComboBoxContrassegno->setCurrentIndex(5);
            auto* box = f->findChild<TCampoDecimale*>(campo);
            QVERIFY(box);
            immetti(box, testo, Immissione(modo));
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            if (!errore.isEmpty()) {
                QCOMPARE(m_interazione->messaggi.size(), 1);
                QVERIFY2(m_interazione->messaggi.front().startsWith(errore), qPrintable(messaggi()));
                QVERIFY(f->isVisible());
                QCOMPARE(QApplication::focusWidget(), box);
                QVERIFY(nessunaSelezioneAltrove(f, box));
                QVERIFY(box->property("cvsegnalato").toBool());
                m_interazione->risposte = {true};
                f->reject();
            }
            fatto = true;
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(fatto);
        const TBeanSpedizione* o = ordineConRif(m_form->ordiniNuovi, rif);
        if (!errore.isEmpty()) {
            QVERIFY(!o);
            return;
        }
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QVERIFY(o); // as reloaded from the server
        const auto& s = o->cvDbBeanSpedizione;
        const double salvato = campo == QLatin1String("NumberBoxPeso")    ? s.cvDbpeso
            : campo == QLatin1String("NumberBoxVolume")                    ? s.cvDbvolume
            : campo == QLatin1String("NumberBoxImportoContrassegno")       ? s.cvDbimporto_contrassegno
                                                                           : s.cvDbimporto_assicurazione;
        QCOMPARE(salvato, atteso);
        // The grid shows it as typed.
        const OrdiniGridModel& m = *m_form->frameNuoviOrdini->modello;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.listBeanSpedizioneVisualizzati()[size_t(r)] == o) {
                if (campo == QLatin1String("NumberBoxVolume"))
                    QCOMPARE(m.testoCella(OrdiniGridModel::ColVolume, r), QString(testo).replace('.', ',').trimmed());
                if (campo == QLatin1String("NumberBoxPeso"))
                    QCOMPARE(m.testoCella(OrdiniGridModel::ColPeso, r), CvlFormato::numero(atteso));
            }
    }

    // The grid's cells read "Peso" and "Volume" as the forms do.
    void grigliaLeggeComeIModuli()
    {
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        TBeanSpedizione* o = nuovi.modello->listBeanSpedizioneVisualizzati()[0];
        modificaCella(nuovi.GridOrdini, OrdiniGridModel::ColVolume, QStringLiteral("0.04"));
        QCOMPARE(o->cvDbBeanSpedizione.cvDbvolume, 0.04);
        QCOMPARE(nuovi.modello->testoCella(OrdiniGridModel::ColVolume, 0), QStringLiteral("0,04"));
        const double peso = o->cvDbBeanSpedizione.cvDbpeso;
        modificaCella(nuovi.GridOrdini, OrdiniGridModel::ColPeso, QStringLiteral("1.250,5"));
        QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, peso);
        QVERIFY2(messaggi().contains(QStringLiteral("Peso (kg): \"1.250,5\" non è un numero valido")), qPrintable(messaggi()));
    }

    // Saving a new order while grid edits are pending asks as every command
    // that reloads: "Annulla" keeps the form open and the edit, nothing saved.
    void nuovoOrdineConModificheInSospeso()
    {
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        const int prima = ordiniNuovi();
        modificaCella(nuovi.GridOrdini, OrdiniGridModel::ColPeso, QStringLiteral("7,5"));
        QVERIFY(nuovi.modello->isOrdiniModificati());
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            compilaConsegna(*f, QStringLiteral("Bar Sport"), QStringLiteral("SOSP-1"));
            m_interazione->scelte = {Interazione::SceltaModifiche::Annulla};
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            QCOMPARE(m_interazione->domandeModifiche.size(), 1);
            QVERIFY(f->isVisible());
            m_interazione->scelte = {Interazione::SceltaModifiche::Applica};
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        QTest::mouseClick(nuovi.BtnCreaNuovoOrdine, Qt::LeftButton);
        QCOMPARE(m_interazione->domandeModifiche.size(), 2);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        QCOMPARE(ordiniNuovi(), prima + 1);
        QVERIFY(!nuovi.modello->isOrdiniModificati());
    }

    // The detail form leaves alone what the operator did not touch: a stored
    // weight of 1,2345 kg shows whole and stays so after a save that changed
    // the telephone only; a volume stored by the old single-precision boxes
    // (0.0399999991059303) shows as it was typed, 0,04, and is not rewritten.
    void dettaglioNonArrotondaIValoriNonToccati()
    {
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        const int id = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        {
            TBeanSpedizione modifica;
            modifica.cvDbBeanSpedizione.cvDbid_spedizione = id;
            modifica.cvDbBeanSpedizione.setCvDbpeso(1.2345);
            modifica.cvDbBeanSpedizione.setCvDbvolume(double(0.04f));
            modifica.cvDbBeanSpedizione.setCvDbimporto_assicurazione(12.345);
            QVERIFY(SalvaOrdine(modifica).isOk);
        }
        m_form->AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        int riga = -1;
        for (int r = 0; r < nuovi.modello->rowCount(); ++r)
            if (nuovi.modello->listBeanSpedizioneVisualizzati()[size_t(r)]->cvDbBeanSpedizione.cvDbid_spedizione == id)
                riga = r;
        QVERIFY(riga >= 0);
        QCOMPARE(nuovi.modello->testoCella(OrdiniGridModel::ColVolume, riga), QStringLiteral("0,04"));
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QCOMPARE(f->NumberBoxPeso->text(), QStringLiteral("1,2345"));
            QCOMPARE(f->NumberBoxVolume->text(), QStringLiteral("0,04"));
            QCOMPARE(f->NumberBoxImportoAssicurazione->text(), QStringLiteral("12,345"));
            digita(f->pannelloConsegna->EditTelefono, QStringLiteral("0549 999999"));
            const auto inviato = f->FormToBean();
            QVERIFY(!inviato->cvDbBeanSpedizione.assignedpeso);
            QVERIFY(!inviato->cvDbBeanSpedizione.assignedvolume);
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        doppioClicCella(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario, riga);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
        for (const TBeanSpedizione* o : m_form->ordiniNuovi)
            if (o->cvDbBeanSpedizione.cvDbid_spedizione == id) {
                QCOMPARE(o->cvDbBeanSpedizione.cvDbpeso, 1.2345);
                QVERIFY(o->cvDbBeanSpedizione.cvDbvolume == double(0.04f));
                QCOMPARE(o->cvDbBeanSpedizione.cvDbimporto_assicurazione, 12.345);
                QCOMPARE(o->cvDbBeanSpedizione.cvDbdest_telefono, QStringLiteral("0549 999999"));
            }
    }

    // Both forms take the courier's sizes: typing stops at 40 characters in
    // "Ragione sociale" of the detail form too, address line 2 is disabled and
    // looks it; a stored 74-character name shows whole, marked, and the save
    // names it and puts the focus on it.
    void limitiUgualiNeiDueModuli()
    {
        TFrameNuoviOrdini& nuovi = *m_form->frameNuoviOrdini;
        const int id = nuovi.modello->listBeanSpedizioneVisualizzati()[0]->cvDbBeanSpedizione.cvDbid_spedizione;
        const QString lungo = QStringLiteral("Società Cooperativa Agricola Produttori Ortofrutticoli dell'Emilia Orientale");
        QVERIFY(lungo.size() > 70);
        {
            TBeanSpedizione modifica;
            modifica.cvDbBeanSpedizione.cvDbid_spedizione = id;
            modifica.cvDbBeanSpedizione.setCvDbdest_nome(lungo);
            QVERIFY(SalvaOrdine(modifica).isOk);
        }
        m_form->AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        int riga = -1;
        for (int r = 0; r < nuovi.modello->rowCount(); ++r)
            if (nuovi.modello->listBeanSpedizioneVisualizzati()[size_t(r)]->cvDbBeanSpedizione.cvDbid_spedizione == id)
                riga = r;
        QVERIFY(riga >= 0);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TDettaglioOrdineForm*>(w);
            QVERIFY(f);
            QLineEdit* nome = f->pannelloConsegna->EditRagioneSociale;
            QCOMPARE(nome->text(), lungo);
            QVERIFY(nome->property("cvsegnalato").toBool());
            QVERIFY(!f->pannelloConsegna->EditIndirizzo2->isEnabled());
            const QPalette p = f->pannelloConsegna->EditIndirizzo2->palette();
            QVERIFY(p.color(QPalette::Disabled, QPalette::Base) != p.color(QPalette::Active, QPalette::Base));
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
            QCOMPARE(m_interazione->messaggi,
                     QStringList{QStringLiteral("Ragione Sociale (Consegna): %1 caratteri, al massimo 40").arg(lungo.size())});
            QCOMPARE(QApplication::focusWidget(), nome);
            QVERIFY(nessunaSelezioneAltrove(f, nome));
            m_interazione->messaggi.clear();
            // Typing stops at the limit.
            digita(nome, QStringLiteral("Cooperativa Ortofrutticola Emiliana dei Colli Bolognesi"));
            QCOMPARE(nome->text().size(), 40);
            QVERIFY(!nome->property("cvsegnalato").toBool());
            QTest::mouseClick(f->BtnSalva, Qt::LeftButton);
        });
        doppioClicCella(nuovi.GridOrdini, OrdiniGridModel::ColDestinatario, riga);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
    }

    // The fixed delivery day typed digit by digit: the in-between dates stay
    // as typed; the rule applies on leaving the box. A past day typed moves to
    // the first allowed day then.
    void giornoDigitatoCifraPerCifra_data()
    {
        QTest::addColumn<QDate>("digitato");
        QTest::addColumn<QDate>("atteso");
        const QDate oggi = QDate::currentDate();
        QDate futuro(oggi.year() + 1, 1, 26);
        while (futuro.dayOfWeek() > 5)
            futuro = futuro.addDays(1);
        QTest::newRow("futuro") << futuro << futuro;
        QTest::newRow("passato") << QDate(2020, 1, 2)
                                 << regolaGiornoStabilito(QDate(2020, 1, 2), QDate::currentDate());
    }

    void giornoDigitatoCifraPerCifra()
    {
        QFETCH(QDate, digitato);
        QFETCH(QDate, atteso);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            spunta(f->casella(TIdServizioSupplemento::GIORNSTAB));
            QDateEdit* data = f->DateEditGiornoStabilitoConsegna;
            QVERIFY(data->isVisible());
            data->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), data);
            QCOMPARE(data->currentSection(), QDateTimeEdit::DaySection);
            QString cifre = digitato.toString(QStringLiteral("ddMMyyyy"));
            QList<QDate> intermedie;
            for (const QChar c : cifre) {
                QTest::keyClick(data, char(c.unicode()));
                intermedie << data->date();
            }
            QCOMPARE(data->date(), digitato); // nothing moved while typing
            QTest::keyClick(data, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != data);
            QCOMPARE(data->date(), atteso);
            QString errore;
            const auto o = f->FormToBean(errore);
            QVERIFY(o);
            QCOMPARE(o->cvDbBeanSpedizione.cvDbdata_richiesta_consegna, double(QDate(1899, 12, 30).daysTo(atteso)));
            m_interazione->risposte = {true};
            f->reject();
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
    }

    // "Copia ordine" of an order whose fixed day is past: the copy has the
    // first allowed day, and the operator is told.
    void copiaConGiornoPassato()
    {
        m_form->TabControlMain->setCurrentIndex(4);
        TFrameStorico& storico = *m_form->frameStorico;
        TBeanSpedizione* o = storico.modello->listBeanSpedizioneVisualizzati()[0];
        o->cvDbBeanSpedizione.cvDbid_corriere = 1;
        o->listServiziSupplementi.clear();
        auto g = std::make_unique<TCvDbBeanspedizione_servizio_supplemento>();
        g->setCvDbid_servizio_supplemento(int(TIdServizioSupplemento::GIORNSTAB));
        g->setCvDbparametro(QStringLiteral("P"));
        o->listServiziSupplementi.push_back(std::move(g));
        o->cvDbBeanSpedizione.cvDbdata_richiesta_consegna = double(QDate(1899, 12, 30).daysTo(QDate(2025, 3, 4)));
        const QDate atteso = regolaGiornoStabilito(QDate(2025, 3, 4), QDate::currentDate());
        cliccaCella(storico.GridOrdini, OrdiniGridModel::ColDestinatario, 0);
        QVERIFY(storico.BtnCopiaOrdine->isEnabled());
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            QVERIFY(f->casella(TIdServizioSupplemento::GIORNSTAB)->isChecked());
            QCOMPARE(f->DateEditGiornoStabilitoConsegna->date(), atteso);
            QCOMPARE(f->ComboBoxConsegnaGiornoStabilitoMattinaPomeriggio->currentIndex(), 1);
            f->reject(); // nothing changed since it opened: no question
        });
        QTest::mouseClick(storico.BtnCopiaOrdine, Qt::LeftButton);
        QCOMPARE(m_interazione->messaggi.size(), 1);
        QVERIFY2(m_interazione->messaggi.front().contains(QStringLiteral("04/03/2025"))
                     && m_interazione->messaggi.front().contains(atteso.toString(QStringLiteral("dd/MM/yyyy"))),
                 qPrintable(messaggi()));
        QVERIFY(m_interazione->domande.isEmpty());
    }

    // Escape with changes asks before discarding them; without changes it closes.
    void escapeConModificheChiede()
    {
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            digita(f->pannelloConsegna->EditRagioneSociale, QStringLiteral("Bar Centrale"));
            m_interazione->risposte = {false};
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCOMPARE(m_interazione->domande, QStringList{QStringLiteral("Chiudere senza salvare le modifiche?")});
            QVERIFY(f->isVisible());
            m_interazione->risposte = {true};
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!f->isVisible());
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QCOMPARE(m_interazione->domande.size(), 2);
        m_interazione->domande.clear();
        quandoSiApre([&](QWidget* w) {
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY(m_interazione->domande.isEmpty());
    }

    // "Modifica" in both books, through the windows against the dev server:
    // the entry is found by the id the form sends and the change is listed.
    void modificaVoceRubrica_data()
    {
        QTest::addColumn<bool>("mittenti");
        QTest::newRow("mittenti") << true;
        QTest::newRow("destinatari") << false;
    }

    void modificaVoceRubrica()
    {
        QFETCH(bool, mittenti);
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            TPannelloIndirizzo& p = mittenti ? *f->pannelloRitiro : *f->pannelloConsegna;
            quandoSiApre([&](QWidget* w2) {
                auto* book = qobject_cast<TAddressBookForm*>(w2);
                QVERIFY(book);
                QVERIFY(book->modello->rowCount() > 0);
                const VoceRubrica prima = book->modello->voci()[0];
                // Headers read whole in their bold font.
                for (int c = 1; c < RubricaModel::NumeroColonne; ++c) {
                    QFont grassetto = book->GridAnagrafiche->horizontalHeader()->font();
                    grassetto.setBold(true);
                    QVERIFY(book->GridAnagrafiche->columnWidth(c)
                            >= QFontMetrics(grassetto).horizontalAdvance(RubricaModel::intestazione(c)) + 10);
                }
                cliccaCella(book->GridAnagrafiche, RubricaModel::ColSelezione, 0);
                QVERIFY(book->BtnModifica->isEnabled());
                quandoSiApre([&](QWidget* w3) {
                    auto* scheda = qobject_cast<TAnagraficaForm*>(w3);
                    QVERIFY(scheda);
                    QCOMPARE(scheda->windowTitle(),
                             mittenti ? QStringLiteral("Modifica mittente") : QStringLiteral("Modifica destinatario"));
                    QCOMPARE(scheda->EditRagioneSociale->text(), prima.campi.nome);
                    digita(scheda->EditTelefono, QStringLiteral("+39 0541 771234"));
                    QTest::mouseClick(scheda->BtnSalva, Qt::LeftButton);
                });
                QTest::mouseClick(book->BtnModifica, Qt::LeftButton);
                QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
                bool trovata = false;
                for (const VoceRubrica& v : book->modello->voci())
                    if (v.id == prima.id) {
                        trovata = true;
                        QCOMPARE(v.campi.telefono, QStringLiteral("+39 0541 771234"));
                        QCOMPARE(v.campi.nome, prima.campi.nome);
                        QCOMPARE(v.campi.citta, prima.campi.citta);
                    }
                QVERIFY(trovata);
                book->close();
            });
            QTest::mouseClick(p.BtnApriAddressBook, Qt::LeftButton);
            f->reject();
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        QVERIFY2(m_interazione->messaggi.isEmpty(), qPrintable(messaggi()));
    }

    // Every form and dialog is usable on 1280x720 and at 200% on 1920x1080
    // (960x540 of room): none asks for more, the save buttons stay in sight
    // and the services scroll into view; the window opens within the screen.
    void finestreSuSchermoPiccolo_data()
    {
        QTest::addColumn<QSize>("schermo");
        QTest::newRow("1280x720") << QSize(1280 - 16, 720 - 40 - 40);
        QTest::newRow("1366x768") << QSize(1366 - 16, 768 - 40 - 40);
        QTest::newRow("1920x1080 al 200%") << QSize(960 - 16, 540 - 40 - 40);
    }

    void finestreSuSchermoPiccolo()
    {
        QFETCH(QSize, schermo);
        auto entra = [&](QWidget* w) {
            const QSize minimo = w->minimumSizeHint().expandedTo(w->minimumSize());
            QVERIFY2(minimo.width() <= schermo.width() && minimo.height() <= schermo.height(),
                     qPrintable(QStringLiteral("%1: %2x%3").arg(w->metaObject()->className()).arg(minimo.width()).arg(minimo.height())));
            const QRect area = w->screen()->availableGeometry();
            QVERIFY(w->width() <= area.width() && w->height() <= area.height());
        };
        const QRect area = m_form->screen()->availableGeometry();
        QVERIFY(m_form->frameGeometry().width() <= area.width() && m_form->height() <= area.height());
        quandoSiApre([&](QWidget* w) {
            auto* f = qobject_cast<TCreazioneNuovoOrdineForm*>(w);
            QVERIFY(f);
            entra(f);
            f->resize(schermo);
            QApplication::processEvents();
            for (QPushButton* b : {f->BtnSalva, f->BtnSalvaEStampa}) {
                QVERIFY(b->isVisible());
                QVERIFY(f->rect().contains(QRect(b->mapTo(f, QPoint(0, 0)), b->size())));
            }
            auto* scorrimento = f->findChild<QScrollArea*>(QStringLiteral("ScorrimentoModulo"));
            QVERIFY(scorrimento);
            for (QCheckBox* c : f->CheckServizi) {
                scorrimento->ensureWidgetVisible(c);
                const QRect r(c->mapTo(scorrimento->viewport(), QPoint(0, 0)), c->size());
                QVERIFY2(scorrimento->viewport()->rect().intersects(r), qPrintable(c->text()));
            }
            // Suggestions wide enough to tell two towns of one postcode apart.
            QComboBox* cap = f->pannelloConsegna->ComboEditCap;
            const int voce = cap->fontMetrics().horizontalAdvance(QStringLiteral("47121 - Vecchiazzano"));
            QVERIFY(cap->lineEdit()->completer()->popup()->minimumWidth() > voce);
            quandoSiApre([&](QWidget* book) {
                entra(book);
                book->close();
            });
            QTest::mouseClick(f->pannelloConsegna->BtnApriAddressBook, Qt::LeftButton);
            f->reject();
        });
        QTest::mouseClick(m_form->frameNuoviOrdini->BtnCreaNuovoOrdine, Qt::LeftButton);
        TImportaOrdiniForm importa(m_form.get());
        entra(&importa);
        TAnagraficaForm scheda(TipoRubrica::Mittenti, VoceRubrica{}, false, m_form.get());
        entra(&scheda);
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
