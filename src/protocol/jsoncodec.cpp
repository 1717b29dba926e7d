/*
 * Holds the non-template half of the bean JSON codec: string escaping and number formatting for
 * the Writer, parsing text into an object, turning ISO date texts into day counts, and the
 * Reader's checks for scalars and integer lists. Each Reader method looks up its member by name.
 * It leaves the target untouched when the member is absent, and raises CvlDecodeError when the
 * JSON type or range does not fit.
 */
#include "protocol/jsoncodec.h"

#include <QDateTime>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace cvjson {

void appendEscaped(std::string& out, const QString& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '"';
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'/': out += "\\/"; break;
        case u'\b': out += "\\b"; break;
        case u'\t': out += "\\t"; break;
        case u'\n': out += "\\n"; break;
        case u'\f': out += "\\f"; break;
        case u'\r': out += "\\r"; break;
        default:
            if (c < 32 || c > 127) {
                const char esc[6] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
                out.append(esc, 6);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v)
{
    // JSON has no NaN or infinity, so those are written as null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // std::to_chars without a format gives the shortest text that reads back to the same double,
    // so 0.1 becomes "0.1".
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

QJsonObject parseObject(const QString& text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // A valid array or scalar at the top level is refused too, because callers need an object.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw CvlDecodeError("Error parsing JSON string");
    return doc.object();
}

double isoToDayCount(const QString& text)
{
    // The form with milliseconds is tried first, then plain ISO.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        throw CvlDecodeError(("data non valida: " + text).toStdString());
    // Day counts carry the wall-clock time: keep the text's own date and time.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    const QDateTime wall(dt.date(), dt.time(), Qt::UTC);
    // For example, 1900-01-01T12:00:00 is 2 days and 12 hours after the epoch, so it gives 2.5.
    return double(epoch.msecsTo(wall)) / 86400000.0;
}

namespace {

CvlDecodeError typeError(const char* n, const char* expected)
{
    return CvlDecodeError(std::string("il membro ") + n + " non è " + expected);
}

} // namespace

void Reader::field(const char* n, int32_t& v)
{
    const QJsonValue j = m_o.value(QLatin1String(n));
    // Null counts as missing, so the member keeps its value.
    if (j.isUndefined() || j.isNull())
        return;
    if (!j.isDouble())
        throw typeError(n, "un numero");
    const double d = j.toDouble();
    // Fractions and values outside int32_t, such as 1.5 or 3e9, are refused before the cast.
    if (d < INT32_MIN || d > INT32_MAX || d != std::floor(d))
        throw typeError(n, "un intero a 32 bit");
    v = static_cast<int32_t>(d);
}

void Reader::field(const char* n, double& v)
{
    const QJsonValue j = m_o.value(QLatin1String(n));
    if (j.isUndefined() || j.isNull())
        return;
    if (j.isDouble())
        v = j.toDouble();
    else if (j.isString())
        v = isoToDayCount(j.toString());
    else
        throw typeError(n, "un numero");
}

void Reader::field(const char* n, bool& v)
{
    const QJsonValue j = m_o.value(QLatin1String(n));
    if (j.isUndefined() || j.isNull())
        return;
    if (j.isBool())
        v = j.toBool();
    else if (j.isDouble())
        v = j.toDouble() != 0;
    else
        throw typeError(n, "un valore logico");
}

void Reader::field(const char* n, QString& v)
{
    const QJsonValue j = m_o.value(QLatin1String(n));
    if (j.isUndefined() || j.isNull())
        return;
    if (!j.isString())
        throw typeError(n, "un testo");
    v = j.toString();
}

void Reader::field(const char* n, TTracciatoOrdini& v)
{
    // Starting from the current value means a missing member leaves v as it was.
    int32_t i = static_cast<int32_t>(v);
    field(n, i);
    // Only values from 0 to 255 are accepted.
    if (i < 0 || i > 255)
        throw typeError(n, "un tracciato valido");
    v = static_cast<TTracciatoOrdini>(i);
}

void Reader::intList(const char* n, std::vector<int32_t>& l)
{
    const QJsonValue j = m_o.value(QLatin1String(n));
    // Unlike the scalar fields, null is not skipped here, because asArray refuses it.
    if (j.isUndefined())
        return;
    const QJsonArray a = asArray(n, j);
    std::vector<int32_t> fresh;
    fresh.reserve(a.size());
    for (const QJsonValue& e : a) {
        const double d = e.toDouble();
        // Out of range, the conversion to int32_t is undefined: refuse the value.
        if (!e.isDouble() || !(d >= INT32_MIN && d <= INT32_MAX) || d != std::floor(d))
            throw typeError(n, "una lista di interi a 32 bit");
        fresh.push_back(static_cast<int32_t>(d));
    }
    // The list is replaced only after every element has passed, so a bad element leaves the old
    // list intact.
    l = std::move(fresh);
}

QJsonObject Reader::asObject(const char* n, const QJsonValue& j)
{
    if (!j.isObject())
        throw typeError(n, "un oggetto");
    return j.toObject();
}

QJsonArray Reader::asArray(const char* n, const QJsonValue& j)
{
    if (!j.isArray())
        throw typeError(n, "una lista");
    return j.toArray();
}

} // namespace cvjson
