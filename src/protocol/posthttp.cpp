/*
 * Sends one JSON POST through libcurl, with every limit and trust setting taken from a
 * TOpzioniPost, and folds the outcome into a TEsitoPost. postHttp runs the transfer on the
 * caller's thread. postHttpAttendendo gives the same result, but once enabled through
 * impostaAttesaConEventi and called on the application thread, it hands the transfer to a worker
 * thread and spins a local event loop until that thread posts back. The per-call limits sit apart,
 * behind a mutex, and are read and written with limitiChiamata and impostaLimitiChiamata.
 */
#include "protocol/posthttp.h"

#include "network/curltls.h"
#include "network/trasferimento.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using platform::CurlEasyDeleter;
using platform::CurlSlistDeleter;
using platform::addExtraCa;
using platform::initCurlOnce;

// Read on every postHttpAttendendo call and set from any thread, so it is atomic rather than
// guarded.
std::atomic<bool> g_attesaConEventi{false};
// Guards g_limiti, so a reader never sees a half-copied TLimitiChiamata while another thread
// stores a new one.
std::mutex g_limitiMutex;
TLimitiChiamata g_limiti;

// Holds back what could start another operation while a call is waiting:
// input is already excluded by the local loop; a request to close a window is
// dropped (the user can repeat it when the call has ended).
class FiltroAttesa : public QObject {
protected:
    // Returning true swallows the event, and only Close events are swallowed; every other event
    // passes on untouched.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Close; }
};

} // namespace

TEsitoPost postHttp(const TOpzioniPost& o)
{
    TEsitoPost esito;
    initCurlOnce();
    // The handle is freed through CurlEasyDeleter on every return path, including the early ones
    // below.
    std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
    if (!curl) {
        esito.errore = QStringLiteral("impossibile creare il client HTTP");
        return esito;
    }
    // curl writes its detailed message here during curl_easy_perform; the array must stay alive
    // until erroreTrasferimento has read it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    // Without this, bodies over 1 KiB wait for a "100 Continue" that many
    // servers never send.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, CurlSlistDeleter> headers(list);
    platform::Ricezione ricezione;
    ricezione.memoria = &esito.risposta;
    // The same byte cap goes both to the write callback, through ricezione, and to curl, through
    // limiti.maxBytes, so an answer that is too large is stopped either way.
    ricezione.limite = o.maxRispostaBytes;
    platform::LimitiTrasferimento limiti;
    limiti.connectTimeoutMs = o.connectTimeoutMs;
    limiti.stallBytesPerSecond = o.stallBytesPerSecond;
    limiti.stallSeconds = o.stallSeconds;
    limiti.totalSeconds = o.totalSeconds;
    limiti.maxBytes = o.maxRispostaBytes;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, o.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl's time-outs from relying on signals, which is required when the call runs on a
    // worker thread, as it does under postHttpAttendendo.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // curl keeps only this pointer, so o.body must outlive curl_easy_perform; the explicit size
    // lets a body that contains zero bytes go out whole.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, o.body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // An HTTP status of 400 or above turns into a curl error, so such an answer is handled by the
    // failure path and never yields ok.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, platform::riceviLimitato);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ricezione);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    platform::applicaLimiti(c, limiti);
    if (!o.caPem.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &o.caPem);
    }
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        esito.ok = true;
        return esito;
    }
    long stato = 0;
    // The status is read only for the error text; it stays 0 when no answer arrived at all.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &stato);
    esito.troppoGrande = ricezione.superato || rc == CURLE_FILESIZE_EXCEEDED;
    esito.errore = platform::erroreTrasferimento(rc, errorBuffer, ricezione, stato);
    esito.risposta.clear();
    // Discards any partial answer on failure and frees its memory, so risposta is empty whenever
    // ok is false.
    esito.risposta.squeeze();
    return esito;
}

TEsitoPost postHttpAttendendo(const TOpzioniPost& o)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Falls back to the plain blocking call when waiting with events is off, when no application
    // exists, or when the caller is not on the application's thread, where a local loop would have
    // nothing to keep painting.
    if (!g_attesaConEventi || !app || QThread::currentThread() != app->thread())
        return postHttp(o);
    TEsitoPost esito;
    QEventLoop attesa;
    FiltroAttesa filtro;
    // Installed on the application object, the filter sees every event before its target does, for
    // as long as the call lasts.
    app->installEventFilter(&filtro);
    // esito, o and attesa are captured by reference; this is sound only because the join below
    // keeps the thread from outliving this frame.
    std::thread lavoro([&] {
        esito = postHttp(o);
        // Queued, so the quit runs on the loop's own thread. If the worker ends before exec
        // starts, the posted call waits in the queue and still ends the loop.
        QMetaObject::invokeMethod(&attesa, [&attesa] { attesa.quit(); }, Qt::QueuedConnection);
    });
    attesa.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker has already written esito before it posted the quit; joining first makes that
    // write visible before esito is returned.
    lavoro.join();
    app->removeEventFilter(&filtro);
    return esito;
}

void impostaAttesaConEventi(bool attiva)
{
    g_attesaConEventi = attiva;
}

TLimitiChiamata limitiChiamata()
{
    std::lock_guard<std::mutex> lock(g_limitiMutex);
    return g_limiti;
}

void impostaLimitiChiamata(const TLimitiChiamata& limiti)
{
    std::lock_guard<std::mutex> lock(g_limitiMutex);
    g_limiti = limiti;
}
