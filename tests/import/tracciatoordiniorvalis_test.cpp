// The customer's order file: header, short lines, every column of the
// layout, the date form and the failures.

#include "foundation/winansi.h"
#include "foundation/formato.h"
#include "import/tracciatoordiniorvalis.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Fifteen column names joined by ';'. A header or data line with any other field count is reported
// by line number.
const QString kIntestazione = QStringLiteral(
    "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
    "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
    "DeliveryPhoneMobile;CustomerEmail;Message");

// One data line with realistic values. Each test keeps the defaults and changes only the columns
// it checks.
struct Riga {
    QString numero = QStringLiteral("100245");
    QString data = QStringLiteral("2021-03-05 14:07:09");
    QString nome = QStringLiteral("Maria Grazia");
    QString cognome = QStringLiteral("Dell'Acqua Sanseverino");
    QString indirizzo1 = QStringLiteral("Via Giovanni Battista Pergolesi 128");
    QString indirizzo2 = QStringLiteral("Scala C, interno 14");
    QString cap = QStringLiteral("39100");
    QString citta = QStringLiteral("San Giovanni in Fiore di Sopra");
    QString provincia = QStringLiteral("Milano");
    QString nazione = QStringLiteral("italy");
    QString telefono = QStringLiteral("02 8765 4321");
    QString cellulare = QStringLiteral("+39 347 123 4567");
    QString email = QStringLiteral("maria.grazia.dellacqua@esempio-posta.it");
    QString messaggio = QStringLiteral("Payment accepted. Citofonare \"Rossi\"; lasciare al portiere");

    // Builds the line in header order. Text columns are wrapped in double quotes with inner quotes
    // doubled, so the default message becomes "Payment accepted. Citofonare ""Rossi""; lasciare al
    // portiere" and its ';' stays inside one field. Number, date, postcode, country, phones and
    // email are written bare. The company column is always "Ditta Srl", which lets the first test
    // show that the company never reaches the consignee name.
    QString testo() const
    {
        auto q = [](QString v) { return QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"'); };
        return QStringList{numero, data, q(QStringLiteral("Ditta Srl")), q(nome), q(cognome), q(indirizzo1), q(indirizzo2),
                           cap, q(citta), q(provincia), nazione, telefono, cellulare, email, q(messaggio)}
            .join(QLatin1Char(';'));
    }
};

// Every line, the last one too, ends with CRLF. The cases call these bytes Windows-1252, and a
// case that needs a cut last line appends raw bytes after this result.
QByteArray file(const QStringList& righe)
{
    // Line by line: the encoder turns control characters into blanks.
    QByteArray bytes;
    for (const QString& r : righe)
        bytes += WinAnsi::daTesto(r) + "\r\n";
    return bytes;
}

// Sender data passed to the parser's constructor. Six of these values reappear in the mitt
// columns, while the sender name and country come from the parser itself.
MittenteOrvalis magazzino()
{
    return {QStringLiteral("Via Alessandro Volta 18"), QStringLiteral("20121"), QStringLiteral("Milano"),
            QStringLiteral("MI"), QStringLiteral("spedizioni@orvalis.example"), QStringLiteral("0287654321")};
}

} // namespace

TEST(TracciatoOrvalis, HeaderAndTwoLinesGiveTwoOrdersWithEveryColumn)
{
    Riga prima;
    Riga seconda;
    // The second line differs in number and province, has no mobile, and its message is exactly
    // the payment text.
    seconda.numero = QStringLiteral("100246");
    seconda.cellulare.clear();
    seconda.provincia = QStringLiteral("Bozen");
    seconda.messaggio = QStringLiteral("Payment accepted");
    CvBeanList<TBeanSpedizione> ordini;
    const TMxEsito esito = TTracciatoOrdiniOrvalis(magazzino()).ParseBytesCsvOrdiniOrvalis(
        file({kIntestazione, prima.testo(), seconda.testo()}), ordini);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    ASSERT_EQ(ordini.size(), 2u);
    const auto& s = ordini[0]->cvDbBeanSpedizione;
    EXPECT_EQ(s.cvDbrif_cliente, QStringLiteral("100245"));
    // The order date is held as a number, and CvlFormato::daGiorni turns it back into a QDateTime
    // for the comparison.
    EXPECT_EQ(CvlFormato::daGiorni(s.cvDbdata_ordine), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(s.cvDbmitt_nome, QStringLiteral("Orvalis s.r.l."));
    EXPECT_EQ(s.cvDbmitt_indirizzo1, QStringLiteral("Via Alessandro Volta 18"));
    EXPECT_EQ(s.cvDbmitt_cap, QStringLiteral("20121"));
    EXPECT_EQ(s.cvDbmitt_citta, QStringLiteral("Milano"));
    EXPECT_EQ(s.cvDbmitt_provincia, QStringLiteral("MI"));
    EXPECT_EQ(s.cvDbmitt_nazione, QStringLiteral("IT"));
    EXPECT_EQ(s.cvDbmitt_email, QStringLiteral("spedizioni@orvalis.example"));
    EXPECT_EQ(s.cvDbmitt_telefono, QStringLiteral("0287654321"));
    // The assigned flags are set even for columns left empty, here the second sender address line,
    // the contact person and the note.
    EXPECT_TRUE(s.assignedmitt_indirizzo2 && s.cvDbmitt_indirizzo2.isEmpty());
    EXPECT_TRUE(s.assignedmitt_persona_riferimento && s.assignedmitt_note);
    EXPECT_EQ(s.cvDbid_corriere, 1);
    EXPECT_EQ(s.cvDbdest_nome, QStringLiteral("Maria Grazia Dell'Acqua Sanseverino")) << "company not used";
    EXPECT_EQ(s.cvDbdest_indirizzo1, QStringLiteral("Via Giovanni Battista Pergolesi 128"));
    EXPECT_EQ(s.cvDbdest_indirizzo2, QStringLiteral("Scala C, interno 14"));
    EXPECT_EQ(s.cvDbdest_cap, QStringLiteral("39100"));
    EXPECT_EQ(s.cvDbdest_citta, QStringLiteral("San Giovanni in Fiore di Sopra"));
    // The province column holds a name: "Milano" becomes "MI", and "Bozen" in the second order
    // becomes "BO".
    EXPECT_EQ(s.cvDbdest_provincia, QStringLiteral("MI"));
    EXPECT_EQ(s.cvDbdest_nazione, QStringLiteral("IT"));
    EXPECT_TRUE(s.assigneddest_persona_riferimento && s.cvDbdest_persona_riferimento.isEmpty());
    EXPECT_EQ(s.cvDbdest_email, QStringLiteral("maria.grazia.dellacqua@esempio-posta.it"));
    EXPECT_EQ(s.cvDbdest_telefono, QStringLiteral("+39 347 123 4567")) << "the mobile number wins";
    // The message loses its leading "Payment accepted." but keeps the blank after it. A message
    // that is exactly "Payment accepted" leaves an empty note.
    EXPECT_EQ(s.cvDbdest_note, QStringLiteral(" Citofonare \"Rossi\"; lasciare al portiere"));
    EXPECT_EQ(s.cvDbn_colli, 1);
    EXPECT_EQ(s.cvDbid_spedizione_stato, 1);
    EXPECT_TRUE(s.assignedn_colli && s.assignedid_spedizione_stato && s.assigneddata_ordine);

    const auto& t = ordini[1]->cvDbBeanSpedizione;
    EXPECT_EQ(t.cvDbdest_telefono, QStringLiteral("02 8765 4321")) << "empty mobile: the phone";
    EXPECT_EQ(t.cvDbdest_provincia, QStringLiteral("BO"));
    EXPECT_TRUE(t.cvDbdest_note.isEmpty());
}

// A header alone gives success and an empty list, so a file with no orders is not an error.
TEST(TracciatoOrvalis, HeaderOnlyGivesNoOrders)
{
    CvBeanList<TBeanSpedizione> ordini;
    EXPECT_TRUE(TTracciatoOrdiniOrvalis().ParseBytesCsvOrdiniOrvalis(file({kIntestazione}), ordini).isOk);
    EXPECT_TRUE(ordini.empty());
}

namespace {

// Keeps the first n fields by a plain split on ';' that ignores quotes. On a Riga, n = 14 drops
// exactly the quoted message, and n = 7 stops after the second address line.
QString campi(const QString& riga, int n)
{
    return QStringList(riga.split(QLatin1Char(';')).mid(0, n)).join(QLatin1Char(';'));
}

// A file of the layout as the shop's software may really write it, and what
// comes of it: the orders read, and the lines named as not orders.
struct CasoFile {
    const char* nome;
    QByteArray bytes;
    QStringList riferimenti;  // of the orders read, in order
    QStringList righeNonLette; // "riga N: ..." starts of the reasons, in order
    QString nomeDestinatario; // of the first order, when given
    QString nota;             // of the first order, when given
};

std::vector<CasoFile> casiFile()
{
    Riga a;
    a.numero = QStringLiteral("A1");
    Riga b;
    b.numero = QStringLiteral("B2");
    Riga accenti;
    accenti.numero = QStringLiteral("U8");
    accenti.nome = QStringLiteral("Niccolò");
    accenti.cognome = QStringLiteral("Perché D'Annunzio");
    Riga aCapo;
    aCapo.numero = QStringLiteral("NL");
    // The message carries an LF and a CRLF inside its quotes. The expected note has both as LF,
    // and the record spans three physical lines.
    aCapo.messaggio = QStringLiteral("Citofono 12\nScala B piano 3\r\nChiedere di Gino, portiere");
    const QString senzaChiusura = a.testo().replace(QStringLiteral("\"Maria Grazia\""), QStringLiteral("\"Mario\"Rossi"));
    Riga dataErrata;
    dataErrata.numero = QStringLiteral("D3");
    dataErrata.data = QStringLiteral("2021-02-30 10:00:00");
    Riga senzaNumero;
    senzaNumero.numero.clear();
    // Joins with CRLF and encodes as UTF-8 without going through file(), so line breaks inside
    // quoted fields are kept instead of becoming blanks.
    auto utf8 = [](const QStringList& righe) { return righe.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"; };
    // Blank lines and a line of bare separators are skipped without any error. The same accented
    // name must come out of UTF-8 with or without a byte order mark and out of Windows-1252.
    // Without a header, the first order line is spent as the header. Lines are counted physically,
    // so the cut line after the three-line NL record is riga 5.
    return {
        {"two orders", file({kIntestazione, a.testo(), b.testo()}), {"A1", "B2"}, {}, {}, {}},
        {"empty lines are skipped", file({kIntestazione, QString(), a.testo(), QStringLiteral(";;;"), b.testo()}),
         {"A1", "B2"}, {}, {}, {}},
        {"a quoted line break", utf8({kIntestazione, aCapo.testo(), b.testo()}), {"NL", "B2"}, {},
         {}, QStringLiteral("Citofono 12\nScala B piano 3\nChiedere di Gino, portiere")},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8({kIntestazione, accenti.testo()}), {"U8"}, {},
         QStringLiteral("Niccolò Perché D'Annunzio"), {}},
        {"UTF-8 without a mark", utf8({kIntestazione, accenti.testo()}), {"U8"}, {}, QStringLiteral("Niccolò Perché D'Annunzio"),
         {}},
        {"Windows-1252", file({kIntestazione, accenti.testo()}), {"U8"}, {}, QStringLiteral("Niccolò Perché D'Annunzio"), {}},
        {"a line of 14 fields", file({kIntestazione, a.testo(), campi(b.testo(), 14)}), {"A1"},
         {"riga 3: 14 campi invece di 15"}, {}, {}},
        {"a line of 16 fields", file({kIntestazione, a.testo() + QStringLiteral(";x")}), {}, {"riga 2: 16 campi invece di 15"}, {},
         {}},
        {"a header of 14 fields", file({campi(kIntestazione, 14), a.testo(), b.testo()}), {"A1", "B2"},
         {"riga 1: intestazione di 14 campi invece di 15"}, {}, {}},
        {"no header", file({a.testo(), b.testo()}), {"B2"}, {"riga 1: manca la riga di intestazione"}, {}, {}},
        {"text after a closing quote", file({kIntestazione, senzaChiusura, b.testo()}), {"B2"},
         {"riga 2: testo dopo le virgolette di chiusura"}, {}, {}},
        {"a date that does not exist", file({kIntestazione, dataErrata.testo(), b.testo()}), {"B2"},
         {"riga 2: data dell'ordine '2021-02-30 10:00:00' non è una data valida"}, {}, {}},
        {"an order without its number", file({kIntestazione, senzaNumero.testo()}), {}, {"riga 2: numero d'ordine"}, {}, {}},
        {"the last line cut while being written", file({kIntestazione, a.testo()}) + campi(b.testo(), 7).toLatin1(), {"A1"},
         {"riga 3: 7 campi invece di 15"}, {}, {}},
        {"a quote opened and never closed", file({kIntestazione, a.testo()}) + "B2;2021-03-05 14:07:09;\"Ditta\r\n", {"A1"},
         {"riga 3: virgolette aperte e mai chiuse"}, {}, {}},
        {"lines counted across quoted line breaks", utf8({kIntestazione, aCapo.testo(), campi(b.testo(), 14)}), {"NL"},
         {"riga 5: 14 campi invece di 15"}, {}, {}},
    };
}

} // namespace

// The references read must match in order, and the result is ok exactly when no reasons are
// expected.
TEST(TracciatoOrvalis, EveryLineIsAnOrderOrIsNamed)
{
    for (const CasoFile& c : casiFile()) {
        SCOPED_TRACE(c.nome);
        CvBeanList<TBeanSpedizione> ordini;
        const TMxEsito esito = TTracciatoOrdiniOrvalis().ParseBytesCsvOrdiniOrvalis(c.bytes, ordini);
        QStringList riferimenti;
        for (const auto& o : ordini)
            riferimenti << o->cvDbBeanSpedizione.cvDbrif_cliente;
        EXPECT_EQ(riferimenti, c.riferimenti);
        EXPECT_EQ(esito.isOk, c.righeNonLette.isEmpty()) << esito.ResError.toStdString();
        // Each reason is searched for from where the previous one was found, so the reasons must
        // appear in ResError in the listed order.
        qsizetype dove = 0;
        for (const QString& attesa : c.righeNonLette) {
            dove = esito.ResError.indexOf(attesa, dove);
            EXPECT_GE(dove, 0) << attesa.toStdString() << " in " << esito.ResError.toStdString();
        }
        if (!c.righeNonLette.isEmpty()) {
            EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore: "))) << esito.ResError.toStdString();
        }
        if (!c.nomeDestinatario.isEmpty() && !ordini.empty()) {
            EXPECT_EQ(ordini[0]->cvDbBeanSpedizione.cvDbdest_nome, c.nomeDestinatario);
        }
        if (!c.nota.isEmpty() && !ordini.empty()) {
            EXPECT_EQ(ordini[0]->cvDbBeanSpedizione.cvDbdest_note, c.nota);
        }
    }
}

// Separators '/' and 'T' are accepted as well as '-' and ' '. Digits after the seconds are
// dropped, so the .123 case gives 23:59:59 with no milliseconds. An impossible day, hour 25, a
// missing time, a letter in a digit place or empty text throw CvlDataNonValida.
TEST(TracciatoOrvalis, DatesAtFixedPositions)
{
    const struct {
        const char* testo;
        QDateTime atteso; // invalid: raises
    } casi[] = {
        {"2021-03-05 14:07:09", QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))},
        {"2021/03/05T14:07:09", QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))},
        {"2024-02-29 23:59:59.123", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2021-02-30 10:00:00", {}},
        {"2021-03-05 25:00:00", {}},
        {"2021-03-05", {}},
        {"2021-0a-05 10:00:00", {}},
        {"", {}},
    };
    for (const auto& c : casi) {
        if (c.atteso.isValid())
            EXPECT_EQ(TTracciatoOrdiniOrvalis::ParseDataConFormatoTracciato(QLatin1String(c.testo)), c.atteso) << c.testo;
        else
            EXPECT_THROW(TTracciatoOrdiniOrvalis::ParseDataConFormatoTracciato(QLatin1String(c.testo)), CvlDataNonValida)
                << c.testo;
    }
}

TEST(TracciatoOrvalis, BadDateIsNamedAndTheOtherLinesAreRead)
{
    Riga buona;
    Riga cattiva;
    cattiva.data = QStringLiteral("2021-02-30 10:00:00");
    CvBeanList<TBeanSpedizione> ordini;
    const TMxEsito esito =
        TTracciatoOrdiniOrvalis().ParseBytesCsvOrdiniOrvalis(file({kIntestazione, buona.testo(), cattiva.testo(), buona.testo()}), ordini);
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore: "))) << esito.ResError.toStdString();
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("riga 3: data dell'ordine '2021-02-30 10:00:00'"))) << esito.ResError.toStdString();
    EXPECT_EQ(ordini.size(), 2u);
}

// Written through file(), so "Forlì" is stored in the single-byte encoding and must come back
// intact.
TEST(TracciatoOrvalis, FilesFromDiskAndMissingFiles)
{
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("ordini_20210305.csv"));
    Riga r;
    r.citta = QStringLiteral("Forlì");
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file({kIntestazione, r.testo()}));
    f.close();
    CvBeanList<TBeanSpedizione> ordini;
    ASSERT_TRUE(TTracciatoOrdiniOrvalis().ParseFileCsvOrdiniOrvalis(nome, ordini).isOk);
    ASSERT_EQ(ordini.size(), 1u);
    EXPECT_EQ(ordini[0]->cvDbBeanSpedizione.cvDbdest_citta, QStringLiteral("Forlì"));

    // A missing file gives the open error and leaves the list as it was, here still holding the
    // order from the first read.
    const TMxEsito manca = TTracciatoOrdiniOrvalis().ParseFileCsvOrdiniOrvalis(dir.filePath(QStringLiteral("x.csv")), ordini);
    EXPECT_FALSE(manca.isOk);
    EXPECT_TRUE(manca.ResError.startsWith(QStringLiteral("Errore: Impossibile aprire il file"))) << manca.ResError.toStdString();
    EXPECT_EQ(ordini.size(), 1u);
}
