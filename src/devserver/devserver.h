#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TDevDatabase;
class TDevActions;
class TUpdateService;
class TGuardiaConnessioni;
namespace httplib {
class Server;
}

struct TDevServerOptions {
    std::string host = "127.0.0.1";
    int port = 8471;
    QString dbFile = QStringLiteral("corvane-devserver.sqlite");
    bool seedDemo = false;
    QString demoUser = QStringLiteral("demo");
    QString demoPassword = QStringLiteral("demo2026");
    QString filesDir;
    QString tlsCert;
    QString tlsKey;
    // Seconds between automatic steps of the simulated courier; 0 = only on request.
    int trackingStepSeconds = 0;
    // Workers kept ready; more start while all are busy, up to maxThreads, so
    // that slow clients holding connections cannot starve the others.
    int threads = 32;
    int maxThreads = 1024;
    // Seconds a connection may stay silent while a request is read or an answer written.
    int ioTimeoutSeconds = 10;
    // Milliseconds every remote action waits before it is carried out: a slow
    // line, so that a client's windows can be watched while a call is in flight.
    int ritardoMs = 0;
    // Base address announced in the update service's downloadUrl; empty for
    // the listening address. Never taken from the request.
    std::string publicUrl;
};

// The development server: the remote actions at POST /<wire name>, the update
// service under /update/ and the loopback-only admin endpoints under /admin/.
class TDevServer {
public:
    explicit TDevServer(TDevServerOptions options);
    ~TDevServer();

    // Binds the socket; returns the port (the chosen one for port 0), or -1.
    int bind();
    // Serves until stop(); returns false when the server could not run.
    bool run();
    void stop();

    QString scheme() const;
    // Peers allowed on the admin endpoints.
    static bool isLoopback(const std::string& peerAddress);
    bool seeded() const { return m_seeded; }
    // "scheme://host:port" of the update service's download addresses.
    std::string baseUrlPubblico() const;
    TDevActions& actions() { return *m_actions; }

private:
    void installRoutes();
    void courierLoop();

    TDevServerOptions m_options;
    std::unique_ptr<TDevDatabase> m_db;
    std::unique_ptr<TDevActions> m_actions;
    std::unique_ptr<TUpdateService> m_update;
    // Slow clients on plain HTTP; declared before the server, which it outlives.
    std::unique_ptr<TGuardiaConnessioni> m_guardia;
    std::unique_ptr<httplib::Server> m_http;
    bool m_seeded = false;
    int m_port = -1;
    int m_listenFd = -1;
    std::thread m_courier;
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stopping = false;
};
