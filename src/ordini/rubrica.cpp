/*
 * Lists, deletes and saves the customer's sender and recipient address-book entries through server
 * actions, and shows them in a Qt grid with a check column. Gemello ties each TipoRubrica to its
 * bean, filter and action client types, so carica, elimina and salva are written once as
 * templates; the public functions pick the instance from the runtime tipo. CV_RUBRICA_CAMPI lists
 * the eleven fields once, and both daBean and salva expand it. RubricaModel holds the loaded
 * entries and the checked ids apart, so checks follow ids across reloads, and each selection
 * change emits selezioneCambiata.
 */
#include "ordini/rubrica.h"

#include "foundation/cvllogger.h"
#include "protocol/actionclients.h"

#include <algorithm>

namespace {

// The twins' beans and actions.
template <TipoRubrica T> struct Gemello;
// Sender twin: its types, how to read and write the id column that differs between the twins, and
// how to reach the entries of a list response.
template <> struct Gemello<TipoRubrica::Mittenti> {
    using Bean = TCvDbBeananagrafica_mittente;
    using Filtro = TCvDbBeanFiltroanagrafica_mittente;
    using List = TActionListAnagraficaMittentiClient;
    using ListResponse = TActionListAnagraficaMittentiResponse;
    using Insert = TActionInsertAnagraficaMittenteClient;
    using InsertResponse = TActionInsertAnagraficaMittenteResponse;
    using Update = TActionUpdateAnagraficaMittenteClient;
    using UpdateResponse = TActionUpdateAnagraficaMittenteResponse;
    using Delete = TActionDeleteAnagraficaMittentiClient;
    using DeleteResponse = TActionDeleteAnagraficaMittentiResponse;
    static int32_t id(const Bean& b) { return b.cvDbid_anagrafica_mittente; }
    static void setId(Bean& b, int32_t id) { b.cvDbid_anagrafica_mittente = id; }
    // Dereferences the response's list; carica calls it only after the call succeeded and the
    // server reported codErrore 0.
    static auto& lista(ListResponse& r) { return *r.listCvDbBeanAnagrafica_mittente; }
};
// Recipient twin, with the same members as the sender one, so each template compiles unchanged for
// both.
template <> struct Gemello<TipoRubrica::Destinatari> {
    using Bean = TCvDbBeananagrafica_destinatario;
    using Filtro = TCvDbBeanFiltroanagrafica_destinatario;
    using List = TActionListAnagraficaDestinatariClient;
    using ListResponse = TActionListAnagraficaDestinatariResponse;
    using Insert = TActionInsertAnagraficaDestinatarioClient;
    using InsertResponse = TActionInsertAnagraficaDestinatarioResponse;
    using Update = TActionUpdateAnagraficaDestinatarioClient;
    using UpdateResponse = TActionUpdateAnagraficaDestinatarioResponse;
    using Delete = TActionDeleteAnagraficaDestinatariClient;
    using DeleteResponse = TActionDeleteAnagraficaDestinatariResponse;
    static int32_t id(const Bean& b) { return b.cvDbid_anagrafica_destinatario; }
    static void setId(Bean& b, int32_t id) { b.cvDbid_anagrafica_destinatario = id; }
    static auto& lista(ListResponse& r) { return *r.listCvDbBeanAnagrafica_destinatario; }
};

// Each entry is (LatoIndirizzo field, bean column suffix, trim on save). Eight fields are trimmed
// on save, email included; contact person, telephone and note are sent as typed. A field added
// here reaches loading and saving, but not AlmenoUnCampoValorizzato or the grid columns, which
// list the fields by hand.
#define CV_RUBRICA_CAMPI(X)                                                                                   \
    X(nome, nome, true) X(indirizzo1, indirizzo1, true) X(indirizzo2, indirizzo2, true) X(cap, cap, true)     \
    X(citta, citta, true) X(provincia, provincia, true) X(nazione, nazione, true)                             \
    X(personaRiferimento, persona_riferimento, false) X(email, email, true) X(telefono, telefono, false)      \
    X(note, note, false)

// Token pasting builds each copy, e.g. X(personaRiferimento, persona_riferimento, false) becomes
// v.campi.personaRiferimento = b.cvDbpersona_riferimento. The id comes in as a parameter because
// its column name differs between the twins.
template <class Bean> VoceRubrica daBean(int32_t id, const Bean& b)
{
    VoceRubrica v;
    v.id = id;
#define CV_DA(campo, col, trim) v.campi.campo = b.cvDb##col;
    CV_RUBRICA_CAMPI(CV_DA)
#undef CV_DA
    return v;
}

// Asks the list action for the customer's entries whose name matches the LIKE pattern. The log
// lines read e.g. "TAddressBookMittentiForm.LoadAnagraficaMittenti - begin".
template <TipoRubrica T> TMxEsito carica(const QString& filtroCerca, int32_t idCliente, std::vector<VoceRubrica>& voci)
{
    using G = Gemello<T>;
    const QString classe = QLatin1String(testiRubrica(T).nomeClasse);
    Log(classe + QStringLiteral(".LoadAnagrafica") + QLatin1String(testiRubrica(T).suffissoPlurale)
        + QStringLiteral(" - begin"));
    // Cleared first, so a failed call or a refusal leaves no stale entries.
    voci.clear();
    typename G::Filtro filtro;
    filtro.setCvDbnome__like(filtroCerca);
    filtro.setCvDbid_cliente(idCliente);
    typename G::ListResponse response;
    TMxEsito esito = typename G::List().eseguiChiamata(filtro, response);
    // The call reached the server but it refused: the refusal becomes a failed esito carrying the
    // server's message.
    if (esito.isOk && response.beanMeta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = response.beanMeta.messaggioErrore();
    }
    if (esito.isOk)
        for (const auto& b : G::lista(response))
            voci.push_back(daBean(G::id(*b), *b));
    Log(classe + QStringLiteral(".LoadAnagrafica") + QLatin1String(testiRubrica(T).suffissoPlurale)
        + QStringLiteral(" - end"));
    return esito;
}

// chiamataRiuscita is taken from the transport result before the codErrore check. So true with a
// failed esito means the server answered and refused.
template <TipoRubrica T> TMxEsito elimina(const std::vector<int32_t>& ids, bool& chiamataRiuscita)
{
    using G = Gemello<T>;
    std::vector<int32_t> lista = ids;
    typename G::DeleteResponse response;
    TMxEsito esito = typename G::Delete().eseguiChiamata(lista, response);
    chiamataRiuscita = esito.isOk;
    if (esito.isOk && response.beanMeta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = response.beanMeta.messaggioErrore();
    }
    return esito;
}

// Builds one bean from the boxes and inserts or updates it. An idCliente of zero or below fails at
// once with a message, before anything is sent.
template <TipoRubrica T>
TMxEsito salva(const VoceRubrica& aperta, const LatoIndirizzo& caselle, bool esistente, int32_t idCliente,
               VoceRubrica& inviata)
{
    using G = Gemello<T>;
    TMxEsito esito;
    if (idCliente <= 0) {
        esito.ResError = QStringLiteral("Cliente non definito");
        return esito;
    }
    // The id always comes from the opened entry; for an insert, aperta.id is sent as it is.
    typename G::Bean b;
    G::setId(b, aperta.id);
    b.setCvDbid_cliente(idCliente);
// For a modification, a box is compared untrimmed with the opened value. Typing " Roma " over
// "Roma" counts as a change and sends the trimmed "Roma"; an unchanged field is never set on the
// bean.
#define CV_A(campo, col, trim)                                                                                \
    if (!esistente || caselle.campo != aperta.campi.campo)                                                    \
        b.setCvDb##col(trim ? caselle.campo.trimmed() : caselle.campo);
    CV_RUBRICA_CAMPI(CV_A)
#undef CV_A
    if (!AlmenoUnCampoValorizzato(caselle)) {
        esito.ResError = QStringLiteral("Inserire almeno un campo");
        return esito;
    }
    // esistente alone picks update or insert; both paths turn a server refusal into a failed esito
    // the same way.
    if (esistente) {
        typename G::UpdateResponse response;
        esito = typename G::Update().eseguiChiamata(b, response);
        if (esito.isOk && response.beanMeta.codErrore != 0) {
            esito.isOk = false;
            esito.ResError = response.beanMeta.messaggioErrore();
        }
    } else {
        typename G::InsertResponse response;
        esito = typename G::Insert().eseguiChiamata(b, response);
        if (esito.isOk && response.beanMeta.codErrore != 0) {
            esito.isOk = false;
            esito.ResError = response.beanMeta.messaggioErrore();
        }
    }
    // inviata is read back from the bean that was sent, not from the server's response. Its id is
    // the one sent, and for a modification only the changed fields are filled.
    if (esito.isOk)
        inviata = daBean(G::id(b), b);
    return esito;
}

} // namespace

// Both text sets are function-local statics built on first use; any tipo other than Mittenti gets
// the recipient texts.
const TestiRubrica& testiRubrica(TipoRubrica tipo)
{
    static const TestiRubrica mittenti{"Address book mittenti", "TAddressBookMittentiForm", "MostraAddressBookMittenti",
                                       "Eliminare i mittenti selezionati?", "TAnagraficaMittenteForm", "Mittente",
                                       "Nuovo mittente", "Modifica mittente", "Mittente", "Mittenti"};
    static const TestiRubrica destinatari{"Address book destinatari", "TAddressBookDestinatariForm",
                                          "MostraAddressBookDestinatari", "Eliminare i destinatari selezionati?",
                                          "TAnagraficaDestinatarioForm", "Destinatario", "Nuovo destinatario",
                                          "Modifica destinatario", "Destinatario", "Destinatari"};
    return tipo == TipoRubrica::Mittenti ? mittenti : destinatari;
}

// Runtime dispatch to the template instance; the same shape is repeated for delete and save below.
TMxEsito LoadAnagrafiche(TipoRubrica tipo, const QString& filtroCerca, int32_t idCliente, std::vector<VoceRubrica>& voci)
{
    return tipo == TipoRubrica::Mittenti ? carica<TipoRubrica::Mittenti>(filtroCerca, idCliente, voci)
                                         : carica<TipoRubrica::Destinatari>(filtroCerca, idCliente, voci);
}

TMxEsito EliminaAnagrafiche(TipoRubrica tipo, const std::vector<int32_t>& ids, bool& chiamataRiuscita)
{
    return tipo == TipoRubrica::Mittenti ? elimina<TipoRubrica::Mittenti>(ids, chiamataRiuscita)
                                         : elimina<TipoRubrica::Destinatari>(ids, chiamataRiuscita);
}

TMxEsito SalvaAnagrafica(TipoRubrica tipo, const VoceRubrica& aperta, const LatoIndirizzo& caselle, bool esistente,
                         int32_t idCliente, VoceRubrica& inviata)
{
    return tipo == TipoRubrica::Mittenti
        ? salva<TipoRubrica::Mittenti>(aperta, caselle, esistente, idCliente, inviata)
        : salva<TipoRubrica::Destinatari>(aperta, caselle, esistente, idCliente, inviata);
}

// Only blanks counts as empty: nome "   " with every other box empty gives false. The list is
// written out by hand and must be kept in step with LatoIndirizzo.
bool AlmenoUnCampoValorizzato(const LatoIndirizzo& c)
{
    for (const QString* s : {&c.nome, &c.indirizzo1, &c.indirizzo2, &c.cap, &c.citta, &c.provincia, &c.nazione,
                             &c.personaRiferimento, &c.email, &c.telefono, &c.note})
        if (!s->trimmed().isEmpty())
            return true;
    return false;
}

RubricaModel::RubricaModel(QObject* parent) : QAbstractTableModel(parent) {}

// A flat table: a valid parent has no children, and the root has one row per loaded entry.
int RubricaModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_voci.size());
}

int RubricaModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumeroColonne;
}

// The array follows the Colonna enum, with an empty heading for the check column. A column outside
// 0..NumeroColonne-1 gets a null QString.
QString RubricaModel::intestazione(int colonna)
{
    static const char* const testi[] = {"",      "Ragione sociale", "Indirizzo 1", "Indirizzo 2",
                                        "CAP",   "Città",           "Provincia",   "Nazione",
                                        "Persona di riferimento",   "Email",       "Telefono", "Note"};
    return colonna >= 0 && colonna < NumeroColonne ? QString::fromUtf8(testi[colonna]) : QString();
}

// Maps a grid column to its field; ColSelezione and unknown columns give an empty string.
QString RubricaModel::testo(const VoceRubrica& v, int colonna)
{
    const LatoIndirizzo& c = v.campi;
    switch (colonna) {
    case ColNome: return c.nome;
    case ColIndirizzo1: return c.indirizzo1;
    case ColIndirizzo2: return c.indirizzo2;
    case ColCap: return c.cap;
    case ColCitta: return c.citta;
    case ColProvincia: return c.provincia;
    case ColNazione: return c.nazione;
    case ColPersona: return c.personaRiferimento;
    case ColEmail: return c.email;
    case ColTelefono: return c.telefono;
    case ColNote: return c.note;
    default: return {};
    }
}

// The check column answers only CheckStateRole, read from the checked ids. The field columns
// answer only DisplayRole. A row past the entries gives an invalid QVariant.
QVariant RubricaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_voci.size())
        return {};
    if (index.column() == ColSelezione)
        return role == Qt::CheckStateRole ? QVariant(isSelezionata(index.row()) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == Qt::DisplayRole)
        return testo(m_voci[size_t(index.row())], index.column());
    return {};
}

QVariant RubricaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return intestazione(section);
    return {};
}

// The swap is bracketed by a model reset. Checked ids no longer listed are dropped: checked {5, 9}
// with new ids {9, 12} keeps {9}. The signal fires even when no check was dropped.
void RubricaModel::setVoci(std::vector<VoceRubrica> voci)
{
    beginResetModel();
    m_voci = std::move(voci);
    std::erase_if(m_selezionati, [&](int32_t id) {
        return std::none_of(m_voci.begin(), m_voci.end(), [&](const VoceRubrica& v) { return v.id == id; });
    });
    endResetModel();
    emit selezioneCambiata();
}

// Rows come in checking order, not row order. An id listed in several rows yields each of those
// rows. The cost is checked × entries.
std::vector<int> RubricaModel::righeSelezionate() const
{
    std::vector<int> righe;
    for (int32_t id : m_selezionati)
        for (size_t i = 0; i < m_voci.size(); ++i)
            if (m_voci[i].id == id)
                righe.push_back(int(i));
    return righe;
}

bool RubricaModel::isSelezionata(int riga) const
{
    if (riga < 0 || size_t(riga) >= m_voci.size())
        return false;
    return std::find(m_selezionati.begin(), m_selezionati.end(), m_voci[size_t(riga)].id) != m_selezionati.end();
}

// Only this row's check cell changes, so dataChanged covers that one cell.
void RubricaModel::toggleSelezione(int riga)
{
    if (riga < 0 || size_t(riga) >= m_voci.size())
        return;
    const int32_t id = m_voci[size_t(riga)].id;
    const auto it = std::find(m_selezionati.begin(), m_selezionati.end(), id);
    if (it == m_selezionati.end())
        m_selezionati.push_back(id);
    else
        m_selezionati.erase(it);
    emit dataChanged(index(riga, ColSelezione), index(riga, ColSelezione));
    emit selezioneCambiata();
}

// Checked {7} and a click on id 7 leaves none checked; checked {7, 3} and a click on 7 leaves {7}.
// The whole check column is repainted, since any row may have lost its check. The early return
// also keeps rowCount() - 1 at zero or above.
void RubricaModel::selezionaSolo(int riga)
{
    if (riga < 0 || size_t(riga) >= m_voci.size())
        return;
    const int32_t id = m_voci[size_t(riga)].id;
    const bool unicaGia = m_selezionati.size() == 1 && m_selezionati.front() == id;
    m_selezionati.clear();
    if (!unicaGia)
        m_selezionati.push_back(id);
    emit dataChanged(index(0, ColSelezione), index(rowCount() - 1, ColSelezione));
    emit selezioneCambiata();
}

// With no rows, index(0..-1) would be invalid, so the repaint is skipped, but the signal still
// fires.
void RubricaModel::clearSelezione()
{
    m_selezionati.clear();
    if (!m_voci.empty())
        emit dataChanged(index(0, ColSelezione), index(rowCount() - 1, ColSelezione));
    emit selezioneCambiata();
}
