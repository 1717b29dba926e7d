// corvane handover against the development server: the parcels of shipments
// printed on A4 labels, their codes read off the labels' pixels as a scanner
// reads them and typed on standard input.

#include "support/cli.h"
#include "support/devserver.h"
#include "support/strumentipdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Esito = EsecuzioneCli;

// Each test starts its own development server and documents folder.
class HandoverCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp logs in through the runner directly, so login gets no customer option.
        m_cli.documenti(m_docs.path()).modelliSorgente().password(QStringLiteral("demo2026"));
        const Esito login =
            m_cli.esegui({"login", "--server", QString::fromStdString(m_server.baseUrl()), "--user", "demo"});
        ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    }

    Esito corvane(QStringList args, const QByteArray& ingresso = {})
    {
        // Every command gets the customer option, plus optional bytes for standard input.
        args << QStringLiteral("--customer") << QStringLiteral("VISTARO");
        return m_cli.esegui(args, ingresso, 120000);
    }

    // A new order of `colli` parcels, confirmed and printed on A4: its id and
    // the parcel codes read off the label sheet.
    std::pair<QString, QStringList> stampata(const QString& rif, int colli)
    {
        const QJsonObject o{{"mitt_nome", "Vistaro Casa e Giardino S.n.c."},
                            {"mitt_indirizzo1", "Via Emilia Ponente 240"},
                            {"mitt_cap", "40133"},
                            {"mitt_citta", "Bologna"},
                            {"mitt_provincia", "BO"},
                            {"mitt_nazione", "IT"},
                            {"dest_nome", "Trattoria Dell'Àncora di Nicolò Sciascia"},
                            {"dest_indirizzo1", "Via Castelfranco 14"},
                            {"dest_cap", "40017"},
                            {"dest_citta", "San Giovanni in Persiceto"},
                            {"dest_provincia", "BO"},
                            {"dest_nazione", "IT"},
                            {"rif_cliente", rif},
                            {"n_colli", colli},
                            {"peso", 987.65}};
        const QString json = m_docs.filePath(rif + QStringLiteral(".json"));
        QFile f(json);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(o).toJson());
        f.close();
        // --yes answers any confirmation question the new order raises.
        Esito e = corvane({"orders", "new", "--json", json, "--yes"});
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        const QString id = e.out.trimmed();
        e = corvane({"orders", "confirm", id});
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        e = corvane({"labels", "print", id, "--format", "A4_4", "--yes"});
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        // The path of the printed PDF is the only output of print.
        const QString pdf = e.out.trimmed();
        QStringList codici;
        QTemporaryDir png;
        // Every page is rendered at 300 dpi and scanned for barcodes; from each result everything
        // after the first colon is kept as the code.
        for (int p = 1; p <= StrumentiPdf::numeroPagine(pdf); ++p)
            for (const QString& c : StrumentiPdf::codiciZbar(StrumentiPdf::renderizza(pdf, p, 300, png.path())))
                codici << c.section(QLatin1Char(':'), 1);
        // Sorted, so colli[0] is the lowest code and the cases below can name it reliably.
        codici.sort();
        EXPECT_EQ(codici.size(), colli) << codici.join(QLatin1Char(' ')).toStdString();
        return {id, codici};
    }

    DevServerProcess m_server;
    QTemporaryDir m_docs;
    CorvaneCli m_cli;
};

QByteArray righe(const QStringList& codici)
{
    // One code per line with a newline after the last too, so an empty list gives a single
    // newline.
    return codici.join(QLatin1Char('\n')).toUtf8() + '\n';
}

} // namespace

TEST_F(HandoverCli, ExitsZeroOnlyWhenEveryParcelWasScannedOnce)
{
    // A 14-parcel shipment to hand over, and a 2-parcel one whose codes act as parcels of another
    // shipment.
    const auto [id, colli] = stampata(QStringLiteral("SP-CONSEGNA-14"), 14);
    const auto [altro, suoi] = stampata(QStringLiteral("SP-RESTA-2"), 2);
    ASSERT_EQ(colli.size(), 14);
    ASSERT_EQ(suoi.size(), 2);
    // Keeps all but the last three characters of a real code and ends in 099; the test expects it
    // listed under other shipments, not as unrecognised.
    const QString fuoriSerie = colli.front().left(colli.front().size() - 3) + QStringLiteral("099");

    QStringList sporchi;
    for (const QString& c : colli)
        sporchi << QStringLiteral("  ") + c + QStringLiteral(" \r") << QString();
    QStringList incompleti = colli.mid(1);
    // Drops the lowest code, reads the sixth twice, and adds one code of the other shipment, the
    // crafted code and a code no shipment has.
    incompleti << colli[5] << suoi[0] << fuoriSerie << QStringLiteral("8001234567890");

    const struct Caso {
        const char* nome;
        QByteArray ingresso;
        int codice;
        QStringList fuori;  // lines of standard output
        QStringList errore; // words of standard error
    } casi[] = {
        {"every parcel once", righe(colli), 0, {QStringLiteral("Consegna al corriere: 14 di 14 colli")}, {}},
        {"blank lines, blanks and carriage returns",
         righe(sporchi),
         0,
         {QStringLiteral("Consegna al corriere: 14 di 14 colli")},
         {}},
        {"one missing, one doubled, two of other shipments, one unknown",
         righe(incompleti),
         3,
         {QStringLiteral("Consegna al corriere: 13 di 14 colli"), QStringLiteral("Mancanti (1): ") + colli[0],
          QStringLiteral("Letti due volte (1): ") + colli[5],
          QStringLiteral("Di altre spedizioni (2): ") + suoi[0] + QStringLiteral(", ") + fuoriSerie,
          QStringLiteral("Non riconosciuti (1): 8001234567890")},
         {QStringLiteral("Errore: consegna incompleta (13 di 14 colli): mancanti ") + colli[0]
          + QStringLiteral("; letti due volte ") + colli[5] + QStringLiteral("; di altre spedizioni ") + suoi[0]
          + QStringLiteral(", ") + fuoriSerie}},
        {"nothing scanned",
         QByteArray(),
         3,
         {QStringLiteral("Consegna al corriere: 0 di 14 colli")},
         {QStringLiteral("mancanti ") + colli.join(QStringLiteral(", "))}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Every case, passing or failing, must end with a delivery note whose path is the last
        // output line.
        const Esito e = corvane({"handover", id}, caso.ingresso);
        EXPECT_EQ(e.codice, caso.codice) << e.out.toStdString() << e.err.toStdString();
        const QStringList uscita = e.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& riga : caso.fuori)
            EXPECT_TRUE(uscita.contains(riga)) << riga.toStdString() << "\n" << e.out.toStdString();
        for (const QString& parte : caso.errore)
            EXPECT_TRUE(e.err.contains(parte)) << parte.toStdString() << "\n" << e.err.toStdString();
        // The note: one page with the count and the codes that do not belong.
        ASSERT_TRUE(uscita.last().startsWith(QStringLiteral("Nota di consegna: "))) << e.out.toStdString();
        // 18 is the length of "Nota di consegna: ", which leaves just the path.
        const QString nota = uscita.last().mid(18);
        EXPECT_TRUE(QFile::exists(nota)) << nota.toStdString();
        EXPECT_EQ(StrumentiPdf::numeroPagine(nota), 1);
        const QString testo = StrumentiPdf::testo(nota).simplified();
        // The count from the first expected line must also appear in the note's text.
        EXPECT_TRUE(testo.contains(caso.fuori.first().mid(21))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("SP-CONSEGNA-14"))) << testo.toStdString();
        EXPECT_TRUE(
            testo.contains(QStringLiteral("Trattoria Dell'Àncora di Nicolò Sciascia, San Giovanni in Persiceto")))
            << testo.toStdString();
        // Every failing case misses the lowest code, so the note must mark it as missing.
        if (caso.codice != 0) {
            EXPECT_TRUE(testo.contains(colli[0] + QStringLiteral(" MANCANTE"))) << testo.toStdString();
        }
    }

    // With --password-stdin the password comes first and the codes follow it.
    m_cli.password(QString());
    // With the runner's password cleared, the password is sent as the first line of standard
    // input, ahead of the codes; it is set again right after for the commands that follow.
    const Esito conPassword = corvane({"handover", id, "--password-stdin"}, "demo2026\n" + righe(colli));
    EXPECT_EQ(conPassword.codice, 0) << conPassword.err.toStdString();
    EXPECT_TRUE(conPassword.out.startsWith(QStringLiteral("Consegna al corriere: 14 di 14 colli\n")))
        << conPassword.out.toStdString();
    m_cli.password(QStringLiteral("demo2026"));

    // Both shipments at once: the other one's parcels tick too.
    const Esito insieme = corvane({"handover", id, altro}, righe(colli + suoi));
    EXPECT_EQ(insieme.codice, 0) << insieme.err.toStdString();
    // 16 of 16: both shipments' parcels count toward one handover.
    EXPECT_TRUE(insieme.out.startsWith(QStringLiteral("Consegna al corriere: 16 di 16 colli\n")))
        << insieme.out.toStdString();
}

TEST_F(HandoverCli, ShipmentsThatCannotBeHandedOverAreNamed)
{
    const Esito nuovi = corvane({"orders", "list", "--state", "1", "--json"});
    ASSERT_EQ(nuovi.codice, 0) << nuovi.err.toStdString();
    const QJsonArray lista = QJsonDocument::fromJson(nuovi.out.toUtf8()).array();
    ASSERT_FALSE(lista.isEmpty());
    // The first shipment the server lists in state 1 serves as one without a printed label, and
    // the expected message quotes that state.
    const QString nuovo = QString::number(lista.first()[QLatin1String("id_spedizione")].toInt());
    const struct {
        QStringList argomenti;
        int codice;
        QString errore;
    } casi[] = {
        {{"handover", "999999"},
         1,
         QStringLiteral("Errore: spedizione 999999 non trovata tra quelle da inviare del cliente")},
        {{"handover", "SP-1"}, 1, QStringLiteral("Errore: identificativo di spedizione non valido: SP-1")},
        {{"handover", nuovo},
         1,
         QStringLiteral("Errore: la spedizione %1 non ha l'etichetta stampata (stato 1)").arg(nuovo)},
        {{"handover"}, 2, QStringLiteral("Errore: indicare almeno una spedizione")},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.argomenti.join(QLatin1Char(' ')).toStdString());
        // The same single line is fed to every case; none may get as far as writing a delivery
        // note. A missing shipment argument exits 2, the other refusals exit 1.
        const Esito e = corvane(caso.argomenti, "600000000014001\n");
        EXPECT_EQ(e.codice, caso.codice);
        EXPECT_TRUE(e.err.contains(caso.errore)) << e.err.toStdString();
        EXPECT_FALSE(e.out.contains(QStringLiteral("Nota di consegna"))) << e.out.toStdString();
    }
}
