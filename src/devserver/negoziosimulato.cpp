/*
 * Simulates a PrestaShop shop over the SQLite store. The connettore_guasto table marks the
 * customers whose connector fails; impostaGuasto fills or empties it by customer code.
 * notificaShop and scaricaOrdini read that table and refuse through rifiuto with
 * ERRORE_PRESTASHOP. Otherwise scaricaOrdini inserts generated shop orders.
 */
#include "devserver/negoziosimulato.h"

#include "devserver/archiviospedizioni.h"
#include "devserver/rifiutoazione.h"

using namespace archivio;
using namespace cvstore;

namespace negoziosimulato {

bool connettoreGuasto(TSqliteDb& db, int idCliente)
{
    // A row for the customer means its connector fails; the result of step is taken as whether
    // such a row exists.
    auto st = db.prepare("SELECT 1 FROM connettore_guasto WHERE id_cliente = ?");
    st.bindInt(1, idCliente);
    return st.step();
}

void notificaShop(TSqliteDb& db, const TCvDbBeanspedizione& row)
{
    // Only orders that came through the PrestaShop connector are checked; for any other order
    // nothing happens.
    if (row.cvDbid_connettore == kIdConnettorePrestaShop && connettoreGuasto(db, row.cvDbid_cliente))
        rifiuto(QStringLiteral("Il negozio PrestaShop non ha accettato l'aggiornamento dell'ordine %1")
                    .arg(row.cvDbid_ordine_connettore),
                int(TCodiciErrore::ERRORE_PRESTASHOP));
}

int scaricaOrdini(TSqliteDb& db, const TDevActions::Utente& u, const std::vector<int>& clienti)
{
    int negozi = 0;
    for (int idCliente : clienti) {
        auto st = db.prepare("SELECT COUNT(*) FROM cliente_connettore WHERE id_cliente = ? AND id_connettore = ? "
                             "AND abilitato = 'S'");
        st.bindInt(1, idCliente);
        st.bindInt(2, kIdConnettorePrestaShop);
        st.step();
        // Customers without an enabled PrestaShop connector are skipped and not counted.
        if (st.columnInt(0) == 0)
            continue;
        ++negozi;
        // Checked after the customer is counted but before any order is made for it.
        if (connettoreGuasto(db, idCliente))
            rifiuto(QStringLiteral("Il negozio PrestaShop del cliente %1 non risponde").arg(idCliente),
                    int(TCodiciErrore::ERRORE_PRESTASHOP));
        // A few new shop orders per download, addressed to the customer's own recipients.
        TWhere wd;
        wd.add("s.id_cliente = ?", {int64_t(idCliente)});
        auto destinatari = selectRows<TCvDbBeananagrafica_destinatario>(db, wd);
        auto mittente = mittenteDefault(db, idCliente);
        for (int k = 0; k < 3; ++k) {
            // Each order takes the next ordine_shop counter value, and its fields derive from it:
            // numero 6 gives PS6, WEB-6, 1 parcel (1 + 6 % 2), weight 2.5 (1.5 + 6 % 5), and cash
            // on delivery of 49.9 because 6 % 3 == 0.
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
                // Recipients are taken in turn by the counter modulo their count, e.g. numero 7
                // with 3 recipients takes index 1. With no recipients the dest_ fields are left
                // unset.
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
            // The insertion runs under a copy of the user renamed prestashop, so it sees that name
            // instead of the caller's.
            TDevActions::Utente shop = u;
            shop.username = QStringLiteral("prestashop");
            inserisciSpedizione(db, shop, o);
        }
    }
    return negozi;
}

bool impostaGuasto(TSqliteDb& db, const QString& codCliente, bool guasto)
{
    auto st = db.prepare("SELECT id_cliente FROM cliente WHERE cod_cliente = ?");
    st.bindText(1, codCliente);
    // An unknown customer code changes nothing.
    if (!st.step())
        return false;
    const int id = int(st.columnInt(0));
    // INSERT OR IGNORE makes marking twice harmless and deleting an absent row does nothing, so
    // either direction can be repeated.
    auto up = db.prepare(guasto ? "INSERT OR IGNORE INTO connettore_guasto (id_cliente) VALUES (?)"
                                : "DELETE FROM connettore_guasto WHERE id_cliente = ?");
    up.bindInt(1, id);
    up.step();
    return true;
}

} // namespace negoziosimulato
