// Feeds every action of the dev server with valid credentials followed by
// arbitrary members, on an in-memory database with the demo data. The first
// byte picks the action. Any crash or sanitizer report is a fault; answers
// with code 1 are expected. The database, the password hashes and the first
// login are made once, before fuzzing starts, so that their cost (seconds
// under the sanitizers) is not taken for a slow input.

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

std::string corpo(const uint8_t* data, size_t size)
{
    TBeanAutenticazione auth;
    auth.username = QStringLiteral("demo");
    auth.password = md5Hex(QStringLiteral("demo2026"));
    CvlStream stream;
    auth.serializza(stream);
    stream.writeRaw(data, qsizetype(size));
    return "3_" + streamToZlibBase64(stream).toStdString();
}

Ambiente* g_amb = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_amb = new Ambiente();
    // The first call checks the password; later ones find it in the cache.
    const uint8_t nulla = 0;
    g_amb->actions.esegui("listservizisupplemento", corpo(&nulla, 0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string& azione = g_amb->azioni[data[0] % g_amb->azioni.size()];
    g_amb->actions.esegui(azione, corpo(data + 1, size - 1));
    return 0;
}
