#pragma once

// Shared pieces of the update tests and benchmark: a self-signed certificate
// for a TLS dev server on loopback, the server's file area and the arguments
// that start it with both, a temporary installation folder with the stand-in
// client, a closed port, and file helpers. The GoogleTest fixture around the
// server is in support/aggiornamentisuite.h.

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

#include <string>
#include <vector>

namespace aggiornamenti {

QByteArray leggi(const QString& path);
bool scrivi(const QString& path, const QByteArray& bytes);
QString sha256(const QByteArray& bytes);

// A loopback port that nobody listens on.
int portaChiusa();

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

// The update service of a dev server over TLS: the certificate and the file
// area, and the server arguments that use them. Without openssl the
// certificate is not ok and the server is not to be started.
class ServizioAggiornamenti {
public:
    CertificatoTls certificato;
    AreaFile area;
    // "--files", "--tls-cert" and "--tls-key" for DevServerProcess.
    std::vector<std::string> argomentiServer() const;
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
