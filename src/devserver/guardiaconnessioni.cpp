/*
 * Guards the plain-HTTP worker pool against slow or silent peers. TServerGuardato runs each
 * connection's request loop itself and registers the socket in TGuardiaConnessioni. It reads
 * through TStreamGuardato, which reports whether the connection is waiting for a request, reading
 * one (with bytes counted) or answering, and which ends a read once the guard's deadline passes.
 * TCodaElastica starts workers on demand up to a maximum; when the pool is full and jobs are
 * queued, its supervisor thread asks the guard to shut down as many of the slowest waiting
 * connections as there are queued jobs. All guard state sits under one mutex, and entries live in
 * a list, so a registered pointer stays valid until togli.
 */
#include "devserver/guardiaconnessioni.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using Clock = TGuardiaConnessioni::Clock;

TGuardiaConnessioni::TGuardiaConnessioni(std::chrono::seconds tempoLettura) : m_tempoLettura(tempoLettura) {}

// The returned pointer stays valid while other entries are added or removed, until togli removes
// this one.
TGuardiaConnessioni::Connessione* TGuardiaConnessioni::registra(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& c = m_connessioni.emplace_back();
    c.fd = fd;
    c.inizio = Clock::now();
    return &c;
}

void TGuardiaConnessioni::togli(Connessione* c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connessioni.remove_if([c](const Connessione& x) { return &x == c; });
}

// While idle between requests, the age is counted from the start of the wait, so only connections
// idle for at least kEtaMinima can be closed.
void TGuardiaConnessioni::attesaRichiesta(Connessione& c, bool attende)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c.inLettura = false;
    c.inAttesa = attende;
    if (attende)
        c.inizio = Clock::now();
}

// The deadline and the byte count start afresh for each request.
void TGuardiaConnessioni::inizioRichiesta(Connessione& c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c.inLettura = true;
    c.inAttesa = false;
    c.inizio = Clock::now();
    c.byte = 0;
}

// Only a connection marked as waiting here or in attesaRichiesta can be picked by chiudiPiuLente.
void TGuardiaConnessioni::attesaByte(Connessione& c, bool attende)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c.inAttesa = attende;
}

void TGuardiaConnessioni::ricevuti(Connessione& c, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c.byte += n;
}

// A connection writing its answer is neither reading nor waiting, so it is never closed for
// slowness.
void TGuardiaConnessioni::risposta(Connessione& c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c.inLettura = false;
    c.inAttesa = false;
}

Clock::time_point TGuardiaConnessioni::scadenza(const Connessione& c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each kMinByteAlSecondo bytes received add one second: a request that has delivered three
    // times that many gets tempoLettura plus 3 s.
    return c.inizio + m_tempoLettura + std::chrono::milliseconds(c.byte * 1000 / kMinByteAlSecondo);
}

size_t TGuardiaConnessioni::aperte()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connessioni.size();
}

size_t TGuardiaConnessioni::chiudiPiuLente(size_t quante, Clock::time_point ora)
{
    if (quante == 0)
        return 0;
    struct Candidata {
        Connessione* c;
        double ritmo; // bytes a second; idle kept-alive connections count as 0
    };
    std::vector<Candidata> candidate;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& c : m_connessioni) {
        // Connections already shut down are skipped, so two calls never count the same one twice.
        if (!c.inAttesa || c.chiusa)
            continue;
        const auto eta = ora - c.inizio;
        if (eta < kEtaMinima)
            continue;
        // An idle connection gets -1, ranking it ahead of a reading connection that has sent
        // nothing yet.
        candidate.push_back({&c, c.inLettura ? double(c.byte) / std::chrono::duration<double>(eta).count() : -1.0});
    }
    // Fewer connections may be closed than asked for, when too few are eligible.
    const size_t n = std::min(quante, candidate.size());
    std::partial_sort(candidate.begin(), candidate.begin() + std::ptrdiff_t(n), candidate.end(),
                      [](const Candidata& a, const Candidata& b) {
                          // Slowest first; on equal rates the one that started earlier goes first.
                          // Only the first n are sorted.
                          return a.ritmo < b.ritmo || (a.ritmo == b.ritmo && a.c->inizio < b.c->inizio);
                      });
    for (size_t i = 0; i < n; ++i) {
        // The worker blocked on it wakes up at once and closes it; the socket
        // stays open until the worker has taken it out of the guard.
        ::shutdown(candidate[i].c->fd, SHUT_RDWR);
        candidate[i].c->chiusa = true;
    }
    m_chiuse += n;
    return n;
}

// --- Worker pool ---------------------------------------------------------------

TCodaElastica::TCodaElastica(size_t minimo, size_t massimo, TGuardiaConnessioni* guardia)
    : m_massimo(std::max(minimo, massimo)), m_guardia(guardia)
{
    // The workers block on m_mutex until the constructor releases it.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < minimo; ++i)
        avvia();
    if (m_guardia)
        m_sorvegliante = std::thread([this] { sorveglia(); });
}

TCodaElastica::~TCodaElastica()
{
    shutdown();
}

void TCodaElastica::enqueue(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lavori.push_back(std::move(fn));
    // A worker is added when queued jobs outnumber idle workers: 32 busy workers and one new job
    // start a 33rd, unless the pool is at its maximum.
    if (m_liberi < m_lavori.size() && m_thread.size() < m_massimo)
        avvia();
    m_cv.notify_one();
    // The supervisor is woken only when some job still has no worker.
    if (m_liberi < m_lavori.size())
        m_cvSorveglianza.notify_one();
}

void TCodaElastica::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fine)
            return;
        // m_fine makes a second call return at once, so the destructor after an explicit shutdown
        // joins nothing twice.
        m_fine = true;
    }
    m_cv.notify_all();
    m_cvSorveglianza.notify_all();
    for (auto& t : m_thread)
        t.join();
    if (m_sorvegliante.joinable())
        m_sorvegliante.join();
}

void TCodaElastica::avvia()
{
    // Must be called with m_mutex held, since it grows m_thread.
    m_thread.emplace_back([this] {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // m_liberi counts only workers blocked in the wait, which enqueue and sorveglia
                // compare with the queue length.
                ++m_liberi;
                m_cv.wait(lock, [this] { return m_fine || !m_lavori.empty(); });
                --m_liberi;
                // After shutdown, a worker keeps taking queued jobs and exits only once the queue
                // is empty.
                if (m_lavori.empty())
                    return;
                fn = std::move(m_lavori.front());
                m_lavori.pop_front();
            }
            fn();
        }
    });
}

// While the pool is at its maximum and connections wait for a worker, frees
// one worker for each of them; checks again every 50 ms, since a request just
// started is spared for a moment.
void TCodaElastica::sorveglia()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_fine) {
        // Wakes on enqueue's notification or after 50 ms, whichever comes first.
        m_cvSorveglianza.wait_for(lock, std::chrono::milliseconds(50));
        if (m_fine)
            break;
        // Jobs beyond the idle workers: 5 queued with 2 idle gives 3.
        const size_t inAttesa = m_lavori.size() > m_liberi ? m_lavori.size() - m_liberi : 0;
        if (inAttesa == 0 || m_thread.size() < m_massimo)
            continue;
        // The pool lock is released while the guard is scanned, so enqueue and the workers are not
        // held up.
        lock.unlock();
        m_guardia->chiudiPiuLente(inAttesa);
        lock.lock();
    }
}

// --- Guarded connections ---------------------------------------------------------

namespace {

// A connection read through the guard: the library parses what it reads here.
class TStreamGuardato final : public httplib::Stream {
public:
    // m_inizio and m_fine delimit the unread bytes in m_buffer; m_scrive is set once an answer has
    // started.
    TStreamGuardato(int fd, TGuardiaConnessioni& guardia, TGuardiaConnessioni::Connessione& c,
                    std::chrono::microseconds tempoLettura, std::chrono::microseconds tempoScrittura)
        : m_fd(fd), m_guardia(guardia), m_c(c), m_tempoLettura(tempoLettura), m_tempoScrittura(tempoScrittura)
    {
    }

    // Waits for the first bytes of the next request; false when the peer
    // left or stayed silent for `attesa`.
    bool attendiRichiesta(std::chrono::seconds attesa)
    {
        m_scrive = false;
        // Bytes already buffered are the start of a pipelined request, which begins without
        // waiting.
        if (m_inizio < m_fine) {
            m_guardia.inizioRichiesta(m_c);
            return true;
        }
        // The connection is eligible for closing only while this poll waits for the next request.
        m_guardia.attesaRichiesta(m_c, true);
        const bool pronta = attendi(POLLIN, std::chrono::duration_cast<std::chrono::milliseconds>(attesa));
        if (pronta)
            m_guardia.inizioRichiesta(m_c);
        else
            m_guardia.attesaRichiesta(m_c, false);
        return pronta;
    }

    // Buffered bytes count as readable without polling.
    bool is_readable() const override { return m_inizio < m_fine || attendi(POLLIN, ms(m_tempoLettura)); }
    bool is_writable() const override { return attendi(POLLOUT, ms(m_tempoScrittura)); }

    ssize_t read(char* ptr, size_t size) override
    {
        // A read after a write is the next request on a kept-alive connection, so its deadline
        // starts again.
        if (m_scrive) {
            // The next request of a kept-alive connection.
            m_scrive = false;
            m_guardia.inizioRichiesta(m_c);
        }
        if (m_inizio == m_fine) {
            const auto ora = Clock::now();
            const auto scadenza = m_guardia.scadenza(m_c);
            // Past the deadline the read fails, whatever the read timeout allows.
            if (ora >= scadenza)
                return -1;
            // The wait ends one millisecond past the deadline at most: with a 10 s read timeout
            // and the deadline 2.3 s away, it lasts 2301 ms, so the next check sees the deadline
            // passed.
            const auto attesa = std::min(ms(m_tempoLettura),
                                         std::chrono::duration_cast<std::chrono::milliseconds>(scadenza - ora) + ms1);
            // The connection is eligible for closing only while blocked in this poll.
            m_guardia.attesaByte(m_c, true);
            const bool pronto = attendi(POLLIN, attesa);
            m_guardia.attesaByte(m_c, false);
            if (!pronto)
                return -1;
            // A connection shut down by chiudiPiuLente wakes the poll and reads 0 here, which the
            // library takes as the peer leaving.
            const ssize_t n = recvSenzaInterruzioni(m_buffer, sizeof m_buffer);
            if (n <= 0)
                return n;
            m_guardia.ricevuti(m_c, size_t(n));
            m_inizio = 0;
            m_fine = size_t(n);
        }
        // Serves from the buffer up to the caller's size; the rest stays for the next read.
        const size_t n = std::min(size, m_fine - m_inizio);
        std::memcpy(ptr, m_buffer + m_inizio, n);
        m_inizio += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // The first write marks the answer phase, taking the connection out of the closing
        // candidates.
        if (!m_scrive) {
            m_scrive = true;
            m_guardia.risposta(m_c);
        }
        if (!attendi(POLLOUT, ms(m_tempoScrittura)))
            return -1;
        ssize_t n;
        do {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE;
            // a partial count is returned as is.
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { indirizzo(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { indirizzo(false, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    static constexpr std::chrono::milliseconds ms1{1};
    static std::chrono::milliseconds ms(std::chrono::microseconds t)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t);
    }

    bool attendi(short evento, std::chrono::milliseconds tempo) const
    {
        pollfd p{m_fd, evento, 0};
        const auto fine = Clock::now() + tempo;
        for (;;) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - Clock::now());
            // Each retry polls only for the time left, so interruptions never stretch the total
            // wait.
            const int rc = ::poll(&p, 1, int(std::max<int64_t>(0, resta.count())));
            // A ready descriptor, including hang-up or error events, returns true, so the
            // following recv or send reports the condition.
            if (rc > 0)
                return true;
            if (rc == 0 || errno != EINTR)
                return false;
        }
    }

    ssize_t recvSenzaInterruzioni(char* ptr, size_t size)
    {
        ssize_t n;
        do {
            n = ::recv(m_fd, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void indirizzo(bool remoto, std::string& ip, int& port) const
    {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        const int rc = remoto ? ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&a), &len)
                              : ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        // On failure ip and port keep whatever the caller passed in.
        if (rc != 0)
            return;
        char host[NI_MAXHOST] = {};
        if (::getnameinfo(reinterpret_cast<sockaddr*>(&a), len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
            ip = host;
        if (a.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
        else if (a.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    }

    const int m_fd;
    TGuardiaConnessioni& m_guardia;
    TGuardiaConnessioni::Connessione& m_c;
    const std::chrono::microseconds m_tempoLettura;
    const std::chrono::microseconds m_tempoScrittura;
    char m_buffer[4096];
    size_t m_inizio = 0;
    size_t m_fine = 0;
    bool m_scrive = false;
};

} // namespace

bool TServerGuardato::process_and_close_socket(socket_t sock)
{
    using namespace std::chrono;
    // Registered for the whole connection, across all its kept-alive requests.
    auto* c = m_guardia.registra(sock);
    bool ok = false;
    {
        TStreamGuardato strm(sock, m_guardia, *c, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                             seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
        // As the library does: requests one after another while the peer keeps
        // the connection and sends the next one in time.
        for (size_t resto = keep_alive_max_count_;
             resto > 0 && svr_sock_ != INVALID_SOCKET && strm.attendiRichiesta(seconds(keep_alive_timeout_sec_));
             --resto) {
            bool chiusa = false;
            // resto == 1 tells the library this is the last request, so its answer closes the
            // connection.
            ok = process_request(strm, resto == 1, chiusa, nullptr);
            if (!ok || chiusa)
                break;
        }
    }
    // The entry is removed before the descriptor is closed, so the guard can never shut down a
    // descriptor number already reused by a new connection.
    m_guardia.togli(c);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
