/*
 * Supplies the two texts every order grid shares: a case-insensitive substring test for the search
 * box, and a day count shown as the locale's short date with a four-digit year.
 */
#include "model/testogriglia.h"

#include "foundation/formato.h"

#include <QDateTime>
#include <QLocale>

namespace TestoGriglia {

bool IsMatch(const QString& textString, const QString& pattern)
{
    return textString.toLower().contains(pattern.toLower());
}

QString formattaDataOra(double dayCount)
{
    const QDateTime dt = CvlFormato::daGiorni(dayCount);
    // The system's short date, with the year always in four digits.
    QString formato = QLocale().dateFormat(QLocale::ShortFormat);
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    QString text = QLocale().toString(dt.date(), formato);
    // Exactly midnight counts as no time, so a plain date is shown alone.
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

} // namespace TestoGriglia
