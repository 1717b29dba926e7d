#pragma once

#include "import/progresso.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a long import: the phase, the file among the files, the
// bytes of the file, and "Annulla", which stops the work between two files.
// The work runs on the window's thread: each report lets the windows repaint.
class TProgressoForm final : public QDialog, public ProgressoImportazione {
    Q_OBJECT

public:
    explicit TProgressoForm(QWidget* parent = nullptr);

    QLabel* LabelFase;
    QLabel* LabelFile;
    // What the work has done so far in words ("120 ordini letti; 1,2 MB di 9,8 MB").
    QLabel* LabelDettaglio;
    QProgressBar* BarraFile;
    QProgressBar* BarraByte;
    QPushButton* BtnAnnulla;

    void fase(const QString& descrizione, int totaleFile) override;
    void file(int indice, const QString& nome, qint64 byteTotali) override;
    void byte(qint64 fatti, qint64 totali) override;
    bool annullato() override;
    void dettaglio(const QString& testo);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ridisegna(bool sempre);

    bool m_annullato = false;
    int m_totaleFile = 0;
    QElapsedTimer m_ultimoDisegno;
};
