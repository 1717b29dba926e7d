#pragma once

#include "ordini/moduloordine.h"
#include "ui/suggerimentiindirizzo.h"

#include <QGroupBox>

#include <array>

class ComboEditCliente;
class QLineEdit;
class QToolButton;

// One side of an order form, pickup ("Ritiro") or delivery ("Consegna"): ten
// fields, the four suggestion boxes and the buttons of the address book, the
// map and "save to the address book". The object names carry the side.
class TPannelloIndirizzo final : public QGroupBox {
    Q_OBJECT

public:
    TPannelloIndirizzo(const QString& titolo, const QString& lato, const QString& didascaliaNome,
                       const SuggerimentiIndirizzo::Catalogo& catalogo, QWidget* parent);

    LatoIndirizzo valori() const;
    void imposta(const LatoIndirizzo& valori);
    void setSolaLettura(bool solaLettura);
    // SDA field sizes: name 40, address line 1 50, line 2 disabled, note 80, telephone 20.
    void configuraSda();
    // Marks the fields whose text is longer than the field takes (a value
    // that came from an order or an address book is shown whole, never cut).
    void segnalaLunghezze();
    // The first field longer than its limit, with its message; null when none.
    QWidget* campoTroppoLungo(QString& messaggio) const;

    QLineEdit* EditRagioneSociale;
    QLineEdit* EditIndirizzo1;
    QLineEdit* EditIndirizzo2;
    ComboEditCliente* ComboEditCap;
    ComboEditCliente* ComboEditCitta;
    ComboEditCliente* ComboEditProvincia;
    ComboEditCliente* ComboEditNazione;
    QLineEdit* EditPersonaRiferimento;
    QLineEdit* EditEmail;
    QLineEdit* EditTelefono;
    QLineEdit* EditNote;
    QToolButton* BtnApriAddressBook;
    QToolButton* BtnAggiornaMappa;
    QToolButton* BtnSalvaAnagrafica;
    std::array<TSuggerimentiIndirizzo*, 4> suggerimenti{};

signals:
    void invioRagioneSociale();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LatoSuggerimenti m_lato;
};

