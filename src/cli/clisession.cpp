/*
 * Builds and reads the command line of the tool's verbs, opens a logged-in session for them and
 * prints their results and failures. A verb makes its CommandLine with rigaVerbo and
 * aggiungiOpzioniServer, then leggiOpzioni fills CliOptions; a nullopt answer means go on, a
 * number is the exit code to return. apriSessioneCli lays the options over the settings, logs in
 * and prepares the operator's session, and apriSessioneOErrore turns its failure into exit code 1.
 * Exit codes follow one scheme: 0 for help or success, 1 for a failed command (printFailure), 2
 * for a wrong command line (erroreUso).
 */
#include "cli/clisession.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "platform/rapportocrash.h"
#include "session/login.h"
#include "session/sessionlib.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <exception>

CommandLine rigaVerbo(const QString& comandoEVerbo, const QString& argomenti, const QString& descrizione)
{
    // An empty argomenti adds no extra space: ("orders new", "") gives "corvane orders new
    // [opzioni]", while ("orders show", "ID") gives "corvane orders show ID [opzioni]".
    return CommandLine(QStringLiteral("corvane ") + comandoEVerbo + (argomenti.isEmpty() ? QString() : QLatin1Char(' ') + argomenti)
                           + QStringLiteral(" [opzioni]"),
                       descrizione);
}

void aggiungiOpzioniServer(CommandLine& riga)
{
    riga.addValue({QStringLiteral("server")}, QStringLiteral("URL"),
                  QStringLiteral("indirizzo del server (predefinito: quello delle impostazioni)"));
    riga.addValue({QStringLiteral("customer")}, QStringLiteral("CODICE"),
                  QStringLiteral("codice del cliente su cui lavorare (predefinito: quello delle impostazioni)"));
    riga.addValue({QStringLiteral("user")}, QStringLiteral("NOME"),
                  QStringLiteral("nome utente (predefinito: quello delle impostazioni)"));
    riga.addValue({QStringLiteral("password")}, QStringLiteral("PW"),
                  QStringLiteral("password (visibile agli altri utenti con ps: meglio --password-stdin\n"
                                 "o la variabile CORVANE_PASSWORD); senza, vale quella memorizzata"));
    riga.addFlag({QStringLiteral("password-stdin")},
                 QStringLiteral("legge la password dalla prima riga dello standard input"));
    riga.addValue({QStringLiteral("ca-file")}, QStringLiteral("PEM"),
                  QStringLiteral("autorità di certificazione in più per un server privato"));
    riga.addValue({QStringLiteral("log")}, QStringLiteral("FILE"),
                  QStringLiteral("file di log (predefinito: [documenti]/Corvane/logs/cv_cli.log)"));
}

int erroreUso(const CommandLine& riga, FILE* err, const QString& errore)
{
    // With an empty errore only the usage line and the hint are printed; returning 2 keeps usage
    // errors apart from failures of the command itself, which return 1.
    printText(err, (errore.isEmpty() ? QString() : errore + QLatin1Char('\n')) + riga.usageLine()
                       + QStringLiteral("\n(--help per l'elenco delle opzioni)\n"));
    return 2;
}

std::optional<int> leggiOpzioni(CommandLine& riga, const QStringList& args, CliOptions& options, FILE* out, FILE* err)
{
    // Help and parse errors end the verb here with 0 or 2; only Ok goes on to copy the values.
    switch (riga.parse(args)) {
    case CommandLine::Result::Help:
        printText(out, riga.helpText());
        return 0;
    case CommandLine::Result::Error:
        return erroreUso(riga, err, riga.errorText());
    case CommandLine::Result::Ok:
        break;
    }
    // Each value option is paired with the CliOptions member it fills, through a pointer to
    // member, so one loop copies every option given; an option that is not given leaves its member
    // as it was.
    const struct {
        const char* nome;
        QString CliOptions::*campo;
    } valori[] = {
        {"server", &CliOptions::server},     {"customer", &CliOptions::customer}, {"user", &CliOptions::user},
        {"password", &CliOptions::password}, {"ca-file", &CliOptions::caFile},    {"log", &CliOptions::logFile},
    };
    // Set before the loop so that --password, when given, overwrites the environment value; with
    // neither the password stays empty and apriSessioneCli falls back to the stored one.
    options.password = qEnvironmentVariable("CORVANE_PASSWORD");
    for (const auto& v : valori)
        if (riga.isSet(QLatin1String(v.nome)))
            options.*v.campo = riga.value(QLatin1String(v.nome));
    // A password read from stdin replaces the environment value too, but asking for both
    // --password and --password-stdin is a usage error (exit 2), as is a stdin with no usable
    // line.
    if (riga.isSet(QStringLiteral("password-stdin"))) {
        if (riga.isSet(QStringLiteral("password")))
            return erroreUso(riga, err, QStringLiteral("Errore: indicare la password con --password oppure con --password-stdin, non con entrambe"));
        const std::optional<QString> letta = leggiPasswordDa(stdin);
        if (!letta)
            return erroreUso(riga, err, QStringLiteral("Errore: nessuna password sullo standard input (--password-stdin)"));
        options.password = *letta;
    } else if (riga.isSet(QStringLiteral("password"))) {
        printText(err, QStringLiteral("Avviso: la password passata con --password è visibile a ogni utente del computer "
                                      "(ps); usare --password-stdin o la variabile CORVANE_PASSWORD\n"));
    }
    options.json = riga.isSet(QStringLiteral("json"));
    options.rest = riga.positionalArguments();
    return std::nullopt;
}

std::optional<QString> leggiPasswordDa(FILE* in)
{
    // One line, as `read` or a here-string gives it; the line break is not
    // part of the password.
    QByteArray riga;
    // Reads byte by byte up to the first newline or the end of input, so nothing after the first
    // line is consumed.
    for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
        riga.append(char(c));
        // Past 4096 bytes the read gives up with nullopt rather than returning a cut password.
        if (riga.size() > 4096)
            return std::nullopt;
    }
    // A CRLF line loses its carriage return: "abc\r\n" gives "abc".
    if (riga.endsWith('\r'))
        riga.chop(1);
    // An empty first line or an input that ends at once both count as no password.
    if (riga.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(riga);
}

namespace {
// Beside the window's own log, "cv_client.log".
constexpr const char* kFileLogCli = "[documenti]\\Corvane\\logs\\cv_cli.log";
} // namespace

QStringList argomentiSenzaSegreti(const QStringList& argomenti)
{
    QStringList r;
    bool segreto = false;
    // Handles both forms of the option: "--password=x" becomes "--password=***", and after a bare
    // "--password" the next word becomes "***".
    for (const QString& a : argomenti) {
        if (segreto)
            r << QStringLiteral("***");
        else if (a.startsWith(QLatin1String("--password=")))
            r << QStringLiteral("--password=***");
        else
            r << a;
        // Only the word right after a bare --password is hidden, and a hidden word never arms the
        // flag again: ["--password", "--password", "a"] gives ["--password", "***", "a"], the
        // second one being taken as the value.
        segreto = !segreto && a == QLatin1String("--password");
    }
    return r;
}

LogCli::LogCli(const QStringList& argomenti)
{
    QString file;
    // The file is the word that follows the first "--log"; a trailing "--log" with no word after
    // it falls back to the default path in the documents folder.
    const qsizetype i = argomenti.indexOf(QLatin1String("--log"));
    if (i >= 0 && i + 1 < argomenti.size())
        file = argomenti[i + 1];
    else
        file = CvlPath::EsplicitaPathCartelleSpeciali(QLatin1String(kFileLogCli));
    // The folder is made first, so the crash report and the logger both find somewhere to write.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Installed before the logger starts, so it stays in place even when LogStart fails below.
    platform::installaRapportoCrash(file);
    try {
        CvlLogger::LogStart(QString(), file, QString());
    } catch (const std::exception& e) {
        // The command still runs; it only leaves no trace.
        printText(stderr, QStringLiteral("Avviso: impossibile scrivere il log %1: %2\n").arg(file, QString::fromLocal8Bit(e.what())));
        return;
    }
    const QStringList scritti = argomentiSenzaSegreti(argomenti);
    // The count and each argument, quoted, are logged only after masking, so no password reaches
    // the file.
    Log(QStringLiteral("Parametri eseguibile in input: (") + QString::number(scritti.size()) + QStringLiteral(")"));
    for (const QString& a : scritti)
        Log(QLatin1Char('\'') + a + QLatin1Char('\''));
}

LogCli::~LogCli()
{
    // The end line is written only when the logger has a file name, so a log that never started
    // gets no end line.
    if (CvlLogger::logFileName().isEmpty())
        return;
    try {
        // The destructor swallows the exception: an exception leaving a destructor would end the
        // program.
        CvlLogger::LogEnd();
    } catch (const std::exception&) {
        // The end line is lost; the command's outcome stands.
    }
}

TMxEsito apriSessioneCli(const CliOptions& options, Notifier& notifier)
{
    // Its failure is not returned by itself; its message is used only when no server address is
    // known.
    const TMxEsito ini = PreparaSessioneNonAutenticata(notifier);
    TSessionLib& s = *SessionLib();
    // --server and --ca-file override the settings before the address check, so a missing address
    // in the settings is fine when --server is given.
    if (!options.server.isEmpty())
        s.CvUrl = options.server;
    if (!options.caFile.isEmpty())
        s.CvCaFile = options.caFile;
    // isOk is forced false; the preparation's own error is kept when it has one, otherwise the
    // hint about --server is given.
    if (s.CvUrl.isEmpty()) {
        TMxEsito esito = ini;
        esito.isOk = false;
        if (esito.ResError.isEmpty())
            esito.ResError = QStringLiteral("Errore: indirizzo del server non configurato (usare --server)");
        return esito;
    }
    // An empty --user or password falls back to what the session loaded from the settings.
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
    // On success the login's result is returned, not the preparation's; the preparation's result
    // counts only when it fails.
    if (!preparata.isOk)
        return preparata;
    return esito;
}

std::optional<int> apriSessioneOErrore(const CliOptions& options, Notifier& notifier, FILE* err)
{
    const TMxEsito esito = apriSessioneCli(options, notifier);
    // A failure becomes exit code 1 with its message on err; success gives nullopt so the verb
    // goes on.
    if (!esito.isOk)
        return printFailure(err, esito.ResError);
    return std::nullopt;
}

void printText(FILE* f, const QString& text)
{
    // Written as UTF-8 with fwrite: no line break is added and nothing is flushed here.
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

bool rispostaCli(FILE* err, const QString& domanda, bool si)
{
    // The automatic answer is echoed beside the question, so a script's output shows what was
    // decided for it.
    printText(err, domanda + (si ? QStringLiteral(" Sì (--yes)\n") : QStringLiteral(" No (usare --yes per continuare)\n")));
    return si;
}

void OperatoreCli::lavoroInPassi(const QString& titolo, const std::function<void(AvanzamentoLavoro&)>& lavoro)
{
    class Riga final : public AvanzamentoLavoro {
    public:
        // Progress is shown only on a terminal: for a pipe or file m_err stays null and both
        // avanza and the destructor print nothing.
        Riga(FILE* err, const QString& titolo) : m_err(isatty(fileno(err)) ? err : nullptr), m_titolo(titolo) {}
        ~Riga() override
        {
            // Ends the progress line only if one was written, so the next output starts on a fresh
            // line.
            if (m_err && m_scritta)
                printText(m_err, QStringLiteral("\n"));
        }
        void avanza(int fatti, int totale) override
        {
            // A total of zero or less is ignored, so no "0 di 0" line appears.
            if (!m_err || totale <= 0)
                return;
            // The carriage return rewrites the same line each step: "Stampa: 3 di 10" is replaced
            // by "Stampa: 4 di 10".
            printText(m_err, QStringLiteral("\r%1: %2 di %3").arg(m_titolo).arg(fatti).arg(totale));
            m_scritta = true;
        }
        // From the command line a job is never cancelled.
        bool annullato() const override { return false; }

    private:
        FILE* m_err;
        QString m_titolo;
        bool m_scritta = false;
    } riga(m_err, titolo);
    // The job runs synchronously, so riga lives until it has finished and then closes its line.
    lavoro(riga);
}

int printFailure(FILE* err, const QString& message)
{
    printText(err, message + QLatin1Char('\n'));
    return 1;
}

int esitoFallito(FILE* err, const EsitoComando& esito)
{
    const QString testo = esito.testoCli();
    // An empty text means the operator declined a question: exit code 1 with nothing printed.
    return testo.isEmpty() ? 1 : printFailure(err, testo);
}
