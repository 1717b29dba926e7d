#pragma once

#include "model/adattatesto.h"

#include <QString>

// Text fitting with the widths the PDF library measures in its initial font
// and units (Helvetica 12 pt, points): a limit of 330 means 330 points of
// 12 pt Helvetica.
bool misuraTestoPdf(QStringView testo, double& larghezza, QString& errore);
double larghezzaTesto(const QString& testo);
int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima);
int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima);
QString adattaTestoALarghezza(const QString& testo, double larghezzaMassima);
