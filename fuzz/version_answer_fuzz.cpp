// The update server's version answer: any bytes give a record or a reason,
// never a crash.
#include "session/aggiornamentoversione.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const TReleaseVersionInfo info =
            AggiornamentoVersione::leggiRisposta(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        (void)AggiornamentoVersione::isVersioneSuccessiva(info);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
