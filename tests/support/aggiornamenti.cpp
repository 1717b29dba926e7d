/*
 * Helpers shared by the update tests: whole-file reads and writes, a SHA-256 digest, a free
 * loopback port with no listener, a self-signed certificate made by the openssl command, and
 * temporary folders for the server's files and for an installed client. ServizioAggiornamenti
 * pairs one CertificatoTls with one AreaFile, and argomentiServer() turns their paths into the
 * server's command line. CartellaInstallazione writes the client as an executable file, and
 * argomentiRicevuti() polls a file that the client writes when it is started.
 */
#include "support/aggiornamenti.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace aggiornamenti {

// A missing file and an empty file both read as an empty array.
QByteArray leggi(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first. The result is true only when the file opens and every byte is
// written, and Truncate drops any longer old contents.
bool scrivi(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// toHex gives lowercase hex, so the result is 64 lowercase characters.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

int portaChiusa()
{
    // Bound to port 0 and closed at once: the port the OS gave is free and nobody listens on it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname reads back the port the kernel chose, in network byte order, which is why ntohs
    // is applied on return.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

CertificatoTls::CertificatoTls()
{
    // Both files live in m_dir, so they go away with the object.
    cert = m_dir.path() + QStringLiteral("/cert.pem");
    key = m_dir.path() + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    // -nodes leaves the key unencrypted so the server can load it without a passphrase, and the IP
    // subjectAltName makes the certificate match 127.0.0.1.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // If openssl cannot start or runs past 60 seconds, waitForFinished returns false and ok stays
    // false.
    ok = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// The path is relative to the area root, and any subfolders are created by the free scrivi.
bool AreaFile::scrivi(const QString& relativo, const QByteArray& bytes) const
{
    return aggiornamenti::scrivi(m_dir.filePath(relativo), bytes);
}

void AreaFile::rimuovi(const QString& relativo) const
{
    QFile::remove(m_dir.filePath(relativo));
}

// The object is written as indented JSON; false means the write failed.
bool AreaFile::versione(const QJsonObject& risposta) const
{
    return scrivi(QStringLiteral("update.json"), QJsonDocument(risposta).toJson());
}

std::vector<std::string> ServizioAggiornamenti::argomentiServer() const
{
    return {"--files", area.path().toStdString(), "--tls-cert", certificato.cert.toStdString(), "--tls-key",
            certificato.key.toStdString()};
}

CartellaInstallazione::CartellaInstallazione(const QByteArray& client)
{
    // Only the owner can read, write and run the client.
    aggiornamenti::scrivi(file("CorvaneClient"), client);
    QFile::setPermissions(file("CorvaneClient"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList CartellaInstallazione::argomentiRicevuti(int attesaMs) const
{
    // The stand-in creates the file before it writes its line: wait for a whole line.
    QDeadlineTimer scadenza(attesaMs);
    // The file is polled every 20 ms. When the deadline passes, whatever complete lines exist are
    // returned, which may be none.
    while (!contenuto("argomenti-ricevuti").endsWith('\n') && !scadenza.hasExpired())
        QThread::msleep(20);
    return QString::fromUtf8(contenuto("argomenti-ricevuti")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace aggiornamenti
