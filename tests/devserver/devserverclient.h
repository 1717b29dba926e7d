/*
 * Helpers for tests that call the dev server over HTTP. postRaw sends one POST on a new httplib
 * client. chiama fills in demo credentials when the request has no username, posts the serialized
 * request to the action's own path, and reads the reply back while recording gtest failures.
 * listaOrdini builds a shipment filter and runs one of the two list actions through chiama.
 * adminPost and impostaLivelloAccesso work outside the actions: the first posts an empty body, the
 * second edits the database file directly.
 */
#pragma once

// Calls the dev server the way the client does: one POST per action, a fresh
// connection each time, the request in the given encoding.

#include "devserver/sqlitedb.h"
#include "protocol/actions.h"
#include "support/devserversuite.h"

#include <httplib.h>

#include <gtest/gtest.h>

inline TBeanAutenticazione credenzialiDemo(const QString& password = QStringLiteral("demo2026"))
{
    TBeanAutenticazione a;
    a.username = QStringLiteral("demo");
    // The password travels as the MD5 hex of the plain text, by default "demo2026".
    a.password = md5Hex(password);
    return a;
}

inline httplib::Result postRaw(const std::string& baseUrl, const std::string& path, const std::string& body)
{
    httplib::Client c(baseUrl);
    // A reply may take up to 60 s before Post gives up and returns an empty result.
    c.set_read_timeout(60, 0);
    return c.Post(path, body, "application/json");
}

template <class Resp, class Req>
Resp chiama(const std::string& baseUrl, Req& req, TCodifica codifica = TCodifica::Binary_Zlib_Base64)
{
    // Only an empty username is replaced, so a test that sets its own (wrong) credentials keeps
    // them.
    if (req.beanAutenticazione.username.isEmpty())
        req.beanAutenticazione = credenzialiDemo();
    auto res = postRaw(baseUrl, std::string("/") + Req::kActionName, req.serializza(codifica).toStdString());
    Resp resp;
    if (!res) {
        ADD_FAILURE() << "nessuna risposta per " << Req::kActionName;
        // With no reply at all, -1 makes every caller's check for code 0 fail as well.
        resp.beanMeta.codErrore = -1;
        return resp;
    }
    EXPECT_EQ(res->status, 200);
    // Every reply body must start with "3_", whatever encoding the request was sent in.
    EXPECT_EQ(res->body.substr(0, 2), "3_");
    const TMxEsito esito = resp.deserializza(QString::fromStdString(res->body));
    EXPECT_TRUE(esito.isOk) << esito.ResError.toStdString();
    return resp;
}

inline void adminPost(const std::string& baseUrl, const std::string& pathAndQuery)
{
    auto res = postRaw(baseUrl, pathAndQuery, "");
    // ASSERT in a void helper returns only from this helper, not from the calling test.
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
}

inline CvBeanList<TBeanSpedizione> listaOrdini(const std::string& baseUrl, const QString& condizione, int idCliente = 0,
                                               bool tracking = false)
{
    TCvDbBeanFiltrospedizione f;
    if (idCliente > 0)
        f.setCvDbid_cliente(idCliente);
    if (!condizione.isEmpty())
        f.setCondizioneAggiuntiva(condizione);
    if (tracking) {
        TActionListSpedizioniTrackingRequest req;
        req.cvDbBeanFiltrospedizione.lend(f);
        auto resp = chiama<TActionListSpedizioniTrackingResponse>(baseUrl, req);
        req.cvDbBeanFiltrospedizione.reclaim();
        EXPECT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
        return std::move(*resp.listBeanSpedizione);
    }
    TActionListSpedizioniRequest req;
    req.cvDbBeanFiltrospedizione.lend(f);
    auto resp = chiama<TActionListSpedizioniResponse>(baseUrl, req);
    req.cvDbBeanFiltrospedizione.reclaim();
    EXPECT_EQ(resp.beanMeta.codErrore, 0) << resp.beanMeta.infoErrore.toStdString();
    return std::move(*resp.listBeanSpedizione);
}

// Sets a user's access level straight in the server's database (the server
// reads it at every call).
inline void impostaLivelloAccesso(const std::string& dbPath, const char* username, int livello)
{
    TSqliteDb db(QString::fromStdString(dbPath));
    auto st = db.prepare("UPDATE utente SET id_livello_accesso = ? WHERE username = ?");
    st.bindInt(1, livello);
    st.bindText(2, QLatin1String(username));
    // A single step with no count of changed rows: an unknown username changes nothing and raises
    // no error.
    st.step();
}
