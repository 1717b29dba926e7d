#pragma once

#include <QString>

#include <cstddef>

// Evidence of a crash. Once installed, a SIGSEGV, SIGABRT, SIGBUS, SIGFPE or
// SIGILL writes a short report next to the program's log before the program
// dies: the signal, the faulting address, the call stack (function names where
// the program exports them, module offsets for addr2line otherwise) and the
// last lines of the log. The handler only calls functions that are safe in a
// signal handler (open, write, close, backtrace_symbols_fd): the report's path,
// its heading and the room for the log lines are all prepared beforehand. The
// signal then takes its previous course (the default action: the program ends
// as it would have without the report).
namespace platform {

// For the program whose log is `percorsoLog` ("…/logs/cv_client.log"): a crash
// writes "<cartella del log>/<nome del log>_crash_<yyyyMMdd-HHmmss.zzz>_<pid>.txt".
// The folder is created when missing. A later call replaces the report's path.
//
// CORVANE_CRASH_DI_PROVA (tests only: never set it on an operator's machine)
// makes the program crash on purpose at the first turn of its event loop, with
// the signal it names: "SIGSEGV" (a write to an invalid address), "SIGABRT",
// "SIGBUS", "SIGFPE" or "SIGILL".
void installaRapportoCrash(const QString& percorsoLog);

// The report a crash would write now; empty before installaRapportoCrash.
QString percorsoRapportoCrash();

// Keeps one log line for the report (the logger calls it for every line it
// writes). Any thread; the last few dozen lines are kept, each cut to a few
// hundred bytes.
void ricordaRigaLog(const char* testo, std::size_t lunghezza);

// The newest report left by an earlier run of the program whose log is
// `percorsoLog` and not yet announced, or empty. A report is given once: the
// call records it as announced ("<nome del log>_crash.segnalato" in the log
// folder), so that only a newer crash is given again.
QString rapportoCrashDaSegnalare(const QString& percorsoLog);

// The crash CORVANE_CRASH_DI_PROVA asks for, at once (for programs without an
// event loop). Does nothing when the variable is not set or names no signal.
void crashDiProvaSeRichiesto();

} // namespace platform
