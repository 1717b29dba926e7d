// readordini: the standard CSV layout and the customer layouts.

#include "devserverclient.h"
#include "foundation/zlibbase64.h"

namespace {

class ReadOrdiniTest : public DevServerSuite {
protected:
    // Sends one read-orders call for the given customer and file through chiama. The file name is
    // fixed so that the failure cases can check that each error text names "ordini.csv". The
    // layout defaults to Standard.
    TActionReadOrdiniResponse leggi(const QString& cliente, const QByteArray& file,
                                    TTracciatoOrdini tracciato = TTracciatoOrdini::Standard)
    {
        TActionReadOrdiniRequest req;
        req.codiceCliente = cliente;
        req.nomeFileOrdini = QStringLiteral("C:\\Ordini\\ordini.csv");
        // The file bytes go out as base64 text from base64EncodeLines. Base64 output is plain
        // ASCII, so the Latin-1 conversion to QString keeps every character.
        req.bytesFileOrdiniInBase64 = QString::fromLatin1(base64EncodeLines(file));
        req.tracciatoOrdini = tracciato;
        return chiama<TActionReadOrdiniResponse>(url(), req);
    }
};

// Header row for the standard layout: twelve column names separated by semicolons and ended by
// CRLF. The cases below put it in front of their data rows.
const QByteArray kIntestazione = "rif_ordine_cliente;rif_cliente;dest_nome;dest_indirizzo1;dest_cap;dest_citta;"
                                 "dest_provincia;n_colli;peso;contrassegno;importo_contrassegno;servizi\r\n";

} // namespace

TEST_F(ReadOrdiniTest, StandardLayoutGivesOrdersReadyToInsert)
{
    // The file opens with a UTF-8 byte-order mark. The first row quotes a name that contains the
    // separator and writes the weight with a decimal comma ("3,5" is expected as 3.5). Its
    // services column holds two entries, the second with a value after "=". The second row leaves
    // the services column empty and has an accented city name.
    const QByteArray file = "\xEF\xBB\xBF" + kIntestazione
        + "A-1;R-1;\"Rossi; Mario\";Via Roma 1;20121;Milano;MI;2;3,5;5;12.50;CONSPIA CONSPROG=11111\r\n"
          "A-2;R-2;Città Bella;Piazza Duomo 2;50122;Firenze;FI;1;1;0;0;\r\n";
    auto resp = leggi(QStringLiteral("ORVALIS"), file);
    ASSERT_EQ(resp.beanMeta.codErrore, 0);
    ASSERT_TRUE(resp.descErroreLettura.isEmpty()) << resp.descErroreLettura.toStdString();
    ASSERT_EQ(resp.listBeanSpedizione->size(), 2u);
    const auto& o = *(*resp.listBeanSpedizione)[0];
    const auto& s = o.cvDbBeanSpedizione;
    EXPECT_EQ(s.cvDbdest_nome, QStringLiteral("Rossi; Mario"));
    EXPECT_EQ(s.cvDbn_colli, 2);
    EXPECT_DOUBLE_EQ(s.cvDbpeso, 3.5);
    EXPECT_DOUBLE_EQ(s.cvDbimporto_contrassegno, 12.5);
    // A standard-layout order for ORVALIS is expected to come back tied to customer id 1, in state
    // 1, and with the customer's default sender filled in.
    EXPECT_EQ(s.cvDbid_cliente, 1);
    EXPECT_EQ(s.cvDbid_spedizione_stato, 1);
    EXPECT_EQ(s.cvDbmitt_nome, QStringLiteral("Orvalis Abbigliamento S.r.l.")) << "mittente predefinito";
    EXPECT_EQ(o.cvDbBeanCliente.cvDbcod_cliente, QStringLiteral("ORVALIS"));
    ASSERT_EQ(o.listServiziSupplementi.size(), 2u);
    EXPECT_EQ(o.listServiziSupplementi[1]->cvDbid_servizio_supplemento, 31);
    EXPECT_EQ(o.listServiziSupplementi[1]->cvDbparametro, QStringLiteral("11111"));
    EXPECT_EQ((*resp.listBeanSpedizione)[1]->cvDbBeanSpedizione.cvDbdest_nome, QStringLiteral("Città Bella"));

    // The orders the server read are accepted back as they are.
    TActionInsertSpedizioniRequest ins;
    // The insert request lends the response's own list for the call and reclaims it afterwards.
    // The test expects the orders exactly as read to be inserted with code 0.
    ins.listBeanSpedizione.lend(*resp.listBeanSpedizione);
    EXPECT_EQ(chiama<TActionInsertSpedizioniResponse>(url(), ins).beanMeta.codErrore, 0);
    ins.listBeanSpedizione.reclaim();
}

// A read error is not a call error: codErrore stays 0, and the reason goes into descErroreLettura
// with no orders. Rows are counted with the header as row 1. In "campi mancanti" the first data
// row is complete, so the short row "A;B;C" is reported as "Riga 3". The "binario" bytes carry an
// explicit length of 11 because they contain a zero byte.
TEST_F(ReadOrdiniTest, UnreadableFilesNameLineAndReason)
{
    const struct {
        const char* nome;
        QByteArray file;
        const char* atteso;
    } casi[] = {
        {"campi mancanti", kIntestazione + "A;B;C;Via;20121;Milano;MI;1;1;0;0;\r\nA;B;C\r\n", "Riga 3"},
        {"numero", kIntestazione + "A;B;C;Via;20121;Milano;MI;due;1;0;0;\r\n", "Riga 2"},
        {"servizio", kIntestazione + "A;B;C;Via;20121;Milano;MI;1;1;0;0;NONESISTE\r\n", "NONESISTE"},
        {"colonna", QByteArray("colore;dest_nome\r\nrosso;x\r\n"), "colore"},
        {"virgolette", kIntestazione + "A;B;\"C;Via;20121;Milano;MI;1;1;0;0;\r\n", "virgolette"},
        {"vuoto", QByteArray(), "vuoto"},
        {"binario", QByteArray("\xFF\xFE\x00\x01garbage", 11), "UTF-8"},
        {"destinatario", kIntestazione + "A;B;;Via;20121;Milano;MI;1;1;0;0;\r\n", "Riga 2"},
    };
    for (const auto& c : casi) {
        auto resp = leggi(QStringLiteral("ORVALIS"), c.file);
        EXPECT_EQ(resp.beanMeta.codErrore, 0) << c.nome;
        EXPECT_TRUE(resp.descErroreLettura.contains(QLatin1String(c.atteso))) << c.nome << ": "
                                                                               << resp.descErroreLettura.toStdString();
        EXPECT_TRUE(resp.descErroreLettura.contains(QLatin1String("ordini.csv"))) << c.nome;
        EXPECT_TRUE(resp.listBeanSpedizione->empty()) << c.nome;
    }
}

// The customer layout is refused for a customer with none configured, but still with code 0 and a
// reason. For VISTARO it reads a headerless LF-ended row, taking the phone from the seventh field
// and giving customer id 2. A customer the server does not know fails the call itself with code 1.
TEST_F(ReadOrdiniTest, CustomerLayoutOnlyWhereConfigured)
{
    auto rifiutato = leggi(QStringLiteral("ORVALIS"), "x;y\r\n", TTracciatoOrdini::Personalizzato);
    EXPECT_EQ(rifiutato.beanMeta.codErrore, 0);
    EXPECT_TRUE(rifiutato.descErroreLettura.contains(QStringLiteral("non è configurato")))
        << rifiutato.descErroreLettura.toStdString();

    const QByteArray file = "PS-9;Bianchi Anna;Via Po 3;10121;Torino;TO;3331112222;1;2,5\n";
    auto letto = leggi(QStringLiteral("VISTARO"), file, TTracciatoOrdini::Personalizzato);
    ASSERT_TRUE(letto.descErroreLettura.isEmpty()) << letto.descErroreLettura.toStdString();
    ASSERT_EQ(letto.listBeanSpedizione->size(), 1u);
    EXPECT_EQ((*letto.listBeanSpedizione)[0]->cvDbBeanSpedizione.cvDbdest_telefono, QStringLiteral("3331112222"));
    EXPECT_EQ((*letto.listBeanSpedizione)[0]->cvDbBeanSpedizione.cvDbid_cliente, 2);

    auto estraneo = leggi(QStringLiteral("ALTROCLI"), kIntestazione);
    EXPECT_EQ(estraneo.beanMeta.codErrore, 1);
}
