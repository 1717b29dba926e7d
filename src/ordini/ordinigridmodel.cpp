/*
 * Presents a tab's orders, held as non-owning pointers, as a flat Qt table. SetOrdini copies the
 * tab's list, keeps the orders that pass the search text as the shown rows, drops ticks whose ids
 * are gone, and re-sorts by id. Sorting only reorders the shown pointers, so the ticks, kept as
 * order ids in m_selezionati, follow their orders through every reset. Header and cell clicks
 * change the ticks or the sort, and each change ends in ridisegna or a reset followed by
 * selezioneCambiata. setData writes parcels, weight or volume through the order's setters and
 * raises the pending-edits flag.
 */
#include "ordini/ordinigridmodel.h"

#include "foundation/formato.h"
#include "model/ordinamentogriglia.h"
#include "model/testogriglia.h"
#include "ordini/moduloordine.h"
#include "ordini/verificaspedizione.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

OrdiniGridModel::OrdiniGridModel(Tab tab, QObject* parent) : QAbstractTableModel(parent), m_tab(tab) {}

bool OrdiniGridModel::IsMatch(const QString& textString, const QString& pattern)
{
    return TestoGriglia::IsMatch(textString, pattern);
}

bool OrdiniGridModel::IsOrdineVisualizzato(const TBeanSpedizione& ordine) const
{
    // An empty search shows every order; otherwise an order shows when its order reference,
    // shipment reference or recipient name matches.
    if (m_testoRicerca.isEmpty())
        return true;
    const auto& s = ordine.cvDbBeanSpedizione;
    return IsMatch(s.cvDbrif_ordine_cliente, m_testoRicerca) || IsMatch(s.cvDbrif_cliente, m_testoRicerca)
        || IsMatch(s.cvDbdest_nome, m_testoRicerca);
}

void OrdiniGridModel::SetOrdini(const std::vector<TBeanSpedizione*>& ordini)
{
    beginResetModel();
    // In the history tab every new list starts with no ticks; the other tabs keep the ticks whose
    // orders are still in the list.
    if (m_tab == Tab::Storico)
        m_selezionati.clear();
    m_ordiniTab = ordini;
    m_visualizzati.clear();
    m_visualizzati.reserve(ordini.size());
    // Built from every order of the tab, not only the shown ones, so a tick on an order hidden by
    // the search survives.
    std::unordered_set<int32_t> presenti;
    presenti.reserve(ordini.size());
    for (TBeanSpedizione* o : ordini) {
        presenti.insert(o->cvDbBeanSpedizione.cvDbid_spedizione);
        if (IsOrdineVisualizzato(*o))
            m_visualizzati.push_back(o);
    }
    // An order that left the tab (printed, sent, cancelled, another
    // customer's) is no longer ticked; one hidden by the search stays ticked.
    std::erase_if(m_selezionati, [&](int32_t id) { return !presenti.count(id); });
    endResetModel();
    // The header sort is forgotten: the new rows are sorted by id with the flag false, and the
    // stored column becomes nullopt.
    OrdinaGridOrdini(std::nullopt, false);
}

std::vector<int> OrdiniGridModel::GetIndiciOrdinati(std::optional<int> column, bool ordinamentoCrescente) const
{
    std::vector<int> indici(m_visualizzati.size());
    std::iota(indici.begin(), indici.end(), 0);
    // The indices 0..n-1 are the current rows, so returning them unchanged keeps the shown order;
    // a column past the last one does the same.
    if (column && (*column <= ColOrigine || *column >= ColumnCount))
        return indici; // the check-box column is never sorted; the origin compares equal
    // Comparators return a sign (-1, 0 or 1), as segno and the confronta helpers give.
    auto ordina = [&](auto confronta) { indici = indiciOrdinati(m_visualizzati, ordinamentoCrescente, confronta); };
    // Texts sort by keys built once per row (ChiaviTesto), in confrontaTesto's order.
    auto ordinaTesto = [&](auto testo) {
        indici = indiciOrdinatiPerTesto(m_visualizzati.size(), ordinamentoCrescente,
                                        [&](size_t i) -> decltype(auto) { return testo(*m_visualizzati[i]); });
    };
#define CV_TESTO(col) ordinaTesto([](const TBeanSpedizione& o) -> const QString& { return o.cvDbBeanSpedizione.cvDb##col; })
#define CV_NUMERO(col) ordina([](const TBeanSpedizione& a, const TBeanSpedizione& b) { \
        return confrontaNumero(a.cvDbBeanSpedizione.cvDb##col, b.cvDbBeanSpedizione.cvDb##col); })
    // No column (nullopt) maps to -1, the sort by order id that SetOrdini uses.
    switch (column.value_or(-1)) {
    case -1:
        ordina([](const TBeanSpedizione& a, const TBeanSpedizione& b) {
            return segno(a.cvDbBeanSpedizione.cvDbid_spedizione, b.cvDbBeanSpedizione.cvDbid_spedizione);
        });
        break;
    // The order date is a day count with the time as its fraction, compared through
    // confrontaDataOra.
    case ColDataOrdine:
        ordina([](const TBeanSpedizione& a, const TBeanSpedizione& b) {
            return confrontaDataOra(a.cvDbBeanSpedizione.cvDbdata_ordine, b.cvDbBeanSpedizione.cvDbdata_ordine);
        });
        break;
    case ColRifOrdine: CV_TESTO(rif_ordine_cliente); break;
    case ColRifSpedizione: CV_TESTO(rif_cliente); break;
    case ColDestinatario: CV_TESTO(dest_nome); break;
    case ColCap: CV_TESTO(dest_cap); break;
    case ColCitta: CV_TESTO(dest_citta); break;
    case ColProvincia: CV_TESTO(dest_provincia); break;
    case ColNazione: CV_TESTO(dest_nazione); break;
    case ColColli:
        ordina([](const TBeanSpedizione& a, const TBeanSpedizione& b) {
            return segno(a.cvDbBeanSpedizione.cvDbn_colli, b.cvDbBeanSpedizione.cvDbn_colli);
        });
        break;
    case ColPeso: CV_NUMERO(peso); break;
    case ColVolume: CV_NUMERO(volume); break;
    case ColCorriere:
        ordinaTesto([](const TBeanSpedizione& o) -> const QString& { return o.cvDbBeancorriere.cvDbdesc_corriere; });
        break;
    case ColContrassegno:
        // Sorts by the description the cell shows, so the order follows that text, not the stored
        // code.
        ordinaTesto([](const TBeanSpedizione& o) { return descrizioneTipoContrassegno(o.cvDbBeanSpedizione.cvDbcontrassegno); });
        break;
    case ColImportoContrassegno: CV_NUMERO(importo_contrassegno); break;
    }
#undef CV_TESTO
#undef CV_NUMERO
    return indici;
}

void OrdiniGridModel::OrdinaGridOrdini(std::optional<int> column, bool ordinamentoCrescente)
{
    // Stored before reordering so that headerClick can tell a click on the same column and flip
    // the direction.
    m_colonnaOrdinata = column;
    m_crescente = ordinamentoCrescente;
    // The new pointer list takes the shown rows in the order of the sorted indices.
    std::vector<TBeanSpedizione*> visualizzati = inOrdine(m_visualizzati, GetIndiciOrdinati(column, ordinamentoCrescente));
    // The ticks are order ids: a new row order leaves them as they are.
    beginResetModel();
    m_visualizzati = std::move(visualizzati);
    endResetModel();
    // The ticked orders may now sit on other rows, so listeners re-read the selection.
    emit selezioneCambiata();
}

std::vector<int> OrdiniGridModel::listIndiciOrdiniSelezionati() const
{
    std::vector<int> righe;
    if (m_selezionati.empty())
        return righe;
    // Maps each shown order's id to its row; with a repeated id, emplace keeps the first row.
    std::unordered_map<int32_t, int> riga;
    riga.reserve(m_visualizzati.size());
    for (size_t i = 0; i < m_visualizzati.size(); ++i)
        riga.emplace(m_visualizzati[i]->cvDbBeanSpedizione.cvDbid_spedizione, int(i));
    // Walks the ticks, not the rows, so the result keeps the tick order and skips ticks on hidden
    // orders: ticks [7, 3] with id 3 on row 0 and id 7 on row 2 give [2, 0].
    for (int32_t id : m_selezionati)
        if (const auto it = riga.find(id); it != riga.end())
            righe.push_back(it->second);
    return righe;
}

std::vector<TBeanSpedizione*> OrdiniGridModel::ordiniSelezionati() const
{
    std::vector<TBeanSpedizione*> ordini;
    for (int r : listIndiciOrdiniSelezionati())
        ordini.push_back(m_visualizzati[size_t(r)]);
    return ordini;
}

bool OrdiniGridModel::isRigaSelezionata(int row) const
{
    // Out-of-range rows read as unticked instead of indexing past the list.
    if (row < 0 || size_t(row) >= m_visualizzati.size())
        return false;
    // Linear search over the ticks; their number is at most the number of distinct ids ticked.
    return std::find(m_selezionati.begin(), m_selezionati.end(), idRiga(row)) != m_selezionati.end();
}

void OrdiniGridModel::clearSelezione()
{
    m_selezionati.clear();
    ridisegna();
}

void OrdiniGridModel::invertiSelezione(int row)
{
    if (row < 0 || size_t(row) >= m_visualizzati.size())
        return;
    const int32_t id = idRiga(row);
    const auto it = std::find(m_selezionati.begin(), m_selezionati.end(), id);
    if (it == m_selezionati.end())
        m_selezionati.push_back(id);
    else
        m_selezionati.erase(it);
    ridisegna();
}

void OrdiniGridModel::selezionaTutti()
{
    // Rows already ticked are skipped, so no id is added twice; new ticks are appended in row
    // order.
    for (int r = 0; r < int(m_visualizzati.size()); ++r)
        if (!isRigaSelezionata(r))
            m_selezionati.push_back(idRiga(r));
    ridisegna();
}

void OrdiniGridModel::setOrdiniModificati(bool modificati)
{
    // Emits only on an actual change of the flag.
    if (m_ordiniModificati == modificati)
        return;
    m_ordiniModificati = modificati;
    emit ordiniModificati();
}

void OrdiniGridModel::headerClick(int column)
{
    if (column == ColSelezione) {
        // While any shown order is unticked, the box ticks all shown orders; once all are ticked
        // it unticks only the shown ones, leaving ticks hidden by the search. On an empty grid 0 <
        // 0 is false, so nothing is erased.
        if (listIndiciOrdiniSelezionati().size() < m_visualizzati.size()) {
            selezionaTutti();
        } else {
            std::unordered_set<int32_t> mostrati;
            for (const TBeanSpedizione* o : m_visualizzati)
                mostrati.insert(o->cvDbBeanSpedizione.cvDbid_spedizione);
            std::erase_if(m_selezionati, [&](int32_t id) { return mostrati.count(id) > 0; });
            ridisegna();
        }
        return;
    }
    // A new column starts ascending; the same column flips: clicking Peso twice gives ascending,
    // then descending.
    const bool crescente = m_colonnaOrdinata != column || !m_crescente;
    OrdinaGridOrdini(column, crescente);
}

void OrdiniGridModel::cellClick(int column, int row)
{
    if (row < 0 || size_t(row) >= m_visualizzati.size())
        return;
    // In the print tab a click on an editable cell is for editing and leaves the ticks alone.
    if (m_tab == Tab::Stampa && isColonnaModificabile(column))
        return;
    if (column == ColSelezione) {
        invertiSelezione(row);
        return;
    }
    const std::vector<int> righe = listIndiciOrdiniSelezionati();
    // A plain click makes its row the only tick; clicking the row that is already the only shown
    // tick clears every tick, hidden ones too.
    if (righe.size() == 1 && righe.front() == row)
        m_selezionati.clear();
    else
        m_selezionati = {idRiga(row)};
    ridisegna();
}

bool OrdiniGridModel::apreOrdine(int column) const
{
    return column != ColSelezione && !isColonnaModificabile(column);
}

bool OrdiniGridModel::isColonnaModificabile(int column) const
{
    // Only the new-orders and print tabs edit, and only parcels, weight and volume.
    return (m_tab == Tab::NuoviOrdini || m_tab == Tab::Stampa)
        && (column == ColColli || column == ColPeso || column == ColVolume);
}

void OrdiniGridModel::ridisegna()
{
    // The whole grid is repainted because a click can change the tick of any row; an empty grid
    // would give an invalid last index.
    if (!m_visualizzati.empty())
        emit dataChanged(index(0, 0), index(int(m_visualizzati.size()) - 1, ColumnCount - 1));
    emit selezioneCambiata();
}

QString OrdiniGridModel::formattaNumero(double value)
{
    return CvlFormato::numero(value);
}

QString OrdiniGridModel::formattaDataOra(double dayCount)
{
    return TestoGriglia::formattaDataOra(dayCount);
}

std::optional<double> OrdiniGridModel::leggiNumero(const QString& text)
{
    double value = 0;
    if (!CvlFormato::leggiNumero(text, value))
        return std::nullopt;
    return value;
}

QString OrdiniGridModel::testoCella(int column, int row) const
{
    // The row is not bounds-checked here; data checks it before calling.
    TBeanSpedizione& o = *m_visualizzati[size_t(row)];
    auto& s = o.cvDbBeanSpedizione;
    // Displaying an order corrects a missing parcel count; the flag makes a
    // later update send the correction.
    if (s.cvDbn_colli < 1)
        s.setCvDbn_colli(1);
    switch (column) {
    case ColDataOrdine: return formattaDataOra(s.cvDbdata_ordine);
    case ColRifOrdine: return s.cvDbrif_ordine_cliente;
    case ColRifSpedizione: return s.cvDbrif_cliente;
    case ColDestinatario: return s.cvDbdest_nome;
    case ColCap: return s.cvDbdest_cap;
    case ColCitta: return s.cvDbdest_citta;
    case ColProvincia: return s.cvDbdest_provincia;
    case ColNazione: return s.cvDbdest_nazione;
    case ColColli: return QString::number(s.cvDbn_colli);
    case ColPeso: return formattaNumero(s.cvDbpeso);
    case ColVolume: return formattaNumero(s.cvDbvolume);
    case ColCorriere: return o.cvDbBeancorriere.cvDbdesc_corriere;
    case ColContrassegno: return descrizioneTipoContrassegno(s.cvDbcontrassegno);
    case ColImportoContrassegno: return formattaNumero(s.cvDbimporto_contrassegno);
    // The check-box and origin columns, and any column out of range, have no text.
    default: return {};
    }
}

int OrdiniGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_visualizzati.size());
}

int OrdiniGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrdiniGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_visualizzati.size())
        return {};
    const int column = index.column();
    if (column == ColSelezione) {
        // The check-box column answers only the check state, so it shows no text.
        if (role != Qt::CheckStateRole)
            return {};
        return isRigaSelezionata(index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    if (column == ColOrigine) {
        if (role != OrigineRole)
            return {};
        // 1 when the order's connector id is the shop connector of TIdConnettore, 0 for any other.
        return m_visualizzati[size_t(index.row())]->cvDbBeanSpedizione.cvDbid_connettore
                == int(TIdConnettore::PrestaShop)
            ? 1
            : 0;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return testoCella(column, index.row());
    // Right-aligns the numeric columns: parcels, weight, volume and cash-on-delivery amount;
    // carrier and cash-on-delivery type are texts.
    if (role == Qt::TextAlignmentRole && column >= ColColli && column != ColCorriere && column != ColContrassegno)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool OrdiniGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Rejects other roles and every column that flags does not mark editable.
    if (!index.isValid() || role != Qt::EditRole || !isColonnaModificabile(index.column()))
        return false;
    auto& s = m_visualizzati[size_t(index.row())]->cvDbBeanSpedizione;
    const QString text = value.toString();
    if (index.column() == ColColli) {
        bool ok = false;
        // Spaces around the number are allowed; "3,5" fails. Zero or a negative count is accepted
        // here, and the next display of the cell sets it to 1.
        const int colli = text.trimmed().toInt(&ok);
        if (!ok) {
            emit erroreConversione(QStringLiteral("'%1' non è un numero intero valido").arg(text));
            return false;
        }
        s.setCvDbn_colli(colli);
    } else {
        // The same reading as the order forms' boxes: "," or "." for the decimals.
        const auto& campi = campiDecimaliOrdine();
        double numero = 0;
        QString errore;
        // Weight and volume each use their own field definition, so range and decimals match the
        // order forms; the error text comes from leggiDecimale.
        if (!CvlFormato::leggiDecimale(text, index.column() == ColPeso ? campi.peso : campi.volume, numero, errore)) {
            emit erroreConversione(errore);
            return false;
        }
        if (index.column() == ColPeso)
            s.setCvDbpeso(numero);
        else
            s.setCvDbvolume(numero);
    }
    // Set directly and signalled on every edit, even when the flag was already true, unlike
    // setOrdiniModificati.
    m_ordiniModificati = true;
    emit dataChanged(index, index);
    emit ordiniModificati();
    return true;
}

QString OrdiniGridModel::intestazione(int column)
{
    // Indexed by Column; the two empty titles are the check-box and origin columns.
    static const char* const titoli[ColumnCount] = {
        "", "", "Data Ordine", "Rif. Ordine", "Rif. Spedizione", "Destinatario", "CAP Dest", "Città Dest",
        "Provincia Dest", "Nazione Dest", "N. Colli", "Peso", "Volume", "Corriere", "Contrassegno", "Importo Contr.",
    };
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(titoli[column]) : QString();
}

QVariant OrdiniGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have text; row headers are empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return intestazione(section);
}

Qt::ItemFlags OrdiniGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editable exactly where setData accepts an edit, so the view opens an editor only there.
    if (isColonnaModificabile(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}
