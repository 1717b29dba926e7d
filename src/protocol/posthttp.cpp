#include "protocol/posthttp.h"

#include "platform/curltls.h"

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

struct Ricezione {
    QByteArray* out;
    qint64 limite;
    bool superato = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userdata)
{
    auto& r = *static_cast<Ricezione*>(userdata);
    const size_t n = size * count;
    if (qint64(r.out->size()) + qint64(n) > r.limite) {
        // Returning less than given makes libcurl stop with a write error.
        r.superato = true;
        return 0;
    }
    r.out->append(data, qsizetype(n));
    return n;
}

std::atomic<bool> g_attesaConEventi{false};
std::mutex g_limitiMutex;
TLimitiChiamata g_limiti;

QString testoLimite(qint64 bytes)
{
    return QStringLiteral("risposta oltre il limite di %1 byte").arg(bytes);
}

// Holds back what could start another operation while a call is waiting:
// input is already excluded by the local loop; a request to close a window is
// dropped (the user can repeat it when the call has ended).
class FiltroAttesa : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Close; }
};

} // namespace

TEsitoPost postHttp(const TOpzioniPost& o)
{
    TEsitoPost esito;
    initCurlOnce();
    std::unique_ptr<CURL, CurlEasyDeleter> curl(curl_easy_init());
    if (!curl) {
        esito.errore = QStringLiteral("impossibile creare il client HTTP");
        return esito;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    // Without this, bodies over 1 KiB wait for a "100 Continue" that many
    // servers never send.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, CurlSlistDeleter> headers(list);
    Ricezione ricezione{&esito.risposta, o.maxRispostaBytes};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_URL, o.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, o.body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ricezione);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, o.stallBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, o.stallSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, o.totalSeconds);
    // An announced length over the limit is refused before any byte is read.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxRispostaBytes));
    if (!o.caPem.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &o.caPem);
    }
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        esito.ok = true;
        return esito;
    }
    if (ricezione.superato || rc == CURLE_FILESIZE_EXCEEDED) {
        esito.troppoGrande = true;
        esito.errore = testoLimite(o.maxRispostaBytes);
    } else {
        esito.errore = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    }
    esito.risposta.clear();
    esito.risposta.squeeze();
    return esito;
}

TEsitoPost postHttpAttendendo(const TOpzioniPost& o)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!g_attesaConEventi || !app || QThread::currentThread() != app->thread())
        return postHttp(o);
    TEsitoPost esito;
    QEventLoop attesa;
    FiltroAttesa filtro;
    app->installEventFilter(&filtro);
    std::thread lavoro([&] {
        esito = postHttp(o);
        QMetaObject::invokeMethod(&attesa, [&attesa] { attesa.quit(); }, Qt::QueuedConnection);
    });
    attesa.exec(QEventLoop::ExcludeUserInputEvents);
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
