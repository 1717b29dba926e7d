/*
 * Table models for the tracking window. TrackingGridModel filters the shipment list into
 * m_visualizzati, sorts it on header clicks and renders nine data columns plus Link.
 * ColliGridModel shows the parcels of one shipment and EventiGridModel the events of one parcel;
 * both keep only a pointer set under a model reset and read their lists live. Cell colours come
 * from the tracking colour lookups under the TrackingRuoli roles, and a state with no colour also
 * shows no text. FormatoDataOra builds date texts for exports and urlTrackingSpedizione builds a
 * shipment's tracking link.
 */
#include "tracking/trackinggridmodel.h"

#include "foundation/cvlcostanti.h"
#include "model/ordinamentogriglia.h"
#include "model/testogriglia.h"
#include "tracking/coloritracking.h"

#include <QLocale>
#include <QUrl>

#include <cmath>
#include <numeric>

namespace {


// The calendar day of a day count, to the millisecond as the grids show it.
int64_t giornoDi(double dayCount)
{
    // llround snaps to the millisecond first, so 44999.9999999999 becomes day 45000 instead of
    // flooring to 44999.
    return int64_t(std::floor(std::llround(dayCount * 86400000.0) / 86400000.0));
}

int64_t giornoDi(const QDate& d)
{
    // Same epoch as the stored day counts, so both overloads give day numbers that can be compared
    // directly.
    static const QDate epoca(1899, 12, 30);
    return epoca.daysTo(d);
}

// The courier state's tracking-state type letter; empty when there is none.
QString tipoStato(const TCvDbBeantracking_stato_corriere* stato)
{
    return stato && stato->tabtracking_stato ? stato->tabtracking_stato->cvDbtipo : QString();
}

QString descrizioneCorriere(const TCvDbBeantracking_stato_corriere* stato)
{
    return stato ? stato->cvDbdesc_stato_corriere : QString();
}

// Colours and text of a painted "Stato" cell of the parcel and event grids.
QVariant datoStatoCorriere(const TCvDbBeantracking_stato_corriere* stato, int role)
{
    uint32_t sfondo = 0;
    uint32_t testo = 0;
    // When no colour exists for the state's type, every role gets an empty value, the display text
    // included.
    if (!GetTrackingStatoGridCellColor(tipoStato(stato), sfondo, testo))
        return {};
    switch (role) {
    case Qt::DisplayRole: return descrizioneCorriere(stato);
    case TrackingRuoli::Sfondo: return sfondo;
    case TrackingRuoli::Testo: return testo;
    default: return {};
    }
}

QVariant intestazioneOrizzontale(Qt::Orientation orientation, int role, const QString& testo)
{
    return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(testo) : QVariant();
}

} // namespace

FiltroTracking FiltroTracking::predefinito(const QDate& oggi)
{
    FiltroTracking f;
    // An inclusive range of the last 90 days, the same window the dashboard counts.
    f.da = oggi.addDays(-90);
    f.a = oggi;
    return f;
}

int32_t getFiltroIdTrackingStatoSpedizione(int voce)
{
    // Index of the state combo, in the order of vociFiltroStatoTracking: 0 (the empty entry) and
    // any unknown index mean all states.
    switch (voce) {
    case 1: return int32_t(TIdTrackingStatoSpedizione::InseritaASistema);
    case 2: return int32_t(TIdTrackingStatoSpedizione::InTransito);
    case 3: return int32_t(TIdTrackingStatoSpedizione::Consegnata);
    default: return int32_t(TIdTrackingStatoSpedizione::TuttiGliStati);
    }
}

QStringList vociFiltroStatoTracking()
{
    return {QString(), QStringLiteral("Inserite a sistema"), QStringLiteral("In transito"), QStringLiteral("Consegnate")};
}

TrackingGridModel::TrackingGridModel(QObject* parent) : QAbstractTableModel(parent) {}

bool TrackingGridModel::IsMatch(const QString& textString, const QString& pattern)
{
    return TestoGriglia::IsMatch(textString, pattern);
}

bool TrackingGridModel::IsSpedizioneVisualizzata(const TBeanSpedizione& spedizione) const
{
    const auto& s = spedizione.cvDbBeanSpedizione;
    // The text filter passes when any one of the three fields matches; an empty text passes
    // everything.
    if (!m_filtro.testo.isEmpty() && !IsMatch(s.cvDbrif_ordine_cliente, m_filtro.testo)
        && !IsMatch(s.cvDbrif_cliente, m_filtro.testo) && !IsMatch(s.cvDbdest_nome, m_filtro.testo))
        return false;
    const int64_t giorno = giornoDi(s.cvDbdata_ordine);
    // Bounds compare whole days and are inclusive; an invalid date leaves that side open.
    if (m_filtro.da.isValid() && giorno < giornoDi(m_filtro.da))
        return false;
    if (m_filtro.a.isValid() && giorno > giornoDi(m_filtro.a))
        return false;
    // A filter state of 0 accepts every state.
    return m_filtro.idTrackingStatoSpedizione == 0
        || s.cvDbid_tracking_stato_spedizione == m_filtro.idTrackingStatoSpedizione;
}

void TrackingGridModel::SetOrdini(const std::vector<TBeanSpedizione*>& ordini)
{
    // Only shipments that pass m_filtro are kept, so a filter change shows only after the next
    // SetOrdini.
    beginResetModel();
    m_visualizzati.clear();
    m_visualizzati.reserve(ordini.size());
    for (TBeanSpedizione* o : ordini)
        if (IsSpedizioneVisualizzata(*o))
            m_visualizzati.push_back(o);
    endResetModel();
    // Sorts by ID with ordinamentoCrescente false and leaves m_colonnaOrdinata empty, so the next
    // click on any header sorts ascending.
    OrdinaGridOrdini(std::nullopt, false);
}

TBeanSpedizione* TrackingGridModel::spedizione(int row) const
{
    // Null for any row outside the displayed list.
    return row >= 0 && size_t(row) < m_visualizzati.size() ? m_visualizzati[size_t(row)] : nullptr;
}

QString TrackingGridModel::descrizioneStato(const TBeanSpedizione& spedizione)
{
    const auto& stato = spedizione.cvDbBeanSpedizione.tabtracking_stato_spedizione;
    return stato ? stato->cvDbdesc_tracking_stato_spedizione : QString();
}

QString TrackingGridModel::dataOraSePresente(double dayCount)
{
    // A non-positive day count means no event and shows as an empty cell.
    return dayCount > 0 ? TestoGriglia::formattaDataOra(dayCount) : QString();
}

std::vector<int> TrackingGridModel::GetIndiciOrdinati(std::optional<int> column, bool ordinamentoCrescente) const
{
    std::vector<int> indici(m_visualizzati.size());
    std::iota(indici.begin(), indici.end(), 0);
    // Columns from ColLink on, Link included, are not sortable: the identity indices keep the
    // current row order.
    if (column && (*column < 0 || *column >= ColLink))
        return indici;
    const auto& v = m_visualizzati;
    auto ordina = [&](auto confronta) {
        // Numeric and date columns compare the two shipment beans through a comparator that
        // returns a sign.
        indici = indiciOrdinati(v, ordinamentoCrescente, [&](const TBeanSpedizione& a, const TBeanSpedizione& b) {
            return confronta(a.cvDbBeanSpedizione, b.cvDbBeanSpedizione);
        });
    };
    // Texts sort by keys built once per row (ChiaviTesto), in confrontaTesto's order.
    auto ordinaTesto = [&](auto testo) {
        indici = indiciOrdinatiPerTesto(v.size(), ordinamentoCrescente, [&](size_t i) -> decltype(auto) { return testo(*v[i]); });
    };
    using S = TCvDbBeanspedizione;
// Pastes the field name into a key lambda, e.g. CV_TESTO(dest_nome) reads cvDbdest_nome.
#define CV_TESTO(col) ordinaTesto([](const TBeanSpedizione& o) -> const QString& { return o.cvDbBeanSpedizione.cvDb##col; })
    // No column given (nullopt) sorts by ID.
    switch (column.value_or(ColId)) {
    case ColId: ordina([](const S& a, const S& b) { return segno(a.cvDbid_spedizione, b.cvDbid_spedizione); }); break;
    case ColDataOrdine:
        ordina([](const S& a, const S& b) { return confrontaDataOra(a.cvDbdata_ordine, b.cvDbdata_ordine); });
        break;
    case ColRifOrdine:
        CV_TESTO(rif_ordine_cliente);
        break;
    case ColRifSpedizione:
        CV_TESTO(rif_cliente);
        break;
    case ColTrackingNumber:
        CV_TESTO(rif_corriere);
        break;
    case ColDestinatario:
        CV_TESTO(dest_nome);
        break;
    case ColColli: ordina([](const S& a, const S& b) { return segno(a.cvDbn_colli, b.cvDbn_colli); }); break;
    case ColDataEvento:
        ordina([](const S& a, const S& b) {
            return confrontaDataOra(a.cvDbdata_ora_ultimo_evento, b.cvDbdata_ora_ultimo_evento);
        });
        break;
    // Stato sorts by its description even for rows whose cell shows no text because the state has
    // no colour.
    case ColStato: ordinaTesto([](const TBeanSpedizione& o) { return descrizioneStato(o); }); break;
    }
#undef CV_TESTO
    return indici;
}

void TrackingGridModel::OrdinaGridOrdini(std::optional<int> column, bool ordinamentoCrescente)
{
    m_colonnaOrdinata = column;
    m_crescente = ordinamentoCrescente;
    // The new order is computed before the reset, so views see a single change.
    std::vector<TBeanSpedizione*> visualizzati = inOrdine(m_visualizzati, GetIndiciOrdinati(column, ordinamentoCrescente));
    beginResetModel();
    m_visualizzati = std::move(visualizzati);
    endResetModel();
}

void TrackingGridModel::headerClick(int column)
{
    if (column < 0 || column >= ColLink)
        return;
    // Example: clicking column 3 after an ascending sort on column 3 sorts it descending; clicking
    // another column, or column 3 again after a descending sort, sorts ascending.
    OrdinaGridOrdini(column, m_colonnaOrdinata != column || !m_crescente);
}

QString TrackingGridModel::testoCella(int column, int row) const
{
    const TBeanSpedizione* o = spedizione(row);
    if (!o)
        return {};
    const auto& s = o->cvDbBeanSpedizione;
    switch (column) {
    case ColId: return QString::number(s.cvDbid_spedizione);
    case ColDataOrdine: return TestoGriglia::formattaDataOra(s.cvDbdata_ordine);
    case ColRifOrdine: return s.cvDbrif_ordine_cliente;
    case ColRifSpedizione: return s.cvDbrif_cliente;
    case ColTrackingNumber: return s.cvDbrif_corriere;
    case ColDestinatario: return s.cvDbdest_nome;
    case ColColli: return QString::number(s.cvDbn_colli);
    case ColDataEvento: return dataOraSePresente(s.cvDbdata_ora_ultimo_evento);
    case ColStato: {
        uint32_t sfondo = 0;
        uint32_t testo = 0;
        // The description appears only when a colour exists for the state id, the same check data
        // makes for the colour roles.
        return GetTrackingStatoSpedizioneGridCellColor(s.cvDbid_tracking_stato_spedizione, sfondo, testo)
            ? descrizioneStato(*o)
            : QString();
    }
    default: return {};
    }
}

QString TrackingGridModel::intestazione(int column)
{
    // ColumnCount titles, Link last, indexed by the column enum values.
    static const char* const titoli[ColumnCount] = {"ID",         "Data Ordine",  "Rif. Ordine",
                                                    "Rif. Spedizione", "Tracking Number", "Destinatario",
                                                    "N. Colli",   "Data Evento",  "Stato",
                                                    "Link"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(titoli[column]) : QString();
}

int TrackingGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_visualizzati.size());
}

int TrackingGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrackingGridModel::data(const QModelIndex& index, int role) const
{
    const TBeanSpedizione* o = index.isValid() ? spedizione(index.row()) : nullptr;
    if (!o)
        return {};
    const int column = index.column();
    if (role == Qt::DisplayRole)
        return testoCella(column, index.row());
    // The ID and N. Colli columns are right aligned.
    if (role == Qt::TextAlignmentRole && (column == ColId || column == ColColli))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (column == ColStato && (role == TrackingRuoli::Sfondo || role == TrackingRuoli::Testo)) {
        uint32_t sfondo = 0;
        uint32_t testo = 0;
        if (!GetTrackingStatoSpedizioneGridCellColor(o->cvDbBeanSpedizione.cvDbid_tracking_stato_spedizione, sfondo,
                                                     testo))
            return {};
        return role == TrackingRuoli::Sfondo ? sfondo : testo;
    }
    return {};
}

QVariant TrackingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return intestazioneOrizzontale(orientation, role, intestazione(section));
}

ColliGridModel::ColliGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ColliGridModel::setSpedizione(const TBeanSpedizione* spedizione)
{
    beginResetModel();
    // Only the pointer is kept; rows are read live from the shipment's parcel list, and the reset
    // makes the views re-read them.
    m_spedizione = spedizione;
    endResetModel();
}

const TCvDbBeancollo* ColliGridModel::collo(int row) const
{
    if (!m_spedizione || row < 0 || size_t(row) >= m_spedizione->cvDbBeanSpedizione.listcollo.size())
        return nullptr;
    // Rows follow the parcel list order.
    return m_spedizione->cvDbBeanSpedizione.listcollo[size_t(row)].get();
}

QString ColliGridModel::testoCella(int column, int row) const
{
    const TCvDbBeancollo* c = collo(row);
    if (!c)
        return {};
    switch (column) {
    case ColId: return QString::number(c->cvDbid_collo);
    case ColNumeroCollo: return c->cvDbtracking_number;
    case ColDataEvento: return TrackingGridModel::dataOraSePresente(c->cvDbdata_ora_ultimo_evento_collo);
    case ColStato: return datoStatoCorriere(c->tabtracking_stato_corriere.get(), Qt::DisplayRole).toString();
    default: return {};
    }
}

QString ColliGridModel::intestazione(int column)
{
    static const char* const titoli[ColumnCount] = {"ID", "Numero collo", "Data evento", "Stato"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(titoli[column]) : QString();
}

int ColliGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_spedizione ? 0 : int(m_spedizione->cvDbBeanSpedizione.listcollo.size());
}

int ColliGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ColliGridModel::data(const QModelIndex& index, int role) const
{
    const TCvDbBeancollo* c = index.isValid() ? collo(index.row()) : nullptr;
    if (!c)
        return {};
    if (role == Qt::DisplayRole)
        return testoCella(index.column(), index.row());
    if (role == Qt::TextAlignmentRole && index.column() == ColId)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Every other role of the Stato column, the colours included, goes to datoStatoCorriere.
    if (index.column() == ColStato)
        return datoStatoCorriere(c->tabtracking_stato_corriere.get(), role);
    return {};
}

QVariant ColliGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return intestazioneOrizzontale(orientation, role, intestazione(section));
}

EventiGridModel::EventiGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void EventiGridModel::setCollo(const TCvDbBeancollo* collo)
{
    beginResetModel();
    // As with the parcels, only the pointer is kept and the event rows are read live from the
    // parcel's list.
    m_collo = collo;
    endResetModel();
}

QString EventiGridModel::testoCella(int column, int row) const
{
    if (!m_collo || row < 0 || size_t(row) >= m_collo->listtracking_avanzamento.size())
        return {};
    const TCvDbBeantracking_avanzamento& e = *m_collo->listtracking_avanzamento[size_t(row)];
    switch (column) {
    case ColData: return TestoGriglia::formattaDataOra(e.cvDbdata_ora);
    case ColStato: return datoStatoCorriere(e.tabtracking_stato_corriere.get(), Qt::DisplayRole).toString();
    case ColHub: return e.cvDbhub;
    case ColFirma: return e.cvDbfirma;
    default: return {};
    }
}

QString EventiGridModel::intestazione(int column)
{
    static const char* const titoli[ColumnCount] = {"Data", "Stato", "Hub", "Firma"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(titoli[column]) : QString();
}

int EventiGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_collo ? 0 : int(m_collo->listtracking_avanzamento.size());
}

int EventiGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventiGridModel::data(const QModelIndex& index, int role) const
{
    // The bounds check is repeated here because the Stato roles index the list directly instead of
    // going through testoCella.
    if (!index.isValid() || !m_collo || size_t(index.row()) >= m_collo->listtracking_avanzamento.size())
        return {};
    if (role == Qt::DisplayRole)
        return testoCella(index.column(), index.row());
    if (index.column() == ColStato)
        return datoStatoCorriere(m_collo->listtracking_avanzamento[size_t(index.row())]->tabtracking_stato_corriere.get(),
                                 role);
    return {};
}

QVariant EventiGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return intestazioneOrizzontale(orientation, role, intestazione(section));
}

QString FormatoDataOra::testo(double dayCount)
{
    constexpr int64_t kMsGiorno = 86400000;
    // Worked example: 45000.5 gives 3888043200000 ms, that is day 45000 and 43200000 ms into it,
    // so secondi is 43200 and the text ends in " 12:00:00".
    const int64_t ms = std::llround(dayCount * double(kMsGiorno));
    // Floor division, so a negative count still gives a time of day counted up from 0: ms -1 gives
    // day -1 and 86399999 ms.
    const int64_t giorno = ms >= 0 ? ms / kMsGiorno : -((-ms + kMsGiorno - 1) / kMsGiorno);
    const int msDelGiorno = int(ms - giorno * kMsGiorno);
    // Date texts are cached per day in m_date, so a day that repeats across rows of one export is
    // formatted once.
    auto it = m_date.constFind(giorno);
    if (it == m_date.constEnd()) {
        // The same date text as the order grids (four-digit year).
        it = m_date.insert(giorno, TestoGriglia::formattaDataOra(double(giorno)));
    }
    // An instant exactly at midnight shows the date alone.
    if (msDelGiorno == 0)
        return *it;
    const int secondi = msDelGiorno / 1000;
    // Builds " hh:mm:ss" one digit at a time: hour tens secondi/36000, hour units secondi/3600%10,
    // then the minutes and seconds the same way.
    const char16_t ora[] = {u' ',
                            char16_t(u'0' + secondi / 36000), char16_t(u'0' + secondi / 3600 % 10), u':',
                            char16_t(u'0' + secondi / 600 % 6), char16_t(u'0' + secondi / 60 % 10), u':',
                            char16_t(u'0' + secondi % 60 / 10), char16_t(u'0' + secondi % 10)};
    QString testo;
    testo.reserve(it->size() + qsizetype(std::size(ora)));
    testo.append(*it).append(QStringView(ora, std::size(ora)));
    return testo;
}

QString urlTrackingSpedizione(const QString& modelloUrl, const TBeanSpedizione& spedizione)
{
    const auto& colli = spedizione.cvDbBeanSpedizione.listcollo;
    // A shipment with no parcel, or an empty template, gives an empty link.
    if (colli.empty() || modelloUrl.isEmpty())
        return {};
    QString url = modelloUrl;
    // Every "[ldv]" becomes the first parcel's tracking number, percent-encoded; a template
    // without the marker comes back unchanged.
    return url.replace(QStringLiteral("[ldv]"), QString::fromLatin1(QUrl::toPercentEncoding(colli.front()->cvDbtracking_number)));
}
