#pragma once

#include "ordini/comandiordini.h"
#include "ordini/ordinigridmodel.h"
#include "ui/contesti.h"
#include "ui/ordinigridview.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFrameOrdini;

// The question about edits not yet applied in the tabs that allow editing:
// "Applica" sends them, "Scarta" drops them (reloading the orders when
// `ricaricaSeScartate`), "Annulla" gives up; true when the caller may go on.
bool RisolviModifichePendenti(const std::vector<TFrameOrdini*>& tabs, ContestoOrdini& contesto, bool ricaricaSeScartate);

// The part every order tab shares: the search field and its button, the
// grid over its model, the top panel the tab adds its buttons to, the double
// click that opens an order and the commands that several tabs offer
// ("Elimina", "Applica modifiche", "Genera manifest", "Ristampa").
class TFrameOrdini : public QWidget {
    Q_OBJECT

public:
    TFrameOrdini(OrdiniGridModel::Tab tab, ContestoOrdini& contesto, QWidget* parent = nullptr);

    // Takes the tab's orders (not owned) and filters them with this tab's search text.
    void SetOrdini(const std::vector<TBeanSpedizione*>& ordini);
    // Column widths, row count, then the tab's buttons.
    void AggiornaInterfacciaUtente();
    void PulisciSelezioni();
    // The displayed orders, after the search filter.
    int GetNumeroOrdini() const { return int(modello->listBeanSpedizioneVisualizzati().size()); }
    // Sends the edited parcels, weights and volumes; true when the server took them.
    bool applicaModifiche();

    QLineEdit* EditCercaOrdini = nullptr;
    QToolButton* BtnCercaOrdini = nullptr;
    OrdiniGridModel* modello = nullptr;
    OrdiniGridView* GridOrdini = nullptr;

protected:
    // The tab's buttons follow the selection and the session.
    virtual void aggiornaPulsanti() = 0;
    // Buttons go left to right after the search; the command button sits at the right edge.
    QPushButton* aggiungiPulsante(const QString& testo, const char* nomeOggetto);
    QPushButton* aggiungiComando(const QString& testo, const char* nomeOggetto);
    bool haSelezione() const { return !modello->listIndiciOrdiniSelezionati().empty(); }
    // Asked first by every command that ends in a reload.
    bool modificheRisolte() { return m_contesto.RisolviModifichePendenti(); }

    // Shows the message of an outcome when there is one.
    static void mostraEsito(const EsitoAggiornamento& esito);
    void BtnEliminaOrdiniClick();
    void BtnApplicaModificheClick();
    void generaManifest();
    void ristampaEtichette();

    ContestoOrdini& m_contesto;

private:
    void BtnCercaOrdiniClick();
    void GridOrdiniCellDblClick(int row);

    QHBoxLayout* m_pulsanti = nullptr;
    int m_posizionePulsanti = 0;
};
