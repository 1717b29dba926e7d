// The JSON forms of requests (what the dev server reads) and of answers (what
// the client reads), plain and compressed: any text must decode or fail with
// a message, never crash or hang.

#include "protocol/actions.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class B> void decodifica(const QString& testo)
{
    B b;
    b.deserializza(testo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selettore = data[0];
    const QString corpo = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Plain JSON most of the time; sometimes the compressed form.
    const QString testo = (selettore & 0x80 ? QStringLiteral("2_") : QStringLiteral("1_")) + corpo;
    switch (selettore % 8) {
    case 0: decodifica<TActionLoginRequest>(testo); break;
    case 1: decodifica<TActionLoginResponse>(testo); break;
    case 2: decodifica<TActionAssegnaCodiciColloRequest>(testo); break;
    case 3: decodifica<TActionInsertSpedizioniRequest>(testo); break;
    case 4: decodifica<TActionListSpedizioniTrackingResponse>(testo); break;
    case 5: decodifica<TActionReadOrdiniRequest>(testo); break;
    case 6: decodifica<TActionListParametriResponse>(testo); break;
    default: decodifica<TActionListSpedizioniRequest>(testo); break;
    }
    return 0;
}
