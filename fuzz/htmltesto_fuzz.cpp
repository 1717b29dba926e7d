// The HTML subset of the templates' formatted texts: any text must give
// paragraphs (possibly none), never crash or hang.

#include "documents/htmltesto.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto paragrafi = HtmlTesto::analizza(html);
    // Every piece is read as the PDF writer reads it.
    double somma = 0;
    for (const auto& p : paragrafi)
        for (const auto& pezzo : p.pezzi)
            somma += pezzo.dimensione + pezzo.r + pezzo.g + pezzo.b + double(pezzo.testo.size());
    return somma < 0 ? 0 : 0;
}
