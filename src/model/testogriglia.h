#pragma once

#include <QString>

// The texts the grids of orders share (the order tabs, the tracking pages):
// the search box's match and the date columns.
namespace TestoGriglia {

// Whether the text holds the pattern, letter case aside.
bool IsMatch(const QString& textString, const QString& pattern);
// A day count as the grids show it: the system's short date with the year
// always in four digits, and the time when there is one.
QString formattaDataOra(double dayCount);

} // namespace TestoGriglia
