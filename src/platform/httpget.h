#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One HTTP(S) GET into memory over libcurl, for the update checks and the
// version updater. TLS peers are always verified against the system's
// authorities, plus an optional PEM file of extra ones for a private server.
namespace platform {

struct HttpGetOptions {
    // Milliseconds; 0 keeps libcurl's default.
    long connectTimeoutMs = 0;
    // Milliseconds for the whole transfer; 0 for none.
    long totalTimeoutMs = 0;
    QString userAgent;
    QStringList headers;
    // Extra trusted authorities (PEM); empty for the system's alone.
    QString caFile;
    // Refuses any address that is not https, redirects included.
    bool soloHttps = false;
    // Bytes received and bytes announced (0 when the server announced no
    // length); return false to abort the transfer.
    std::function<bool(qint64 ricevuti, qint64 totali)> progresso;
};

struct HttpGetResult {
    bool ok = false;
    long status = 0;
    QByteArray body;
    // libcurl's message, or "HTTP <status>" for an error status; empty on success.
    QString errore;
};

HttpGetResult httpGet(const QString& url, const HttpGetOptions& options = {});

// The address with every character that a URL does not allow (blanks,
// accents, quotes) percent-encoded; reserved characters and existing escapes
// stay as they are.
QString codificaUrl(const QString& url);

} // namespace platform
