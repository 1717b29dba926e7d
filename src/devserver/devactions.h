#pragma once

#include "devserver/autenticazionedev.h"
#include "devserver/devdatabase.h"
#include "devserver/liberazionedifferita.h"
#include "devserver/rallentamentologin.h"
#include "protocol/actions.h"

#include <QString>

#include <string>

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
    // `peer` (the caller's address) counts failed logins for the slow-down.
    std::string esegui(const std::string& wireName, const std::string& body, const std::string& peer = {});
    // The answer of an action whose body could not be received at all.
    static std::string rifiuta(const std::string& wireName, const QString& info);

    // Simulated courier: moves every registered, undelivered shipment one step
    // (registered -> in transit -> delivered, some via storage). Returns how many moved.
    int trackingStep();
    // Makes the shop connector of a customer fail (or work again); false when
    // the customer code is unknown.
    bool setConnettoreGuasto(const QString& codCliente, bool guasto);

    // The largest request body accepted, in bytes, and what it may expand to:
    // four times the body, well above the largest list of orders the client
    // sends in one call. A compression bomb is refused by its ratio long
    // before that (kRatioCheckFrom).
    static constexpr size_t kMaxBody = 16u << 20;
    static constexpr qsizetype kMaxDecodificata = qsizetype(kMaxBody) * 4;
    // What the client itself allows: parcels of one order, elements of a list.
    static constexpr int kMaxColli = 1000;
    static constexpr size_t kMaxElementi = 10000;
    // Objects in one JSON request: each may become a tree of beans (a parcel
    // holds its order, about 2 KB in all). The client sends lists of orders
    // in the binary encoding; in JSON they stay within about 40 MB.
    static constexpr size_t kMaxOggettiJson = 20000;
    // Failed logins of one user name or from one peer before each further
    // attempt waits, and the longest wait.
    static constexpr int kTentativiLiberi = TRallentamentoLogin::kTentativiLiberi;
    static constexpr int kMaxAttesaMs = TRallentamentoLogin::kMaxAttesaMs;

    using Utente = UtenteAutenticato;

private:
    template <class Req, class Resp, class Fn>
    std::string run(const std::string& body, const std::string& peer, Fn fn);
    // Runs one write in its own transaction, one writer at a time.
    template <class Fn> void inScrittura(TSqliteDb& db, Fn fn);

#define CV_DEV_HANDLER(Name, wire)                                                                            \
    void do##Name(TSqliteDb& db, const Utente& u, TAction##Name##Request& req, TAction##Name##Response& resp);
    CV_ACTIONS(CV_DEV_HANDLER)
#undef CV_DEV_HANDLER

    TDevDatabase& m_db;
    AutenticazioneDev m_autenticazione;
    // Requests and answers are freed here once the answer text is written.
    TLiberazioneDifferita m_liberazione;
};
