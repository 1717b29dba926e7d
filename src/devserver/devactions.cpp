/*
 * Turns a request named by its wire action into a reply string, on behalf of the authenticated
 * user. The CV_ACTIONS table is expanded three times: to recognise a name, to dispatch it to its
 * do… handler through run(), and to refuse it with an empty error response. run() checks the
 * body's size, reads and checks the credentials, decodes the request and acquires a database
 * handle. It then calls the handler and turns every exception into an error response of the
 * action's own type. Each handler that writes takes m_db's write lock before opening its
 * transaction and commits only once every step has passed.
 */
#include "devserver/devactions.h"

#include "devserver/archiviospedizioni.h"
#include "devserver/codificarisposta.h"
#include "devserver/corrieresimulato.h"
#include "devserver/esamejson.h"
#include "devserver/negoziosimulato.h"
#include "devserver/ordinicsv.h"
#include "devserver/passwordhash.h"
#include "devserver/rifiutoazione.h"
#include "foundation/zlibbase64.h"
#include "model/statiordine.h"

#include <algorithm>
#include <optional>

using namespace archivio;
using namespace corrieresimulato;
using namespace cvstore;
using namespace negoziosimulato;

// The thin handlers of the actions: each checks what its request asks against
// the user's customers and hands the work to the shipment storage
// (archiviospedizioni.h), the simulated courier (corrieresimulato.h) or the
// simulated shop (negoziosimulato.h); the credentials are checked before
// (autenticazionedev.h).

namespace {

// Keeps what follows the last '/' or '\\'. With neither, both searches give -1 and mid(0) returns
// the whole path. For example, "C:\\ordini/marzo.csv" gives "marzo.csv", so a read error names
// only the file and not the client's folders.
QString nomeFile(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace

// The write lock is taken before the transaction, in the same order the other handlers use. The
// commit is reached only when fn returns; an exception from fn leaves this function before it.
template <class Fn> void TDevActions::inScrittura(TSqliteDb& db, Fn fn)
{
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    fn();
    tx.commit();
}

TDevActions::TDevActions(TDevDatabase& db) : m_db(db), m_autenticazione(db)
{}

// CV_ACTIONS expands into one comparison per (Name, wire) pair. The first match answers true, and
// a name matching none gives false.
bool TDevActions::isAction(const std::string& wireName)
{
#define CV_DEV_IS(Name, wire)                                                                                 \
    if (wireName == wire)                                                                                     \
        return true;
    CV_ACTIONS(CV_DEV_IS)
#undef CV_DEV_IS
    return false;
}

// For the matching action, this instantiates run with its own request and response types and its
// do… handler. An unknown name falls through to an empty string.
std::string TDevActions::esegui(const std::string& wireName, const std::string& body, const std::string& peer)
{
#define CV_DEV_DISPATCH(Name, wire)                                                                           \
    if (wireName == wire)                                                                                     \
        return run<TAction##Name##Request, TAction##Name##Response>(body, peer, &TDevActions::do##Name);
    CV_ACTIONS(CV_DEV_DISPATCH)
#undef CV_DEV_DISPATCH
    return {};
}

// The refusal is an empty response of the action's type, carrying BAD_REQUEST and info. It is
// always encoded as Binary_Zlib_Base64, whatever encoding the request used; an unknown name gives
// an empty string.
std::string TDevActions::rifiuta(const std::string& wireName, const QString& info)
{
#define CV_DEV_REFUSE(Name, wire)                                                                             \
    if (wireName == wire) {                                                                                   \
        TAction##Name##Response r;                                                                            \
        r.beanMeta.setErrore(TCodiciErrore::BAD_REQUEST, info);                                               \
        return r.serializza(TCodifica::Binary_Zlib_Base64).toStdString();                                     \
    }
    CV_ACTIONS(CV_DEV_REFUSE)
#undef CV_DEV_REFUSE
    return {};
}

namespace {

// The credentials, read from the first bytes of a binary request: enough to
// check them before the rest is inflated. Empty when they cannot be read.
std::optional<TBeanAutenticazione> credenzialiIniziali(QByteArrayView testo)
{
    // Three strings of at most 256 characters fit well in 4 KiB.
    constexpr qsizetype kPrefisso = 4096;
    // At most 8192 base64 characters (6144 compressed bytes) are decoded, and only kPrefisso bytes
    // of inflated output are asked for. A huge body therefore costs little before its credentials
    // are judged. Any std::exception on the way, including a truncated or corrupt prefix, yields
    // nullopt.
    try {
        const QByteArray compressi = base64DecodeLenient(testo.first(std::min<qsizetype>(testo.size(), 8192)));
        CvlStream stream(zlibDecompressPrefix(compressi, kPrefisso));
        TBeanAutenticazione auth;
        auth.deserializza(stream);
        return auth;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// What one JSON request may build: the list limit of every action, and
// room for the largest list of whole orders the client sends.
const TLimitiJson& limitiJson()
{
    // Built once, on first use, and shared by every request. The same values bound both JSON
    // requests and binary streams.
    static const TLimitiJson limiti{TDevActions::kMaxElementi, TDevActions::kMaxOggettiJson, CvlStream::kMaxDepth,
                                    TDevActions::kMaxDecodificata};
    return limiti;
}

} // namespace

// Every early return goes through fallisci, so even a request that cannot be read gets a
// well-formed error response of the action's own type.
template <class Req, class Resp, class Fn>
std::string TDevActions::run(const std::string& body, const std::string& peer, Fn fn)
{
    auto fallisci = [](int code, const QString& info) {
        Resp r;
        r.beanMeta.setErrore(code, info);
        return r.serializza(TCodifica::Binary_Zlib_Base64).toStdString();
    };
    // The size is checked before any decoding. For example, a body one byte over kMaxBody is
    // refused with both numbers in the message.
    if (body.size() > kMaxBody)
        return fallisci(int(TCodiciErrore::BAD_REQUEST),
                        QStringLiteral("Richiesta troppo grande (%1 byte, massimo %2)").arg(body.size()).arg(kMaxBody));
    try {
        auto req = std::make_unique<Req>();
        const QByteArrayView testo(body.data(), qsizetype(body.size()));
        Utente utente;
        bool autenticato = false;
        try {
            // "3_" marks a binary request; "2_" marks compressed JSON and "1_" plain JSON. A body
            // with none of these prefixes is taken whole as JSON.
            if (testo.startsWith("3_")) {
                // Binary requests: the credentials come first in the stream, so
                // they are checked before the body is inflated.
                const auto auth = credenzialiIniziali(testo.sliced(2));
                if (!auth)
                    return fallisci(int(TCodiciErrore::BAD_REQUEST),
                                    QStringLiteral("Errore nella decodifica: credenziali illeggibili"));
                // Bad credentials get AUTENTICAZIONE_INVALIDA with no text, so the reply says
                // nothing about which part was wrong.
                if (!m_autenticazione.autenticaDa(peer, *auth, utente))
                    return fallisci(int(TCodiciErrore::AUTENTICAZIONE_INVALIDA), QString());
                autenticato = true;
                // The whole body is now inflated from the start, capped at kMaxDecodificata.
                CvlStream stream = zlibBase64ToStream(testo.sliced(2), kMaxDecodificata);
                // The same bounds as a JSON request, counted before each list is built.
                stream.limitaBean(int32_t(limitiJson().elementiPerLista), qsizetype(limitiJson().oggetti));
                req->deserializeInternalObjects(stream);
            } else {
                // JSON requests: a streaming look picks out the credentials and
                // checks them, then checks that the whole text is sound and
                // within the limits; only then is anything built from it.
                const bool compresso = testo.startsWith("2_");
                const QByteArrayView testoJson = compresso || testo.startsWith("1_") ? testo.sliced(2) : testo;
                // In the first pass the third argument is true. Authentication happens between
                // this pass and the full check, so a caller without valid credentials costs only
                // this pass.
                auto esame = TEsameJson::esamina(testoJson, compresso, true, limitiJson());
                if (!esame.errore.isEmpty())
                    return fallisci(int(TCodiciErrore::BAD_REQUEST), esame.errore.left(300));
                // Missing credentials are passed on as an empty bean, so autenticaDa decides on
                // them like on any others.
                if (!m_autenticazione.autenticaDa(peer, esame.credenziali.value_or(TBeanAutenticazione{}), utente))
                    return fallisci(int(TCodiciErrore::AUTENTICAZIONE_INVALIDA), QString());
                autenticato = true;
                // The second, full examination is needed only when the first one did not already
                // cover the whole text.
                if (!esame.completo) {
                    esame = TEsameJson::esamina(testoJson, compresso, false, limitiJson());
                    if (!esame.errore.isEmpty())
                        return fallisci(int(TCodiciErrore::BAD_REQUEST), esame.errore.left(300));
                }
                QString json;
                // A compressed body is inflated a second time here, again capped at
                // kMaxDecodificata. It is given the "1_" prefix so deserializza reads it as plain
                // JSON. Other bodies are passed as received, prefix included.
                if (testo.startsWith("2_"))
                    json = QStringLiteral("1_")
                        + QString::fromUtf8(zlibDecompress(base64DecodeLenient(testo.sliced(2)), kMaxDecodificata));
                else
                    json = QString::fromUtf8(testo);
                TCodifica codifica = TCodifica::Sconosciuta;
                // codifica is filled in by deserializza with the encoding it recognised.
                const TMxEsito decodifica = req->deserializza(json, codifica);
                if (!decodifica.isOk)
                    return fallisci(int(TCodiciErrore::BAD_REQUEST), decodifica.ResError.left(300));
            }
        } catch (const CvlLimiteSuperato& e) {
            // Named as a JSON request's limits are.
            return fallisci(int(TCodiciErrore::BAD_REQUEST), QString::fromUtf8(e.what()).left(300));
        } catch (const CvlDecodeError& e) {
            return fallisci(int(TCodiciErrore::BAD_REQUEST),
                            QStringLiteral("Errore nella decodifica: ") + QString::fromUtf8(e.what()).left(300));
        }
        if (!autenticato && !m_autenticazione.autenticaDa(peer, req->beanAutenticazione, utente))
            return fallisci(int(TCodiciErrore::AUTENTICAZIONE_INVALIDA), QString());
        // The handle is acquired only after the request has been authenticated and fully decoded.
        auto db = m_db.acquire();
        auto resp = std::make_unique<Resp>();
        (this->*fn)(*db, utente, *req, *resp);
        // Success is stamped after the handler runs, so a handler never has to set it.
        resp->beanMeta.setErrore(TCodiciErrore::NO_ERRORE, QString());
        std::string risposta = codificarisposta::codifica(*resp);
        // Both objects pass to m_liberazione only after the reply string exists, the response
        // first.
        m_liberazione.libera(std::move(resp));
        m_liberazione.libera(std::move(req));
        return risposta;
    } catch (const TActionError& e) {
        return fallisci(e.code, e.info);
    } catch (const limiticolonne::TTestoTroppoLungo& e) {
        return fallisci(int(TCodiciErrore::BAD_REQUEST), e.messaggio());
    } catch (const TSqliteError& e) {
        // Only the start: the statement may be long, and the caller needs no more.
        return fallisci(int(TCodiciErrore::CONNESSIONE_DATABASE), QString::fromUtf8(e.what()).left(300));
    } catch (const std::exception& e) {
        return fallisci(int(TCodiciErrore::ECCEZIONE), QString::fromUtf8(e.what()).left(300));
    }
}

// Localities come in table order; provinces and countries are sorted by their sigla.
void TDevActions::doLogin(TSqliteDb& db, const Utente& u, TActionLoginRequest&, TActionLoginResponse& resp)
{
    riempiUtente(db, u, *resp.beanUtente);
    *resp.listDbBeanlocalita = selectRows<TCvDbBeanlocalita>(db, TWhere{});
    *resp.listDbBeanprovincia = selectRows<TCvDbBeanprovincia>(db, TWhere{}, "s.sigla");
    *resp.listDbBeannazione = selectRows<TCvDbBeannazione>(db, TWhere{}, "s.sigla");
}

// Every global parameter is returned, together with the customer parameters of the user's own
// customers only.
void TDevActions::doListParametri(TSqliteDb& db, const Utente& u, TActionListParametriRequest&,
                                  TActionListParametriResponse& resp)
{
    *resp.listDbBeanparametro = selectRows<TCvDbBeanparametro>(db, TWhere{});
    TWhere w;
    w.addIn("s.id_cliente", u.clienti);
    *resp.listDbBeanParametroCliente = selectRows<TCvDbBeanparametro_cliente>(db, w);
}

void TDevActions::doUpdateParametri(TSqliteDb& db, const Utente& u, TActionUpdateParametriRequest& req,
                                    TActionUpdateParametriResponse&)
{
    // Global parameters hold for every customer: only the global administrator
    // changes them, not the administrator of some customers.
    if (u.livello != int(TLivelloAccesso::SuperAdmin))
        rifiuto(QStringLiteral("Utente non abilitato alla modifica dei parametri"));
    controllaLista(*req.listDbBeanParametro, "listDbBeanParametro");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& p : *req.listDbBeanParametro) {
        // A row with a positive assigned id is updated by that id. It is refused only when nothing
        // changed and no row with that id exists either, so an update that matches the stored
        // values still passes.
        if (p->assignedid_parametro && p->cvDbid_parametro > 0) {
            if (updateRow(db, *p) == 0 && !selectById<TCvDbBeanparametro>(db, p->cvDbid_parametro))
                rifiuto(QStringLiteral("Parametro %1 non trovato").arg(p->cvDbid_parametro));
            continue;
        }
        // Without an id, the (sezione, nome_parametro) pair picks the row. For example, a
        // parameter sent as section "ordini" and name "x" updates the existing pair instead of
        // adding a second one.
        if (!p->assignedsezione || !p->assignednome_parametro)
            rifiuto(QStringLiteral("Parametro senza sezione o nome"));
        auto st = db.prepare("SELECT id_parametro FROM parametro WHERE sezione = ? AND nome_parametro = ?");
        st.bindText(1, p->cvDbsezione);
        st.bindText(2, p->cvDbnome_parametro);
        if (st.step()) {
            p->setCvDbid_parametro(int(st.columnInt(0)));
            updateRow(db, *p);
        } else {
            insertRow(db, *p);
        }
    }
    // Reached only when every row of the list passed; a refusal midway leaves before the commit.
    tx.commit();
}

void TDevActions::doUpdateUtente(TSqliteDb& db, const Utente& u, TActionUpdateUtenteRequest& req,
                                 TActionUpdateUtenteResponse& resp)
{
    const auto& row = req.beanUtente->cvDbBeanutente;
    // A password that is missing or empty is refused before anything is written.
    if (!row.assignedpassword || row.cvDbpassword.isEmpty())
        rifiuto(QStringLiteral("Nuova password mancante"));
    {
        auto lock = m_db.lockWrites();
        TSqliteTransaction tx(db);
        // The client sends the new password as typed; what is stored derives from
        // its digest, which is what later logins present.
        const QString salt = PasswordHash::nuovoSalt();
        auto st = db.prepare("UPDATE credenziale SET salt = ?, hash = ?, iterazioni = ? WHERE id_utente = ?");
        st.bindText(1, salt);
        st.bindText(2, PasswordHash::calcola(md5Hex(row.cvDbpassword), salt, PasswordHash::kIterazioni));
        st.bindInt(3, PasswordHash::kIterazioni);
        // Only the calling user's own credential row is changed; the request carries no user id.
        st.bindInt(4, u.idUtente);
        st.step();
        tx.commit();
    }
    // Called after the commit and outside the lock's scope. The reply is then read back with the
    // new state.
    m_autenticazione.dimentica();
    riempiUtente(db, u, *resp.beanUtente);
}

// Sorted by ordine, with the id breaking ties, so entries that share an ordine keep a steady
// order.
void TDevActions::doListServiziSupplemento(TSqliteDb& db, const Utente&, TActionListServiziSupplementoRequest&,
                                           TActionListServiziSupplementoResponse& resp)
{
    *resp.listDbBeanservizio_supplemento =
        selectRows<TCvDbBeanservizio_supplemento>(db, TWhere{}, "s.ordine, s.id_servizio_supplemento");
}

void TDevActions::doListSpedizioni(TSqliteDb& db, const Utente& u, TActionListSpedizioniRequest& req,
                                   TActionListSpedizioniResponse& resp)
{
    *resp.listBeanSpedizione = caricaSpedizioni(db, whereSpedizioni(u, *req.cvDbBeanFiltrospedizione), false);
}

// Same filter and user restriction as the plain list; only the third argument of caricaSpedizioni
// differs.
void TDevActions::doListSpedizioniTracking(TSqliteDb& db, const Utente& u, TActionListSpedizioniTrackingRequest& req,
                                           TActionListSpedizioniTrackingResponse& resp)
{
    *resp.listBeanSpedizione = caricaSpedizioni(db, whereSpedizioni(u, *req.cvDbBeanFiltrospedizione), true);
}

void TDevActions::doDownloadSpedizioni(TSqliteDb& db, const Utente& u, TActionDownloadSpedizioniRequest& req,
                                       TActionDownloadSpedizioniResponse&)
{
    const auto& f = *req.cvDbBeanFiltrospedizione;
    // An unassigned connector is accepted; an assigned one must be the PrestaShop connector.
    if (f.assignedid_connettore && f.cvDbid_connettore != kIdConnettorePrestaShop)
        rifiuto(QStringLiteral("Connettore %1 non gestito").arg(f.cvDbid_connettore));
    std::vector<int> clienti = u.clienti;
    // With no customer named, every customer of the user is downloaded.
    if (f.assignedid_cliente) {
        if (!u.haCliente(f.cvDbid_cliente))
            rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(f.cvDbid_cliente));
        clienti = {f.cvDbid_cliente};
    }
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    const int negozi = scaricaOrdini(db, u, clienti);
    // Zero shops is an error only when one customer was named; over all customers it just means
    // nothing was downloaded.
    if (f.assignedid_cliente && negozi == 0)
        rifiuto(QStringLiteral("Il cliente non ha un connettore PrestaShop attivo"));
    tx.commit();
}

void TDevActions::doInsertSpedizione(TSqliteDb& db, const Utente& u, TActionInsertSpedizioneRequest& req,
                                     TActionInsertSpedizioneResponse& resp)
{
    // The new id is returned in the response only once the insert has been made inside the lock
    // and transaction.
    inScrittura(db, [&] { resp.idBeanSpedizione = inserisciSpedizione(db, u, *req.beanSpedizione); });
}

void TDevActions::doInsertSpedizioni(TSqliteDb& db, const Utente& u, TActionInsertSpedizioniRequest& req,
                                     TActionInsertSpedizioniResponse&)
{
    // All orders of the list go into one transaction, so a refusal on any of them leaves before
    // the commit.
    controllaLista(*req.listBeanSpedizione, "listBeanSpedizione");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& o : *req.listBeanSpedizione)
        inserisciSpedizione(db, u, *o);
    tx.commit();
}

void TDevActions::doUpdateSpedizione(TSqliteDb& db, const Utente& u, TActionUpdateSpedizioneRequest& req,
                                     TActionUpdateSpedizioneResponse& resp)
{
    // The id is kept because the reload happens after the lock and transaction are released.
    int id = 0;
    {
        auto lock = m_db.lockWrites();
        TSqliteTransaction tx(db);
        auto row = aggiornaSpedizione(db, u, *req.beanSpedizione, true);
        notificaShop(db, *row);
        id = row->cvDbid_spedizione;
        tx.commit();
    }
    TWhere w;
    w.add("s.id_spedizione = ?", {int64_t(id)});
    // The reply is the order as stored after the update and the shop notification. If the reload
    // finds nothing, resp.beanSpedizione is left as it was.
    auto list = caricaSpedizioni(db, w, false);
    if (!list.empty())
        spostaComposito(*resp.beanSpedizione, *list.front());
}

void TDevActions::doUpdateSpedizioni(TSqliteDb& db, const Utente& u, TActionUpdateSpedizioniRequest& req,
                                     TActionUpdateSpedizioniResponse&)
{
    controllaLista(*req.listBeanSpedizione, "listBeanSpedizione");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    // Each row is notified to the shop as soon as it is updated, within the same transaction as
    // the updates.
    for (auto& o : *req.listBeanSpedizione) {
        auto row = aggiornaSpedizione(db, u, *o, false);
        notificaShop(db, *row);
    }
    tx.commit();
}

void TDevActions::doAssegnaCodiciCollo(TSqliteDb& db, const Utente& u, TActionAssegnaCodiciColloRequest& req,
                                       TActionAssegnaCodiciColloResponse& resp)
{
    controllaLista(*req.listIdSpedizione, "listIdSpedizione");
    const std::vector<int> ids = idsDi(*req.listIdSpedizione);
    {
        auto lock = m_db.lockWrites();
        TSqliteTransaction tx(db);
        // Each id must belong to the user's orders; the codes of all of them are assigned in one
        // transaction.
        for (int id : ids) {
            auto row = spedizioneDellUtente(db, u, id);
            assegnaCodici(db, *row);
        }
        tx.commit();
    }
    // An empty list returns an empty result without building an IN filter with no values.
    if (ids.empty())
        return;
    TWhere w;
    w.addIn("s.id_spedizione", ids);
    *resp.listBeanSpedizione = caricaSpedizioni(db, w, false);
}

void TDevActions::doInviaSpedizioni(TSqliteDb& db, const Utente& u, TActionInviaSpedizioniRequest& req,
                                    TActionInviaSpedizioniResponse&)
{
    controllaLista(*req.listIdSpedizione, "listIdSpedizione");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (int id : idsDi(*req.listIdSpedizione)) {
        auto row = spedizioneDellUtente(db, u, id);
        // Orders already completed or cancelled are refused, and the whole list fails with them.
        if (row->cvDbid_spedizione_stato == int(TSpedizioneStato::Completato))
            rifiuto(QStringLiteral("Spedizione %1 già inviata").arg(id));
        if (row->cvDbid_spedizione_stato == int(TSpedizioneStato::Annullato))
            rifiuto(QStringLiteral("Spedizione %1 annullata").arg(id));
        assegnaCodici(db, *row);
        // One timestamp serves both the state change and every parcel's event, so they carry the
        // same time.
        const double ora = adesso();
        auto up = db.prepare("UPDATE spedizione SET id_spedizione_stato = ?, dmod = ?, umod = ? WHERE id_spedizione = ?");
        up.bindInt(1, int(statoDopoMossa(MossaOrdine::Invia)));
        up.bindDouble(2, ora);
        up.bindText(3, u.username);
        up.bindInt(4, id);
        up.step();
        // Each parcel gets an event with SC_DATI_RICEVUTI at the sender's city, with origin 1.
        for (int idCollo : idColliDi(db, id))
            registraEvento(db, idCollo, id, SC_DATI_RICEVUTI, ora, row->cvDbmitt_citta, QString(), u.username, 1);
    }
    tx.commit();
}

void TDevActions::doReadOrdini(TSqliteDb& db, const Utente& u, TActionReadOrdiniRequest& req,
                               TActionReadOrdiniResponse& resp)
{
    TWhere wc;
    wc.add("s.cod_cliente = ?", {req.codiceCliente});
    auto clienti = selectRows<TCvDbBeancliente>(db, wc);
    // A code that matches no customer and a customer of someone else get the same refusal. The
    // code is cut to 64 characters in the message.
    if (clienti.empty() || !u.haCliente(clienti.front()->cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente '%1' non autorizzato").arg(req.codiceCliente.left(64)));
    const auto& cliente = *clienti.front();
    const QString file = nomeFile(req.nomeFileOrdini);
    // Problems with the file are reported in descErroreLettura while the action itself succeeds.
    // Only an unauthorised customer makes the request fail.
    auto erroreLettura = [&](const QString& motivo) {
        resp.descErroreLettura = QStringLiteral("Impossibile leggere il file %1: %2").arg(file, motivo);
    };

    QStringList colonne;
    if (req.tracciatoOrdini == TTracciatoOrdini::Personalizzato) {
        const QString configurate =
            parametroCliente(db, cliente.cvDbid_cliente, "ordini", "tracciato_personalizzato_colonne");
        if (configurate.trimmed().isEmpty())
            return erroreLettura(
                QStringLiteral("il tracciato personalizzato non è configurato per il cliente %1").arg(cliente.cvDbcod_cliente));
        // The configured names are split on ';', trimmed and lowercased. For example, " Alfa;beta
        // " gives "alfa" and "beta", and each must be a standard column.
        for (const QString& c : configurate.split(QLatin1Char(';')))
            colonne.append(c.trimmed().toLower());
        for (const QString& c : colonne)
            if (!TOrdiniCsv::colonneStandard().contains(c))
                return erroreLettura(QStringLiteral("il tracciato personalizzato del cliente %1 nomina la colonna "
                                                    "sconosciuta '%2'")
                                         .arg(cliente.cvDbcod_cliente, c));
    } else if (req.tracciatoOrdini != TTracciatoOrdini::Standard) {
        // For the standard layout, colonne stays empty when passed to the reader.
        return erroreLettura(QStringLiteral("tracciato %1 non gestito").arg(int(req.tracciatoOrdini)));
    }

    const QByteArray bytes = base64DecodeLenient(req.bytesFileOrdiniInBase64.toLatin1());
    // A body that decodes to no bytes is reported as an empty file.
    if (bytes.isEmpty())
        return erroreLettura(QStringLiteral("il file è vuoto"));

    QHash<QString, int> servizi;
    // Service codes are keyed in upper case, mapped to their id, for the reader to resolve.
    for (auto& s : selectRows<TCvDbBeanservizio_supplemento>(db, TWhere{}))
        servizi.insert(s->cvDbcod_servizio_supplemento.toUpper(), s->cvDbid_servizio_supplemento);
    auto esito = TOrdiniCsv::leggi(bytes, colonne, servizi);
    if (!esito.errore.isEmpty())
        return erroreLettura(esito.errore);

    auto mittente = mittenteDefault(db, cliente.cvDbid_cliente);
    // The orders read are completed with this customer's defaults and only returned; nothing here
    // writes them to the database.
    for (auto& o : esito.ordini) {
        auto& s = o->cvDbBeanSpedizione;
        s.setCvDbid_cliente(cliente.cvDbid_cliente);
        s.setCvDbid_corriere(kCorriereSda);
        if (cliente.cvDbid_account_corriere > 0)
            s.setCvDbid_account_corriere(cliente.cvDbid_account_corriere);
        s.setCvDbid_spedizione_stato(int(TSpedizioneStato::Nuovo));
        s.setCvDbid_connettore(int(TIdConnettore::File_Manuale));
        // Values read from the file win; each default fills only a field that is missing, zero or
        // empty. The same rule applies to the number of parcels, the order date, the sender and
        // the destination country.
        if (!s.assignedn_colli)
            s.setCvDbn_colli(1);
        if (!s.assigneddata_ordine || s.cvDbdata_ordine == 0)
            s.setCvDbdata_ordine(adesso());
        if ((!s.assignedmitt_nome || s.cvDbmitt_nome.isEmpty()) && mittente)
            applicaMittente(s, *mittente);
        if (s.cvDbdest_nazione.isEmpty())
            s.setCvDbdest_nazione(QStringLiteral("IT"));
        copiaColonne(cliente, o->cvDbBeanCliente);
        resp.listBeanSpedizione->push_back(std::move(o));
    }
}

void TDevActions::doInsertTrackingAvanzamento(TSqliteDb& db, const Utente& u,
                                              TActionInsertTrackingAvanzamentoRequest& req,
                                              TActionInsertTrackingAvanzamentoResponse&)
{
    controllaLista(*req.listBeantracking_avanzamento, "listBeantracking_avanzamento");
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(db);
    for (auto& ev : *req.listBeantracking_avanzamento) {
        auto collo = selectById<TCvDbBeancollo>(db, ev->cvDbid_collo);
        // Another customer's parcel answers as a missing one: nothing about its order.
        auto spedizione = collo ? selectById<TCvDbBeanspedizione>(db, collo->cvDbid_spedizione) : nullptr;
        // An unassigned id, a missing parcel, a missing order and another customer's order all
        // give the same "not found".
        if (!ev->assignedid_collo || !collo || !spedizione || !u.haCliente(spedizione->cvDbid_cliente))
            rifiuto(QStringLiteral("Collo %1 non trovato").arg(ev->cvDbid_collo));
        if (!ev->assignedid_tracking_stato_corriere
            || !selectById<TCvDbBeantracking_stato_corriere>(db, ev->cvDbid_tracking_stato_corriere))
            rifiuto(QStringLiteral("Stato tracking %1 non valido").arg(ev->cvDbid_tracking_stato_corriere));
        // A missing or non-positive time means now, and an unassigned origin is recorded as 5.
        const double quando = ev->assigneddata_ora && ev->cvDbdata_ora > 0 ? ev->cvDbdata_ora : adesso();
        registraEvento(db, collo->cvDbid_collo, collo->cvDbid_spedizione, ev->cvDbid_tracking_stato_corriere, quando,
                       ev->cvDbhub, ev->cvDbfirma, u.username,
                       ev->assignedid_tracking_origine_dato ? ev->cvDbid_tracking_origine_dato : 5);
    }
    tx.commit();
}

namespace {

template <class B, class F> CvBeanList<B> listaAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, F& f)
{
    // A customer named in the filter must be the user's; the list is still limited to all of the
    // user's customers.
    if (f.assignedid_cliente && !u.haCliente(f.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(f.cvDbid_cliente));
    // Any non-blank extra condition is refused; only addFilter's own fields narrow the list.
    if (f.assignedCondizioneAggiuntiva && !f.condizioneAggiuntiva.trimmed().isEmpty())
        rifiuto(QStringLiteral("Condizione aggiuntiva non ammessa sulla rubrica"));
    TWhere w;
    w.addIn("s.id_cliente", u.clienti);
    addFilter(w, f);
    // Sorted by name regardless of case, with the id breaking ties between equal names.
    return selectRows<B>(db, w, std::string("s.nome COLLATE NOCASE, s.") + idColumn<B>());
}

template <class B> void inserisciAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, B& b)
{
    // The customer check for the new row comes before the insert.
    clienteDellaNuovaRiga(u, b, "della voce di rubrica");
    insertRow(db, b);
}

template <class B> void aggiornaAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, B& b)
{
    // The key names the entry whether or not it is marked as assigned: the
    // address form sends it as a plain value, as the order-detail form does.
    auto refs = columnsOf(b);
    // The first column of the bean is read as its int32 key. An id of zero or less is treated as
    // not found without querying.
    const int id = *static_cast<int32_t*>(refs[0].value);
    auto esistente = id > 0 ? selectById<B>(db, id) : nullptr;
    if (!esistente || !u.haCliente(esistente->cvDbid_cliente))
        rifiuto(QStringLiteral("Voce di rubrica %1 non trovata").arg(id));
    // Checking the new customer too keeps an entry from being moved to a customer the user does
    // not have.
    if (b.assignedid_cliente && !u.haCliente(b.cvDbid_cliente))
        rifiuto(QStringLiteral("Cliente %1 non autorizzato").arg(b.cvDbid_cliente));
    updateRow(db, b);
}

template <class B> void cancellaAnagrafica(TSqliteDb& db, const TDevActions::Utente& u, const std::vector<int32_t>& ids)
{
    controllaLista(ids, "lista degli identificativi");
    // Each id is checked before its delete. Because this runs inside inScrittura, a refusal midway
    // leaves before the commit and nothing after it is deleted.
    for (int id : idsDi(ids)) {
        auto esistente = selectById<B>(db, id);
        if (!esistente || !u.haCliente(esistente->cvDbid_cliente))
            rifiuto(QStringLiteral("Voce di rubrica %1 non trovata").arg(id));
        // The table and key column come from the bean type; only the id is bound as a value.
        auto del = db.prepare(std::string("DELETE FROM ") + B::tableName + " WHERE " + idColumn<B>() + " = ?");
        del.bindInt(1, id);
        del.step();
    }
}

} // namespace

void TDevActions::doListAnagraficaMittenti(TSqliteDb& db, const Utente& u, TActionListAnagraficaMittentiRequest& req,
                                           TActionListAnagraficaMittentiResponse& resp)
{
    *resp.listCvDbBeanAnagrafica_mittente =
        listaAnagrafica<TCvDbBeananagrafica_mittente>(db, u, *req.cvDbBeanFiltroanagrafica_mittente);
}

void TDevActions::doInsertAnagraficaMittente(TSqliteDb& db, const Utente& u, TActionInsertAnagraficaMittenteRequest& req,
                                             TActionInsertAnagraficaMittenteResponse&)
{
    inScrittura(db, [&] { inserisciAnagrafica(db, u, *req.cvDbBeanAnagrafica_mittente); });
}

void TDevActions::doUpdateAnagraficaMittente(TSqliteDb& db, const Utente& u, TActionUpdateAnagraficaMittenteRequest& req,
                                             TActionUpdateAnagraficaMittenteResponse&)
{
    inScrittura(db, [&] { aggiornaAnagrafica(db, u, *req.cvDbBeananagrafica_mittente); });
}

void TDevActions::doDeleteAnagraficaMittenti(TSqliteDb& db, const Utente& u, TActionDeleteAnagraficaMittentiRequest& req,
                                             TActionDeleteAnagraficaMittentiResponse&)
{
    inScrittura(db, [&] {
        cancellaAnagrafica<TCvDbBeananagrafica_mittente>(db, u, *req.listIdAnagraficaMittente);
    });
}

void TDevActions::doListAnagraficaDestinatari(TSqliteDb& db, const Utente& u,
                                              TActionListAnagraficaDestinatariRequest& req,
                                              TActionListAnagraficaDestinatariResponse& resp)
{
    *resp.listCvDbBeanAnagrafica_destinatario =
        listaAnagrafica<TCvDbBeananagrafica_destinatario>(db, u, *req.cvDbBeanFiltroanagrafica_destinatario);
}

void TDevActions::doInsertAnagraficaDestinatario(TSqliteDb& db, const Utente& u,
                                                 TActionInsertAnagraficaDestinatarioRequest& req,
                                                 TActionInsertAnagraficaDestinatarioResponse&)
{
    inScrittura(db, [&] { inserisciAnagrafica(db, u, *req.cvDbBeanAnagrafica_destinatario); });
}

void TDevActions::doUpdateAnagraficaDestinatario(TSqliteDb& db, const Utente& u,
                                                 TActionUpdateAnagraficaDestinatarioRequest& req,
                                                 TActionUpdateAnagraficaDestinatarioResponse&)
{
    inScrittura(db, [&] { aggiornaAnagrafica(db, u, *req.cvDbBeananagrafica_destinatario); });
}

void TDevActions::doDeleteAnagraficaDestinatari(TSqliteDb& db, const Utente& u,
                                                TActionDeleteAnagraficaDestinatariRequest& req,
                                                TActionDeleteAnagraficaDestinatariResponse&)
{
    inScrittura(db, [&] {
        cancellaAnagrafica<TCvDbBeananagrafica_destinatario>(db, u, *req.listIdAnagraficaDestinatario);
    });
}

// Runs outside any request: it takes its own handle, then the lock, then a transaction. It returns
// avanza's count once that count is committed.
int TDevActions::trackingStep()
{
    auto db = m_db.acquire();
    auto lock = m_db.lockWrites();
    TSqliteTransaction tx(*db);
    const int spostate = avanza(*db);
    tx.commit();
    return spostate;
}

// Runs under the write lock but with no transaction, and returns impostaGuasto's result.
bool TDevActions::setConnettoreGuasto(const QString& codCliente, bool guasto)
{
    auto db = m_db.acquire();
    auto lock = m_db.lockWrites();
    return impostaGuasto(*db, codCliente, guasto);
}
