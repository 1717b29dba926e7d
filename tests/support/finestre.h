#pragma once

// Shared pieces of the window tests and the screenshot tool (which link the
// windows themselves): an interaction that records every message, question and
// opened document and answers the questions from a list, and the login of the
// demo user with the window's notifier.

#include "support/ambiente.h"
#include "support/devserver.h"
#include "support/sessione.h"
#include "ui/interazione.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>

// The demo user logged in with `codiceCliente` as the current customer, the
// messages going to the window's notifier; false when the login failed.
inline bool accediDemoDaFinestra(const QString& codiceCliente)
{
    return accediDemo(notifierGui(), codiceCliente).isOk;
}

class InterazioneRegistrata final : public Interazione {
public:
    InterazioneRegistrata() { setInterazione(this); }
    ~InterazioneRegistrata() override { setInterazione(nullptr); }

    void showMessage(const QString& text) override { messaggi << text; }
    bool chiediConferma(const QString& domanda) override
    {
        domande << domanda;
        if (risposte.empty())
            return true;
        const bool r = risposte.front();
        risposte.pop_front();
        return r;
    }
    SceltaModifiche chiediModifiche(const QString& domanda) override
    {
        domandeModifiche << domanda;
        if (scelte.empty())
            return SceltaModifiche::Annulla;
        const SceltaModifiche r = scelte.front();
        scelte.pop_front();
        return r;
    }
    void apriDocumento(const QString& percorsoOUrl) override { aperti << percorsoOUrl; }
    QString scegliCartella(QWidget*, const QString& titolo, const QString&) override
    {
        titoliCartella << titolo;
        return cartellaScelta;
    }

    QStringList messaggi;
    QStringList domande;
    QStringList aperti;
    QStringList titoliCartella;
    std::deque<bool> risposte;
    QStringList domandeModifiche;
    std::deque<SceltaModifiche> scelte;
    QString cartellaScelta;
};
