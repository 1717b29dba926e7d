/*
 * Builds the tracking detail page: a filter panel above a horizontal splitter with the shipment
 * grid on the left and, on the right, a vertical splitter with the parcel grid over the event
 * grid. The three models are chained by selection. Choosing a shipment feeds its parcels to the
 * parcel model, makes the first parcel current and shows that parcel's events; choosing another
 * parcel swaps only the events. Searching asks the context for a refresh, and SetOrdini stores the
 * panel's filter together with each new list. Exports write the rows the shipment model shows to a
 * file picked through the replaceable save dialog.
 */
#include "ui/frametracking.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "session/sessionlib.h"
#include "tracking/esportazionetracking.h"
#include "ui/aggiungieventotrackingform.h"
#include "ui/hooks.h"
#include "ui/interazione.h"
#include "ui/dettaglioordineform.h"
#include "ui/trackinggridview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Returns an empty string when the dialog is cancelled or gives no file. The default suffix is
// added when the typed name has none, so "dati" becomes "dati.csv".
QString dialogoSalvataggio(QWidget* parent, const SceltaFileEsportazione& scelta)
{
    QFileDialog dialogo(parent, scelta.titolo, scelta.cartella, scelta.filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(scelta.estensione);
    dialogo.selectFile(scelta.nomeProposto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().front();
}

} // namespace

TFrameTracking::TFrameTracking(ContestoTracking& contesto, QWidget* parent)
    : QWidget(parent), scegliFileDaSalvare(dialogoSalvataggio), m_contesto(contesto)
{
    setObjectName(QStringLiteral("FrameTracking"));
    EditCercaSpedizioni = new QLineEdit(this);
    EditCercaSpedizioni->setObjectName(QStringLiteral("EditCercaSpedizioni"));
    EditCercaSpedizioni->setClearButtonEnabled(true);
    // About twelve "M" widths in the field's own font, so the minimum grows with the font.
    EditCercaSpedizioni->setMinimumWidth(EditCercaSpedizioni->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
    ComboBoxFiltroStatoTracking = new QComboBox(this);
    ComboBoxFiltroStatoTracking->setObjectName(QStringLiteral("ComboBoxFiltroStatoTracking"));
    ComboBoxFiltroStatoTracking->addItems(vociFiltroStatoTracking());
    ComboBoxFiltroStatoTracking->setMinimumContentsLength(16);
    const QDate oggi = QDate::currentDate();
    // The date fields start at the default range for today; filtroCorrente reads back that range
    // until the operator changes it.
    const FiltroTracking predefinito = FiltroTracking::predefinito(oggi);
    DateEditDa = new QDateEdit(predefinito.da, this);
    DateEditDa->setObjectName(QStringLiteral("DateEditDa"));
    DateEditA = new QDateEdit(predefinito.a, this);
    DateEditA->setObjectName(QStringLiteral("DateEditA"));
    for (QDateEdit* d : {DateEditDa, DateEditA}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    auto pulsante = [this](const QString& testo, const char* nome) {
        auto* b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        // Auto-default is off, so no button claims the Return key; the search field's event filter
        // handles it.
        b->setAutoDefault(false);
        return b;
    };
    BtnCercaSpedizioni = pulsante(QStringLiteral("Cerca"), "BtnCercaSpedizioni");
    BtnEsportaInCsv = pulsante(QStringLiteral("Esporta in CSV"), "BtnEsportaInCsv");
    BtnEsportaInExcel = pulsante(QStringLiteral("Esporta in Excel"), "BtnEsportaInExcel");
    BtnAggiungiEventoTracking = pulsante(QStringLiteral("Aggiungi evento"), "BtnAggiungiEventoTracking");

    auto* pannello = new QHBoxLayout;
    pannello->setSpacing(6);
    // Each label is its field's buddy, so a mnemonic on it moves focus to the field; 6 pixels
    // separate one field from the next label.
    auto etichetta = [this, pannello](const QString& testo, QWidget* campo) {
        auto* l = new QLabel(testo, this);
        l->setBuddy(campo);
        pannello->addWidget(l);
        pannello->addWidget(campo);
        pannello->addSpacing(6);
    };
    etichetta(QStringLiteral("Riferimento"), EditCercaSpedizioni);
    etichetta(QStringLiteral("Stato"), ComboBoxFiltroStatoTracking);
    etichetta(QStringLiteral("Da"), DateEditDa);
    etichetta(QStringLiteral("A"), DateEditA);
    pannello->addWidget(BtnCercaSpedizioni);
    pannello->addSpacing(12);
    pannello->addWidget(BtnEsportaInCsv);
    pannello->addWidget(BtnEsportaInExcel);
    pannello->addStretch(1);
    pannello->addWidget(BtnAggiungiEventoTracking);

    modello = new TrackingGridModel(this);
    modelloColli = new ColliGridModel(this);
    modelloEventi = new EventiGridModel(this);
    // The cell-text lambdas take the column first, then the row; only the shipment grid is told
    // which column holds the link.
    GridOrdini = new TrackingGridView(
        modello, [this](int c, int r) { return modello->testoCella(c, r); }, &TrackingGridModel::intestazione,
        TrackingGridModel::ColLink, this);
    GridOrdini->setObjectName(QStringLiteral("GridOrdini"));
    GridOrdini->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 shows no sort arrow until a header is clicked.
    GridOrdini->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    GridColli = new TrackingGridView(
        modelloColli, [this](int c, int r) { return modelloColli->testoCella(c, r); }, &ColliGridModel::intestazione);
    GridColli->setObjectName(QStringLiteral("GridColli"));
    GridTrackingAvanzamenti = new TrackingGridView(
        modelloEventi, [this](int c, int r) { return modelloEventi->testoCella(c, r); }, &EventiGridModel::intestazione);
    GridTrackingAvanzamenti->setObjectName(QStringLiteral("GridTrackingAvanzamenti"));

    // Created without a parent; adding it to SplitterVerticale below reparents it.
    PanelRight = new QSplitter(Qt::Vertical);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    // PanelRight is declared as a plain widget, so it is cast back to reach the splitter calls;
    // the cast holds because it was created as a splitter just above.
    auto* destra = static_cast<QSplitter*>(PanelRight);
    destra->addWidget(GridColli);
    destra->addWidget(GridTrackingAvanzamenti);
    destra->setChildrenCollapsible(false);
    SplitterVerticale = new QSplitter(Qt::Horizontal, this);
    SplitterVerticale->addWidget(GridOrdini);
    SplitterVerticale->addWidget(PanelRight);
    SplitterVerticale->setChildrenCollapsible(false);
    // On resize, extra width goes only to the shipment grid; the right panel keeps its width.
    SplitterVerticale->setStretchFactor(0, 1);
    SplitterVerticale->setStretchFactor(1, 0);
    // Splitters keep at least 20 pixels on each side.
    for (QWidget* w : {static_cast<QWidget*>(GridOrdini), PanelRight, static_cast<QWidget*>(GridColli),
                       static_cast<QWidget*>(GridTrackingAvanzamenti)})
        w->setMinimumSize(20, 20);
    // The initial split is 1000 to 423; the splitter scales these in proportion to its real width.
    SplitterVerticale->setSizes({1000, 423});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addLayout(pannello);
    // Stretch 1 gives the splitter all the height left below the panel.
    layout->addWidget(SplitterVerticale, 1);

    connect(BtnCercaSpedizioni, &QPushButton::clicked, this, &TFrameTracking::BtnCercaSpedizioniClick);
    // Return and Enter in this field start a search through eventFilter.
    EditCercaSpedizioni->installEventFilter(this);
    connect(BtnEsportaInCsv, &QPushButton::clicked, this, &TFrameTracking::BtnEsportaInCsvClick);
    connect(BtnEsportaInExcel, &QPushButton::clicked, this, &TFrameTracking::BtnEsportaInExcelClick);
    connect(BtnAggiungiEventoTracking, &QPushButton::clicked, this, &TFrameTracking::BtnAggiungiEventoTrackingClick);
    connect(GridOrdini, &TrackingGridView::rigaCorrenteCambiata, this, &TFrameTracking::GridOrdiniSelChanged);
    connect(GridColli, &TrackingGridView::rigaCorrenteCambiata, this, &TFrameTracking::GridColliSelChanged);
    connect(GridOrdini, &QAbstractItemView::clicked, this, &TFrameTracking::GridOrdiniCellClick);
    connect(GridOrdini, &QAbstractItemView::doubleClicked, this, &TFrameTracking::GridOrdiniCellDblClick);
    connect(GridOrdini->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrameTracking::GridOrdiniHeaderClick);
    // Sizes the columns and starts with no current shipment.
    AggiornaInterfacciaUtente();
}

int32_t TFrameTracking::getFiltroIdTrackingStatoSpedizione() const
{
    // The leading :: calls the free function that maps the combo's row index to a tracking-state
    // id; without it the member would call itself.
    return ::getFiltroIdTrackingStatoSpedizione(ComboBoxFiltroStatoTracking->currentIndex());
}

FiltroTracking TFrameTracking::filtroCorrente() const
{
    FiltroTracking f;
    f.testo = EditCercaSpedizioni->text();
    f.da = DateEditDa->date();
    f.a = DateEditA->date();
    f.idTrackingStatoSpedizione = getFiltroIdTrackingStatoSpedizione();
    return f;
}

void TFrameTracking::SetOrdini(const std::vector<TBeanSpedizione*>& ordini)
{
    // The parcel and event grids point into the previous list: let go first.
    modelloEventi->setCollo(nullptr);
    modelloColli->setSpedizione(nullptr);
    // The filter is set before the list, so it is already in place when the new orders reach the
    // model.
    modello->setFiltro(filtroCorrente());
    modello->SetOrdini(ordini);
    // A new list is shown with no sort arrow.
    GridOrdini->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// Resets the page to no current shipment: columns resized, parcel and event grids emptied and the
// add-event button disabled. Events are released before parcels, in the same order as SetOrdini.
void TFrameTracking::AggiornaInterfacciaUtente()
{
    GridOrdini->InitLarghezzaColonne();
    GridColli->InitLarghezzaColonne();
    GridTrackingAvanzamenti->InitLarghezzaColonne();
    GridOrdini->impostaRigaCorrente(-1);
    modelloEventi->setCollo(nullptr);
    modelloColli->setSpedizione(nullptr);
    BtnAggiungiEventoTracking->setEnabled(false);
    GridOrdini->viewport()->update();
}

void TFrameTracking::GridOrdiniSelChanged(int row)
{
    const TBeanSpedizione* spedizione = modello->spedizione(row);
    // A row with no shipment empties both side grids and disables the add-event button.
    if (!spedizione) {
        BtnAggiungiEventoTracking->setEnabled(false);
        modelloEventi->setCollo(nullptr);
        modelloColli->setSpedizione(nullptr);
        return;
    }
    BtnAggiungiEventoTracking->setEnabled(true);
    modelloColli->setSpedizione(spedizione);
    const auto& colli = spedizione->cvDbBeanSpedizione.listcollo;
    if (colli.empty()) {
        GridColli->impostaRigaCorrente(-1);
        modelloEventi->setCollo(nullptr);
        return;
    }
    // The first parcel becomes current and its events are shown; a parcel with no events is logged
    // as an error but still shown.
    GridColli->impostaRigaCorrente(0);
    modelloEventi->setCollo(colli.front().get());
    if (colli.front()->listtracking_avanzamento.empty())
        Log(QStringLiteral("Errore: listtracking_avanzamento = nil per id_collo = %1").arg(colli.front()->cvDbid_collo));
}

void TFrameTracking::GridColliSelChanged(int row)
{
    // Events follow the chosen parcel only while a shipment is current; otherwise they are
    // cleared.
    modelloEventi->setCollo(modello->spedizione(GridOrdini->rigaCorrente()) ? modelloColli->collo(row) : nullptr);
}

void TFrameTracking::GridOrdiniCellClick(const QModelIndex& index)
{
    // Only the link column opens anything. The URL is built from the session's tracking parameter
    // and the shipment, and an empty URL opens nothing.
    if (index.column() != TrackingGridModel::ColLink)
        return;
    const TBeanSpedizione* spedizione = modello->spedizione(index.row());
    const TSessionLib* s = SessionLib();
    if (!spedizione || !s)
        return;
    const QString url = urlTrackingSpedizione(
        s->GetParametro(QStringLiteral("tracking"), QStringLiteral("url_tracking_sda")).cvDbvalore, *spedizione);
    if (!url.isEmpty())
        interazione().apriDocumento(url);
}

void TFrameTracking::GridOrdiniCellDblClick(const QModelIndex& index)
{
    TBeanSpedizione* spedizione = modello->spedizione(index.row());
    if (!spedizione)
        return;
    MostraDettaglioOrdine(this, *spedizione, true);
}

void TFrameTracking::GridOrdiniHeaderClick(int column)
{
    // The link column is never sorted.
    if (column == TrackingGridModel::ColLink)
        return;
    // The model picks the new sort column and direction; the arrow copies them, and -1 hides it
    // when the model reports no sort column.
    modello->headerClick(column);
    GridOrdini->horizontalHeader()->setSortIndicator(
        modello->colonnaOrdinataCorrente().value_or(-1),
        modello->isColonnaOrdinataCrescente() ? Qt::AscendingOrder : Qt::DescendingOrder);
    // After a sort no shipment is current and both side grids are empty.
    AggiornaInterfacciaUtente();
}

bool TFrameTracking::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Enter in the search field run a search and are consumed, so the field never sees
    // them; every other event goes on to the base filter.
    if (watched == EditCercaSpedizioni && event->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(event)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            BtnCercaSpedizioniClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrameTracking::BtnCercaSpedizioniClick()
{
    // The search only asks the context to refresh the interface without reloading the orders.
    m_contesto.AggiornaInterfacciaUtenteSenzaRicaricareOrdini();
}

TMxEsito TFrameTracking::EsportaTrackingDataInCsv(const QString& csvFileName) const
{
    // Exports only the rows the model currently shows, the same rows GetNumeroOrdini counts; the
    // leading :: calls the free export function, not this member.
    return ::EsportaTrackingDataInCsv(modello->listBeanSpedizioneVisualizzati(), csvFileName);
}

TMxEsito TFrameTracking::EsportaTrackingDataInExcel(const QString& xlsFileName) const
{
    return ::EsportaTrackingDataInExcel(modello->listBeanSpedizioneVisualizzati(), xlsFileName);
}

void TFrameTracking::esporta(const QString& titolo, const QString& filtro, const QString& estensione,
                             TMxEsito (TFrameTracking::*scrivi)(const QString&) const)
{
    SceltaFileEsportazione scelta;
    scelta.titolo = titolo;
    // The proposed folder sits under the user's documents folder, with the special-folder marker
    // expanded.
    scelta.cartella = CvlPath::EsplicitaPathCartelleSpeciali(QStringLiteral("[documenti]/Corvane"));
    scelta.filtro = filtro;
    scelta.estensione = estensione;
    // The proposed name comes from the current date and time plus a dot and the extension.
    scelta.nomeProposto = nomeFileEsportazioneTracking(QDateTime::currentDateTime()) + QLatin1Char('.') + estensione;
    const QString file = scegliFileDaSalvare(this, scelta);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (file.isEmpty())
        return;
    TMxEsito esito;
    {
        CursoreOccupato cursore;
        // scrivi points to one of the two export members, so CSV and Excel share this flow.
        esito = (this->*scrivi)(file);
    }
    if (!esito.isOk)
        interazione().showMessage(esito.ResError);
}

void TFrameTracking::BtnEsportaInCsvClick()
{
    esporta(QStringLiteral("Esporta dati in CSV"), QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv"),
            &TFrameTracking::EsportaTrackingDataInCsv);
}

void TFrameTracking::BtnEsportaInExcelClick()
{
    esporta(QStringLiteral("Esporta dati in Excel"), QStringLiteral("Excel file (*.xlsx)"), QStringLiteral("xlsx"),
            &TFrameTracking::EsportaTrackingDataInExcel);
}

void TFrameTracking::BtnAggiungiEventoTrackingClick()
{
    // Uses the shipment grid's current row, the same row that enabled the button.
    TBeanSpedizione* spedizione = modello->spedizione(GridOrdini->rigaCorrente());
    if (!spedizione)
        return;
    MostraAggiungiEventoTracking(this, *spedizione, m_contesto);
}
