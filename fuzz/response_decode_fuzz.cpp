// Feeds arbitrary bytes to the response decoders, both as a raw bean stream
// and as a payload text: nothing may crash, hang or read past the end.

#include "foundation/zlibbase64.h"
#include "protocol/actions.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class R> void decodeStream(const uint8_t* data, size_t size)
{
    CvlStream s(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    R r;
    try {
        r.deserializeInternalObjects(s);
    } catch (const CvlDecodeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0] % 4;
    ++data;
    --size;
    switch (selector) {
    case 0:
        decodeStream<TActionListSpedizioniTrackingResponse>(data, size);
        break;
    case 1:
        decodeStream<TActionLoginResponse>(data, size);
        break;
    case 2:
        decodeStream<TActionReadOrdiniResponse>(data, size);
        break;
    default: {
        // Payload text: tag plus JSON, or tag plus compressed text.
        TActionListSpedizioniResponse r;
        r.deserializza(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
        break;
    }
    }
    return 0;
}
