#pragma once

#include "ordini/rubrica.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// The address book of senders or of recipients: search, new, modify,
// delete, and the choice of one entry ("Seleziona", a double click, or Esc
// on a highlighted row). One window serves both twins.
class TAddressBookForm final : public QDialog {
    Q_OBJECT

public:
    TAddressBookForm(TipoRubrica tipo, QWidget* parent = nullptr);

    void AggiornaInterfacciaUtente();
    void AggiornaGridAnagrafiche();
    void AggiornaStatoButtons();
    // The entry the operator chose, if any.
    std::optional<VoceRubrica> sceltaRubrica() const { return m_scelta; }

    QLineEdit* EditCerca;
    QToolButton* BtnCerca;
    QPushButton* BtnCreaNuovo;
    QPushButton* BtnModifica;
    QPushButton* BtnElimina;
    QTableView* GridAnagrafiche;
    QPushButton* BtnSelezionaChiudi;
    RubricaModel* modello;

protected:
    void reject() override;

private:
    void GridCellClick(const QModelIndex& index);
    void GridCellDblClick(const QModelIndex& index);
    void BtnCreaNuovoClick();
    void BtnModificaClick();
    void BtnEliminaClick();
    void BtnSelezionaChiudiClick();
    void InitLarghezzaColonne();
    bool rigaCorrenteValida() const;
    QString log(const char* operazione) const;

    TipoRubrica m_tipo;
    std::optional<VoceRubrica> m_scelta;
};

// The form of one entry: eleven boxes, "Annulla" and "Salva".
class TAnagraficaForm final : public QDialog {
    Q_OBJECT

public:
    TAnagraficaForm(TipoRubrica tipo, const VoceRubrica& voce, bool esistente, QWidget* parent = nullptr);

    void BeanToForm(const LatoIndirizzo& campi);
    LatoIndirizzo caselle() const;
    // After "Salva": the entry sent; after "Annulla": none; otherwise the entry opened.
    std::optional<VoceRubrica> risultato() const { return m_risultato; }

    QLineEdit* EditRagioneSociale;
    QLineEdit* EditIndirizzo1;
    QLineEdit* EditIndirizzo2;
    QLineEdit* EditCap;
    QLineEdit* EditCitta;
    QLineEdit* EditProvincia;
    QLineEdit* EditNazione;
    QLineEdit* EditPersonaRiferimento;
    QLineEdit* EditEmail;
    QLineEdit* EditTelefono;
    QLineEdit* EditNote;
    QPushButton* BtnAnnulla;
    QPushButton* BtnSalva;

private:
    void BtnSalvaClick();
    void BtnAnnullaClick();

    TipoRubrica m_tipo;
    VoceRubrica m_voce;
    bool m_esistente;
    std::optional<VoceRubrica> m_risultato;
};

// MostraAddressBookMittenti / MostraAddressBookDestinatari.
std::optional<VoceRubrica> MostraAddressBook(QWidget* parent, TipoRubrica tipo, const QString& testoRicerca);
// MostraAnagraficaMittente / MostraAnagraficaDestinatario.
std::optional<VoceRubrica> MostraAnagrafica(QWidget* parent, TipoRubrica tipo, const VoceRubrica& voce, bool esistente);
