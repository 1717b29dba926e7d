#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <curl/curl.h>

#include <functional>

// What every libcurl transfer of the program shares (remote calls, version
// check, template and executable downloads, FTP): the limits that keep a
// silent, slow or endless server from holding the program, a receiver that
// stops at the size limit as soon as it is passed, and the Italian sentence
// the operator reads for a failure, with the library's or server's own text
// after it for support.
namespace platform {

struct LimitiTrasferimento {
    // Milliseconds to establish the connection (TLS included).
    long connectTimeoutMs = 10000;
    // A stall: fewer than stallBytesPerSecond for stallSeconds.
    long stallBytesPerSecond = 1;
    long stallSeconds = 30;
    // The whole transfer.
    long totalSeconds = 300;
    // The answer's size; an announced length over it is refused before any
    // byte is read.
    qint64 maxBytes = qint64(64) << 20;
};

// Sets the four limits on the handle.
void applicaLimiti(CURL* curl, const LimitiTrasferimento& limiti);

// CURLOPT_WRITEFUNCTION with CURLOPT_WRITEDATA a Ricezione*: appends to
// `memoria` or hands each piece to `scrivi` (false stops the transfer with
// `erroreScrittura` set by it), never past `limite`.
struct Ricezione {
    QByteArray* memoria = nullptr;
    std::function<bool(const char* dati, qint64 n)> scrivi;
    qint64 limite = qint64(64) << 20;
    qint64 ricevuti = 0;
    bool superato = false;
    QString erroreScrittura;
};
size_t riceviLimitato(char* data, size_t size, size_t count, void* ricezione);

// "risposta oltre il limite di N byte".
QString testoLimiteSuperato(qint64 limite);

// The failure of a transfer in Italian, then the library's own text (the
// error buffer when filled, else libcurl's message) in parentheses:
// "il server non invia dati da 5 secondi (Operation too slow. ...)".
QString erroreCurl(CURLcode codice, const QString& testoLibreria = QString());
// The same for an HTTP status of 400 or more: "risorsa non trovata sul server (HTTP 404)",
// or with the library's own text in place of "HTTP 404".
QString erroreStatoHttp(long stato, const QString& originale = QString());
// The error of a transfer: the size limit, the receiver's own write error, a
// status of 400 or more, or the libcurl code, in that order.
QString erroreTrasferimento(CURLcode codice, const char* bufferErrore, const Ricezione& ricezione, long stato = 0);

// A description that the server writes in English ("Bad request",
// "Internal Server Error") gets its Italian sentence first, the original
// after it; any other text is returned as it is.
QString testoServerInItaliano(const QString& testo);

// A write error of a local file in Italian: "spazio su disco esaurito" for a
// full disk or quota, else the system's own text. codiceErrno is errno right
// after the failed write, or 0 when only the file's own error is known.
QString erroreScritturaFile(const QFileDevice& file, int codiceErrno = 0);

} // namespace platform
