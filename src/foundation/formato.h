#pragma once

#include <QDateTime>
#include <QString>

// One place for how numbers, amounts and dates are written for the operator:
// decimal comma, no thousands separator, day counts since 1899-12-30.
namespace CvlFormato {

// Shortest general form with up to 15 significant digits: 2.5 -> "2,5".
QString numero(double value);
// A weight as a courier reads it: rounded to at most two decimals, no
// trailing zeros, decimal comma: 1/3 -> "0,33", 7/6 -> "1,17", 2 -> "2".
QString peso(double value);
// Fixed notation with exactly `decimals` decimals: (1234.5, 2) -> "1234,50".
QString decimali(double value, int decimals);
// The amount in the Italian currency format with two decimals: "1.234,50 €".
QString valuta(double value);
// Reads a number typed with a decimal comma (a full stop is accepted too).
bool leggiNumero(const QString& text, double& value);

QDateTime daGiorni(double dayCount);
double aGiorni(const QDateTime& when);
// "dd/MM/yyyy".
QString data(double dayCount);

} // namespace CvlFormato
