#pragma once

#include <QString>

#include <functional>

// Text fitting for printed labels. Widths are those the PDF library measures
// in its initial font and units (Helvetica 12 pt, points), so a limit of 330
// means 330 points of 12 pt Helvetica.
double larghezzaTesto(const QString& testo);
int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima);
int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima);
QString adattaTestoALarghezza(const QString& testo, double larghezzaMassima);

// The same rules over any measure of a text's width (the tests use a measure
// in which every character is equally wide). The measure returns nothing on
// an error, with its message in the second argument.
using MisuraTesto = std::function<bool(QStringView testo, double& larghezza, QString& errore)>;
int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima, const MisuraTesto& misura);
int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima, const MisuraTesto& misura);
