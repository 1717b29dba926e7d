// The settings file is written by hand or by other programs: any bytes must
// read as some sections and keys, never crash; writing a key back must work.

#include "platform/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString file =
        QDir::temp().filePath(QStringLiteral("corvane_fuzz_ini_%1.ini").arg(QCoreApplication::applicationPid()));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        IniFile ini(file);
        for (const char* sezione : {"Login", "Url", "Stampa", "Rete", "Versione"})
            for (const char* chiave : {"username", "server", "formato_etichetta", "stallo_secondi", "documents"}) {
                ini.readString(QLatin1String(sezione), QLatin1String(chiave));
                ini.readInteger(QLatin1String(sezione), QLatin1String(chiave));
            }
        ini.writeString(QStringLiteral("Login"), QStringLiteral("password"), QStringLiteral("0123456789abcdef"));
        ini.writeString(QStringLiteral("Nuova sezione"), QStringLiteral("chiave"), QStringLiteral("è"));
        ini.lines();
    } catch (const IniFile::Error&) {
    }
    return 0;
}
