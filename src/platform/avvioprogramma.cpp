#include "platform/avvioprogramma.h"

#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// pkexec starts the program with a clean environment: the display and the
// Documents folder of the user who asked go along explicitly, so that the
// elevated program shows its window and writes its log where the user looks.
QStringList ambienteUtente()
{
    QStringList env;
    for (const char* nome : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"}) {
        const QByteArray valore = qgetenv(nome);
        if (!valore.isEmpty())
            env << QString::fromLatin1(nome) + QLatin1Char('=') + QString::fromLocal8Bit(valore);
    }
    env << QStringLiteral("CORVANE_DOCUMENTS_DIR=") + documentsFolder();
    return env;
}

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

bool avviaProgramma(const AvvioProgramma& avvio, QString& errore)
{
    QString programma = avvio.programma;
    QStringList argomenti = avvio.argomenti;
    uid_t uid = 0;
    if (!avvio.cartellaDaScrivere.isEmpty() && !cartellaScrivibile(avvio.cartellaDaScrivere)) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty()) {
            errore = QStringLiteral("Servono i diritti di amministratore per scrivere nella cartella ")
                + avvio.cartellaDaScrivere + QStringLiteral(": concederli all'utente o installare pkexec.");
            return false;
        }
        argomenti = QStringList{QStringLiteral("env")} + ambienteUtente() + QStringList{programma} + argomenti;
        programma = pkexec;
    } else if (avvio.cartellaDaScrivere.isEmpty() && uidPkexec(uid)) {
        // An elevated program hands the client back to the user who asked.
        if (const passwd* pw = getpwuid(uid)) {
            const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                                                   {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
            if (!runuser.isEmpty()) {
                argomenti = QStringList{QStringLiteral("-u"), QString::fromLocal8Bit(pw->pw_name), QStringLiteral("--"),
                                        programma}
                    + argomenti;
                programma = runuser;
            }
        }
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
