/*
 * Builds the user session in stages. PreparaSessioneNonAutenticata replaces the session, parameter
 * and manager objects with fresh ones, loads the settings file, moves a retired server address to
 * the production one and chooses between production and a local test setup. Login sends the
 * credentials through the manager's computer info and stores the user data on success.
 * PreparaSessioneOperatore and InizializzaSessioneAutenticata then pick the current customer, load
 * the server parameters and prepare folders and orders. Each later stage needs the objects created
 * by the first and returns early when they are missing.
 */
#include "session/login.h"

#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "protocol/actionclients.h"
#include "session/ftpmode.h"
#include "session/managerparametri.h"
#include "session/sessionlib.h"

FtpMode& ftpMode()
{
    // A function-local static, created on first use and shared by every caller for the rest of the
    // program.
    static FtpMode mode;
    return mode;
}

namespace {

void correggiServerDismesso(TSessionLib& s, TManagerParametri& parametri)
{
    // Matched as a case-insensitive substring anywhere in the address; when it matches, the whole
    // address is replaced, not just that part.
    if (!s.CvUrl.contains(QLatin1String(kServerDismesso), Qt::CaseInsensitive))
        return;
    s.CvUrl = QString::fromLatin1(kServerProduzione);
    // The corrected address is also written to the settings file, so the retired server is not
    // read again at the next start.
    parametri.SetIniFileParametro(QStringLiteral("Url"), QStringLiteral("server"), s.CvUrl);
}

void scegliAmbiente(TSessionLib& s)
{
    FtpMode& ftp = ftpMode();
    const bool locale = s.CvUrl.contains(QLatin1String("localhost")) || s.CvUrl.contains(QLatin1String("127.0.0.1"));
    s.isAmbienteProduzione = !locale;
    ftp.testMode = locale;
    if (locale) {
        ftp.testUsername = QStringLiteral("tmpuser");
        ftp.testPassword = qEnvironmentVariable("CORVANE_FTP_TEST_PASSWORD");
        bool numero = false;
        const int porta = qEnvironmentVariableIntValue("CORVANE_FTP_TEST_PORT", &numero);
        // A missing, non-numeric, zero or negative port falls back to the standard FTP port 21.
        ftp.testPort = numero && porta > 0 ? porta : 21;
        ftp.testHost = qEnvironmentVariable("CORVANE_FTP_TEST_HOST", QStringLiteral("127.0.0.1"));
    }
}

} // namespace

TMxEsito PreparaSessioneNonAutenticata(Notifier& notifier, std::optional<ScreenInfo> screen)
{
    // The old manager goes first: nothing may outlive the session it read.
    SetManager(nullptr);
    // Each later step reads the objects made here, so they are all replaced before the settings
    // file is loaded.
    SetSessionLib(std::make_unique<TSessionLib>());
    SetManagerParametri(std::make_unique<TManagerParametri>());
    SetManager(std::make_unique<TManager>(notifier, screen));

    TSessionLib& s = *SessionLib();
    TManagerParametri& parametri = *ManagerParametri();
    // The load result is returned, but the address correction and environment choice run even when
    // loading failed.
    const TMxEsito esito = parametri.LoadParametriDaIniFile();
    correggiServerDismesso(s, parametri);
    scegliAmbiente(s);
    return esito;
}

TBeanAutenticazione FormToBeanAutenticazione(const QString& username, const QString& password)
{
    TBeanAutenticazione bean;
    bean.username = username;
    // A password of exactly 32 characters is kept as given; any other length is replaced by md5Hex
    // of it.
    bean.password = password.size() == 32 ? password : md5Hex(password);
    return bean;
}

TMxEsito Login(const TBeanAutenticazione& beanAutenticazione)
{
    Log(QStringLiteral("Login - begin"));
    TMxEsito esito;
    TSessionLib* s = SessionLib();
    TManager* manager = Manager();
    if (!s || !manager) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Sessione non inizializzata");
        Log(QStringLiteral("Login - end"));
        return esito;
    }
    // Stored before the call, so the login client can take the credentials from the session.
    s->BeanAutenticazione = beanAutenticazione;
    TActionLoginResponse response;
    esito = TActionLoginClient().eseguiChiamata(*manager->beanClientComputerInfo, response);
    // Transport success is not enough: a nonzero server error code turns the result into a failure
    // carrying the server's description.
    if (esito.isOk && response.beanMeta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = response.beanMeta.descErrore;
    } else if (esito.isOk) {
        auto utente = std::make_unique<TBeanUtente>(std::move(*response.beanUtente));
        s->impostaDatiLogin(std::move(utente), std::move(*response.listDbBeanlocalita),
                            std::move(*response.listDbBeanprovincia), std::move(*response.listDbBeannazione));
    }
    Log(QStringLiteral("Login - end"));
    return esito;
}

void ScegliClienteCorrente(const QString& codiceCliente)
{
    TSessionLib* s = SessionLib();
    if (!s)
        return;
    s->codClienteDefault = codiceCliente.trimmed();
    // A user with exactly one customer always gets that customer, whatever code was passed in.
    if (s->beanUtente && s->beanUtente->listClienti.size() == 1) {
        s->setCliente(s->beanUtente->listClienti.front()->cvDbcod_cliente);
    } else {
        s->setCliente(s->codClienteDefault);
        // The code as the customer spells it is what the next login shows.
        if (!s->getCodiceCliente().isEmpty())
            s->codClienteDefault = s->getCodiceCliente();
    }
}

TMxEsito PreparaSessioneOperatore(const QString& codiceCliente)
{
    TSessionLib* s = SessionLib();
    TManagerParametri* parametri = ManagerParametri();
    TManager* manager = Manager();
    TMxEsito esito;
    if (!s || !parametri || !manager) {
        esito.ResError = QStringLiteral("Errore: sessione non inizializzata");
        return esito;
    }
    ScegliClienteCorrente(codiceCliente);
    // The server-parameter result is what the function returns; the defaults, folders and
    // supplement services below are prepared even when that load fails.
    esito = parametri->LoadParametriDalServer();
    parametri->ConfiguraParametriPredefiniti();
    CvlLogger::LogSetUsername(s->BeanAutenticazione.username);
    CvlPath::CreaCartellaSeNonEsiste(s->pathLdv);
    CvlPath::CreaCartellaSeNonEsiste(s->pathManifest);
    manager->LoadServiziSupplemento();
    return esito;
}

void InizializzaSessioneAutenticata(const QString& codiceCliente)
{
    TManagerParametri* parametri = ManagerParametri();
    TManager* manager = Manager();
    if (!SessionLib() || !parametri || !manager)
        return;
    // Its result is not looked at; the settings file is rewritten and the orders loaded
    // regardless.
    PreparaSessioneOperatore(codiceCliente);
    parametri->UpdateParametriSuIniFile();
    manager->LoadTuttiGliOrdiniTranneAnnullatiECompletati();
}
