#pragma once

// Shared pieces of the update tests: a self-signed certificate for a TLS dev
// server on loopback, the server's file area, a temporary installation folder
// with the stand-in client, and file helpers.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace aggiornamenti {

inline QByteArray leggi(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool scrivi(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

#ifdef CORVANE_CLIENT_FINTO
// The stand-in client with a marker after the program, so that two copies
// differ (and have different digests) while both still run.
inline QByteArray clientFinto(const QByteArray& marcatore)
{
    return leggi(QStringLiteral(CORVANE_CLIENT_FINTO)) + "\n" + marcatore + "\n";
}
#endif

// A certificate for 127.0.0.1, its own authority.
class CertificatoTls {
public:
    CertificatoTls()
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
    QString cert;
    QString key;
    bool ok = false;

private:
    QTemporaryDir m_dir;
};

// The dev server's "--files" folder.
class AreaFile {
public:
    QString path() const { return m_dir.path(); }
    bool scrivi(const QString& relativo, const QByteArray& bytes) const
    {
        return aggiornamenti::scrivi(m_dir.filePath(relativo), bytes);
    }
    void rimuovi(const QString& relativo) const { QFile::remove(m_dir.filePath(relativo)); }
    // "update.json": the members of the version answer the server gives.
    bool versione(const QJsonObject& risposta) const
    {
        return scrivi(QStringLiteral("update.json"), QJsonDocument(risposta).toJson());
    }

private:
    QTemporaryDir m_dir;
};

// A temporary installation folder holding the stand-in client as "CorvaneClient".
class CartellaInstallazione {
public:
    explicit CartellaInstallazione(const QByteArray& client)
    {
        aggiornamenti::scrivi(file("CorvaneClient"), client);
        QFile::setPermissions(file("CorvaneClient"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner);
    }
    QString path() const { return m_dir.path(); }
    QString file(const char* nome) const { return m_dir.filePath(QLatin1String(nome)); }
    bool esiste(const char* nome) const { return QFileInfo::exists(file(nome)); }
    QByteArray contenuto(const char* nome) const { return leggi(file(nome)); }
    // The arguments the stand-in client got, one start per line; waits for the
    // detached start to write them.
    QStringList argomentiRicevuti(int attesaMs = 5000) const
    {
        QDeadlineTimer scadenza(attesaMs);
        while (!esiste("argomenti-ricevuti") && !scadenza.hasExpired())
            QThread::msleep(20);
        return QString::fromUtf8(contenuto("argomenti-ricevuti")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace aggiornamenti
