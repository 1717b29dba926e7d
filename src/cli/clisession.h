#pragma once

#include "foundation/mxesito.h"
#include "session/notifier.h"

#include <QStringList>

#include <cstdio>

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
    QStringList rest;
};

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

// Reads the shared options; an unknown option or a missing value is an error.
bool parseCliOptions(const QStringList& args, CliOptions& options, QString& error);

// Keeps what the core would show in a message box, for stderr.
class CollectingNotifier final : public Notifier {
public:
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

// Prepares the session from the settings file and the options, logs in and
// prepares the session as the window's login does (PreparaSessioneOperatore). On failure the result carries the message to print.
TMxEsito apriSessioneCli(const CliOptions& options, Notifier& notifier);

void printText(FILE* f, const QString& text);
// Prints "Errore..." texts as they are, on stderr, and returns exit code 1.
int printFailure(FILE* err, const QString& message);
