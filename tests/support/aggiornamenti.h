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
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace aggiornamenti {

QByteArray leggi(const QString& path);
bool scrivi(const QString& path, const QByteArray& bytes);
QString sha256(const QByteArray& bytes);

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
    CertificatoTls();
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
    bool scrivi(const QString& relativo, const QByteArray& bytes) const;
    void rimuovi(const QString& relativo) const;
    // "update.json": the members of the version answer the server gives.
    bool versione(const QJsonObject& risposta) const;

private:
    QTemporaryDir m_dir;
};

// A temporary installation folder holding the stand-in client as "CorvaneClient".
class CartellaInstallazione {
public:
    explicit CartellaInstallazione(const QByteArray& client);
    QString path() const { return m_dir.path(); }
    QString file(const char* nome) const { return m_dir.filePath(QLatin1String(nome)); }
    bool esiste(const char* nome) const { return QFileInfo::exists(file(nome)); }
    QByteArray contenuto(const char* nome) const { return leggi(file(nome)); }
    // The arguments the stand-in client got, one start per line; waits for the
    // detached start to write them.
    QStringList argomentiRicevuti(int attesaMs = 20000) const;

private:
    QTemporaryDir m_dir;
};

} // namespace aggiornamenti
