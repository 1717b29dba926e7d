#pragma once

// The orders and the label settings the label tests and benchmarks print
// from. Header only: the label benchmarks link the documents alone.

#include "documents/impostazionidocumenti.h"
#include "model/beanspedizione.h"

#include <QString>

#include <memory>

// The labels' settings: labels written to `cartella`, ZPL sent to
// `stampante` (none when empty), the templates named by CORVANE_TEMPLATES_DIR now.
inline ImpostazioniDocumenti impostazioniEtichette(const QString& cartella,
                                                   TFormatoStampaEtichetta formato = TFormatoStampaEtichetta::A4_4,
                                                   const QString& stampante = {})
{
    ImpostazioniDocumenti i;
    i.formato = formato;
    i.cartellaEtichette = cartella;
    i.stampanteZpl = stampante;
    return i;
}

// An order from Bologna to Milan with `colli` parcels SDA0000<id><k>.
inline std::unique_ptr<TBeanSpedizione> ordineDiProva(int id, int colli)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(id);
    s.setCvDbrif_cliente(QStringLiteral("ORD-%1").arg(id));
    s.setCvDbrif_corriere(QStringLiteral("LDV%1").arg(id));
    s.setCvDbmitt_nome(QStringLiteral("Bottega Rossi"));
    s.setCvDbmitt_indirizzo1(QStringLiteral("Via dei Mille 12"));
    s.setCvDbmitt_cap(QStringLiteral("40121"));
    s.setCvDbmitt_citta(QStringLiteral("Bologna"));
    s.setCvDbmitt_provincia(QStringLiteral("BO"));
    s.setCvDbmitt_nazione(QStringLiteral("IT"));
    s.setCvDbdest_nome(QStringLiteral("Caffe Verdi"));
    s.setCvDbdest_indirizzo1(QStringLiteral("Corso Como 5"));
    s.setCvDbdest_cap(QStringLiteral("20154"));
    s.setCvDbdest_citta(QStringLiteral("Milano"));
    s.setCvDbdest_provincia(QStringLiteral("MI"));
    s.setCvDbdest_nazione(QStringLiteral("IT"));
    s.setCvDbdest_telefono(QStringLiteral(" 02 1234567 "));
    s.setCvDbn_colli(colli);
    s.setCvDbpeso(3.5);
    s.setCvDbvolume(0.02);
    s.setCvDbdata_ordine(46370); // 14/12/2026
    for (int k = 1; k <= colli; ++k) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbid_collo(id * 10 + k);
        c->setCvDbtracking_number(QStringLiteral("SDA0000%1%2").arg(id).arg(k));
        c->setCvDbpeso(1.75);
        s.listcollo.push_back(std::move(c));
    }
    return o;
}

// The `i`-th order of a shop's busy day: long names with accents, a long
// town, a note, cash on delivery with many digits, `colli` parcels
// 6000000<i, 6 digits><k, 3 digits>.
inline std::unique_ptr<TBeanSpedizione> ordineDelGiorno(int i, int colli)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(1000 + i);
    s.setCvDbrif_cliente(QStringLiteral("SP-1-%1").arg(i, 4, 10, QLatin1Char('0')));
    s.setCvDbrif_corriere(QStringLiteral("6000000%1").arg(i));
    s.setCvDbmitt_nome(QStringLiteral("Bottega Artigiana Ceràmiche Faënza S.r.l"));
    s.setCvDbmitt_indirizzo1(QStringLiteral("Piazza Camillo Benso Conte di Cavour 21"));
    s.setCvDbmitt_cap(QStringLiteral("42121"));
    s.setCvDbmitt_citta(QStringLiteral("Reggio nell'Emilia"));
    s.setCvDbmitt_provincia(QStringLiteral("RE"));
    s.setCvDbmitt_nazione(QStringLiteral("IT"));
    s.setCvDbdest_nome(QStringLiteral("Antica Trattoria da Nicolò e Figli %1").arg(i));
    s.setCvDbdest_indirizzo1(QStringLiteral("Via Vittorio Emanuele II di Savoia Carignano %1").arg(i));
    s.setCvDbdest_cap(QStringLiteral("65020"));
    s.setCvDbdest_citta(QStringLiteral("San Valentino in Abruzzo Citeriore"));
    s.setCvDbdest_provincia(QStringLiteral("PE"));
    s.setCvDbdest_nazione(QStringLiteral("IT"));
    s.setCvDbdest_telefono(QStringLiteral("+39 085 1234567 8901"));
    s.setCvDbdest_note(QStringLiteral("Consegnare in portineria, citofono %1, dopo le 14").arg(i));
    s.setCvDbn_colli(colli);
    s.setCvDbpeso(8.5);
    s.setCvDbimporto_contrassegno(123456.78);
    s.setCvDbdata_ordine(46370);
    for (int k = 0; k < colli; ++k) {
        auto c = std::make_unique<TCvDbBeancollo>();
        c->setCvDbid_collo(i * colli + k);
        c->setCvDbtracking_number(
            QStringLiteral("6000000%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(k, 3, 10, QLatin1Char('0')));
        c->setCvDbpeso(8.5 / colli);
        s.listcollo.push_back(std::move(c));
    }
    return o;
}

// `ordini` orders of the day, `colli` parcels each.
inline CvBeanList<TBeanSpedizione> ordiniDelGiorno(int ordini, int colli)
{
    CvBeanList<TBeanSpedizione> lista;
    for (int i = 0; i < ordini; ++i)
        lista.push_back(ordineDelGiorno(i, colli));
    return lista;
}
