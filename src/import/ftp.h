#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// An error reported by the FTP server or the connection.
class TFtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of a LIST answer, read: Unix ("-rw-r--r-- 1 0 0 6 Dec 14 08:40 a.csv")
// or DOS ("12-14-26  08:40AM  1234  a.csv"); anything else is a bare name.
struct TFtpVoceElenco {
    QString nome;
    bool cartella = false;
    qint64 dimensione = -1; // -1 when the line does not tell
    QString data;           // the time stamp as the server wrote it
};

// A small FTP client over libcurl with the operations the order feed needs.
// Remote folders are tracked by the client (absolute paths); every command
// names absolute paths, so nothing depends on where a reused connection sits.
//
// In test mode (see session/ftpmode.h) the connection goes to the test
// account, and every remote name that starts with "/" is moved below the
// sandbox folder "/" + host + "_" + user built from the values given.
//
// Except where said, an operation on a closed connection does nothing and
// returns false; a failure reported by the server raises TFtpError.
class TFtp {
public:
    enum class TMode { ASCII, Binario };

    TFtp();
    ~TFtp();
    TFtp(const TFtp&) = delete;
    TFtp& operator=(const TFtp&) = delete;

    // The values given; read back they are those the connection uses.
    void setHostFtp(const QString& host) { ProduzioneHost = host; }
    QString HostFtp() const;
    void setPort(int port) { ProduzionePort = port; }
    int Port() const;
    void setUsername(const QString& username) { ProduzioneUsername = username; }
    QString Username() const;
    void setPassword(const QString& password) { ProduzionePassword = password; }

    TMode TransferMode = TMode::Binario;
    bool PassiveMode = true;
    bool BinaryFileMode() const { return TransferMode == TMode::Binario; }
    const QStringList& ListDirResult() const { return ElencoRisultatiList; }
    bool Connected() const { return m_connected; }

    // "/" + host + "_" + user in test mode, empty in production.
    QString cartellaSandbox() const;

    bool Connect();
    bool Disconnect();
    bool ChangeDir(const QString& dirName);
    bool ChangeDirUp();
    QString CurrentDir() const;
    // Names of the files (folders left out) matching the mask, or the full
    // listing lines with `detail`. "*.*" matches every name.
    bool ListDir(const QString& mask, bool detail);
    // One listing line taken apart.
    static TFtpVoceElenco leggiVoceElenco(const QString& riga);
    // The download lands under a temporary name, is checked against the
    // server's size, flushed to disk and only then renamed to `destfName`.
    bool GetFile(const QString& fName, const QString& destfName, bool overWrite, bool resume);
    bool SendFile(const QString& fName, const QString& destfName, bool append);
    bool DeleteFile(const QString& fName);
    bool RenameFile(const QString& fName, const QString& destfName);
    // Whether a remote file exists (false when not connected).
    bool FileExists(const QString& fName);
    qint64 FileSize(const QString& fName);
    QDateTime FileDate(const QString& fName);
    bool MakeDir(const QString& dirName);
    bool DeleteDir(const QString& dirName);
    void MakeMultipleDir(const QString& dirName);
    // Stops the running transfer, which then fails.
    void Abort() { m_abort = true; }

    // Called during transfers with the bytes moved so far and the expected total.
    std::function<void(qint64 fatti, qint64 totale)> progresso;
    int timeoutConnessioneSecondi = 15;
    // A transfer that moves nothing for this long fails.
    int timeoutInattivitaSecondi = 60;

private:
    QString ProduzioneHost;
    QString ProduzioneUsername;
    QString ProduzionePassword;
    int ProduzionePort = 21;
    QStringList ElencoRisultatiList;

    struct Curl;
    QString remoto(const QString& nome) const;
    QString assoluto(const QString& percorso) const;
    QByteArray url(const QString& percorsoAssoluto, bool cartella) const;
    void prepara(const QByteArray& indirizzo);
    void esegui(const QString& operazione);
    // The server's answers go to `risposte` when given.
    void comandi(const QStringList& comandi, const QString& operazione, QByteArray* risposte = nullptr);

    std::unique_ptr<Curl> m_curl;
    QString m_cwd;
    bool m_connected = false;
    bool m_abort = false;
};
