/*
 * Storage layer of the development server for orders in SQLite, through the cvstore helpers.
 * whereSpedizioni builds the order condition, always limited to the user's customers, and
 * caricaSpedizioni turns it into composite orders. It gives each order its parcels, services,
 * customer, courier, account and optionally tracking data, using one query per table and one merge
 * pass. The insert and update functions validate state and parcel count and stamp the creator or
 * modifier. assegnaCodici draws waybill numbers from the contatore table and creates the missing
 * parcels. Refused input goes through rifiuto with a text for the client.
 */
#include "devserver/archiviospedizioni.h"

#include "model/statiordine.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <unordered_map>

using namespace cvstore;

namespace archivio {

namespace {

// Small lookup tables, read once per answer.
struct TLookup {
    // Each map is keyed by the row's id, read by carica from the first column.
    std::map<int, std::unique_ptr<TCvDbBeantracking_stato_spedizione>> statiSpedizione;
    std::map<int, std::unique_ptr<TCvDbBeantracking_stato_corriere>> statiCorriere;
    std::map<int, std::unique_ptr<TCvDbBeantracking_stato>> statiTracking;
    std::map<int, std::unique_ptr<TCvDbBeancorriere>> corrieri;
    std::map<int, std::unique_ptr<TCvDbBeanaccount_corriere>> account;
    std::map<int, std::unique_ptr<TCvDbBeancliente>> clienti;

    // Loads every row of the table with no condition, taking the first column as the id. This
    // relies on every bean listing its int32 key first.
    template <class B>
    static void carica(TSqliteDb& db, std::map<int, std::unique_ptr<B>>& into)
    {
        for (auto& r : selectRows<B>(db, TWhere{})) {
            auto refs = columnsOf(*r);
            const int id = *static_cast<int32_t*>(refs[0].value);
            into[id] = std::move(r);
        }
    }

    // All six tables are read in full for each TLookup, so the cost does not depend on how many
    // orders are loaded.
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

// The free condition is accepted only as the client writes it: comparisons of
// the order state with whole numbers joined by AND. It is parsed, never pasted.
void aggiungiCondizioneAggiuntiva(TWhere& w, const QString& testo)
{
    // A blank condition adds nothing to the WHERE.
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return;
    // Far more than the client ever writes; beyond it the text is not even parsed.
    constexpr qsizetype kMaxLunghezza = 1000;
    constexpr qsizetype kMaxTermini = 20;
    // The length check comes before any regex work, so very long text is refused without being
    // split or matched.
    if (t.size() > kMaxLunghezza)
        rifiuto(QStringLiteral("Condizione aggiuntiva troppo lunga (%1 caratteri, massimo %2)")
                    .arg(t.size())
                    .arg(kMaxLunghezza));
    // Each pattern is compiled once per thread.
    thread_local const QRegularExpression separatore(QStringLiteral("\\s+AND\\s+"),
                                                     QRegularExpression::CaseInsensitiveOption);
    // Each term must name exactly s.id_spedizione_stato with one of seven operators and at most 9
    // digits, so the number always fits a 32-bit int. Any other text, such as an OR or another
    // column, fails the match.
    thread_local const QRegularExpression termine(
        QStringLiteral("^\\s*s\\.id_spedizione_stato\\s*(=|<>|!=|<=|>=|<|>)\\s*(-?\\d{1,9})\\s*$"));
    // For example, "s.id_spedizione_stato >= 2 and s.id_spedizione_stato != 5" splits into two
    // terms, because the separator ignores case.
    const QStringList parti = t.split(separatore);
    if (parti.size() > kMaxTermini)
        rifiuto(QStringLiteral("Condizione aggiuntiva con troppi termini (%1, massimo %2)")
                    .arg(parti.size())
                    .arg(kMaxTermini));
    for (const QString& parte : parti) {
        const auto m = termine.match(parte);
        if (!m.hasMatch())
            rifiuto(QStringLiteral("Condizione aggiuntiva non ammessa: ") + t.left(100));
        QString op = m.captured(1);
        if (op == QLatin1String("!="))
            op = QStringLiteral("<>");
        // The operator comes only from the fixed set captured above, and the number is bound as a
        // parameter. "!=" has already been rewritten as "<>".
        w.add("s.id_spedizione_stato " + op.toStdString() + " ?", {int64_t(m.captured(2).toInt())});
    }
}

} // namespace

// Returns the ids sorted with duplicates removed; for example {3, 1, 3} gives {1, 3}.
std::vector<int> idsDi(const std::vector<int32_t>& v)
{
    std::vector<int> out(v.begin(), v.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Increments the counter, then reads it back, so the first value returned is the stored value plus
// one. If the named row is missing, the UPDATE changes nothing and the SELECT throws TSqliteError.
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
    // Orders are sorted by id. The merge in `figli` below depends on this order, shared by the
    // parcel and service queries.
    auto righe = selectRows<TCvDbBeanspedizione>(db, where, "s.id_spedizione");
    // With no matching order, nothing else is read, not even the lookup tables.
    if (righe.empty())
        return out;
    TLookup lookup(db);
    // Child rows are selected through a join on the same `where`, so only children of the matching
    // orders come back, sorted by order and then by their own id.
    auto colli =
        selectRowsFrom<TCvDbBeancollo>(db, "c", "spedizione AS s JOIN collo AS c ON c.id_spedizione = s.id_spedizione",
                                       where, "s.id_spedizione, c.id_collo");
    auto servizi = selectRowsFrom<TCvDbBeanspedizione_servizio_supplemento>(
        db, "v", "spedizione AS s JOIN spedizione_servizio_supplemento AS v ON v.id_spedizione = s.id_spedizione",
        where, "s.id_spedizione, v.id_spedizione_servizio_supplemento");

    if (tracking) {
        // Events are sorted by time rather than by order, so they are matched to parcels through
        // this id map instead of the merge. Each parcel's events end up in chronological order.
        std::unordered_map<int, TCvDbBeancollo*> colloPerId;
        colloPerId.reserve(colli.size());
        for (auto& c : colli) {
            colloPerId[c->cvDbid_collo] = c.get();
            // A parcel with no courier state, id 0 or below, keeps its courier state bean unset.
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
            // An event whose parcel is not in the loaded set is dropped.
            if (auto c = colloPerId.find(ev->cvDbid_collo); c != colloPerId.end())
                c->second->listtracking_avanzamento.push_back(std::move(ev));
        }
    }
    // All reads end here; the rest only assembles the rows already in memory.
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
        // The row is moved into the composite and its now-empty holder is released at once.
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

// Moves exactly five parts: the order row, which carries its parcels, the services, customer,
// courier and account. Nothing else of `src` is touched.
void spostaComposito(TBeanSpedizione& dst, TBeanSpedizione& src)
{
    dst.cvDbBeanSpedizione = std::move(src.cvDbBeanSpedizione);
    dst.listServiziSupplementi = std::move(src.listServiziSupplementi);
    dst.cvDbBeanCliente = std::move(src.cvDbBeanCliente);
    dst.cvDbBeancorriere = std::move(src.cvDbBeancorriere);
    dst.cvDbBeanaccount_corriere = std::move(src.cvDbBeanaccount_corriere);
}

// An explicit customer outside the user's list is refused. Every condition also gets an IN on the
// user's customers, so the other filters can only narrow it.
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

// The parcel count is checked only when the field is assigned; the allowed range is 0 to
// kMaxColli.
void controllaColli(const TCvDbBeanspedizione& s)
{
    if (s.assignedn_colli && (s.cvDbn_colli < 0 || s.cvDbn_colli > TDevActions::kMaxColli))
        rifiuto(
            QStringLiteral("Numero colli non valido: %1 (massimo %2)").arg(s.cvDbn_colli).arg(TDevActions::kMaxColli));
}

// A missing order and an order of another customer give the same "non trovata" message.
std::unique_ptr<TCvDbBeanspedizione> spedizioneDellUtente(TSqliteDb& db, const TDevActions::Utente& u, int id)
{
    auto row = selectById<TCvDbBeanspedizione>(db, id);
    if (!row || !u.haCliente(row->cvDbid_cliente))
        rifiuto(QStringLiteral("Spedizione %1 non trovata").arg(id));
    return row;
}

// Defaults: state Nuovo, courier kCorriereSda, and the customer's courier account when it has one
// above 0. Creation time and user are always set by the server.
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
    // The reference needs the new id, so it is written after the insert: "CV" plus the id padded
    // to nine digits, for example id 42 gives CV000000042.
    if (!s.assignedrif_azienda || s.cvDbrif_azienda.isEmpty()) {
        auto st = db.prepare("UPDATE spedizione SET rif_azienda = ? WHERE id_spedizione = ?");
        st.bindText(1, QStringLiteral("CV%1").arg(id, 9, 10, QLatin1Char('0')));
        st.bindInt(2, id);
        st.step();
    }
    // Each service is linked to the new order id before it is inserted.
    for (auto& servizio : o.listServiziSupplementi) {
        servizio->setCvDbid_spedizione(id);
        insertRow(db, *servizio);
    }
    return id;
}

// Updates an order owned by the user. When `sostituisciServizi` is set, the services are replaced
// as a whole.
std::unique_ptr<TCvDbBeanspedizione> aggiornaSpedizione(TSqliteDb& db, const TDevActions::Utente& u, TBeanSpedizione& o,
                                                        bool sostituisciServizi)
{
    auto& s = o.cvDbBeanSpedizione;
    // The key names the row whether or not it is marked as assigned: the
    // order-detail form sends it as a plain value.
    if (s.cvDbid_spedizione <= 0)
        rifiuto(QStringLiteral("Spedizione senza identificativo"));
    const int id = s.cvDbid_spedizione;
    // Used only for its ownership check; the returned row is discarded.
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
        // Deleting every service and inserting the new list makes the stored services match the
        // request exactly; an empty list removes them all.
        auto del = db.prepare("DELETE FROM spedizione_servizio_supplemento WHERE id_spedizione = ?");
        del.bindInt(1, id);
        del.step();
        for (auto& servizio : o.listServiziSupplementi) {
            servizio->setCvDbid_spedizione(id);
            insertRow(db, *servizio);
        }
    }
    // Reads the row back so the caller gets the stored values, including fields the request did
    // not send.
    return selectById<TCvDbBeanspedizione>(db, id);
}

// Gives an order its waybill and parcels. An existing waybill is kept, otherwise it is
// 600000000000 plus the next "ldv" counter, so counter 7 gives 600000000007. Parcels already
// stored are kept and only the missing ones are added.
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
        rifiuto(
            QStringLiteral("Numero colli non valido: %1 (massimo %2)").arg(s.cvDbn_colli).arg(TDevActions::kMaxColli));
    // At least one parcel is created even when n_colli is 0 or below.
    const int colli = std::max(1, s.cvDbn_colli);
    for (int i = esistenti + 1; i <= colli; ++i) {
        TCvDbBeancollo c;
        c.setCvDbid_spedizione(id);
        // The tracking number is the waybill plus the parcel's index in three digits, for example
        // 600000000007 and 2 give 600000000007002.
        c.setCvDbtracking_number(ldv + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        if (s.cvDbpeso > 0)
            c.setCvDbpeso(s.cvDbpeso / colli);
        insertRow(db, c);
    }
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

// Returns an empty string when the customer has no such parameter.
QString parametroCliente(TSqliteDb& db, int idCliente, const char* sezione, const char* nome)
{
    auto st =
        db.prepare("SELECT valore FROM parametro_cliente WHERE id_cliente = ? AND sezione = ? AND nome_parametro = ?");
    st.bindInt(1, idCliente);
    st.bindText(2, QLatin1String(sezione));
    st.bindText(3, QLatin1String(nome));
    return st.step() ? st.columnText(0) : QString();
}

std::unique_ptr<TCvDbBeananagrafica_mittente> mittenteDefault(TSqliteDb& db, int idCliente)
{
    // An absent or non-numeric parameter gives 0, so no sender id is added and the query takes any
    // sender of the customer.
    const int id = parametroCliente(db, idCliente, "anagrafica", "mittente_default").toInt();
    TWhere w;
    w.add("s.id_cliente = ?", {int64_t(idCliente)});
    if (id > 0)
        w.add("s.id_anagrafica_mittente = ?", {int64_t(id)});
    // The limit is one row with no ordering given, so with no default set the sender returned is
    // whichever row the query yields first.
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

// Builds the user bean from the session user. Customer ids with no stored row are skipped. Each
// customer gets its connectors, each with its connettore row, and its FTP entries of entity type
// 'C'. The roles are those whose id equals the access level, and all functionalities are listed.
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

} // namespace archivio
