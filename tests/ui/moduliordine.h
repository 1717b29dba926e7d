#pragma once

// What the order-form tests share: the fixture with the main window of
// ORVALIS, the keys and clicks of the forms and the delivery side typed in.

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

inline QString testo(ComboEditCliente* c)
{
    return c->lineEdit()->text();
}

// Space on the focused check box, as from the keyboard.
inline void spunta(QCheckBox* c)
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

inline void immetti(QWidget* w, const QString& testo, Immissione modo)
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
                : c == QLatin1Char(',')   ? Qt::Key_Comma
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
inline void modificaCella(QTableView* grid, int column, const QString& testo)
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
inline bool nessunaSelezioneAltrove(QWidget* finestra, QWidget* tranne)
{
    for (QLineEdit* e : finestra->findChildren<QLineEdit*>())
        if (e != tranne && !tranne->isAncestorOf(e) && e->hasSelectedText())
            return false;
    return true;
}

class BancoModuli : public BancoFinestre {
protected:
    // For init: the fixture and the main window of ORVALIS, where "Nuovo" opens the form.
    void avviaModuli()
    {
        avviaBanco();
        QVERIFY(apriMainForm(QStringLiteral("ORVALIS")));
    }

    // For cleanup: the log closed as the client closes it, then the fixture.
    void chiudiModuli()
    {
        CvlLogger::LogEnd();
        chiudiBanco();
    }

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

    int ordiniNuovi() const { return scheda<TFrameNuoviOrdini>().GetNumeroOrdini(); }

    // Another workstation changes order `id` on the server (the fields
    // `cambia` sets); the window reloads. The order's row in "Nuovi ordini",
    // -1 when the save failed or the row is missing.
    int rigaDopoModifica(int id, const std::function<void(TCvDbBeanspedizione&)>& cambia)
    {
        TBeanSpedizione modifica;
        modifica.cvDbBeanSpedizione.cvDbid_spedizione = id;
        cambia(modifica.cvDbBeanSpedizione);
        if (!SalvaOrdine(modifica).isOk)
            return -1;
        m_form->AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        const auto& righe = scheda<TFrameNuoviOrdini>().modello->listBeanSpedizioneVisualizzati();
        for (size_t r = 0; r < righe.size(); ++r)
            if (righe[r]->cvDbBeanSpedizione.cvDbid_spedizione == id)
                return int(r);
        return -1;
    }

    const TBeanSpedizione* ordineConRif(const std::vector<TBeanSpedizione*>& ordini, const QString& rif) const
    {
        for (const TBeanSpedizione* o : ordini)
            if (o->cvDbBeanSpedizione.cvDbrif_cliente == rif)
                return o;
        return nullptr;
    }
};
