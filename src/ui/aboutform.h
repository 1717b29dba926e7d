#pragma once

#include <QDialog>

class QLabel;

// The about box: product name, logos, a notice and the version.
class TAboutForm final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);
    QLabel* LabelVersione;
};

// "Versione " + version + " (" + bits + " bit)".
QString testoVersione(int numeroBitProgramma);
void MostraAbout(QWidget* parent);
