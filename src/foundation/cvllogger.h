#pragma once

#include <QDateTime>
#include <QString>

// Process-wide text log: one CR LF line per entry, each file opened and closed
// for every line. Log() may be called from any thread; the write itself always
// happens on the main thread while the caller waits. The last lines are also
// kept in memory for the crash report (platform/rapportocrash.h).
namespace CvlLogger {

void LogStart(const QString& username, const QString& nomeFileLog, const QString& nomeFileErrorLog);
void Log(const QString& logText, bool logError = false);
void LogSetUsername(const QString& username);
void LogEnd();

// "yyyymmdd-hhnnss.zzz" in local time.
QString TimeStamp(const QDateTime& when);
// " [Tempo di esecuzione: Hh Mm Ss MSms]" for an interval in milliseconds.
QString TempoDiEsecuzione(qint64 elapsedMs);

// Current values, for tests and for the programs that report where they log.
QString logFileName();
QString nomeUtente();

} // namespace CvlLogger

using CvlLogger::Log;
