#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

// Keeps slow clients from starving the others. Each connection holds a
// worker while its request is read, so a crowd sending a byte a second would
// fill any pool. Two rules, as web servers have them:
// - a request (head and body) must arrive within the I/O time-out plus one
//   second for every kMinByteAlSecondo bytes received, or its connection is
//   closed;
// - while every worker is busy and connections wait for one, the connections
//   waiting for request bytes are closed, the slowest first (idle kept-alive
//   ones before any), one for each waiting connection.
class TGuardiaConnessioni {
public:
    using Clock = std::chrono::steady_clock;
    // The least rate a request must keep after its first seconds.
    static constexpr size_t kMinByteAlSecondo = 500;
    // A request (or a wait for one) younger than this is never taken for a slow one.
    static constexpr std::chrono::milliseconds kEtaMinima{250};

    explicit TGuardiaConnessioni(std::chrono::seconds tempoLettura);

    // One connection served by a worker.
    struct Connessione {
        int fd = -1;
        // Start of the request being read (or of the wait for the next one),
        // and its bytes so far.
        Clock::time_point inizio;
        size_t byte = 0;
        // Waiting for bytes of a request (true) or for the next request of a
        // kept-alive connection (false, with `inAttesa`).
        bool inLettura = false;
        // Blocked waiting for the peer: the only state in which it may be closed.
        bool inAttesa = false;
        bool chiusa = false;
    };

    Connessione* registra(int fd);
    // After this the guard no longer touches the socket, which may be closed.
    void togli(Connessione* c);

    // The state changes of a connection, from its worker.
    void attesaRichiesta(Connessione& c, bool attende);
    void inizioRichiesta(Connessione& c);
    void attesaByte(Connessione& c, bool attende);
    void ricevuti(Connessione& c, size_t n);
    void risposta(Connessione& c);
    // When the request being read must be complete: its start, plus the I/O
    // time-out, plus a second per kMinByteAlSecondo bytes received.
    Clock::time_point scadenza(const Connessione& c);

    // Closes up to `quante` connections that wait for their peer, the slowest
    // first; returns how many it closed.
    size_t chiudiPiuLente(size_t quante, Clock::time_point ora = Clock::now());
    size_t aperte();
    size_t chiuseDallaGuardia() const { return m_chiuse; }

private:
    const std::chrono::seconds m_tempoLettura;
    std::mutex m_mutex;
    std::list<Connessione> m_connessioni;
    std::atomic<size_t> m_chiuse{0};
};

// A worker pool that grows while every worker is busy, up to a maximum; when
// the maximum is reached and connections wait, the guard frees workers held
// by the slowest clients.
class TCodaElastica : public httplib::TaskQueue {
public:
    TCodaElastica(size_t minimo, size_t massimo, TGuardiaConnessioni* guardia);
    ~TCodaElastica() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

private:
    void avvia();
    void sorveglia();

    const size_t m_massimo;
    TGuardiaConnessioni* const m_guardia;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_cvSorveglianza;
    std::deque<std::function<void()>> m_lavori;
    std::vector<std::thread> m_thread;
    std::thread m_sorvegliante;
    size_t m_liberi = 0;
    bool m_fine = false;
};

// The HTTP server whose connections are read through the guard. (The TLS
// server keeps the library's own reading, with its time-outs only.)
class TServerGuardato : public httplib::Server {
public:
    explicit TServerGuardato(TGuardiaConnessioni& guardia) : m_guardia(guardia) {}

private:
    bool process_and_close_socket(socket_t sock) override;

    TGuardiaConnessioni& m_guardia;
};
