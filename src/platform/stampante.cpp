#include "platform/stampante.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>

namespace platform {

QString copiaSuStampante(const QString& file, const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("percorso della stampante non configurato");
    if (path.startsWith(QLatin1String("cups:"))) {
        const QString coda = path.mid(5);
        QProcess lp;
        // Arguments, never a shell line: the queue name cannot become a command.
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), coda, QStringLiteral("-o"), QStringLiteral("raw"), file});
        if (!lp.waitForStarted(5000))
            return QStringLiteral("impossibile avviare lp: ") + lp.errorString();
        if (!lp.waitForFinished(30000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            return QStringLiteral("lp non ha accettato la stampa: ") + QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return {};
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QByteArray data = in.readAll();
    // A device must not be truncated or replaced, only written to.
    QFile out(path);
    const QIODevice::OpenMode mode = path.startsWith(QLatin1String("/dev/")) ? QIODevice::WriteOnly | QIODevice::Append
                                                                             : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!out.open(mode))
        return out.errorString();
    if (out.write(data) != data.size())
        return out.errorString();
    out.close();
    if (out.error() != QFileDevice::NoError)
        return out.errorString();
    return {};
}

namespace {
bool g_apriAbilitato = true;
} // namespace

void setApriFileAbilitato(bool abilitato)
{
    g_apriAbilitato = abilitato;
}

bool apriFile(const QString& fileOrUrl)
{
    if (!g_apriAbilitato)
        return true;
    const QString registro = qEnvironmentVariable("CORVANE_OPEN_LOG");
    if (!registro.isEmpty()) {
        QFile f(registro);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        f.write(fileOrUrl.toUtf8() + '\n');
        return true;
    }
    return QProcess::startDetached(QStringLiteral("xdg-open"), {fileOrUrl});
}

} // namespace platform
