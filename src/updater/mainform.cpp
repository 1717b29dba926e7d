/*
 * A borderless window that drives TVersionUpdater and receives its progress through the
 * Avanzamento callbacks mostraAttivita and mostraProgresso. FormCreate must run before show: it
 * reads the arguments and starts a timer whose first tick, one second later, stops it and runs the
 * whole update. Success restarts the client at once; a failure shows "Chiudi", whose press
 * restarts it with the failure flag. Escape and the close box both go through RichiestaChiusura,
 * guarded by m_terminato (the work is over) and m_domandaAperta (a question is on screen).
 */
#include "updater/mainform.h"

#include "foundation/cvllogger.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

TMainForm::TMainForm(QString cartellaInstallazione, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_updater(std::move(cartellaInstallazione), *this)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Corvane Version Updater"));
    setFixedSize(636, 153);
    // Needed for the sheet's background to be painted on a plain QWidget; the "#MainForm" selector
    // relies on the object name set above.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#MainForm { background: #279CD9; } QLabel { color: white; }"
                                 " #LabelAggiornamentoVersione { font-size: 14pt; font-weight: bold; }"));

    LabelAggiornamentoVersione = new QLabel(QStringLiteral("Aggiornamento alla versione"), this);
    LabelAggiornamentoVersione->setObjectName(QStringLiteral("LabelAggiornamentoVersione"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    LabelActivityInProgress = new QLabel(QStringLiteral("Inizio aggiornamento..."), this);
    LabelActivityInProgress->setObjectName(QStringLiteral("LabelActivityInProgress"));
    LabelActivityInProgress->setWordWrap(true);
    // Selectable so the text of a step can be copied.
    LabelActivityInProgress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BtnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    BtnChiudi->setObjectName(QStringLiteral("BtnChiudi"));
    // Enter on the focused button presses it, as in a dialog.
    BtnChiudi->setAutoDefault(true);

    auto* riga = new QHBoxLayout;
    riga->addWidget(LabelActivityInProgress, 1);
    riga->addWidget(BtnChiudi, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(LabelAggiornamentoVersione);
    layout->addWidget(ProgressBar1);
    layout->addLayout(riga, 1);

    connect(BtnChiudi, &QPushButton::clicked, this, &TMainForm::BtnChiudiClick);
    // A plain QWidget has no reject, so Escape is bound here.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &TMainForm::RichiestaChiusura);
    chiediConferma = [this](const QString& domanda) {
        QMessageBox box(QMessageBox::Question, windowTitle(), domanda, QMessageBox::Yes | QMessageBox::No, this);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
        box.button(QMessageBox::No)->setText(QStringLiteral("No"));
        // Stopping is never the default: a stray Enter keeps the download going.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };

    TimerAggiornamento = new QTimer(this);
    TimerAggiornamento->setObjectName(QStringLiteral("TimerAggiornamento"));
    TimerAggiornamento->setInterval(1000);
    connect(TimerAggiornamento, &QTimer::timeout, this, &TMainForm::TimerAggiornamentoTimer);

    // Centred on the primary screen's available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TMainForm::FormCreate(const QStringList& argomenti)
{
    TVersionUpdater::InizializzaLog();
    // Hidden until a failure; its visibility is what RichiestaChiusura treats as "the update has
    // failed".
    BtnChiudi->hide();
    // On false the timer never starts and the window is never shown.
    if (!m_updater.LeggiArgomenti(argomenti))
        return false;
    m_updater.LeggiImpostazioni();
    LabelAggiornamentoVersione->setText(QStringLiteral("Aggiornamento alla versione ") + m_updater.versioneAggiornamento);
    TimerAggiornamento->start();
    return true;
}

void TMainForm::TimerAggiornamentoTimer()
{
    // Stopped first, so the timer fires only once.
    TimerAggiornamento->stop();
    const TMxEsito esito = m_updater.AggiornaVersione();
    if (esito.isOk) {
        // Set before the client is restarted, so a close arriving from now on is accepted.
        m_terminato = true;
        m_updater.RunClient(TClientParams::AggiornamentoCompletato);
        Log(QStringLiteral("Updater terminato"));
        emit terminato();
        return;
    }
    // A failure ends nothing: the program waits for "Chiudi", Escape or the close box.
    BtnChiudi->show();
    BtnChiudi->setFocus();
}

void TMainForm::BtnChiudiClick()
{
    if (m_terminato)
        return;
    m_terminato = true;
    m_updater.RunClient(TClientParams::AggiornamentoFallito);
    Log(QStringLiteral("Updater terminato con errori"));
    emit terminato();
}

void TMainForm::RichiestaChiusura()
{
    if (m_terminato || m_domandaAperta)
        return;
    // After a failure, Escape and the close box act as "Chiudi".
    if (BtnChiudi->isVisible()) {
        BtnChiudi->click();
        return;
    }
    // Blocks a second question while the first box's event loop runs (another Escape or close
    // box).
    m_domandaAperta = true;
    const bool ferma = chiediConferma(QStringLiteral(
        "Interrompere l'aggiornamento? Corvane resterà alla versione attuale e verrà riavviato."));
    m_domandaAperta = false;
    // Checked again after the box: the update may have finished or failed meanwhile, and then the
    // answer no longer applies.
    if (!ferma || m_terminato || BtnChiudi->isVisible())
        return;
    Log(QStringLiteral("Aggiornamento interrotto dall'operatore"));
    // During the download it is cancelled; before the timer's tick the tick is dropped and nothing
    // has changed. In any other phase the answer has no effect.
    if (m_updater.isDownloadInCorso()) {
        // The download ends through its own failure path, which shows "Chiudi".
        m_updater.Annulla();
    } else if (TimerAggiornamento->isActive()) {
        TimerAggiornamento->stop();
        mostraAttivita(QStringLiteral("Aggiornamento interrotto dall'operatore: nessun file è stato modificato"));
        BtnChiudi->show();
        BtnChiudi->setFocus();
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Once the work is over the program's end closes the window; before, the
    // close box is a request like Escape.
    if (m_terminato) {
        event->accept();
        return;
    }
    // Ignored, so the window stays open until the work ends.
    event->ignore();
    RichiestaChiusura();
}

void TMainForm::mostraAttivita(const QString& testo)
{
    LabelActivityInProgress->setText(testo);
    // Lets the label repaint before returning to the caller, without delivering keyboard or mouse
    // input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::mostraProgresso(int percento)
{
    // Without an announced length the bar only shows that data is arriving.
    if (percento < 0) {
        // A 0-0 range turns the bar into a busy indicator; a known percentage restores the 0-100
        // range.
        ProgressBar1->setRange(0, 0);
    } else {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(percento);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
