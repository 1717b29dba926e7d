#include "protocol/actionclients.h"

#include "session/sessionlib.h"

namespace cvaction {

TBeanAutenticazione credenzialiSessione()
{
    const TSessionLib* session = SessionLib();
    return session ? *session->BeanAutenticazione.clone() : TBeanAutenticazione();
}

int32_t livelloAccessoSessione()
{
    const TSessionLib* session = SessionLib();
    return session && session->beanUtente ? session->beanUtente->cvDbBeanutente.cvDbid_livello_accesso : 0;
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
