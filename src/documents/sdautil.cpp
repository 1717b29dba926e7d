/*
 * Maps a shipment's supplementary services to courier service codes, delivery barcodes, label
 * titles and label note lines, and builds the pipe-separated record for a parcel's 2D barcode.
 * TrascodificaServiziSdaIE matches the order against a table of presence patterns, and the IS
 * variant reuses it and blanks the plain code. The two barcode calculators build a "G" code, one
 * from a service parameter and one from the requested delivery date.
 * barcodeServizioConsegnaGiornoDefinito and titoloServizioConsegna choose between them.
 * testoSuUnaRiga flattens line breaks for the barcode record and for recipient notes split over
 * two label lines.
 */
#include "documents/sdautil.h"

#include "foundation/cvllogger.h"
#include "foundation/formato.h"
#include "documents/adattatestopdf.h"

#include <QRegularExpression>

#include <array>

namespace {

using S = TIdServizioSupplemento;

bool ha(const TBeanSpedizione& o, S id)
{
    return o.hasServizioSupplemento(int(id));
}

// The services the code depends on, in the columns' order, and one row per
// code: 'y' present, 'n' absent, '*' either.
constexpr std::array<S, 12> kColonne = {S::CONSPIA, S::CONS9, S::CONS10, S::CONS12, S::APPUNT, S::CONSSAB,
                                         S::CONSSERA, S::CONSPROG, S::GIORNSTAB, S::CASELLAPO, S::POSTELOCK,
                                         S::FERMOPOST};
// Rows are tried in order and the first match wins: an order with only CONSPIA and CONS9 first
// matches "yynnnnnnnnnn", giving PI0. The '*' in the last five rows means CONSPROG is ignored for
// them.
constexpr struct {
    const char* codice;
    const char* servizi;
} kCodici[] = {
    {"1000", "nnnnnnnnnnnn"}, {"T09", "nynnnnnnnnnn"}, {"T10", "nnynnnnnnnnn"}, {"T12", "nnnynnnnnnnn"},
    {"PIA", "ynnnnnnnnnnn"},  {"SAB", "nnnnnynnnnnn"}, {"APP", "nnnnynnnnnnn"}, {"SER", "nnnnnnynnnnn"},
    {"PSA", "ynnnnynnnnnn"},  {"PAP", "ynnnynnnnnnn"}, {"PSE", "ynnnnnynnnnn"}, {"PI0", "yynnnnnnnnnn"},
    {"PI1", "ynynnnnnnnnn"},  {"PI2", "ynnynnnnnnnn"}, {"SAP", "nnnnyynnnnnn"}, {"ASE", "nnnnynynnnnn"},
    {"APS", "ynnnynynnnnn"},  {"ASP", "ynnnyynnnnnn"}, {"CPR", "nnnnnnnynnnn"}, {"PCP", "ynnnnnnynnnn"},
    {"CGS", "nnnnnnn*ynnn"},  {"PGS", "ynnnnnn*ynnn"}, {"FMP", "nnnnnnn*nnny"}, {"APT", "nnnnnnn*nnyn"},
    {"CPT", "nnnnnnn*nynn"},
};

} // namespace

QString TrascodificaServiziSdaIE(const TBeanSpedizione& order)
{
    Log(QStringLiteral("TrascodificaServiziSdaIE - begin"));
    // Three spaces are returned when no row matches, as for any combination outside the table.
    QString risultato = QStringLiteral("   ");
    for (const auto& riga : kCodici) {
        bool corrisponde = true;
        // Stops at the first column that disagrees; a '*' column never disagrees.
        for (size_t i = 0; i < kColonne.size() && corrisponde; ++i) {
            const char atteso = riga.servizi[i];
            if (atteso != '*')
                corrisponde = ha(order, kColonne[i]) == (atteso == 'y');
        }
        if (corrisponde) {
            risultato = QLatin1String(riga.codice);
            break;
        }
    }
    Log(QStringLiteral("TrascodificaServiziSdaIE - end"));
    return risultato;
}

QString TrascodificaServiziSdaIS(const TBeanSpedizione& order)
{
    Log(QStringLiteral("TrascodificaServiziSdaIS - begin"));
    QString codice = TrascodificaServiziSdaIE(order);
    // The plain-service code is blanked here, so the result looks the same as when no row matched.
    if (codice == QLatin1String("1000"))
        codice = QStringLiteral("   ");
    Log(QStringLiteral("TrascodificaServiziSdaIS - end"));
    return codice;
}

TMxEsito calcolaBarcodeServizioConsegnaProgrammataSda(const TBeanSpedizione& order)
{
    Log(QStringLiteral("calcolaBarcodeServizioConsegnaProgrammataSda"));
    TMxEsito esito;
    esito.isOk = true;
    // The parameter must be exactly five characters, each 0, 1 or 2, so "01200" gives "G01200".
    // Otherwise ResInfo stays empty while isOk is still true.
    static const QRegularExpression formato(QStringLiteral("^[0-2]{5}$"));
    if (const auto* s = order.getServizioSupplemento(int(S::CONSPROG)); s && formato.match(s->cvDbparametro).hasMatch())
        esito.ResInfo = QStringLiteral("G") + s->cvDbparametro;
    return esito;
}

TMxEsito calcolaBarcodeServizioConsegnaGiornoStabilitoSda(const TBeanSpedizione& order)
{
    Log(QStringLiteral("calcolaBarcodeServizioConsegnaGiornoStabilitoSda"));
    TMxEsito esito;
    esito.isOk = true;
    const auto* s = order.getServizioSupplemento(int(S::GIORNSTAB));
    const double data = order.cvDbBeanSpedizione.cvDbdata_richiesta_consegna;
    // Without the service or with a zero date, the result is OK with no barcode.
    if (!s || data == 0)
        return esito;
    static const QRegularExpression suffisso(QStringLiteral("^[MP]$"));
    const QDate giorno = CvlFormato::daGiorni(data).date();
    // Day and month of the requested date, then the parameter if it is a single M or P, else M: 25
    // March with "P" gives "G2503P".
    esito.ResInfo = QStringLiteral("G") + giorno.toString(QStringLiteral("ddMM"))
        + (suffisso.match(s->cvDbparametro).hasMatch() ? s->cvDbparametro : QStringLiteral("M"));
    return esito;
}

QString barcodeServizioConsegnaGiornoDefinito(const TBeanSpedizione& order)
{
    QString barcode;
    // GIORNSTAB is checked last, so when both services are present its result is the one returned.
    if (ha(order, S::CONSPROG))
        barcode = calcolaBarcodeServizioConsegnaProgrammataSda(order).ResInfo;
    if (ha(order, S::GIORNSTAB))
        barcode = calcolaBarcodeServizioConsegnaGiornoStabilitoSda(order).ResInfo;
    return barcode;
}

QString titoloServizioConsegna(const TBeanSpedizione& order)
{
    // The title follows the same precedence: CONSPROG counts only without GIORNSTAB, and a title
    // is given only when the matching barcode can be built.
    if (ha(order, S::GIORNSTAB) && !calcolaBarcodeServizioConsegnaGiornoStabilitoSda(order).ResInfo.isEmpty())
        return QStringLiteral("CONSEGNA GIORNO STABILITO");
    if (!ha(order, S::GIORNSTAB) && ha(order, S::CONSPROG)
        && !calcolaBarcodeServizioConsegnaProgrammataSda(order).ResInfo.isEmpty())
        return QStringLiteral("CONSEGNA PROGRAMMATA");
    return {};
}

TNoteEtichetta valorizzaNoteEtichetta(const TBeanSpedizione& order)
{
    Log(QStringLiteral("valorizzaNoteEtichetta - begin"));
    TNoteEtichetta note;
    const struct {
        S servizio;
        const char* testo;
    } servizi[] = {{S::APPUNT, "APPUNTAMENTO "}, {S::CONSSAB, "CONS. SABATO "}, {S::CONSSERA, "CONS. SERA "},
                   {S::CONSPIA, "AL PIANO "},     {S::CONS9, "ORE 9 "},          {S::CONS10, "ORE 10 "},
                   {S::CONS12, "ORE 12 "},        {S::ASS, "ASSICURAZIONE "}};
    // Present services add their labels, each with a trailing space, in this table's order.
    for (const auto& s : servizi)
        if (ha(order, s.servizio))
            note.linea1 += QLatin1String(s.testo);
    const auto& sp = order.cvDbBeanSpedizione;
    // The fixed-day text goes on the first line when no service label is there, and otherwise on
    // the second.
    if (ha(order, S::GIORNSTAB)) {
        const QString testo =
            QStringLiteral("CONSEGNA GIORNO STABILITO ") + CvlFormato::data(sp.cvDbdata_richiesta_consegna);
        (note.linea1.trimmed().isEmpty() ? note.linea1 : note.linea2) = testo;
    }
    // Cash-on-delivery lines appear only when contrassegno is not LIBERO. The payment text is
    // looked up only for values 1 to 6, so any other value leaves linea4 empty.
    if (sp.cvDbcontrassegno != int(TTipoContrassegno::LIBERO)) {
        note.linea3 = QStringLiteral("Importo Contrassegno: ") + CvlFormato::valuta(sp.cvDbimporto_contrassegno);
        static const char* const pagamenti[] = {"", "Pagamento: ABM", "Pagamento: ABS", "Pagamento: ACM",
                                                "Pagamento: ACS", "Pagamento: CONTANTI", "Pagamento: Tutti"};
        if (sp.cvDbcontrassegno >= 1 && sp.cvDbcontrassegno <= 6)
            note.linea4 = QLatin1String(pagamenti[sp.cvDbcontrassegno]);
    }
    Log(QStringLiteral("valorizzaNoteEtichetta - end"));
    return note;
}

QString getServizio(const TBeanSpedizione& order)
{
    Log(QStringLiteral("getServizio - begin"));
    const bool contrassegno = order.cvDbBeanSpedizione.cvDbcontrassegno != int(TTipoContrassegno::LIBERO);
    QString servizio = QStringLiteral("Invio Extralarge");
    if (contrassegno)
        servizio += QStringLiteral(" Contr.");
    // The four combinations with exactly one of RAC and RAC1 replace the default text entirely,
    // with ADR either way. When both or neither are present, "Invio Extralarge" is kept, with "
    // Contr." for cash on delivery.
    const bool rac = ha(order, S::RAC), rac1 = ha(order, S::RAC1), adr = ha(order, S::ADR);
    const char* testo = nullptr;
    if (rac && !rac1 && !adr)
        testo = contrassegno ? "RACC.TA CTRA" : "RACCOMANDATA";
    else if (!rac && rac1 && !adr)
        testo = contrassegno ? "RACC.TA UNO CTRA" : "RACCOMANDATA UNO";
    else if (rac && !rac1 && adr)
        testo = contrassegno ? "ADR RACC.TA CTRA" : "ADR RACC.TA";
    else if (!rac && rac1 && adr)
        testo = contrassegno ? "ADR RACC.TA UNO CTRA" : "ADR RACC.TA UNO";
    if (testo)
        servizio = QLatin1String(testo);
    Log(QStringLiteral("getServizio - end"));
    return servizio;
}

QString barcode2dbig(const TBeanSpedizione& order, const TCvDbBeancollo& collo)
{
    // This overload uses the IS code, which is blank for the plain service.
    return barcode2dbig(order, collo, TrascodificaServiziSdaIS(order));
}

QString barcode2dbig(const TBeanSpedizione& order, const TCvDbBeancollo& collo, const QString& codiceServizio)
{
    const auto& s = order.cvDbBeanSpedizione;
    // One record of "|"-separated fields: a line break inside a value would
    // split it for the courier's reader.
    return testoSuUnaRiga(collo.cvDbtracking_number.trimmed() + QLatin1Char('|') + QString::number(collo.cvDbid_collo)
        + QStringLiteral("||") + s.cvDbdest_nome + QStringLiteral("||") + s.cvDbdest_indirizzo1.trimmed()
        + QLatin1Char('|') + s.cvDbdest_cap + QLatin1Char('|') + s.cvDbdest_cap + QLatin1Char('|') + s.cvDbdest_citta
        + QStringLiteral("||ITA|") + QString::number(s.cvDbn_colli) + QLatin1Char('|') + s.cvDbmitt_nome
        + QStringLiteral("||") + s.cvDbmitt_indirizzo1 + QLatin1Char('|') + s.cvDbmitt_cap + QLatin1Char('|')
        + s.cvDbmitt_citta + QLatin1Char('|') + s.cvDbmitt_provincia + QLatin1Char('|') + s.cvDbmitt_nazione
        + QStringLiteral("||||||") + s.cvDbdest_telefono.trimmed() + QStringLiteral("||")
        + codiceServizio.trimmed() + QLatin1Char('|') + CvlFormato::peso(s.cvDbpeso)
        + QLatin1Char('|'));
}

QString testoSuUnaRiga(const QString& testo)
{
    qsizetype i = 0;
    // Looks first for a CR, LF or tab and returns the input unchanged when there is none;
    // otherwise it copies the clean prefix and rewrites the rest.
    while (i < testo.size() && testo[i] != u'\r' && testo[i] != u'\n' && testo[i] != u'\t')
        ++i;
    if (i == testo.size())
        return testo;
    QString out = testo.left(i);
    out.reserve(testo.size());
    for (; i < testo.size(); ++i) {
        const QChar c = testo[i];
        if (c == u'\r' && i + 1 < testo.size() && testo[i + 1] == u'\n')
            continue; // CR LF is one break
        out.append(c == u'\r' || c == u'\n' || c == u'\t' ? QChar(u' ') : c);
    }
    return out;
}

CvNoteDestinatario dividiNoteDestinatario(const QString& note, double larghezza1, double larghezza2)
{
    const QString testo = testoSuUnaRiga(note).trimmed();
    CvNoteDestinatario righe;
    // The first split uses calcolaLunghezzaPrimaRigaAParola. If adattaTestoALarghezza then returns
    // fewer characters than the rest had, the split is redone with calcolaLunghezzaPrimaRiga and
    // the new rest is fitted again.
    int n = calcolaLunghezzaPrimaRigaAParola(testo, larghezza1);
    QString resto = testo.mid(n);
    righe.riga1 = testo.left(n);
    righe.riga2 = adattaTestoALarghezza(resto, larghezza2);
    if (righe.riga2.size() < resto.size()) {
        n = calcolaLunghezzaPrimaRiga(testo, larghezza1);
        righe.riga1 = testo.left(n);
        resto = testo.mid(n);
        righe.riga2 = adattaTestoALarghezza(resto, larghezza2);
    }
    return righe;
}

std::vector<TBeanSpedizione*> puntatoriOrdini(const CvBeanList<TBeanSpedizione>& orders)
{
    // The pointers are taken with get() in list order and are valid only while orders still holds
    // those elements.
    std::vector<TBeanSpedizione*> view;
    view.reserve(orders.size());
    for (const auto& o : orders)
        view.push_back(o.get());
    return view;
}
