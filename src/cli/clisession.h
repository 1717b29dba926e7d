#pragma once

#include "foundation/comando.h"
#include "foundation/commandline.h"
#include "foundation/mxesito.h"
#include "session/notifier.h"

#include <QStringList>

#include <cstdio>
#include <optional>

// Options shared by the commands that talk to the server: the settings file
// gives the defaults, the command line (and CORVANE_PASSWORD) override them.
struct CliOptions {
    QString server;
    QString customer;
    QString user;
    QString password;
    QString caFile;
    QString logFile;
    bool json = false;
    // The words that are not options: the ids, files and paths of the verb.
    QStringList rest;
};

// The command line of one verb: "Uso: corvane <command> <verb> <arguments> [opzioni]".
CommandLine rigaVerbo(const QString& comandoEVerbo, const QString& argomenti, const QString& descrizione);
// Adds the options of the commands that talk to the server (--server, --customer,
// --user, --password, --password-stdin, --ca-file, --log).
void aggiungiOpzioniServer(CommandLine& riga);
// Reads the verb's command line into `options`; nullopt to go on, otherwise the
// exit code once the help (0, on `out`) or the error and the usage (2, on `err`)
// are printed.
std::optional<int> leggiOpzioni(CommandLine& riga, const QStringList& args, CliOptions& options, FILE* out, FILE* err);
// The password on the first line of `in` (--password-stdin), without its line
// break; nullopt when there is none.
std::optional<QString> leggiPasswordDa(FILE* in);
// Prints the error and the verb's usage on `err`; returns exit code 2.
int erroreUso(const CommandLine& riga, FILE* err, const QString& errore = {});

// The tool's log, as the window keeps its own: "[documenti]/Corvane/logs/cv_cli.log"
// (or the file after --log), the start block, the arguments with the value of
// --password hidden, and the end line when the command is done.
class LogCli {
public:
    explicit LogCli(const QStringList& argomenti);
    ~LogCli();
    LogCli(const LogCli&) = delete;
    LogCli& operator=(const LogCli&) = delete;
};
// The arguments as they may be written down: a password never is.
QStringList argomentiSenzaSegreti(const QStringList& argomenti);

// Keeps what the core would show in a message box, for stderr.
class CollectingNotifier final : public Notifier {
public:
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

// Prepares the session from the settings file and the options, logs in and
// prepares the session as the window's login does (PreparaSessioneOperatore). On failure the result carries the message to print.
TMxEsito apriSessioneCli(const CliOptions& options, Notifier& notifier);
// apriSessioneCli with the failure printed on `err`: nullopt when the session
// is open, otherwise the exit code.
std::optional<int> apriSessioneOErrore(const CliOptions& options, Notifier& notifier, FILE* err);

void printText(FILE* f, const QString& text);
// A question of the checks answered from the command line: Yes with --yes
// (`si`), No otherwise; the question and the answer go to `err`.
bool rispostaCli(FILE* err, const QString& domanda, bool si);
// The operator of a command run from the command line: every question is
// answered with rispostaCli.
class OperatoreCli final : public Operatore {
public:
    OperatoreCli(FILE* err, bool si) : m_err(err), m_si(si) {}
    bool chiediConferma(const QString& domanda) override { return rispostaCli(m_err, domanda, m_si); }
    // The job runs here; on a terminal its progress is one line on `err`.
    void lavoroInPassi(const QString& titolo, const std::function<void(AvanzamentoLavoro&)>& lavoro) override;
    // The used slots of an A4 sheet are those of --skip-slots: none without
    // it, whatever an earlier print left, so that a script prints the same
    // way every time.
    void setSlotOccupati(int slot) { m_slotOccupati = slot; }
    std::optional<int> chiediSlotOccupati(const QSizeF&, const QList<QRectF>&, int) override { return m_slotOccupati; }

private:
    FILE* m_err;
    bool m_si;
    int m_slotOccupati = 0;
};
// A command's failure on `err` (exit code 1), or exit code 1 alone when it
// has nothing to say (the operator declined a question).
int esitoFallito(FILE* err, const EsitoComando& esito);
// Prints "Errore..." texts as they are, on stderr, and returns exit code 1.
int printFailure(FILE* err, const QString& message);
