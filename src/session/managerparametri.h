#pragma once

#include "foundation/mxesito.h"
#include "model/dbbeans.h"
#include "protocol/beanutente.h"

#include <memory>

// Moves settings between the settings file, the process-wide session and the
// server. Holds nothing itself.
class TManagerParametri {
public:
    // "[documenti]/Corvane/config/corvane.ini", resolved.
    static QString percorsoIniFile();

    TMxEsito LoadParametriDaIniFile();
    TMxEsito UpdateParametriSuIniFile();
    TMxEsito SetIniFileParametro(const QString& sezione, const QString& nomeParametro, const QString& valore);
    // Failures are only logged; the result says what happened for callers
    // that report it themselves.
    TMxEsito LoadParametriDalServer();
    void ConfiguraParametriPredefiniti();
    TMxEsito UpdateListCvDbBeanParametro(CvBeanList<TCvDbBeanparametro>& listDbBeanParametro);
    TMxEsito UpdateParametriSuServer();
    TMxEsito CambiaPassword(const TBeanUtente& beanUtente, const QString& nuovaPassword);
};

// The process-wide settings manager; null until a login is first prepared.
TManagerParametri* ManagerParametri();
void SetManagerParametri(std::unique_ptr<TManagerParametri> manager);
