/*
 * Builds and runs the development HTTP server. The constructor opens the database, creates the
 * actions and the update service on top of it, and chooses a TLS server or a guarded plain server.
 * It then sets the limits and timeouts, an elastic worker queue and the routes. Callers must call
 * bind() before run(): bind() listens again on the captured socket with a longer backlog, and
 * run() starts the optional courier thread and serves. stop() wakes the courier through
 * m_stopMutex and m_stopCv and stops the HTTP server; the destructor calls it and joins the
 * courier.
 */
#include "devserver/devserver.h"

#include "devserver/demodata.h"
#include "devserver/devactions.h"
#include "devserver/devdatabase.h"
#include "devserver/guardiaconnessioni.h"
#include "devserver/updateservice.h"

#include <httplib.h>

#include <QDateTime>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Start time of the request being served by this worker, for the log line.
thread_local std::chrono::steady_clock::time_point t_inizio;

} // namespace

bool TDevServer::isLoopback(const std::string& addr)
{
    return addr.rfind("127.", 0) == 0 || addr == "::1" || addr.rfind("::ffff:127.", 0) == 0 || addr == "localhost";
}

TDevServer::TDevServer(TDevServerOptions options) : m_options(std::move(options))
{
    // The database comes first because TDevActions is built on a reference to it.
    m_db = std::make_unique<TDevDatabase>(m_options.dbFile);
    m_actions = std::make_unique<TDevActions>(*m_db);
    m_update = std::make_unique<TUpdateService>(m_options.filesDir);
    if (m_options.seedDemo)
        m_seeded = DemoData::semina(*m_db, m_options.demoUser, m_options.demoPassword) || true;

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    // Setting either the certificate or the key chooses TLS; a missing or mismatched pair then
    // fails is_valid() below and the constructor throws.
    if (!m_options.tlsCert.isEmpty() || !m_options.tlsKey.isEmpty())
        m_http = std::make_unique<httplib::SSLServer>(m_options.tlsCert.toLocal8Bit().constData(),
                                                      m_options.tlsKey.toLocal8Bit().constData());
    else
#endif
    {
        // The guard is created before the server that holds a reference to it; under TLS m_guardia
        // stays null.
        m_guardia = std::make_unique<TGuardiaConnessioni>(std::chrono::seconds(m_options.ioTimeoutSeconds));
        m_http = std::make_unique<TServerGuardato>(*m_guardia);
    }
    if (!m_http->is_valid())
        throw std::runtime_error("certificato o chiave TLS non validi");
    // The maximum is never below the minimum: threads 32 with maxThreads 8 gives a pool of exactly
    // 32.
    const size_t minimo = size_t(m_options.threads);
    const size_t massimo = size_t(std::max(m_options.threads, m_options.maxThreads));
    // The library calls this factory to build its worker queue; m_guardia.get() is null under TLS,
    // so that queue starts no supervisor closing slow connections.
    m_http->new_task_queue = [this, minimo, massimo] { return new TCodaElastica(minimo, massimo, m_guardia.get()); };
    // A body beyond the action limit is refused before it is read (status 413,
    // turned into the action's refusal below).
    m_http->set_payload_max_length(TDevActions::kMaxBody);
    // A peer that sends or reads nothing for this long loses its connection;
    // an idle kept-alive connection is closed sooner, and serves a bounded
    // number of requests.
    m_http->set_read_timeout(m_options.ioTimeoutSeconds, 0);
    // With ioTimeoutSeconds 10 an idle kept-alive connection closes after 5 s; with 3 it closes
    // after 3 s.
    m_http->set_keep_alive_timeout(std::min(5, m_options.ioTimeoutSeconds));
    m_http->set_keep_alive_max_count(100);
    // The library listens with a backlog of 5, too short for a burst of new
    // connections; the socket is kept to listen again with a longer one.
    m_http->set_socket_options([this](int sock) {
        // SO_REUSEADDR lets a restarted server bind a port whose old connections are still in
        // TIME_WAIT.
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Kept for bind(), which listens again on this descriptor; it stays -1 if the callback
        // never ran.
        m_listenFd = sock;
    });
    m_http->set_write_timeout(m_options.ioTimeoutSeconds, 0);
    installRoutes();
}

TDevServer::~TDevServer()
{
    stop();
    if (m_courier.joinable())
        m_courier.join();
}

QString TDevServer::scheme() const
{
    return m_options.tlsCert.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
}

void TDevServer::installRoutes()
{
    auto& http = *m_http;
    // Only stamps this worker's start time; returning Unhandled lets normal routing go on.
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_inizio = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Runs on the same worker after the answer, so t_inizio is the start time of this very
    // request.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t_inizio).count();
        const std::string quando =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")).toStdString();
        // One line per request: local timestamp, peer, method, path, status, body bytes and
        // elapsed milliseconds.
        std::fprintf(stderr, "%s %s %s %s %d %zu %lldms\n", quando.c_str(), req.remote_addr.c_str(),
                     req.method.c_str(), req.path.c_str(), res.status, res.body.size(), static_cast<long long>(ms));
    });

    http.Post(R"(/admin/tracking-step)", [this](const httplib::Request& req, httplib::Response& res) {
        // Refused with an empty body, with no hint of what the endpoint does.
        if (!isLoopback(req.remote_addr)) {
            res.status = 403;
            return;
        }
        // The count returned by the step is sent back as {"spedizioni":N}.
        const int mosse = m_actions->trackingStep();
        res.set_content("{\"spedizioni\":" + std::to_string(mosse) + "}", "application/json");
    });
    http.Post(R"(/admin/connector-fail)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!isLoopback(req.remote_addr)) {
            res.status = 403;
            return;
        }
        const std::string cliente = req.get_param_value("cliente");
        const std::string fail = req.get_param_value("fail");
        // fail must be exactly "0" or "1"; "true" or an empty value gets the usage text with
        // status 400.
        if (cliente.empty() || (fail != "0" && fail != "1")) {
            res.status = 400;
            res.set_content("parametri: cliente=<cod_cliente>&fail=1|0\n", "text/plain");
            return;
        }
        // A false return means the client code is not known, answered with 404.
        if (!m_actions->setConnettoreGuasto(QString::fromStdString(cliente), fail == "1")) {
            res.status = 404;
            res.set_content("cliente sconosciuto\n", "text/plain");
            return;
        }
        // The client code is HTML-escaped before it is placed inside the JSON string.
        res.set_content("{\"cliente\":\"" + QString::fromStdString(cliente).toHtmlEscaped().toStdString()
                            + "\",\"fail\":" + fail + "}",
                        "application/json");
    });

    http.Get(R"(/update/getversion\.php)", [this](const httplib::Request& req, httplib::Response& res) {
        // The download address comes from the configuration: a Host header is
        // the caller's to choose, and would send the updater anywhere.
        res.set_content(m_update->versione(baseUrlPubblico()), "application/json");
    });
    http.Get(R"(/update/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.matches[1];
        // The captured path is checked before the update service is asked for it; a refused path
        // gets 400 and a missing file 404.
        if (!TUpdateService::percorsoAmmesso(path)) {
            res.status = 400;
            return;
        }
        auto bytes = m_update->file(path);
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.set_content(bytes->constData(), size_t(bytes->size()), "application/octet-stream");
    });

    // Catches any single-segment lowercase POST; only names that TDevActions knows reach an
    // action, and every other name gets 404.
    http.Post(R"(/([a-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string action = req.matches[1];
        if (!TDevActions::isAction(action)) {
            res.status = 404;
            return;
        }
        // The delay runs on the worker, so each delayed call holds one worker for ritardoMs.
        if (m_options.ritardoMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_options.ritardoMs));
        res.set_content(m_actions->esegui(action, req.body, req.remote_addr), "application/json");
    });

    // A body over the transport limit never reaches the action: the answer is
    // still the action's refusal, so that the client reads a status block.
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // substr(1) drops the leading slash, so "/login" is tested as "login"; other errors keep
        // the library's own answer.
        if (res.status == 413 && req.method == "POST" && req.path.size() > 1
            && TDevActions::isAction(req.path.substr(1))) {
            res.set_content(TDevActions::rifiuta(req.path.substr(1), QStringLiteral("Richiesta troppo grande")),
                            "application/json");
            // The refusal is sent with 200 so that the client reads it as an ordinary action
            // answer.
            res.status = 200;
        }
    });
    // Any exception escaping a handler gives a fixed 500 text; its message is not sent to the
    // peer.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("errore interno\n", "text/plain");
    });
}

std::string TDevServer::baseUrlPubblico() const
{
    if (!m_options.publicUrl.empty()) {
        std::string u = m_options.publicUrl;
        // Trailing slashes are dropped, so a configured address ending in "//" yields one with no
        // trailing slash.
        while (!u.empty() && u.back() == '/')
            u.pop_back();
        return u;
    }
    const bool ipv6 = m_options.host.find(':') != std::string::npos;
    return scheme().toStdString() + "://" + (ipv6 ? "[" + m_options.host + "]" : m_options.host) + ":"
        + std::to_string(m_port);
}

int TDevServer::bind()
{
    // Port 0 lets the library choose; a fixed port is returned as given, or -1 when binding fails.
    if (m_options.port == 0)
        m_port = m_http->bind_to_any_port(m_options.host);
    else
        m_port = m_http->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
    // Listening again on a bound socket only changes its backlog, here raised to 1024.
    if (m_port >= 0 && m_listenFd >= 0)
        ::listen(m_listenFd, 1024);
    return m_port;
}

bool TDevServer::run()
{
    // The courier thread runs only when trackingStepSeconds is positive; otherwise steps happen
    // only through the admin endpoint.
    if (m_options.trackingStepSeconds > 0)
        m_courier = std::thread([this] { courierLoop(); });
    // Blocks until stop() is called.
    return m_http->listen_after_bind();
}

void TDevServer::stop()
{
    {
        // The flag is set under the mutex, so a courier between its predicate check and its wait
        // cannot miss the notification.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCv.notify_all();
    if (m_http)
        m_http->stop();
}

void TDevServer::courierLoop()
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // wait_for returns true once m_stopping is set, ending the loop; otherwise a step runs every
    // trackingStepSeconds.
    while (!m_stopCv.wait_for(lock, std::chrono::seconds(m_options.trackingStepSeconds), [this] { return m_stopping; })) {
        // The lock is released during the step, so a long step never blocks stop(); a failing step
        // is logged and the loop goes on.
        lock.unlock();
        try {
            m_actions->trackingStep();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Errore del corriere simulato: %s\n", e.what());
        }
        lock.lock();
    }
}
