/*
 * Runs the build's corvane command-line program for tests, with an environment the object
 * controls. The constructor copies the system environment, drops CORVANE_PASSWORD and points
 * CORVANE_DOCUMENTS_DIR at a temporary folder that the object owns. The chainable setters then
 * change that environment, the working folder or the program path, and each returns *this. esegui
 * starts one process from that state, feeds it standard input, waits up to a time limit and
 * gathers its output, error text and exit code into an EsecuzioneCli.
 */
#include "support/cli.h"

#include <QProcess>

#ifndef CORVANE_BINARY_DIR
#error "CORVANE_BINARY_DIR must name the build folder"
#endif

CorvaneCli::CorvaneCli()
    : m_ambiente(QProcessEnvironment::systemEnvironment())
    , m_programma(programmaCompilato())
{
    // Without this, a password set in the shell that runs the tests would reach every run; tests
    // that need one set it with password().
    m_ambiente.remove(QStringLiteral("CORVANE_PASSWORD"));
    // documenti() replaces this private default folder by writing the same variable.
    m_ambiente.insert(QStringLiteral("CORVANE_DOCUMENTS_DIR"), m_documentiPropri.path());
}

QString CorvaneCli::programmaCompilato()
{
    return QStringLiteral(CORVANE_BINARY_DIR "/src/cli/corvane");
}

CorvaneCli& CorvaneCli::documenti(const QString& cartella)
{
    return variabile(QStringLiteral("CORVANE_DOCUMENTS_DIR"), cartella);
}

CorvaneCli& CorvaneCli::password(const QString& password)
{
    // An empty password removes the variable instead of setting it empty, so the program sees none
    // at all.
    if (password.isEmpty())
        return senzaVariabile(QStringLiteral("CORVANE_PASSWORD"));
    return variabile(QStringLiteral("CORVANE_PASSWORD"), password);
}

CorvaneCli& CorvaneCli::modelliSorgente()
{
    return variabile(QStringLiteral("CORVANE_TEMPLATES_DIR"), QStringLiteral(CORVANE_SOURCE_DIR "/data/templates"));
}

CorvaneCli& CorvaneCli::variabile(const QString& nome, const QString& valore)
{
    m_ambiente.insert(nome, valore);
    return *this;
}

CorvaneCli& CorvaneCli::senzaVariabile(const QString& nome)
{
    m_ambiente.remove(nome);
    return *this;
}

CorvaneCli& CorvaneCli::cartellaDiLavoro(const QString& cartella)
{
    m_cartellaDiLavoro = cartella;
    return *this;
}

CorvaneCli& CorvaneCli::programma(const QString& percorso)
{
    m_programma = percorso;
    return *this;
}

EsecuzioneCli CorvaneCli::esegui(const QStringList& argomenti, const QByteArray& ingresso, int timeoutMs) const
{
    QProcess p;
    p.setProcessEnvironment(m_ambiente);
    // With no folder set, the child starts in the test process's current folder.
    if (!m_cartellaDiLavoro.isEmpty())
        p.setWorkingDirectory(m_cartellaDiLavoro);
    p.start(m_programma, argomenti);
    EsecuzioneCli e;
    // If the program cannot start, codice stays -1 and err says why.
    if (!p.waitForStarted(timeoutMs)) {
        e.err = QStringLiteral("%1 non è partito: %2").arg(m_programma, p.errorString());
        return e;
    }
    if (!ingresso.isEmpty())
        p.write(ingresso);
    // Closing input even when none was given lets a command that reads standard input see end of
    // file instead of waiting for the timeout.
    p.closeWriteChannel();
    const bool finito = p.waitForFinished(timeoutMs);
    // A program still running is killed and reaped, so the output read below is what it wrote
    // before it was stopped.
    if (!finito) {
        p.kill();
        p.waitForFinished();
    }
    e.outBytes = p.readAllStandardOutput();
    e.out = QString::fromUtf8(e.outBytes);
    e.err = QString::fromUtf8(p.readAllStandardError());
    // codice is set only on a normal exit; a timeout or a crash leaves it at -1 and appends a note
    // to err.
    if (!finito)
        e.err += QStringLiteral("\n[%1 non è terminato entro %2 ms]").arg(m_programma).arg(timeoutMs);
    else if (p.exitStatus() == QProcess::NormalExit)
        e.codice = p.exitCode();
    else
        e.err += QStringLiteral("\n[%1 è terminato in modo anomalo]").arg(m_programma);
    return e;
}
