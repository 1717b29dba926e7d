#pragma once

#include "devserver/devdatabase.h"
#include "protocol/actions.h"

#include <QString>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The 24 remote actions over the dev server's database. Each request is decoded
// in whichever encoding it came, checked against the stored credentials, and
// answered in encoding 3 with a status block: 0 on success, 1 for a request the
// server will not carry out, 3 for a database failure, 4 for bad credentials,
// 7 when a shop connector failed.
class TDevActions {
public:
    explicit TDevActions(TDevDatabase& db);

    static bool isAction(const std::string& wireName);
    // The answer payload of one POST; the wire name must be one of isAction.
    std::string esegui(const std::string& wireName, const std::string& body);
    // The answer of an action whose body could not be received at all.
    static std::string rifiuta(const std::string& wireName, const QString& info);

    // Simulated courier: moves every registered, undelivered shipment one step
    // (registered -> in transit -> delivered, some via storage). Returns how many moved.
    int trackingStep();
    // Makes the shop connector of a customer fail (or work again); false when
    // the customer code is unknown.
    bool setConnettoreGuasto(const QString& codCliente, bool guasto);

    // The largest request body accepted, in bytes.
    static constexpr size_t kMaxBody = 32u << 20;

    struct Utente {
        int idUtente = 0;
        QString username;
        int livello = 0;
        std::vector<int> clienti;
        bool haCliente(int id) const;
    };

private:
    template <class Req, class Resp, class Fn> std::string run(const std::string& body, Fn fn);
    bool autentica(TSqliteDb& db, const TBeanAutenticazione& auth, Utente& utente);
    // Runs one write in its own transaction, one writer at a time.
    template <class Fn> void inScrittura(TSqliteDb& db, Fn fn);

#define CV_DEV_HANDLER(Name, wire)                                                                            \
    void do##Name(TSqliteDb& db, const Utente& u, TAction##Name##Request& req, TAction##Name##Response& resp);
    CV_ACTIONS(CV_DEV_HANDLER)
#undef CV_DEV_HANDLER

    TDevDatabase& m_db;
    std::mutex m_cacheMutex;
    // Verified credentials, keyed by a keyed hash of user name and digest, so
    // that a burst of calls does not recompute the slow password hash.
    std::unordered_map<std::string, int> m_authCache;
    QByteArray m_cacheKey;
};
