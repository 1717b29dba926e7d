/*
 * Converts text to and from CP1252 bytes. Code points below 0x80 and from 0xA0 to 0xFF map to the
 * byte of the same value. The bytes 0x80 to 0x9F go through kAlti, which is searched linearly when
 * encoding and indexed directly when decoding.
 */
#include "foundation/winansi.h"

#include <array>

namespace WinAnsi {
namespace {

// Unicode of the CP1252 bytes 0x80-0x9F; 0 marks the five unassigned codes.
constexpr std::array<char16_t, 32> kAlti = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0,
};

char daCarattere(char16_t c)
{
    // Control characters and DEL become a space, so the output never holds a NUL or other control
    // byte.
    if (c < 0x20 || c == 0x7F)
        return ' ';
    // ASCII and the block 0xA0-0xFF keep their value as one byte, e.g. U+00E8 becomes byte 0xE8.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kAlti.size(); ++i) {
        // The zero check skips unassigned slots. The slot index gives the byte, so slot 3 becomes
        // 0x83.
        if (kAlti[i] != 0 && kAlti[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

bool haCodice(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    for (const char16_t alto : kAlti)
        if (alto != 0 && alto == c)
            return true;
    return false;
}

QByteArray daTesto(QStringView testo)
{
    QByteArray out;
    out.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const char16_t c = testo[i].unicode();
        // A surrogate pair is one character outside CP1252: one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < testo.size() && QChar::isLowSurrogate(testo[i + 1].unicode())) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(daCarattere(c));
    }
    return out;
}

QString aTesto(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        // The cast to unsigned makes bytes above 0x7F compare as 128 to 255 rather than as
        // negative values.
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0x9F) {
            const char16_t c = kAlti[u - 0x80];
            // An unassigned slot (0) decodes to the code point equal to the byte, so every byte
            // yields one character.
            out.append(QChar(c != 0 ? c : u));
        } else {
            out.append(QChar(u));
        }
    }
    return out;
}

} // namespace WinAnsi
