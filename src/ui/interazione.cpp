#include "ui/interazione.h"

#include "platform/stampante.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

bool& aperturaSegnalata()
{
    static bool segnalata = false;
    return segnalata;
}

Interazione*& interazioneImpostata()
{
    static Interazione* impostata = nullptr;
    return impostata;
}

QWidget* finestraAttiva()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// Errors get the warning sign, everything else the information sign.
QMessageBox::Icon iconaMessaggio(const QString& text)
{
    static const QStringList segniErrore = {QStringLiteral("Errore"), QStringLiteral("Impossibile"),
                                            QStringLiteral("non trovato"), QStringLiteral("non valid"),
                                            QStringLiteral("errore"), QStringLiteral("obbligatori"),
                                            QStringLiteral("eccessivo"), QStringLiteral("non coerenti"),
                                            QStringLiteral("non disponibile"), QStringLiteral("al massimo"),
                                            QStringLiteral("compreso tra"), QStringLiteral("inserire un numero")};
    for (const QString& segno : segniErrore)
        if (text.contains(segno))
            return QMessageBox::Warning;
    return QMessageBox::Information;
}

} // namespace

void InterazioneWidgets::showMessage(const QString& text)
{
    QMessageBox box(iconaMessaggio(text), QStringLiteral("Corvane"), text, QMessageBox::Ok, finestraAttiva());
    // The operator can select and copy a path or an error text.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Wide enough that the caption and short texts are never cut.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 260px; }"));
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

Interazione::SceltaModifiche InterazioneWidgets::chiediModifiche(const QString& domanda)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Corvane"), domanda, QMessageBox::NoButton, finestraAttiva());
    QPushButton* applica = box.addButton(QStringLiteral("Applica"), QMessageBox::AcceptRole);
    QPushButton* scarta = box.addButton(QStringLiteral("Scarta"), QMessageBox::DestructiveRole);
    QPushButton* annulla = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box.setDefaultButton(applica);
    box.setEscapeButton(annulla);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    if (box.clickedButton() == applica)
        return SceltaModifiche::Applica;
    if (box.clickedButton() == scarta)
        return SceltaModifiche::Scarta;
    return SceltaModifiche::Annulla;
}

void InterazioneWidgets::apriDocumento(const QString& percorsoOUrl)
{
    // A failure reaches the operator through the notice set below, or here
    // when none is set.
    if (!platform::apriFile(percorsoOUrl) && !aperturaSegnalata())
        showMessage(messaggioAperturaFallita(percorsoOUrl));
}

QString InterazioneWidgets::scegliCartella(QWidget* parent, const QString& titolo, const QString& cartellaIniziale)
{
    return QFileDialog::getExistingDirectory(parent, titolo, cartellaIniziale);
}

QString messaggioAperturaFallita(const QString& percorsoOUrl)
{
    return QStringLiteral("Impossibile aprire ") + QDir::toNativeSeparators(percorsoOUrl);
}

void segnalaAperturaFallita(bool attiva)
{
    aperturaSegnalata() = attiva;
    if (attiva)
        platform::setAvvisoAperturaFallita(
            [](const QString& percorso) { interazione().showMessage(messaggioAperturaFallita(percorso)); });
    else
        platform::setAvvisoAperturaFallita({});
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
