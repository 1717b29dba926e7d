/*
 * Turns one action call into a single HTTP POST and maps its outcome to a TMxEsito. The address,
 * connect timeout and CA file come from the current CallContext, and the stall, duration and size
 * limits come from limitiChiamata. postHttpAttendendo does the transfer. The user sees only one of
 * two fixed messages; the detailed cause goes to the log together with the address.
 */
#include "protocol/actionclient.h"

#include "foundation/cvllogger.h"
#include "protocol/callcontext.h"
#include "protocol/posthttp.h"

#include <QByteArray>
#include <QFile>

TMxEsito TActionClient::eseguiChiamataBase(const QString& actionName, const QString& requestString,
                                           QString& responseString)
{
    Log(QStringLiteral("TActionClient.eseguiChiamataBase - begin"));
    TMxEsito esito;
    esito.isOk = true;

    const CallContext* context = callContext();
    // With server <server> and action "login" the address is "<server>/login". Without a context
    // it is just "/login", and the timeout and CA file stay unset.
    const QString url = (context ? context->serverUrl() : QString()) + QLatin1Char('/') + actionName;
    const int connectTimeout = context ? context->connectTimeoutMs() : 0;
    const QString caFile = context ? context->caFile() : QString();

    QString errorMessage;
    bool troppoGrande = false;
    QByteArray answer;
    {
        TOpzioniPost opzioni;
        opzioni.url = url.toUtf8();
        // Payloads are pure ASCII (a tag and Base64, or escaped JSON).
        opzioni.body = requestString.toUtf8();
        // A zero or negative timeout leaves TOpzioniPost's own default in place.
        if (connectTimeout > 0)
            opzioni.connectTimeoutMs = connectTimeout;
        const TLimitiChiamata limiti = limitiChiamata();
        opzioni.stallBytesPerSecond = limiti.stallBytesPerSecond;
        opzioni.stallSeconds = limiti.stallSeconds;
        opzioni.totalSeconds = limiti.totalSeconds;
        opzioni.maxRispostaBytes = limiti.maxRispostaBytes;
        bool caReadable = true;
        if (!caFile.isEmpty()) {
            QFile f(caFile);
            caReadable = f.open(QIODevice::ReadOnly);
            if (caReadable)
                opzioni.caPem = f.readAll();
            else
                errorMessage = QStringLiteral("impossibile leggere il file dei certificati ") + caFile;
        }
        // An unreadable CA file skips the POST altogether, so the request is never sent without
        // the certificates that were configured.
        if (caReadable) {
            Log(QStringLiteral("Post ") + actionName);
            TEsitoPost post = postHttpAttendendo(opzioni);
            if (post.ok)
                answer = std::move(post.risposta);
            else
                errorMessage = post.errore;
            troppoGrande = post.troppoGrande;
        }
    }

    if (!errorMessage.isEmpty()) {
        esito.isOk = false;
        // Only an answer over the size limit gets its own message. Every other failure, including
        // an unreadable CA file, shows the connection message.
        esito.ResError = troppoGrande ? QString::fromUtf8(kErroreRispostaTroppoGrande)
                                      : QString::fromUtf8(kErroreConnessione);
        Log(QStringLiteral("Error call ") + url + QStringLiteral(" - ") + errorMessage);
    } else {
        responseString = QString::fromUtf8(answer);
    }
    Log(QStringLiteral("TActionClient.eseguiChiamataBase - end"));
    return esito;
}
