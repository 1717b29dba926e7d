#pragma once

#include "foundation/comando.h"

#include <functional>

// The operator of a command run from a window: the questions in message
// boxes, the busy cursor while the server works, long jobs on a thread of
// their own with a window of their progress, and the grid edits not yet
// applied resolved as the window that runs the command decides.
class OperatoreFinestra final : public Operatore {
public:
    explicit OperatoreFinestra(std::function<bool()> risolviModifiche = {});
    bool chiediConferma(const QString& domanda) override;
    void attesa(bool inCorso) override;
    // The job on a thread of its own; a modal window shows "Colli stampati:
    // n di N" and "Annulla" while this thread keeps painting.
    void lavoroInPassi(const QString& titolo, const std::function<void(AvanzamentoLavoro&)>& lavoro) override;
    bool risolviModifichePendenti() override;
    std::optional<int> chiediSlotOccupati(const QSizeF& foglio, const QList<QRectF>& posti, int proposta) override;

private:
    std::function<bool()> m_risolviModifiche;
};

// Shows the message of a command's outcome when there is one.
void mostraEsitoComando(const EsitoComando& esito);
