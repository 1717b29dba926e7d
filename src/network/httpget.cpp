/*
 * Runs one blocking GET on a fresh libcurl handle. The scheme and the CA file are checked first;
 * then protocols, redirects, TLS checks, limits and callbacks are set, the transfer runs, and its
 * outcome becomes an HttpGetResult. The body passes through riceviLimitato into result.body, or
 * into options.scrivi when that is set, and xferInfo relays progress. Every buffer the handle
 * points at is a local that outlives curl_easy_perform.
 */
#include "network/httpget.h"

#include "network/curltls.h"

#include <QFile>

#include <memory>
#include <mutex>

namespace platform {

namespace {

// Bridges the caller's progress function into the C callback and records a stop it asked for, so
// the result can tell that stop apart from other aborts.
struct Progresso {
    const std::function<bool(qint64, qint64)>* funzione = nullptr;
    bool interrotto = false;
};

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK; the upload counts are
// ignored.
int xferInfo(void* userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto& p = *static_cast<Progresso*>(userdata);
    if ((*p.funzione)(qint64(dlnow), qint64(dltotal)))
        return 0;
    p.interrotto = true;
    return 1;
}

} // namespace

HttpGetResult httpGet(const QString& url, const HttpGetOptions& options)
{
    HttpGetResult result;
    // Refused before any handle exists; the protocol options below keep the same rule for
    // redirects.
    if (options.soloHttps && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        result.errore = QStringLiteral("indirizzo non https, rifiutato: ") + url;
        return result;
    }
    QByteArray caPem;
    if (!options.caFile.isEmpty()) {
        QFile f(options.caFile);
        if (!f.open(QIODevice::ReadOnly)) {
            result.errore = QStringLiteral("impossibile leggere il file dei certificati ") + options.caFile;
            return result;
        }
        caPem = f.readAll();
    }
    initCurlOnce();
    std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.errore = QStringLiteral("impossibile creare il client HTTP");
        return result;
    }
    std::unique_ptr<curl_slist, CurlSlistDeleter> headers;
    for (const QString& h : options.headers)
        headers.reset(curl_slist_append(headers.release(), h.toUtf8().constData()));
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    const char* protocolli = options.soloHttps ? "https" : "http,https";
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocolli);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocolli);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    Ricezione ricezione;
    ricezione.memoria = &result.body;
    ricezione.limite = options.limiti.maxBytes;
    if (options.scrivi)
        ricezione.scrivi = [&](const char* dati, qint64 n) {
            return options.scrivi(dati, n, ricezione.erroreScrittura);
        };
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, riceviLimitato);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ricezione);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Cookies are kept for the redirects of this one transfer.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (!agent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    applicaLimiti(c, options.limiti);
    if (!caPem.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &caPem);
    }
    Progresso progresso;
    progresso.funzione = &options.progresso;
    if (options.progresso) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, xferInfo);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progresso);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    // Without CURLOPT_FAILONERROR, libcurl finishes an error page with CURLE_OK, so a 404 is
    // caught here by its status.
    if (rc == CURLE_OK && result.status < 400) {
        result.ok = true;
        return result;
    }
    result.troppoGrande = ricezione.superato || rc == CURLE_FILESIZE_EXCEEDED;
    result.interrotto = progresso.interrotto;
    result.errore = erroreTrasferimento(rc, errorBuffer, ricezione, result.status);
    // No partial body is returned on failure; squeeze also gives its memory back.
    result.body.clear();
    result.body.squeeze();
    return result;
}

// Works on the UTF-8 bytes one at a time: a blank becomes %20, and è, bytes C3 A8, becomes %C3%A8;
// allowed characters pass unchanged.
QString codificaUrl(const QString& url)
{
    // Unreserved and reserved characters of RFC 3986, and '%' of an escape already there.
    static const QByteArray ammessi =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%");
    const QByteArray utf8 = url.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        if (ammessi.contains(ch)) {
            out.append(ch);
        } else {
            out.append('%');
            // uchar keeps bytes above 0x7F positive and rightJustified pads a single hex digit, so
            // a newline, 0x0A, gives %0A.
            out.append(QByteArray::number(uchar(ch), 16).rightJustified(2, '0').toUpper());
        }
    }
    return QString::fromLatin1(out);
}

} // namespace platform
