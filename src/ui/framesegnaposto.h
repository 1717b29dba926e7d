#pragma once

#include "model/beanspedizione.h"

#include <QWidget>

#include <vector>

class QLabel;

// Holds a page of the tracking tab until its own frame is installed: it takes
// the completed orders like the real page and says how many there are.
class TFrameSegnaposto final : public QWidget {
    Q_OBJECT

public:
    TFrameSegnaposto(const QString& titolo, QWidget* parent = nullptr);
    void SetOrdini(const std::vector<TBeanSpedizione*>& ordini);
    void AggiornaInterfacciaUtente();
    int GetNumeroOrdini() const { return m_numero; }

private:
    QString m_titolo;
    QLabel* m_testo;
    int m_numero = 0;
};
