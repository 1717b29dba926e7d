// Feeds arbitrary bytes to the CSV reader alone, the way the order file is
// read: encoding detected from the whole file, quoted fields across lines,
// records cut at their length limit. Nothing may crash, hang or read past
// the end; every record's line numbers and position move forwards.

#include "import/mxcsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    static const char* const separatori[] = {";", "", "\t", "|"};
    static const char* const quote[] = {"\"", "'", ""};
    static const TMxCsvParser::Codifica codifiche[] = {TMxCsvParser::Codifica::Automatica,
                                                       TMxCsvParser::Codifica::Windows1252, TMxCsvParser::Codifica::Utf8};
    TMxCsvParser parser(QLatin1String(separatori[selector % 4]), bytes, QLatin1String(quote[(selector / 4) % 3]),
                        codifiche[(selector / 12) % 3]);
    qint64 rigaPrima = 0;
    qint64 posizionePrima = 0;
    while (parser.Next()) {
        // Line numbers and positions only move forwards; a record stays within its limit.
        if (parser.RigaInizio() <= rigaPrima || parser.RigaFine() < parser.RigaInizio()
            || parser.Posizione() <= posizionePrima || parser.Posizione() > bytes.size()
            || parser.Line().size() > TMxCsvParser::kMaxCaratteriRecord * 4 + 1)
            std::abort();
        rigaPrima = parser.RigaFine();
        posizionePrima = parser.Posizione();
    }
    parser.First();
    parser.Next();
    parser.Close();
    return 0;
}
