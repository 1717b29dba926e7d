// The dev server's JSON requests, plain and compressed, through the streaming
// look that checks them before anything is built and the decoding that
// follows for a request within the limits: any text must be answered (with a
// refusal if need be), never crash, hang or build past the limits. Half of
// the inputs come after valid credentials, so that the building is reached.

#include "devserver/demodata.h"
#include "devserver/devactions.h"
#include "devserver/devdatabase.h"
#include "devserver/esamejson.h"
#include "foundation/zlibbase64.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Ambiente {
    TDevDatabase db{QStringLiteral(":memory:")};
    TDevActions actions{db};
    std::vector<std::string> azioni;
    std::string credenziali;
    Ambiente()
    {
        DemoData::semina(db, QStringLiteral("demo"), QStringLiteral("demo2026"));
#define CV_FUZZ_NAME(Name, wire) azioni.push_back(wire);
        CV_ACTIONS(CV_FUZZ_NAME)
#undef CV_FUZZ_NAME
        credenziali = "{\"beanAutenticazione\":{\"username\":\"demo\",\"password\":\""
            + md5Hex(QStringLiteral("demo2026")).toStdString() + "\"},";
    }
};

Ambiente* g_amb = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_amb = new Ambiente();
    // The first call checks the password; later ones find it in the cache.
    g_amb->actions.esegui("listservizisupplemento", "1_" + g_amb->credenziali + "\"x\":0}");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string& azione = g_amb->azioni[data[0] % g_amb->azioni.size()];
    const uint8_t modo = data[1];
    std::string json(reinterpret_cast<const char*>(data + 2), size - 2);
    if (modo & 1)
        json = g_amb->credenziali + json;
    // The look alone, with small limits, so that every limit is reached.
    TLimitiJson piccoli;
    piccoli.elementiPerLista = 16;
    piccoli.oggetti = 64;
    piccoli.annidamento = 8;
    TEsameJson::esamina(QByteArrayView(json.data(), qsizetype(json.size())), false, (modo & 4) != 0, piccoli);
    std::string corpo;
    if (modo & 2)
        corpo = "2_" + base64EncodeLines(zlibCompress(QByteArray::fromStdString(json))).toStdString();
    else
        corpo = "1_" + json;
    g_amb->actions.esegui(azione, corpo, "fuzz");
    return 0;
}
