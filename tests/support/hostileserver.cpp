/*
 * Serves deliberately bad HTTP answers on loopback. The constructor binds a port and starts
 * accetta(), which gives each accepted socket a thread running servi(). That thread makes the
 * socket non-blocking, runs an optional TLS handshake, reads the request and writes the answer
 * chosen by m_modo. Every wait is cut into 10–50 ms steps that check m_stop, so the destructor can
 * set the flag and join all threads promptly. bombaZlib is a free function that builds a
 * compressed body, such as one served whole in Modo::Corpo.
 */
#include "support/hostileserver.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

QByteArray bombaZlib(qint64 zeri, const QByteArray& prefisso)
{
    constexpr int kPezzo = 1 << 20;
    const QByteArray vuoti(kPezzo, '\0');
    z_stream zs{};
    // The first deflate call also emits the zlib header, so the header travels with the prefix.
    deflateInit(&zs, 9);
    auto comprimi = [&zs](const QByteArray& in) {
        QByteArray out(kPezzo + 1024, '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        zs.avail_in = uInt(in.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FULL_FLUSH);
        out.truncate(out.size() - qsizetype(zs.avail_out));
        return out;
    };
    // The header and the prefix, then one block of zeros that a full flush
    // leaves byte-aligned and independent of what precedes it but zeros.
    QByteArray out = comprimi(prefisso);
    const QByteArray blocco = comprimi(vuoti);
    deflateEnd(&zs);
    // The extra 6 bytes are the 2-byte final block and the 4-byte Adler-32 trailer.
    out.reserve(out.size() + blocco.size() * (zeri / kPezzo) + 6);
    // The loop counts whole blocks while the checksum covers all of zeri, so zeri must be a
    // multiple of 1 MiB: 3 MiB repeats the block three times.
    for (qint64 i = 0; i < zeri / kPezzo; ++i)
        out += blocco;
    out += QByteArray("\x03\x00", 2); // final empty block
    uLong adler = adler32(1, reinterpret_cast<const Bytef*>(prefisso.constData()), uInt(prefisso.size()));
    // Adler-32 of N zero bytes: a stays 1, b is N mod 65521.
    const uLong adlerZeri = (uLong(zeri % 65521) << 16) | 1u;
    adler = adler32_combine(adler, adlerZeri, z_off_t(zeri));
    // The zlib trailer stores the checksum most significant byte first.
    for (int sh = 24; sh >= 0; sh -= 8)
        out += char((adler >> sh) & 0xff);
    return out;
}

// One accepted connection, plain or TLS, on a non-blocking socket.
struct HostileServer::Connessione {
    int fd = -1;
    SSL* ssl = nullptr;
    ~Connessione()
    {
        if (ssl)
            SSL_free(ssl);
    }
    // Bytes read, 0 for nothing yet, -1 once the peer is gone.
    ssize_t leggi(char* buf, size_t n, short& attesa)
    {
        attesa = POLLIN;
        if (!ssl) {
            const ssize_t r = recv(fd, buf, n, 0);
            // recv returning 0 means the peer closed, reported as -1; EAGAIN only means nothing is
            // waiting yet.
            return r > 0 ? r : (r < 0 && errno == EAGAIN ? 0 : -1);
        }
        const int r = SSL_read(ssl, buf, int(n));
        if (r > 0)
            return r;
        const int e = SSL_get_error(ssl, r);
        // A TLS read may first need to write, so attesa tells the caller which direction to poll
        // before retrying.
        if (e == SSL_ERROR_WANT_WRITE)
            attesa = POLLOUT;
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
    ssize_t scrivi(const char* data, size_t n, short& attesa)
    {
        attesa = POLLOUT;
        if (!ssl) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE.
            const ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
            return w > 0 ? w : (w < 0 && errno == EAGAIN ? 0 : -1);
        }
        const int w = SSL_write(ssl, data, int(n));
        if (w > 0)
            return w;
        const int e = SSL_get_error(ssl, w);
        if (e == SSL_ERROR_WANT_READ)
            attesa = POLLIN;
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE ? 0 : -1;
    }
};

HostileServer::HostileServer(Modo modo, std::chrono::milliseconds passo, QByteArray corpo, const QString& certificato,
                             const QString& chiave)
    : m_modo(modo), m_passo(passo), m_corpo(std::move(corpo))
{
    if (!certificato.isEmpty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(certificato).constData()) != 1
            || SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(chiave).constData(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(ctx);
            throw std::runtime_error("server ostile: certificato TLS non utilizzabile");
        }
        // The same SSL_write may be retried with a shorter rest.
        SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        m_tls = ctx;
    }
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    // Port 0 lets the kernel choose; getsockname reads back the chosen port for baseUrl().
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("server ostile: impossibile mettersi in ascolto");
    m_port = ntohs(a.sin_port);
    m_accept = std::thread([this] { accetta(); });
}

HostileServer::~HostileServer()
{
    // The accept loop notices the flag within one 50 ms poll. Joining it first means no thread is
    // added to m_conn after the swap below. The connection threads leave their own polls and waits
    // the same way.
    m_stop = true;
    m_accept.join();
    std::vector<std::thread> t;
    {
        std::lock_guard lock(m_mutex);
        t.swap(m_conn);
    }
    for (auto& c : t)
        c.join();
    close(m_listen);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
}

void HostileServer::accetta()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms timeout lets the loop see m_stop even when no connection arrives.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // Each connection thread closes its own socket once servi returns; the threads are joined
        // only in the destructor.
        m_conn.emplace_back([this, fd] {
            servi(fd);
            close(fd);
        });
    }
}

bool HostileServer::attendi(std::chrono::milliseconds ms)
{
    const auto fine = std::chrono::steady_clock::now() + ms;
    while (std::chrono::steady_clock::now() < fine) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_stop;
}

bool HostileServer::scrivi(Connessione& c, const char* data, size_t n)
{
    short attesa = POLLOUT;
    while (n > 0) {
        if (m_stop)
            return false;
        const ssize_t w = c.scrivi(data, n, attesa);
        if (w < 0)
            return false;
        if (w == 0) {
            pollfd p{c.fd, attesa, 0};
            // When nothing was written, this waits up to 50 ms in the direction Connessione
            // reported, then retries with the same rest.
            poll(&p, 1, 50);
            continue;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

void HostileServer::leggiRichiesta(Connessione& c)
{
    std::string r;
    char buf[65536];
    auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_stop && std::chrono::steady_clock::now() < fine) {
        short attesa = POLLIN;
        const ssize_t n = c.leggi(buf, sizeof buf, attesa);
        if (n < 0)
            return;
        // Reading goes on while data keeps arriving, and the end of the head is checked only when
        // nothing is waiting, so body bytes already sent are consumed too; Content-Length is never
        // parsed, and 5 s bounds the whole read.
        if (n > 0) {
            r.append(buf, size_t(n));
            continue;
        }
        if (r.find("\r\n\r\n") != std::string::npos)
            return;
        pollfd p{c.fd, attesa, 0};
        poll(&p, 1, 50);
    }
}

void HostileServer::servi(int socket)
{
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    Connessione fd;
    fd.fd = socket;
    if (m_tls) {
        fd.ssl = SSL_new(static_cast<SSL_CTX*>(m_tls));
        SSL_set_fd(fd.ssl, socket);
        const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The non-blocking handshake is retried after polling in the direction OpenSSL asks for;
        // it is abandoned on any other error, on stop, or after 5 s.
        for (;;) {
            const int r = SSL_accept(fd.ssl);
            if (r == 1)
                break;
            const int e = SSL_get_error(fd.ssl, r);
            if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || m_stop
                || std::chrono::steady_clock::now() > fine)
                return;
            pollfd p{socket, short(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
            poll(&p, 1, 50);
        }
    }
    leggiRichiesta(fd);
    switch (m_modo) {
    case Modo::Silenzio:
        while (attendi(std::chrono::milliseconds(100))) {
        }
        return;
    case Modo::Goccia: {
        // The head announces 100000 bytes, but one 'A' goes out per m_passo, each counted, until
        // stopping or a failed write.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n";
        if (!scrivi(fd, head.data(), head.size()))
            return;
        while (attendi(m_passo) && scrivi(fd, "A", 1))
            ++m_inviati;
        return;
    }
    case Modo::Infinita:
    case Modo::Annunciata: {
        // Infinita sends no length and Connection: close, so its body ends only when the socket
        // closes; Annunciata announces 629145600 bytes, exactly 9600 blocks of 65536, the most the
        // loop below sends.
        const std::string head = m_modo == Modo::Infinita
            ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
            : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 629145600\r\n\r\n";
        if (!scrivi(fd, head.data(), head.size()))
            return;
        const std::string blocco(65536, 'A');
        // At most 600 MiB, so that a client without limits would still end.
        for (qint64 i = 0; i < 9600 && scrivi(fd, blocco.data(), blocco.size()); ++i)
            m_inviati += qint64(blocco.size());
        return;
    }
    case Modo::Corpo: {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(m_corpo.size()) + "\r\nConnection: close\r\n\r\n";
        // m_inviati grows only after the whole body went out; a partial write counts nothing.
        if (scrivi(fd, head.data(), head.size()) && scrivi(fd, m_corpo.constData(), size_t(m_corpo.size())))
            m_inviati += m_corpo.size();
        return;
    }
    }
}
