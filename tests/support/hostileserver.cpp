#include "support/hostileserver.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <cstring>
#include <stdexcept>

QByteArray bombaZlib(qint64 zeri, const QByteArray& prefisso)
{
    constexpr int kPezzo = 1 << 20;
    const QByteArray vuoti(kPezzo, '\0');
    z_stream zs{};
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
    out.reserve(out.size() + blocco.size() * (zeri / kPezzo) + 6);
    for (qint64 i = 0; i < zeri / kPezzo; ++i)
        out += blocco;
    out += QByteArray("\x03\x00", 2); // final empty block
    uLong adler = adler32(1, reinterpret_cast<const Bytef*>(prefisso.constData()), uInt(prefisso.size()));
    // Adler-32 of N zero bytes: a stays 1, b is N mod 65521.
    const uLong adlerZeri = (uLong(zeri % 65521) << 16) | 1u;
    adler = adler32_combine(adler, adlerZeri, z_off_t(zeri));
    for (int sh = 24; sh >= 0; sh -= 8)
        out += char((adler >> sh) & 0xff);
    return out;
}

HostileServer::HostileServer(Modo modo, std::chrono::milliseconds passo, QByteArray corpo)
    : m_modo(modo), m_passo(passo), m_corpo(std::move(corpo))
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("server ostile: impossibile mettersi in ascolto");
    m_port = ntohs(a.sin_port);
    m_accept = std::thread([this] { accetta(); });
}

HostileServer::~HostileServer()
{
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
}

void HostileServer::accetta()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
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

bool HostileServer::scrivi(int fd, const char* data, size_t n)
{
    while (n > 0) {
        pollfd p{fd, POLLOUT, 0};
        if (m_stop)
            return false;
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

void HostileServer::leggiRichiesta(int fd)
{
    std::string r;
    char buf[65536];
    auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_stop && std::chrono::steady_clock::now() < fine) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            if (r.find("\r\n\r\n") != std::string::npos)
                return;
            continue;
        }
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        r.append(buf, size_t(n));
    }
}

void HostileServer::servi(int fd)
{
    leggiRichiesta(fd);
    switch (m_modo) {
    case Modo::Silenzio:
        while (attendi(std::chrono::milliseconds(100))) {
        }
        return;
    case Modo::Goccia: {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n";
        if (!scrivi(fd, head.data(), head.size()))
            return;
        while (attendi(m_passo) && scrivi(fd, "A", 1))
            ++m_inviati;
        return;
    }
    case Modo::Infinita:
    case Modo::Annunciata: {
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
        if (scrivi(fd, head.data(), head.size()) && scrivi(fd, m_corpo.constData(), size_t(m_corpo.size())))
            m_inviati += m_corpo.size();
        return;
    }
    }
}
