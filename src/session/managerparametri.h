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

// The first free slot (from 0) of the A4 label sheet in the printer, as the
// last print left it: [Stampa] prossimo_slot_libero of the settings file; 0
// when the file or the key is missing or not a number.
int leggiProssimoSlotLibero();
// Writes that key alone, leaving every other line of the file as it was.
TMxEsito salvaProssimoSlotLibero(int slot);
