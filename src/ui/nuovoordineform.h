#pragma once

#include "ui/ordineform.h"

// "Crea nuovo ordine": an empty order, or one filled from an order to copy or
// to return; "Salva" inserts it, "Salva e stampa" also prints its labels.
class TCreazioneNuovoOrdineForm final : public TOrdineForm {
    Q_OBJECT

public:
    explicit TCreazioneNuovoOrdineForm(ContestoOrdini& contesto, QWidget* parent = nullptr);

    // An empty order, or the fields of an order to copy or to return with
    // the command's warning, shown once the form is filled.
    void prepara(const DatiModuloOrdine* dati, const QString& avviso = {});
    void CaricaAnagraficaMittenteDiDefault();
    std::unique_ptr<TBeanSpedizione> FormToBean(QString& errore) const;

protected:
    void salva(bool stampa) override;
};

void MostraCreazioneNuovoOrdine(QWidget* parent, ContestoOrdini& contesto, const DatiModuloOrdine* dati = nullptr,
                                const QString& avviso = {});
