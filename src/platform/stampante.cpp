/*
 * Sends raw label bytes to a printer and opens files with the desktop's handler. The printer path
 * picks the route: a /dev/ device is written by scriviSuDispositivo's non-blocking loop within
 * LimitiDispositivo, a "cups:" queue goes through the lp command, and any other path is replaced
 * as a plain file. apriFile either appends the request to a log file named by an environment
 * variable or starts xdg-open in the background. Each of its failures, immediate or heard later,
 * goes through fallita to the notice set with setAvvisoAperturaFallita.
 */
#include "platform/stampante.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// A device is written without blocking: a printer that stops taking data
// (off line, out of paper, jammed) fails the copy after a stall instead of
// holding the program forever.
QString scriviSuDispositivo(const QString& path, const QByteArray& data, const LimitiDispositivo& limiti)
{
    // O_NONBLOCK makes a full device return EAGAIN instead of waiting, which lets the loop enforce
    // its limits. O_APPEND never truncates, O_NOCTTY keeps the device from becoming the
    // controlling terminal, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    using Orologio = std::chrono::steady_clock;
    // inizio bounds the whole copy by limiti.totale, while ultimoProgresso moves at every accepted
    // byte and bounds a stall by limiti.stallo. A steady clock is used, so a change of the system
    // time moves neither limit.
    const auto inizio = Orologio::now();
    auto ultimoProgresso = inizio;
    qsizetype scritti = 0;
    QString errore;
    while (scritti < data.size()) {
        const auto ora = Orologio::now();
        if (ora - inizio >= limiti.totale) {
            errore = QStringLiteral("la stampante non ha preso l'etichetta entro %1 s")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(limiti.totale).count());
            break;
        }
        if (ora - ultimoProgresso >= limiti.stallo) {
            errore = QStringLiteral("la stampante non accetta dati da %1 s")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(limiti.stallo).count());
            break;
        }
        const ssize_t n = ::write(fd, data.constData() + scritti, size_t(data.size() - scritti));
        if (n > 0) {
            scritti += n;
            ultimoProgresso = Orologio::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Only EAGAIN or EWOULDBLOCK (the device is full for now) lead to the wait below; an
        // interrupted write was already retried, and any other errno ends the copy with the
        // system's text.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            errore = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        pollfd p{fd, POLLOUT, 0};
        // The wait lasts until the nearer deadline. With stallo 15 s and totale 60 s, 8 s after
        // the last progress and 50 s after the start, min(7 s, 10 s) gives 7000 ms. The 1 ms floor
        // keeps a passed deadline from becoming poll's 0 or a negative, endless wait; the checks
        // at the top of the loop then end the copy.
        const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(limiti.stallo - (Orologio::now() - ultimoProgresso), limiti.totale - (Orologio::now() - inizio)));
        const int pronto = ::poll(&p, 1, int(std::max<std::chrono::milliseconds::rep>(resto.count(), 1)));
        if (pronto < 0 && errno != EINTR) {
            errore = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        // An error or hang-up without POLLOUT means the device went away. A poll timeout just
        // loops back to the deadline checks.
        if (pronto > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            errore = QStringLiteral("la stampante ha chiuso il collegamento");
            break;
        }
    }
    if (::close(fd) != 0 && errore.isEmpty() && errno != EINTR)
        errore = QString::fromLocal8Bit(std::strerror(errno));
    return errore;
}

} // namespace

bool stampanteDispositivo(const QString& path)
{
    return path.startsWith(QLatin1String("/dev/"));
}

QString inviaAStampante(const QByteArray& data, const QString& path, const LimitiDispositivo& limiti)
{
    if (path.isEmpty())
        return QStringLiteral("percorso della stampante non configurato");
    if (stampanteDispositivo(path))
        return scriviSuDispositivo(path, data, limiti);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    if (out.write(data) != data.size())
        return out.errorString();
    out.close();
    if (out.error() != QFileDevice::NoError)
        return out.errorString();
    return {};
}

QString copiaSuStampante(const QString& file, const QString& path, std::chrono::milliseconds attesaLp)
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
        if (!lp.waitForFinished(int(attesaLp.count()))) {
            lp.kill();
            lp.waitForFinished(1000);
            // The timeout is shown in seconds with an Italian decimal comma: attesaLp 2500 ms
            // gives "2,5" and 30000 ms gives "30".
            const QString secondi = QString::number(double(attesaLp.count()) / 1000.0, 'g', 3).replace(u'.', u',');
            return QStringLiteral("lp non ha risposto entro %1 s").arg(secondi);
        }
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            return QStringLiteral("lp non ha accettato la stampa: ") + QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return {};
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // A device must not be truncated or replaced, only written to.
    return inviaAStampante(in.readAll(), path);
}

namespace {

bool g_apriAbilitato = true;

std::function<void(const QString&)>& avvisoAperturaFallita()
{
    static std::function<void(const QString&)> avviso;
    return avviso;
}

// Returns false so that each failing path of apriFile can end with return fallita(...).
bool fallita(const QString& fileOrUrl)
{
    if (avvisoAperturaFallita())
        avvisoAperturaFallita()(fileOrUrl);
    return false;
}

bool isIndirizzo(const QString& fileOrUrl)
{
    // A scheme, a colon, then "//" or a character that is not a slash: "mailto:x" counts as an
    // address, while "C:/dir" and "C:\dir" do not. A name that exists as a file is never an
    // address.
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
    // processo is the connection's context, so the slot goes with the object. The lambda reports a
    // handler's refusal after apriFile has already returned true, then frees the process itself,
    // so the QProcess needs no other owner.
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
