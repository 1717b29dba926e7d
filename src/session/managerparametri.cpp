/*
 * Moves settings between the settings file, the process-wide TSessionLib and the server, plus the
 * label-sheet slot helpers at the end. LoadParametriDaIniFile copies the file's keys into the
 * session, and UpdateParametriSuIniFile writes a subset of them back. LoadParametriDalServer fills
 * the session's server parameter lists. ConfiguraParametriPredefiniti then uses those lists to
 * fill print settings the file left empty, so it gives real values only after a successful server
 * load. Each file access opens the file anew from percorsoIniFile, and writes take effect only at
 * save(). Exceptions from the file layer become a failed TMxEsito that is also logged.
 */
#include "session/managerparametri.h"

#include "foundation/cvlcostanti.h"
#include "foundation/cvllogger.h"
#include "foundation/cvlpath.h"
#include "platform/inifile.h"
#include "protocol/actionclients.h"
#include "protocol/posthttp.h"
#include "session/sessionlib.h"

#include <algorithm>

namespace {

// A separate holder from the order manager's, private to this file; it is null until
// SetManagerParametri, and a new instance destroys the previous one.
std::unique_ptr<TManagerParametri>& globalManager()
{
    static std::unique_ptr<TManagerParametri> manager;
    return manager;
}

// Shared by every write path: logs the text and returns a failure carrying it.
TMxEsito erroreScrittura(const std::exception& e)
{
    TMxEsito esito;
    esito.isOk = false;
    esito.ResError = QStringLiteral("Errore nella scrittura dell'INI file ") + QString::fromUtf8(e.what());
    Log(esito.ResError);
    return esito;
}

} // namespace

TManagerParametri* ManagerParametri()
{
    return globalManager().get();
}

void SetManagerParametri(std::unique_ptr<TManagerParametri> manager)
{
    globalManager() = std::move(manager);
}

QString TManagerParametri::percorsoIniFile()
{
    // Placeholders for special folders are resolved on every call, not cached.
    return CvlPath::EsplicitaPathCartelleSpeciali(QString::fromLatin1(CvlCostanti::FileIni));
}

namespace {

// Optional limits of the remote calls; a missing or non-positive value keeps the default.
void leggiLimitiRete(const IniFile& ini, TSessionLib& s)
{
    const QString sezione = QStringLiteral("Rete");
    // Reads the key with the default as fallback, then rejects zero and negatives as well: a file
    // value of 0 or -5 gives the default.
    auto leggi = [&](const char* chiave, int predefinito) {
        const int v = ini.readInteger(sezione, QLatin1String(chiave), predefinito);
        return v > 0 ? v : predefinito;
    };
    // The session's current timeout is the fallback, so a missing key keeps whatever an earlier
    // load or the constructor left there.
    s.CvConnectTimeout = leggi("timeout_connessione_ms", s.CvConnectTimeout);
    const TLimitiChiamata predefiniti;
    TLimitiChiamata l;
    l.stallBytesPerSecond = leggi("stallo_byte_al_secondo", predefiniti.stallBytesPerSecond);
    l.stallSeconds = leggi("stallo_secondi", predefiniti.stallSeconds);
    l.totalSeconds = leggi("timeout_totale_secondi", predefiniti.totalSeconds);
    // The limit is kept in MiB in the file and in bytes in the session: a value of 16 becomes 16
    // << 20 = 16777216 bytes. Because the default is shifted down first, a default that is not a
    // whole number of MiB comes back truncated to one.
    l.maxRispostaBytes = qint64(leggi("max_risposta_mib", int(predefiniti.maxRispostaBytes >> 20))) << 20;
    impostaLimitiChiamata(l);
}

} // namespace

TMxEsito TManagerParametri::LoadParametriDaIniFile()
{
    TMxEsito esito;
    esito.isOk = true;
    TSessionLib* s = SessionLib();
    try {
        const IniFile ini(percorsoIniFile());
        if (!ini.exists()) {
            esito.isOk = false;
            esito.ResError = QStringLiteral("INI file non trovato");
            return esito;
        }
        // Without a session the file is only checked for existence, and the result is still
        // success.
        if (!s)
            return esito;
        s->BeanAutenticazione.username = ini.readString(QStringLiteral("Login"), QStringLiteral("username"));
        s->BeanAutenticazione.password = ini.readString(QStringLiteral("Login"), QStringLiteral("password"));
        s->codClienteDefault = ini.readString(QStringLiteral("Login"), QStringLiteral("cod_cliente_default"));
        s->CvUrl = ini.readString(QStringLiteral("Url"), QStringLiteral("server"));
        s->CvCaFile = ini.readString(QStringLiteral("Url"), QStringLiteral("ca_file"));
        leggiLimitiRete(ini, *s);
        s->formatoStampaEtichetta = ini.readString(QStringLiteral("Stampa"), QStringLiteral("formato_etichetta"));
        s->formatoStampaManifest = ini.readString(QStringLiteral("Stampa"), QStringLiteral("formato_manifest"));
        s->urlStampanteZpl = ini.readString(QStringLiteral("Stampa"), QStringLiteral("url_stampante_zpl"));
        // Only the trimmed text "0" turns the check off; "1", a blank value or anything else
        // leaves it on.
        s->verificaEtichette =
            ini.readString(QStringLiteral("Stampa"), QStringLiteral("verifica_etichette")).trimmed() != u"0";
        s->formatoA4Riserva = ini.readString(QStringLiteral("Stampa"), QStringLiteral("formato_a4_riserva")).trimmed();
        s->pathLdv = ini.readString(QStringLiteral("Path"), QStringLiteral("ldv"));
        s->pathManifest = ini.readString(QStringLiteral("Path"), QStringLiteral("manifest"));
        s->versioneDocuments = ini.readInteger(QStringLiteral("Versione"), QStringLiteral("documents"));
    } catch (const std::exception& e) {
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore nella lettura dell'INI file: ") + QString::fromUtf8(e.what());
        Log(esito.ResError);
    }
    return esito;
}

TMxEsito TManagerParametri::UpdateParametriSuIniFile()
{
    TMxEsito esito;
    esito.isOk = true;
    const TSessionLib* s = SessionLib();
    if (!s)
        return esito;
    try {
        IniFile ini(percorsoIniFile());
        // Only these keys and verifica_etichette are written back. The server address, the CA
        // file, the network limits and formato_a4_riserva are read but left as the file has them.
        const struct {
            const char* sezione;
            const char* chiave;
            QString valore;
        } voci[] = {
            {"Login", "username", s->BeanAutenticazione.username},
            {"Login", "password", s->BeanAutenticazione.password},
            {"Login", "cod_cliente_default", s->codClienteDefault},
            {"Stampa", "formato_etichetta", s->formatoStampaEtichetta},
            {"Stampa", "formato_manifest", s->formatoStampaManifest},
            {"Stampa", "url_stampante_zpl", s->urlStampanteZpl},
            {"Path", "ldv", s->pathLdv},
            {"Path", "manifest", s->pathManifest},
            {"Versione", "documents", QString::number(s->versioneDocuments)},
        };
        for (const auto& v : voci)
            ini.writeString(QString::fromLatin1(v.sezione), QString::fromLatin1(v.chiave), v.valore);
        // The label check is on unless the file says otherwise: the key is
        // written once the check is turned off, so a file that never had it
        // stays as it was.
        const QString stampa = QStringLiteral("Stampa");
        const QString verifica = QStringLiteral("verifica_etichette");
        // A default that no written value holds, so getting it back means the key is absent from
        // the file.
        const QString assente = QStringLiteral("\x01");
        // When the check is on, the key is rewritten as "1" only if the file already has it.
        if (!s->verificaEtichette || ini.readString(stampa, verifica, assente) != assente)
            ini.writeString(stampa, verifica, s->verificaEtichette ? QStringLiteral("1") : QStringLiteral("0"));
        // Nothing reaches the disk before this; an exception from any write or from save skips it
        // and is reported by erroreScrittura.
        ini.save();
    } catch (const std::exception& e) {
        return erroreScrittura(e);
    }
    return esito;
}

TMxEsito TManagerParametri::SetIniFileParametro(const QString& sezione, const QString& nomeParametro,
                                                const QString& valore)
{
    TMxEsito esito;
    esito.isOk = true;
    try {
        IniFile ini(percorsoIniFile());
        // Needs no session, so it works before a login is prepared.
        ini.writeString(sezione, nomeParametro, valore);
        ini.save();
    } catch (const std::exception& e) {
        return erroreScrittura(e);
    }
    return esito;
}

TMxEsito TManagerParametri::LoadParametriDalServer()
{
    TSessionLib* s = SessionLib();
    if (!s)
        return {};
    // The global list is emptied before the call, so a failure leaves it empty and later lookups
    // get placeholders. The customer parameter list is not cleared and keeps its previous contents
    // on failure.
    s->listDbBeanParametro.clear();
    TActionListParametriResponse response;
    TMxEsito esito = TActionListParametriClient().eseguiChiamata(response);
    if (!esito.isOk) {
        Log(esito.ResError);
        return esito;
    }
    if (response.beanMeta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = response.beanMeta.messaggioErrore();
        Log(esito.ResError);
        return esito;
    }
    // Both lists are replaced only when the transport succeeded and the server reported no error.
    s->listDbBeanParametro = std::move(*response.listDbBeanparametro);
    s->listDbBeanParametroCliente = std::move(*response.listDbBeanParametroCliente);
    return esito;
}

void TManagerParametri::ConfiguraParametriPredefiniti()
{
    TSessionLib* s = SessionLib();
    if (!s)
        return;
    // GetParametro compares sections without regard to case, so "stampa" also finds parameters
    // stored under "Stampa".
    const QString stampa = QStringLiteral("stampa");
    // Only settings still empty after the file load are filled. A parameter missing on the server
    // gives an empty placeholder value, so the setting stays empty and the miss is logged.
    if (s->formatoStampaEtichetta.isEmpty())
        s->formatoStampaEtichetta = s->GetParametro(stampa, QStringLiteral("formato_etichetta_predefinito")).cvDbvalore;
    if (s->formatoStampaManifest.isEmpty())
        s->formatoStampaManifest = s->GetParametro(stampa, QStringLiteral("formato_manifest_predefinito")).cvDbvalore;
    if (s->pathManifest.isEmpty())
        s->pathManifest = CvlPath::EsplicitaPathCartelleSpeciali(
            s->GetParametro(stampa, QStringLiteral("path_manifest_predefinito")).cvDbvalore);
    if (s->pathLdv.isEmpty())
        s->pathLdv = CvlPath::EsplicitaPathCartelleSpeciali(
            s->GetParametro(stampa, QStringLiteral("path_ldv_predefinito")).cvDbvalore);
}

TMxEsito TManagerParametri::UpdateListCvDbBeanParametro(CvBeanList<TCvDbBeanparametro>& listDbBeanParametro)
{
    TActionUpdateParametriResponse response;
    return esitoChiamata(TActionUpdateParametriClient().eseguiChiamata(listDbBeanParametro, response),
                         response.beanMeta);
}

TMxEsito TManagerParametri::UpdateParametriSuServer()
{
    // The settings dialog changes no server parameter.
    CvBeanList<TCvDbBeanparametro> daInviare;
    if (!daInviare.empty())
        return UpdateListCvDbBeanParametro(daInviare);
    TMxEsito esito;
    esito.isOk = true;
    return esito;
}

TMxEsito TManagerParametri::CambiaPassword(const TBeanUtente&, const QString& nuovaPassword)
{
    // The server identifies the user by the request's credentials; only the
    // new password is sent.
    TBeanUtente richiesta;
    // Only the password field of the request is set; the beanUtente argument is not read.
    richiesta.cvDbBeanutente.setCvDbpassword(nuovaPassword);
    TActionUpdateUtenteResponse response;
    TMxEsito esito = esitoChiamata(TActionUpdateUtenteClient().eseguiChiamata(richiesta, response),
                                   response.beanMeta);
    if (!esito.isOk)
        return esito;
    const QString digest = md5Hex(nuovaPassword);
    // The session and the file keep the digest, not the plain password, so later logins send the
    // stored digest.
    if (TSessionLib* s = SessionLib())
        s->BeanAutenticazione.password = digest;
    // The password has changed on the server whatever happens to the file; a
    // write failure is logged by SetIniFileParametro.
    SetIniFileParametro(QStringLiteral("Login"), QStringLiteral("password"), digest);
    return esito;
}

namespace {

// The same "Stampa" section that LoadParametriDaIniFile reads print settings from.
const QString kSezioneStampa = QStringLiteral("Stampa");
const QString kProssimoSlotLibero = QStringLiteral("prossimo_slot_libero");

} // namespace

int leggiProssimoSlotLibero()
{
    try {
        // Negative values are clamped: a stored -3 gives 0.
        return std::max(0,
                        IniFile(TManagerParametri::percorsoIniFile()).readInteger(kSezioneStampa, kProssimoSlotLibero));
    } catch (const std::exception& e) {
        // Read failures give slot 0, so the next print starts from the top of a sheet.
        Log(QStringLiteral("Errore nella lettura dell'INI file: ") + QString::fromUtf8(e.what()));
        return 0;
    }
}

TMxEsito salvaProssimoSlotLibero(int slot)
{
    // A temporary instance serves, since TManagerParametri holds no state and the global one may
    // not exist yet.
    return TManagerParametri().SetIniFileParametro(kSezioneStampa, kProssimoSlotLibero, QString::number(slot));
}
