/*
 * Builds a small modal dialog that asks the operator to pick one text from a list and returns the
 * choice as a number. The constructor fills the combo box and connects the two buttons. Each click
 * handler stores the answer before it closes the dialog, so MostraInputTaskDialog can read it once
 * exec returns.
 */
#include "ui/inputtaskdialogform.h"

#include "foundation/cvllogger.h"
#include "ui/stile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TInputTaskDialogForm::TInputTaskDialogForm(const QString& titolo, const QString& messaggio,
                                           const QStringList& opzioni, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(titolo);
    resize(411, 158);
    LabelMessaggio = new QLabel(messaggio, this);
    LabelMessaggio->setObjectName(QStringLiteral("LabelMessaggio"));
    LabelMessaggio->setWordWrap(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(opzioni);
    // With an empty list nothing is selected (index -1), so confirming then gives 0, the same
    // answer as Annulla.
    ComboBox1->setCurrentIndex(opzioni.isEmpty() ? -1 : 0);
    BtnConfermaSelezione = new QPushButton(QStringLiteral("OK"), this);
    BtnConfermaSelezione->setObjectName(QStringLiteral("BtnConfermaSelezione"));
    BtnConfermaSelezione->setDefault(true);
    Stile::impostaRuolo(BtnConfermaSelezione, "comando");
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->setAutoDefault(false);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnAnnulla);
    pulsanti->addWidget(BtnConfermaSelezione);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(LabelMessaggio);
    layout->addWidget(ComboBox1);
    layout->addStretch(1);
    layout->addLayout(pulsanti);

    connect(BtnConfermaSelezione, &QPushButton::clicked, this, &TInputTaskDialogForm::BtnConfermaSelezioneClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &TInputTaskDialogForm::BtnAnnullaClick);
}

void TInputTaskDialogForm::BtnConfermaSelezioneClick()
{
    // Turns the combo's 0-based index into the 1-based answer: the second entry (index 1) gives 2,
    // and no selection (-1) gives 0.
    indiceOpzioneSelezionata = ComboBox1->currentIndex() + 1;
    accept();
}

void TInputTaskDialogForm::BtnAnnullaClick()
{
    indiceOpzioneSelezionata = 0;
    reject();
}

int MostraInputTaskDialog(const QString& titolo, const QString& messaggio, const QStringList& opzioni, QWidget* parent)
{
    Log(QStringLiteral("Apertura InputTaskDialog"));
    TInputTaskDialogForm form(titolo, messaggio, opzioni, parent);
    form.exec();
    // The dialog lives on the stack, so the answer is read before it is destroyed. Closing the
    // window without either button leaves the initial 0.
    return form.indiceOpzioneSelezionata;
}
