// Order files sent to "readordini" are the customer's bytes: in the standard
// layout (header line) and in a customer layout (configured columns), any
// file must read as orders or as "Riga N: reason", never crash.

#include "devserver/ordinicsv.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const QHash<QString, int> servizi = {{QStringLiteral("CONSPIA"), 1}, {QStringLiteral("PRTEL"), 2}};
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QStringList colonne;
    if (data[0] & 1)
        colonne = {QStringLiteral("rif_ordine_cliente"), QStringLiteral("dest_nome"), QStringLiteral("n_colli"),
                   QStringLiteral("peso"), QStringLiteral("data_ordine"), QStringLiteral("servizi")};
    TOrdiniCsv::leggi(bytes, colonne, servizi);
    return 0;
}
