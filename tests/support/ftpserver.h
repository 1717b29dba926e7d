#pragma once

// Starts vsftpd for a test: a temporary folder holds its own configuration,
// the FTP root and the log; the server listens on a free loopback port with
// passive transfers on loopback. The account is anonymous ("anonymous", any
// password) with write rights; the root itself stays read-only (vsftpd
// refuses a writable chroot), so tests create writable folders below it with
// cartella(). vsftpd needs root to chroot: available() tells whether it can run.
// The destructor stops the server and every session process it forked.
//
// With an Account the server has one named account instead (the client's FTP
// test account): a virtual user checked by pam_pwdfile against a password file
// in the temporary folder, through a PAM service of this server's own
// (/etc/pam.d/corvane-ftp-..., removed with the server), working as the
// system user "ftp". No system account is created.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

class FtpServerProcess {
public:
    static constexpr const char* kBinary = "/usr/sbin/vsftpd";
    static constexpr const char* kUtente = "anonymous";
    static constexpr const char* kPassword = "test@corvane.example";

    struct Account {
        std::string utente;
        std::string password;
    };

    // Empty when the server can run here, else why not.
    static std::string available();
    // Empty when a server with a named account can run here, else why not.
    static std::string availableAccount();

    // maxRate: bytes per second of each transfer, 0 for no limit.
    explicit FtpServerProcess(long maxRate = 0);
    explicit FtpServerProcess(const Account& account, long maxRate = 0);
    ~FtpServerProcess();

    FtpServerProcess(const FtpServerProcess&) = delete;
    FtpServerProcess& operator=(const FtpServerProcess&) = delete;

    int port() const { return m_port; }
    const std::string& root() const { return m_root; }
    bool running() const { return m_pid > 0; }

    // A folder below the root, writable by the FTP account.
    std::string cartella(const std::string& relativa) const;
    void scriviFile(const std::string& relativa, const std::string& contenuto) const;
    // Names in a folder below the root, sorted.
    std::set<std::string> elenco(const std::string& relativa) const;

    // Stops the listener and every session: open connections drop at once.
    void stop();

private:
    void avviaServer(long maxRate);
    void preparaAccount();
    void scriviConfigurazione(long maxRate) const;
    void avvia();
    void cleanup();

    Account m_account;
    std::string m_servizioPam;
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_dir;
    std::string m_root;
};
