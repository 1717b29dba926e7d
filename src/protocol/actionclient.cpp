#include "protocol/actionclient.h"

#include "foundation/cvllogger.h"
#include "protocol/callcontext.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QByteArray>
#include <QFile>

#include <memory>
#include <mutex>

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* data, size_t size, size_t count, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(data, qsizetype(size * count));
    return size * count;
}

// Adds the certificates of a PEM file to the trust store that libcurl has
// already filled with the system's authorities: a private server's CA is
// trusted in addition to them, never instead of them.
CURLcode addExtraCa(CURL*, void* sslCtx, void* userdata)
{
    const QByteArray& pem = *static_cast<const QByteArray*>(userdata);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!store || !bio)
        return CURLE_SSL_CACERT_BADFILE;
    int added = 0;
    for (;;) {
        std::unique_ptr<X509, X509Deleter> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!cert)
            break;
        if (X509_STORE_add_cert(store, cert.get()) == 1)
            ++added;
    }
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

TMxEsito TActionClient::eseguiChiamataBase(const QString& actionName, const QString& requestString,
                                           QString& responseString)
{
    Log(QStringLiteral("TActionClient.eseguiChiamataBase - begin"));
    TMxEsito esito;
    esito.isOk = true;

    const CallContext* context = callContext();
    const QString url = (context ? context->serverUrl() : QString()) + QLatin1Char('/') + actionName;
    const int connectTimeout = context ? context->connectTimeoutMs() : 0;
    const QString caFile = context ? context->caFile() : QString();

    QString errorMessage;
    QByteArray answer;
    {
        initCurlOnce();
        std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
        std::unique_ptr<curl_slist, CurlSlistDeleter> headers;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        const QByteArray urlBytes = url.toUtf8();
        // Payloads are pure ASCII (a tag and Base64, or escaped JSON).
        const QByteArray body = requestString.toUtf8();
        QByteArray caPem;
        bool caReadable = true;
        if (!caFile.isEmpty()) {
            QFile f(caFile);
            caReadable = f.open(QIODevice::ReadOnly);
            if (caReadable)
                caPem = f.readAll();
            else
                errorMessage = QStringLiteral("impossibile leggere il file dei certificati ") + caFile;
        }
        if (!curl) {
            errorMessage = QStringLiteral("impossibile creare il client HTTP");
        } else if (caReadable) {
            curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
            // Without this, bodies over 1 KiB wait for a "100 Continue" that
            // many servers never send.
            list = curl_slist_append(list, "Expect:");
            headers.reset(list);
            CURL* c = curl.get();
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
            curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
            curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            if (connectTimeout > 0)
                curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeout));
            if (!caFile.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
                curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &caPem);
            }
            Log(QStringLiteral("Post ") + actionName);
            const CURLcode rc = curl_easy_perform(c);
            if (rc != CURLE_OK)
                errorMessage = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        }
    }

    if (!errorMessage.isEmpty()) {
        esito.isOk = false;
        esito.ResError = QString::fromUtf8(kErroreConnessione);
        Log(QStringLiteral("Error call ") + url + QStringLiteral(" - ") + errorMessage);
    } else {
        responseString = QString::fromUtf8(answer);
    }
    Log(QStringLiteral("TActionClient.eseguiChiamataBase - end"));
    return esito;
}
