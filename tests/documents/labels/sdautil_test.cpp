/*
 * Checks the SDA transcoding helpers one at a time on orders built in memory. The helpers covered
 * are the IE and IS service codes, the scheduled and fixed-day delivery barcodes, the note lines
 * of a label, the service description, the pipe-separated text of the two-dimensional code, and
 * the flattening of multi-line text. Each test builds its TBeanSpedizione with aggiungiServizio or
 * ordineDiProva and compares the result with literal strings, so any change to an output format
 * shows up as a text difference.
 */
#include "documents/sdautil.h"
#include "labelfixture.h"

#include <QDate>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using S = TIdServizioSupplemento;

// Returns a new order with no data except the given services, each added without a parameter.
std::unique_ptr<TBeanSpedizione> conServizi(std::initializer_list<S> servizi)
{
    auto o = std::make_unique<TBeanSpedizione>();
    for (S s : servizi)
        aggiungiServizio(*o, s);
    return o;
}

} // namespace

// Each row maps a set of services to the code expected for IE and for IS. With no services, or
// only services that carry no code (RAC, SMS), IE gives "1000" and IS gives three blanks. The
// clashing pair CONS9 and CONS10 gives blanks for both.
TEST(CodiceServizio, Table)
{
    struct Case {
        std::initializer_list<S> servizi;
        const char* ie;
        const char* is;
    } cases[] = {
        {{}, "1000", "   "},
        {{S::CONS9}, "T09", "T09"},
        {{S::CONS9, S::CONSPIA}, "PI0", "PI0"},
        {{S::CONS9, S::CONS10}, "   ", "   "},
        {{S::CONSPROG, S::GIORNSTAB}, "CGS", "CGS"},
        {{S::GIORNSTAB}, "CGS", "CGS"},
        {{S::CONSPIA, S::APPUNT, S::CONSSERA}, "APS", "APS"},
        {{S::FERMOPOST, S::CONSPROG}, "FMP", "FMP"},
        {{S::RAC, S::SMS}, "1000", "   "},
    };
    for (const auto& c : cases) {
        const auto o = conServizi(c.servizi);
        // The IE string labels failures of both checks, so a failing row can be found by its IE
        // value.
        EXPECT_EQ(TrascodificaServiziSdaIE(*o), QLatin1String(c.ie)) << c.ie;
        EXPECT_EQ(TrascodificaServiziSdaIS(*o), QLatin1String(c.is)) << c.ie;
    }
}

TEST(BarcodeConsegna, ScheduledAndFixedDay)
{
    struct Case {
        const char* parametro;
        const char* barcode;
    } programmata[] = {{"01201", "G01201"}, {"0120", ""}, {"012011", ""}, {"01301", ""}, {"", ""}};
    for (const auto& c : programmata) {
        TBeanSpedizione o;
        aggiungiServizio(o, S::CONSPROG, QLatin1String(c.parametro));
        const TMxEsito e = calcolaBarcodeServizioConsegnaProgrammataSda(o);
        EXPECT_TRUE(e.isOk);
        EXPECT_EQ(e.ResInfo, QLatin1String(c.barcode)) << c.parametro;
    }

    // The delivery date is a serial day counted from 30/12/1899. The added half day shows that a
    // time of day does not change the "0503" day-and-month part of the barcode.
    const double marzo5 = QDate(1899, 12, 30).daysTo(QDate(2027, 3, 5)) + 0.5;
    struct CaseGS {
        const char* parametro;
        double data;
        const char* barcode;
    } stabilito[] = {{"P", marzo5, "G0503P"}, {"M", marzo5, "G0503M"}, {"X", marzo5, "G0503M"}, {"", marzo5, "G0503M"},
                     {"P", 0, ""}};
    for (const auto& c : stabilito) {
        TBeanSpedizione o;
        aggiungiServizio(o, S::GIORNSTAB, QLatin1String(c.parametro));
        o.cvDbBeanSpedizione.setCvDbdata_richiesta_consegna(c.data);
        EXPECT_EQ(calcolaBarcodeServizioConsegnaGiornoStabilitoSda(o).ResInfo, QLatin1String(c.barcode)) << c.parametro;
    }

    // With both delivery services set, the fixed-day barcode "G0503P" is returned rather than the
    // scheduled one built from "11111".
    TBeanSpedizione entrambi;
    aggiungiServizio(entrambi, S::CONSPROG, QStringLiteral("11111"));
    aggiungiServizio(entrambi, S::GIORNSTAB, QStringLiteral("P"));
    entrambi.cvDbBeanSpedizione.setCvDbdata_richiesta_consegna(marzo5);
    EXPECT_EQ(barcodeServizioConsegnaGiornoDefinito(entrambi), QStringLiteral("G0503P"));
    // An order with neither service gives a null QString, not merely an empty one.
    EXPECT_EQ(barcodeServizioConsegnaGiornoDefinito(TBeanSpedizione()), QString());
}

TEST(NoteEtichetta, ServicesFixedDayAndCashOnDelivery)
{
    // Here the date is a whole number of days, with no time part.
    const double marzo5 = QDate(1899, 12, 30).daysTo(QDate(2027, 3, 5));
    TBeanSpedizione soloGiorno;
    aggiungiServizio(soloGiorno, S::GIORNSTAB);
    soloGiorno.cvDbBeanSpedizione.setCvDbdata_richiesta_consegna(marzo5);
    // When the fixed delivery day is the only service, its text takes the first line and the
    // second line stays empty.
    TNoteEtichetta n = valorizzaNoteEtichetta(soloGiorno);
    EXPECT_EQ(n.linea1, QStringLiteral("CONSEGNA GIORNO STABILITO 05/03/2027"));
    EXPECT_TRUE(n.linea2.isEmpty());

    aggiungiServizio(soloGiorno, S::APPUNT);
    aggiungiServizio(soloGiorno, S::ASS);
    soloGiorno.cvDbBeanSpedizione.setCvDbcontrassegno(5);
    soloGiorno.cvDbBeanSpedizione.setCvDbimporto_contrassegno(1234.5);
    // Once other services are present, their names fill the first line, each followed by a blank.
    // The fixed day moves to the second line, the cash amount in Italian format (1.234,50) to the
    // third, and payment type 5 to the fourth as CONTANTI.
    n = valorizzaNoteEtichetta(soloGiorno);
    EXPECT_EQ(n.linea1, QStringLiteral("APPUNTAMENTO ASSICURAZIONE "));
    EXPECT_EQ(n.linea2, QStringLiteral("CONSEGNA GIORNO STABILITO 05/03/2027"));
    EXPECT_TRUE(n.linea3.startsWith(QStringLiteral("Importo Contrassegno: 1.234,50"))) << n.linea3.toStdString();
    EXPECT_EQ(n.linea4, QStringLiteral("Pagamento: CONTANTI"));
    EXPECT_TRUE(n.linea5.isEmpty());
}

// The description depends on RAC, RAC1, ADR and on whether the cash-on-delivery type is nonzero;
// types 1, 2 and 5 all add the cash-on-delivery suffix. Setting both RAC and RAC1 falls back to
// the plain description, as if neither were set.
TEST(Servizio, DescriptionByRegisteredLetterAndCashOnDelivery)
{
    struct Case {
        std::initializer_list<S> servizi;
        int contrassegno;
        const char* testo;
    } cases[] = {
        {{}, 0, "Invio Extralarge"},
        {{}, 1, "Invio Extralarge Contr."},
        {{S::RAC}, 0, "RACCOMANDATA"},
        {{S::RAC}, 5, "RACC.TA CTRA"},
        {{S::RAC1}, 0, "RACCOMANDATA UNO"},
        {{S::RAC1}, 5, "RACC.TA UNO CTRA"},
        {{S::RAC, S::ADR}, 0, "ADR RACC.TA"},
        {{S::RAC1, S::ADR}, 2, "ADR RACC.TA UNO CTRA"},
        {{S::RAC, S::RAC1}, 0, "Invio Extralarge"},
    };
    for (const auto& c : cases) {
        auto o = conServizi(c.servizi);
        o->cvDbBeanSpedizione.setCvDbcontrassegno(c.contrassegno);
        EXPECT_EQ(getServizio(*o), QLatin1String(c.testo)) << c.testo;
    }
}

TEST(Barcode2d, FieldsAndSeparators)
{
    auto o = ordineDiProva(7, 2);
    aggiungiServizio(*o, S::CONS10);
    // The second parcel of a two-parcel order gives 2 in its field. CONS10 puts "T10" near the
    // end, and the weight is written with a decimal comma. The empty fields between the pipes are
    // checked as well.
    EXPECT_EQ(barcode2dbig(*o, *o->cvDbBeanSpedizione.listcollo[1]),
              QStringLiteral("SDA000072|72||Caffe Verdi||Corso Como 5|20154|20154|Milano||ITA|2|Bottega Rossi||"
                             "Via dei Mille 12|40121|Bologna|BO|IT||||||02 1234567||T10|3,5|"));
}

// Each CR LF pair, lone CR, lone LF or tab becomes exactly one blank. So "a\r\n\r\nb" gives two
// blanks between the letters. Leading and trailing blanks, accented letters and the empty string
// pass through unchanged.
TEST(TestoSuUnaRiga, BreaksAndTabsBecomeBlanksEverythingElseStays)
{
    const struct {
        const char* testo;
        const char* atteso;
    } casi[] = {
        {"Citofono 12\nScala B", "Citofono 12 Scala B"},
        {"Citofono 12\r\nScala B", "Citofono 12 Scala B"},
        {"Citofono 12\rScala B", "Citofono 12 Scala B"},
        {"Citofono\t12", "Citofono 12"},
        {"a\r\n\r\nb\n\nc", "a  b  c"},
        {"\n  due  spazi \t", "   due  spazi  "},
        {"Nicolò Perché", "Nicolò Perché"},
        {"", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(testoSuUnaRiga(QString::fromUtf8(c.testo)).toStdString(), std::string(c.atteso)) << c.testo;

    // A note typed over lines is split as the words of one line, and its
    // two-dimensional code holds no line break either.
    auto o = ordineDiProva(8, 1);
    // The two rows returned, joined, must equal the flattened text, with no line break left in
    // either row.
    const CvNoteDestinatario note =
        dividiNoteDestinatario(QStringLiteral("Citofono 12\nScala B piano 3\r\nChiedere di Gino, portiere\tNon lasciare ai vicini"),
                               200, 400);
    EXPECT_EQ((note.riga1 + note.riga2).toStdString(),
              "Citofono 12 Scala B piano 3 Chiedere di Gino, portiere Non lasciare ai vicini");
    EXPECT_FALSE(note.riga1.contains(u'\n') || note.riga2.contains(u'\n'));
    // A CR LF inside the destination name comes out as one blank in the two-dimensional code.
    o->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Caffe\r\nVerdi"));
    EXPECT_TRUE(barcode2dbig(*o, *o->cvDbBeanSpedizione.listcollo[0]).contains(QLatin1String("||Caffe Verdi||")));
}
