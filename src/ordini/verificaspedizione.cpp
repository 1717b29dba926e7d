/*
 * Checks an order's fields and address codes against the lookup lists the session loaded. Also
 * supplies the date, scheduled-delivery and service-combination helpers the order forms use.
 * verificaDatiSpedizione runs its phases in order and returns at the first one that fails, so each
 * later check can assume the earlier ones passed. Only the postcode check involves the operator,
 * through the CvChiediConferma callback. Errors go to ResError, and a refused postcode mismatch
 * goes to ResWarning.
 */
#include "ordini/verificaspedizione.h"

#include "session/sessionlib.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const QString kFineRiga = QStringLiteral("\n\r");

using S = TIdServizioSupplemento;

// The combinations of supplementary services the courier accepts: a set of
// services is allowed when one row holds all of them.
const std::vector<std::vector<S>> kCombinazioniSda = {
    {S::CONSPIA}, {S::CONSSAB}, {S::APPUNT}, {S::CONSSERA}, {S::CONS9}, {S::CONS10}, {S::CONS12},
    {S::CONSPROG}, {S::GIORNSTAB}, {S::CONSPIA, S::CONSSAB}, {S::CONSPIA, S::APPUNT},
    {S::CONSPIA, S::CONSSERA}, {S::CONSPIA, S::CONS9}, {S::CONSPIA, S::CONS10}, {S::CONSPIA, S::CONS12},
    {S::CONSPIA, S::CONSPROG}, {S::CONSPIA, S::GIORNSTAB}, {S::CONSSAB, S::APPUNT}, {S::APPUNT, S::CONSSERA},
    {S::CONSPIA, S::CONSSAB, S::APPUNT}, {S::CONSPIA, S::APPUNT, S::CONSSERA}, {S::RAC}, {S::RAC1},
    {S::RAC, S::ADR}, {S::RAC1, S::ADR},
};

// Returns true when the postcode and province agree or the operator accepts the mismatch.
// Otherwise it fails the result and adds the short warning, not the question, to ResWarning.
bool domandaCap(const QString& cap, const QString& provincia, const QString& dove, const QString& avviso,
                const TSessionLib& session, const CvChiediConferma& chiedi, TMxEsito& esito)
{
    if (capProvinciaCoerenti(session, cap, provincia))
        return true;
    const QString domanda = QStringLiteral("Il CAP (") + cap + QStringLiteral(") e la provincia (") + provincia
        + QStringLiteral(") ") + dove + QStringLiteral(" non sono coerenti. Continuare lo stesso?");
    // An empty callback counts as No, so a caller with no one to ask stops at any mismatch.
    if (chiedi && chiedi(domanda))
        return true;
    esito.isOk = false;
    esito.ResWarning += avviso + kFineRiga;
    return false;
}

} // namespace

TMxEsito verificaDatiSpedizione(const TBeanSpedizione& order, bool verificaPeso, bool soloCampiAssegnati,
                                const TSessionLib& session, const CvChiediConferma& chiediConferma)
{
    TMxEsito esito;
    const TCvDbBeanspedizione& s = order.cvDbBeanSpedizione;
    // With soloCampiAssegnati, only checks whose column is assigned run; otherwise every check
    // runs.
    auto controlla = [&](bool applica, bool fallisce, const char* messaggio) {
        if ((!soloCampiAssegnati || applica) && fallisce)
            esito.ResError += QString::fromUtf8(messaggio) + kFineRiga;
    };
// The column name is pasted into both the assigned flag and the value member, so each column used
// here needs both.
#define CV_OBBLIGATORIO(col, messaggio) controlla(s.assigned##col, s.cvDb##col.isEmpty(), messaggio);
    CV_OBBLIGATORIO(mitt_nome, "Nome mittente obbligatorio")
    CV_OBBLIGATORIO(mitt_indirizzo1, "Indirizzo mittente obbligatorio")
    CV_OBBLIGATORIO(mitt_cap, "CAP mittente obbligatorio")
    CV_OBBLIGATORIO(mitt_citta, "Città mittente obbligatoria")
    CV_OBBLIGATORIO(mitt_provincia, "Provincia mittente obbligatoria")
    CV_OBBLIGATORIO(mitt_nazione, "Nazione mittente obbligatoria")
    CV_OBBLIGATORIO(dest_nome, "Nome destinatario obbligatorio")
    CV_OBBLIGATORIO(dest_indirizzo1, "Indirizzo destinatario obbligatorio")
    CV_OBBLIGATORIO(dest_cap, "CAP destinatario obbligatorio")
    CV_OBBLIGATORIO(dest_citta, "Città destinatario obbligatoria")
    CV_OBBLIGATORIO(dest_provincia, "Provincia destinatario obbligatoria")
    CV_OBBLIGATORIO(dest_nazione, "Nazione destinatario obbligatoria")
    CV_OBBLIGATORIO(rif_cliente, "Riferimento spedizione obbligatorio")
#undef CV_OBBLIGATORIO
    controlla(s.assignedn_colli, s.cvDbn_colli <= 0, "Numero colli non valido");
    // Together with the check above, a valid count lies in 1..1000.
    controlla(s.assignedn_colli, s.cvDbn_colli > 1000, "Numero colli eccessivo");
    if (verificaPeso)
        controlla(s.assignedpeso, s.cvDbpeso <= 0, "Peso spedizione non valido");
    // This fails only when contrassegno is above zero and the amount is zero or below. For
    // example, contrassegno 1 with amount 0 fails, while contrassegno 0 passes whatever the
    // amount.
    controlla(s.assignedcontrassegno || s.assignedimporto_contrassegno,
              s.cvDbimporto_contrassegno <= 0 && s.cvDbcontrassegno > 0, "Importo contrassegno non valido");
    // This check ignores soloCampiAssegnati: registered mail on an order of two or more parcels is
    // always reported.
    if (s.cvDbn_colli > 1
        && (order.hasServizioSupplemento(int(S::RAC)) || order.hasServizioSupplemento(int(S::RAC1))))
        esito.ResError += QStringLiteral("Servizio raccomandata non disponibile per spedizioni multicollo") + kFineRiga;

    // Phase 1 collects every failure before returning, so the operator sees all the missing fields
    // at once.
    esito.isOk = esito.ResError.isEmpty();
    if (!esito.isOk)
        return esito;

    // All six results are computed here, but the loop reports only the first false one, in this
    // order.
    const struct {
        bool ok;
        const char* messaggio;
    } coerenza[] = {
        {provinciaValida(session, s.cvDbmitt_provincia), "Provincia di ritiro non valida"},
        {provinciaValida(session, s.cvDbdest_provincia), "Provincia di consegna non valida"},
        {nazioneValida(session, s.cvDbmitt_nazione), "Nazione di ritiro non valida"},
        {nazioneValida(session, s.cvDbdest_nazione), "Nazione di consegna non valida"},
        {provinciaNazioneCoerenti(s.cvDbmitt_provincia, s.cvDbmitt_nazione), "Provincia e nazione di ritiro non coerenti"},
        {provinciaNazioneCoerenti(s.cvDbdest_provincia, s.cvDbdest_nazione),
         "Provincia e nazione di consegna non coerenti"},
    };
    for (const auto& c : coerenza) {
        if (!c.ok) {
            esito.isOk = false;
            esito.ResError += QString::fromUtf8(c.messaggio) + kFineRiga;
            return esito;
        }
    }

    // Values are trimmed before the comparison and the question. The delivery side is asked about
    // only once pickup has passed.
    if (!domandaCap(s.cvDbmitt_cap.trimmed(), s.cvDbmitt_provincia.trimmed(), QStringLiteral("del ritiro"),
                    QStringLiteral("CAP e provincia di ritiro non coerenti"), session, chiediConferma, esito))
        return esito;
    if (!domandaCap(s.cvDbdest_cap.trimmed(), s.cvDbdest_provincia.trimmed(), QStringLiteral("della consegna"),
                    QStringLiteral("CAP e provincia di consegna non coerenti"), session, chiediConferma, esito))
        return esito;
    esito.isOk = true;
    return esito;
}

bool provinciaValida(const TSessionLib& session, const QString& codice)
{
    return std::any_of(session.listDbBeanprovincia.begin(), session.listDbBeanprovincia.end(),
                       [&](const auto& p) { return p->cvDbsigla.compare(codice, Qt::CaseInsensitive) == 0; });
}

bool nazioneValida(const TSessionLib& session, const QString& codice)
{
    return std::any_of(session.listDbBeannazione.begin(), session.listDbBeannazione.end(),
                       [&](const auto& n) { return n->cvDbsigla.compare(codice, Qt::CaseInsensitive) == 0; });
}

bool provinciaNazioneCoerenti(const QString& provincia, const QString& nazione)
{
    const QString p = provincia.trimmed();
    const QString n = nazione.trimmed();
    if (p.isEmpty() || n.isEmpty())
        return true;
    // SM must pair with country SM, and every other province with IT. MI/IT passes, while SM/IT
    // and MI/FR fail. Empty values pass here.
    return p == QLatin1String("SM") ? n == QLatin1String("SM") : n == QLatin1String("IT");
}

bool capProvinciaCoerenti(const TSessionLib& session, const QString& cap, const QString& provincia)
{
    const QString c = cap.trimmed();
    const QString p = provincia.trimmed();
    if (c.isEmpty() || p.isEmpty())
        return true;
    // The postcode must match exactly and the province ignoring case, both in the same locality
    // row.
    return std::any_of(session.listDbBeanlocalita.begin(), session.listDbBeanlocalita.end(), [&](const auto& l) {
        return l->cvDbcap.trimmed() == c && l->cvDbprovincia.trimmed().compare(p, Qt::CaseInsensitive) == 0;
    });
}

QString provinciaDaCap(const TSessionLib& session, const QString& cap)
{
    // Uses an untrimmed exact match, and the first locality in list order wins. An unknown
    // postcode gives an empty string.
    for (const auto& l : session.listDbBeanlocalita)
        if (l->cvDbcap == cap)
            return l->cvDbprovincia;
    return {};
}

double primoGiornoLavorativo(double data)
{
    // Day 0 of the count was a Saturday, so 0.25 moves to 1.25 (Sunday) and then to 2.25 (Monday).
    static const QDate epoch(1899, 12, 30);
    double result = data;
    // floor picks the calendar day, and adding whole days keeps the fractional time unchanged.
    // Values 6 and 7 are Saturday and Sunday.
    while (epoch.addDays(qint64(std::floor(result))).dayOfWeek() > 5)
        result += 1;
    return result;
}

QString parametroConsegnaProgrammata(const TSessionLib& session)
{
    // The client's own value wins, then the general default, then the built-in pattern.
    const QString cliente =
        session.GetParametroCliente(QStringLiteral("servizi_supplementi"), QStringLiteral("consegna_programmata")).cvDbvalore;
    if (!cliente.isEmpty())
        return cliente;
    const QString generale =
        session.GetParametro(QStringLiteral("servizi_supplementi"), QStringLiteral("consegna_programmata_default")).cvDbvalore;
    if (!generale.isEmpty())
        return generale;
    return QStringLiteral("11111");
}

QString testoConsegnaProgrammata(const QString& parametro)
{
    static const char* const giorni[] = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
    QString testo;
    // There is one character per weekday from Monday, at most seven. '1' means morning, '2' means
    // afternoon, and anything else skips the day. For example, "1020000" gives "lun-am mer-pm ",
    // with a trailing space.
    for (qsizetype i = 0; i < parametro.size() && i < 7; ++i) {
        if (parametro[i] == QLatin1Char('1'))
            testo += QLatin1String(giorni[i]) + QStringLiteral("-am ");
        else if (parametro[i] == QLatin1Char('2'))
            testo += QLatin1String(giorni[i]) + QStringLiteral("-pm ");
    }
    return testo;
}

bool serviziCompatibili(int corriere, const std::vector<int>& servizi)
{
    // Only courier 1 has a combination table, so any other courier is refused.
    if (corriere != 1)
        return false;
    std::vector<int> ordinati = servizi;
    std::sort(ordinati.begin(), ordinati.end());
    // A repeated service id is refused, even when that id appears in a row.
    if (std::adjacent_find(ordinati.begin(), ordinati.end()) != ordinati.end())
        return false;
    // All requested services must sit in one row, and an empty list passes. {CONSPIA, APPUNT}
    // passes; {CONSSAB, CONSSERA} finds no row and fails.
    return std::any_of(kCombinazioniSda.begin(), kCombinazioniSda.end(), [&](const std::vector<S>& riga) {
        return std::all_of(servizi.begin(), servizi.end(), [&](int id) {
            return std::find(riga.begin(), riga.end(), S(id)) != riga.end();
        });
    });
}
