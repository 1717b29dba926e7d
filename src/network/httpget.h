#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "network/trasferimento.h"

#include <functional>

// One HTTP(S) GET into memory over libcurl, for the update checks and the
// version updater. TLS peers are always verified against the system's
// authorities, plus an optional PEM file of extra ones for a private server.
namespace platform {

struct HttpGetOptions {
    // Connect, stall and total time-outs and the size of the answer.
    LimitiTrasferimento limiti;
    QString userAgent;
    QStringList headers;
    // Extra trusted authorities (PEM); empty for the system's alone.
    QString caFile;
    // Refuses any address that is not https, redirects included.
    bool soloHttps = false;
    // Bytes received and bytes announced (0 when the server announced no
    // length); return false to abort the transfer.
    std::function<bool(qint64 ricevuti, qint64 totali)> progresso;
    // When set, the answer goes here piece by piece instead of into body;
    // false stops the transfer, with the reason in erroreScrittura.
    std::function<bool(const char* dati, qint64 n, QString& erroreScrittura)> scrivi;
};

struct HttpGetResult {
    bool ok = false;
    long status = 0;
    QByteArray body;
    // The Italian reason followed by libcurl's message or "HTTP <status>";
    // empty on success.
    QString errore;
    // Stopped by the size limit.
    bool troppoGrande = false;
    // Stopped because progresso returned false.
    bool interrotto = false;
};

HttpGetResult httpGet(const QString& url, const HttpGetOptions& options = {});

// The address with every character that a URL does not allow (blanks,
// accents, quotes) percent-encoded; reserved characters and existing escapes
// stay as they are.
QString codificaUrl(const QString& url);

} // namespace platform
