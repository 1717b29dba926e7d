/*
 * Implements the sort's three comparisons and the precomputed text keys that
 * indiciOrdinatiPerTesto builds.
 */
#include "model/ordinamentogriglia.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Folds only ASCII a-z, by subtracting 32 to reach A-Z; other letters keep their code, so é
// (U+00E9) sorts after Z.
char16_t pieghaAz(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace

int confrontaTesto(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pieghaAz(pa[i]);
        const char16_t cb = pieghaAz(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter comes first: "ab" sorts before "AbC".
    return segno(a.size(), b.size());
}

int confrontaDataOra(double a, double b)
{
    // Rounds each day count to whole milliseconds (86400000 per day), so two times that round to
    // the same millisecond compare equal.
    return segno(std::llround(a * 86400000.0), std::llround(b * 86400000.0));
}

int confrontaNumero(double a, double b)
{
    // With a=1e15 and b=1e15+0.5 the tolerance is 1000, so the result is 0; near zero the floor of
    // 1e-12 applies. Equality is therefore not transitive.
    const double tolleranza = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    if (std::fabs(a - b) <= tolleranza)
        return 0;
    return a < b ? -1 : 1;
}

void ChiaviTesto::aggiungi(QStringView testo)
{
    const size_t inizio = m_byte.size();
    // Two bytes per UTF-16 unit, high byte first, so memcmp order equals code-unit order.
    m_byte.resize(inizio + 2 * size_t(testo.size()));
    unsigned char* o = m_byte.data() + inizio;
    for (const QChar c : testo) {
        char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            u = char16_t(u - 32);
        *o++ = static_cast<unsigned char>(u >> 8);
        *o++ = static_cast<unsigned char>(u & 0xff);
    }
    m_chiavi.push_back({inizio, 2 * size_t(testo.size())});
}

int ChiaviTesto::confronta(int a, int b) const
{
    const Chiave& ka = m_chiavi[size_t(a)];
    const Chiave& kb = m_chiavi[size_t(b)];
    const size_t n = std::min(ka.byte, kb.byte);
    if (n > 0) {
        if (const int r = std::memcmp(m_byte.data() + ka.inizio, m_byte.data() + kb.inizio, n))
            return r < 0 ? -1 : 1;
    }
    return segno(ka.byte, kb.byte);
}

std::vector<int> ChiaviTesto::indiciOrdinati(bool crescente) const
{
    return indiciOrdinatiPerRiga(m_chiavi.size(), crescente, [this](int a, int b) { return confronta(a, b); });
}
