/*
 * Packs one byte key per added text into a single buffer and sorts row indices by those keys; a
 * key's index is the order of its aggiungi call, so rows must be added in row order.
 */
#include "ordini/ordinamentogriglia.h"

#include <cstring>

void ChiaviTesto::aggiungi(QStringView testo)
{
    const size_t inizio = m_byte.size();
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
