/*
 * Checks a request's user name and password against the stored salted hash and fills in the user's
 * id, name, level and customers. autenticaDa first waits out any slow-down owed by the name or
 * peer, then borrows a database connection for autentica, then records the outcome. Verified pairs
 * are cached under a keyed digest, so later calls skip the slow hash. The cache is shared under a
 * mutex and emptied by dimentica.
 */
#include "devserver/autenticazionedev.h"

#include "devserver/passwordhash.h"

#include <algorithm>
#include <thread>

bool UtenteAutenticato::haCliente(int id) const
{
    return std::find(clienti.begin(), clienti.end(), id) != clienti.end();
}

AutenticazioneDev::AutenticazioneDev(TDevDatabase& db) : m_db(db)
{
    // A random key per instance goes into every cache key, and the dummy salt and hash are derived
    // from random values.
    m_cacheKey = PasswordHash::nuovoSalt().toLatin1();
    m_saltFittizio = PasswordHash::nuovoSalt();
    m_hashFittizio = PasswordHash::calcola(PasswordHash::nuovoSalt(), m_saltFittizio, PasswordHash::kIterazioni);
}

void AutenticazioneDev::dimentica()
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_authCache.clear();
}

bool AutenticazioneDev::autenticaDa(const std::string& peer, const TBeanAutenticazione& auth, UtenteAutenticato& utente)
{
    // Names past the longest accepted one never match: their count is kept
    // under the accepted length, so that endless variants cannot grow it.
    const std::string nome = auth.username.left(257).toStdString();
    const auto attesa = m_rallentamento.attesa(nome, peer);
    if (attesa.count() > 0)
        std::this_thread::sleep_for(attesa);
    bool ok = false;
    {
        // The connection is held only for the check and is released before the outcome is
        // registered.
        auto db = m_db.acquire();
        ok = autentica(*db, auth, utente);
    }
    m_rallentamento.registra(nome, peer, ok);
    return ok;
}

bool AutenticazioneDev::autentica(TSqliteDb& db, const TBeanAutenticazione& auth, UtenteAutenticato& utente)
{
    // An empty name or password, or one longer than 256 characters, fails without any lookup or
    // hash.
    if (auth.username.isEmpty() || auth.password.isEmpty() || auth.username.size() > 256 || auth.password.size() > 256)
        return false;
    // The newline keeps the pairs "ab"/"c" and "a"/"bc" from producing the same key.
    const QString chiave = PasswordHash::sha256Hex(m_cacheKey + auth.username.toUtf8() + '\n' + auth.password.toUtf8());
    int idUtente = 0;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        auto it = m_authCache.find(chiave.toStdString());
        if (it != m_authCache.end())
            idUtente = it->second;
    }
    if (idUtente == 0) {
        auto st = db.prepare("SELECT u.id_utente, c.salt, c.hash, c.iterazioni FROM utente u "
                             "JOIN credenziale c ON c.id_utente = u.id_utente WHERE u.username = ?");
        st.bindText(1, auth.username);
        const bool trovato = st.step();
        // An unknown user costs the same hash as a known one with a wrong password.
        const QString calcolato = PasswordHash::calcola(auth.password, trovato ? st.columnText(1) : m_saltFittizio,
                                                        trovato ? int(st.columnInt(3)) : PasswordHash::kIterazioni);
        // An unknown name fails even if the dummy hash happened to match.
        if (!PasswordHash::uguali(calcolato, trovato ? st.columnText(2) : m_hashFittizio) || !trovato)
            return false;
        idUtente = int(st.columnInt(0));
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // Past 10000 entries the whole cache is dropped, which keeps its size bounded.
        if (m_authCache.size() > 10000)
            m_authCache.clear();
        m_authCache[chiave.toStdString()] = idUtente;
    }
    // Name and level are read fresh even on a cache hit, so a user deleted since caching fails
    // here.
    auto st = db.prepare("SELECT username, id_livello_accesso FROM utente WHERE id_utente = ?");
    st.bindInt(1, idUtente);
    if (!st.step())
        return false;
    utente.idUtente = idUtente;
    utente.username = st.columnText(0);
    utente.livello = int(st.columnInt(1));
    auto cl = db.prepare("SELECT id_cliente FROM utente_cliente WHERE id_utente = ? ORDER BY id_cliente");
    cl.bindInt(1, idUtente);
    while (cl.step())
        utente.clienti.push_back(int(cl.columnInt(0)));
    return true;
}
