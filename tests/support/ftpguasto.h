#pragma once

// A relay on loopback in front of the control connection of an FTP server
// (the tests' vsftpd) that breaks the line at the worst moment: when the
// client sends a given command ("RNTO"), the relay passes it on, lets the
// server carry it out and answer, and then closes both connections without
// passing the answer on. The client sees a dropped connection although the
// server did the work. Data connections go straight to the server: its
// passive answers name its own ports on 127.0.0.1. The fault fires `volte`
// times; after that the relay passes everything through.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FtpGuasto {
public:
    FtpGuasto(int portaServer, std::string comando, int volte = 1);
    ~FtpGuasto();

    FtpGuasto(const FtpGuasto&) = delete;
    FtpGuasto& operator=(const FtpGuasto&) = delete;

    int port() const { return m_port; }
    // Connections dropped so far after the command.
    int guastiProvocati() const { return m_provocati; }

private:
    void accetta();
    void inoltra(int client);

    int m_portaServer;
    std::string m_comando;
    std::atomic<int> m_rimasti;
    std::atomic<int> m_provocati{0};
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::thread m_accept;
    std::vector<std::thread> m_conn;
};
