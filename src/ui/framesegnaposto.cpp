/*
 * Shows a centred, wrapped rich-text label with the page title and the count of orders last given.
 * SetOrdini only stores the count, and the label changes only when AggiornaInterfacciaUtente runs,
 * so the first text shows zero.
 */
#include "ui/framesegnaposto.h"

#include <QLabel>
#include <QVBoxLayout>

TFrameSegnaposto::TFrameSegnaposto(const QString& titolo, QWidget* parent) : QWidget(parent), m_titolo(titolo)
{
    m_testo = new QLabel(this);
    m_testo->setAlignment(Qt::AlignCenter);
    m_testo->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_testo);
    AggiornaInterfacciaUtente();
}

void TFrameSegnaposto::SetOrdini(const std::vector<TBeanSpedizione*>& ordini)
{
    m_numero = int(ordini.size());
}

void TFrameSegnaposto::AggiornaInterfacciaUtente()
{
    m_testo->setText(QStringLiteral("<p style='font-size:14pt;color:#1F6FA3'>%1</p>"
                                    "<p>%2 spedizioni completate.</p>"
                                    "<p style='color:#607D8B'>Questa vista sarà disponibile in una prossima versione.</p>")
                         .arg(m_titolo.toHtmlEscaped())
                         .arg(m_numero));
}
