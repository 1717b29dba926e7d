#pragma once

#include "devserver/beanstore.h"
#include "devserver/devactions.h"
#include "devserver/rifiutoazione.h"
#include "protocol/beanutente.h"

#include <memory>
#include <vector>

// What the dev server keeps of the shipments and the users: composite orders
// read back whole, new and changed orders within what the client itself
// allows, waybill numbers and parcels, a customer's parameters and default
// sender. A request that breaks a rule is refused (rifiuto).
namespace archivio {

// The only courier of the dev server (table corriere).
constexpr int kCorriereSda = 1;

// A lookup row copied into every order of a list: the column lists are kept
// between calls.
template <class B>
void copiaColonne(const B& src, B& dst)
{
    thread_local std::vector<cvstore::ColumnRef> from;
    thread_local std::vector<cvstore::ColumnRef> to;
    cvstore::columnsInto(const_cast<B&>(src), from);
    cvstore::columnsInto(dst, to);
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
template <class P>
P& parente(std::unique_ptr<P>& p)
{
    if (!p)
        p = std::make_unique<P>();
    return *p;
}

// A list of a request, within what the client ever sends in one call.
template <class L>
void controllaLista(const L& lista, const char* cosa)
{
    if (lista.size() > TDevActions::kMaxElementi)
        rifiuto(QStringLiteral("Troppi elementi in %1: %2 (massimo %3)")
                    .arg(QLatin1String(cosa))
                    .arg(lista.size())
                    .arg(TDevActions::kMaxElementi));
}

// A new row's customer: the one given, which must be one of the user's, or
// the user's only customer when none is given. `riga` names the row in the refusal.
template <class B>
void clienteDellaNuovaRiga(const TDevActions::Utente& u, B& b, const char* riga)
{
    if (!b.assignedid_cliente) {
        if (u.clienti.size() != 1)
            rifiuto(QStringLiteral("Cliente ") + QString::fromUtf8(riga) + QStringLiteral(" non indicato"));
        b.setCvDbid_cliente(u.clienti.front());
    }
    if (!u.haCliente(b.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(b.cvDbid_cliente));
}

// Sorted ids without repeats.
std::vector<int> idsDi(const std::vector<int32_t>& v);
// The next value of a named counter (table contatore).
int64_t prossimoContatore(TSqliteDb& db, const char* nome);
// The composite orders matching `where` (alias s on spedizione), with their
// services, parcels, customer, courier and account; with `tracking` also each
// parcel's courier state and events.
CvBeanList<TBeanSpedizione> caricaSpedizioni(TSqliteDb& db, const cvstore::TWhere& where, bool tracking);
void spostaComposito(TBeanSpedizione& dst, TBeanSpedizione& src);
// The condition of a list of the user's orders by the client's filter.
cvstore::TWhere whereSpedizioni(const TDevActions::Utente& u, TCvDbBeanFiltrospedizione& f);
// The parcels of one order, within what the client's own checks allow.
void controllaColli(const TCvDbBeanspedizione& s);
// The shipment row when it exists and belongs to one of the user's customers.
std::unique_ptr<TCvDbBeanspedizione> spedizioneDellUtente(TSqliteDb& db, const TDevActions::Utente& u, int id);
// Stores a new order with its services; returns its id.
int inserisciSpedizione(TSqliteDb& db, const TDevActions::Utente& u, TBeanSpedizione& o);
// Writes the assigned columns of an existing order; returns the stored row after the change.
std::unique_ptr<TCvDbBeanspedizione> aggiornaSpedizione(TSqliteDb& db, const TDevActions::Utente& u, TBeanSpedizione& o,
                                                        bool sostituisciServizi);
// Gives the order its waybill number and the parcels it lacks.
void assegnaCodici(TSqliteDb& db, TCvDbBeanspedizione& s);
std::vector<int> idColliDi(TSqliteDb& db, int idSpedizione);
QString parametroCliente(TSqliteDb& db, int idCliente, const char* sezione, const char* nome);
// The customer's default sender, or its first address-book sender.
std::unique_ptr<TCvDbBeananagrafica_mittente> mittenteDefault(TSqliteDb& db, int idCliente);
void applicaMittente(TCvDbBeanspedizione& s, const TCvDbBeananagrafica_mittente& m);
// The user as the login answer describes it: customers with their shop
// connectors and FTP feeds, role and functions.
void riempiUtente(TSqliteDb& db, const TDevActions::Utente& u, TBeanUtente& b);

} // namespace archivio
