#pragma once

// What the tests and benchmarks that play hostile callers of the dev server
// build by hand: raw connections, oversized bodies, credentials, and the
// server process's memory read from /proc.

#include "protocol/beanautenticazione.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <string>

// A TCP connection to 127.0.0.1:`port`; -1 when refused. `attesaInvioMs`
// bounds each send when not 0.
int connettiLoopback(int port, int attesaInvioMs = 0);
// `n` copies of `elemento`, comma separated.
std::string ripeti(const std::string& elemento, size_t n);
// A JSON body as the client sends it compressed: "2_" and zlib in base64 lines.
std::string richiestaCompressa(const std::string& json);
// The credentials member of a JSON request.
std::string credenzialiJson(const QString& user, const QString& password);
// The credentials as a binary request stream starts.
QByteArray streamCredenziali(const TBeanAutenticazione& a);
// A "VmRSS:"/"VmHWM:"-like line of /proc/<pid>/status, in MiB; -1 when missing.
double mbDaStatus(pid_t pid, const char* campo);
// The peak resident memory of `pid` starts again from the current one.
void azzeraPicco(pid_t pid);
