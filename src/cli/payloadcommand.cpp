/*
 * Converts between protocol payloads and JSON for one bean class named on the command line. decode
 * reads a payload from stdin and prints the bean's JSON; encode reads JSON and prints the payload
 * in one of three encodings; classes lists the names the registry knows. The class name creates an
 * empty bean through the registry, and that bean's own methods do all the parsing and serializing.
 * Usage errors exit 2 and failures of the bean's parsing exit 1.
 */
#include "cli/payloadcommand.h"

#include "cli/clisession.h"
#include "protocol/beanregistry.h"

#include <QByteArray>

#include <unistd.h>

namespace {

// Reads in 64 KiB chunks until fread returns nothing, which happens at end of file or on a read
// error; both simply end the loop, and the buffer grows without a limit.
QByteArray readAll(FILE* in)
{
    QByteArray data;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, qsizetype(n));
    return data;
}

} // namespace

int runPayloadCommand(const QString& verb, const QStringList& args, FILE* out, FILE* err)
{
    const bool encode = verb == QLatin1String("encode");
    CommandLine riga = rigaVerbo(QStringLiteral("payload ") + verb, QString(),
                                 verb == QLatin1String("classes") ? QStringLiteral("Elenca le classi di bean e di azione per nome.")
                                 : encode ? QStringLiteral("Legge il JSON di un bean da stdin e stampa il payload.")
                                          : QStringLiteral("Legge un payload da stdin e stampa il JSON del bean."));
    if (verb != QLatin1String("classes"))
        riga.addValue({QStringLiteral("class")}, QStringLiteral("NOME"),
                      QStringLiteral("la classe del bean (corvane payload classes le elenca)"));
    if (encode)
        riga.addValue({QStringLiteral("encoding")}, QStringLiteral("1|2|3"),
                      QStringLiteral("la codifica: 1 JSON, 2 binaria, 3 binaria compressa (predefinita)"));
    CliOptions options;
    if (const auto fine = leggiOpzioni(riga, args, options, out, err))
        return *fine;
    // No positional argument is accepted by any of the three verbs; the first extra word is named
    // in the usage error.
    if (!options.rest.isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: argomento inatteso ") + options.rest.first());
    if (verb == QLatin1String("classes")) {
        for (const QString& name : nomiClassiBean())
            printText(out, name + QLatin1Char('\n'));
        return 0;
    }
    const QString className = riga.value(QStringLiteral("class"));
    if (className.isEmpty())
        return erroreUso(riga, err, QStringLiteral("Errore: indicare la classe con --class"));
    std::unique_ptr<TBeanSerializable> bean = creaBeanPerNome(className);
    if (!bean) {
        printText(err, QStringLiteral("Errore: classe sconosciuta: ") + className
                       + QStringLiteral(" (corvane payload classes le elenca)\n"));
        return 2;
    }
    // The whole of stdin is read and decoded as UTF-8 before either direction runs.
    const QString input = QString::fromUtf8(readAll(stdin));

    if (!encode) {
        const TMxEsito esito = bean->deserializza(input);
        if (!esito.isOk) {
            printText(err, esito.ResError + QLatin1Char('\n'));
            return 1;
        }
        printText(out, QString::fromLatin1(bean->jsonText()) + QLatin1Char('\n'));
        return 0;
    }

    const QString encodingText = riga.value(QStringLiteral("encoding"));
    // An empty value defaults to 3; toInt yields 0 for non-numeric text, so "x" fails the range
    // check and is reported as an invalid encoding.
    const int encoding = encodingText.isEmpty() ? 3 : encodingText.toInt();
    if (encoding < 1 || encoding > 3) {
        printText(err, QStringLiteral("Errore: codifica non valida: ") + encodingText + QStringLiteral(" (1, 2 o 3)\n"));
        return 2;
    }
    const TMxEsito esito = bean->deserializeFromJSON(input);
    if (!esito.isOk) {
        printText(err, QStringLiteral("Errore nella lettura del JSON: ") + esito.ResError + QLatin1Char('\n'));
        return 1;
    }
    printText(out, bean->serializza(static_cast<TCodifica>(encoding)));
    // The newline is added only on a terminal, so output redirected to a file or pipe is exactly
    // what serializza returned.
    if (isatty(fileno(out)))
        printText(out, QStringLiteral("\n"));
    return 0;
}
