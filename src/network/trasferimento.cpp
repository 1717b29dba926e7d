/*
 * Holds what every libcurl transfer shares. applicaLimiti puts the limits on a handle before it
 * runs, and riceviLimitato is the write callback that counts each piece against the size limit.
 * The error functions turn what a failed transfer left behind (its Ricezione, the error buffer,
 * the code and the HTTP status) into the operator's sentence. They always go through conOriginale,
 * so the library's or server's own text follows in parentheses.
 */
#include "network/trasferimento.h"

#include <algorithm>
#include <cerrno>

namespace platform {

void applicaLimiti(CURL* c, const LimitiTrasferimento& l)
{
    // A limit of zero or less sets nothing and leaves libcurl's default in place.
    if (l.connectTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, l.connectTimeoutMs);
    if (l.stallSeconds > 0) {
        // The low-speed check needs a positive rate, so 0 or less becomes 1 byte per second:
        // stallSeconds with nothing received then stops the transfer.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, l.stallBytesPerSecond));
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, l.stallSeconds);
    }
    if (l.totalSeconds > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, l.totalSeconds);
    // Only an announced length is checked here; riceviLimitato counts the bytes that actually
    // arrive.
    if (l.maxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(l.maxBytes));
}

size_t riceviLimitato(char* data, size_t size, size_t count, void* userdata)
{
    auto& r = *static_cast<Ricezione*>(userdata);
    const size_t n = size * count;
    // Checked before writing, so the piece that would cross the limit is dropped whole: with
    // limite 100 and 90 bytes received, a 20-byte piece stops the transfer at 90.
    if (r.limite > 0 && r.ricevuti + qint64(n) > r.limite) {
        // Returning less than given makes libcurl stop with a write error.
        r.superato = true;
        return 0;
    }
    if (r.scrivi) {
        // A refusal returns 0 without counting the piece or setting superato, so it is reported as
        // a write failure, not as the size limit.
        if (!r.scrivi(data, qint64(n)))
            return 0;
    } else if (r.memoria) {
        r.memoria->append(data, qsizetype(n));
    }
    r.ricevuti += qint64(n);
    return n;
}

QString testoLimiteSuperato(qint64 limite)
{
    return QStringLiteral("risposta oltre il limite di %1 byte").arg(limite);
}

namespace {

QString conOriginale(const QString& italiano, const QString& originale)
{
    // Without an original text the Italian sentence stands alone, with no empty parentheses.
    return originale.isEmpty() ? italiano : italiano + QStringLiteral(" (") + originale + QLatin1Char(')');
}

// Several codes share one sentence; any code not listed gets the generic communication error.
QString frase(CURLcode codice, const QString& testo)
{
    switch (codice) {
    // One code covers three time-outs, told apart only by libcurl's text. A low-speed stop says it
    // is too slow, and a connect or resolve time-out starts with those words; anything else is the
    // total limit.
    case CURLE_OPERATION_TIMEDOUT:
        if (testo.contains(QLatin1String("too slow"), Qt::CaseInsensitive))
            return QStringLiteral("il server ha smesso di inviare dati");
        if (testo.startsWith(QLatin1String("Connection tim"), Qt::CaseInsensitive)
            || testo.startsWith(QLatin1String("Resolving tim"), Qt::CaseInsensitive))
            return QStringLiteral("il server non ha accettato la connessione in tempo");
        return QStringLiteral("tempo massimo del trasferimento superato");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("indirizzo del server non trovato");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("impossibile collegarsi al server");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QStringLiteral("indirizzo del server non valido");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("il server rimanda ad altri indirizzi senza fine");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("il certificato del server non è riconosciuto: connessione sicura rifiutata");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("connessione sicura con il server non riuscita");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return QStringLiteral("la connessione con il server si è interrotta");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return QStringLiteral("il server ha dato una risposta non valida");
    case CURLE_WRITE_ERROR: return QStringLiteral("scrittura dei dati ricevuti non riuscita");
    case CURLE_READ_ERROR: return QStringLiteral("lettura del file da inviare non riuscita");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("trasferimento interrotto");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("memoria esaurita");
    case CURLE_LOGIN_DENIED: return QStringLiteral("accesso negato: utente o password non validi");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("accesso negato dal server");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("file non trovato sul server");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("spazio su disco del server esaurito");
    case CURLE_REMOTE_FILE_EXISTS: return QStringLiteral("il file esiste già sul server");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("il server ha rifiutato il file inviato");
    case CURLE_QUOTE_ERROR: return QStringLiteral("il server ha rifiutato il comando");
    case CURLE_FTP_COULDNT_RETR_FILE: return QStringLiteral("il server non ha consegnato il file");
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_PORT_FAILED: return QStringLiteral("collegamento per i dati con il server non riuscito");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("risposta troppo grande");
    default: return QStringLiteral("errore di comunicazione con il server");
    }
}

} // namespace

QString erroreCurl(CURLcode codice, const QString& testoLibreria)
{
    // The error buffer is used when it is filled, else libcurl's fixed message for the code; the
    // time-out sentence is picked from this same text.
    const QString originale = testoLibreria.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codice)) : testoLibreria;
    return conOriginale(frase(codice, originale), originale);
}

QString erroreStatoHttp(long stato, const QString& originale)
{
    QString it;
    switch (stato) {
    case 400: it = QStringLiteral("richiesta non valida"); break;
    case 401: it = QStringLiteral("accesso non autorizzato"); break;
    case 403: it = QStringLiteral("accesso negato dal server"); break;
    case 404:
    case 410: it = QStringLiteral("risorsa non trovata sul server"); break;
    case 408:
    case 504: it = QStringLiteral("il server non ha risposto in tempo"); break;
    case 413: it = QStringLiteral("richiesta troppo grande per il server"); break;
    case 429: it = QStringLiteral("troppe richieste: riprovare più tardi"); break;
    case 500: it = QStringLiteral("errore interno del server"); break;
    case 502: it = QStringLiteral("il server non è raggiungibile dietro il suo intermediario"); break;
    case 503: it = QStringLiteral("servizio temporaneamente non disponibile"); break;
    default:
        // Statuses not listed: 500 and above blame the server, and anything lower is a refused
        // request.
        it = stato >= 500 ? QStringLiteral("errore del server") : QStringLiteral("richiesta rifiutata dal server");
        break;
    }
    return conOriginale(it, originale.isEmpty() ? QStringLiteral("HTTP ") + QString::number(stato) : originale);
}

QString erroreTrasferimento(CURLcode codice, const char* bufferErrore, const Ricezione& ricezione, long stato)
{
    // Checked first because a size stop also reaches libcurl as a write error, which would
    // otherwise read as a receiver failure.
    if (ricezione.superato || codice == CURLE_FILESIZE_EXCEEDED)
        return testoLimiteSuperato(ricezione.limite);
    if (!ricezione.erroreScrittura.isEmpty())
        return ricezione.erroreScrittura;
    const QString testo = bufferErrore && bufferErrore[0] ? QString::fromUtf8(bufferErrore) : QString();
    // With CURLE_OK the status came from a complete error page and the buffer describes nothing,
    // so only "HTTP <status>" follows; with CURLE_HTTP_RETURNED_ERROR libcurl's text is kept.
    if (stato >= 400 && (codice == CURLE_OK || codice == CURLE_HTTP_RETURNED_ERROR))
        return erroreStatoHttp(stato, codice == CURLE_OK ? QString() : testo);
    return erroreCurl(codice, testo);
}

QString testoServerInItaliano(const QString& testo)
{
    static const struct {
        const char* inglese;
        const char* italiano;
    } noti[] = {
        {"bad request", "Richiesta non valida"},
        {"internal server error", "Errore interno del server"},
        {"not found", "Risorsa non trovata"},
        {"forbidden", "Accesso negato"},
        {"unauthorized", "Accesso non autorizzato"},
        {"service unavailable", "Servizio temporaneamente non disponibile"},
    };
    // Surrounding blanks and letter case are ignored for the match, but the text is returned as
    // the server wrote it: "Not Found" gives "Risorsa non trovata (Not Found)".
    const QString chiave = testo.trimmed().toLower();
    for (const auto& n : noti)
        if (chiave == QLatin1String(n.inglese))
            return conOriginale(QString::fromUtf8(n.italiano), testo);
    return testo;
}

QString erroreScritturaFile(const QFileDevice& file, int codiceErrno)
{
    const QString testoSistema = file.errorString();
    // Qt reports a full disk (ENOSPC) as a resource error.
    if (codiceErrno == ENOSPC || codiceErrno == EDQUOT || file.error() == QFileDevice::ResourceError)
        return conOriginale(QStringLiteral("spazio su disco esaurito"), testoSistema);
    // A permission refusal counts when Qt classifies it so, or when an open failed and errno says
    // access denied, not permitted or read-only file system.
    if (file.error() == QFileDevice::PermissionsError
        || (file.error() == QFileDevice::OpenError
            && (codiceErrno == EACCES || codiceErrno == EPERM || codiceErrno == EROFS)))
        return conOriginale(QStringLiteral("scrittura non permessa nella cartella"), testoSistema);
    // Any other failure shows the system's text alone, or a fixed sentence when Qt left none.
    return testoSistema.isEmpty() ? QStringLiteral("scrittura del file non riuscita") : testoSistema;
}

} // namespace platform
