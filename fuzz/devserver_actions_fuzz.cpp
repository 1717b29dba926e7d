// Feeds every action of the dev server with valid credentials followed by
// arbitrary members, on an in-memory database with the demo data. The first
// byte picks the action. Any crash or sanitizer report is a fault; answers
// with code 1 are expected.

#include "devserver/demodata.h"
#include "devserver/devactions.h"
#include "devserver/devdatabase.h"
#include "foundation/zlibbase64.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Ambiente {
    TDevDatabase db{QStringLiteral(":memory:")};
    TDevActions actions{db};
    std::vector<std::string> azioni;
    Ambiente()
    {
        DemoData::semina(db, QStringLiteral("demo"), QStringLiteral("demo2026"));
#define CV_FUZZ_NAME(Name, wire) azioni.push_back(wire);
        CV_ACTIONS(CV_FUZZ_NAME)
#undef CV_FUZZ_NAME
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Ambiente* amb = new Ambiente();
    if (size < 1)
        return 0;
    const std::string& azione = amb->azioni[data[0] % amb->azioni.size()];
    TBeanAutenticazione auth;
    auth.username = QStringLiteral("demo");
    auth.password = md5Hex(QStringLiteral("demo2026"));
    CvlStream stream;
    auth.serializza(stream);
    stream.writeRaw(data + 1, qsizetype(size - 1));
    const std::string body = "3_" + streamToZlibBase64(stream).toStdString();
    amb->actions.esegui(azione, body);
    return 0;
}
