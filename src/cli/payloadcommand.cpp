#include "cli/payloadcommand.h"

#include "protocol/beanregistry.h"

#include <QByteArray>

#include <unistd.h>

namespace {

QByteArray readAll(FILE* in)
{
    QByteArray data;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        data.append(buffer, qsizetype(n));
    return data;
}

void print(FILE* f, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

QString option(const QStringList& args, const QString& name)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

constexpr const char* kUsage =
    "Uso: corvane payload decode --class NOME   < payload  (stampa il JSON)\n"
    "     corvane payload encode --class NOME [--encoding 1|2|3]   < json  (stampa il payload)\n"
    "     corvane payload classes\n";

} // namespace

int runPayloadCommand(const QStringList& args, FILE* in, FILE* out, FILE* err)
{
    const QString verb = args.value(0);
    if (verb == QLatin1String("classes")) {
        for (const QString& name : nomiClassiBean())
            print(out, name + QLatin1Char('\n'));
        return 0;
    }
    if (verb != QLatin1String("decode") && verb != QLatin1String("encode")) {
        print(err, QString::fromLatin1(kUsage));
        return 2;
    }
    const QString className = option(args, QStringLiteral("--class"));
    if (className.isEmpty()) {
        print(err, QStringLiteral("Errore: indicare la classe con --class\n") + QString::fromLatin1(kUsage));
        return 2;
    }
    std::unique_ptr<TBeanSerializable> bean = creaBeanPerNome(className);
    if (!bean) {
        print(err, QStringLiteral("Errore: classe sconosciuta: ") + className
                       + QStringLiteral(" (corvane payload classes le elenca)\n"));
        return 2;
    }
    const QString input = QString::fromUtf8(readAll(in));

    if (verb == QLatin1String("decode")) {
        const TMxEsito esito = bean->deserializza(input);
        if (!esito.isOk) {
            print(err, esito.ResError + QLatin1Char('\n'));
            return 1;
        }
        print(out, QString::fromLatin1(bean->jsonText()) + QLatin1Char('\n'));
        return 0;
    }

    const QString encodingText = option(args, QStringLiteral("--encoding"));
    const int encoding = encodingText.isEmpty() ? 3 : encodingText.toInt();
    if (encoding < 1 || encoding > 3) {
        print(err, QStringLiteral("Errore: codifica non valida: ") + encodingText + QStringLiteral(" (1, 2 o 3)\n"));
        return 2;
    }
    const TMxEsito esito = bean->deserializeFromJSON(input);
    if (!esito.isOk) {
        print(err, QStringLiteral("Errore nella lettura del JSON: ") + esito.ResError + QLatin1Char('\n'));
        return 1;
    }
    print(out, bean->serializza(static_cast<TCodifica>(encoding)));
    if (isatty(fileno(out)))
        print(out, QStringLiteral("\n"));
    return 0;
}
