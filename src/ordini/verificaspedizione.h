#pragma once

#include "foundation/mxesito.h"
#include "model/beanspedizione.h"

#include <QString>

#include <functional>
#include <vector>

class TSessionLib;

// Asks the operator a Yes/No question (Yes is the default); true for Yes.
using CvChiediConferma = std::function<bool(const QString& domanda)>;

// Checks an order before it is saved or printed. Phase 1 collects every
// missing or wrong field (only assigned columns when soloCampiAssegnati);
// phase 2 stops at the first invalid or inconsistent province or country;
// then the pickup and delivery postcodes are checked against the localities,
// and a mismatch is put to the operator, who may go on or stop.
TMxEsito verificaDatiSpedizione(const TBeanSpedizione& order, bool verificaPeso, bool soloCampiAssegnati,
                                const TSessionLib& session, const CvChiediConferma& chiediConferma);

bool provinciaValida(const TSessionLib& session, const QString& codice);
bool nazioneValida(const TSessionLib& session, const QString& codice);
bool provinciaNazioneCoerenti(const QString& provincia, const QString& nazione);
bool capProvinciaCoerenti(const TSessionLib& session, const QString& cap, const QString& provincia);
QString provinciaDaCap(const TSessionLib& session, const QString& cap);

// Day counts since 1899-12-30; a Saturday or Sunday becomes the next Monday.
double primoGiornoLavorativo(double data);
QString parametroConsegnaProgrammata(const TSessionLib& session);
QString testoConsegnaProgrammata(const QString& parametro);
bool serviziCompatibili(int corriere, const std::vector<int>& servizi);
