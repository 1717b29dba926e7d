// corvane import through the command line against the dev server: rows and
// shortened cells first, stored only with --yes.

#include "support/cli.h"
#include "support/devserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Esito = EsecuzioneCli;

// Fixture for the import tests. Members are built in declaration order: the dev server first, then
// the temporary documents folder, then the CLI runner, and they are destroyed in reverse. SetUp
// then logs the runner in as "demo" against that server, so every test starts with a fresh server
// and a logged-in CLI.
class ImportCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner's documents folder and password are set before the first command, so login
        // and every later command in the test run with the same folder and password.
        m_cli.documenti(m_docs.path()).password(QStringLiteral("demo2026"));
        const Esito login = corvane({"login", "--server", QString::fromStdString(m_server.baseUrl()), "--user", "demo"});
        // ASSERT inside SetUp ends the test here. Without it, a failed login would surface later
        // as confusing import failures.
        ASSERT_EQ(login.codice, 0) << login.err.toStdString();
    }

    Esito corvane(const QStringList& args) { return m_cli.esegui(args); }
    // Writes the bytes into the temporary documents folder and returns the full path, ready to
    // pass on the command line. The result of open is not checked.
    QString scrivi(const QString& nome, const QByteArray& contenuto)
    {
        QFile f(m_docs.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(contenuto);
        return f.fileName();
    }
    // Counts text occurrences of the reference in the "orders list" output, not rows. Callers
    // therefore pass "CLI-1 " with a trailing space, which matches only where the reference is
    // followed by a space.
    int ordiniConRiferimento(const QString& cliente, const QString& rif)
    {
        const Esito e = corvane({"orders", "list", "--customer", cliente});
        return int(e.out.count(rif));
    }

    DevServerProcess m_server;
    QTemporaryDir m_docs;
    CorvaneCli m_cli;
};

} // namespace

TEST_F(ImportCli, FileShowsRowsAndShortenedCellsAndStoresWithYes)
{
    const QString file = scrivi(QStringLiteral("ordini.csv"),
                                "rif_ordine_cliente;rif_cliente;dest_nome;dest_indirizzo1;dest_cap;dest_citta;dest_note\r\n"
                                "CLI-1;CLI-SP-1;\"Maria Grazia Dell'Acqua Sanseverino\";Via Giovanni Battista Pergolesi 128;"
                                "20121;Milano;" + QByteArray(90, 'n') + "\r\n");
    // Without --yes the import only previews. The checks expect the header, the first row as
    // tab-separated cells, the truncation notice on stdout, a warning on stderr and a hint about
    // --yes, while the server still holds no order "CLI-1 ".
    Esito e = corvane({"import", "file", file, "--customer", "ORVALIS"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("Rif. ordine"))) << e.out.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("CLI-1\tCLI-SP-1\tMaria Grazia Dell'Acqua Sanseverino"))) << e.out.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("Troncato: riga 1, Note di consegna: ") + QString(80, QLatin1Char('n'))))
        << e.out.toStdString();
    EXPECT_TRUE(e.err.contains(QStringLiteral("troncamenti"))) << e.err.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("--yes"))) << e.out.toStdString();
    EXPECT_EQ(ordiniConRiferimento(QStringLiteral("ORVALIS"), QStringLiteral("CLI-1 ")), 0);

    // The same file with --yes is stored, and the count of "CLI-1 " goes from 0 to 1.
    e = corvane({"import", "file", file, "--customer", "ORVALIS", "--yes"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("1 ordini caricati"))) << e.out.toStdString();
    EXPECT_EQ(ordiniConRiferimento(QStringLiteral("ORVALIS"), QStringLiteral("CLI-1 ")), 1);

    // The "cliente" layout for VISTARO reads a headerless, LF-terminated line. Only a zero exit
    // code is checked.
    e = corvane({"import", "file", scrivi(QStringLiteral("vistaro.txt"), "PS-CLI;Anna Bianchi;Via Po 3;20121;Milano;MI;3331112222;1;2,5\n"),
                 "--customer", "VISTARO", "--layout", "cliente", "--yes"});
    ASSERT_EQ(e.codice, 0) << e.err.toStdString();

    // Failing invocations with their expected exit code and stderr text. Bad files, layouts or
    // customers give 1, while "import" with no verb is a usage error and gives 2.
    const struct {
        QStringList args;
        int codice;
        const char* testo;
    } errori[] = {
        {{"import", "file", "/nessuno/ordini.csv", "--customer", "ORVALIS"}, 1, "file non trovato"},
        {{"import", "file", file, "--layout", "strano", "--customer", "ORVALIS"}, 1, "tracciato non valido"},
        {{"import", "file", scrivi(QStringLiteral("rotto.csv"), "colore;dest_nome\r\nrosso;x\r\n"), "--customer", "ORVALIS"}, 1,
         "Impossibile leggere il file rotto.csv: Riga 1"},
        {{"import"}, 2, "Uso: corvane import"},
        {{"import", "ftp", "--customer", "VISTARO"}, 1, "solo per il cliente ORVALIS"},
    };
    // Each case is checked on its own, with the expected text as the failure label.
    for (const auto& c : errori) {
        const Esito r = corvane(c.args);
        EXPECT_EQ(r.codice, c.codice) << c.testo;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.testo))) << c.testo << ": " << r.err.toStdString();
    }
}
