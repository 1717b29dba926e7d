/*
 * Dispatches the command-line program through one static table that maps each command name to its
 * verbs and each verb to the function that runs it. main takes the first argument as the command
 * and, unless the command takes no verb, the second as the verb; it strips both and hands the
 * remaining words to the runner together with stdout and stderr. The help of the program and of
 * each command is built from the same table, so a new row appears in both the dispatch and the
 * help. A LogCli object built from the full argument list exists for the whole of each run.
 */
#include "cli/clisession.h"
#include "cli/formcommands.h"
#include "cli/handovercommands.h"
#include "cli/importcommands.h"
#include "cli/ordercommands.h"
#include "cli/payloadcommand.h"
#include "cli/sessioncommands.h"
#include "cli/trackingcommands.h"
#include "platform/coredump.h"

#include "foundation/cvlcostanti.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs one verb: the words after it, the output and error streams.
using Esecutore = int (*)(const QString& verbo, const QStringList& args, FILE* out, FILE* err);

// One verb of a command: its word on the line, its line in the command's help, and the runner that
// receives the verb word and the remaining arguments.
struct Verbo {
    const char* nome;
    const char* descrizione;
    Esecutore esegui;
};

// A top-level command; its description is listed in the program help and, capitalized and ended
// with a full stop, heads the command's own help.
struct Comando {
    const char* nome;
    const char* descrizione;
    // A command with a single entry of empty name takes no verb ("corvane manifest ID...").
    std::vector<Verbo> verbi;
};

// Built once on the first call as a function-local static and returned by reference, so the
// iterators main takes into it stay valid for the run. Several verbs share one runner, which tells
// them apart by the verb string it receives; "orders show" and "orders new", for example, both
// reach runOrderFormCommand.
const std::vector<Comando>& comandi()
{
    static const std::vector<Comando> tabella = {
        {"payload",
         "decodifica e codifica i payload del protocollo",
         {{"decode", "legge un payload da stdin e stampa il JSON", runPayloadCommand},
          {"encode", "legge il JSON da stdin e stampa il payload", runPayloadCommand},
          {"classes", "elenca le classi che si possono codificare", runPayloadCommand}}},
        {"login", "accede al server e salva le credenziali nelle impostazioni", {{"", "", runLoginCommand}}},
        {"orders",
         "gli ordini del cliente",
         {{"list", "elenca gli ordini", runOrdersCommand},
          {"show", "mostra un ordine di qualsiasi stato", runOrderFormCommand},
          {"new", "crea un ordine da un file JSON, con i controlli del modulo", runOrderFormCommand},
          {"confirm", "conferma ordini nuovi (da stampare)", runOrderWorkflowCommand},
          {"delete", "elimina ordini", runOrderWorkflowCommand},
          {"send", "affida al corriere ordini con l'etichetta stampata", runOrderWorkflowCommand}}},
        {"labels",
         "stampa o ristampa le etichette",
         {{"print", "stampa le etichette di ordini da stampare", runOrderWorkflowCommand},
          {"reprint", "ristampa le etichette di ordini già stampati", runOrderWorkflowCommand}}},
        {"manifest", "genera il manifest di ritiro", {{"", "", runOrderWorkflowCommand}}},
        {"handover", "controlla i colli consegnati al corriere con i codici letti", {{"", "", runHandoverCommand}}},
        {"addresses",
         "le rubriche di mittenti e destinatari",
         {{"list", "elenca le voci di una rubrica", runAddressesCommand},
          {"add", "aggiunge una voce da un file JSON", runAddressesCommand},
          {"edit", "modifica una voce con i campi di un file JSON", runAddressesCommand},
          {"delete", "elimina voci", runAddressesCommand}}},
        {"params", "mostra i parametri del server e le impostazioni di stampa", {{"", "", runParamsCommand}}},
        {"tracking",
         "le spedizioni affidate al corriere",
         {{"list", "elenca le spedizioni con il filtro della finestra", runTrackingCommand},
          {"export", "esporta le spedizioni in CSV o xlsx", runTrackingCommand},
          {"event", "registra un evento di tracking a mano", runTrackingCommand}}},
        {"import",
         "importa ordini",
         {{"file", "da un file, letto dal server", runImportCommand},
          {"ftp", "dall'FTP del cliente", runImportCommand}}},
    };
    return tabella;
}

CommandLine rigaProgramma()
{
    CommandLine riga(QStringLiteral("corvane <comando> [azione] [opzioni]"),
                     QStringLiteral("Le operazioni del client dalla riga di comando, con gli stessi controlli delle finestre."));
    for (const Comando& c : comandi())
        riga.addCommand(QLatin1String(c.nome), QLatin1String(c.descrizione));
    // --version is declared only so that it shows in the help; main handles it before any command
    // lookup.
    riga.addFlag({QStringLiteral("version")}, QStringLiteral("mostra la versione ed esce"));
    riga.setNote(QStringLiteral("L'aiuto di ogni comando e azione: corvane <comando> [azione] --help"));
    return riga;
}

CommandLine rigaComando(const Comando& c)
{
    QString descrizione = QString::fromUtf8(c.descrizione);
    // Capitalizes the first character, so "gli ordini del cliente" becomes "Gli ordini del
    // cliente." once the full stop is added; the indexing needs a non-empty description, which
    // every row of the table has.
    descrizione[0] = descrizione[0].toUpper();
    CommandLine riga(QStringLiteral("corvane %1 <azione> [opzioni]").arg(QLatin1String(c.nome)), descrizione + QLatin1Char('.'));
    riga.setCommandsTitle(QStringLiteral("Azioni:"));
    for (const Verbo& v : c.verbi)
        riga.addCommand(QLatin1String(v.nome), QString::fromUtf8(v.descrizione));
    riga.setNote(QStringLiteral("Le opzioni di un'azione: corvane %1 <azione> --help").arg(QLatin1String(c.nome)));
    return riga;
}

// Help (0, on stdout) or the error with the usage (2, on stderr) of a line that names no command or verb.
int aiutoOErrore(const CommandLine& riga, const QString& parola)
{
    // An empty word, meaning no arguments at all, counts as a request for help, so "corvane" alone
    // prints the help and exits 0.
    if (parola.isEmpty() || parola == QLatin1String("--help") || parola == QLatin1String("-h")) {
        printText(stdout, riga.helpText());
        return 0;
    }
    // A word starting with '-' is reported as an unknown option and anything else as an unknown
    // command; "corvane --foo" gives "Errore: opzione sconosciuta --foo".
    const QString errore = parola.startsWith(QLatin1Char('-')) ? QStringLiteral("Errore: opzione sconosciuta ") + parola
                                                                : QStringLiteral("Errore: comando sconosciuto ") + parola;
    printText(stderr, errore + QLatin1Char('\n') + riga.helpText());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    platform::vietaCoreDump();
    QCoreApplication app(argc, argv);
    // mid(1) drops the program path; value(0) yields an empty string instead of failing when no
    // argument follows it.
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString nome = args.value(0);
    // --version is recognized only as the first word; after a command it goes to that command's
    // own parsing.
    if (nome == QLatin1String("--version")) {
        printText(stdout, QStringLiteral("corvane ") + CvlCostanti::GetVersioneClient() + QLatin1Char('\n'));
        return 0;
    }
    const auto comando = std::find_if(comandi().begin(), comandi().end(),
                                      [&](const Comando& c) { return nome == QLatin1String(c.nome); });
    if (comando == comandi().end())
        return aiutoOErrore(rigaProgramma(), nome);
    args.removeFirst();
    // A single verb with an empty name marks a command without verbs: every word after the command
    // goes to the runner, and the verb it receives is empty, which is how runOrderWorkflowCommand
    // recognizes manifest.
    if (comando->verbi.size() == 1 && !*comando->verbi.front().nome) {
        // The log gets the original arguments, command and verb included, not the stripped list
        // passed to the runner.
        const LogCli registro(QCoreApplication::arguments().mid(1));
        return comando->verbi.front().esegui(QString(), args, stdout, stderr);
    }
    const QString verbo = args.value(0);
    const auto v = std::find_if(comando->verbi.begin(), comando->verbi.end(),
                                [&](const Verbo& x) { return verbo == QLatin1String(x.nome); });
    if (v == comando->verbi.end()) {
        const CommandLine riga = rigaComando(*comando);
        // "corvane import" alone: the usage on stderr, as for a wrong verb.
        if (verbo.isEmpty()) {
            printText(stderr, riga.helpText());
            return 2;
        }
        return aiutoOErrore(riga, verbo);
    }
    // The verb is removed so the runner's option parsing sees only the words after it.
    args.removeFirst();
    const LogCli registro(QCoreApplication::arguments().mid(1));
    return v->esegui(verbo, args, stdout, stderr);
}
