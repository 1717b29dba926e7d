#pragma once

#include <QString>

#include <functional>

// Text fitting for printed labels, over a measure of a text's width. The
// printed documents measure with the PDF library (documents/adattatestopdf.h);
// the tests use a measure in which every character is equally wide. The
// measure returns false on an error, with its message in the last argument.
using MisuraTesto = std::function<bool(QStringView testo, double& larghezza, QString& errore)>;

// The length of the first prefix wider than the limit (one more than the
// characters that fit), or the whole length when the text fits.
int calcolaLunghezzaPrimaRiga(const QString& testo, double larghezzaMassima, const MisuraTesto& misura);
// The same, ended at the last blank before the overflowing character.
int calcolaLunghezzaPrimaRigaAParola(const QString& testo, double larghezzaMassima, const MisuraTesto& misura);
QString adattaTestoALarghezza(const QString& testo, double larghezzaMassima, const MisuraTesto& misura);
