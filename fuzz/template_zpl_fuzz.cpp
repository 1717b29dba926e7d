// ZPL templates are downloaded from the update server: any bytes must give an
// error or a filled-in label, never a crash. Each input is the 10x15 template,
// filled with an order whose fields are at their limits.

#include "documents/etichettezpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("corvane_fuzz_zpl_%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(d + QStringLiteral("/zpl"));
        qputenv("CORVANE_TEMPLATES_DIR", d.toUtf8());
        return d;
    }();
    {
        QFile f(dir + QStringLiteral("/zpl/") + nomeTemplateZpl(TFormatoStampaEtichetta::ZPL_10x15, false));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    righeTesto(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TBeanSpedizione order;
    auto& s = order.cvDbBeanSpedizione;
    s.setCvDbmitt_nome(QStringLiteral("Società Agricola Forlì #DepDate# ^XZ"));
    s.setCvDbdest_nome(QString(300, QLatin1Char('W')));
    s.setCvDbdest_citta(QStringLiteral("San Giovanni in Persiceto"));
    s.setCvDbdest_note(QStringLiteral("Citofonare più volte ~JA"));
    s.setCvDbrif_corriere(QStringLiteral("600000000123"));
    TCvDbBeancollo collo;
    collo.setCvDbtracking_number(QStringLiteral("600000000123001"));
    collo.setCvDbpeso(12345.678);
    try {
        valorizzaTemplateZpl(order, collo, TNoteEtichetta{}, 1, TFormatoStampaEtichetta::ZPL_10x15);
    } catch (const std::exception&) {
    }
    return 0;
}
