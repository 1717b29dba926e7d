#include "devserver/devactions.h"

#include "devserver/beanstore.h"
#include "devserver/codificarisposta.h"
#include "devserver/esamejson.h"
#include "devserver/ordinicsv.h"
#include "devserver/passwordhash.h"
#include "foundation/zlibbase64.h"
#include "model/statiordine.h"

#include <QRegularExpression>

#include <optional>
#include <thread>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

using namespace cvstore;

namespace {

// A refusal carried to the action's boundary, where it becomes the status block.
struct TActionError {
    int code;
    QString info;
};

[[noreturn]] void rifiuto(const QString& info, int code = int(TCodiciErrore::BAD_REQUEST))
{
    throw TActionError{code, info};
}

constexpr int kIdConnettorePrestaShop = int(TIdConnettore::PrestaShop);
constexpr int kCorriereSda = 1;

// Courier states of the simulated courier (table tracking_stato_corriere).
enum StatoCorriere : int {
    SC_CONSEGNATA = 1,
    SC_IN_CONSEGNA = 2,
    SC_IN_GIACENZA = 3,
    SC_MANCATA_CONSEGNA = 4,
    SC_IN_TRANSITO = 5,
    SC_PRESA_IN_CARICO = 6,
    SC_DATI_RICEVUTI = 7,
    SC_IN_RIENTRO = 8,
};

// Overall shipment state reached with each courier state.
int statoSpedizionePerCorriere(int statoCorriere)
{
    switch (statoCorriere) {
    case SC_CONSEGNATA: return 4;
    case SC_IN_CONSEGNA: return 7;
    case SC_IN_GIACENZA: return 5;
    case SC_MANCATA_CONSEGNA: return 6;
    case SC_IN_TRANSITO: return 3;
    case SC_PRESA_IN_CARICO: return 2;
    case SC_DATI_RICEVUTI: return 1;
    case SC_IN_RIENTRO: return 8;
    }
    return 0;
}

// A lookup row copied into every order of a list: the column lists are kept
// between calls.
template <class B> void copiaColonne(const B& src, B& dst)
{
    thread_local std::vector<ColumnRef> from;
    thread_local std::vector<ColumnRef> to;
    columnsInto(const_cast<B&>(src), from);
    columnsInto(dst, to);
    for (size_t i = 0; i < from.size(); ++i) {
        switch (from[i].info->kind) {
        case CvColKind::Int: *static_cast<int32_t*>(to[i].value) = *static_cast<int32_t*>(from[i].value); break;
        case CvColKind::Dbl:
        case CvColKind::Dt: *static_cast<double*>(to[i].value) = *static_cast<double*>(from[i].value); break;
        case CvColKind::Str: *static_cast<QString*>(to[i].value) = *static_cast<QString*>(from[i].value); break;
        }
        *to[i].assigned = *from[i].assigned;
    }
}

// A parent row of a bean, created when the bean has none yet.
template <class P> P& parente(std::unique_ptr<P>& p)
{
    if (!p)
        p = std::make_unique<P>();
    return *p;
}

std::vector<int> idsDi(const std::vector<int32_t>& v)
{
    std::vector<int> out(v.begin(), v.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int64_t prossimoContatore(TSqliteDb& db, const char* nome)
{
    auto up = db.prepare("UPDATE contatore SET valore = valore + 1 WHERE nome = ?");
    up.bindText(1, QLatin1String(nome));
    up.step();
    auto st = db.prepare("SELECT valore FROM contatore WHERE nome = ?");
    st.bindText(1, QLatin1String(nome));
    if (!st.step())
        throw TSqliteError(std::string("contatore mancante: ") + nome);
    return st.columnInt(0);
}

// Small lookup tables, read once per answer.
struct TLookup {
    std::map<int, std::unique_ptr<TCvDbBeantracking_stato_spedizione>> statiSpedizione;
    std::map<int, std::unique_ptr<TCvDbBeantracking_stato_corriere>> statiCorriere;
    std::map<int, std::unique_ptr<TCvDbBeantracking_stato>> statiTracking;
    std::map<int, std::unique_ptr<TCvDbBeancorriere>> corrieri;
    std::map<int, std::unique_ptr<TCvDbBeanaccount_corriere>> account;
    std::map<int, std::unique_ptr<TCvDbBeancliente>> clienti;

    template <class B> static void carica(TSqliteDb& db, std::map<int, std::unique_ptr<B>>& into)
    {
        for (auto& r : selectRows<B>(db, TWhere{})) {
            auto refs = columnsOf(*r);
            const int id = *static_cast<int32_t*>(refs[0].value);
            into[id] = std::move(r);
        }
    }

    explicit TLookup(TSqliteDb& db)
    {
        carica(db, statiSpedizione);
        carica(db, statiCorriere);
        carica(db, statiTracking);
        carica(db, corrieri);
        carica(db, account);
        carica(db, clienti);
    }

    // A courier state with its courier and courier-independent state filled in.
    void riempiStatoCorriere(int id, TCvDbBeantracking_stato_corriere& dst) const
    {
        auto it = statiCorriere.find(id);
        if (it == statiCorriere.end())
            return;
        copiaColonne(*it->second, dst);
        if (!dst.tabtracking_stato)
            dst.tabtracking_stato = std::make_unique<TCvDbBeantracking_stato>();
        auto ts = statiTracking.find(it->second->cvDbid_tracking_stato);
        if (ts != statiTracking.end())
            copiaColonne(*ts->second, *dst.tabtracking_stato);
        if (!dst.tabcorriere)
            dst.tabcorriere = std::make_unique<TCvDbBeancorriere>();
        auto c = corrieri.find(it->second->cvDbid_corriere);
        if (c != corrieri.end())
            copiaColonne(*c->second, *dst.tabcorriere);
    }
};

// The composite orders matching `where` (alias s on spedizione), with their
// services, parcels, customer, courier and account; with `tracking` also each
// parcel's courier state and events. One statement per table, however many
// orders: the child rows come joined to the same condition, sorted by order,
// and are matched to their orders in one pass.
CvBeanList<TBeanSpedizione> caricaSpedizioni(TSqliteDb& db, const TWhere& where, bool tracking)
{
    CvBeanList<TBeanSpedizione> out;
    // One snapshot for every statement: a write between them cannot give a
    // parcel whose order is missing.
    TSqliteTransaction lettura(db, false);
    auto righe = selectRows<TCvDbBeanspedizione>(db, where, "s.id_spedizione");
    if (righe.empty())
        return out;
    TLookup lookup(db);
    auto colli = selectRowsFrom<TCvDbBeancollo>(db, "c",
                                                "spedizione AS s JOIN collo AS c ON c.id_spedizione = s.id_spedizione",
                                                where, "s.id_spedizione, c.id_collo");
    auto servizi = selectRowsFrom<TCvDbBeanspedizione_servizio_supplemento>(
        db, "v", "spedizione AS s JOIN spedizione_servizio_supplemento AS v ON v.id_spedizione = s.id_spedizione",
        where, "s.id_spedizione, v.id_spedizione_servizio_supplemento");

    if (tracking) {
        std::unordered_map<int, TCvDbBeancollo*> colloPerId;
        colloPerId.reserve(colli.size());
        for (auto& c : colli) {
            colloPerId[c->cvDbid_collo] = c.get();
            if (c->cvDbid_tracking_stato_corriere > 0)
                lookup.riempiStatoCorriere(c->cvDbid_tracking_stato_corriere, parente(c->tabtracking_stato_corriere));
        }
        auto eventi = selectRowsFrom<TCvDbBeantracking_avanzamento>(
            db, "a",
            "spedizione AS s JOIN collo AS c ON c.id_spedizione = s.id_spedizione "
            "JOIN tracking_avanzamento AS a ON a.id_collo = c.id_collo",
            where, "a.data_ora, a.id_tracking_avanzamento");
        for (auto& ev : eventi) {
            lookup.riempiStatoCorriere(ev->cvDbid_tracking_stato_corriere, parente(ev->tabtracking_stato_corriere));
            if (auto c = lookup.corrieri.find(ev->cvDbid_corriere); c != lookup.corrieri.end())
                copiaColonne(*c->second, parente(ev->tabcorriere));
            if (auto c = colloPerId.find(ev->cvDbid_collo); c != colloPerId.end())
                c->second->listtracking_avanzamento.push_back(std::move(ev));
        }
    }
    lettura.commit();

    // Children of order `id` from a list sorted by order id; rows of orders
    // not listed are skipped.
    auto figli = [](auto& lista, size_t& i, int id, auto& into) {
        while (i < lista.size() && lista[i]->cvDbid_spedizione < id)
            ++i;
        for (; i < lista.size() && lista[i]->cvDbid_spedizione == id; ++i)
            into.push_back(std::move(lista[i]));
    };
    size_t iColli = 0;
    size_t iServizi = 0;
    out.reserve(righe.size());
    for (auto& r : righe) {
        auto o = std::make_unique<TBeanSpedizione>();
        const int id = r->cvDbid_spedizione;
        o->cvDbBeanSpedizione = std::move(*r);
        r.reset();
        auto& s = o->cvDbBeanSpedizione;
        auto st = lookup.statiSpedizione.find(s.cvDbid_tracking_stato_spedizione);
        if (st != lookup.statiSpedizione.end())
            copiaColonne(*st->second, parente(s.tabtracking_stato_spedizione));
        figli(colli, iColli, id, s.listcollo);
        figli(servizi, iServizi, id, o->listServiziSupplementi);
        if (auto c = lookup.clienti.find(s.cvDbid_cliente); c != lookup.clienti.end())
            copiaColonne(*c->second, o->cvDbBeanCliente);
        if (auto c = lookup.corrieri.find(s.cvDbid_corriere); c != lookup.corrieri.end())
            copiaColonne(*c->second, o->cvDbBeancorriere);
        if (auto a = lookup.account.find(s.cvDbid_account_corriere); a != lookup.account.end())
            copiaColonne(*a->second, o->cvDbBeanaccount_corriere);
        out.push_back(std::move(o));
    }
    return out;
}

void spostaComposito(TBeanSpedizione& dst, TBeanSpedizione& src)
{
    dst.cvDbBeanSpedizione = std::move(src.cvDbBeanSpedizione);
    dst.listServiziSupplementi = std::move(src.listServiziSupplementi);
    dst.cvDbBeanCliente = std::move(src.cvDbBeanCliente);
    dst.cvDbBeancorriere = std::move(src.cvDbBeancorriere);
    dst.cvDbBeanaccount_corriere = std::move(src.cvDbBeanaccount_corriere);
}

// The free condition is accepted only as the client writes it: comparisons of
// the order state with whole numbers joined by AND. It is parsed, never pasted.
void aggiungiCondizioneAggiuntiva(TWhere& w, const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return;
    // Far more than the client ever writes; beyond it the text is not even parsed.
    constexpr qsizetype kMaxLunghezza = 1000;
    constexpr qsizetype kMaxTermini = 20;
    if (t.size() > kMaxLunghezza)
        rifiuto(QStringLiteral("Condizione aggiuntiva troppo lunga (%1 caratteri, massimo %2)").arg(t.size()).arg(kMaxLunghezza));
    thread_local const QRegularExpression separatore(QStringLiteral("\\s+AND\\s+"), QRegularExpression::CaseInsensitiveOption);
    thread_local const QRegularExpression termine(
        QStringLiteral("^\\s*s\\.id_spedizione_stato\\s*(=|<>|!=|<=|>=|<|>)\\s*(-?\\d{1,9})\\s*$"));
    const QStringList parti = t.split(separatore);
    if (parti.size() > kMaxTermini)
        rifiuto(QStringLiteral("Condizione aggiuntiva con troppi termini (%1, massimo %2)").arg(parti.size()).arg(kMaxTermini));
    for (const QString& parte : parti) {
        const auto m = termine.match(parte);
        if (!m.hasMatch())
            rifiuto(QStringLiteral("Condizione aggiuntiva non ammessa: ") + t.left(100));
        QString op = m.captured(1);
        if (op == QLatin1String("!="))
            op = QStringLiteral("<>");
        w.add("s.id_spedizione_stato " + op.toStdString() + " ?", {int64_t(m.captured(2).toInt())});
    }
}


// The parcels of one order, within what the client's own checks allow.
void controllaColli(const TCvDbBeanspedizione& s)
{
    if (s.assignedn_colli && (s.cvDbn_colli < 0 || s.cvDbn_colli > TDevActions::kMaxColli))
        rifiuto(QStringLiteral("Numero colli non valido: %1 (massimo %2)").arg(s.cvDbn_colli).arg(TDevActions::kMaxColli));
}

// A list of a request, within what the client ever sends in one call.
template <class L> void controllaLista(const L& lista, const char* cosa)
{
    if (lista.size() > TDevActions::kMaxElementi)
        rifiuto(QStringLiteral("Troppi elementi in %1: %2 (massimo %3)")
                    .arg(QLatin1String(cosa))
                    .arg(lista.size())
                    .arg(TDevActions::kMaxElementi));
}

// The shipment row when it exists and belongs to one of the user's customers.
std::unique_ptr<TCvDbBeanspedizione> spedizioneDellUtente(TSqliteDb& db, const TDevActions::Utente& u, int id)
{
    auto row = selectById<TCvDbBeanspedizione>(db, id);
    if (!row || !u.haCliente(row->cvDbid_cliente))
        rifiuto(QStringLiteral("Spedizione %1 non trovata").arg(id));
    return row;
}

// A new row's customer: the one given, which must be one of the user's, or
// the user's only customer when none is given. `riga` names the row in the refusal.
template <class B> void clienteDellaNuovaRiga(const TDevActions::Utente& u, B& b, const char* riga)
{
    if (!b.assignedid_cliente) {
        if (u.clienti.size() != 1)
            rifiuto(QStringLiteral("Cliente ") + QString::fromUtf8(riga) + QStringLiteral(" non indicato"));
        b.setCvDbid_cliente(u.clienti.front());
    }
    if (!u.haCliente(b.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(b.cvDbid_cliente));
}

int inserisciSpedizione(TSqliteDb& db, const TDevActions::Utente& u, TBeanSpedizione& o)
{
    auto& s = o.cvDbBeanSpedizione;
    clienteDellaNuovaRiga(u, s, "della spedizione");
    if (!s.assignedid_spedizione_stato)
        s.setCvDbid_spedizione_stato(int(TSpedizioneStato::Nuovo));
    if (!statoOrdineValido(s.cvDbid_spedizione_stato))
        rifiuto(QStringLiteral("Stato %1 non valido").arg(s.cvDbid_spedizione_stato));
    controllaColli(s);
    controllaLista(o.listServiziSupplementi, "listServiziSupplementi");
    if (!s.assignedid_corriere)
        s.setCvDbid_corriere(kCorriereSda);
    if (!s.assignedid_account_corriere) {
        auto c = selectById<TCvDbBeancliente>(db, s.cvDbid_cliente);
        if (c && c->cvDbid_account_corriere > 0)
            s.setCvDbid_account_corriere(c->cvDbid_account_corriere);
    }
    s.setCvDbdcre(adesso());
    s.setCvDbucre(u.username);
    const int id = insertRow(db, s);
    if (!s.assignedrif_azienda || s.cvDbrif_azienda.isEmpty()) {
        auto st = db.prepare("UPDATE spedizione SET rif_azienda = ? WHERE id_spedizione = ?");
        st.bindText(1, QStringLiteral("CV%1").arg(id, 9, 10, QLatin1Char('0')));
        st.bindInt(2, id);
        st.step();
    }
    for (auto& servizio : o.listServiziSupplementi) {
        servizio->setCvDbid_spedizione(id);
        insertRow(db, *servizio);
    }
    return id;
}

// Writes the assigned columns of an existing order; returns the stored row after the change.
std::unique_ptr<TCvDbBeanspedizione> aggiornaSpedizione(TSqliteDb& db, const TDevActions::Utente& u,
                                                        TBeanSpedizione& o, bool sostituisciServizi)
{
    auto& s = o.cvDbBeanSpedizione;
    // The key names the row whether or not it is marked as assigned: the
    // order-detail form sends it as a plain value.
    if (s.cvDbid_spedizione <= 0)
        rifiuto(QStringLiteral("Spedizione senza identificativo"));
    const int id = s.cvDbid_spedizione;
    spedizioneDellUtente(db, u, id);
    if (s.assignedid_cliente && !u.haCliente(s.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(s.cvDbid_cliente));
    if (s.assignedid_spedizione_stato && !statoOrdineValido(s.cvDbid_spedizione_stato))
        rifiuto(QStringLiteral("Stato %1 non valido").arg(s.cvDbid_spedizione_stato));
    controllaColli(s);
    s.setCvDbdmod(adesso());
    s.setCvDbumod(u.username);
    updateRow(db, s);
    if (sostituisciServizi) {
        controllaLista(o.listServiziSupplementi, "listServiziSupplementi");
        auto del = db.prepare("DELETE FROM spedizione_servizio_supplemento WHERE id_spedizione = ?");
        del.bindInt(1, id);
        del.step();
        for (auto& servizio : o.listServiziSupplementi) {
            servizio->setCvDbid_spedizione(id);
            insertRow(db, *servizio);
        }
    }
    return selectById<TCvDbBeanspedizione>(db, id);
}

bool connettoreGuasto(TSqliteDb& db, int idCliente)
{
    auto st = db.prepare("SELECT 1 FROM connettore_guasto WHERE id_cliente = ?");
    st.bindInt(1, idCliente);
    return st.step();
}

// The shop is told of every change to one of its orders; a failing connector
// makes the whole call fail, and nothing is kept.
void notificaShop(TSqliteDb& db, const TCvDbBeanspedizione& row)
{
    if (row.cvDbid_connettore == kIdConnettorePrestaShop && connettoreGuasto(db, row.cvDbid_cliente))
        rifiuto(QStringLiteral("Il negozio PrestaShop non ha accettato l'aggiornamento dell'ordine %1")
                    .arg(row.cvDbid_ordine_connettore),
                int(TCodiciErrore::ERRORE_PRESTASHOP));
}

// Gives the order its waybill number and the parcels it lacks.
void assegnaCodici(TSqliteDb& db, TCvDbBeanspedizione& s)
{
    const int id = s.cvDbid_spedizione;
    QString ldv = s.cvDbrif_corriere;
    if (ldv.isEmpty()) {
        ldv = QString::number(600000000000LL + prossimoContatore(db, "ldv"));
        auto up = db.prepare("UPDATE spedizione SET rif_corriere = ? WHERE id_spedizione = ?");
        up.bindText(1, ldv);
        up.bindInt(2, id);
        up.step();
        s.setCvDbrif_corriere(ldv);
    }
    auto cnt = db.prepare("SELECT COUNT(*) FROM collo WHERE id_spedizione = ?");
    cnt.bindInt(1, id);
    cnt.step();
    const int esistenti = int(cnt.columnInt(0));
    // Rows written before the limit existed may hold any count.
    if (s.cvDbn_colli > TDevActions::kMaxColli)
        rifiuto(QStringLiteral("Numero colli non valido: %1 (massimo %2)").arg(s.cvDbn_colli).arg(TDevActions::kMaxColli));
    const int colli = std::max(1, s.cvDbn_colli);
    for (int i = esistenti + 1; i <= colli; ++i) {
        TCvDbBeancollo c;
        c.setCvDbid_spedizione(id);
        c.setCvDbtracking_number(ldv + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        if (s.cvDbpeso > 0)
            c.setCvDbpeso(s.cvDbpeso / colli);
        insertRow(db, c);
    }
}

// Records one courier event on a parcel and carries its state to the parcel and the shipment.
void registraEvento(TSqliteDb& db, int idCollo, int idSpedizione, int statoCorriere, double quando, const QString& hub,
                    const QString& firma, const QString& utente, int origine)
{
    TCvDbBeantracking_avanzamento ev;
    ev.setCvDbid_collo(idCollo);
    ev.setCvDbid_tracking_stato_corriere(statoCorriere);
    ev.setCvDbdata_ora(quando);
    ev.setCvDbhub(hub);
    ev.setCvDbfirma(firma);
    ev.setCvDbdcre(adesso());
    ev.setCvDbucre(utente);
    ev.setCvDbid_corriere(kCorriereSda);
    ev.setCvDbid_tracking_origine_dato(origine);
    insertRow(db, ev);
    auto up = db.prepare("UPDATE collo SET id_tracking_stato_corriere = ?, data_ora_ultimo_evento_collo = ? "
                         "WHERE id_collo = ?");
    up.bindInt(1, statoCorriere);
    up.bindDouble(2, quando);
    up.bindInt(3, idCollo);
    up.step();
    const int statoSpedizione = statoSpedizionePerCorriere(statoCorriere);
    auto sp = db.prepare("UPDATE spedizione SET id_tracking_stato_spedizione = ?, data_ora_ultimo_evento = ?, "
                         "data_consegna = CASE WHEN ? = 4 THEN ? ELSE data_consegna END WHERE id_spedizione = ?");
    sp.bindInt(1, statoSpedizione);
    sp.bindDouble(2, quando);
    sp.bindInt(3, statoSpedizione);
    sp.bindDouble(4, quando);
    sp.bindInt(5, idSpedizione);
    sp.step();
}

std::vector<int> idColliDi(TSqliteDb& db, int idSpedizione)
{
    std::vector<int> ids;
    auto st = db.prepare("SELECT id_collo FROM collo WHERE id_spedizione = ? ORDER BY id_collo");
    st.bindInt(1, idSpedizione);
    while (st.step())
        ids.push_back(int(st.columnInt(0)));
    return ids;
}

QString nomeFile(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString parametroCliente(TSqliteDb& db, int idCliente, const char* sezione, const char* nome)
{
    auto st = db.prepare("SELECT valore FROM parametro_cliente WHERE id_cliente = ? AND sezione = ? AND nome_parametro = ?");
    st.bindInt(1, idCliente);
    st.bindText(2, QLatin1String(sezione));
    st.bindText(3, QLatin1String(nome));
    return st.step() ? st.columnText(0) : QString();
}

// The customer's default sender, or its first address-book sender.
std::unique_ptr<TCvDbBeananagrafica_mittente> mittenteDefault(TSqliteDb& db, int idCliente)
{
    const int id = parametroCliente(db, idCliente, "anagrafica", "mittente_default").toInt();
    TWhere w;
    w.add("s.id_cliente = ?", {int64_t(idCliente)});
    if (id > 0)
        w.add("s.id_anagrafica_mittente = ?", {int64_t(id)});
    auto rows = selectRows<TCvDbBeananagrafica_mittente>(db, w, {}, 1);
    return rows.empty() ? nullptr : std::move(rows.front());
}

void applicaMittente(TCvDbBeanspedizione& s, const TCvDbBeananagrafica_mittente& m)
{
    s.setCvDbmitt_nome(m.cvDbnome);
    s.setCvDbmitt_indirizzo1(m.cvDbindirizzo1);
    s.setCvDbmitt_indirizzo2(m.cvDbindirizzo2);
    s.setCvDbmitt_cap(m.cvDbcap);
    s.setCvDbmitt_citta(m.cvDbcitta);
    s.setCvDbmitt_provincia(m.cvDbprovincia);
    s.setCvDbmitt_nazione(m.cvDbnazione);
    s.setCvDbmitt_persona_riferimento(m.cvDbpersona_riferimento);
    s.setCvDbmitt_email(m.cvDbemail);
    s.setCvDbmitt_telefono(m.cvDbtelefono);
}

void riempiUtente(TSqliteDb& db, const TDevActions::Utente& u, TBeanUtente& b)
{
    b.cvDbBeanutente.setCvDbid_utente(u.idUtente);
    b.cvDbBeanutente.setCvDbusername(u.username);
    b.cvDbBeanutente.setCvDbid_livello_accesso(u.livello);
    for (int idCliente : u.clienti) {
        auto c = selectById<TCvDbBeancliente>(db, idCliente);
        if (!c)
            continue;
        TWhere wc;
        wc.add("s.id_cliente = ?", {int64_t(idCliente)});
        c->listcliente_connettore = selectRows<TCvDbBeancliente_connettore>(db, wc);
        for (auto& cc : c->listcliente_connettore)
            if (auto conn = selectById<TCvDbBeanconnettore>(db, cc->cvDbid_connettore))
                copiaColonne(*conn, parente(cc->tabconnettore));
        TWhere wf;
        wf.add("s.tipo_entita = 'C' AND s.id_entita = ?", {int64_t(idCliente)});
        c->listftp_list = selectRows<TCvDbBeanftp_list>(db, wf);
        b.listClienti.push_back(std::move(c));
    }
    TWhere wr;
    wr.add("s.id_ruolo = ?", {int64_t(u.livello)});
    b.listRuoli = selectRows<TCvDbBeanruolo>(db, wr);
    b.listFunzionalita = selectRows<TCvDbBeanfunzionalita>(db, TWhere{});
}

} // namespace

bool TDevActions::Utente::haCliente(int id) const
{
    return std::find(clienti.begin(), clienti.end(), id) != clienti.end();
}

template <class Fn> void TDevActions::inScrittura(TSqliteDb& db, Fn fn)
{
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    fn();
    tx.commit();
}

TDevActions::TDevActions(TDevDatabase& db) : m_db(db)
{
    m_cacheKey = PasswordHash::nuovoSalt().toLatin1();
    m_saltFittizio = PasswordHash::nuovoSalt();
    m_hashFittizio = PasswordHash::calcola(PasswordHash::nuovoSalt(), m_saltFittizio, PasswordHash::kIterazioni);
}

bool TDevActions::isAction(const std::string& wireName)
{
#define CV_DEV_IS(Name, wire)                                                                                 \
    if (wireName == wire)                                                                                     \
        return true;
    CV_ACTIONS(CV_DEV_IS)
#undef CV_DEV_IS
    return false;
}

std::string TDevActions::esegui(const std::string& wireName, const std::string& body, const std::string& peer)
{
#define CV_DEV_DISPATCH(Name, wire)                                                                           \
    if (wireName == wire)                                                                                     \
        return run<TAction##Name##Request, TAction##Name##Response>(body, peer, &TDevActions::do##Name);
    CV_ACTIONS(CV_DEV_DISPATCH)
#undef CV_DEV_DISPATCH
    return {};
}

std::string TDevActions::rifiuta(const std::string& wireName, const QString& info)
{
#define CV_DEV_REFUSE(Name, wire)                                                                             \
    if (wireName == wire) {                                                                                   \
        TAction##Name##Response r;                                                                            \
        r.beanMeta.setErrore(TCodiciErrore::BAD_REQUEST, info);                                               \
        return r.serializza(TCodifica::Binary_Zlib_Base64).toStdString();                                     \
    }
    CV_ACTIONS(CV_DEV_REFUSE)
#undef CV_DEV_REFUSE
    return {};
}

namespace {

// The credentials, read from the first bytes of a binary request: enough to
// check them before the rest is inflated. Empty when they cannot be read.
std::optional<TBeanAutenticazione> credenzialiIniziali(QByteArrayView testo)
{
    // Three strings of at most 256 characters fit well in 4 KiB.
    constexpr qsizetype kPrefisso = 4096;
    try {
        const QByteArray compressi = base64DecodeLenient(testo.first(std::min<qsizetype>(testo.size(), 8192)));
        CvlStream stream(zlibDecompressPrefix(compressi, kPrefisso));
        TBeanAutenticazione auth;
        auth.deserializza(stream);
        return auth;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What one JSON request may build: the list limit of every action, and
// room for the largest list of whole orders the client sends.
const TLimitiJson& limitiJson()
{
    static const TLimitiJson limiti{TDevActions::kMaxElementi, TDevActions::kMaxOggettiJson, CvlStream::kMaxDepth,
                                    TDevActions::kMaxDecodificata};
    return limiti;
}

} // namespace

template <class Req, class Resp, class Fn>
std::string TDevActions::run(const std::string& body, const std::string& peer, Fn fn)
{
    auto fallisci = [](int code, const QString& info) {
        Resp r;
        r.beanMeta.setErrore(code, info);
        return r.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    };
    if (body.size() > kMaxBody)
        return fallisci(int(TCodiciErrore::BAD_REQUEST),
                        QStringLiteral("Richiesta troppo grande (%1 byte, massimo %2)").arg(body.size()).arg(kMaxBody));
    try {
        auto req = std::make_unique<Req>();
        const QByteArrayView testo(body.data(), qsizetype(body.size()));
        Utente utente;
        bool autenticato = false;
        try {
            if (testo.startsWith("3_")) {
                // Binary requests: the credentials come first in the stream, so
                // they are checked before the body is inflated.
                const auto auth = credenzialiIniziali(testo.sliced(2));
                if (!auth)
                    return fallisci(int(TCodiciErrore::BAD_REQUEST),
                                    QStringLiteral("Errore nella decodifica: credenziali illeggibili"));
                if (!autenticaDa(peer, *auth, utente))
                    return fallisci(int(TCodiciErrore::AUTENTICAZIONE_INVALIDA), QString());
                autenticato = true;
                CvlStream stream = zlibBase64ToStream(testo.sliced(2), kMaxDecodificata);
                // The same bounds as a JSON request, counted before each list is built.
                stream.limitaBean(int32_t(limitiJson().elementiPerLista), qsizetype(limitiJson().oggetti));
                req->deserializeInternalObjects(stream);
            } else {
                // JSON requests: a streaming look picks out the credentials and
                // checks them, then checks that the whole text is sound and
                // within the limits; only then is anything built from it.
                const bool compresso = testo.startsWith("2_");
                const QByteArrayView testoJson = compresso || testo.startsWith("1_") ? testo.sliced(2) : testo;
                auto esame = TEsameJson::esamina(testoJson, compresso, true, limitiJson());
                if (!esame.errore.isEmpty())
                    return fallisci(int(TCodiciErrore::BAD_REQUEST), esame.errore.left(300));
                if (!autenticaDa(peer, esame.credenziali.value_or(TBeanAutenticazione{}), utente))
                    return fallisci(int(TCodiciErrore::AUTENTICAZIONE_INVALIDA), QString());
                autenticato = true;
                if (!esame.completo) {
                    esame = TEsameJson::esamina(testoJson, compresso, false, limitiJson());
                    if (!esame.errore.isEmpty())
                        return fallisci(int(TCodiciErrore::BAD_REQUEST), esame.errore.left(300));
                }
                QString json;
                if (testo.startsWith("2_"))
                    json = QStringLiteral("1_")
                        + QString::fromUtf8(zlibDecompress(base64DecodeLenient(testo.sliced(2)), kMaxDecodificata));
                else
                    json = QString::fromUtf8(testo);
                TCodifica codifica = TCodifica::Sconosciuta;
                const TMxEsito decodifica = req->deserializza(json, codifica);
                if (!decodifica.isOk)
                    return fallisci(int(TCodiciErrore::BAD_REQUEST), decodifica.ResError.left(300));
            }
        } catch (const CvlDecodeError& e) {
            return fallisci(int(TCodiciErrore::BAD_REQUEST),
                            QStringLiteral("Errore nella decodifica: ") + QString::fromUtf8(e.what()).left(300));
        }
        if (!autenticato && !autenticaDa(peer, req->beanAutenticazione, utente))
            return fallisci(int(TCodiciErrore::AUTENTICAZIONE_INVALIDA), QString());
        auto db = m_db.acquire();
        auto resp = std::make_unique<Resp>();
        (this->*fn)(*db, utente, *req, *resp);
        resp->beanMeta.setErrore(TCodiciErrore::NO_ERRORE, QString());
        std::string risposta = codificarisposta::codifica(*resp);
        m_liberazione.libera(std::move(resp));
        m_liberazione.libera(std::move(req));
        return risposta;
    } catch (const TActionError& e) {
        return fallisci(e.code, e.info);
    } catch (const limiticolonne::TTestoTroppoLungo& e) {
        return fallisci(int(TCodiciErrore::BAD_REQUEST), e.messaggio());
    } catch (const TSqliteError& e) {
        // Only the start: the statement may be long, and the caller needs no more.
        return fallisci(int(TCodiciErrore::CONNESSIONE_DATABASE), QString::fromUtf8(e.what()).left(300));
    } catch (const std::exception& e) {
        return fallisci(int(TCodiciErrore::ECCEZIONE), QString::fromUtf8(e.what()).left(300));
    }
}

bool TDevActions::autenticaDa(const std::string& peer, const TBeanAutenticazione& auth, Utente& utente)
{
    // Names past the longest accepted one never match: their count is kept
    // under the accepted length, so that endless variants cannot grow it.
    const std::string nome = auth.username.left(257).toStdString();
    const auto attesa = m_rallentamento.attesa(nome, peer);
    if (attesa.count() > 0)
        std::this_thread::sleep_for(attesa);
    bool ok = false;
    {
        auto db = m_db.acquire();
        ok = autentica(*db, auth, utente);
    }
    m_rallentamento.registra(nome, peer, ok);
    return ok;
}

bool TDevActions::autentica(TSqliteDb& db, const TBeanAutenticazione& auth, Utente& utente)
{
    if (auth.username.isEmpty() || auth.password.isEmpty() || auth.username.size() > 256 || auth.password.size() > 256)
        return false;
    const QString chiave = PasswordHash::sha256Hex(m_cacheKey + auth.username.toUtf8() + '\n' + auth.password.toUtf8());
    int idUtente = 0;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_authCache.find(chiave.toStdString());
        if (it != m_authCache.end())
            idUtente = it->second;
    }
    if (idUtente == 0) {
        auto st = db.prepare("SELECT u.id_utente, c.salt, c.hash, c.iterazioni FROM utente u "
                             "JOIN credenziale c ON c.id_utente = u.id_utente WHERE u.username = ?");
        st.bindText(1, auth.username);
        const bool trovato = st.step();
        // An unknown user costs the same hash as a known one with a wrong password.
        const QString calcolato = PasswordHash::calcola(auth.password, trovato ? st.columnText(1) : m_saltFittizio,
                                                        trovato ? int(st.columnInt(3)) : PasswordHash::kIterazioni);
        if (!PasswordHash::uguali(calcolato, trovato ? st.columnText(2) : m_hashFittizio) || !trovato)
            return false;
        idUtente = int(st.columnInt(0));
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        if (m_authCache.size() > 10000)
            m_authCache.clear();
        m_authCache[chiave.toStdString()] = idUtente;
    }
    auto st = db.prepare("SELECT username, id_livello_accesso FROM utente WHERE id_utente = ?");
    st.bindInt(1, idUtente);
    if (!st.step())
        return false;
    utente.idUtente = idUtente;
    utente.username = st.columnText(0);
    utente.livello = int(st.columnInt(1));
    auto cl = db.prepare("SELECT id_cliente FROM utente_cliente WHERE id_utente = ? ORDER BY id_cliente");
    cl.bindInt(1, idUtente);
    while (cl.step())
        utente.clienti.push_back(int(cl.columnInt(0)));
    return true;
}

void TDevActions::doLogin(TSqliteDb& db, const Utente& u, TActionLoginRequest&, TActionLoginResponse& resp)
{
    riempiUtente(db, u, *resp.beanUtente);
    *resp.listDbBeanlocalita = selectRows<TCvDbBeanlocalita>(db, TWhere{});
    *resp.listDbBeanprovincia = selectRows<TCvDbBeanprovincia>(db, TWhere{}, "s.sigla");
    *resp.listDbBeannazione = selectRows<TCvDbBeannazione>(db, TWhere{}, "s.sigla");
}

void TDevActions::doListParametri(TSqliteDb& db, const Utente& u, TActionListParametriRequest&,
                                  TActionListParametriResponse& resp)
{
    *resp.listDbBeanparametro = selectRows<TCvDbBeanparametro>(db, TWhere{});
    TWhere w;
    w.addIn("s.id_cliente", u.clienti);
    *resp.listDbBeanParametroCliente = selectRows<TCvDbBeanparametro_cliente>(db, w);
}

void TDevActions::doUpdateParametri(TSqliteDb& db, const Utente& u, TActionUpdateParametriRequest& req,
                                    TActionUpdateParametriResponse&)
{
    // Global parameters hold for every customer: only the global administrator
    // changes them, not the administrator of some customers.
    if (u.livello != int(TLivelloAccesso::SuperAdmin))
        rifiuto(QStringLiteral("Utente non abilitato alla modifica dei parametri"));
    controllaLista(*req.listDbBeanParametro, "listDbBeanParametro");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& p : *req.listDbBeanParametro) {
        if (p->assignedid_parametro && p->cvDbid_parametro > 0) {
            if (updateRow(db, *p) == 0 && !selectById<TCvDbBeanparametro>(db, p->cvDbid_parametro))
                rifiuto(QStringLiteral("Parametro %1 non trovato").arg(p->cvDbid_parametro));
            continue;
        }
        if (!p->assignedsezione || !p->assignednome_parametro)
            rifiuto(QStringLiteral("Parametro senza sezione o nome"));
        auto st = db.prepare("SELECT id_parametro FROM parametro WHERE sezione = ? AND nome_parametro = ?");
        st.bindText(1, p->cvDbsezione);
        st.bindText(2, p->cvDbnome_parametro);
        if (st.step()) {
            p->setCvDbid_parametro(int(st.columnInt(0)));
            updateRow(db, *p);
        } else {
            insertRow(db, *p);
        }
    }
    tx.commit();
}

void TDevActions::doUpdateUtente(TSqliteDb& db, const Utente& u, TActionUpdateUtenteRequest& req,
                                 TActionUpdateUtenteResponse& resp)
{
    const auto& row = req.beanUtente->cvDbBeanutente;
    if (!row.assignedpassword || row.cvDbpassword.isEmpty())
        rifiuto(QStringLiteral("Nuova password mancante"));
    {
        auto lock = m_db.lockWrites();
        TSqliteTransaction tx(db);
        // The client sends the new password as typed; what is stored derives from
        // its digest, which is what later logins present.
        const QString salt = PasswordHash::nuovoSalt();
        auto st = db.prepare("UPDATE credenziale SET salt = ?, hash = ?, iterazioni = ? WHERE id_utente = ?");
        st.bindText(1, salt);
        st.bindText(2, PasswordHash::calcola(md5Hex(row.cvDbpassword), salt, PasswordHash::kIterazioni));
        st.bindInt(3, PasswordHash::kIterazioni);
        st.bindInt(4, u.idUtente);
        st.step();
        tx.commit();
    }
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_authCache.clear();
    }
    riempiUtente(db, u, *resp.beanUtente);
}

void TDevActions::doListServiziSupplemento(TSqliteDb& db, const Utente&, TActionListServiziSupplementoRequest&,
                                           TActionListServiziSupplementoResponse& resp)
{
    *resp.listDbBeanservizio_supplemento =
        selectRows<TCvDbBeanservizio_supplemento>(db, TWhere{}, "s.ordine, s.id_servizio_supplemento");
}

namespace {

TWhere whereSpedizioni(const TDevActions::Utente& u, TCvDbBeanFiltrospedizione& f)
{
    if (f.assignedid_cliente && !u.haCliente(f.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(f.cvDbid_cliente));
    TWhere w;
    w.addIn("s.id_cliente", u.clienti);
    addFilter(w, f);
    if (f.assignedCondizioneAggiuntiva)
        aggiungiCondizioneAggiuntiva(w, f.condizioneAggiuntiva);
    return w;
}

} // namespace

void TDevActions::doListSpedizioni(TSqliteDb& db, const Utente& u, TActionListSpedizioniRequest& req,
                                   TActionListSpedizioniResponse& resp)
{
    *resp.listBeanSpedizione = caricaSpedizioni(db, whereSpedizioni(u, *req.cvDbBeanFiltrospedizione), false);
}

void TDevActions::doListSpedizioniTracking(TSqliteDb& db, const Utente& u, TActionListSpedizioniTrackingRequest& req,
                                           TActionListSpedizioniTrackingResponse& resp)
{
    *resp.listBeanSpedizione = caricaSpedizioni(db, whereSpedizioni(u, *req.cvDbBeanFiltrospedizione), true);
}

void TDevActions::doDownloadSpedizioni(TSqliteDb& db, const Utente& u, TActionDownloadSpedizioniRequest& req,
                                       TActionDownloadSpedizioniResponse&)
{
    const auto& f = *req.cvDbBeanFiltrospedizione;
    if (f.assignedid_connettore && f.cvDbid_connettore != kIdConnettorePrestaShop)
        rifiuto(QStringLiteral("Connettore %1 non gestito").arg(f.cvDbid_connettore));
    std::vector<int> clienti = u.clienti;
    if (f.assignedid_cliente) {
        if (!u.haCliente(f.cvDbid_cliente))
            rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(f.cvDbid_cliente));
        clienti = {f.cvDbid_cliente};
    }
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    int negozi = 0;
    for (int idCliente : clienti) {
        auto st = db.prepare("SELECT COUNT(*) FROM cliente_connettore WHERE id_cliente = ? AND id_connettore = ? "
                             "AND abilitato = 'S'");
        st.bindInt(1, idCliente);
        st.bindInt(2, kIdConnettorePrestaShop);
        st.step();
        if (st.columnInt(0) == 0)
            continue;
        ++negozi;
        if (connettoreGuasto(db, idCliente))
            rifiuto(QStringLiteral("Il negozio PrestaShop del cliente %1 non risponde").arg(idCliente),
                    int(TCodiciErrore::ERRORE_PRESTASHOP));
        // A few new shop orders per download, addressed to the customer's own recipients.
        TWhere wd;
        wd.add("s.id_cliente = ?", {int64_t(idCliente)});
        auto destinatari = selectRows<TCvDbBeananagrafica_destinatario>(db, wd);
        auto mittente = mittenteDefault(db, idCliente);
        for (int k = 0; k < 3; ++k) {
            const int64_t numero = prossimoContatore(db, "ordine_shop");
            TBeanSpedizione o;
            auto& s = o.cvDbBeanSpedizione;
            s.setCvDbid_cliente(idCliente);
            s.setCvDbid_connettore(kIdConnettorePrestaShop);
            s.setCvDbid_ordine_connettore(int(numero));
            s.setCvDbrif_ordine_cliente(QStringLiteral("PS%1").arg(numero));
            s.setCvDbrif_cliente(QStringLiteral("WEB-%1").arg(numero));
            s.setCvDbdata_ordine(adesso());
            s.setCvDbn_colli(1 + int(numero % 2));
            s.setCvDbpeso(1.5 + double(numero % 5));
            s.setCvDbcontrassegno(numero % 3 == 0 ? int(TTipoContrassegno::CON) : 0);
            s.setCvDbimporto_contrassegno(numero % 3 == 0 ? 49.9 : 0.0);
            if (mittente)
                applicaMittente(s, *mittente);
            if (!destinatari.empty()) {
                const auto& d = *destinatari[size_t(numero) % destinatari.size()];
                s.setCvDbdest_nome(d.cvDbnome);
                s.setCvDbdest_indirizzo1(d.cvDbindirizzo1);
                s.setCvDbdest_cap(d.cvDbcap);
                s.setCvDbdest_citta(d.cvDbcitta);
                s.setCvDbdest_provincia(d.cvDbprovincia);
                s.setCvDbdest_nazione(d.cvDbnazione);
                s.setCvDbdest_email(d.cvDbemail);
                s.setCvDbdest_telefono(d.cvDbtelefono);
            }
            Utente shop = u;
            shop.username = QStringLiteral("prestashop");
            inserisciSpedizione(db, shop, o);
        }
    }
    if (f.assignedid_cliente && negozi == 0)
        rifiuto(QStringLiteral("Il cliente non ha un connettore PrestaShop attivo"));
    tx.commit();
}

void TDevActions::doInsertSpedizione(TSqliteDb& db, const Utente& u, TActionInsertSpedizioneRequest& req,
                                     TActionInsertSpedizioneResponse& resp)
{
    inScrittura(db, [&] { resp.idBeanSpedizione = inserisciSpedizione(db, u, *req.beanSpedizione); });
}

void TDevActions::doInsertSpedizioni(TSqliteDb& db, const Utente& u, TActionInsertSpedizioniRequest& req,
                                     TActionInsertSpedizioniResponse&)
{
    controllaLista(*req.listBeanSpedizione, "listBeanSpedizione");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& o : *req.listBeanSpedizione)
        inserisciSpedizione(db, u, *o);
    tx.commit();
}

void TDevActions::doUpdateSpedizione(TSqliteDb& db, const Utente& u, TActionUpdateSpedizioneRequest& req,
                                     TActionUpdateSpedizioneResponse& resp)
{
    int id = 0;
    {
        auto lock = m_db.lockWrites();
        TSqliteTransaction tx(db);
        auto row = aggiornaSpedizione(db, u, *req.beanSpedizione, true);
        notificaShop(db, *row);
        id = row->cvDbid_spedizione;
        tx.commit();
    }
    TWhere w;
    w.add("s.id_spedizione = ?", {int64_t(id)});
    auto list = caricaSpedizioni(db, w, false);
    if (!list.empty())
        spostaComposito(*resp.beanSpedizione, *list.front());
}

void TDevActions::doUpdateSpedizioni(TSqliteDb& db, const Utente& u, TActionUpdateSpedizioniRequest& req,
                                     TActionUpdateSpedizioniResponse&)
{
    controllaLista(*req.listBeanSpedizione, "listBeanSpedizione");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& o : *req.listBeanSpedizione) {
        auto row = aggiornaSpedizione(db, u, *o, false);
        notificaShop(db, *row);
    }
    tx.commit();
}

void TDevActions::doAssegnaCodiciCollo(TSqliteDb& db, const Utente& u, TActionAssegnaCodiciColloRequest& req,
                                       TActionAssegnaCodiciColloResponse& resp)
{
    controllaLista(*req.listIdSpedizione, "listIdSpedizione");
    const std::vector<int> ids = idsDi(*req.listIdSpedizione);
    {
        auto lock = m_db.lockWrites();
        TSqliteTransaction tx(db);
        for (int id : ids) {
            auto row = spedizioneDellUtente(db, u, id);
            assegnaCodici(db, *row);
        }
        tx.commit();
    }
    if (ids.empty())
        return;
    TWhere w;
    w.addIn("s.id_spedizione", ids);
    *resp.listBeanSpedizione = caricaSpedizioni(db, w, false);
}

void TDevActions::doInviaSpedizioni(TSqliteDb& db, const Utente& u, TActionInviaSpedizioniRequest& req,
                                    TActionInviaSpedizioniResponse&)
{
    controllaLista(*req.listIdSpedizione, "listIdSpedizione");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (int id : idsDi(*req.listIdSpedizione)) {
        auto row = spedizioneDellUtente(db, u, id);
        if (row->cvDbid_spedizione_stato == int(TSpedizioneStato::Completato))
            rifiuto(QStringLiteral("Spedizione %1 già inviata").arg(id));
        if (row->cvDbid_spedizione_stato == int(TSpedizioneStato::Annullato))
            rifiuto(QStringLiteral("Spedizione %1 annullata").arg(id));
        assegnaCodici(db, *row);
        const double ora = adesso();
        auto up = db.prepare("UPDATE spedizione SET id_spedizione_stato = ?, dmod = ?, umod = ? WHERE id_spedizione = ?");
        up.bindInt(1, int(statoDopoMossa(MossaOrdine::Invia)));
        up.bindDouble(2, ora);
        up.bindText(3, u.username);
        up.bindInt(4, id);
        up.step();
        for (int idCollo : idColliDi(db, id))
            registraEvento(db, idCollo, id, SC_DATI_RICEVUTI, ora, row->cvDbmitt_citta, QString(), u.username, 1);
    }
    tx.commit();
}

void TDevActions::doReadOrdini(TSqliteDb& db, const Utente& u, TActionReadOrdiniRequest& req,
                               TActionReadOrdiniResponse& resp)
{
    TWhere wc;
    wc.add("s.cod_cliente = ?", {req.codiceCliente});
    auto clienti = selectRows<TCvDbBeancliente>(db, wc);
    if (clienti.empty() || !u.haCliente(clienti.front()->cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente '%1' non autorizzato").arg(req.codiceCliente.left(64)));
    const auto& cliente = *clienti.front();
    const QString file = nomeFile(req.nomeFileOrdini);
    auto erroreLettura = [&](const QString& motivo) {
        resp.descErroreLettura = QStringLiteral("Impossibile leggere il file %1: %2").arg(file, motivo);
    };

    QStringList colonne;
    if (req.tracciatoOrdini == TTracciatoOrdini::Personalizzato) {
        const QString configurate =
            parametroCliente(db, cliente.cvDbid_cliente, "ordini", "tracciato_personalizzato_colonne");
        if (configurate.trimmed().isEmpty())
            return erroreLettura(
                QStringLiteral("il tracciato personalizzato non è configurato per il cliente %1").arg(cliente.cvDbcod_cliente));
        for (const QString& c : configurate.split(QLatin1Char(';')))
            colonne.append(c.trimmed().toLower());
        for (const QString& c : colonne)
            if (!TOrdiniCsv::colonneStandard().contains(c))
                return erroreLettura(QStringLiteral("il tracciato personalizzato del cliente %1 nomina la colonna "
                                                    "sconosciuta '%2'")
                                         .arg(cliente.cvDbcod_cliente, c));
    } else if (req.tracciatoOrdini != TTracciatoOrdini::Standard) {
        return erroreLettura(QStringLiteral("tracciato %1 non gestito").arg(int(req.tracciatoOrdini)));
    }

    const QByteArray bytes = base64DecodeLenient(req.bytesFileOrdiniInBase64.toLatin1());
    if (bytes.isEmpty())
        return erroreLettura(QStringLiteral("il file è vuoto"));

    QHash<QString, int> servizi;
    for (auto& s : selectRows<TCvDbBeanservizio_supplemento>(db, TWhere{}))
        servizi.insert(s->cvDbcod_servizio_supplemento.toUpper(), s->cvDbid_servizio_supplemento);
    auto esito = TOrdiniCsv::leggi(bytes, colonne, servizi);
    if (!esito.errore.isEmpty())
        return erroreLettura(esito.errore);

    auto mittente = mittenteDefault(db, cliente.cvDbid_cliente);
    for (auto& o : esito.ordini) {
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_cliente(cliente.cvDbid_cliente);
        s.setCvDbid_corriere(kCorriereSda);
        if (cliente.cvDbid_account_corriere > 0)
            s.setCvDbid_account_corriere(cliente.cvDbid_account_corriere);
        s.setCvDbid_spedizione_stato(int(TSpedizioneStato::Nuovo));
        s.setCvDbid_connettore(int(TIdConnettore::File_Manuale));
        if (!s.assignedn_colli)
            s.setCvDbn_colli(1);
        if (!s.assigneddata_ordine || s.cvDbdata_ordine == 0)
            s.setCvDbdata_ordine(adesso());
        if ((!s.assignedmitt_nome || s.cvDbmitt_nome.isEmpty()) && mittente)
            applicaMittente(s, *mittente);
        if (s.cvDbdest_nazione.isEmpty())
            s.setCvDbdest_nazione(QStringLiteral("IT"));
        copiaColonne(cliente, o->cvDbBeanCliente);
        resp.listBeanSpedizione->push_back(std::move(o));
    }
}

void TDevActions::doInsertTrackingAvanzamento(TSqliteDb& db, const Utente& u,
                                              TActionInsertTrackingAvanzamentoRequest& req,
                                              TActionInsertTrackingAvanzamentoResponse&)
{
    controllaLista(*req.listBeantracking_avanzamento, "listBeantracking_avanzamento");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& ev : *req.listBeantracking_avanzamento) {
        auto collo = selectById<TCvDbBeancollo>(db, ev->cvDbid_collo);
        // Another customer's parcel answers as a missing one: nothing about its order.
        auto spedizione = collo ? selectById<TCvDbBeanspedizione>(db, collo->cvDbid_spedizione) : nullptr;
        if (!ev->assignedid_collo || !collo || !spedizione || !u.haCliente(spedizione->cvDbid_cliente))
            rifiuto(QStringLiteral("Collo %1 non trovato").arg(ev->cvDbid_collo));
        if (!ev->assignedid_tracking_stato_corriere
            || !selectById<TCvDbBeantracking_stato_corriere>(db, ev->cvDbid_tracking_stato_corriere))
            rifiuto(QStringLiteral("Stato tracking %1 non valido").arg(ev->cvDbid_tracking_stato_corriere));
        const double quando = ev->assigneddata_ora && ev->cvDbdata_ora > 0 ? ev->cvDbdata_ora : adesso();
        registraEvento(db, collo->cvDbid_collo, collo->cvDbid_spedizione, ev->cvDbid_tracking_stato_corriere, quando,
                       ev->cvDbhub, ev->cvDbfirma, u.username,
                       ev->assignedid_tracking_origine_dato ? ev->cvDbid_tracking_origine_dato : 5);
    }
    tx.commit();
}

namespace {

template <class B, class F> CvBeanList<B> listaAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, F& f)
{
    if (f.assignedid_cliente && !u.haCliente(f.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(f.cvDbid_cliente));
    if (f.assignedCondizioneAggiuntiva && !f.condizioneAggiuntiva.trimmed().isEmpty())
        rifiuto(QStringLiteral("Condizione aggiuntiva non ammessa sulla rubrica"));
    TWhere w;
    w.addIn("s.id_cliente", u.clienti);
    addFilter(w, f);
    return selectRows<B>(db, w, std::string("s.nome COLLATE NOCASE, s.") + idColumn<B>());
}

template <class B> void inserisciAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, B& b)
{
    clienteDellaNuovaRiga(u, b, "della voce di rubrica");
    insertRow(db, b);
}

template <class B> void aggiornaAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, B& b)
{
    // The key names the entry whether or not it is marked as assigned: the
    // address form sends it as a plain value, as the order-detail form does.
    auto refs = columnsOf(b);
    const int id = *static_cast<int32_t*>(refs[0].value);
    auto esistente = id > 0 ? selectById<B>(db, id) : nullptr;
    if (!esistente || !u.haCliente(esistente->cvDbid_cliente))
        rifiuto(QStringLiteral("Voce di rubrica %1 non trovata").arg(id));
    if (b.assignedid_cliente && !u.haCliente(b.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(b.cvDbid_cliente));
    updateRow(db, b);
}

template <class B> void cancellaAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, const std::vector<int32_t>& ids)
{
    controllaLista(ids, "lista degli identificativi");
    for (int id : idsDi(ids)) {
        auto esistente = selectById<B>(db, id);
        if (!esistente || !u.haCliente(esistente->cvDbid_cliente))
            rifiuto(QStringLiteral("Voce di rubrica %1 non trovata").arg(id));
        auto del = db.prepare(std::string("DELETE FROM ") + B::tableName + " WHERE " + idColumn<B>() + " = ?");
        del.bindInt(1, id);
        del.step();
    }
}

} // namespace

void TDevActions::doListAnagraficaMittenti(TSqliteDb& db, const Utente& u, TActionListAnagraficaMittentiRequest& req,
                                           TActionListAnagraficaMittentiResponse& resp)
{
    *resp.listCvDbBeanAnagrafica_mittente =
        listaAnagrafica<TCvDbBeananagrafica_mittente>(db, u, *req.cvDbBeanFiltroanagrafica_mittente);
}

void TDevActions::doInsertAnagraficaMittente(TSqliteDb& db, const Utente& u, TActionInsertAnagraficaMittenteRequest& req,
                                             TActionInsertAnagraficaMittenteResponse&)
{
    inScrittura(db, [&] { inserisciAnagrafica(db, u, *req.cvDbBeanAnagrafica_mittente); });
}

void TDevActions::doUpdateAnagraficaMittente(TSqliteDb& db, const Utente& u, TActionUpdateAnagraficaMittenteRequest& req,
                                             TActionUpdateAnagraficaMittenteResponse&)
{
    inScrittura(db, [&] { aggiornaAnagrafica(db, u, *req.cvDbBeananagrafica_mittente); });
}

void TDevActions::doDeleteAnagraficaMittenti(TSqliteDb& db, const Utente& u, TActionDeleteAnagraficaMittentiRequest& req,
                                             TActionDeleteAnagraficaMittentiResponse&)
{
    inScrittura(db, [&] {
        cancellaAnagrafica<TCvDbBeananagrafica_mittente>(db, u, *req.listIdAnagraficaMittente);
    });
}

void TDevActions::doListAnagraficaDestinatari(TSqliteDb& db, const Utente& u,
                                              TActionListAnagraficaDestinatariRequest& req,
                                              TActionListAnagraficaDestinatariResponse& resp)
{
    *resp.listCvDbBeanAnagrafica_destinatario =
        listaAnagrafica<TCvDbBeananagrafica_destinatario>(db, u, *req.cvDbBeanFiltroanagrafica_destinatario);
}

void TDevActions::doInsertAnagraficaDestinatario(TSqliteDb& db, const Utente& u,
                                                 TActionInsertAnagraficaDestinatarioRequest& req,
                                                 TActionInsertAnagraficaDestinatarioResponse&)
{
    inScrittura(db, [&] { inserisciAnagrafica(db, u, *req.cvDbBeanAnagrafica_destinatario); });
}

void TDevActions::doUpdateAnagraficaDestinatario(TSqliteDb& db, const Utente& u,
                                                 TActionUpdateAnagraficaDestinatarioRequest& req,
                                                 TActionUpdateAnagraficaDestinatarioResponse&)
{
    inScrittura(db, [&] { aggiornaAnagrafica(db, u, *req.cvDbBeananagrafica_destinatario); });
}

void TDevActions::doDeleteAnagraficaDestinatari(TSqliteDb& db, const Utente& u,
                                                TActionDeleteAnagraficaDestinatariRequest& req,
                                                TActionDeleteAnagraficaDestinatariResponse&)
{
    inScrittura(db, [&] {
        cancellaAnagrafica<TCvDbBeananagrafica_destinatario>(db, u, *req.listIdAnagraficaDestinatario);
    });
}

int TDevActions::trackingStep()
{
    auto db = m_db.acquire();
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(*db);
    TWhere w;
    w.add("s.id_spedizione_stato = ? AND s.id_tracking_stato_spedizione IN (1, 2, 3, 5, 6, 7)",
          {int64_t(TSpedizioneStato::Completato)});
    auto righe = selectRows<TCvDbBeanspedizione>(*db, w);
    const double ora = adesso();
    const double minuto = 1.0 / 1440.0;
    const QString corriere = QStringLiteral("corriere");
    for (auto& s : righe) {
        const int id = s->cvDbid_spedizione;
        const QString firma = s->cvDbdest_persona_riferimento.isEmpty() ? s->cvDbdest_nome : s->cvDbdest_persona_riferimento;
        for (int idCollo : idColliDi(*db, id)) {
            switch (s->cvDbid_tracking_stato_spedizione) {
            case 2:
                registraEvento(*db, idCollo, id, SC_IN_TRANSITO, ora, QStringLiteral("Hub ") + s->cvDbmitt_provincia,
                               QString(), corriere, 1);
                break;
            case 6:
                // A failed delivery goes to storage at the branch.
                registraEvento(*db, idCollo, id, SC_IN_GIACENZA, ora, QStringLiteral("Filiale ") + s->cvDbdest_citta,
                               QString(), corriere, 1);
                break;
            case 7:
                registraEvento(*db, idCollo, id, SC_CONSEGNATA, ora, s->cvDbdest_citta, firma, corriere, 1);
                break;
            case 1:
                registraEvento(*db, idCollo, id, SC_PRESA_IN_CARICO, ora - minuto, QStringLiteral("Filiale ") + s->cvDbmitt_citta,
                               QString(), corriere, 1);
                registraEvento(*db, idCollo, id, SC_IN_TRANSITO, ora, QStringLiteral("Hub ") + s->cvDbmitt_provincia,
                               QString(), corriere, 1);
                break;
            case 3:
                // Every tenth order ends up in storage first, so that each colour shows.
                if (id % 10 == 7) {
                    registraEvento(*db, idCollo, id, SC_IN_GIACENZA, ora, QStringLiteral("Filiale ") + s->cvDbdest_citta,
                                   QString(), corriere, 1);
                    break;
                }
                [[fallthrough]];
            case 5:
                registraEvento(*db, idCollo, id, SC_IN_CONSEGNA, ora - minuto, QStringLiteral("Filiale ") + s->cvDbdest_citta,
                               QString(), corriere, 1);
                registraEvento(*db, idCollo, id, SC_CONSEGNATA, ora, s->cvDbdest_citta, firma, corriere, 1);
                break;
            }
        }
    }
    tx.commit();
    return int(righe.size());
}

bool TDevActions::setConnettoreGuasto(const QString& codCliente, bool guasto)
{
    auto db = m_db.acquire();
    auto lock = m_db.lockWrites();
    auto st = db->prepare("SELECT id_cliente FROM cliente WHERE cod_cliente = ?");
    st.bindText(1, codCliente);
    if (!st.step())
        return false;
    const int id = int(st.columnInt(0));
    auto up = db->prepare(guasto ? "INSERT OR IGNORE INTO connettore_guasto (id_cliente) VALUES (?)"
                                 : "DELETE FROM connettore_guasto WHERE id_cliente = ?");
    up.bindInt(1, id);
    up.step();
    return true;
}
