/*
 * Wraps libcurl's easy interface in a session-style FTP client. One curl handle is reused: prepara
 * resets it before each operation and sets the login, timeouts, opportunistic TLS, transfer mode
 * and an abortable progress callback, then esegui performs the request and turns any curl failure
 * into TFtpError. The current folder lives only in m_cwd and is folded into an absolute URL per
 * request. Body-less commands (DELE, RNFR/RNTO, MKD, RMD, SIZE, CWD) travel through comandi as
 * quote commands on a no-body request. In test mode absolute remote paths are moved under a
 * sandbox folder named after the production host and user.
 */
#include "import/ftp.h"

#include "network/curltls.h"
#include "network/trasferimento.h"
#include "session/ftpmode.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <mutex>

namespace {

using platform::CurlEasyDeleter;
using platform::CurlSlistDeleter;
using platform::initCurlOnce;

// Header and body callback that appends each chunk to the QByteArray given as userdata; returning
// the full count tells curl every byte was taken.
size_t accumula(char* data, size_t size, size_t count, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(data, qsizetype(size * count));
    return size * count;
}

// Download target plus a running byte count; on resume the count starts at the local size, so it
// always means the file's total length.
struct Scrittura {
    QFileDevice* file = nullptr;
    qint64 scritti = 0;
};

// Returning fewer bytes than curl handed over makes it stop with a write error, which GetFile then
// reports as a local write failure.
size_t scrivi(char* data, size_t size, size_t count, void* userdata)
{
    auto* s = static_cast<Scrittura*>(userdata);
    const qint64 n = qint64(size * count);
    if (s->file->write(data, n) != n)
        return 0; // disk full or I/O error: curl stops with a write error
    s->scritti += n;
    return size_t(n);
}

// Upload source: 0 at end of file ends the upload, and a read error (-1) becomes
// CURL_READFUNC_ABORT.
size_t leggi(char* buffer, size_t size, size_t count, void* userdata)
{
    const qint64 n = static_cast<QFile*>(userdata)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// A remote name must never reach the control connection with a line break.
void verificaNome(const QString& nome)
{
    if (nome.contains(QLatin1Char('\r')) || nome.contains(QLatin1Char('\n')) || nome.contains(QChar(0)))
        throw TFtpError("nome non valido: " + nome.toStdString());
}

// Empty, "*" and "*.*" match everything without a regex; otherwise the whole name must match,
// case-insensitively, so "*.csv" takes "ORDINI.CSV" but not "a.csv.bak".
bool corrisponde(const QString& nome, const QString& maschera)
{
    if (maschera.isEmpty() || maschera == QLatin1String("*") || maschera == QLatin1String("*.*"))
        return true;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(maschera),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(nome).hasMatch();
}

} // namespace

// libcurl keeps pointers to the error buffer and the quote list, so both live here and must
// outlive each perform.
struct TFtp::Curl {
    std::unique_ptr<CURL, CurlEasyDeleter> handle;
    std::unique_ptr<curl_slist, CurlSlistDeleter> comandi;
    char errore[CURL_ERROR_SIZE] = {};
    QByteArray url;
    QByteArray utente;
    QByteArray password;
};

// The handle itself is created lazily by prepara.
TFtp::TFtp() : m_curl(std::make_unique<Curl>())
{
    initCurlOnce();
}

TFtp::~TFtp() = default;

QString TFtp::HostFtp() const
{
    return ftpMode().testMode ? ftpMode().testHost : ProduzioneHost;
}

int TFtp::Port() const
{
    return ftpMode().testMode ? ftpMode().testPort : ProduzionePort;
}

QString TFtp::Username() const
{
    return ftpMode().testMode ? ftpMode().testUsername : ProduzioneUsername;
}

QString TFtp::cartellaSandbox() const
{
    // E.g. host "h" and user "u" give "/h_u"; empty outside test mode, so remoto and CurrentDir
    // leave paths unchanged there.
    return ftpMode().testMode ? QLatin1Char('/') + ProduzioneHost + QLatin1Char('_') + ProduzioneUsername : QString();
}

QString TFtp::remoto(const QString& nome) const
{
    // Only absolute names get the prefix; relative ones resolve against m_cwd, which Connect
    // already places inside the sandbox.
    return nome.startsWith(QLatin1Char('/')) ? cartellaSandbox() + nome : nome;
}

QString TFtp::assoluto(const QString& percorso) const
{
    // cleanPath folds ".", ".." and doubled slashes: m_cwd "/a/b" with "../c" gives "/a/c".
    const QString p = percorso.startsWith(QLatin1Char('/')) ? percorso : m_cwd + QLatin1Char('/') + percorso;
    return QDir::cleanPath(p);
}

QByteArray TFtp::url(const QString& percorsoAssoluto, bool cartella) const
{
    QByteArray u = "ftp://" + QUrl::toPercentEncoding(HostFtp(), "[]:") + ':' + QByteArray::number(Port()) + '/';
    const QStringList parti = percorsoAssoluto.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parti.isEmpty())
        return u; // the folder of the login, the root of a chrooted account
    // An encoded slash makes libcurl start from the server root instead of the login folder.
    u += "%2F";
    for (qsizetype i = 0; i < parti.size(); ++i) {
        if (i > 0)
            u += '/';
        u += QUrl::toPercentEncoding(parti[i]);
    }
    // A trailing slash marks a folder, so curl lists it instead of fetching it.
    if (cartella && !parti.isEmpty())
        u += '/';
    return u;
}

void TFtp::prepara(const QByteArray& indirizzo)
{
    if (!m_curl->handle) {
        m_curl->handle.reset(curl_easy_init());
        if (!m_curl->handle)
            throw TFtpError("impossibile inizializzare il client FTP");
    }
    CURL* c = m_curl->handle.get();
    curl_easy_reset(c); // keeps the open connection
    // The previous quote list is freed only after curl_easy_reset has dropped its pointer to it;
    // the error buffer is cleared so a stale message is never reported.
    m_curl->comandi.reset();
    m_curl->errore[0] = 0;
    m_curl->url = indirizzo;
    m_curl->utente = Username().toUtf8();
    m_curl->password = (ftpMode().testMode ? ftpMode().testPassword : ProduzionePassword).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, m_curl->url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, m_curl->utente.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_curl->password.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_curl->errore);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeoutConnessioneSecondi));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeoutInattivitaSecondi));
    // Less than 1 byte per second for timeoutInattivitaSecondi aborts a stalled transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeoutInattivitaSecondi));
    // No CWD per path component: the full path from the URL goes into each command, matching the
    // locally kept m_cwd.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // The password travels encrypted whenever the server offers TLS; a server
    // that offers none is still served in plain FTP.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, TransferMode == TMode::ASCII ? 1L : 0L);
    // Active mode; "-" lets libcurl choose the local address.
    if (!PassiveMode)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // Answers that nobody asked to keep (the size query's pseudo-headers) are dropped.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    if (qEnvironmentVariableIsSet("CORVANE_FTP_VERBOSE")) // the FTP dialogue on stderr, for support
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    // Without this the transfer-info callback below is never called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    // Reports download and upload bytes together; a nonzero return once m_abort is set makes curl
    // abort the transfer.
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION,
                     +[](void* io, curl_off_t totDown, curl_off_t down, curl_off_t totUp, curl_off_t up) -> int {
                         auto* ftp = static_cast<TFtp*>(io);
                         if (ftp->progresso)
                             ftp->progresso(qint64(down + up), qint64(totDown + totUp));
                         return ftp->m_abort ? 1 : 0;
                     });
}

// The quote list is freed whatever the result; on failure m_abort is cleared so the next operation
// is not aborted at once.
void TFtp::esegui(const QString& operazione)
{
    const CURLcode rc = curl_easy_perform(m_curl->handle.get());
    m_curl->comandi.reset();
    if (rc == CURLE_OK)
        return;
    m_abort = false;
    const QString dettaglio = platform::erroreCurl(rc, QString::fromUtf8(m_curl->errore));
    throw TFtpError((operazione + QStringLiteral(": ") + dettaglio).toStdString());
}

// Runs on the root folder with no body, so only the commands run and nothing is transferred; with
// risposte, every server reply line is collected there.
void TFtp::comandi(const QStringList& lista, const QString& operazione, QByteArray* risposte)
{
    prepara(url(QStringLiteral("/"), true));
    if (risposte) {
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_HEADERFUNCTION, accumula);
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_HEADERDATA, risposte);
    }
    for (const QString& comando : lista) {
        verificaNome(comando);
        // curl_slist_append returns the head, often the same pointer as before; releasing first
        // stops reset from freeing the list it is handed back. On failure the old list stays
        // owned.
        curl_slist* nuova = curl_slist_append(m_curl->comandi.get(), comando.toUtf8().constData());
        if (!nuova)
            throw TFtpError("memoria esaurita");
        (void)m_curl->comandi.release();
        m_curl->comandi.reset(nuova);
    }
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_QUOTE, m_curl->comandi.get());
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_NOBODY, 1L);
    esegui(operazione);
}

// A body-less request on the root logs in and leaves the connection open for later operations;
// false if already connected.
bool TFtp::Connect()
{
    if (m_connected)
        return false;
    prepara(url(QStringLiteral("/"), true));
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_NOBODY, 1L);
    esegui(QStringLiteral("connessione a ") + HostFtp());
    m_cwd = QStringLiteral("/");
    m_connected = true;
    // CWD confirms the sandbox exists after the tolerated MKD; later relative names then land
    // inside it.
    if (const QString sandbox = cartellaSandbox(); !sandbox.isEmpty()) {
        // Already there, most of the time: a refusal is ignored.
        comandi({QStringLiteral("*MKD ") + sandbox}, QStringLiteral("creazione di ") + sandbox);
        comandi({QStringLiteral("CWD ") + sandbox}, QStringLiteral("cambio cartella in ") + sandbox);
        m_cwd = sandbox;
    }
    return true;
}

bool TFtp::Disconnect()
{
    if (!m_connected)
        return false;
    // A later prepara creates a fresh handle and connection.
    m_curl->handle.reset(); // closes the connection
    m_connected = false;
    return true;
}

// Empty or "." succeeds even when disconnected. CWD only confirms the folder exists (TFtpError
// otherwise), and m_cwd changes only after that succeeds.
bool TFtp::ChangeDir(const QString& dirName)
{
    if (dirName.isEmpty() || dirName == QLatin1String("."))
        return true;
    if (!m_connected)
        return false;
    const QString p = assoluto(remoto(dirName));
    comandi({QStringLiteral("CWD ") + p}, QStringLiteral("cambio cartella in ") + dirName);
    m_cwd = p;
    return true;
}

bool TFtp::ChangeDirUp()
{
    if (!m_connected)
        return false;
    // Local only: no server check, so a missing parent is not detected here.
    m_cwd = assoluto(QStringLiteral(".."));
    return true;
}

QString TFtp::CurrentDir() const
{
    if (!m_connected)
        return {};
    // Hides the sandbox prefix: m_cwd "/h_u/in" reads as "/in".
    return m_cwd.mid(cartellaSandbox().size());
}

bool TFtp::ListDir(const QString& mask, bool detail)
{
    // Cleared first, so disconnection or a failed listing leaves the list empty.
    ElencoRisultatiList.clear();
    if (!m_connected)
        return false;
    QByteArray risposta;
    try {
        prepara(url(m_cwd, true));
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_WRITEFUNCTION, accumula);
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_WRITEDATA, &risposta);
        esegui(QStringLiteral("elenco di ") + CurrentDir());
    } catch (const TFtpError&) {
        return true; // listing errors are ignored: an empty list
    }
    // Each line loses its CR, the "total" summary is skipped, and leggiVoceElenco parses the rest.
    // With detail the raw line is kept, folders included; without it only non-folder names.
    for (QByteArray riga : risposta.split('\n')) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (riga.isEmpty() || riga.startsWith("total "))
            continue;
        const QString testo = QString::fromUtf8(riga);
        const TFtpVoceElenco voce = leggiVoceElenco(testo);
        if (voce.nome == QLatin1String(".") || voce.nome == QLatin1String("..") || !corrisponde(voce.nome, mask))
            continue;
        if (detail)
            ElencoRisultatiList.append(testo);
        else if (!voce.cartella)
            ElencoRisultatiList.append(voce.nome);
    }
    return true;
}

// A body-less request on a file makes libcurl ask for its size and report it as the content
// length; a missing size throws rather than passing for 0.
qint64 TFtp::FileSize(const QString& fName)
{
    if (!m_connected)
        return 0;
    verificaNome(fName);
    prepara(url(assoluto(remoto(fName)), false));
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_NOBODY, 1L);
    esegui(QStringLiteral("dimensione di ") + fName);
    curl_off_t dimensione = -1;
    curl_easy_getinfo(m_curl->handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &dimensione);
    if (dimensione < 0)
        throw TFtpError("il server non indica la dimensione di " + fName.toStdString());
    return qint64(dimensione);
}

QDateTime TFtp::FileDate(const QString& fName)
{
    if (!m_connected)
        return {};
    verificaNome(fName);
    prepara(url(assoluto(remoto(fName)), false));
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_NOBODY, 1L);
    // libcurl asks for the modification time; an unknown one (-1) gives an invalid QDateTime.
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_FILETIME, 1L);
    esegui(QStringLiteral("data di ") + fName);
    curl_off_t quando = -1;
    curl_easy_getinfo(m_curl->handle.get(), CURLINFO_FILETIME_T, &quando);
    return quando < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(qint64(quando));
}

bool TFtp::FileExists(const QString& fName)
{
    if (!m_connected)
        return false;
    // "*": a refusal does not count as a failure, so libcurl keeps the
    // connection; the answer's code tells.
    QByteArray risposte;
    comandi({QStringLiteral("*SIZE ") + assoluto(remoto(fName))}, QStringLiteral("verifica di ") + fName, &risposte);
    // Of the server's answers (login, SIZE, a final CWD) only SIZE answers 213.
    for (const QByteArray& riga : risposte.split('\n'))
        if (riga.startsWith("213 "))
            return true;
    return false;
}

// With resume and a local file, the server's size is fetched first, then the transfer restarts at
// the local length. Example: 400 local bytes of 1000 start at byte 400, and the count must reach
// 1000.
bool TFtp::GetFile(const QString& fName, const QString& destfName, bool overWrite, bool resume)
{
    if (!m_connected)
        return false;
    verificaNome(fName);
    const QString operazione = QStringLiteral("download di ") + fName;
    if (resume && QFile::exists(destfName)) {
        const qint64 attesi = FileSize(fName);
        QFile out(destfName);
        if (!out.open(QIODevice::Append))
            throw TFtpError((operazione + QStringLiteral(": ") + out.errorString()).toStdString());
        Scrittura s{&out, out.size()};
        prepara(url(assoluto(remoto(fName)), false));
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_RESUME_FROM_LARGE, curl_off_t(s.scritti));
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_WRITEFUNCTION, scrivi);
        curl_easy_setopt(m_curl->handle.get(), CURLOPT_WRITEDATA, &s);
        esegui(operazione);
        if (!out.flush() || s.scritti != attesi)
            throw TFtpError(QStringLiteral("%1: ricevuti %2 byte su %3").arg(operazione).arg(s.scritti).arg(attesi).toStdString());
        return true;
    }
    // With overWrite the old file is replaced only when commit succeeds.
    if (!overWrite && QFile::exists(destfName))
        throw TFtpError((operazione + QStringLiteral(": il file locale esiste già")).toStdString());
    // Written to a temporary name and renamed only once complete and flushed.
    QSaveFile out(destfName);
    // If no temporary file can be made, open fails instead of writing straight into the
    // destination.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw TFtpError((operazione + QStringLiteral(": ") + out.errorString()).toStdString());
    Scrittura s{&out, 0};
    prepara(url(assoluto(remoto(fName)), false));
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_WRITEFUNCTION, scrivi);
    curl_easy_setopt(m_curl->handle.get(), CURLOPT_WRITEDATA, &s);
    try {
        esegui(operazione);
    } catch (const TFtpError&) {
        // Asked before cancelWriting, which sets an error of its own.
        const bool scritturaFallita = out.error() != QFileDevice::NoError;
        const QString errore = out.errorString();
        out.cancelWriting();
        // A local write failure is reported as such instead of curl's generic write error.
        if (scritturaFallita)
            throw TFtpError((operazione + QStringLiteral(": scrittura del file locale non riuscita: ") + errore)
                                .toStdString());
        throw;
    }
    // The size the server announced with the transfer (libcurl already fails
    // a shorter one); asked separately when it announced none.
    curl_off_t annunciati = -1;
    curl_easy_getinfo(m_curl->handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &annunciati);
    qint64 attesi = qint64(annunciati);
    if (attesi < 0) {
        try {
            attesi = FileSize(fName);
        } catch (const TFtpError&) {
            out.cancelWriting();
            throw;
        }
    }
    // A mismatch discards the temporary file, leaving any earlier destination untouched.
    if (s.scritti != attesi) {
        out.cancelWriting();
        throw TFtpError(QStringLiteral("%1: ricevuti %2 byte su %3").arg(operazione).arg(s.scritti).arg(attesi).toStdString());
    }
    // commit moves the temporary file over the destination; on failure the destination is
    // unchanged.
    if (!out.commit())
        throw TFtpError((operazione + QStringLiteral(": scrittura del file locale non riuscita: ") + out.errorString())
                            .toStdString());
    return true;
}

bool TFtp::SendFile(const QString& fName, const QString& destfName, bool append)
{
    if (!m_connected)
        return false;
    // Only the remote name is checked; fName is a local path.
    verificaNome(destfName);
    QFile in(fName);
    if (!in.open(QIODevice::ReadOnly))
        throw TFtpError(("upload di " + fName + ": " + in.errorString()).toStdString());
    prepara(url(assoluto(remoto(destfName)), false));
    CURL* c = m_curl->handle.get();
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_APPEND, append ? 1L : 0L);
    // The announced size lets the transfer and its progress know the total; append selects APPE.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(in.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, leggi);
    curl_easy_setopt(c, CURLOPT_READDATA, &in);
    esegui(QStringLiteral("upload di ") + destfName);
    return true;
}

bool TFtp::DeleteFile(const QString& fName)
{
    if (!m_connected)
        return false;
    comandi({QStringLiteral("DELE ") + assoluto(remoto(fName))}, QStringLiteral("cancellazione di ") + fName);
    return true;
}

bool TFtp::RenameFile(const QString& fName, const QString& destfName)
{
    if (!m_connected)
        return false;
    // RNFR and RNTO go in one request, in the order the protocol pairs them.
    comandi({QStringLiteral("RNFR ") + assoluto(remoto(fName)), QStringLiteral("RNTO ") + assoluto(remoto(destfName))},
            QStringLiteral("rinomina di ") + fName);
    return true;
}

bool TFtp::MakeDir(const QString& dirName)
{
    if (!m_connected)
        return false;
    comandi({QStringLiteral("MKD ") + assoluto(remoto(dirName))}, QStringLiteral("creazione di ") + dirName);
    return true;
}

bool TFtp::DeleteDir(const QString& dirName)
{
    if (!m_connected)
        return false;
    comandi({QStringLiteral("RMD ") + assoluto(remoto(dirName))}, QStringLiteral("rimozione di ") + dirName);
    return true;
}

void TFtp::MakeMultipleDir(const QString& dirName)
{
    // Spaces split like slashes: "/a/b c" creates "/a", "/a/b", then "/a/b/c". Errors are ignored
    // at every level, so nothing confirms the final folder exists.
    const QStringList parti = dirName.split(QRegularExpression(QStringLiteral("[/ ]")), Qt::SkipEmptyParts);
    QString percorso = dirName.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& parte : parti) {
        percorso += parte;
        try {
            MakeDir(percorso);
        } catch (const TFtpError&) {
            // An existing folder, most of the time.
        }
        percorso += QLatin1Char('/');
    }
}
