#include "updater/mainform.h"

#include "foundation/cvllogger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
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
    LabelActivityInProgress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BtnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    BtnChiudi->setObjectName(QStringLiteral("BtnChiudi"));

    auto* riga = new QHBoxLayout;
    riga->addWidget(LabelActivityInProgress, 1);
    riga->addWidget(BtnChiudi, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(LabelAggiornamentoVersione);
    layout->addWidget(ProgressBar1);
    layout->addLayout(riga, 1);

    connect(BtnChiudi, &QPushButton::clicked, this, &TMainForm::BtnChiudiClick);
    // Escape works as the button only while the button is there to press.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        if (BtnChiudi->isVisible())
            BtnChiudi->click();
    });

    TimerAggiornamento = new QTimer(this);
    TimerAggiornamento->setObjectName(QStringLiteral("TimerAggiornamento"));
    TimerAggiornamento->setInterval(1000);
    connect(TimerAggiornamento, &QTimer::timeout, this, &TMainForm::TimerAggiornamentoTimer);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TMainForm::FormCreate(const QStringList& argomenti)
{
    TVersionUpdater::InizializzaLog();
    BtnChiudi->hide();
    if (!m_updater.LeggiArgomenti(argomenti))
        return false;
    m_updater.LeggiImpostazioni();
    LabelAggiornamentoVersione->setText(QStringLiteral("Aggiornamento alla versione ") + m_updater.versioneAggiornamento);
    TimerAggiornamento->start();
    return true;
}

void TMainForm::TimerAggiornamentoTimer()
{
    TimerAggiornamento->stop();
    const TMxEsito esito = m_updater.AggiornaVersione();
    if (esito.isOk) {
        m_updater.RunClient(TClientParams::AggiornamentoCompletato);
        Log(QStringLiteral("Updater terminato"));
        emit terminato();
        return;
    }
    BtnChiudi->show();
    BtnChiudi->setFocus();
}

void TMainForm::BtnChiudiClick()
{
    m_updater.RunClient(TClientParams::AggiornamentoFallito);
    Log(QStringLiteral("Updater terminato con errori"));
    emit terminato();
}

void TMainForm::mostraAttivita(const QString& testo)
{
    LabelActivityInProgress->setText(testo);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainForm::mostraProgresso(int percento)
{
    // Without an announced length the bar only shows that data is arriving.
    if (percento < 0) {
        ProgressBar1->setRange(0, 0);
    } else {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(percento);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
