#pragma once

#include "devserver/devdatabase.h"
#include "devserver/rallentamentologin.h"
#include "protocol/beanautenticazione.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The user whose credentials a request carried.
struct UtenteAutenticato {
    int idUtente = 0;
    QString username;
    int livello = 0;
    std::vector<int> clienti;
    bool haCliente(int id) const;
};

// The credentials of every request checked against the stored ones (a slow
// salted hash of the password's digest), with the slow-down of a user name or
// a peer that keeps failing.
class AutenticazioneDev {
public:
    explicit AutenticazioneDev(TDevDatabase& db);

    // `peer` (the caller's address) counts failed logins for the slow-down.
    bool autenticaDa(const std::string& peer, const TBeanAutenticazione& auth, UtenteAutenticato& utente);
    // Forgets every verified credential: a password has changed.
    void dimentica();

private:
    bool autentica(TSqliteDb& db, const TBeanAutenticazione& auth, UtenteAutenticato& utente);

    TDevDatabase& m_db;
    std::mutex m_cacheMutex;
    // Verified credentials, keyed by a keyed hash of user name and digest, so
    // that a burst of calls does not recompute the slow password hash.
    std::unordered_map<std::string, int> m_authCache;
    QByteArray m_cacheKey;
    // Stored form that an unknown user name is checked against, so that it
    // costs the same time as a wrong password.
    QString m_saltFittizio;
    QString m_hashFittizio;
    TRallentamentoLogin m_rallentamento;
};
