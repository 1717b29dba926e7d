#pragma once

// Starts corvane-devserver for a test: a fresh SQLite file in a temporary
// folder, a free loopback port, demo data, and any extra arguments. The
// constructor waits for the listening line; the destructor stops the server
// (SIGTERM, then SIGKILL) and removes the folder.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h> // WIFEXITED and friends for stop()'s status
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class DevServerProcess {
public:
    static std::string binaryPath();

    explicit DevServerProcess(std::vector<std::string> extraArgs = {},
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~DevServerProcess();

    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // "http://127.0.0.1:PORT", without a trailing slash.
    const std::string& baseUrl() const { return m_baseUrl; }
    int port() const { return m_port; }
    const std::string& dbPath() const { return m_dbPath; }
    // The server's request log (its standard error).
    const std::string& logPath() const { return m_logPath; }
    // How many requests to `path` ("/assegnacodicicollo") the log holds. The
    // server writes a request's line once it has answered, so the count is
    // read until it holds still (100 ms) and reaches `almeno` (5 s at most).
    int richiesteRegistrate(const std::string& path, int almeno = 0) const;
    // The lines printed on standard output up to the listening line and the credentials.
    const std::string& banner() const { return m_banner; }
    pid_t pid() const { return m_pid; }

    // Sends SIGTERM and waits; SIGKILL after the grace period. Returns the exit status.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    void waitForListening(std::chrono::milliseconds timeout);
    bool readMore(std::string& buffer, std::chrono::milliseconds wait);
    void cleanup();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = 0;
    int m_port = 0;
    std::string m_dir;
    std::string m_dbPath;
    std::string m_logPath;
    std::string m_baseUrl;
    std::string m_banner;
};
