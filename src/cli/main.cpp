#include "cli/importcommands.h"
#include "cli/clisession.h"
#include "cli/formcommands.h"
#include "cli/ordercommands.h"
#include "cli/payloadcommand.h"
#include "cli/sessioncommands.h"
#include "cli/trackingcommands.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr const char* kUsage = "Uso: corvane <comando> ...\n"
                               "Comandi:\n"
                               "  payload   decodifica e codifica i payload del protocollo\n"
                               "  login     accede al server e salva le credenziali nelle impostazioni\n"
                               "  orders    elenca gli ordini (orders list [--state N] [--json]),\n"
                               "            li conferma, elimina o affida al corriere (orders confirm|delete|send ID...),\n"
                               "            ne crea uno (orders new --json FILE) o lo mostra (orders show ID [--json])\n"
                               "  labels    stampa o ristampa le etichette (labels print|reprint ID... [--format F])\n"
                               "  manifest  genera il manifest di ritiro (manifest ID... [--per-collo])\n"
                               "  addresses le rubriche di mittenti e destinatari\n"
                               "            (addresses list|add|delete --senders|--recipients)\n"
                               "  params    mostra i parametri del server e le impostazioni di stampa\n"
                               "  tracking  elenca ed esporta le spedizioni affidate al corriere, registra eventi\n"
                               "            (tracking list|export|event, vedi corvane tracking --help)\n"
                               "  import    importa ordini da un file (import file PERCORSO [--layout standard|cliente]\n"
                               "            [--yes]) o dall'FTP del cliente (import ftp)\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const LogCli registro(args);
    const QString command = args.value(0);
    if (!args.isEmpty())
        args.removeFirst();
    if (command == QLatin1String("payload"))
        return runPayloadCommand(args, stdin, stdout, stderr);
    if (command == QLatin1String("login"))
        return runLoginCommand(args, stdout, stderr);
    if (command == QLatin1String("orders")
        && (args.value(0) == QLatin1String("new") || args.value(0) == QLatin1String("show")))
        return runOrderFormCommand(args, stdout, stderr);
    if (command == QLatin1String("addresses"))
        return runAddressesCommand(args, stdout, stderr);
    if (command == QLatin1String("orders") && args.value(0) != QLatin1String("list"))
        return runOrderWorkflowCommand(command, args, stdout, stderr);
    if (command == QLatin1String("orders"))
        return runOrdersCommand(args, stdout, stderr);
    if (command == QLatin1String("labels") || command == QLatin1String("manifest"))
        return runOrderWorkflowCommand(command, args, stdout, stderr);
    if (command == QLatin1String("tracking"))
        return runTrackingCommand(args, stdout, stderr);
    if (command == QLatin1String("import"))
        return runImportCommand(args, stdout, stderr);
    if (command == QLatin1String("params"))
        return runParamsCommand(args, stdout, stderr);
    fputs(kUsage, command.isEmpty() || command == QLatin1String("--help") ? stdout : stderr);
    return command.isEmpty() || command == QLatin1String("--help") ? 0 : 2;
}
