#pragma once

#include <curl/curl.h>

// What every libcurl user of the client shares: owned handles, one global
// initialisation, and extra trusted authorities for a private server.
namespace platform {

struct CurlEasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl's global set-up, done once per process before the first handle.
void initCurlOnce();

// CURLOPT_SSL_CTX_FUNCTION callback; CURLOPT_SSL_CTX_DATA is a const
// QByteArray* holding PEM certificates. They are added to the trust store that
// libcurl has already filled with the system's authorities: a private server's
// authority is trusted in addition to them, never instead of them.
CURLcode addExtraCa(CURL* curl, void* sslCtx, void* pemData);

} // namespace platform
