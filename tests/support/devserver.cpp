/*
 * Starts the corvane-devserver binary as a child process in a fresh temporary folder, waits for it
 * to announce its address, and later stops it and cleans up. The constructor forks and execs the
 * server with its standard output on a pipe and its standard error in a log file. waitForListening
 * reads the pipe through readMore until the listening line appears, then takes the URL and port
 * from it. stop sends SIGTERM, polls waitpid and falls back to SIGKILL. cleanup deletes the folder
 * unless CORVANE_KEEP_DEVSERVER_DIR is set. richiesteRegistrate counts POST lines in the log until
 * the count settles.
 */
#include "support/devserver.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#ifndef CORVANE_BINARY_DIR
#error "CORVANE_BINARY_DIR must name the build folder"
#endif

std::string DevServerProcess::binaryPath()
{
    return CORVANE_BINARY_DIR "/src/devserver/corvane-devserver";
}

DevServerProcess::DevServerProcess(std::vector<std::string> extraArgs, std::chrono::milliseconds timeout)
{
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array; each server
    // gets a folder of its own.
    char tmpl[] = "/tmp/corvane-devserver-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp non riuscito");
    m_dir = tmpl;
    m_dbPath = m_dir + "/devserver.sqlite";
    m_logPath = m_dir + "/devserver.log";

    // Port 0 lets the server pick a free port, so the real port is read back from its output.
    std::vector<std::string> args = {binaryPath(), "--db", m_dbPath, "--port", "0", "--seed-demo"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe non riuscita");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork non riuscita");
    // In the child, standard output goes to the pipe and standard error to the log file; if the
    // log cannot be opened, standard error stays inherited.
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int log = open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0)
            dup2(log, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed; _exit leaves without running the destructors and exit
        // handlers copied from the parent by fork.
        _exit(127);
    }
    // The parent drops the write end, so reads see end of file once the child closes its output.
    close(out[1]);
    m_out = out[0];
    // A constructor that throws gets no destructor call, so the server is stopped and the folder
    // removed here before the exception goes on.
    try {
        waitForListening(timeout);
    } catch (...) {
        stop();
        cleanup();
        throw;
    }
}

DevServerProcess::~DevServerProcess()
{
    stop();
    cleanup();
}

int DevServerProcess::stop(std::chrono::milliseconds grace)
{
    // After the first stop this returns the status recorded then, so the destructor after an
    // explicit stop sends no signal.
    if (m_pid <= 0)
        return m_status;
    kill(m_pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + grace;
    int status = 0;
    // The status is checked every 20 ms until the grace period ends; after that, SIGKILL and a
    // blocking wait.
    while (true) {
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid)
            break;
        if (std::chrono::steady_clock::now() > end) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        usleep(20000);
    }
    m_pid = -1;
    m_status = status;
    if (m_out >= 0) {
        close(m_out);
        m_out = -1;
    }
    return status;
}

void DevServerProcess::waitForListening(std::chrono::milliseconds timeout)
{
    const std::string marker = "Corvane dev server in ascolto su ";
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string buffer;
    while (true) {
        const size_t pos = buffer.find(marker);
        if (pos != std::string::npos) {
            // The URL is taken only once its line is complete, because a read can end in the
            // middle of a line.
            const size_t eol = buffer.find('\n', pos);
            if (eol != std::string::npos) {
                m_baseUrl = buffer.substr(pos + marker.size(), eol - pos - marker.size());
                m_port = std::atoi(m_baseUrl.substr(m_baseUrl.rfind(':') + 1).c_str());
                // The credentials line follows at once when demo data is seeded.
                readMore(buffer, std::chrono::milliseconds(200));
                m_banner = buffer;
                return;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("il dev server non è partito in tempo: " + buffer);
        // false means end of file or a read error: the server closed its output before listening.
        if (!readMore(buffer, left))
            throw std::runtime_error("il dev server è terminato prima di mettersi in ascolto: " + buffer);
    }
}

bool DevServerProcess::readMore(std::string& buffer, std::chrono::milliseconds wait)
{
    pollfd p{m_out, POLLIN, 0};
    // A timeout or poll error returns true, meaning keep waiting; the caller's deadline decides
    // when to give up.
    if (poll(&p, 1, int(wait.count())) <= 0)
        return true;
    char chunk[512];
    const ssize_t n = read(m_out, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    buffer.append(chunk, size_t(n));
    return true;
}

void DevServerProcess::cleanup()
{
    if (!m_dir.empty() && !std::getenv("CORVANE_KEEP_DEVSERVER_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    m_dir.clear();
}

int DevServerProcess::richiesteRegistrate(const std::string& path, int almeno) const
{
    // The trailing space keeps "/x" from also matching "/xy".
    const std::string cercata = "POST " + path + " ";
    const auto conta = [&] {
        std::ifstream log(m_logPath);
        int n = 0;
        for (std::string riga; std::getline(log, riga);)
            n += riga.find(cercata) != std::string::npos;
        return n;
    };
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int n = conta();
    // With almeno 3, reads of 2, 3, 3 stop at the third; after 5 s the last count is returned
    // whatever it is.
    while (std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int ora = conta();
        if (ora == n && n >= almeno)
            break;
        n = ora;
    }
    return n;
}
