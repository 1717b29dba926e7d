#pragma once

// Shared pieces of the window tests and the screenshot tool (which link the
// windows themselves): an interaction that records every message, question and
// opened document and answers the questions from a list, the login of the
// demo user with the window's notifier, the fixture every window test starts
// from (dev server, Documents folder, recorder, main window) and the clicks
// and keys a person gives.

#include "foundation/cvllogger.h"
#include "platform/traduzioni.h"
#include "support/ambiente.h"
#include "support/devserver.h"
#include "support/sessione.h"
#include "ui/foglioslotdialog.h"
#include "ui/hooks.h"
#include "ui/interazione.h"
#include "ui/mainform.h"
#include "ui/stile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The demo user logged in with `codiceCliente` as the current customer, the
// messages going to the window's notifier; false when the login failed.
inline bool accediDemoDaFinestra(const QString& codiceCliente)
{
    return accediDemo(notifierGui(), codiceCliente).isOk;
}

class InterazioneRegistrata final : public Interazione {
public:
    InterazioneRegistrata() { setInterazione(this); }
    ~InterazioneRegistrata() override { setInterazione(nullptr); }

    void showMessage(const QString& text) override { messaggi << text; }
    bool chiediConferma(const QString& domanda) override
    {
        domande << domanda;
        if (risposte.empty())
            return true;
        const bool r = risposte.front();
        risposte.pop_front();
        return r;
    }
    SceltaModifiche chiediModifiche(const QString& domanda) override
    {
        domandeModifiche << domanda;
        if (scelte.empty())
            return SceltaModifiche::Annulla;
        const SceltaModifiche r = scelte.front();
        scelte.pop_front();
        return r;
    }
    void apriDocumento(const QString& percorsoOUrl) override { aperti << percorsoOUrl; }
    QString scegliCartella(QWidget*, const QString& titolo, const QString&) override
    {
        titoliCartella << titolo;
        return cartellaScelta;
    }
    // The used slots of an A4 sheet: the proposal is written down and stands,
    // unless `foglioVero` shows the window's own sheet picture to drive.
    std::optional<int> scegliSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta) override
    {
        proposteSlot << proposta;
        if (foglioVero)
            return FoglioSlotDialog::chiedi(QApplication::activeWindow(), foglio, posti, proposta);
        return proposta;
    }

    QStringList messaggi;
    QStringList domande;
    QStringList aperti;
    QStringList titoliCartella;
    std::deque<bool> risposte;
    QStringList domandeModifiche;
    std::deque<SceltaModifiche> scelte;
    QString cartellaScelta;
    QList<int> proposteSlot;
    bool foglioVero = false;
};

// The fixture of the window tests: a dev server of its own, a Documents
// folder pointing at it, the recorded interaction and, once apriMainForm ran,
// the main window of a logged-in session. A QtTest class derives from it and
// calls avviaBanco in init (or initTestCase) and chiudiBanco in the matching
// cleanup.
class BancoFinestre {
protected:
    // The hooks of the optional features go back to none installed.
    void avviaBanco(const std::vector<std::string>& argomentiServer = {})
    {
        m_server = std::make_unique<DevServerProcess>(argomentiServer);
        m_documenti = std::make_unique<AmbienteDocumenti>(url());
        m_interazione = std::make_unique<InterazioneRegistrata>();
        uiHooks() = UiHooks();
    }

    // The main window first, then the session, the recorder, the folder and the server.
    void chiudiBanco()
    {
        m_form.reset();
        chiudiSessione();
        m_interazione.reset();
        m_documenti.reset();
        m_server.reset();
    }

    QString url() const { return QString::fromStdString(m_server->baseUrl()); }

    // The client's log in the Documents folder, as the login starts it.
    void avviaLog() const
    {
        QDir().mkpath(QFileInfo(m_documenti->logPath()).absolutePath());
        CvlLogger::LogStart(QString(), m_documenti->logPath(), QString());
    }

    // A logged-in session for the customer and its main window, shown (at
    // `dimensione` when given) and active; false when any step failed.
    bool apriMainForm(const QString& codiceCliente, QSize dimensione = {})
    {
        avviaLog();
        return accediDemoDaFinestra(codiceCliente) && mostraMainForm(dimensione);
    }

    // The main window of the session already open, shown and active.
    bool mostraMainForm(QSize dimensione = {})
    {
        m_form = std::make_unique<TMainForm>();
        m_form->prepara();
        if (dimensione.isValid())
            m_form->resize(dimensione);
        m_form->show();
        m_form->activateWindow();
        return QTest::qWaitForWindowExposed(m_form.get()) && QTest::qWaitForWindowActive(m_form.get());
    }

    // A widget of the main window by its object name; a missing one ends the
    // test run with its name.
    template <class T = QWidget>
    T* widget(const QString& nome) const
    {
        T* w = m_form ? m_form->findChild<T*>(nome) : nullptr;
        if (!w)
            qFatal("widget %s mancante", qPrintable(nome));
        return w;
    }
    // A tab of the main window by its type (one of each).
    template <class F>
    F& scheda() const
    {
        F* f = m_form ? m_form->findChild<F*>() : nullptr;
        if (!f)
            qFatal("scheda %s mancante", F::staticMetaObject.className());
        return *f;
    }
    QTabWidget* schede() const { return widget<QTabWidget>(QStringLiteral("TabControlMain")); }
    QTabWidget* schedeTracking() const { return widget<QTabWidget>(QStringLiteral("TabControlTracking")); }
    QLabel* barraDiStato() const { return widget<QLabel>(QStringLiteral("LabelStatusBar")); }

    QString messaggi() const { return m_interazione->messaggi.join(QLatin1Char('|')); }

    std::unique_ptr<DevServerProcess> m_server;
    std::unique_ptr<AmbienteDocumenti> m_documenti;
    std::unique_ptr<InterazioneRegistrata> m_interazione;
    std::unique_ptr<TMainForm> m_form;
};

// ---------------------------------------------------------------------------
// Clicks and keys, as a person gives them.

inline QPoint centroCella(const QTableView* grid, int column, int row)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

inline void cliccaCella(QTableView* grid, int column, int row)
{
    grid->scrollTo(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centroCella(grid, column, row));
}

// A real double click: a press and release, then the second press as a double click.
inline void doppioClic(QTableView* grid, int column, int row)
{
    grid->scrollTo(grid->model()->index(row, column));
    const QPoint p = centroCella(grid, column, row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, p);
}

inline void cliccaIntestazione(QTableView* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    if (grid->model()->rowCount() > 0)
        grid->scrollTo(grid->model()->index(0, column));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

inline void cliccaScheda(QTabWidget* tabs, int indice)
{
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(indice).center());
}

// A menu of the window's menu bar opened with the mouse and one of its items
// clicked; without `voce`, the bar's own item (a menu with no items) is clicked.
inline void scegliMenu(QWidget* finestra, const QString& menu, const QString& voce = {})
{
    QMenuBar* barra = finestra->findChild<QMenuBar*>();
    QVERIFY2(barra, "la finestra non ha menu");
    QAction* titolo = nullptr;
    for (QAction* a : barra->actions())
        if (a->text() == menu)
            titolo = a;
    QVERIFY2(titolo, qPrintable(QStringLiteral("nessun menu ") + menu));
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->actionGeometry(titolo).center());
    if (voce.isEmpty())
        return;
    QMenu* tendina = titolo->menu();
    QVERIFY(tendina);
    QTRY_VERIFY(tendina->isVisible());
    QAction* scelta = nullptr;
    for (QAction* a : tendina->actions())
        if (a->text() == voce)
            scelta = a;
    QVERIFY2(scelta, qPrintable(QStringLiteral("nessuna voce ") + voce));
    QTest::mouseClick(tendina, Qt::LeftButton, {}, tendina->actionGeometry(scelta).center());
}

// Keys go where a person's keys go: to the open popup, else to the focused widget.
inline QWidget* destinatarioTasti()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::focusWidget();
}

inline void tasto(Qt::Key key, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QWidget* w = destinatarioTasti();
    QVERIFY2(w, "nessun widget ha il fuoco");
    QTest::keyClick(w, key, modificatori);
    // What the event loop would run before the next key (a grid editor
    // hands its text over this way).
    QCoreApplication::processEvents();
}

// One character to `w`; letters outside ASCII (accents, umlauts) travel as the text of the key event.
inline void carattere(QWidget* w, QChar c)
{
    if (c.unicode() < 0x80)
        QTest::keyClick(w, char(c.unicode()));
    else
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types text one key at a time, each to whatever has the focus by then.
inline void digita(const QString& testo)
{
    for (const QChar c : testo) {
        QWidget* w = destinatarioTasti();
        QVERIFY2(w, "nessun widget ha il fuoco");
        carattere(w, c);
    }
}

// Focuses the widget as a click or Tab would, then types into whatever has
// the focus; `sostituisci` selects (and with an empty text clears) what was there.
inline void digita(QWidget* w, const QString& testo, bool sostituisci = true)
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
    for (const QChar c : testo)
        carattere(f, c);
}

// A small script of keys: "T:text" types, "CtrlA" selects all, the other words name keys.
inline void premi(const QString& sequenza)
{
    static const QHash<QString, Qt::Key> tasti = {
        {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Backtab"), Qt::Key_Backtab},
        {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Escape"), Qt::Key_Escape},
        {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("F5"), Qt::Key_F5},
        {QStringLiteral("Right"), Qt::Key_Right},
    };
    for (const QString& parola : sequenza.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (parola.startsWith(QLatin1String("T:")))
            digita(parola.mid(2));
        else if (parola == QLatin1String("CtrlA"))
            tasto(Qt::Key_A, Qt::ControlModifier);
        else
            tasto(tasti.value(parola));
    }
}

// Runs `passo` on the modal window that the next call opens, once it is
// shown and active. Every step closes its window: one left open (a failed
// check, an unexpected message) is closed and fails the test rather than
// wait for an operator.
inline void quandoSiApre(std::function<void(QWidget*)> passo)
{
    QTimer::singleShot(0, [passo] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QPointer<QWidget> finestra(w);
        passo(w);
        if (finestra && finestra->isVisible()) {
            finestra->close();
            QFAIL(qPrintable(QStringLiteral("finestra rimasta aperta: ") + finestra->windowTitle()));
        }
    });
}

// The main of a window test: the application with Qt's own texts in Italian
// and the house style, as the client starts.
#define CORVANE_MAIN_FINESTRE(Classe)                                                                                  \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        platform::installaTraduzioniQt(app);                                                                           \
        Stile::applicaStileApplicazione(app);                                                                          \
        Classe test;                                                                                                   \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
