// The customer's order file: header, short lines, every column of the
// layout, the date form and the failures.

#include "documents/winansi.h"
#include "foundation/formato.h"
#include "import/tracciatoordiniorvalis.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

const QString kIntestazione = QStringLiteral(
    "OrderNo;DateAdded;DeliveryCompanyName;DeliveryFirstname;DeliveryLastname;DeliveryAddressLine1;"
    "DeliveryAddressLine2;DeliveryPostcode;DeliveryCity;DeliveryState;DeliveryCountry;DeliveryPhone;"
    "DeliveryPhoneMobile;CustomerEmail;Message");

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

    QString testo() const
    {
        auto q = [](QString v) { return QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"'); };
        return QStringList{numero, data, q(QStringLiteral("Ditta Srl")), q(nome), q(cognome), q(indirizzo1), q(indirizzo2),
                           cap, q(citta), q(provincia), nazione, telefono, cellulare, email, q(messaggio)}
            .join(QLatin1Char(';'));
    }
};

QByteArray file(const QStringList& righe)
{
    // Line by line: the encoder turns control characters into blanks.
    QByteArray bytes;
    for (const QString& r : righe)
        bytes += WinAnsi::daTesto(r) + "\r\n";
    return bytes;
}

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
    EXPECT_EQ(CvlFormato::daGiorni(s.cvDbdata_ordine), QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(s.cvDbmitt_nome, QStringLiteral("Orvalis s.r.l."));
    EXPECT_EQ(s.cvDbmitt_indirizzo1, QStringLiteral("Via Alessandro Volta 18"));
    EXPECT_EQ(s.cvDbmitt_cap, QStringLiteral("20121"));
    EXPECT_EQ(s.cvDbmitt_citta, QStringLiteral("Milano"));
    EXPECT_EQ(s.cvDbmitt_provincia, QStringLiteral("MI"));
    EXPECT_EQ(s.cvDbmitt_nazione, QStringLiteral("IT"));
    EXPECT_EQ(s.cvDbmitt_email, QStringLiteral("spedizioni@orvalis.example"));
    EXPECT_EQ(s.cvDbmitt_telefono, QStringLiteral("0287654321"));
    EXPECT_TRUE(s.assignedmitt_indirizzo2 && s.cvDbmitt_indirizzo2.isEmpty());
    EXPECT_TRUE(s.assignedmitt_persona_riferimento && s.assignedmitt_note);
    EXPECT_EQ(s.cvDbid_corriere, 1);
    EXPECT_EQ(s.cvDbdest_nome, QStringLiteral("Maria Grazia Dell'Acqua Sanseverino")) << "company not used";
    EXPECT_EQ(s.cvDbdest_indirizzo1, QStringLiteral("Via Giovanni Battista Pergolesi 128"));
    EXPECT_EQ(s.cvDbdest_indirizzo2, QStringLiteral("Scala C, interno 14"));
    EXPECT_EQ(s.cvDbdest_cap, QStringLiteral("39100"));
    EXPECT_EQ(s.cvDbdest_citta, QStringLiteral("San Giovanni in Fiore di Sopra"));
    EXPECT_EQ(s.cvDbdest_provincia, QStringLiteral("MI"));
    EXPECT_EQ(s.cvDbdest_nazione, QStringLiteral("IT"));
    EXPECT_TRUE(s.assigneddest_persona_riferimento && s.cvDbdest_persona_riferimento.isEmpty());
    EXPECT_EQ(s.cvDbdest_email, QStringLiteral("maria.grazia.dellacqua@esempio-posta.it"));
    EXPECT_EQ(s.cvDbdest_telefono, QStringLiteral("+39 347 123 4567")) << "the mobile number wins";
    EXPECT_EQ(s.cvDbdest_note, QStringLiteral(" Citofonare \"Rossi\"; lasciare al portiere"));
    EXPECT_EQ(s.cvDbn_colli, 1);
    EXPECT_EQ(s.cvDbid_spedizione_stato, 1);
    EXPECT_TRUE(s.assignedn_colli && s.assignedid_spedizione_stato && s.assigneddata_ordine);

    const auto& t = ordini[1]->cvDbBeanSpedizione;
    EXPECT_EQ(t.cvDbdest_telefono, QStringLiteral("02 8765 4321")) << "empty mobile: the phone";
    EXPECT_EQ(t.cvDbdest_provincia, QStringLiteral("BO"));
    EXPECT_TRUE(t.cvDbdest_note.isEmpty());
}

TEST(TracciatoOrvalis, HeaderOnlyAndShortLines)
{
    CvBeanList<TBeanSpedizione> ordini;
    TTracciatoOrdiniOrvalis tracciato;
    EXPECT_TRUE(tracciato.ParseBytesCsvOrdiniOrvalis(file({kIntestazione}), ordini).isOk);
    EXPECT_TRUE(ordini.empty());

    // A header of 14 fields is skipped: the first order line becomes the header.
    const QString corta = QStringList(kIntestazione.split(QLatin1Char(';')).mid(0, 14)).join(QLatin1Char(';'));
    Riga a;
    Riga b;
    b.numero = QStringLiteral("B");
    EXPECT_TRUE(tracciato.ParseBytesCsvOrdiniOrvalis(file({corta, a.testo(), b.testo()}), ordini).isOk);
    ASSERT_EQ(ordini.size(), 1u);
    EXPECT_EQ(ordini[0]->cvDbBeanSpedizione.cvDbrif_cliente, QStringLiteral("B"));

    // A 14-field order line is skipped; extra fields are ignored.
    ordini.clear();
    EXPECT_TRUE(tracciato.ParseBytesCsvOrdiniOrvalis(file({kIntestazione, corta, a.testo() + QStringLiteral(";extra;x")}), ordini).isOk);
    ASSERT_EQ(ordini.size(), 1u);
}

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

TEST(TracciatoOrvalis, BadDateFailsTheFileKeepingEarlierOrders)
{
    Riga buona;
    Riga cattiva;
    cattiva.data = QStringLiteral("2021-02-30 10:00:00");
    CvBeanList<TBeanSpedizione> ordini;
    const TMxEsito esito =
        TTracciatoOrdiniOrvalis().ParseBytesCsvOrdiniOrvalis(file({kIntestazione, buona.testo(), cattiva.testo(), buona.testo()}), ordini);
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Errore: "))) << esito.ResError.toStdString();
    EXPECT_TRUE(esito.ResError.contains(QStringLiteral("2021-02-30"))) << esito.ResError.toStdString();
    EXPECT_EQ(ordini.size(), 1u);
}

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

    const TMxEsito manca = TTracciatoOrdiniOrvalis().ParseFileCsvOrdiniOrvalis(dir.filePath(QStringLiteral("x.csv")), ordini);
    EXPECT_FALSE(manca.isOk);
    EXPECT_TRUE(manca.ResError.startsWith(QStringLiteral("Errore: Impossibile aprire il file"))) << manca.ResError.toStdString();
    EXPECT_EQ(ordini.size(), 1u);
}
