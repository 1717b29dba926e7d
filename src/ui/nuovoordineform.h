#pragma once

#include "ui/ordineform.h"

// "Crea nuovo ordine": an empty order, or one filled from an order to copy or
// to return; "Salva" inserts it, "Salva e stampa" also prints its labels.
class TCreazioneNuovoOrdineForm final : public TOrdineForm {
    Q_OBJECT

public:
    explicit TCreazioneNuovoOrdineForm(QWidget* parent = nullptr);

    void prepara(const TBeanSpedizione* base);
    void CaricaAnagraficaMittenteDiDefault();
    std::unique_ptr<TBeanSpedizione> FormToBean(QString& errore) const;

protected:
    void salva(bool stampa) override;

private:
    QString m_avvisoGiorno;
};


void MostraCreazioneNuovoOrdine(QWidget* parent, const TBeanSpedizione* base);

