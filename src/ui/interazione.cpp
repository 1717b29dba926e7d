#include "ui/interazione.h"

#include "platform/stampante.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

Interazione*& interazioneImpostata()
{
    static Interazione* impostata = nullptr;
    return impostata;
}

QWidget* finestraAttiva()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

} // namespace

void InterazioneWidgets::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Corvane"), text, QMessageBox::Ok, finestraAttiva());
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
}

bool InterazioneWidgets::chiediConferma(const QString& domanda)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Corvane"), domanda, QMessageBox::Yes | QMessageBox::No,
                    finestraAttiva());
    box.setDefaultButton(QMessageBox::Yes);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int risposta = box.exec();
    QApplication::restoreOverrideCursor();
    return risposta == QMessageBox::Yes;
}

void InterazioneWidgets::apriDocumento(const QString& percorsoOUrl)
{
    if (!percorsoOUrl.isEmpty())
        platform::apriFile(percorsoOUrl);
}

QString InterazioneWidgets::scegliCartella(QWidget* parent, const QString& titolo, const QString& cartellaIniziale)
{
    return QFileDialog::getExistingDirectory(parent, titolo, cartellaIniziale);
}

Interazione& interazione()
{
    static InterazioneWidgets predefinita;
    Interazione* i = interazioneImpostata();
    return i ? *i : predefinita;
}

void setInterazione(Interazione* i)
{
    interazioneImpostata() = i;
}

void NotifierGui::showMessage(const QString& text)
{
    if (primaDelMessaggio)
        primaDelMessaggio();
    interazione().showMessage(text);
}

NotifierGui& notifierGui()
{
    static NotifierGui notifier;
    return notifier;
}

CursoreOccupato::CursoreOccupato()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CursoreOccupato::~CursoreOccupato()
{
    QApplication::restoreOverrideCursor();
}
