#include "ui/operatorefinestra.h"

#include "ui/interazione.h"

#include <QApplication>

OperatoreFinestra::OperatoreFinestra(std::function<bool()> risolviModifiche)
    : m_risolviModifiche(std::move(risolviModifiche))
{}

bool OperatoreFinestra::chiediConferma(const QString& domanda)
{
    return interazione().chiediConferma(domanda);
}

void OperatoreFinestra::attesa(bool inCorso)
{
    if (inCorso)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool OperatoreFinestra::risolviModifichePendenti()
{
    return !m_risolviModifiche || m_risolviModifiche();
}

std::optional<int> OperatoreFinestra::chiediSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta)
{
    return interazione().scegliSlotOccupati(foglio, posti, proposta);
}

void mostraEsitoComando(const EsitoComando& esito)
{
    if (!esito.messaggio.isEmpty())
        interazione().showMessage(esito.messaggio);
}
