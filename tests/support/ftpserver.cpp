/*
 * Runs vsftpd as a child process for a test. avviaServer builds a private temporary folder, and
 * for a named account a password file and PAM service; it then writes a configuration on a freshly
 * found loopback port and starts the server, retrying with a new port up to five times. Readiness
 * is judged by a successful connect to that port. stop() kills the server and every session
 * process found below it in /proc, then cleanup() removes the PAM service and the folder; the
 * destructor calls them in that order. The folder helpers work below m_root directly on disk,
 * outside FTP.
 */
#include "support/ftpserver.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

// Binding to port 0 on loopback makes the kernel pick a free port; the socket is closed at once,
// so the port stays free only until something else takes it, which is why avviaServer retries with
// a new one.
int portaLibera()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0)
            close(s);
        throw std::runtime_error("nessuna porta libera");
    }
    close(s);
    return ntohs(a.sin_port);
}

// The processes below `radice`, found by parentage: vsftpd runs each session
// in a session of its own.
std::set<pid_t> discendenti(pid_t radice)
{
    // Each pass over /proc adds every process whose parent is already in the set, until a full
    // pass adds none; another pass is needed when a child is listed before its parent.
    std::set<pid_t> trovati{radice};
    bool nuovi = true;
    while (nuovi) {
        nuovi = false;
        DIR* proc = opendir("/proc");
        if (!proc)
            break;
        while (dirent* e = readdir(proc)) {
            const pid_t pid = pid_t(std::atoi(e->d_name));
            if (pid <= 0 || trovati.count(pid))
                continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string linea;
            std::getline(stat, linea);
            // The command name in /proc/<pid>/stat sits in parentheses and may itself hold spaces
            // or ')', so the state and parent pid are read after the last ')'.
            const size_t chiusa = linea.rfind(')');
            if (chiusa == std::string::npos)
                continue;
            char stato = 0;
            int ppid = 0;
            if (sscanf(linea.c_str() + chiusa + 1, " %c %d", &stato, &ppid) == 2 && trovati.count(pid_t(ppid))) {
                trovati.insert(pid);
                nuovi = true;
            }
        }
        closedir(proc);
    }
    trovati.erase(radice);
    return trovati;
}

std::string leggi(const std::string& path)
{
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

std::string FtpServerProcess::available()
{
    if (access(kBinary, X_OK) != 0)
        return "vsftpd non installato (scripts/deps)";
    if (geteuid() != 0)
        return "vsftpd richiede i privilegi di root per il chroot dell'utente anonimo";
    return {};
}

std::string FtpServerProcess::availableAccount()
{
    if (std::string perche = available(); !perche.empty())
        return perche;
    for (const char* modulo : {"/usr/lib/x86_64-linux-gnu/security/pam_pwdfile.so",
                               "/lib/x86_64-linux-gnu/security/pam_pwdfile.so",
                               "/usr/lib/aarch64-linux-gnu/security/pam_pwdfile.so", "/lib/security/pam_pwdfile.so"})
        if (access(modulo, R_OK) == 0)
            return access("/etc/pam.d", W_OK) == 0 ? std::string() : "/etc/pam.d non scrivibile";
    return "pam_pwdfile non installato (scripts/deps: libpam-pwdfile)";
}

FtpServerProcess::FtpServerProcess(long maxRate)
{
    avviaServer(maxRate);
}

FtpServerProcess::FtpServerProcess(const Account& account, long maxRate) : m_account(account)
{
    avviaServer(maxRate);
}

void FtpServerProcess::avviaServer(long maxRate)
{
    // mkdtemp makes the folder 0700; 0755 lets the session processes, which work as the ftp user,
    // pass through it to the root.
    char tmpl[] = "/tmp/corvane-ftp-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp non riuscito");
    m_dir = tmpl;
    chmod(m_dir.c_str(), 0755);
    m_root = m_dir + "/root";
    std::filesystem::create_directories(m_root);
    std::filesystem::create_directories(m_dir + "/empty");
    chmod(m_root.c_str(), 0755);
    chmod((m_dir + "/empty").c_str(), 0755);
    if (!m_account.utente.empty())
        preparaAccount();
    // Each try takes a new port and rewrites the configuration for it; avvia leaves m_pid at -1
    // when vsftpd exited or never accepted, which starts the next try.
    for (int tentativo = 0; tentativo < 5 && m_pid <= 0; ++tentativo) {
        m_port = portaLibera();
        scriviConfigurazione(maxRate);
        avvia();
    }
    if (m_pid <= 0) {
        // A throwing constructor never runs the destructor, so the folder and any PAM service are
        // removed here.
        cleanup();
        throw std::runtime_error("vsftpd non è partito: " + leggi(m_dir + "/vsftpd.out"));
    }
}

FtpServerProcess::~FtpServerProcess()
{
    stop();
    cleanup();
}

std::string FtpServerProcess::cartella(const std::string& relativa) const
{
    const std::string path = m_root + "/" + relativa;
    std::filesystem::create_directories(path);
    // Opens every level from the new folder up to the root, but not the root itself, which stays
    // read-only for vsftpd's chroot: for "a/b", root/a/b and root/a become 0777.
    for (std::filesystem::path p = path; p.string().size() > m_root.size(); p = p.parent_path())
        chmod(p.c_str(), 0777);
    return path;
}

void FtpServerProcess::scriviFile(const std::string& relativa, const std::string& contenuto) const
{
    const std::string path = m_root + "/" + relativa;
    // The parent folder must already exist, e.g. from cartella(); 0666 lets the FTP account read
    // or overwrite the file.
    std::ofstream(path, std::ios::binary) << contenuto;
    chmod(path.c_str(), 0666);
}

std::set<std::string> FtpServerProcess::elenco(const std::string& relativa) const
{
    std::set<std::string> nomi;
    std::error_code ec;
    // With the error_code overload a missing folder gives an empty set instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(m_root + "/" + relativa, ec))
        nomi.insert(e.path().filename().string());
    return nomi;
}

void FtpServerProcess::stop()
{
    if (m_pid <= 0)
        return;
    // Each round scans /proc anew, so a session that appeared after an earlier scan is still
    // killed; the descendants die before the root, while their parentage can still be traced from
    // it.
    for (int giro = 0; giro < 3; ++giro) {
        for (pid_t figlio : discendenti(m_pid))
            kill(figlio, SIGKILL);
    }
    kill(m_pid, SIGKILL);
    // Reaping the root leaves no zombie, and m_pid = -1 makes later calls, such as the
    // destructor's, return at once.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

// The password file (SHA-512 crypt, made by openssl) and the PAM service.
void FtpServerProcess::preparaAccount()
{
    // The suffix is mkdtemp's random part; together with the pid it gives each server of each test
    // process its own service name.
    std::string suffisso = m_dir.substr(m_dir.rfind('-') + 1);
    for (char& c : suffisso)
        c = char(std::tolower(static_cast<unsigned char>(c))); // PAM lower-cases service names
    m_servizioPam = "corvane-ftp-" + std::to_string(getpid()) + "-" + suffisso;
    const std::string chiave = m_dir + "/chiave";
    {
        std::ofstream(chiave) << m_account.password << "\n";
        chmod(chiave.c_str(), 0600);
    }
    std::string hash;
    // openssl reads the password from the file named by -in rather than from the command line;
    // only its first output line is kept.
    if (FILE* p = popen(("openssl passwd -6 -in '" + chiave + "' 2>/dev/null").c_str(), "r")) {
        char riga[512];
        if (fgets(riga, sizeof riga, p))
            hash = riga;
        pclose(p);
    }
    std::filesystem::remove(chiave);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();
    // A SHA-512 crypt hash begins with "$6$"; anything else, including no output, ends
    // construction after cleanup(), since the destructor will not run.
    if (hash.rfind("$6$", 0) != 0) {
        cleanup();
        throw std::runtime_error("openssl passwd non riuscito");
    }
    const std::string passwd = m_dir + "/passwd";
    std::ofstream(passwd) << m_account.utente << ":" << hash << "\n";
    chmod(passwd.c_str(), 0600);
    std::ofstream("/etc/pam.d/" + m_servizioPam) << "auth required pam_pwdfile.so pwdfile=" << passwd << "\n"
                                                << "account required pam_permit.so\n"
                                                << "session required pam_permit.so\n";
}

void FtpServerProcess::scriviConfigurazione(long maxRate) const
{
    // background=NO keeps vsftpd in the foreground, so m_pid is the listener itself and avvia's
    // waitpid sees it exit.
    std::ofstream conf(m_dir + "/vsftpd.conf");
    conf << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << m_port << "\n"
         << "background=NO\nsecure_chroot_dir=" << m_dir << "/empty\n";
    // Without a named account, anonymous users get full write rights below anon_root; with one, a
    // guest mapped to ftp logs in through the PAM service and is chrooted to m_root.
    if (m_account.utente.empty())
        conf << "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
             << "anon_root=" << m_root << "\n"
             << "ftp_username=ftp\nwrite_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
             << "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=000\n"
             << "anon_max_rate=" << maxRate << "\n";
    else
        conf << "anonymous_enable=NO\nlocal_enable=YES\nguest_enable=YES\nguest_username=ftp\n"
             << "virtual_use_local_privs=YES\nwrite_enable=YES\nlocal_umask=000\n"
             << "local_root=" << m_root << "\nchroot_local_user=YES\npam_service_name=" << m_servizioPam << "\n"
             << "local_max_rate=" << maxRate << "\n";
    conf << "pasv_enable=YES\npasv_address=127.0.0.1\nconnect_from_port_20=NO\nseccomp_sandbox=NO\n"
         << "xferlog_enable=YES\nvsftpd_log_file=" << m_dir << "/vsftpd.log\ndual_log_enable=NO\n"
         << "max_clients=50\nmax_per_ip=50\n";
}

void FtpServerProcess::avvia()
{
    const std::string conf = m_dir + "/vsftpd.conf";
    const std::string out = m_dir + "/vsftpd.out";
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork non riuscita");
    if (m_pid == 0) {
        // The child's output goes to vsftpd.out for the error message; _exit(127) ends a child
        // whose exec failed without running the parent's exit handlers.
        freopen(out.c_str(), "w", stdout);
        freopen(out.c_str(), "a", stderr);
        execl(kBinary, kBinary, conf.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Ready when the port accepts a connection.
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < fine) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1; // port taken meanwhile, or a configuration error
            return;
        }
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(m_port));
        const bool pronto = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (pronto)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After 10 s without an accepted connection the server is killed, leaving m_pid at -1, so
    // avviaServer tries again.
    stop();
}

void FtpServerProcess::cleanup()
{
    if (!m_servizioPam.empty()) {
        std::error_code ec;
        std::filesystem::remove("/etc/pam.d/" + m_servizioPam, ec);
        m_servizioPam.clear();
    }
    // Setting CORVANE_KEEP_FTP_DIR keeps the folder, log and configuration for inspection.
    if (!m_dir.empty() && !std::getenv("CORVANE_KEEP_FTP_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    m_dir.clear();
}
