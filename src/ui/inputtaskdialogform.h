#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// Asks the operator to pick one of a few texts; the answer is its 1-based
// position, 0 when nothing was confirmed.
class TInputTaskDialogForm final : public QDialog {
    Q_OBJECT

public:
    TInputTaskDialogForm(const QString& titolo, const QString& messaggio, const QStringList& opzioni,
                         QWidget* parent = nullptr);

    int32_t indiceOpzioneSelezionata = 0;
    QLabel* LabelMessaggio;
    QComboBox* ComboBox1;
    QPushButton* BtnConfermaSelezione;
    QPushButton* BtnAnnulla;

    void BtnConfermaSelezioneClick();
    void BtnAnnullaClick();
};

int MostraInputTaskDialog(const QString& titolo, const QString& messaggio, const QStringList& opzioni,
                          QWidget* parent = nullptr);
