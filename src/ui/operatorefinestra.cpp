/*
 * Implements the window side of a command's operator. Questions and messages go through
 * interazione(), the busy cursor uses QApplication's override cursor, and pending grid edits go to
 * a callback given at construction. A long job runs on a worker thread while the GUI thread runs a
 * local event loop. That loop repaints a modal progress window from counters the worker writes
 * atomically. Cancelling only raises a flag that the job reads. lavoroInPassi returns only once
 * the worker thread has ended.
 */
#include "ui/operatorefinestra.h"

#include "ui/interazione.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// Where the job stands, written by its thread and read by the window's.
class AvanzamentoCondiviso final : public AvanzamentoLavoro {
public:
    // Called from the job's thread. The two counters are stored separately, not as one pair, so
    // the window may read a total and a count written by different calls.
    void avanza(int fatti, int totale) override
    {
        m_totale.store(totale);
        m_fatti.store(fatti);
    }
    bool annullato() const override { return m_annullato.load(); }
    // Cancelling only raises the flag; the job stops when it next reads annullato().
    void annulla() { m_annullato.store(true); }
    int fatti() const { return m_fatti.load(); }
    int totale() const { return m_totale.load(); }

private:
    std::atomic<int> m_fatti{0};
    std::atomic<int> m_totale{0};
    std::atomic<bool> m_annullato{false};
};

// The window of a long job: "n di N" and "Annulla". Closing it or Esc asks
// to stop as "Annulla" does; it goes away when the job has ended.
class FinestraAvanzamento final : public QDialog {
public:
    FinestraAvanzamento(const QString& titolo, AvanzamentoCondiviso& avanzamento, QWidget* parent)
        : QDialog(parent), m_avanzamento(avanzamento)
    {
        setObjectName(QStringLiteral("FinestraAvanzamento"));
        setWindowTitle(titolo);
        setWindowModality(Qt::ApplicationModal);
        setMinimumWidth(380);
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("LabelAvanzamento"));
        m_barra = new QProgressBar(this);
        m_barra->setObjectName(QStringLiteral("BarraAvanzamento"));
        m_nota = new QLabel(this);
        m_nota->setObjectName(QStringLiteral("LabelNota"));
        m_annulla = new QPushButton(QStringLiteral("Annulla"), this);
        m_annulla->setObjectName(QStringLiteral("BtnAnnulla"));
        layout->addWidget(m_label);
        layout->addWidget(m_barra);
        layout->addWidget(m_nota);
        layout->addWidget(m_annulla, 0, Qt::AlignRight);
        connect(m_annulla, &QPushButton::clicked, this, [this] { annulla(); });
        aggiorna();
    }

    void aggiorna()
    {
        const int totale = m_avanzamento.totale();
        const int fatti = m_avanzamento.fatti();
        // A total of zero means the job has not reported yet. In that case a preparation text is
        // shown instead of "0 di 0".
        m_label->setText(totale == 0 ? QStringLiteral("Preparazione delle etichette…")
                                     : QStringLiteral("Colli stampati: %1 di %2").arg(fatti).arg(totale));
        // The range is at least 0..1 and the value is clamped to it. With totale 0 and fatti 0 the
        // bar shows 0 of 1, not the busy animation Qt draws for a 0..0 range.
        m_barra->setRange(0, std::max(totale, 1));
        m_barra->setValue(std::min(fatti, std::max(totale, 1)));
    }

    // Once m_finito is set, closeEvent lets the window close; until then every close request is
    // turned into a cancel.
    void termina()
    {
        m_finito = true;
        hide();
    }

protected:
    // Esc goes through reject, so while the job runs it asks to cancel instead of closing the
    // dialog.
    void reject() override { annulla(); }
    void closeEvent(QCloseEvent* event) override
    {
        // Before termina, a close request cancels the job and ignores the event, so the window
        // stays up until the thread ends.
        if (m_finito)
            return QDialog::closeEvent(event);
        annulla();
        event->ignore();
    }

private:
    void annulla()
    {
        // A second request does nothing, because the button is already disabled and the note
        // already set.
        if (m_avanzamento.annullato())
            return;
        m_avanzamento.annulla();
        m_annulla->setEnabled(false);
        m_nota->setText(QStringLiteral("Annullamento: la stampa si ferma prima del prossimo collo."));
    }

    AvanzamentoCondiviso& m_avanzamento;
    QLabel* m_label;
    QProgressBar* m_barra;
    QLabel* m_nota;
    QPushButton* m_annulla;
    bool m_finito = false;
};

} // namespace

OperatoreFinestra::OperatoreFinestra(std::function<bool()> risolviModifiche)
    : m_risolviModifiche(std::move(risolviModifiche))
{}

bool OperatoreFinestra::chiediConferma(const QString& domanda)
{
    return interazione().chiediConferma(domanda);
}

void OperatoreFinestra::attesa(bool inCorso)
{
    if (inCorso)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void OperatoreFinestra::lavoroInPassi(const QString& titolo, const std::function<void(AvanzamentoLavoro&)>& lavoro)
{
    // Without a QApplication, or when called off the GUI thread, no window can be shown, so the
    // base Operatore version runs the job.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        Operatore::lavoroInPassi(titolo, lavoro);
        return;
    }
    // The job owns what it works on until it ends: this thread only paints
    // and serves the window of the job, which holds the other windows' input.
    AvanzamentoCondiviso avanzamento;
    FinestraAvanzamento finestra(titolo, avanzamento, QApplication::activeWindow());
    QEventLoop attesa;
    // The thread captures lavoro and avanzamento by reference. Both outlive it, because wait()
    // below returns only after the thread has ended.
    std::unique_ptr<QThread> thread(QThread::create([&lavoro, &avanzamento] { lavoro(avanzamento); }));
    // The connection is queued, so quit arrives as an event on this thread. It therefore takes
    // effect inside attesa.exec() even if the job ends before the loop starts.
    QObject::connect(thread.get(), &QThread::finished, &attesa, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer ridisegno;
    // The widgets are updated only from this thread, by reading the counters every 50 ms.
    ridisegno.setInterval(50);
    QObject::connect(&ridisegno, &QTimer::timeout, &finestra, &FinestraAvanzamento::aggiorna);
    // An arrow cursor is pushed on top of any busy cursor the caller set, so the Annulla button
    // can be clicked; it is popped at the end.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    finestra.show();
    ridisegno.start();
    thread->start();
    // This loop handles painting, the Annulla button and the timer until the thread's finished
    // signal arrives.
    attesa.exec();
    // wait ensures the thread has fully returned before the unique_ptr destroys it and before the
    // captured locals go out of scope.
    thread->wait();
    ridisegno.stop();
    finestra.termina();
    QApplication::restoreOverrideCursor();
}

bool OperatoreFinestra::risolviModifichePendenti()
{
    // With no callback there is nothing to resolve, and the command goes ahead.
    return !m_risolviModifiche || m_risolviModifiche();
}

std::optional<int> OperatoreFinestra::chiediSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta)
{
    return interazione().scegliSlotOccupati(foglio, posti, proposta);
}

void mostraEsitoComando(const EsitoComando& esito)
{
    if (!esito.messaggio.isEmpty())
        interazione().showMessage(esito.messaggio);
}
