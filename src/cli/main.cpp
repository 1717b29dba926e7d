#include "cli/payloadcommand.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr const char* kUsage = "Uso: corvane <comando> ...\n"
                               "Comandi:\n"
                               "  payload   decodifica e codifica i payload del protocollo\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    args.removeFirst();
    if (command == QLatin1String("payload"))
        return runPayloadCommand(args, stdin, stdout, stderr);
    fputs(kUsage, command.isEmpty() || command == QLatin1String("--help") ? stdout : stderr);
    return command.isEmpty() || command == QLatin1String("--help") ? 0 : 2;
}
