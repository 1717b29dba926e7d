/*
 * Keeps the log state in file-scope globals set by LogStart. Each entry is appended as a UTF-8
 * line ending in CR LF to the log file and, for errors, also to the error file. Every line also
 * goes to the crash reporter's in-memory buffer. When Log is called off the main thread, it hands
 * the write to the main thread and blocks until it is done. LogStart and LogEnd write directly and
 * throw if a file can't be written, while Log drops a failed write silently. Before LogStart the
 * file names are empty, so Log writes nothing to disk.
 */
#include "foundation/cvllogger.h"

#include "platform/rapportocrash.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <stdexcept>

namespace CvlLogger {
namespace {

QDateTime g_startDate; // invalid until LogStart
QString g_nomeUtente;
QString g_logFileName;
QString g_errorLogFileName;

// The log is written in UTF-8: the Linux counterpart of the system code page.
bool appendLine(const QString& fileName, const QString& line)
{
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // A short write counts as a failure. The error is checked again after close, because close
    // flushes buffered data and can fail then.
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

void appendOrThrow(const QString& fileName, const QString& line)
{
    if (!appendLine(fileName, line))
        throw std::runtime_error(("Impossibile scrivere il file di log " + fileName).toStdString());
}

void writeOnMainThread(const QString& fileName, const QString& line)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The lambda captures by reference. That is valid only because BlockingQueuedConnection
        // keeps this frame alive until the main thread has run the lambda.
        QMetaObject::invokeMethod(
            app, [&] { appendLine(fileName, line); }, Qt::BlockingQueuedConnection);
        return;
    }
    appendLine(fileName, line);
}

// The last lines are also kept in memory, for the report a crash writes.
void ricorda(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    platform::ricordaRigaLog(bytes.constData(), std::size_t(bytes.size()));
}

QString userSuffix()
{
    // A username "op" gives " (op)", and an empty name adds nothing to the line.
    return g_nomeUtente.isEmpty() ? QString() : QStringLiteral(" (") + g_nomeUtente + QLatin1Char(')');
}

} // namespace

QString TimeStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss.zzz"));
}

QString TempoDiEsecuzione(qint64 elapsedMs)
{
    // Example: 3723456 ms gives 3723 s, 62 min and 1 h, shown as "1h 2m 3s 456ms".
    const qint64 seconds = elapsedMs / 1000;
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    return QStringLiteral(" [Tempo di esecuzione: %1h %2m %3s %4ms]")
        .arg(hours)
        .arg(minutes - 60 * hours)
        .arg(seconds - 60 * minutes)
        .arg(elapsedMs - 1000 * seconds);
}

void LogStart(const QString& username, const QString& nomeFileLog, const QString& nomeFileErrorLog)
{
    g_startDate = QDateTime::currentDateTime();
    g_nomeUtente = username;
    // A rule of 78 '=' characters marks a new session; the block is one entry with a CR LF inside
    // it.
    const QString block = QString(78, QLatin1Char('=')) + QStringLiteral("\r\n") + TimeStamp(g_startDate)
        + QStringLiteral(" START") + userSuffix();
    g_logFileName = nomeFileLog;
    g_errorLogFileName = nomeFileErrorLog;
    ricorda(block);
    // An empty name means that file is not wanted. Skipping it here avoids the throw that
    // appendOrThrow would raise for an empty name.
    if (!nomeFileLog.isEmpty())
        appendOrThrow(nomeFileLog, block);
    if (!nomeFileErrorLog.isEmpty())
        appendOrThrow(nomeFileErrorLog, block);
}

void Log(const QString& logText, bool logError)
{
    const QString line = TimeStamp(QDateTime::currentDateTime()) + userSuffix() + QLatin1Char(' ') + logText;
    ricorda(line);
    writeOnMainThread(g_logFileName, line);
    if (logError)
        writeOnMainThread(g_errorLogFileName, line);
}

void LogSetUsername(const QString& username)
{
    g_nomeUtente = username;
}

void LogEnd()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString line = TimeStamp(now) + QStringLiteral(" END") + userSuffix();
    // Without an earlier LogStart the start date is invalid, so the running time is left off the
    // line.
    if (g_startDate.isValid())
        line += TempoDiEsecuzione(g_startDate.msecsTo(now));
    ricorda(line);
    // Unlike LogStart, this call does not check for an empty name, so it throws when no log file
    // was set. It also writes directly rather than through the main thread.
    appendOrThrow(g_logFileName, line);
}

QString logFileName()
{
    return g_logFileName;
}

QString nomeUtente()
{
    return g_nomeUtente;
}

} // namespace CvlLogger
