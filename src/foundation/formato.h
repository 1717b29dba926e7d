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
// Reads one decimal number as an operator types or pastes it: "," and "."
// are both the decimal separator, blanks around it are ignored; a text with
// two separators ("1.250,5", "2,5,1"), an exponent or letters is no number.
bool leggiNumero(const QString& text, double& value);

// A decimal field of a form, a grid or the command line: its caption for
// the messages, its range and how many decimals it takes.
struct CampoDecimale {
    QString nome;
    double minimo = 0;
    double massimo = 0;
    int decimali = 0;
};
// The text read with leggiNumero and checked against the field; on failure
// `errore` is an Italian message that names the field.
bool leggiDecimale(const QString& text, const CampoDecimale& campo, double& value, QString& errore);
// The range and decimal checks alone, for a value that is already a number.
bool controllaDecimale(double value, const CampoDecimale& campo, QString& errore);

QDateTime daGiorni(double dayCount);
double aGiorni(const QDateTime& when);
// "dd/MM/yyyy".
QString data(double dayCount);

} // namespace CvlFormato
