/*
 * Declares the two beans exchanged around login: the user together with the customers, roles and
 * functions it may use, and the description of the client computer. Each bean serialises through
 * its visit, whose call order is both the binary wire order and the JSON member order. Reordering
 * or inserting calls therefore changes the format that both sides read.
 */
#pragma once

#include "model/dbbeans.h"

// The logged-in user, the customers the user may work for (each with its FTP
// drops), roles and functions.
class TBeanUtente {
public:
    static constexpr const char* className = "TBeanUtente";

    TCvDbBeanutente cvDbBeanutente;
    CvBeanList<TCvDbBeancliente> listClienti;
    CvBeanList<TCvDbBeanruolo> listRuoli;
    CvBeanList<TCvDbBeanfunzionalita> listFunzionalita;

    // Each test scans its list linearly and compares only the id field of each entry.
    bool HasCliente(int idCliente) const;
    bool HasRuolo(int ruolo) const;
    bool HasFunzionalita(int funzionalita) const;

    void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }
    void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }

    template <class V> void visit(V& v)
    {
        // The Writer always emits the user record as an object, while the Reader skips it when it
        // is missing or null.
        v.presentBean("cvDbBeanutente", cvDbBeanutente);
        v.list("listClienti", listClienti);
        v.list("listRuoli", listRuoli);
        v.list("listFunzionalita", listFunzionalita);
    }
};

// The computer the client runs on, sent with the login.
class TBeanClientComputerInfo {
public:
    static constexpr const char* className = "TBeanClientComputerInfo";

    QString nomeComputer;
    QString sistemaOperativo;
    QString numeroSeriale;
    QString risoluzioneSchermo;
    QString nomeProgramma;
    QString versioneProgramma;
    // This is the only integer member and it starts at 0, so a missing value in JSON stays 0.
    int32_t numeroBitProgramma = 0;

    void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }
    void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }

    template <class V> void visit(V& v)
    {
        v.field("nomeComputer", nomeComputer);
        v.field("sistemaOperativo", sistemaOperativo);
        v.field("numeroSeriale", numeroSeriale);
        v.field("risoluzioneSchermo", risoluzioneSchermo);
        v.field("nomeProgramma", nomeProgramma);
        v.field("versioneProgramma", versioneProgramma);
        v.field("numeroBitProgramma", numeroBitProgramma);
    }
};
