#pragma once

// A loopback HTTP server that misbehaves on purpose, for the client's limits:
// it accepts and then says nothing, trickles one byte at a time, sends an
// endless or oversized answer, or a compression bomb. Port 0, one thread per
// connection; the destructor closes everything. Given a certificate and its
// key (PEM files), it misbehaves over TLS, for the clients that accept https
// only.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A zlib stream that inflates to `prefisso` followed by `zeri` zero bytes (a
// multiple of 1 MiB) from about zeri / 1000 bytes, built by repeating one
// flushed deflate block instead of compressing the zeros.
QByteArray bombaZlib(qint64 zeri, const QByteArray& prefisso = {});

class HostileServer {
public:
    enum class Modo {
        Silenzio,      // reads the request, never answers
        Goccia,        // status line and headers, then one byte every `passo`
        Infinita,      // 200 without a length, then bytes until the client leaves
        Annunciata,    // announces a huge Content-Length, then sends bytes
        Corpo,         // answers `corpo` whole (e.g. a compression bomb)
    };

    explicit HostileServer(Modo modo, std::chrono::milliseconds passo = std::chrono::seconds(1), QByteArray corpo = {},
                           const QString& certificato = {}, const QString& chiave = {});
    ~HostileServer();

    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string baseUrl() const { return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port); }
    // Bytes of answer body written so far, over all connections.
    qint64 inviati() const { return m_inviati; }

private:
    struct Connessione;
    void accetta();
    // Waits up to `ms` for the stop flag; false once stopping.
    bool attendi(std::chrono::milliseconds ms);
    bool scrivi(Connessione& c, const char* data, size_t n);
    // Reads the head of the request and as much body as arrives quickly.
    void leggiRichiesta(Connessione& c);
    void servi(int fd);

    Modo m_modo;
    std::chrono::milliseconds m_passo;
    QByteArray m_corpo;
    // SSL_CTX*, when serving TLS.
    void* m_tls = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_inviati{0};
    std::mutex m_mutex;
    std::thread m_accept;
    std::vector<std::thread> m_conn;
};
