#include "platform/avvioprogramma.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

QString consiglio(const QString& cartella)
{
    return QStringLiteral(" Chiedere a chi amministra questo PC di dare all'utente il permesso di scrittura sulla "
                          "cartella ")
        + cartella + QStringLiteral(", oppure di eseguire l'aggiornamento con un utente amministratore.");
}

QByteArray leggiNome(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().trimmed();
}

// The name the kernel gives the process: pkexec's own until it replaces itself
// with the program it was asked to start.
QByteArray nomeProcesso(pid_t pid)
{
    return leggiNome(QStringLiteral("/proc/%1/comm").arg(pid));
}

// pkexec program args: true once the program runs; false with the reason when
// pkexec ended without starting it (126: the operator dismissed the request;
// 127: not authorised, or no authentication agent).
bool avviaConPkexec(const QString& pkexec, const QStringList& argomenti, const QString& cartellaLavoro,
                    const QString& cartella, QString& errore, bool& negata)
{
    std::vector<QByteArray> parti{QFile::encodeName(pkexec)};
    for (const QString& a : argomenti)
        parti.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& p : parti)
        argv.push_back(p.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    const QByteArray cwd = QFile::encodeName(cartellaLavoro);
    if (!cartellaLavoro.isEmpty())
        posix_spawn_file_actions_addchdir_np(&azioni, cwd.constData());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &azioni, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&azioni);
    if (rc != 0) {
        errore = QStringLiteral("impossibile avviare pkexec: ") + QString::fromLocal8Bit(strerror(rc));
        return false;
    }
    // The child bears the name of the thread that started it until the kernel
    // names the new program, which may come after posix_spawn has returned.
    SeguitoPkexec seguito(nomeProcessoDi(pkexec), leggiNome(QStringLiteral("/proc/thread-self/comm")));
    for (int giro = 0;; ++giro) {
        int stato = 0;
        if (waitpid(pid, &stato, WNOHANG) == pid) {
            const int codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
            // Any other code is the started program's own: it ran and ended.
            if (codice != 126 && codice != 127 && codice != -1)
                return true;
            negata = true;
            errore = QStringLiteral("Servono i diritti di amministratore per scrivere nella cartella ") + cartella
                + (codice == 126 ? QStringLiteral(" e la richiesta è stata annullata.")
                                 : QStringLiteral(" e non sono stati concessi."))
                + consiglio(cartella);
            return false;
        }
        if (seguito.programmaAvviato(nomeProcesso(pid)))
            return true;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Closely at first, so that pkexec's own name is seen even when the
        // rights come at once (already given, or no question to ask).
        QThread::msleep(giro < 50 ? 2 : 50);
    }
}

} // namespace

SeguitoPkexec::SeguitoPkexec(QByteArray nomePkexec, QByteArray nomeChiamante)
    : m_pkexec(std::move(nomePkexec)), m_chiamante(std::move(nomeChiamante))
{}

bool SeguitoPkexec::programmaAvviato(const QByteArray& nome)
{
    if (nome.isEmpty())
        return false;
    if (nome == m_pkexec) {
        m_pkexecVisto = true;
        return false;
    }
    return nome != m_chiamante || m_pkexecVisto;
}

QByteArray nomeProcessoDi(const QString& percorso)
{
    // TASK_COMM_LEN less the final zero.
    return QFile::encodeName(QFileInfo(percorso).fileName()).left(15);
}

namespace {

// Set when adottaCartelleUtentePkexec chose the Documents folder: a program
// started as the user finds its own again.
bool documentiAdottati = false;

bool uidPkexec(uid_t& uid)
{
    bool ok = false;
    const uint valore = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
    if (!ok || geteuid() != 0)
        return false;
    uid = uid_t(valore);
    return true;
}

} // namespace

bool cartellaScrivibile(const QString& cartella)
{
    // A folder still to be created is writable when its nearest existing parent is.
    QFileInfo info(cartella);
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

bool elevatoConPkexec()
{
    uid_t uid = 0;
    return uidPkexec(uid);
}

void restituisciAllUtente(const QString& percorso)
{
    uid_t uid = 0;
    if (!uidPkexec(uid))
        return;
    const passwd* pw = getpwuid(uid);
    if (chown(QFile::encodeName(percorso).constData(), uid, pw ? pw->pw_gid : gid_t(-1)) != 0)
        return;
}

QString cartellaDocumentiDi(const QString& home)
{
    QFile dirs(QDir(home).filePath(QStringLiteral(".config/user-dirs.dirs")));
    if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!dirs.atEnd()) {
            const QString riga = QString::fromUtf8(dirs.readLine()).trimmed();
            static const QString chiave = QStringLiteral("XDG_DOCUMENTS_DIR=");
            if (!riga.startsWith(chiave))
                continue;
            QString valore = riga.mid(chiave.size());
            if (valore.size() >= 2 && valore.startsWith(QLatin1Char('"')) && valore.endsWith(QLatin1Char('"')))
                valore = valore.mid(1, valore.size() - 2);
            if (valore.startsWith(QStringLiteral("$HOME")))
                valore = home + valore.mid(5);
            // The same reading as the desktop's (QStandardPaths) for the user
            // himself: an absolute path after $HOME, anything else ignored.
            if (QDir::isAbsolutePath(valore))
                return QDir::cleanPath(valore);
        }
    }
    return QDir(home).filePath(QStringLiteral("Documents"));
}

void adottaCartelleUtentePkexec()
{
    uid_t uid = 0;
    if (!uidPkexec(uid) || qEnvironmentVariableIsSet("CORVANE_DOCUMENTS_DIR"))
        return;
    const passwd* pw = getpwuid(uid);
    if (!pw || !pw->pw_dir)
        return;
    qputenv("CORVANE_DOCUMENTS_DIR", QFile::encodeName(cartellaDocumentiDi(QFile::decodeName(pw->pw_dir))));
    documentiAdottati = true;
}

bool avviaComeUtente(const AvvioProgramma& avvio, uint uidUtente, QString& errore)
{
    const uid_t uid = uid_t(uidUtente);
    const passwd* pw = getpwuid(uid);
    if (!pw) {
        errore = QStringLiteral("Utente %1 sconosciuto: impossibile avviare ").arg(uidUtente) + avvio.programma;
        return false;
    }
    const QByteArray nome = pw->pw_name;
    const gid_t gid = pw->pw_gid;
    const QByteArray home = pw->pw_dir ? QByteArray(pw->pw_dir) : QByteArrayLiteral("/");
    const QByteArray shell = pw->pw_shell && *pw->pw_shell ? QByteArray(pw->pw_shell) : QByteArrayLiteral("/bin/sh");
    int nGruppi = 64;
    std::vector<gid_t> gruppi(64);
    if (getgrouplist(nome.constData(), gid, gruppi.data(), &nGruppi) < 0) {
        gruppi.resize(size_t(nGruppi));
        if (getgrouplist(nome.constData(), gid, gruppi.data(), &nGruppi) < 0)
            nGruppi = 0;
    }
    gruppi.resize(size_t(std::max(nGruppi, 1)));
    if (nGruppi == 0)
        gruppi.front() = gid;

    // The environment pkexec left, made the user's: home and names, the
    // session's runtime folder and bus; nothing that marks root or the elevation.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* via : {"PKEXEC_UID", "SUDO_UID", "SUDO_GID", "SUDO_USER", "SUDO_COMMAND", "MAIL", "XDG_CONFIG_HOME",
                            "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QLatin1String(via));
    if (documentiAdottati)
        env.remove(QStringLiteral("CORVANE_DOCUMENTS_DIR"));
    env.insert(QStringLiteral("HOME"), QFile::decodeName(home));
    env.insert(QStringLiteral("USER"), QFile::decodeName(nome));
    env.insert(QStringLiteral("LOGNAME"), QFile::decodeName(nome));
    env.insert(QStringLiteral("SHELL"), QFile::decodeName(shell));
    const QString runtime = QStringLiteral("/run/user/%1").arg(uidUtente);
    struct stat st {};
    if (stat(QFile::encodeName(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid) {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (QFileInfo::exists(runtime + QStringLiteral("/bus")))
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus"));
    } else {
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    }

    // Everything the child needs is ready before fork: after it, only calls
    // that are safe in the child of a program with threads.
    QByteArrayList argomenti{QFile::encodeName(avvio.programma)};
    for (const QString& a : avvio.argomenti)
        argomenti << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : argomenti)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QByteArrayList variabili;
    for (const QString& v : env.toStringList())
        variabili << v.toLocal8Bit();
    std::vector<char*> envp;
    for (QByteArray& v : variabili)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const QByteArray cartella = QFile::encodeName(avvio.cartellaLavoro);

    int esito[2];
    if (pipe2(esito, O_CLOEXEC) != 0) {
        errore = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Two forks, as a detached start does: the program is not our child and
    // the pipe tells whether exec went through.
    const pid_t intermedio = fork();
    if (intermedio == 0) {
        close(esito[0]);
        if (fork() != 0)
            _exit(0);
        setsid();
        int codice = 0;
        if (!cartella.isEmpty() && chdir(cartella.constData()) != 0)
            codice = errno;
        else if (setgroups(gruppi.size(), gruppi.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            codice = errno;
        else if (uid != 0 && setuid(0) == 0)
            codice = EPERM;
        else
            execve(argv[0], argv.data(), envp.data());
        if (codice == 0)
            codice = errno;
        [[maybe_unused]] const ssize_t scritti = write(esito[1], &codice, sizeof codice);
        _exit(127);
    }
    close(esito[1]);
    if (intermedio < 0) {
        errore = QString::fromLocal8Bit(std::strerror(errno));
        close(esito[0]);
        return false;
    }
    int stato = 0;
    while (waitpid(intermedio, &stato, 0) < 0 && errno == EINTR) {
    }
    int codice = 0;
    ssize_t letti = 0;
    do {
        letti = read(esito[0], &codice, sizeof codice);
    } while (letti < 0 && errno == EINTR);
    close(esito[0]);
    if (letti == ssize_t(sizeof codice)) {
        errore = QStringLiteral("Impossibile avviare ") + avvio.programma + QStringLiteral(" come utente ")
            + QFile::decodeName(nome) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(codice));
        return false;
    }
    return true;
}

bool avviaProgramma(const AvvioProgramma& avvio, QString& errore, bool* elevazioneNegata)
{
    QString programma = avvio.programma;
    QStringList argomenti = avvio.argomenti;
    uid_t uid = 0;
    if (elevazioneNegata)
        *elevazioneNegata = false;
    if (!avvio.cartellaDaScrivere.isEmpty() && !cartellaScrivibile(avvio.cartellaDaScrivere)) {
        const QString cartella = QDir::toNativeSeparators(avvio.cartellaDaScrivere);
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        bool negata = true;
        if (pkexec.isEmpty()) {
            errore = QStringLiteral("Servono i diritti di amministratore per scrivere nella cartella ") + cartella
                + QStringLiteral(", ma su questo PC manca pkexec per chiederli.") + consiglio(cartella);
        } else {
            negata = false;
            // The program itself, not a wrapper: polkit finds the action whose
            // message names Corvane by the program's path, and keeps the display
            // for it. The elevated program finds the user's Documents folder
            // itself (adottaCartelleUtentePkexec).
            argomenti.prepend(programma);
            if (avviaConPkexec(pkexec, argomenti, avvio.cartellaLavoro, cartella, errore, negata))
                return true;
        }
        if (elevazioneNegata)
            *elevazioneNegata = negata;
        return false;
    } else if (avvio.cartellaDaScrivere.isEmpty() && uidPkexec(uid)) {
        // An elevated program hands the client back to the user who asked.
        return avviaComeUtente(avvio, uint(uid), errore);
    }
    QProcess processo;
    processo.setProgram(programma);
    processo.setArguments(argomenti);
    if (!avvio.cartellaLavoro.isEmpty())
        processo.setWorkingDirectory(avvio.cartellaLavoro);
    if (!processo.startDetached()) {
        errore = processo.errorString();
        return false;
    }
    return true;
}

} // namespace platform
