#pragma once

#include "model/beanspedizione.h"

#include <QDialog>

// A read-only summary of one order, opened by a double click on a grid while
// the order forms are not installed.
class TRiepilogoOrdineForm final : public QDialog {
    Q_OBJECT

public:
    explicit TRiepilogoOrdineForm(const TBeanSpedizione& ordine, QWidget* parent = nullptr);
};

void MostraRiepilogoOrdine(QWidget* parent, const TBeanSpedizione& ordine);
