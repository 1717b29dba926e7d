// Feeds arbitrary bytes to the CSV reader, with every separator and quoting
// choice, and to the customer's order file layout: nothing may crash, hang
// or read past the end, whatever a shop system writes.

#include "import/mxcsv.h"
#include "import/tracciatoordiniorvalis.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const char* const separatori[] = {";", "", "\t", "|", " "};
    static const char* const quote[] = {"\"", "'", ""};
    if (selector & 0x80) {
        CvBeanList<TBeanSpedizione> ordini;
        TTracciatoOrdiniOrvalis().ParseBytesCsvOrdiniOrvalis(bytes, ordini);
        return 0;
    }
    TMxCsvParser parser(QLatin1String(separatori[selector % 5]), bytes, QLatin1String(quote[(selector / 5) % 3]),
                        (selector & 0x40) ? TMxCsvParser::Codifica::Utf8 : TMxCsvParser::Codifica::Windows1252);
    int righe = 0;
    while (parser.Next() && ++righe < 100000) {
    }
    parser.First();
    parser.Next();
    parser.Close();
    return 0;
}
