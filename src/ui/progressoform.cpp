/*
 * Shows import progress in a dialog that the importing code drives through the
 * ProgressoImportazione calls. fase opens a phase with its file count, file starts each file, byte
 * and dettaglio report within it, and annullato is polled to stop. Each call ends in ridisegna,
 * which runs the event loop so the window repaints and Annulla can be clicked while the work holds
 * the thread.
 */
#include "ui/progressoform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressoForm::TProgressoForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Importazione ordini"));
    setWindowModality(Qt::ApplicationModal);
    resize(460, 170);
    LabelFase = new QLabel(QStringLiteral("Connessione in corso..."), this);
    LabelFase->setObjectName(QStringLiteral("LabelFase"));
    LabelFile = new QLabel(this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    BarraFile = new QProgressBar(this);
    BarraFile->setObjectName(QStringLiteral("BarraFile"));
    // A 0..0 range shows a busy bar until fase gives a count.
    BarraFile->setRange(0, 0);
    BarraByte = new QProgressBar(this);
    BarraByte->setObjectName(QStringLiteral("BarraByte"));
    BarraByte->setRange(0, 0);
    LabelDettaglio = new QLabel(this);
    LabelDettaglio->setObjectName(QStringLiteral("LabelDettaglio"));
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelFase);
    layout->addWidget(BarraFile);
    layout->addWidget(LabelFile);
    layout->addWidget(BarraByte);
    layout->addWidget(LabelDettaglio);
    layout->addWidget(BtnAnnulla, 0, Qt::AlignRight);
    connect(BtnAnnulla, &QPushButton::clicked, this, [this] {
        m_annullato = true;
        BtnAnnulla->setEnabled(false);
        LabelFase->setText(LabelFase->text() + QStringLiteral(" - interruzione dopo il file in corso..."));
    });
    m_ultimoDisegno.start();
}

void TProgressoForm::fase(const QString& descrizione, int totaleFile)
{
    m_totaleFile = totaleFile;
    LabelFase->setText(descrizione);
    LabelFile->clear();
    // The maximum is at least 1, so a phase with no files shows an empty bar, not a busy one.
    BarraFile->setRange(0, std::max(totaleFile, 1));
    BarraFile->setValue(0);
    BarraByte->setRange(0, 1);
    BarraByte->setValue(0);
    ridisegna(true);
}

void TProgressoForm::file(int indice, const QString& nome, qint64 byteTotali)
{
    LabelFile->setText(QStringLiteral("File %1 di %2: %3").arg(indice + 1).arg(m_totaleFile).arg(nome));
    // The bar counts files done: while "File 3 di 5" is shown, the bar reads 2 of 5.
    BarraFile->setValue(indice);
    if (byteTotali > 0)
        BarraByte->setRange(0, 1000);
    else
        BarraByte->setRange(0, 0);
    BarraByte->setValue(0);
    ridisegna(true);
}

void TProgressoForm::byte(qint64 fatti, qint64 totali)
{
    if (totali > 0) {
        BarraByte->setRange(0, 1000);
        // The value is in thousandths of the file: 300 of 1200 bytes gives 250.
        BarraByte->setValue(int(fatti * 1000 / totali));
    }
    ridisegna(false);
}

void TProgressoForm::dettaglio(const QString& testo)
{
    LabelDettaglio->setText(testo);
    ridisegna(false);
}

bool TProgressoForm::annullato()
{
    // Forces a repaint, so a pending click on Annulla is handled before the flag is read.
    ridisegna(true);
    return m_annullato;
}

void TProgressoForm::ridisegna(bool sempre)
{
    // A few repaints a second keep the windows alive without slowing transfers.
    if (!sempre && m_ultimoDisegno.elapsed() < 50)
        return;
    m_ultimoDisegno.restart();
    QCoreApplication::processEvents();
}

void TProgressoForm::closeEvent(QCloseEvent* event)
{
    // Closing the window asks to stop, like "Annulla".
    BtnAnnulla->click();
    event->ignore();
}

void TProgressoForm::reject()
{
    // Esc takes the same path and never closes the dialog.
    BtnAnnulla->click();
}
