#include "cli/clisession.h"

#include "foundation/cvllogger.h"
#include "session/login.h"
#include "session/sessionlib.h"

#include <QByteArray>

bool parseCliOptions(const QStringList& args, CliOptions& options, QString& error)
{
    const struct {
        const char* name;
        QString CliOptions::*field;
    } valued[] = {
        {"--server", &CliOptions::server},  {"--customer", &CliOptions::customer}, {"--user", &CliOptions::user},
        {"--password", &CliOptions::password}, {"--ca-file", &CliOptions::caFile}, {"--log", &CliOptions::logFile},
    };
    options.password = qEnvironmentVariable("CORVANE_PASSWORD");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            options.json = true;
            continue;
        }
        bool matched = false;
        for (const auto& v : valued) {
            if (a != QLatin1String(v.name))
                continue;
            if (i + 1 >= args.size()) {
                error = QStringLiteral("Errore: manca il valore di ") + a;
                return false;
            }
            options.*v.field = args[++i];
            matched = true;
        }
        if (matched)
            continue;
        // Options of single commands travel on in `rest`.
        static const QStringList perComando = {QStringLiteral("--state"), QStringLiteral("--format"),
                                               QStringLiteral("--per-collo"), QStringLiteral("--yes"),
                                               QStringLiteral("--printer"), QStringLiteral("--open"),
                                               QStringLiteral("--senders"), QStringLiteral("--recipients"),
                                               QStringLiteral("--search")};
        if (a.startsWith(QLatin1String("--")) && !perComando.contains(a)) {
            error = QStringLiteral("Errore: opzione sconosciuta ") + a;
            return false;
        }
        options.rest << a;
    }
    return true;
}

TMxEsito apriSessioneCli(const CliOptions& options, Notifier& notifier)
{
    if (!options.logFile.isEmpty())
        CvlLogger::LogStart(QString(), options.logFile, QString());
    const TMxEsito ini = PreparaSessioneNonAutenticata(notifier);
    TSessionLib& s = *SessionLib();
    if (!options.server.isEmpty())
        s.CvUrl = options.server;
    if (!options.caFile.isEmpty())
        s.CvCaFile = options.caFile;
    if (s.CvUrl.isEmpty()) {
        TMxEsito esito = ini;
        esito.isOk = false;
        if (esito.ResError.isEmpty())
            esito.ResError = QStringLiteral("Errore: indirizzo del server non configurato (usare --server)");
        return esito;
    }
    const QString user = options.user.isEmpty() ? s.BeanAutenticazione.username : options.user;
    // Without a typed password the stored digest is used, as the login window does.
    const QString password = options.password.isEmpty() ? s.BeanAutenticazione.password : options.password;
    const TMxEsito esito = Login(FormToBeanAutenticazione(user, password));
    if (!esito.isOk)
        return esito;
    ScegliClienteCorrente(options.customer.isEmpty() ? s.codClienteDefault : options.customer);
    return esito;
}

void printText(FILE* f, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

int printFailure(FILE* err, const QString& message)
{
    printText(err, message + QLatin1Char('\n'));
    return 1;
}
