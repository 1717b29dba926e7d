/*
 * Puts a loopback relay in front of an FTP server that passes traffic both ways but drops a
 * connection after a chosen command. The constructor uppercases the command, listens on a free
 * loopback port and starts an accept thread. Each accepted client gets its own thread running
 * inoltra, which connects to the real server. The first `volte` matches of the command, counted
 * across all connections through m_rimasti, cause the server's reply to be held back and both
 * sockets closed, each such drop adding one to m_provocati.
 */
#include "support/ftpguasto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// send may write only part of the data, so it loops; MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE.
bool scriviTutto(int fd, const char* dati, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, dati, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        dati += w;
        n -= size_t(w);
    }
    return true;
}

// Returns -1 on any failure, closing the socket if one was made.
int connettiLoopback(int porta)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(porta));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

} // namespace

FtpGuasto::FtpGuasto(int portaServer, std::string comando, int volte)
    : m_portaServer(portaServer), m_comando(std::move(comando)), m_rimasti(volte)
{
    // Verbs are compared in upper case, so "retr" and "RETR" both match.
    std::transform(m_comando.begin(), m_comando.end(), m_comando.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The zeroed port asks the system for a free one, which getsockname reads back for m_port.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 16) != 0
        || getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("relay FTP: impossibile mettersi in ascolto");
    m_port = ntohs(a.sin_port);
    m_accept = std::thread([this] { accetta(); });
}

FtpGuasto::~FtpGuasto()
{
    // The listener's shutdown and the 100 ms polls let every thread notice m_stop quickly before
    // the joins.
    m_stop = true;
    shutdown(m_listen, SHUT_RDWR);
    close(m_listen);
    m_accept.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& t : m_conn)
        t.join();
}

void FtpGuasto::accetta()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int client = accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        // The mutex guards m_conn, which the destructor also walks.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_conn.emplace_back([this, client] { inoltra(client); });
    }
}

void FtpGuasto::inoltra(int client)
{
    const int server = connettiLoopback(m_portaServer);
    // If the real server cannot be reached, the client is closed at once.
    if (server < 0) {
        close(client);
        return;
    }
    std::string daClient;     // a command not yet complete
    std::string rispostaAttesa; // the answer being held back
    bool cadere = false;
    char buf[16 * 1024];
    while (!m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0)
            continue;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            daClient.append(buf, size_t(n));
            // Whole command lines go on one by one, so that the fault follows its command.
            for (size_t fine; (fine = daClient.find('\n')) != std::string::npos;) {
                const std::string riga = daClient.substr(0, fine + 1);
                daClient.erase(0, fine + 1);
                if (!scriviTutto(server, riga.data(), riga.size()))
                    break;
                // The verb is the text up to the first space, CR or LF: "retr a.txt\r\n" gives
                // "RETR".
                std::string verbo = riga.substr(0, riga.find_first_of(" \r\n"));
                std::transform(verbo.begin(), verbo.end(), verbo.begin(), [](unsigned char c) { return char(std::toupper(c)); });
                // Every match decrements, but only a value above zero before the decrement arms
                // the fault: with volte 1, the first RETR drops and later ones pass.
                if (verbo == m_comando && m_rimasti.fetch_sub(1) > 0)
                    cadere = true;
            }
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(server, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            if (!cadere) {
                if (!scriviTutto(client, buf, size_t(n)))
                    break;
                continue;
            }
            // The server answered the command: the answer never reaches the client.
            rispostaAttesa.append(buf, size_t(n));
            // Once a whole reply line has arrived, the connection ends without forwarding it.
            if (rispostaAttesa.find('\n') != std::string::npos) {
                ++m_provocati;
                break;
            }
        }
    }
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
    close(client);
    close(server);
}
