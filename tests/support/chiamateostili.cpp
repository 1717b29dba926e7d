/*
 * Builds requests and connections by hand for tests that call the dev server the way a hostile
 * client would. It provides raw loopback sockets, repeated JSON elements, the client's "2_"
 * compressed body, credentials as JSON or as a binary stream, and memory figures read from /proc.
 */
#include "support/chiamateostili.h"

#include "foundation/cvlstream.h"
#include "foundation/zlibbase64.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>

int connettiLoopback(int port, int attesaInvioMs)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (attesaInvioMs > 0) {
        // The milliseconds are split into seconds and microseconds, so 2500 gives {2, 500000}.
        const timeval tv{attesaInvioMs / 1000, (attesaInvioMs % 1000) * 1000};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    // On a failed connect the socket is closed here, so the caller owns a descriptor only when one
    // is returned.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string ripeti(const std::string& elemento, size_t n)
{
    std::string s;
    // This reserves room for n elements and n-1 commas, with one byte to spare. For example, "x"
    // with n = 3 gives "x,x,x", and n = 0 gives an empty string.
    s.reserve((elemento.size() + 1) * n);
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += elemento;
    }
    return s;
}

std::string richiestaCompressa(const std::string& json)
{
    return "2_" + base64EncodeLines(zlibCompress(QByteArray::fromStdString(json))).toStdString();
}

std::string credenzialiJson(const QString& user, const QString& password)
{
    // The password is sent as its MD5 hex, and accessKey is always empty.
    return "\"beanAutenticazione\":{\"username\":\"" + user.toStdString() + "\",\"password\":\""
        + md5Hex(password).toStdString() + "\",\"accessKey\":\"\"}";
}

QByteArray streamCredenziali(const TBeanAutenticazione& a)
{
    CvlStream s;
    a.serializza(s);
    return s.bytes();
}

double mbDaStatus(pid_t pid, const char* campo)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string riga;
    while (std::getline(in, riga))
        if (riga.rfind(campo, 0) == 0)
            return std::stod(riga.substr(std::string(campo).size())) / 1024.0;
    return -1;
}

void azzeraPicco(pid_t pid)
{
    // The temporary stream is written and closed within this statement; if the file cannot be
    // opened, nothing happens.
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}
