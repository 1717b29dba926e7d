/*
 * Holds what every order tab shares: a grid over a per-tab OrdiniGridModel, a search field and
 * button, and a horizontal panel. Subclasses insert ordinary buttons before the panel's stretch
 * and command buttons after it. The model drives the view: a reset reruns
 * AggiornaInterfacciaUtente, while selection and edit signals rerun only the subclass's
 * aggiornaPulsanti. Commands that alter orders first resolve pending edits through the context,
 * act on the selected orders, show the outcome and reload through ContestoOrdini.
 * RisolviModifichePendenti collects the tabs with unsent grid edits and asks once for all of them.
 */
#include "ui/frameordini.h"

#include "foundation/cvllogger.h"
#include "session/sessionlib.h"
#include "ordini/stampaetichette.h"
#include "ui/icone.h"
#include "ui/interazione.h"
#include "ui/dettaglioordineform.h"
#include "ui/stile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFrameOrdini::TFrameOrdini(OrdiniGridModel::Tab tab, ContestoOrdini& contesto, QWidget* parent)
    : QWidget(parent), m_contesto(contesto)
{
    modello = new OrdiniGridModel(tab, this);
    GridOrdini = new OrdiniGridView(modello, this);
    GridOrdini->setObjectName(QStringLiteral("GridOrdini"));

    EditCercaOrdini = new QLineEdit(this);
    EditCercaOrdini->setObjectName(QStringLiteral("EditCercaOrdini"));
    EditCercaOrdini->setPlaceholderText(QStringLiteral("Cerca ordini"));
    EditCercaOrdini->setClearButtonEnabled(true);
    // Wide enough for about 14 'M' glyphs of the current font, so the width scales with the font
    // rather than a fixed pixel count.
    EditCercaOrdini->setMinimumWidth(EditCercaOrdini->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);
    BtnCercaOrdini = new QToolButton(this);
    BtnCercaOrdini->setObjectName(QStringLiteral("BtnCercaOrdini"));
    BtnCercaOrdini->setIcon(Icone::cerca());
    BtnCercaOrdini->setToolTip(QStringLiteral("Cerca"));
    BtnCercaOrdini->setAutoRaise(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    m_pulsanti = new QHBoxLayout;
    m_pulsanti->setSpacing(6);
    m_pulsanti->addWidget(EditCercaOrdini);
    m_pulsanti->addWidget(BtnCercaOrdini);
    m_pulsanti->addSpacing(12);
    // Later buttons are inserted at this index, after the search widgets and spacing and before
    // the stretch. With the three items above, it starts at 3.
    m_posizionePulsanti = m_pulsanti->count();
    m_pulsanti->addStretch(1);
    // Every tab's top panel is as high as the largest command button, so
    // that the grid does not move when the operator changes tab.
    {
        // A temporary button styled as a command supplies the height and is destroyed at the end
        // of the block. ensurePolished applies the style before sizeHint is read.
        QPushButton misura(QStringLiteral("STAMPA"));
        Stile::impostaRuolo(&misura, "comando");
        misura.ensurePolished();
        m_pulsanti->addStrut(std::max(misura.sizeHint().height(), EditCercaOrdini->sizeHint().height()));
    }
    layout->addLayout(m_pulsanti);
    layout->addWidget(GridOrdini, 1);

    connect(BtnCercaOrdini, &QToolButton::clicked, this, &TFrameOrdini::BtnCercaOrdiniClick);
    // Pressing Return in the field searches just like the button.
    connect(EditCercaOrdini, &QLineEdit::returnPressed, this, &TFrameOrdini::BtnCercaOrdiniClick);
    // A new list or a sort resets the column widths; a change of selection
    // only moves the buttons, so that the columns never jump under the mouse.
    connect(modello, &QAbstractItemModel::modelReset, this, &TFrameOrdini::AggiornaInterfacciaUtente);
    connect(modello, &OrdiniGridModel::selezioneCambiata, this, [this] { aggiornaPulsanti(); });
    connect(modello, &OrdiniGridModel::ordiniModificati, this, [this] { aggiornaPulsanti(); });
    connect(GridOrdini, &OrdiniGridView::ordineDaAprire, this, &TFrameOrdini::GridOrdiniCellDblClick);
}

QPushButton* TFrameOrdini::aggiungiPulsante(const QString& testo, const char* nomeOggetto)
{
    auto* b = new QPushButton(testo, this);
    b->setObjectName(QLatin1String(nomeOggetto));
    b->setAutoDefault(false);
    // The post-increment keeps insertion order: the first button lands at 3, the next at 4, all
    // before the stretch.
    m_pulsanti->insertWidget(m_posizionePulsanti++, b);
    return b;
}

QPushButton* TFrameOrdini::aggiungiComando(const QString& testo, const char* nomeOggetto)
{
    auto* b = new QPushButton(testo, this);
    b->setObjectName(QLatin1String(nomeOggetto));
    b->setAutoDefault(false);
    Stile::impostaRuolo(b, "comando");
    // addWidget appends after the stretch and leaves m_posizionePulsanti unchanged.
    m_pulsanti->addWidget(b);
    return b;
}

void TFrameOrdini::SetOrdini(const std::vector<TBeanSpedizione*>& ordini)
{
    // The search text is set first, so the list given next is filtered with what is typed now.
    modello->setTestoRicerca(EditCercaOrdini->text());
    modello->SetOrdini(ordini);
}

void TFrameOrdini::AggiornaInterfacciaUtente()
{
    GridOrdini->InitLarghezzaColonne();
    GridOrdini->viewport()->update();
    aggiornaPulsanti();
}

void TFrameOrdini::PulisciSelezioni()
{
    modello->clearSelezione();
}

void TFrameOrdini::BtnCercaOrdiniClick()
{
    // The ticks stay with their orders: hidden ones come back ticked when the
    // search is cleared, and no command sees them meanwhile.
    m_contesto.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
}

void TFrameOrdini::GridOrdiniCellDblClick(int row)
{
    const auto& visualizzati = modello->listBeanSpedizioneVisualizzati();
    // Rows outside the displayed list are ignored, including negative ones.
    if (row < 0 || size_t(row) >= visualizzati.size())
        return;
    TBeanSpedizione& ordine = *visualizzati[size_t(row)];
    const bool soloLettura = modello->apreInSolaLettura();
    MostraDettaglioOrdine(this, ordine, soloLettura);
    const auto tab = modello->tab();
    // Only these three tabs refresh the grid and buttons after MostraDettaglioOrdine returns.
    if (tab == OrdiniGridModel::Tab::NuoviOrdini || tab == OrdiniGridModel::Tab::Stampa
        || tab == OrdiniGridModel::Tab::Annullati)
        AggiornaInterfacciaUtente();
}

void TFrameOrdini::mostraEsito(const EsitoAggiornamento& esito)
{
    if (!esito.messaggio.isEmpty())
        interazione().showMessage(esito.messaggio);
}

void TFrameOrdini::BtnEliminaOrdiniClick()
{
    // Confirmation is asked only after pending edits are resolved.
    if (!haSelezione() || !modificheRisolte())
        return;
    if (!interazione().chiediConferma(QStringLiteral("Eliminare gli ordini selezionati?")))
        return;
    CursoreOccupato cursore;
    const EsitoAggiornamento esito = applicaMossa(modello->ordiniSelezionati(), MossaOrdine::Elimina);
    mostraEsito(esito);
    // Reloads whenever chiamataRiuscita holds, even when riuscito() does not, so the list is
    // refreshed whenever the call itself went through.
    if (esito.chiamataRiuscita) {
        modello->clearSelezione();
        m_contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
    }
}

void TFrameOrdini::BtnApplicaModificheClick()
{
    applicaModifiche();
}

bool TFrameOrdini::applicaModifiche()
{
    // Commits the cell still in its editor, so its value is among those sent.
    GridOrdini->confermaModificaInCorso();
    CursoreOccupato cursore;
    // Every order of the tab: an edited order hidden by the search is sent too.
    const EsitoAggiornamento esito = aggiornaSpedizioni(modello->ordiniTab());
    mostraEsito(esito);
    // The modified flag drops only on full success. When only the call succeeded, the grid is
    // refreshed but the edits stay pending.
    if (esito.riuscito())
        modello->setOrdiniModificati(false);
    if (esito.chiamataRiuscita)
        AggiornaInterfacciaUtente();
    return esito.riuscito();
}

bool RisolviModifichePendenti(const std::vector<TFrameOrdini*>& tabs, ContestoOrdini& contesto, bool ricaricaSeScartate)
{
    std::vector<TFrameOrdini*> inSospeso;
    for (TFrameOrdini* t : tabs) {
        // Commits each open cell editor before checking, so an edit still in progress counts as
        // pending.
        t->GridOrdini->confermaModificaInCorso();
        if (t->modello->isOrdiniModificati())
            inSospeso.push_back(t);
    }
    if (inSospeso.empty())
        return true;
    switch (interazione().chiediModifiche(
        QStringLiteral("Le modifiche a colli, peso o volume non sono state applicate.\nApplicarle prima di continuare?"))) {
    case Interazione::SceltaModifiche::Applica:
        // Stops at the first tab whose apply fails, returning false and leaving the later tabs
        // pending.
        for (TFrameOrdini* t : inSospeso)
            if (!t->applicaModifiche())
                return false;
        return true;
    case Interazione::SceltaModifiche::Scarta:
        // The orders in memory carry the edits: only a reload drops them.
        for (TFrameOrdini* t : inSospeso)
            t->modello->setOrdiniModificati(false);
        if (ricaricaSeScartate)
            contesto.AggiornaInterfacciaUtenteSenzaOrdiniAnnullatiECompletati();
        return true;
    // Annulla gives false, so the caller stops.
    case Interazione::SceltaModifiche::Annulla: break;
    }
    return false;
}

void TFrameOrdini::generaManifest()
{
    const TSessionLib* s = SessionLib();
    if (!s)
        return;
    CursoreOccupato cursore;
    const std::vector<TBeanSpedizione*> ordini = modello->ordiniSelezionati();
    if (ordini.empty())
        return;
    // The caller tag comes from the runtime class. For example, it is
    // "TFrameInvia.BtnGeneraManifestClick" when called from the Invia tab.
    const TMxEsito esito = ::generaManifest(ordini, *s,
                                            QLatin1String(metaObject()->className()) + QStringLiteral(".BtnGeneraManifestClick"));
    if (esito.isOk)
        interazione().apriDocumento(esito.ResInfo);
    else
        interazione().showMessage(esito.ResError);
}

void TFrameOrdini::ristampaEtichette()
{
    CursoreOccupato cursore;
    const TMxEsito esito = ::ristampaEtichette(modello->ordiniSelezionati());
    // Only a failure is reported; a success shows nothing.
    if (!esito.isOk)
        interazione().showMessage(QStringLiteral("Errore: ") + esito.ResError);
}
