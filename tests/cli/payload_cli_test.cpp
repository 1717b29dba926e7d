/*
 * Runs the corvane payload commands as a program and checks what they print and return. JSON is
 * encoded with each of the three encodings and decoded back unchanged. Bean classes use their own
 * binary form, and wrong input gives Italian errors with their exit codes. The corvane helper
 * wraps CorvaneCli::esegui and turns its result into an exit code, the standard output bytes and
 * the standard error as UTF-8 bytes, which every test then compares.
 */
#include "foundation/zlibbase64.h"
#include "protocol/actions.h"
#include "support/cli.h"

#include <gtest/gtest.h>

namespace {

// Exit code plus the raw standard output and error of one run. err is kept as bytes so contains()
// can match the expected message fragments directly.
struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the program once with args and feeds input to its standard input. The error text that
// esegui returns is converted to UTF-8 bytes here.
CliRun corvane(const QStringList& args, const QByteArray& input)
{
    const EsecuzioneCli e = CorvaneCli().esegui(args, input, 30000);
    return {e.codice, e.outBytes, e.err.toUtf8()};
}

} // namespace

// Builds a response with fields that need care: a non-ASCII message and city, a quoted hub name,
// fractional amount and date, nested parcel and tracking lists, and a supplement list. Its JSON is
// the reference that every encode/decode round must reproduce byte for byte.
TEST(PayloadCli, JsonToPayloadToJsonIsLossless)
{
    TActionListSpedizioniTrackingResponse r;
    r.beanMeta.setErrore(0, QStringLiteral("ok/ì"));
    auto order = std::make_unique<TBeanSpedizione>();
    auto& s = order->cvDbBeanSpedizione;
    s.setCvDbid_spedizione(77);
    s.setCvDbdest_citta(QStringLiteral("Forlì"));
    s.setCvDbimporto_contrassegno(12.35);
    s.setCvDbdata_consegna(46005.75);
    // The value is set by direct assignment rather than through the setter, and the round trip has
    // to give back whatever JSON that state produces.
    s.cvDbn_colli = 2; // value without its flag
    auto collo = std::make_unique<TCvDbBeancollo>();
    collo->setCvDbtracking_number(QStringLiteral("SDA0001"));
    collo->listtracking_avanzamento.push_back(std::make_unique<TCvDbBeantracking_avanzamento>());
    collo->listtracking_avanzamento.back()->setCvDbhub(QStringLiteral("Bologna \"Hub\""));
    // reset() leaves the parcel's tabspedizione empty, so the final comparison also covers an
    // empty member.
    collo->tabspedizione.reset();
    s.listcollo.push_back(std::move(collo));
    order->listServiziSupplementi.push_back(std::make_unique<TCvDbBeanspedizione_servizio_supplemento>());
    order->listServiziSupplementi.back()->setCvDbid_servizio_supplemento(31);
    r.listBeanSpedizione->push_back(std::move(order));
    const QByteArray json = QByteArray::fromStdString(r.jsonText());

    // Each encoding is checked on its own. Encode must print the encoding digit and an underscore
    // before the payload. Decode gets no --encoding, so it has to read the encoding from that
    // prefix.
    for (const char* encoding : {"1", "2", "3"}) {
        const CliRun encoded = corvane({"payload", "encode", "--class", "TActionListSpedizioniTrackingResponse",
                                     "--encoding", encoding},
                                    json);
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
        EXPECT_TRUE(encoded.out.startsWith(QByteArray(encoding) + "_"));
        const CliRun decoded = corvane({"payload", "decode", "--class", "TActionListSpedizioniTrackingResponse"}, encoded.out);
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
        // trimmed() drops any trailing newline from decode; what remains must equal the original
        // JSON exactly.
        EXPECT_EQ(decoded.out.trimmed(), json) << encoding;
    }
}

// No --encoding is given here, yet the output must start with 3_ followed by the zlib+base64 of
// the bean's own serializza stream. The JSON gives both the value and its assigned flag, matching
// the bean built with the setter below.
TEST(PayloadCli, BeanClassesUseTheirOwnBinaryForm)
{
    const CliRun encoded = corvane({"payload", "encode", "--class", "TCvDbBeantracking_stato"},
                                R"({"cvDbid_tracking_stato":7,"assignedid_tracking_stato":true})");
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
    TCvDbBeantracking_stato expected;
    expected.setCvDbid_tracking_stato(7);
    CvlStream s;
    expected.serializza(s);
    EXPECT_EQ(encoded.out, QByteArray("3_") + streamToZlibBase64(s).toLatin1());

    // With a 1_ prefix the payload after the underscore is plain JSON. The field names with a
    // double underscore must come back unchanged.
    const CliRun filter = corvane({"payload", "decode", "--class", "TCvDbBeanFiltroanagrafica_mittente"},
                               QByteArray("1_{\"cvDbnome__like\":\"Ros%\",\"assignednome__like\":true}"));
    ASSERT_EQ(filter.exitCode, 0);
    EXPECT_TRUE(filter.out.contains(R"("cvDbnome__like":"Ros%","assignednome__like":true)"));
}

// Usage errors exit with 2: an unknown class, a missing class, an invalid encoding and an unknown
// command. Failures on the data itself exit with 1: an undecodable payload or unparsable JSON.
// Each case checks both the code and a fragment of standard error.
TEST(PayloadCli, ErrorsAreItalianAndExitNonZero)
{
    struct Case {
        QStringList args;
        QByteArray input;
        int exitCode;
        QByteArray message;
    } cases[] = {
        {{"payload", "decode", "--class", "TNonEsiste"}, "", 2, "classe sconosciuta: TNonEsiste"},
        {{"payload", "decode"}, "", 2, "indicare la classe"},
        {{"payload", "decode", "--class", "TActionLoginResponse"}, "3_AAAA", 1, "Errore nella decodifica: "},
        {{"payload", "encode", "--class", "TActionLoginResponse"}, "[", 1, "Error parsing JSON string"},
        {{"payload", "encode", "--class", "TActionLoginResponse", "--encoding", "7"}, "{}", 2, "codifica non valida"},
        {{"volare"}, "", 2, "Uso: corvane"},
    };
    for (const auto& c : cases) {
        const CliRun r = corvane(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}
