#pragma once

#include "import/importaordini.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

// "Importa ordini": files of orders handed to the server, shown in a grid
// with the shortened cells in yellow, then stored with "Conferma caricamento".
class TImportaOrdiniForm final : public QDialog {
    Q_OBJECT

public:
    explicit TImportaOrdiniForm(QWidget* parent = nullptr);
    ~TImportaOrdiniForm() override;

    TImportaOrdini importazione;
    ImportaOrdiniModel* modello;

    QLineEdit* EditNomeFileSelezionato;
    QPushButton* BtnSelezionaFile;
    QPushButton* BtnTemplate;
    QTableView* GridOrdini;
    QPushButton* BtnConfermaCaricamento;
    QPushButton* BtnAnnulla;

    // The file chooser (one or more files); empty when the operator cancels.
    // Tests replace it.
    std::function<QStringList(QWidget* parent)> scegliFile;

    void ImportaFileOrdini(const QString& nomeFileOrdiniDaImportare);
    // Files in turn, their orders appended, with a progress dialog when the
    // work lasts; "Annulla" there stops before the next file, keeping every
    // order already read. The layout question is asked once.
    void ImportaElencoFileOrdini(const QStringList& nomiFile);
    // Milliseconds of work before the progress dialog shows.
    int attesaProgressoMs = 300;
    void InitGridOrdini();
    void InitLarghezzaColonne();
    void AggiornaStatoButtons();
    void BtnSelezionaFileClick();
    void BtnTemplateClick();
    void BtnConfermaCaricamentoClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void importaETronca(const QStringList& nomi);
    void occupato(bool si);
    // Columns grow, never shrink, to the widest text painted in them.
    void allarga(int colonna, int larghezza);

    bool m_occupato = false;
    QPointer<QWidget> m_fuoco;
};

// Opens the dialog modally, as "Da file" does.
void MostraImportaOrdini(QWidget* parent);
// Installs "Da file" and "Da FTP" in the new-orders tab.
void installaImportazioneOrdini();
