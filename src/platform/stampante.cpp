#include "platform/stampante.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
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

std::function<void(const QString&)>& avvisoAperturaFallita()
{
    static std::function<void(const QString&)> avviso;
    return avviso;
}

bool fallita(const QString& fileOrUrl)
{
    if (avvisoAperturaFallita())
        avvisoAperturaFallita()(fileOrUrl);
    return false;
}

bool isIndirizzo(const QString& fileOrUrl)
{
    static const QRegularExpression schema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(//|[^/\\\\])"));
    return schema.match(fileOrUrl).hasMatch() && !QFileInfo(fileOrUrl).exists();
}

} // namespace

void setApriFileAbilitato(bool abilitato)
{
    g_apriAbilitato = abilitato;
}

void setAvvisoAperturaFallita(std::function<void(const QString&)> avviso)
{
    avvisoAperturaFallita() = std::move(avviso);
}

bool apriFile(const QString& fileOrUrl)
{
    if (!g_apriAbilitato)
        return true;
    if (fileOrUrl.isEmpty() || (!isIndirizzo(fileOrUrl) && !QFileInfo::exists(fileOrUrl)))
        return fallita(fileOrUrl);
    const QString registro = qEnvironmentVariable("CORVANE_OPEN_LOG");
    if (!registro.isEmpty()) {
        QFile f(registro);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return fallita(fileOrUrl);
        f.write(fileOrUrl.toUtf8() + '\n');
        return true;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return fallita(fileOrUrl);
    // xdg-open tells by its exit code whether a handler took the file; on
    // some desktops it waits for the handler, so the answer is heard later.
    auto* processo = new QProcess;
    processo->setProgram(opener);
    processo->setArguments({fileOrUrl});
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(processo, &QProcess::finished, processo, [processo, fileOrUrl](int codice, QProcess::ExitStatus stato) {
        if (stato != QProcess::NormalExit || codice != 0)
            fallita(fileOrUrl);
        processo->deleteLater();
    });
    processo->start();
    if (!processo->waitForStarted(5000)) {
        delete processo;
        return fallita(fileOrUrl);
    }
    return true;
}

} // namespace platform
