/*
 * Prepares libcurl once per process and supplies the TLS context callback that reads a PEM buffer,
 * certificate by certificate, into the trust store libcurl hands it.
 */
#include "network/curltls.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QByteArray>

#include <memory>
#include <mutex>

namespace platform {

namespace {

struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};

} // namespace

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLcode addExtraCa(CURL*, void* sslCtx, void* pemData)
{
    const QByteArray& pem = *static_cast<const QByteArray*>(pemData);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!store || !bio)
        return CURLE_SSL_CACERT_BADFILE;
    int added = 0;
    for (;;) {
        // A null read ends the loop, both at the buffer's end and at text that is not a
        // certificate.
        std::unique_ptr<X509, X509Deleter> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!cert)
            break;
        if (X509_STORE_add_cert(store, cert.get()) == 1)
            ++added;
    }
    // At least one certificate must be added; otherwise the handshake fails with a CA-file error.
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

} // namespace platform
