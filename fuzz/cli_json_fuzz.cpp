// The JSON files of "corvane orders new" and "corvane addresses add": any
// text must give an order or an entry within the forms' limits, or an Italian
// error, never crash or hang. The first byte picks the reader.

#include "cli/letturajson.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray testo(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QJsonObject oggetto;
    QString errore;
    if (!leggiOggettoJson(testo, oggetto, errore)) {
        if (errore.isEmpty())
            std::abort();
        return 0;
    }
    if (data[0] & 1) {
        LatoIndirizzo voce;
        if (lato(oggetto, QString(), voce, errore) && (voce.nome.size() > 40 || voce.cap.size() > 5))
            std::abort(); // past the form's limits
        return 0;
    }
    DatiModuloOrdine d;
    if (datiDaJson(oggetto, d, errore)) {
        if (d.colli < 1 || d.colli > 1000 || !std::isfinite(d.peso) || d.ritiro.nome.size() > 40)
            std::abort();
    } else if (errore.isEmpty()) {
        std::abort();
    }
    return 0;
}
