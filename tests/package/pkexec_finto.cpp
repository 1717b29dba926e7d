// A stand-in for pkexec, installed setuid root by the package tests: the real
// one needs a desktop's authentication agent.
//
// Like pkexec it takes the program's absolute path and its arguments, runs
// them as root with a clean environment (PATH, root's HOME, USER, LOGNAME,
// SHELL, PKEXEC_UID of the caller; the language and TERM kept), in root's
// home, and, as the polkit annotation
// org.freedesktop.policykit.exec.allow_gui does, keeps DISPLAY and XAUTHORITY.
// It also keeps QT_QPA_PLATFORM: the tests' headless display stands for the
// desktop's one. Before that it appends its arguments, one per line and an
// empty line after them, to the file named by PKEXEC_FINTO_LOG. With
// PKEXEC_FINTO_RIFIUTA=1 it answers as pkexec does when the password dialog
// is dismissed: status 126 and nothing run.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "pkexec finto: serve il percorso assoluto del programma\n");
        return 127;
    }
    const uid_t chiamante = getuid();
    if (const char* log = std::getenv("PKEXEC_FINTO_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "uid=%u\n", unsigned(chiamante));
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fprintf(f, "\n");
            std::fclose(f);
        }
    }
    const char* rifiuta = std::getenv("PKEXEC_FINTO_RIFIUTA");
    if (rifiuta && std::strcmp(rifiuta, "1") == 0) {
        std::fprintf(stderr, "Error executing command as another user: Request dismissed\n");
        return 126;
    }
    if (setgid(0) != 0 || setuid(0) != 0) {
        std::fprintf(stderr, "pkexec finto: non installato setuid root (%s)\n", std::strerror(errno));
        return 127;
    }
    std::vector<std::string> ambiente = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root", "USER=root",
                                         "LOGNAME=root", "SHELL=/bin/sh",
                                         "PKEXEC_UID=" + std::to_string(unsigned(chiamante))};
    for (const char* nome : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_ALL", "TERM"}) {
        if (const char* valore = std::getenv(nome))
            ambiente.push_back(std::string(nome) + "=" + valore);
    }
    std::vector<char*> envp;
    for (std::string& v : ambiente)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    // pkexec starts the program in the target user's home.
    if (chdir("/root") != 0 && chdir("/") != 0)
        return 127;
    execve(argv[1], argv + 1, envp.data());
    std::fprintf(stderr, "pkexec finto: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
