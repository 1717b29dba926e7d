/*
 * Links the generated clients to the transport. It reads credentials and access level from the
 * current call context, giving empty credentials and level 0 when there is none, and runs one
 * request through serialisation, the POST and decoding.
 */
#include "protocol/actionclients.h"

#include "protocol/callcontext.h"

namespace cvaction {

TBeanAutenticazione credenzialiSessione()
{
    const CallContext* context = callContext();
    return context ? context->credentials() : TBeanAutenticazione();
}

int32_t livelloAccessoSessione()
{
    const CallContext* context = callContext();
    return context ? context->accessLevel() : 0;
}

TMxEsito eseguiRichiesta(TActionClient& client, const TBeanSerializable& request, TBeanSerializable& response,
                         const char* actionName, TCodifica codifica)
{
    TMxEsito esito;
    esito.isOk = true;
    try {
        const QString payload = request.serializza(codifica);
        QString answer;
        const TMxEsito chiamata = client.eseguiChiamataBase(QString::fromLatin1(actionName), payload, answer);
        // A transport failure is returned unchanged and leaves response untouched; otherwise the
        // decoder's result becomes the outcome.
        if (!chiamata.isOk)
            return chiamata;
        esito = response.deserializza(answer);
    } catch (const std::exception& e) {
        esito.isOk = false;
        AddResError(esito, QString::fromUtf8(e.what()));
    }
    return esito;
}

} // namespace cvaction
