// A stand-in for CorvaneClient in the update tests: answers "--version" like
// the client, and otherwise appends its arguments, one start per line, to
// "argomenti-ricevuti" next to itself, so a test sees which argument the
// restarted client got.
#include "foundation/commandline.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CommandLine riga(QStringLiteral("corvane_client_finto [--version | ESITO...]"),
                     QStringLiteral("Fa le veci di CorvaneClient nelle prove dell'aggiornamento."));
    riga.addFlag({QStringLiteral("version")}, QStringLiteral("stampa la versione, come il client"));
    switch (riga.parse(QCoreApplication::arguments().mid(1))) {
    case CommandLine::Result::Help:
        std::fputs(riga.helpText().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Result::Error:
        std::fprintf(stderr, "%s\n", riga.errorText().toUtf8().constData());
        return 2;
    case CommandLine::Result::Ok:
        break;
    }
    if (riga.isSet(QStringLiteral("version"))) {
        std::puts("1.33");
        return 0;
    }
    QFile f(QCoreApplication::applicationDirPath() + QStringLiteral("/argomenti-ricevuti"));
    if (f.open(QIODevice::Append))
        f.write(riga.positionalArguments().join(QLatin1Char(' ')).toUtf8() + '\n');
    return 0;
}
