// Template files are downloaded data: any bytes must give an error or a
// drawing, never a crash. Each input is a template file drawn with a few
// values on every block.
#include "documents/mxmanagerpdf.h"
#include "documents/mxpdf.h"
#include "documents/trfilemodellodocumentopdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString file = QDir::temp().filePath(QStringLiteral("corvane_fuzz_%1.txt").arg(QCoreApplication::applicationPid()));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TTrFileModelloDocumentoPdf lettore;
    lettore.LoadFromFile(file);
    lettore.SaveToStringList_TSV();

    auto qp = TMxPdf::CreateAndLoadDLL();
    if (!qp)
        return 0;
    try {
        TMxManagerPdf manager(qp.get(), 0, 0, 0, 0);
        manager.setModello(file);
        const QStringList valori = {"nome=Perché è così", "codice=SDA0123456789IT", "dm=Forlì|12,5|è",
                                    "img=/non/esiste.png", "a=[b]", "b=[a]"};
        manager.writeHeaderPagina(valori);
        manager.writeHeaderSezione(valori);
        for (int i = 0; i < 4; ++i)
            manager.writeBody(valori);
        manager.writeFooterSezione(valori);
        manager.completaValori(valori);
    } catch (const std::exception&) {
    }
    return 0;
}
