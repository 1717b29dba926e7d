#include "foundation/formato.h"

#include <QLocale>

#include <cmath>

namespace CvlFormato {

namespace {

const QDateTime& epoch()
{
    // UTC on both sides keeps the wall clock: day counts know no DST.
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return e;
}

} // namespace

QString numero(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString peso(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = decimali(value, 2);
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text;
}

QString decimali(double value, int decimals)
{
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // no "-0,00"
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString valuta(double value)
{
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    const double arrotondato = std::round(value * 10000.0) / 10000.0;
    return italiano.toCurrencyString(arrotondato, QStringLiteral("€"), 2);
}

bool leggiNumero(const QString& text, double& value)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QDateTime daGiorni(double dayCount)
{
    const QDateTime utc = epoch().addMSecs(std::llround(dayCount * 86400000.0));
    return QDateTime(utc.date(), utc.time());
}

double aGiorni(const QDateTime& when)
{
    const QDateTime wall(when.date(), when.time(), Qt::UTC);
    return double(epoch().msecsTo(wall)) / 86400000.0;
}

QString data(double dayCount)
{
    return daGiorni(dayCount).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace CvlFormato
