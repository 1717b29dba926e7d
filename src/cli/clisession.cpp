#include "cli/clisession.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "session/login.h"
#include "session/sessionlib.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <exception>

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
                                               QStringLiteral("--from"), QStringLiteral("--to"),
                                               QStringLiteral("--csv"), QStringLiteral("--xlsx"),
                                               QStringLiteral("--stato"), QStringLiteral("--hub"),
                                               QStringLiteral("--firma"), QStringLiteral("--layout"),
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

namespace {
// Beside the window's own log, "cv_client.log".
constexpr const char* kFileLogCli = "[documenti]\\Corvane\\logs\\cv_cli.log";
} // namespace

QStringList argomentiSenzaSegreti(const QStringList& argomenti)
{
    QStringList r;
    bool segreto = false;
    for (const QString& a : argomenti) {
        if (segreto)
            r << QStringLiteral("***");
        else if (a.startsWith(QLatin1String("--password=")))
            r << QStringLiteral("--password=***");
        else
            r << a;
        segreto = !segreto && a == QLatin1String("--password");
    }
    return r;
}

LogCli::LogCli(const QStringList& argomenti)
{
    QString file;
    const qsizetype i = argomenti.indexOf(QLatin1String("--log"));
    if (i >= 0 && i + 1 < argomenti.size())
        file = argomenti[i + 1];
    else
        file = CvlPath::EsplicitaPathCartelleSpeciali(QLatin1String(kFileLogCli));
    QDir().mkpath(QFileInfo(file).absolutePath());
    try {
        CvlLogger::LogStart(QString(), file, QString());
    } catch (const std::exception& e) {
        // The command still runs; it only leaves no trace.
        printText(stderr, QStringLiteral("Avviso: impossibile scrivere il log %1: %2\n").arg(file, QString::fromLocal8Bit(e.what())));
        return;
    }
    const QStringList scritti = argomentiSenzaSegreti(argomenti);
    Log(QStringLiteral("Parametri eseguibile in input: (") + QString::number(scritti.size()) + QStringLiteral(")"));
    for (const QString& a : scritti)
        Log(QLatin1Char('\'') + a + QLatin1Char('\''));
}

LogCli::~LogCli()
{
    if (CvlLogger::logFileName().isEmpty())
        return;
    try {
        CvlLogger::LogEnd();
    } catch (const std::exception&) {
        // The end line is lost; the command's outcome stands.
    }
}

TMxEsito apriSessioneCli(const CliOptions& options, Notifier& notifier)
{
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
    // From here on the lines carry the user, as in the window.
    CvlLogger::LogSetUsername(s.BeanAutenticazione.username);
    // The session the window would have after its login: parameters, print
    // defaults and lookups, whether or not `corvane login` ran before.
    const TMxEsito preparata = PreparaSessioneOperatore(options.customer.isEmpty() ? s.codClienteDefault : options.customer);
    if (!preparata.isOk)
        return preparata;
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
