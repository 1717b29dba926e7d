#include "support/aggiornamenti.h"

namespace aggiornamenti {

QByteArray leggi(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool scrivi(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

CertificatoTls::CertificatoTls()
{
    cert = m_dir.path() + QStringLiteral("/cert.pem");
    key = m_dir.path() + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ok = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

bool AreaFile::scrivi(const QString& relativo, const QByteArray& bytes) const
{
    return aggiornamenti::scrivi(m_dir.filePath(relativo), bytes);
}

void AreaFile::rimuovi(const QString& relativo) const
{
    QFile::remove(m_dir.filePath(relativo));
}

bool AreaFile::versione(const QJsonObject& risposta) const
{
    return scrivi(QStringLiteral("update.json"), QJsonDocument(risposta).toJson());
}

CartellaInstallazione::CartellaInstallazione(const QByteArray& client)
{
    aggiornamenti::scrivi(file("CorvaneClient"), client);
    QFile::setPermissions(file("CorvaneClient"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList CartellaInstallazione::argomentiRicevuti(int attesaMs) const
{
    // The stand-in creates the file before it writes its line: wait for a whole line.
    QDeadlineTimer scadenza(attesaMs);
    while (!contenuto("argomenti-ricevuti").endsWith('\n') && !scadenza.hasExpired())
        QThread::msleep(20);
    return QString::fromUtf8(contenuto("argomenti-ricevuti")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace aggiornamenti
