/*
 * Declares the detail form, a TOrdineForm that shows one existing order read-only or editable, and
 * MostraDettaglioOrdine, which opens that form modally.
 */
#pragma once

#include "ui/ordineform.h"

class QLineEdit;

// One existing order, editable in "Nuovi ordini" and "Stampa", read-only
// elsewhere; "Salva" sends only what the operator changed.
class TDettaglioOrdineForm final : public TOrdineForm {
    Q_OBJECT

public:
    TDettaglioOrdineForm(const TBeanSpedizione& ordine, bool isReadOnly, QWidget* parent = nullptr);

    void AggiornaDettaglioOrdine();
    void AggiornaInterfacciaUtente();
    std::unique_ptr<TBeanSpedizione> FormToBean() const;
    bool isReadOnly() const { return m_isReadOnly; }

    QLineEdit* EditSpedizioneNumero;
    QLineEdit* EditRiferimentoSpedizioneTravio;
    QLineEdit* DateEditDataOrdine;
    QLineEdit* EditRifCorriere;

protected:
    int corriereRegolaServizi() const override;
    void ComboBoxCorriereChange() override;
    void servizioCambiato(int casella) override;
    void ComboBoxContrassegnoChange() override;
    bool rubricaDisponibile() const override;
    // The address-book button fills a panel only when the form is editable.
    bool applicaDaPulsanteRubrica() const override { return !m_isReadOnly; }
    bool isSolaLettura() const override { return m_isReadOnly; }
    void salva(bool stampa) override;

private:
    void BeanToForm();

    // A reference, not a copy: the caller's order must stay alive for as long as the form is open.
    const TBeanSpedizione& m_ordine;
    bool m_isReadOnly;
};


void MostraDettaglioOrdine(QWidget* parent, const TBeanSpedizione& ordine, bool isReadOnly);

