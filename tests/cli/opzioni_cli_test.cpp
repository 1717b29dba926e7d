// The command lines of corvane and corvane-devserver: the help of the program,
// of each command and of each verb, and the Italian errors (exit code 2) for an
// unknown option, a missing value or an unknown command, all before any server
// is asked.
#include "support/cli.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each call builds a fresh CorvaneCli, so no documents folder, password or variable carries over
// between cases. No server is started anywhere in this file.
EsecuzioneCli corvane(const QStringList& args)
{
    return CorvaneCli().esegui(args, {}, 30000);
}

// The same runner pointed at the corvane-devserver binary, whose path comes from the
// CORVANE_BINARY_DIR build macro.
EsecuzioneCli devserver(const QStringList& args)
{
    return CorvaneCli().programma(QStringLiteral(CORVANE_BINARY_DIR "/src/devserver/corvane-devserver")).esegui(args, {}, 30000);
}

// Every row of the "Opzioni:" block names an option and says what it does.
void opzioniDescritte(const QString& aiuto, const std::string& dove)
{
    // Finds the "Opzioni:" heading as a whole line. The +10 below skips exactly this marker: 1
    // newline + 8 characters + 1 newline.
    const qsizetype inizio = aiuto.indexOf(QStringLiteral("\nOpzioni:\n"));
    ASSERT_GE(inizio, 0) << dove << "\n" << aiuto.toStdString();
    const QStringList righe = aiuto.mid(inizio + 10).split(QLatin1Char('\n'));
    int opzioni = 0;
    // An option row is two spaces, an optional short flag such as "-h, ", a lowercase long option,
    // an optional placeholder in capitals, digits or "|" (as in "--encoding 1|2|3"), then at least
    // two spaces and a description. For example, "  -h, --help  mostra questo aiuto" matches.
    static const QRegularExpression riga(QStringLiteral("^  (-\\w, )?--[a-z][a-z0-9-]*( [A-Z0-9|]+)?  +\\S"));
    for (const QString& r : righe) {
        // The block ends at the first empty line, so later sections are not read as options.
        if (r.isEmpty())
            break;
        // Lines not starting with "  -" are skipped and not counted.
        if (!r.startsWith(QLatin1String("  -")))
            continue; // the second line of a long description
        ++opzioni;
        EXPECT_TRUE(riga.match(r).hasMatch()) << dove << ": " << r.toStdString();
    }
    // A block with no option row at all fails, even if every other line is well formed.
    EXPECT_GE(opzioni, 1) << dove;
}

// One help case: the arguments to run and the strings the output must contain.
struct Aiuto {
    QStringList args;
    // What the help names besides the usage line and "-h, --help".
    QStringList testi;
};

class AiutoCli : public ::testing::TestWithParam<Aiuto> {};

// Options expected in the help of every command that talks to a server. CORVANE_PASSWORD is
// expected by name, as it appears in the help text.
const QStringList kOpzioniServer = {QStringLiteral("--server URL"), QStringLiteral("--customer CODICE"),
                                    QStringLiteral("--user NOME"), QStringLiteral("--password PW"), QStringLiteral("--password-stdin"),
                                    QStringLiteral("--ca-file PEM"), QStringLiteral("--log FILE"),
                                    QStringLiteral("CORVANE_PASSWORD")};

} // namespace

// Every help request must exit 0, write nothing to stderr, use only Italian wording and pass the
// option-row format check.
TEST_P(AiutoCli, PrintsTheOptionsInItalianAndExitsZero)
{
    const Aiuto& c = GetParam();
    const EsecuzioneCli e = corvane(c.args);
    const std::string dove = c.args.join(' ').toStdString();
    EXPECT_EQ(e.codice, 0) << dove << "\n" << e.err.toStdString();
    EXPECT_TRUE(e.err.isEmpty()) << dove << ": " << e.err.toStdString();
    // The expected usage line is "Uso: corvane" plus every argument not starting with '-'. For
    // example, {"orders", "show", "-h"} gives "Uso: corvane orders show", and {} gives just "Uso:
    // corvane".
    QString uso = QStringLiteral("Uso: corvane");
    for (const QString& a : c.args)
        if (!a.startsWith(QLatin1Char('-')))
            uso += QLatin1Char(' ') + a;
    EXPECT_TRUE(e.out.startsWith(uso)) << dove << "\n" << e.out.toStdString();
    EXPECT_TRUE(e.out.contains(QStringLiteral("-h, --help  "))) << dove;
    EXPECT_TRUE(e.out.contains(QStringLiteral("mostra questo aiuto"))) << dove;
    // Rejects the English word "Usage" anywhere in the output.
    EXPECT_FALSE(e.out.contains(QStringLiteral("Usage"))) << dove;
    for (const QString& t : c.testi)
        EXPECT_TRUE(e.out.contains(t)) << dove << ": manca " << t.toStdString() << "\n" << e.out.toStdString();
    opzioniDescritte(e.out, dove);
}

// Covers the bare program (no arguments, which prints the command list and exits 0), both help
// flags, and each command and verb. Commands with verbs list them instead of server options.
INSTANTIATE_TEST_SUITE_P(
    ProgrammaComandiEVerbi, AiutoCli,
    ::testing::Values(
        Aiuto{{},
              {"Comandi:", "payload", "login", "orders", "labels", "manifest", "handover", "addresses", "params",
               "tracking", "import"}},
        Aiuto{{"--help"}, {"Comandi:", "labels", "corvane <comando> [azione] --help"}}, Aiuto{{"-h"}, {"Comandi:"}},
        Aiuto{{"payload", "--help"}, {"decode", "encode", "classes"}},
        Aiuto{{"payload", "decode", "--help"}, {"--class NOME"}},
        Aiuto{{"payload", "encode", "--help"}, {"--class NOME", "--encoding 1|2|3"}},
        Aiuto{{"payload", "classes", "--help"}, {}}, Aiuto{{"login", "--help"}, kOpzioniServer + QStringList{"--json"}},
        Aiuto{{"params", "--help"}, kOpzioniServer + QStringList{"--json"}},
        Aiuto{{"orders", "--help"},
              {"list", "show", "new", "confirm", "delete", "send", "corvane orders <azione> --help"}},
        Aiuto{{"orders", "list", "--help"}, kOpzioniServer + QStringList{"--state N", "5 annullati", "--json"}},
        Aiuto{{"orders", "show", "-h"}, kOpzioniServer + QStringList{"orders show ID", "--json"}},
        Aiuto{{"orders", "new", "--help"}, kOpzioniServer + QStringList{"--json FILE", "--yes"}},
        Aiuto{{"orders", "confirm", "--help"}, kOpzioniServer + QStringList{"orders confirm ID..."}},
        Aiuto{{"orders", "delete", "--help"}, kOpzioniServer + QStringList{"--yes"}},
        Aiuto{{"orders", "send", "--help"}, kOpzioniServer},
        Aiuto{{"labels", "--help"}, {"Azioni:", "print", "reprint"}},
        Aiuto{{"labels", "print", "--help"},
              kOpzioniServer
                  + QStringList{"labels print ID...", "--format FORMATO", "ZPL_10x10", "--printer PERCORSO",
                                "--fallback-a4", "--yes", "--open"}},
        Aiuto{{"labels", "reprint", "--help"},
              kOpzioniServer + QStringList{"--format FORMATO", "--printer PERCORSO", "--open"}},
        Aiuto{{"manifest", "--help"}, kOpzioniServer + QStringList{"manifest ID...", "--per-collo", "--open"}},
        Aiuto{{"handover", "--help"}, kOpzioniServer + QStringList{"handover ID...", "standard input", "--open"}},
        Aiuto{{"addresses", "--help"}, {"list", "add", "edit", "delete"}},
        Aiuto{{"addresses", "list", "--help"},
              kOpzioniServer + QStringList{"--senders", "--recipients", "--search TESTO", "--json"}},
        Aiuto{{"addresses", "add", "--help"},
              kOpzioniServer + QStringList{"--senders", "--json FILE", "persona_riferimento"}},
        Aiuto{{"addresses", "edit", "--help"},
              kOpzioniServer + QStringList{"ID", "--senders", "--json FILE", "Modifica"}},
        Aiuto{{"addresses", "delete", "--help"}, kOpzioniServer + QStringList{"ID...", "--recipients", "--yes"}},
        Aiuto{{"tracking", "--help"}, {"list", "export", "event"}},
        Aiuto{{"tracking", "list", "--help"},
              kOpzioniServer + QStringList{"--state STATO", "--from DATA", "--to DATA", "90 giorni", "--json"}},
        Aiuto{{"tracking", "export", "--help"},
              kOpzioniServer + QStringList{"--csv FILE", "--xlsx FILE", "--from DATA"}},
        Aiuto{{"tracking", "event", "--help"},
              kOpzioniServer + QStringList{"tracking event ID", "--stato STATO", "--hub HUB", "--firma FIRMA"}},
        Aiuto{{"import", "--help"}, {"file", "ftp"}},
        Aiuto{{"import", "file", "--help"},
              kOpzioniServer + QStringList{"import file PERCORSO", "--layout TRACCIATO", "--yes"}},
        Aiuto{{"import", "ftp", "--help"}, kOpzioniServer + QStringList{"ORVALIS"}}));

// The dev server's help must name every option listed here, follow the same row format, and be
// identical for "-h" and "--help".
TEST(AiutoDevServer, PrintsEveryOptionAndExitsZero)
{
    const EsecuzioneCli e = devserver({"--help"});
    EXPECT_EQ(e.codice, 0) << e.err.toStdString();
    EXPECT_TRUE(e.out.startsWith(QStringLiteral("Uso: corvane-devserver"))) << e.out.toStdString();
    for (const char* t : {"--host H", "--port N", "--db FILE", "--seed-demo", "--demo-user NOME", "--demo-password TESTO",
                          "--files DIR", "--tls-cert FILE", "--tls-key FILE", "--tracking-step SECONDI", "--threads N",
                          "--max-threads N", "--io-timeout SECONDI", "--public-url URL"})
        EXPECT_TRUE(e.out.contains(QLatin1String(t))) << t << "\n" << e.out.toStdString();
    opzioniDescritte(e.out, "corvane-devserver --help");
    EXPECT_EQ(devserver({"-h"}).out, e.out);
}

// One command-line error case. "messaggio" must be the first stderr line, and "uso" must appear
// somewhere in stderr.
struct Errore {
    bool server; // corvane-devserver rather than corvane
    QStringList args;
    const char* messaggio;
    const char* uso;
};

class ErroriRiga : public ::testing::TestWithParam<Errore> {};

// Every case must exit 2 with empty stdout, so these errors are reported before any other output.
TEST_P(ErroriRiga, AreItalianOnStderrWithExitCodeTwo)
{
    const Errore& c = GetParam();
    const EsecuzioneCli e = c.server ? devserver(c.args) : corvane(c.args);
    const std::string dove = c.args.join(' ').toStdString();
    EXPECT_EQ(e.codice, 2) << dove << "\n" << e.err.toStdString();
    EXPECT_TRUE(e.out.isEmpty()) << dove << ": " << e.out.toStdString();
    // The message must be followed directly by a newline, so it must be the whole first line, not
    // just its beginning.
    EXPECT_TRUE(e.err.startsWith(QString::fromUtf8(c.messaggio) + QLatin1Char('\n'))) << dove << "\n" << e.err.toStdString();
    // QString::contains with an empty string is true, so the last case with "" checks only its
    // message.
    EXPECT_TRUE(e.err.contains(QString::fromUtf8(c.uso))) << dove << "\n" << e.err.toStdString();
}

// Covers unknown options and commands, a missing option value, a value given with "=" to an option
// that takes none, and an unexpected positional argument on the dev server. Errors on a verb show
// that verb's usage line, while unknown commands show the top-level usage.
INSTANTIATE_TEST_SUITE_P(
    OpzioniEComandi, ErroriRiga,
    ::testing::Values(
        Errore{false, {"labels", "print", "27", "--formato", "A4_4"}, "Errore: opzione sconosciuta --formato", "Uso: corvane labels print ID..."},
        Errore{false, {"orders", "confirm", "27", "--format", "A4_4"}, "Errore: opzione sconosciuta --format", "Uso: corvane orders confirm"},
        Errore{false, {"orders", "list", "-x"}, "Errore: opzione sconosciuta -x", "Uso: corvane orders list"},
        Errore{false, {"payload", "decode", "--class", "TActionLoginResponse", "--json"}, "Errore: opzione sconosciuta --json", "Uso: corvane payload decode"},
        Errore{false, {"orders", "list", "--server"}, "Errore: manca il valore di --server", "Uso: corvane orders list"},
        Errore{false, {"tracking", "export", "--csv"}, "Errore: manca il valore di --csv", "Uso: corvane tracking export"},
        Errore{false, {"addresses", "list", "--senders", "--search"}, "Errore: manca il valore di --search", "Uso: corvane addresses list"},
        Errore{false, {"labels", "reprint", "27", "--printer"}, "Errore: manca il valore di --printer", "Uso: corvane labels reprint"},
        Errore{false, {"orders", "show", "27", "--json=sì"}, "Errore: l'opzione --json non prende un valore", "Uso: corvane orders show"},
        Errore{false, {"volare"}, "Errore: comando sconosciuto volare", "Uso: corvane <comando>"},
        Errore{false, {"--verbose"}, "Errore: opzione sconosciuta --verbose", "Uso: corvane <comando>"},
        Errore{false, {"labels", "fly"}, "Errore: comando sconosciuto fly", "Uso: corvane labels <azione>"},
        Errore{true, {"--porta", "8080"}, "Errore: opzione sconosciuta --porta", "Uso: corvane-devserver"},
        Errore{true, {"--db"}, "Errore: manca il valore di --db", "Uso: corvane-devserver"},
        Errore{true, {"--seed-demo", "extra"}, "Errore: argomento inatteso extra", ""}));
