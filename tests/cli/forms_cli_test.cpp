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

class FormsCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cli.documenti(m_docs.path()).password(QStringLiteral("demo2026"));
        const Esito login = corvane({"login", "--server", QString::fromStdString(m_server.baseUrl()), "--user", "demo"});
        ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    }

    Esito corvane(QStringList args)
    {
        if (args.first() != QLatin1String("login"))
            args << QStringLiteral("--customer") << QStringLiteral("ORVALIS");
        return m_cli.esegui(args);
    }

    QString file(const QJsonObject& o)
    {
        const QString percorso = m_docs.filePath(QStringLiteral("dati%1.json").arg(++m_file));
        QFile f(percorso);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(o).toJson());
        return percorso;
    }

    static QJsonObject ordine()
    {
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
// trimmed, notes as typed, single-precision numbers, the fixed day moved off
// the weekend) and reads back into "new".
TEST_F(FormsCli, NewThenShow)
{
    Esito e = corvane({"orders", "new", "--json", file(ordine())});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    bool ok = false;
    const int id = e.out.trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << e.out.toStdString();

    e = corvane({"orders", "show", QString::number(id), "--json"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(e.out.toUtf8()).object();
    EXPECT_EQ(o["dest_nome"].toString(), QStringLiteral("Caffè Dell'Àncora & Figli"));
    EXPECT_EQ(o["dest_note"].toString(), QStringLiteral("  suonare due volte  "));
    EXPECT_EQ(o["dest_provincia"].toString(), QStringLiteral("bo"));
    EXPECT_EQ(o["id_spedizione_stato"].toInt(), 1);
    EXPECT_EQ(o["n_colli"].toInt(), 3);
    EXPECT_EQ(o["peso"].toDouble(), double(12.35f));
    EXPECT_EQ(o["importo_contrassegno"].toDouble(), double(99999.99f));
    EXPECT_EQ(o["data_richiesta_consegna"].toString(), QStringLiteral("2099-01-05")); // Saturday -> Monday
    const QJsonArray servizi = o["servizi"].toArray();
    ASSERT_EQ(servizi.size(), 2);
    EXPECT_EQ(servizi[1].toObject()["parametro"].toString(), QStringLiteral("P"));

    e = corvane({"orders", "show", QString::number(id)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("Consegna: Caffè Dell'Àncora & Figli"))) << e.out.toStdString();

    QJsonObject copia = o;
    copia["rif_cliente"] = QStringLiteral("CLI-0002");
    e = corvane({"orders", "new", "--json", file(copia)});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
}

// What the form would refuse, the tool refuses with the same texts.
TEST_F(FormsCli, NewRefusesWhatTheFormRefuses)
{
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
    o["dest_cap"] = QStringLiteral("20121");
    Esito e = corvane({"orders", "new", "--json", file(o)});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Il CAP (20121) e la provincia (bo) della consegna non sono coerenti")))
        << e.err.toStdString();
    e = corvane({"orders", "new", "--json", file(o), "--yes"});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    e = corvane({"orders", "show", "999999"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("non trovato")));
}

TEST_F(FormsCli, AddressBookRoundTrip)
{
    auto elenco = [&](const char* libro, const QString& ricerca = {}) {
        QStringList args{"addresses", "list", libro, "--json"};
        if (!ricerca.isEmpty())
            args << QStringLiteral("--search") << ricerca;
        const Esito e = corvane(args);
        EXPECT_EQ(e.codice, 0) << e.err.toStdString();
        return QJsonDocument::fromJson(e.out.toUtf8()).array();
    };
    EXPECT_EQ(elenco("--senders").size(), 2);
    EXPECT_EQ(elenco("--recipients").size(), 8);

    const QJsonObject voce{{"nome", "  Magazzino Nord "}, {"cap", "20121"}, {"citta", "Milano"},
                           {"telefono", " 02 1234 "}};
    Esito e = corvane({"addresses", "add", "--senders", "--json", file(voce)});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    const QJsonArray trovati = elenco("--senders", QStringLiteral("Magazzino"));
    ASSERT_EQ(trovati.size(), 1);
    EXPECT_EQ(trovati[0].toObject()["nome"].toString(), QStringLiteral("Magazzino Nord"));
    EXPECT_EQ(trovati[0].toObject()["telefono"].toString(), QStringLiteral(" 02 1234 "));
    const QString id = QString::number(trovati[0].toObject()["id"].toInt());

    e = corvane({"addresses", "add", "--senders", "--json", file(QJsonObject{{"nome", "   "}})});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Inserire almeno un campo")));

    e = corvane({"addresses", "delete", "--senders", id});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Eliminare i mittenti selezionati?")));
    EXPECT_EQ(elenco("--senders").size(), 3);
    e = corvane({"addresses", "delete", "--senders", id, "--yes"});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_EQ(elenco("--senders").size(), 2);
    EXPECT_EQ(corvane({"addresses", "list"}).codice, 2);
}
