#include "foundation/formato.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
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
    // Orders saved through single-precision boxes hold the float nearest to
    // what was typed (0.04 as 0.0399999991059303): a value that is exactly a
    // float shows as the shortest text of that float, which is what was typed.
    const float ridotto = float(value);
    if (std::isfinite(value) && double(ridotto) == value && std::fabs(value) < 1e9) {
        char buffer[64];
        const auto fine = std::to_chars(buffer, buffer + sizeof buffer, ridotto, std::chars_format::fixed);
        if (fine.ec == std::errc()) {
            QString text = QString::fromLatin1(buffer, int(fine.ptr - buffer));
            text.replace(QLatin1Char('.'), QLatin1Char(','));
            return text;
        }
    }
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
    // Digits, at most one separator, an optional leading sign: nothing is
    // guessed, "1.250,5" is refused rather than read as 1250,5 or 1,2505.
    static const QRegularExpression forma(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    QString normal = text.trimmed();
    if (!forma.match(normal).hasMatch())
        return false;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

namespace {

int decimaliScritti(double value)
{
    // The shortest form that reads back as the same value tells how many
    // decimals the number was written with.
    const QString breve = QString::number(value, 'g', 15);
    if (breve.contains(QLatin1Char('e')))
        return 15;
    const qsizetype punto = breve.indexOf(QLatin1Char('.'));
    return punto < 0 ? 0 : int(breve.size() - punto - 1);
}

} // namespace

bool controllaDecimale(double value, const CampoDecimale& campo, QString& errore)
{
    if (!std::isfinite(value) || value < campo.minimo || value > campo.massimo) {
        errore = QStringLiteral("%1: il valore deve essere compreso tra %2 e %3")
                     .arg(campo.nome, numero(campo.minimo), numero(campo.massimo));
        return false;
    }
    if (decimaliScritti(value) > campo.decimali) {
        errore = campo.decimali == 0 ? QStringLiteral("%1: sono ammessi solo numeri interi").arg(campo.nome)
                                     : QStringLiteral("%1: al massimo %2 decimali").arg(campo.nome).arg(campo.decimali);
        return false;
    }
    return true;
}

bool leggiDecimale(const QString& text, const CampoDecimale& campo, double& value, QString& errore)
{
    double letto = 0;
    if (text.trimmed().isEmpty()) {
        errore = QStringLiteral("%1: inserire un numero").arg(campo.nome);
        return false;
    }
    if (!leggiNumero(text, letto)) {
        errore = QStringLiteral("%1: \"%2\" non è un numero valido. Scrivere le cifre con la virgola o il punto "
                                "per i decimali, senza separatore delle migliaia (es. 1250,5).")
                     .arg(campo.nome, text.trimmed());
        return false;
    }
    if (!controllaDecimale(letto, campo, errore))
        return false;
    value = letto;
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
