// Typing orders and address-book entries through the corvane tool, with the
// checks of the order forms, against the development server.

#include "support/cli.h"
#include "support/devserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Esito = EsecuzioneCli;

// Each test gets its own development server and a fresh temporary documents folder, and is logged
// in before its body runs.
class FormsCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The documents folder and password are set on the runner before login. A failed login
        // stops the test right here, since ASSERT in SetUp aborts it.
        m_cli.documenti(m_docs.path()).password(QStringLiteral("demo2026"));
        const Esito login = corvane({"login", "--server", QString::fromStdString(m_server.baseUrl()), "--user", "demo"});
        ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    }

    Esito corvane(QStringList args)
    {
        // Every command except login gets the customer option appended, so the test bodies never
        // name a customer.
        if (args.first() != QLatin1String("login"))
            args << QStringLiteral("--customer") << QStringLiteral("ORVALIS");
        return m_cli.esegui(args);
    }

    QString file(const QJsonObject& o)
    {
        // Each call writes to a new numbered file (dati1.json, dati2.json, ...), so files passed
        // earlier in a test are never overwritten.
        const QString percorso = m_docs.filePath(QStringLiteral("dati%1.json").arg(++m_file));
        QFile f(percorso);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(o).toJson());
        return percorso;
    }

    static QJsonObject ordine()
    {
        // A complete order that the tool accepts, which tests alter one field at a time. The
        // recipient name carries accented letters, an apostrophe and an ampersand, the notes carry
        // surrounding blanks and the province is lower-case.
        return {{"mitt_nome", "Orvalis Abbigliamento S.r.l."}, {"mitt_indirizzo1", "Via Alessandro Volta 18"},
                {"mitt_cap", "20121"}, {"mitt_citta", "Milano"}, {"mitt_provincia", "MI"}, {"mitt_nazione", "IT"},
                {"dest_nome", "Caffè Dell'Àncora & Figli"}, {"dest_indirizzo1", "Piazza Maggiore 1 #3"},
                {"dest_cap", "40121"}, {"dest_citta", "Bologna"}, {"dest_provincia", "bo"}, {"dest_nazione", "IT"},
                {"dest_note", "  suonare due volte  "}, {"rif_cliente", "CLI-0001"}, {"n_colli", 3},
                {"peso", 12.35}, {"contrassegno", 5}, {"importo_contrassegno", 99999.99},
                {"servizi", QJsonArray{"CONSPIA", QJsonObject{{"servizio", "GIORNSTAB"}, {"parametro", "P"}}}},
                {"data_richiesta_consegna", "2099-01-03"}};
    }

    DevServerProcess m_server;
    QTemporaryDir m_docs;
    CorvaneCli m_cli;
    int m_file = 0;
};

} // namespace

// A new order: the id comes back, "show --json" gives what was typed (names
// trimmed, notes as typed, numbers as given, the fixed day moved off the
// weekend) and reads back into "new".
TEST_F(FormsCli, NewThenShow)
{
    Esito e = corvane({"orders", "new", "--json", file(ordine())});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    bool ok = false;
    // On success the tool prints only the new id, which must parse as an integer.
    const int id = e.out.trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << e.out.toStdString();

    e = corvane({"orders", "show", QString::number(id), "--json"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(e.out.toUtf8()).object();
    EXPECT_EQ(o["dest_nome"].toString(), QStringLiteral("Caffè Dell'Àncora & Figli"));
    // Notes and province come back exactly as typed, blanks and lower case included, unlike the
    // trimmed names.
    EXPECT_EQ(o["dest_note"].toString(), QStringLiteral("  suonare due volte  "));
    EXPECT_EQ(o["dest_provincia"].toString(), QStringLiteral("bo"));
    EXPECT_EQ(o["id_spedizione_stato"].toInt(), 1);
    EXPECT_EQ(o["n_colli"].toInt(), 3);
    // Doubles are compared exactly, so any rounding between input and output would fail.
    EXPECT_EQ(o["peso"].toDouble(), 12.35);
    EXPECT_EQ(o["importo_contrassegno"].toDouble(), 99999.99);
    EXPECT_EQ(o["data_richiesta_consegna"].toString(), QStringLiteral("2099-01-05")); // Saturday -> Monday
    const QJsonArray servizi = o["servizi"].toArray();
    ASSERT_EQ(servizi.size(), 2);
    // The second service was given as an object with a parameter, and that parameter must survive
    // the round trip.
    EXPECT_EQ(servizi[1].toObject()["parametro"].toString(), QStringLiteral("P"));

    e = corvane({"orders", "show", QString::number(id)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    // Without --json the tool prints a text view with a delivery line naming the recipient.
    EXPECT_TRUE(e.out.contains(QStringLiteral("Consegna: Caffè Dell'Àncora & Figli"))) << e.out.toStdString();

    QJsonObject copia = o;
    // Everything else goes back unchanged, including fields such as the state that show adds, and
    // must still be accepted.
    copia["rif_cliente"] = QStringLiteral("CLI-0002");
    e = corvane({"orders", "new", "--json", file(copia)});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
}

// What the form would refuse, the tool refuses with the same texts.
TEST_F(FormsCli, NewRefusesWhatTheFormRefuses)
{
    // Each case sets one field of the base order and names a text that standard error must
    // contain; every case expects exit code 1 and empty standard output.
    struct Caso {
        const char* campo;
        QJsonValue valore;
        const char* errore;
    } casi[] = {
        {"dest_nome", "", "Nome destinatario obbligatorio"},
        {"rif_cliente", "", "Riferimento spedizione obbligatorio"},
        {"importo_contrassegno", 0, "Importo contrassegno non valido"},
        {"dest_provincia", "XX", "Provincia di consegna non valida"},
        {"dest_nazione", "SM", "Provincia e nazione di consegna non coerenti"},
        {"n_colli", 1001, "n_colli deve essere un numero tra 1 e 1000"},
        {"dest_nome", "Una ragione sociale davvero troppo lunga per SDA", "dest_nome supera 40 caratteri"},
        {"servizi", QJsonArray{"RAC", "CONSPIA"}, "servizi supplementari non disponibili insieme"},
        {"servizi", QJsonArray{"GIORNSTAB"}, "GIORNSTAB richiede data_richiesta_consegna"},
        {"colore", "blu", "campo sconosciuto: colore"},
    };
    for (const Caso& c : casi) {
        QJsonObject o = ordine();
        // Services and the requested day are dropped first so that only the changed field can be
        // at fault. The GIORNSTAB case depends on the day being absent.
        o.remove(QStringLiteral("servizi"));
        o.remove(QStringLiteral("data_richiesta_consegna"));
        o[QLatin1String(c.campo)] = c.valore;
        const Esito e = corvane({"orders", "new", "--json", file(o)});
        EXPECT_EQ(e.codice, 1) << c.campo;
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.errore))) << c.campo << ": " << e.err.toStdString();
        EXPECT_TRUE(e.out.isEmpty());
    }
    // A postcode of another province is a question: refused without --yes, saved with it.
    QJsonObject o = ordine();
    // The sender's postcode given to the recipient; the message quotes the postcode and the
    // province as given, lower case kept.
    o["dest_cap"] = QStringLiteral("20121");
    Esito e = corvane({"orders", "new", "--json", file(o)});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Il CAP (20121) e la provincia (bo) della consegna non sono coerenti")))
        << e.err.toStdString();
    // With --yes the same order is saved and the tool exits 0.
    e = corvane({"orders", "new", "--json", file(o), "--yes"});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    // An unknown id on show is a plain error with exit code 1.
    e = corvane({"orders", "show", "999999"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("non trovato")));
}

TEST_F(FormsCli, AddressBookRoundTrip)
{
    // Lists one book as JSON, optionally filtered by a search text. A failing list is reported but
    // still parsed, which yields an empty array.
    auto elenco = [&](const char* libro, const QString& ricerca = {}) {
        QStringList args{"addresses", "list", libro, "--json"};
        if (!ricerca.isEmpty())
            args << QStringLiteral("--search") << ricerca;
        const Esito e = corvane(args);
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        return QJsonDocument::fromJson(e.out.toUtf8()).array();
    };
    EXPECT_EQ(elenco("--senders").size(), 2);
    // The development server starts with 2 senders and 8 recipients, and the counts further down
    // build on these.
    EXPECT_EQ(elenco("--recipients").size(), 8);

    // Name and telephone both carry surrounding blanks; the checks expect the name trimmed and the
    // telephone kept as typed.
    const QJsonObject voce{{"nome", "  Magazzino Nord "}, {"cap", "20121"}, {"citta", "Milano"},
                           {"telefono", " 02 1234 "}};
    Esito e = corvane({"addresses", "add", "--senders", "--json", file(voce)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QJsonArray trovati = elenco("--senders", QStringLiteral("Magazzino"));
    ASSERT_EQ(trovati.size(), 1);
    EXPECT_EQ(trovati[0].toObject()["nome"].toString(), QStringLiteral("Magazzino Nord"));
    EXPECT_EQ(trovati[0].toObject()["telefono"].toString(), QStringLiteral(" 02 1234 "));
    const QString id = QString::number(trovati[0].toObject()["id"].toInt());

    // A name made only of blanks counts as no field at all and is refused.
    e = corvane({"addresses", "add", "--senders", "--json", file(QJsonObject{{"nome", "   "}})});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Inserire almeno un campo")));

    // A delete without --yes stops at the confirmation question with exit 1 and removes nothing,
    // so the count stays at 3.
    e = corvane({"addresses", "delete", "--senders", id});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Eliminare i mittenti selezionati?")));
    EXPECT_EQ(elenco("--senders").size(), 3);
    e = corvane({"addresses", "delete", "--senders", id, "--yes"});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_EQ(elenco("--senders").size(), 2);
    // A list without a book option is a usage error, exit code 2.
    EXPECT_EQ(corvane({"addresses", "list"}).codice, 2);
}

// The decimal fields as JSON numbers or as texts typed the Italian or the
// English way: what "show --json" gives back is the number given, and a text
// that is not one number is refused naming the field.
TEST_F(FormsCli, DecimalsAsGivenRoundTrip)
{
    // A case with errore must fail naming the field; otherwise atteso is the exact double that
    // show must return.
    struct Caso {
        const char* campo;
        QJsonValue valore;
        double atteso;
        const char* errore;
    } casi[] = {
        {"volume", 0.04, 0.04, nullptr},
        {"volume", "0,04", 0.04, nullptr},
        {"peso", "2.5", 2.5, nullptr},
        {"peso", "2,5", 2.5, nullptr},
        {"peso", 1.235, 1.235, nullptr},
        {"importo_contrassegno", "12.50", 12.5, nullptr},
        {"importo_assicurazione", 2582.28, 2582.28, nullptr},
        {"peso", "1.250,5", 0, "Peso (kg): \"1.250,5\" non è un numero valido"},
        {"peso", "2,5,1", 0, "Peso (kg): \"2,5,1\" non è un numero valido"},
        {"peso", 1.2345, 0, "Peso (kg): al massimo 3 decimali"},
        {"volume", "abc", 0, "Volume (mc): \"abc\" non è un numero valido"},
        {"importo_assicurazione", 2582.29, 0, "Assicurazione: il valore deve essere compreso tra 0 e 2582,28"},
    };
    // "1.250,5" mixes both separators and "2,5,1" has two decimal commas, so both are refused.
    // 1.2345 has one decimal too many, and 2582.29 is one cent above the insurance maximum.
    int n = 0;
    for (const Caso& c : casi) {
        QJsonObject o = ordine();
        o.remove(QStringLiteral("servizi"));
        o.remove(QStringLiteral("data_richiesta_consegna"));
        // Each order gets its own reference, DEC-1, DEC-2 and so on.
        o["rif_cliente"] = QStringLiteral("DEC-%1").arg(++n);
        o[QLatin1String(c.campo)] = c.valore;
        Esito e = corvane({"orders", "new", "--json", file(o)});
        if (c.errore) {
            EXPECT_EQ(e.codice, 1) << c.campo;
            EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.errore))) << c.campo << ": " << e.err.toStdString();
            continue;
        }
        ASSERT_EQ(e.codice, 0) << c.campo << ": " << e.err.toStdString();
        // The id printed by new is passed straight to show.
        e = corvane({"orders", "show", e.out.trimmed(), "--json"});
        ASSERT_EQ(e.codice, 0) << e.err.toStdString();
        const QJsonObject letto = QJsonDocument::fromJson(e.out.toUtf8()).object();
        EXPECT_EQ(letto[QLatin1String(c.campo)].toDouble(), c.atteso) << c.campo;
        // The JSON text itself carries the number as given, not its float neighbour.
        EXPECT_FALSE(e.out.contains(QStringLiteral("0.0399999"))) << e.out.toStdString();
    }
}

// "addresses edit" changes the fields of the file and keeps the others; an
// unknown id and an overlong name are refused with their reasons.
TEST_F(FormsCli, AddressBookEdit)
{
    auto elenco = [&](const char* libro) {
        const Esito e = corvane({"addresses", "list", libro, "--json"});
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        return QJsonDocument::fromJson(e.out.toUtf8()).array();
    };
    // The same checks run on both books, each time on the book's first entry.
    for (const char* libro : {"--senders", "--recipients"}) {
        const QJsonObject prima = elenco(libro)[0].toObject();
        const QString id = QString::number(prima["id"].toInt());
        // Only telefono and note are sent. Name and city must come back as before, and the note
        // keeps its blanks.
        Esito e = corvane({"addresses", "edit", libro, id, "--json",
                           file(QJsonObject{{"telefono", "+39 0541 771234"}, {"note", "  citofono 3  "}})});
        ASSERT_EQ(e.codice, 0) << libro << ": " << e.err.toStdString();
        QJsonObject dopo;
        for (const QJsonValue& v : elenco(libro))
            if (v.toObject()["id"].toInt() == prima["id"].toInt())
                dopo = v.toObject();
        EXPECT_EQ(dopo["telefono"].toString(), QStringLiteral("+39 0541 771234")) << libro;
        EXPECT_EQ(dopo["note"].toString(), QStringLiteral("  citofono 3  ")) << libro;
        EXPECT_EQ(dopo["nome"].toString(), prima["nome"].toString()) << libro;
        EXPECT_EQ(dopo["citta"].toString(), prima["citta"].toString()) << libro;

        // 999999 is an id the test expects not to exist, and the message must quote it.
        e = corvane({"addresses", "edit", libro, "999999", "--json", file(QJsonObject{{"telefono", "1"}})});
        EXPECT_EQ(e.codice, 1);
        EXPECT_TRUE(e.err.contains(QStringLiteral("Voce di rubrica 999999 non trovata"))) << e.err.toStdString();
        // 41 characters, one over the 40 that the message names.
        e = corvane({"addresses", "edit", libro, id, "--json", file(QJsonObject{{"nome", QString(41, QLatin1Char('x'))}})});
        EXPECT_EQ(e.codice, 1);
        EXPECT_TRUE(e.err.contains(QStringLiteral("nome supera 40 caratteri"))) << e.err.toStdString();
        e = corvane({"addresses", "edit", libro, id, "--json", file(QJsonObject{{"colore", "blu"}})});
        EXPECT_EQ(e.codice, 1);
        EXPECT_TRUE(e.err.contains(QStringLiteral("campo sconosciuto: colore"))) << e.err.toStdString();
    }
    // An edit with no id is a usage error, exit code 2.
    EXPECT_EQ(corvane({"addresses", "edit", "--senders", "--json", file(QJsonObject{})}).codice, 2);
}
