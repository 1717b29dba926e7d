#pragma once

// Runs the `corvane` program of the build the way a test types a command:
// with its own environment (a private Documents folder unless the test names
// one, no password unless the test gives one), an optional working folder,
// standard input, and a time limit.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct EsecuzioneCli {
    int codice = -1;     // the exit code; -1 when it did not start, crashed or ran out of time
    QString out;         // standard output, UTF-8
    QString err;         // standard error, UTF-8
    QByteArray outBytes; // standard output as written
};

class CorvaneCli {
public:
    CorvaneCli();

    // The program in the build folder.
    static QString programmaCompilato();

    // "[documenti]" (CORVANE_DOCUMENTS_DIR) for the commands.
    CorvaneCli& documenti(const QString& cartella);
    // CORVANE_PASSWORD; an empty one removes it.
    CorvaneCli& password(const QString& password);
    // CORVANE_TEMPLATES_DIR: our templates in the source tree.
    CorvaneCli& modelliSorgente();
    CorvaneCli& variabile(const QString& nome, const QString& valore);
    CorvaneCli& senzaVariabile(const QString& nome);
    CorvaneCli& cartellaDiLavoro(const QString& cartella);
    // Another copy of the program, e.g. an installed one.
    CorvaneCli& programma(const QString& percorso);

    const QProcessEnvironment& ambiente() const { return m_ambiente; }

    EsecuzioneCli esegui(const QStringList& argomenti, const QByteArray& ingresso = {}, int timeoutMs = 60000) const;

private:
    QTemporaryDir m_documentiPropri;
    QProcessEnvironment m_ambiente;
    QString m_programma;
    QString m_cartellaDiLavoro;
};
