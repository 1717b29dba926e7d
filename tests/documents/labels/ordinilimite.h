/*
 * Builds a fixed set of orders for label tests. tabella holds one row of destination data per
 * order. crea turns each row, in table order, into a TBeanSpedizione with the same sender and ids
 * counting up from 930001. It also makes one parcel object per colli, each with its own id and
 * tracking number, and then adds the row's services through aggiungiServizio. Each call to crea
 * builds new objects, owned by the caller, from the same static table.
 */
#pragma once

// Orders at the limits that the order checks and the SDA order form allow:
// names of 40 characters, first address lines of 50, telephone numbers of 20,
// long towns, accents, notes past 80 characters (imported orders), cash on
// delivery of every payment type up to 100.000, notes typed over several lines
// (LF, CR LF) and with tabs, insurance, every service that
// prints a code or a barcode, one and many parcels, weights that do not divide
// evenly. All share one pickup, as a manifest needs.

#include "labelfixture.h"

#include <memory>
#include <vector>

namespace OrdiniLimite {

// One row of the table. The destination, notes, references and money fields are copied as they
// stand, except peso, which is the weight of a single parcel.
struct Ordine {
    const char* destNome;
    const char* destIndirizzo;
    const char* destCap;
    const char* destCitta;
    const char* destProvincia;
    const char* destTelefono;
    const char* note;
    const char* rifCliente;
    // Payment type of the cash on delivery. The last row pairs 0 with an amount of 0.
    int contrassegno;
    double importo;
    double assicurazione;
    int colli;
    double peso;
    // Services to add, each with its parameter text. An empty string is passed when the service
    // takes no parameter.
    std::vector<std::pair<TIdServizioSupplemento, const char*>> servizi;
};

// The table is a function-local static built on the first call and returned by reference, so every
// caller sees the same seven rows.
inline const std::vector<Ordine>& tabella()
{
    using S = TIdServizioSupplemento;
    static const std::vector<Ordine> t = {
        {"Antica Trattoria da Nicolò e Figli S.n.c", "Via Vittorio Emanuele II di Savoia Carignano 12/BC", "65020",
         "San Valentino in Abruzzo Citeriore", "PE", "+39 085 1234567 8901",
         "Consegnare al piano terra, citofono Bianchi/Rossi; se assenti lasciare al bar di fronte, grazie!",
         "PS-2026-000123456", 5, 100000.0, 100000.0, 1, 1.0 / 3,
         {{S::APPUNT, ""}, {S::CONSSAB, ""}, {S::ASS, ""}}},
        {"AZIENDA AGRICOLA WWW MONTEMAGGIORE S.R.L", "VIA MONTE WWW DELLA MADONNA DEI MIRACOLI 1234 WWWW", "98051",
         "BARCELLONA POZZO DI GOTTO", "ME", "00390909876543210123",
         "Citofono 12\nScala B piano 3\nChiedere di Gino, portiere\nNon lasciare ai vicini", "WWWWWWWWWWWWWWWWWWWW", 1,
         99999.99, 0, 3, 7.0,
         {{S::CONS9, ""}, {S::CONSPIA, ""}}},
        {"Farmacia Comunale Sant'Agostino n° 2 Srl", "Località Pian di Sco' 7, Strada Provinciale 69 km 3", "55032",
         "Castelnuovo di Garfagnana", "LU", "0583 644 123", "Orari: 8.30-12.30 / 15.30-19.30 (chiuso il giovedì pomeriggio e la domenica)",
         "ORD-7731", 2, 1234.56, 0, 1, 7.0 / 6, {{S::CONSPROG, "12121"}}},
        {"Bar Pasticceria Caffè dell'Università", "Corso Giuseppe Garibaldi 128, interno cortile", "00044",
         "Frascati", "RM", "", "Citofono 12\r\nScala B piano 3\r\nChiedere di Gino, portiere\r\nNon lasciare ai vicini",
         "A-1", 3, 250.5, 1500.0, 2, 2.5,
         {{S::GIORNSTAB, "P"}, {S::APPUNT, ""}}},
        {"Studio Legale Avv. Maria Luisa Dell'Orto", "Viale Francesco Crispi 3", "20121", "Milano", "MI",
         "02 87654321", "Citofono 12\tScala B piano 3\tChiedere di Gino,\tportiere\t\tNon lasciare ai vicini",
         "2026/12/0001", 4, 0.01, 0, 1, 100.0 / 3, {{S::RAC, ""}}},
        {"Ferramenta Zanin di Zanin Ottavio & C.", "Via del Lavoro 1", "33050", "San Giorgio di Nogaro", "UD",
         "0431 65432", "", "Z-99", 6, 42.0, 0, 1, 12.75, {{S::CONSSERA, ""}}},
        {"Ottica Bellavista di Gianluca Sbarbaro", "Piazza della Repubblica 1", "10121", "Torino", "TO", "011 555 1212",
         "", "OB-5", 0, 0, 0, 5, 10.0, {}},
    };
    return t;
}

inline std::vector<std::unique_ptr<TBeanSpedizione>> crea()
{
    std::vector<std::unique_ptr<TBeanSpedizione>> ordini;
    // Ids run from 930001 to 930007, one per row. Each id also feeds the carrier reference, the
    // parcel ids and the tracking numbers.
    int id = 930001;
    for (const Ordine& d : tabella()) {
        auto o = std::make_unique<TBeanSpedizione>();
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_spedizione(id);
        s.setCvDbrif_cliente(QString::fromUtf8(d.rifCliente));
        // The carrier reference is the prefix followed by the id; for example, 930001 gives
        // 6000001930001.
        s.setCvDbrif_corriere(QStringLiteral("6000001%1").arg(id));
        s.setCvDbmitt_nome(QStringLiteral("Bottega Artigiana Ceràmiche Faënza S.r.l"));
        s.setCvDbmitt_indirizzo1(QStringLiteral("Piazza Camillo Benso Conte di Cavour 21 Scala Sud."));
        s.setCvDbmitt_cap(QStringLiteral("42121"));
        s.setCvDbmitt_citta(QStringLiteral("Reggio nell'Emilia"));
        s.setCvDbmitt_provincia(QStringLiteral("RE"));
        s.setCvDbmitt_nazione(QStringLiteral("IT"));
        s.setCvDbmitt_telefono(QStringLiteral("+39 0522 123456 7890"));
        s.setCvDbmitt_persona_riferimento(QStringLiteral("Anna Maria Vezzani Bertolini"));
        s.setCvDbmitt_email(QStringLiteral("spedizioni.bottega@ceramiche-faenza.it"));
        s.setCvDbdest_nome(QString::fromUtf8(d.destNome));
        s.setCvDbdest_indirizzo1(QString::fromUtf8(d.destIndirizzo));
        s.setCvDbdest_cap(QString::fromUtf8(d.destCap));
        s.setCvDbdest_citta(QString::fromUtf8(d.destCitta));
        s.setCvDbdest_provincia(QString::fromUtf8(d.destProvincia));
        s.setCvDbdest_nazione(QStringLiteral("IT"));
        s.setCvDbdest_telefono(QString::fromUtf8(d.destTelefono));
        s.setCvDbdest_note(QString::fromUtf8(d.note));
        s.setCvDbcontrassegno(d.contrassegno);
        s.setCvDbimporto_contrassegno(d.importo);
        s.setCvDbimporto_assicurazione(d.assicurazione);
        s.setCvDbn_colli(d.colli);
        // The order weight is the per-parcel weight times the count. The second row gives 7.0 × 3
        // = 21; the first keeps 1/3, which has no exact decimal form.
        s.setCvDbpeso(d.peso * d.colli);
        // Volume also scales with the count, at 0.125 per parcel.
        s.setCvDbvolume(0.125 * d.colli);
        s.setCvDbdata_ordine(46370);              // 14/12/2026
        s.setCvDbdata_richiesta_consegna(46451); // 05/03/2027
        // Parcels are numbered from 1, so each order's list holds exactly colli entries. The last
        // row makes five.
        for (int k = 1; k <= d.colli; ++k) {
            auto c = std::make_unique<TCvDbBeancollo>();
            // A parcel id is the order id times ten plus the parcel number; for example, the first
            // parcel of the second order gets 9300021.
            c->setCvDbid_collo(id * 10 + k);
            // The tracking number is the prefix, then the id, then the parcel number padded to
            // three digits. For example, id 930002 and parcel 3 give 6000001930002003.
            c->setCvDbtracking_number(QStringLiteral("6000001%1%2").arg(id).arg(k, 3, 10, QLatin1Char('0')));
            // Every parcel of an order gets the same per-parcel weight, so the parcels add up to
            // the order weight set above.
            c->setCvDbpeso(d.peso);
            s.listcollo.push_back(std::move(c));
        }
        // Services are added after the parcels, in the order the row lists them.
        for (const auto& [servizio, parametro] : d.servizi)
            aggiungiServizio(*o, servizio, QString::fromUtf8(parametro));
        ordini.push_back(std::move(o));
        ++id;
    }
    return ordini;
}

} // namespace OrdiniLimite
