// Feeds arbitrary listing answers of an FTP server to the parser of its
// lines (Unix and DOS forms, links, sizes, dates): nothing may crash or hang,
// and what it reads is a part of the line it was given.

#include "import/ftp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray risposta(reinterpret_cast<const char*>(data), qsizetype(size));
    for (QByteArray riga : risposta.split('\n')) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        const QString testo = QString::fromUtf8(riga);
        const TFtpVoceElenco voce = TFtp::leggiVoceElenco(testo);
        if (!testo.contains(voce.nome) || !testo.contains(voce.data) || voce.dimensione < -1)
            std::abort();
    }
    return 0;
}
