/*
 * Builds in-memory TBeanSpedizione trees for the tracking tests. crea turns a Spedizione parameter
 * set into a shipment with its tracking state, its parcels and each parcel's events, taking the
 * courier states from statoCorriere and the state descriptions from descrizioneStato. Lista owns
 * what crea returns and lends raw pointers to it, which stay valid only while the Lista and its
 * entries live. giorni gives the double form that the date fields take.
 */
#pragma once

// Completed shipments as the server sends them with their tracking data, at
// real-world lengths: long names with accents, many parcels, events.

#include "foundation/formato.h"
#include "model/beanspedizione.h"

#include <QDate>
#include <QDateTime>

#include <memory>
#include <vector>

namespace trackingfixture {

// Maps a tracking state id from 0 to 9 to its description by position in the table; any id outside
// that range gets an empty string.
inline const char* descrizioneStato(int id)
{
    static const char* const d[] = {"",           "Inserita a sistema", "Presa in carico", "In transito",
                                    "Consegnata", "In giacenza",        "Mancata consegna", "In consegna",
                                    "In rientro", "Stato sconosciuto"};
    return id >= 0 && id <= 9 ? d[id] : "";
}

// Joins the date with a time of day, 10:30 unless another is given, and passes it to
// CvlFormato::aGiorni, whose double is what setters such as setCvDbdata_ordine take.
inline double giorni(const QDate& d, const QTime& t = QTime(10, 30))
{
    return CvlFormato::aGiorni(QDateTime(d, t));
}

// One courier state with its tracking state's type letter.
inline std::unique_ptr<TCvDbBeantracking_stato_corriere> statoCorriere(int id, const QString& desc, const QString& tipo)
{
    auto s = std::make_unique<TCvDbBeantracking_stato_corriere>();
    s->setCvDbid_tracking_stato_corriere(id);
    s->setCvDbdesc_stato_corriere(desc);
    // The nested tracking state is created here, so tabtracking_stato is never null on a state
    // this helper returns.
    s->tabtracking_stato = std::make_unique<TCvDbBeantracking_stato>();
    s->tabtracking_stato->setCvDbtipo(tipo);
    return s;
}

// Parameters for crea. With the defaults, statoTracking 4 picks "Consegnata" from
// descrizioneStato, and there are two parcels of three events each.
struct Spedizione {
    int id = 1;
    double dataOrdine = 0;
    int statoTracking = 4;
    QString rifOrdine = QStringLiteral("ORD-2026-000184");
    QString rifSpedizione = QStringLiteral("SP-1-0184");
    QString destinatario = QStringLiteral("Società Agricola Valle d'Aosta Frutta & Verdura S.r.l.");
    int colli = 2;
    int eventiPerCollo = 3;
    double ultimoEvento = 0;
};

inline std::unique_ptr<TBeanSpedizione> crea(const Spedizione& p)
{
    auto o = std::make_unique<TBeanSpedizione>();
    auto& s = o->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(p.id);
    s.setCvDbid_spedizione_stato(4);
    s.setCvDbid_corriere(1);
    s.setCvDbdata_ordine(p.dataOrdine);
    s.setCvDbrif_ordine_cliente(p.rifOrdine);
    s.setCvDbrif_cliente(p.rifSpedizione);
    // The courier reference is the fixed prefix plus the id padded to five digits, so id 1 gives
    // 600000000001; the parcel tracking numbers below extend it.
    s.setCvDbrif_corriere(QStringLiteral("6000000%1").arg(p.id, 5, 10, QLatin1Char('0')));
    // CV plus the id padded to nine digits, so id 1 gives CV000000001.
    s.setCvDbrif_azienda(QStringLiteral("CV%1").arg(p.id, 9, 10, QLatin1Char('0')));
    s.setCvDbdest_nome(p.destinatario);
    s.setCvDbn_colli(p.colli);
    s.setCvDbid_tracking_stato_spedizione(p.statoTracking);
    s.setCvDbdata_ora_ultimo_evento(p.ultimoEvento);
    // The state object exists even when statoTracking is zero or negative; only then are its id
    // and description left unset.
    s.tabtracking_stato_spedizione = std::make_unique<TCvDbBeantracking_stato_spedizione>();
    if (p.statoTracking > 0) {
        s.tabtracking_stato_spedizione->setCvDbid_tracking_stato_spedizione(p.statoTracking);
        s.tabtracking_stato_spedizione->setCvDbdesc_tracking_stato_spedizione(
            QString::fromUtf8(descrizioneStato(p.statoTracking)));
    }
    for (int c = 0; c < p.colli; ++c) {
        auto collo = std::make_unique<TCvDbBeancollo>();
        // Parcel ids are id*10+c: shipment 3 gets 30, 31 and so on.
        collo->setCvDbid_collo(p.id * 10 + c);
        collo->setCvDbid_spedizione(p.id);
        // Appends the parcel number counted from 1 and padded to three digits, so the second
        // parcel of id 1 is 600000000001002.
        collo->setCvDbtracking_number(s.cvDbrif_corriere + QStringLiteral("%1").arg(c + 1, 3, 10, QLatin1Char('0')));
        collo->tabtracking_stato_corriere = statoCorriere(1, QStringLiteral("CONSEGNATA"), QStringLiteral("C"));
        for (int e = 0; e < p.eventiPerCollo; ++e) {
            auto ev = std::make_unique<TCvDbBeantracking_avanzamento>();
            ev->setCvDbid_collo(collo->cvDbid_collo);
            // Events start one day after the order date and are a quarter apart: with three events
            // they fall at +1, +1.25 and +1.5.
            ev->setCvDbdata_ora(p.dataOrdine + 1 + e * 0.25);
            ev->setCvDbhub(QStringLiteral("Hub Reggio nell'Emilia"));
            // Only the last event carries the delivered state and the signature; every earlier one
            // is in transit.
            ev->tabtracking_stato_corriere = e + 1 == p.eventiPerCollo
                ? statoCorriere(1, QStringLiteral("CONSEGNATA"), QStringLiteral("C"))
                : statoCorriere(5, QStringLiteral("IN TRANSITO"), QStringLiteral("S"));
            if (e + 1 == p.eventiPerCollo)
                ev->setCvDbfirma(QStringLiteral("Dell'Acqua Piergiorgio"));
            collo->listtracking_avanzamento.push_back(std::move(ev));
        }
        s.listcollo.push_back(std::move(collo));
    }
    return o;
}

// Holds the shipments and hands out the non-owning list the views take.
struct Lista {
    std::vector<std::unique_ptr<TBeanSpedizione>> possedute;
    // Builds a fresh vector of borrowed pointers on each call; they dangle once the Lista or an
    // entry is destroyed.
    std::vector<TBeanSpedizione*> ordini() const
    {
        std::vector<TBeanSpedizione*> v;
        for (const auto& o : possedute)
            v.push_back(o.get());
        return v;
    }
    TBeanSpedizione& aggiungi(const Spedizione& p)
    {
        possedute.push_back(crea(p));
        // The reference points to the heap object, so later calls to aggiungi that grow the vector
        // leave it valid.
        return *possedute.back();
    }
};

} // namespace trackingfixture
