// The import dialog's logic against the dev server: files handed to
// readordini, orders appended across files, the customer correction, the
// shortened cells and the confirmation.

#include "import/importaordini.h"
#include "ordini/verificaspedizione.h"

#include "importtestsupport.h"

#include <QTemporaryDir>

namespace {

// Fixture that takes the dev server, the Documents folder and the session from ImportServerTest,
// and adds a temporary directory for the order files each test writes.
class ImportaOrdiniTest : public ImportServerTest {
protected:
    // Writes contenuto byte for byte, so each test controls the exact encoding and line ends the
    // importer sees, and returns the full path to pass to LeggiOrdiniDaFile.
    QString scrivi(const QString& nome, const QByteArray& contenuto)
    {
        const QString path = dir.filePath(nome);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(contenuto);
        return path;
    }

    // QTemporaryDir removes itself with the fixture, so every test starts from an empty folder and
    // file names can repeat across tests.
    QTemporaryDir dir;
};

// Header of the standard layout: twelve semicolon-separated columns ending in CR LF; riga must
// produce the same twelve fields in the same order.
const QByteArray kIntestazione =
    "rif_ordine_cliente;rif_cliente;dest_nome;dest_indirizzo1;dest_indirizzo2;dest_cap;dest_citta;dest_provincia;"
    "dest_note;n_colli;peso;servizi\r\n";

// Builds one data row for kIntestazione, for example riga("A-1") gives
// "A-1;SP-A-1;...;20121;Milano;MI;Citofonare Rossi;2;12,75;CONSPIA" plus CR LF, so rif is the
// order reference and "SP-" plus rif the shipment reference that ordiniSulServer later looks for.
QByteArray riga(const QString& rif, const QString& note = QStringLiteral("Citofonare Rossi"),
                const QString& provincia = QStringLiteral("MI"), const QString& cap = QStringLiteral("20121"))
{
    return (rif + QStringLiteral(";SP-") + rif + QStringLiteral(";\"Maria Grazia Dell'Acqua Sanseverino\";"
                                                               "Via Giovanni Battista Pergolesi 128;Scala C;")
            + cap + QStringLiteral(";Milano;") + provincia + QLatin1Char(';') + note + QStringLiteral(";2;12,75;CONSPIA\r\n"))
        .toUtf8();
}

} // namespace

TEST_F(ImportaOrdiniTest, FilesAreReadByTheServerAndAppended)
{
    accedi(QStringLiteral("ORVALIS"));
    TImportaOrdini dialogo;
    // ORVALIS has no layout of its own, so the dialog asks no question about the layout, unlike
    // VISTARO in the next test.
    EXPECT_FALSE(TImportaOrdini::chiediTracciato(*SessionLib()));
    const QString primo = scrivi(QStringLiteral("primo.csv"), kIntestazione + riga(QStringLiteral("A-1")) + riga(QStringLiteral("A-2")));
    const QString secondo = scrivi(QStringLiteral("secondo.csv"), kIntestazione + riga(QStringLiteral("B-1")));
    // The second read adds to the same list instead of replacing it: two rows from primo plus one
    // from secondo give three, with B-1 last.
    ASSERT_TRUE(TImportaOrdini::LeggiOrdiniDaFile(primo, TTracciatoOrdini::Standard, dialogo.listBeanSpedizione).isOk);
    ASSERT_TRUE(TImportaOrdini::LeggiOrdiniDaFile(secondo, TTracciatoOrdini::Standard, dialogo.listBeanSpedizione).isOk);
    ASSERT_EQ(dialogo.listBeanSpedizione.size(), 3u);
    EXPECT_EQ(dialogo.listBeanSpedizione[2]->cvDbBeanSpedizione.cvDbrif_ordine_cliente, QStringLiteral("B-1"));

    // The model reads the dialog's list directly: one row per order, 33 fixed columns whatever the
    // file contained.
    ImportaOrdiniModel modello(dialogo);
    EXPECT_EQ(modello.rowCount(), 3);
    EXPECT_EQ(modello.columnCount(), 33);
    // The customer code comes from the logged-in session, since the file has no such column.
    EXPECT_EQ(modello.testo(0, ImportaOrdiniModel::ColCodiceCliente), QStringLiteral("ORVALIS"));
    EXPECT_EQ(modello.testo(1, ImportaOrdiniModel::ColRifOrdine), QStringLiteral("A-2"));
    EXPECT_EQ(modello.testo(1, ImportaOrdiniModel::ColRifSpedizione), QStringLiteral("SP-A-2"));
    // The weight keeps the decimal comma exactly as written in the file.
    EXPECT_EQ(modello.testo(0, ImportaOrdiniModel::ColPeso), QStringLiteral("12,75"));
    EXPECT_EQ(modello.testo(0, ImportaOrdiniModel::ColNumeroColli), QStringLiteral("2"));
    // The services cell carries a trailing space after the code.
    EXPECT_EQ(modello.testo(0, ImportaOrdiniModel::ColServizi), QStringLiteral("CONSPIA "));
    // The file has no cash-on-delivery column, so the cell shows the description of type 0.
    EXPECT_EQ(modello.testo(0, ImportaOrdiniModel::ColContrassegno), descrizioneTipoContrassegno(0));
    EXPECT_EQ(ImportaOrdiniModel::intestazione(ImportaOrdiniModel::ColImportoAssicurata), QStringLiteral("Importo assicurata"));

    // Unreadable file: the server's reason, with the line; the rows stay.
    const QString rotto = scrivi(QStringLiteral("rotto.csv"), kIntestazione + "X-1;SP;Nome;Via;20121;Milano;MI;x;due;1;\r\n");
    const TMxEsito esito = TImportaOrdini::LeggiOrdiniDaFile(rotto, TTracciatoOrdini::Standard, dialogo.listBeanSpedizione);
    EXPECT_FALSE(esito.isOk);
    EXPECT_TRUE(esito.ResError.startsWith(QStringLiteral("Impossibile leggere il file rotto.csv: Riga 2"))) << esito.ResError.toStdString();
    // A failed read leaves the three rows already loaded untouched.
    EXPECT_EQ(dialogo.listBeanSpedizione.size(), 3u);
    // A path that does not exist fails through isOk as well, without an exception leaving the
    // call.
    EXPECT_FALSE(TImportaOrdini::LeggiOrdiniDaFile(dir.filePath(QStringLiteral("manca.csv")), TTracciatoOrdini::Standard,
                                                   dialogo.listBeanSpedizione).isOk);

    // Confirmed for the current customer: the server stores them all.
    const TMxEsito conferma = dialogo.ConfermaCaricamento();
    ASSERT_TRUE(conferma.isOk) << conferma.ResError.toStdString();
    // Counts the current customer's open orders whose rif_cliente is one of these references, so 3
    // means every row reached the server with the shipment reference from its second column.
    EXPECT_EQ(ordiniSulServer({QStringLiteral("SP-A-1"), QStringLiteral("SP-A-2"), QStringLiteral("SP-B-1")}), 3);
}

TEST_F(ImportaOrdiniTest, CustomerLayoutAndProvinceCorrection)
{
    accedi(QStringLiteral("VISTARO"));
    // VISTARO has its own layout, so the dialog asks, offering the customer's format first and the
    // standard one second.
    ASSERT_TRUE(TImportaOrdini::chiediTracciato(*SessionLib()));
    const QStringList opzioni = TImportaOrdini::opzioniTracciato(*SessionLib());
    ASSERT_EQ(opzioni.size(), 2);
    EXPECT_EQ(opzioni[0], QStringLiteral("Formato ") + SessionLib()->getDescrizioneCliente());
    EXPECT_EQ(opzioni[1], QStringLiteral("Formato standard"));

    // The customer's own layout: no header, columns in the configured order.
    const QString proprio = scrivi(QStringLiteral("vistaro.txt"),
                                   "PS-1;Anna Bianchi;Via Po 3;20121;Milano;xx;3331112222;1;2,5\n"
                                   "PS-2;Luca Verdi;Via Dante 7;20121;Milano;mi;3331113333;1;1\n"
                                   "PS-3;Sara Neri;Via Roma 1;99999;Altrove;xx;3331114444;1;1\n");
    TImportaOrdini dialogo;
    // Personalizzato reads rows with no header and nine fields in the order configured for this
    // customer.
    const TMxEsito esito = TImportaOrdini::LeggiOrdiniDaFile(proprio, TTracciatoOrdini::Personalizzato, dialogo.listBeanSpedizione);
    ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
    ASSERT_EQ(dialogo.listBeanSpedizione.size(), 3u);
    // "xx" is not a province, so it is replaced with MI, found from postcode 20121, and the field
    // is flagged as assigned.
    EXPECT_EQ(dialogo.listBeanSpedizione[0]->cvDbBeanSpedizione.cvDbdest_provincia, QStringLiteral("MI")) << "from the postcode";
    EXPECT_TRUE(dialogo.listBeanSpedizione[0]->cvDbBeanSpedizione.assigneddest_provincia);
    // "mi" is accepted as a valid province in lower case and kept as written.
    EXPECT_EQ(dialogo.listBeanSpedizione[1]->cvDbBeanSpedizione.cvDbdest_provincia, QStringLiteral("mi")) << "valid in lower case";
    // Postcode 99999 gives no province, so the invalid value stays.
    EXPECT_EQ(dialogo.listBeanSpedizione[2]->cvDbBeanSpedizione.cvDbdest_provincia, QStringLiteral("xx")) << "unknown postcode";
}

TEST_F(ImportaOrdiniTest, ShorteningHighlightsCellsAndFailedConfirmationKeepsThem)
{
    accedi(QStringLiteral("ORVALIS"));
    TImportaOrdini dialogo;
    // 301 characters, one more than the database length the later comment cites.
    const QString nota301 = QString(301, QLatin1Char('n'));
    const QString file = scrivi(QStringLiteral("lunghi.csv"), kIntestazione + riga(QStringLiteral("L-1"), nota301) + riga(QStringLiteral("L-2")));
    ASSERT_TRUE(TImportaOrdini::LeggiOrdiniDaFile(file, TTracciatoOrdini::Standard, dialogo.listBeanSpedizione).isOk);
    // Twelve characters set directly, to check a field that has no grid column; shortening leaves
    // eleven.
    dialogo.listBeanSpedizione[1]->cvDbBeanSpedizione.setCvDbrif_azienda(QStringLiteral("AZIENDA-0001"));

    // True here because at least one field was cut.
    EXPECT_TRUE(dialogo.TroncaCampiTroppoLunghi());
    const auto& s0 = dialogo.listBeanSpedizione[0]->cvDbBeanSpedizione;
    // With the default courier the note is cut twice: 301 to 300, then 300 to 80.
    EXPECT_EQ(s0.cvDbdest_note.size(), 80) << "300 for the database, then 80 for SDA";
    EXPECT_TRUE(dialogo.IsCellGridEvidenziata(0, QStringLiteral("Note di consegna")));
    // Address 2 is highlighted because its text "Scala C" was joined to address 1 with a space;
    // address 1 itself is not flagged.
    EXPECT_TRUE(dialogo.IsCellGridEvidenziata(0, QStringLiteral("Indirizzo 2 destinatario")));
    EXPECT_EQ(s0.cvDbdest_indirizzo1, QStringLiteral("Via Giovanni Battista Pergolesi 128 Scala C"));
    EXPECT_FALSE(dialogo.IsCellGridEvidenziata(0, QStringLiteral("Indirizzo destinatario")));
    EXPECT_EQ(dialogo.listBeanSpedizione[1]->cvDbBeanSpedizione.cvDbrif_azienda, QStringLiteral("AZIENDA-000"));
    // Highlights are two parallel lists, one row number and one column header per shortened cell,
    // so their sizes must match.
    EXPECT_EQ(dialogo.listNumeroRigaEvidenziata.size(), dialogo.listNomeHeaderColonnaEvidenziata.size());
    // The rif_azienda entry uses an empty header, since no grid column shows it.
    EXPECT_TRUE(dialogo.listNomeHeaderColonnaEvidenziata.contains(QString())) << "rif_azienda has no column";
    ImportaOrdiniModel modello(dialogo);
    // EvidenziataRole exposes the highlight to the view; row 1 kept the default note and is not
    // flagged.
    EXPECT_TRUE(modello.data(modello.index(0, ImportaOrdiniModel::ColDestNote), ImportaOrdiniModel::EvidenziataRole).toBool());
    EXPECT_FALSE(modello.data(modello.index(1, ImportaOrdiniModel::ColDestNote), ImportaOrdiniModel::EvidenziataRole).toBool());

    // Database lengths only (another courier): 301 -> 300.
    TImportaOrdini altro;
    ASSERT_TRUE(TImportaOrdini::LeggiOrdiniDaFile(file, TTracciatoOrdini::Standard, altro.listBeanSpedizione).isOk);
    // Courier 2 skips the 80-character cut, so only the database length of 300 applies.
    altro.idCorriereSelezionato = 2;
    EXPECT_TRUE(altro.TroncaCampiTroppoLunghi());
    EXPECT_EQ(altro.listBeanSpedizione[0]->cvDbBeanSpedizione.cvDbdest_note.size(), 300);
    EXPECT_TRUE(altro.IsCellGridEvidenziata(0, QStringLiteral("Note di consegna")));

    // Refused: the rows, their values and their highlights stay; a retry succeeds.
    TCvDbBeancliente* cliente = SessionLib()->getCliente();
    const int32_t id = cliente->cvDbid_cliente;
    // An id the server refuses makes the confirmation fail without touching the loaded rows.
    cliente->cvDbid_cliente = 987654;
    const TMxEsito rifiutata = dialogo.ConfermaCaricamento();
    EXPECT_FALSE(rifiutata.isOk);
    EXPECT_TRUE(rifiutata.ResError.startsWith(QStringLiteral("Errore: "))) << rifiutata.ResError.toStdString();
    // After the refusal the rows, the cut values and the highlights are still there, so restoring
    // the id and confirming again stores both orders.
    EXPECT_EQ(dialogo.listBeanSpedizione.size(), 2u);
    EXPECT_TRUE(dialogo.IsCellGridEvidenziata(0, QStringLiteral("Note di consegna")));
    cliente->cvDbid_cliente = id;
    ASSERT_TRUE(dialogo.ConfermaCaricamento().isOk);
    EXPECT_EQ(ordiniSulServer({QStringLiteral("SP-L-1"), QStringLiteral("SP-L-2")}), 2);

    // With no current customer, confirmation stops with the fixed message.
    SessionLib()->setCliente(QString());
    EXPECT_EQ(dialogo.ConfermaCaricamento().ResError, QStringLiteral("Cliente non definito"));
}
