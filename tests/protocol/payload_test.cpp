/*
 * Tests the text form of a payload, where a numeric tag names the encoding: JSON, zlib of JSON, or
 * zlib of the binary stream, with each compressed form written as Base64 lines. deserializza must
 * pick its reader from the tag and report which one it used. The exact JSON escaping and the login
 * and list-parameter bodies are pinned, and every kind of malformed input must come back as an
 * error result with the encoding reset to unknown. The error codes' standard descriptions, the
 * operator's message and the meta's binary layout are checked last.
 */
#include "foundation/cvllogger.h"
#include "foundation/zlibbase64.h"
#include "protocol/actions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Wraps raw bytes as a Binary_Zlib_Base64 payload, so hand-made or broken streams can go through
// the normal decoder.
QString compressed(const QByteArray& bytes)
{
    CvlStream s(bytes);
    return QStringLiteral("3_") + streamToZlibBase64(s);
}

// Bytes of a meta with the given code and an empty info; the default of 0 gives the meta that
// opens a normal answer.
QByteArray metaBytes(int code = 0)
{
    CvlStream s;
    TBeanMeta meta;
    meta.setErrore(code, QString());
    meta.serializza(s);
    return s.bytes();
}

} // namespace

TEST(Payload, TagRecognition)
{
    struct Case {
        QString text;
        TCodifica codifica;
        QString body;
    } cases[] = {
        {"1_{}", TCodifica::JSON, "{}"},
        {"2_eNo", TCodifica::JSON_Zlib_Base64, "eNo"},
        {"3_eNo", TCodifica::Binary_Zlib_Base64, "eNo"},
        {"3_3_x", TCodifica::Binary_Zlib_Base64, "3_x"},
        {"12_abc", TCodifica::JSON, "12_abc"},
        {"{\"a\":1}", TCodifica::JSON, "{\"a\":1}"},
        {"", TCodifica::JSON, ""},
        {"4_x", TCodifica::JSON, "4_x"},
    };
    // Only 1_, 2_ and 3_ are recognized, and only the first tag is stripped, so 3_3_x keeps 3_x;
    // anything else, such as 12_, 4_, bare JSON or an empty text, counts as JSON with the body
    // left whole.
    for (const auto& c : cases) {
        QString body;
        EXPECT_EQ(TBeanSerializable::GetCodifica(c.text, body), c.codifica) << c.text.toStdString();
        EXPECT_EQ(body, c.body);
    }
    // AddTagCodifica is the inverse step and prefixes the tag of the given encoding.
    EXPECT_EQ(TBeanSerializable::AddTagCodifica(QStringLiteral("x"), TCodifica::Binary_Zlib_Base64), QStringLiteral("3_x"));
}

TEST(Payload, BinaryEncodingIsTaggedBase64Lines)
{
    TActionListSpedizioniResponse r;
    for (int i = 0; i < 40; ++i)
        r.listBeanSpedizione->push_back(std::make_unique<TBeanSpedizione>());
    // 40 empty orders give enough Base64 to need more than one line.
    const QString text = r.serializza(TCodifica::Binary_Zlib_Base64);
    ASSERT_TRUE(text.startsWith(QLatin1String("3_")));
    // The text after the tag is split at CRLF; every line except the last must be exactly 76
    // characters long, and the last may be shorter.
    const QStringList lines = text.mid(2).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
}

TEST(Payload, AllThreeEncodingsDecodeToTheSameBean)
{
    TActionReadOrdiniResponse original;
    original.beanMeta.setErrore(7, QStringLiteral("dettaglio / tecnico"));
    original.descErroreLettura = QStringLiteral("Riga 3: città mancante \"x\"");
    auto order = std::make_unique<TBeanSpedizione>();
    order->cvDbBeanSpedizione.setCvDbdest_nome(QStringLiteral("Caffè Ñandú 😀"));
    order->cvDbBeanSpedizione.setCvDbpeso(2.75);
    order->cvDbBeanSpedizione.setCvDbdata_ordine(46000.5);
    order->cvDbBeanSpedizione.listcollo.push_back(std::make_unique<TCvDbBeancollo>());
    order->cvDbBeanSpedizione.listcollo.back()->setCvDbtracking_number(QStringLiteral("SDA123"));
    // The status row is removed before encoding, so each encoding must carry its absence.
    order->cvDbBeanSpedizione.tabtracking_stato_spedizione.reset();
    original.listBeanSpedizione->push_back(std::move(order));
    const std::string expected = original.jsonText();

    for (TCodifica c : {TCodifica::JSON, TCodifica::JSON_Zlib_Base64, TCodifica::Binary_Zlib_Base64}) {
        TActionReadOrdiniResponse copy;
        TCodifica found = TCodifica::Sconosciuta;
        // This overload also reports in found which encoding the text was tagged with.
        const TMxEsito esito = copy.deserializza(original.serializza(c), found);
        ASSERT_TRUE(esito.isOk) << esito.ResError.toStdString();
        EXPECT_EQ(found, c);
        EXPECT_EQ(copy.jsonText(), expected) << int(c);
        EXPECT_FALSE(copy.listBeanSpedizione->front()->cvDbBeanSpedizione.tabtracking_stato_spedizione)
            << "an absent parent row stays absent";
    }
}

TEST(Payload, JsonEscapingIsPureAscii)
{
    TBeanMeta meta;
    // Quote, backslash, slash, the controls with short escapes, other controls, non-ASCII letters,
    // DEL and a character outside the Basic Multilingual Plane.
    meta.descErrore = QStringLiteral("\"\\/\b\t\n\f\r") + QChar(1) + QChar(0x1f) + QStringLiteral("é€") + QChar(127)
        + QStringLiteral("😀");
    EXPECT_EQ(cvjson::toJson(meta),
              R"({"codErrore":0,"descErrore":"\"\\\/\b\t\n\f\r\u0001\u001F\u00E9\u20AC)" "\x7f"
              R"(\uD83D\uDE00","infoErrore":""})");
}

TEST(Payload, LoginBodyIsTaggedJsonWithExactlyTwoMembers)
{
    TActionLoginRequest r;
    r.beanAutenticazione.username = QStringLiteral("mario");
    r.beanAutenticazione.password = md5Hex(QStringLiteral("segreta"));
    r.beanClientComputerInfo->nomeComputer = QStringLiteral("PC1");
    r.beanClientComputerInfo->sistemaOperativo = QStringLiteral("Debian GNU/Linux 12");
    r.beanClientComputerInfo->risoluzioneSchermo = QStringLiteral("1920x1080 (125%)");
    r.beanClientComputerInfo->nomeProgramma = QStringLiteral("Corvane Client");
    r.beanClientComputerInfo->versioneProgramma = QStringLiteral("1.32");
    r.beanClientComputerInfo->numeroBitProgramma = 64;
    // Members follow declaration order, empty ones such as accessKey and numeroSeriale are still
    // written, and only these two top-level members are sent.
    const QString expected = QString::fromLatin1(R"x(1_{"beanAutenticazione":{"username":"mario","password":")x")
        + md5Hex(QStringLiteral("segreta"))
        + QString::fromLatin1(R"x(","accessKey":""},"beanClientComputerInfo":{"nomeComputer":"PC1",)x"
                              R"x("sistemaOperativo":"Debian GNU\/Linux 12","numeroSeriale":"",)x"
                              R"x("risoluzioneSchermo":"1920x1080 (125%)","nomeProgramma":"Corvane Client",)x"
                              R"x("versioneProgramma":"1.32","numeroBitProgramma":64}})x");
    EXPECT_EQ(r.serializza(TCodifica::JSON), expected);
    EXPECT_EQ(md5Hex(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(Payload, ListParametriBodyHoldsOnlyTheCredentials)
{
    TActionListParametriRequest r;
    r.beanAutenticazione.username = QStringLiteral("u");
    r.beanAutenticazione.password = QStringLiteral("p");
    const QString text = r.serializza(TCodifica::Binary_Zlib_Base64);
    ASSERT_TRUE(text.startsWith(QLatin1String("3_")));
    // Once decompressed, the body after the tag holds only the credentials: username and password,
    // each as a four-byte count and its byte, then an empty third string.
    EXPECT_EQ(zlibBase64ToStream(text.mid(2)).bytes(), QByteArray::fromHex("0100000075" "0100000070" "00000000"));
}

TEST(Payload, DecodingFailuresAreReportedNotThrown)
{
    TActionListSpedizioniResponse nested;
    // A chain deeper than any real data: parcel -> shipment -> parcel -> ...
    {
        // Each parcel's tabspedizione leads to another shipment, giving 80 levels of a parcel
        // inside a shipment, which the decoder must turn into an error.
        TCvDbBeanspedizione* s = &nested.listBeanSpedizione->emplace_back(std::make_unique<TBeanSpedizione>())->cvDbBeanSpedizione;
        for (int i = 0; i < 80; ++i) {
            s->listcollo.push_back(std::make_unique<TCvDbBeancollo>());
            s = s->listcollo.back()->tabspedizione.get();
        }
    }
    QByteArray hugeCount = metaBytes();
    // A list count far larger than the bytes that follow.
    hugeCount += QByteArray::fromHex("ffffff7f");
    QByteArray truncated = metaBytes();
    {
        CvlStream s;
        s.writeInt32(1);
        TBeanSpedizione().serializza(s);
        // One order is announced, but the stream is cut after its first 300 bytes, so the
        // composite ends partway through.
        truncated += s.bytes().left(300);
    }
    // A code of zero, then four bytes that form a negative length for the description string.
    QByteArray badString = QByteArray::fromHex("00000000" "f0ffffff");

    struct Case {
        const char* what;
        QString text;
        QString error;
    } cases[] = {
        {"not json", "12_abc", "Errore nella decodifica: Error parsing JSON string"},
        {"empty text", "", "Errore nella decodifica: Error parsing JSON string"},
        {"json array", "1_[1,2]", "Errore nella decodifica: Error parsing JSON string"},
        {"empty binary body", "3_", "Errore nella decodifica: "},
        {"not zlib", "3_aGVsbG8gd29ybGQ=", "Errore nella decodifica: "},
        {"huge list count", compressed(hugeCount), "Errore nella decodifica: "},
        {"truncated composite", compressed(truncated), "Errore nella decodifica: "},
        {"negative string count", compressed(badString), "Errore nella decodifica: "},
        {"nesting bomb", nested.serializza(TCodifica::Binary_Zlib_Base64), "Errore nella decodifica: "},
        {"wrong member type", R"(1_{"beanMeta":{"codErrore":"x"}})", "Errore nella decodifica: "},
    };
    // Every case must give isOk false, a codifica reset to Sconosciuta although it starts as JSON,
    // and a message that begins with the decoding prefix.
    for (const auto& c : cases) {
        TActionListSpedizioniResponse r;
        TCodifica codifica = TCodifica::JSON;
        const TMxEsito esito = r.deserializza(c.text, codifica);
        EXPECT_FALSE(esito.isOk) << c.what;
        EXPECT_EQ(codifica, TCodifica::Sconosciuta) << c.what;
        EXPECT_TRUE(esito.ResError.startsWith(c.error)) << c.what << ": " << esito.ResError.toStdString();
    }
}

TEST(Payload, FailedDecodingLogsOnlyTheStartOfTheAnswer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("log.txt");
    CvlLogger::LogStart(QString(), file, QString());
    TActionListParametriResponse r;
    // An undecodable answer of 5003 characters.
    const QString answer = QStringLiteral("12_") + QString(5000, QLatin1Char('z'));
    EXPECT_FALSE(r.deserializza(answer).isOk);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // The log holds the error and the start of the answer, but no run of 250 characters from it,
    // so the excerpt is cut.
    EXPECT_TRUE(log.contains(QLatin1String("Errore nella decodifica: Error parsing JSON string - 12_zzz")));
    EXPECT_FALSE(log.contains(QString(250, QLatin1Char('z'))));
}

TEST(TBeanMeta, StandardDescriptions)
{
    struct Case {
        int code;
        const char* desc;
    } cases[] = {
        {0, "OK"},
        {1, "Bad request"},
        {2, "Si è verificato un problema"},
        {3, "Errore di connessione al database"},
        {4, "Username o password non validi"},
        {5, "Bad Request"},
        {6, "Internal Server Error"},
        {7, "Errore nell'aggiornamento di PrestaShop"},
        {8, "Errore nel trasferimento di file FTP"},
        {9, "Errore nell'invio di email"},
        {10, "Codice errore sconosciuto"},
        {-1, "Codice errore sconosciuto"},
    };
    // Codes 0 to 9 each have their own description, while 10, -1 and any other code get the
    // unknown-code text; the second argument always becomes infoErrore.
    for (const auto& c : cases) {
        TBeanMeta m;
        m.setErrore(c.code, QStringLiteral("x"));
        EXPECT_EQ(m.codErrore, c.code);
        EXPECT_EQ(m.descErrore, QString::fromUtf8(c.desc));
        EXPECT_EQ(m.infoErrore, QStringLiteral("x"));
    }
    // What the operator reads: the server's English descriptions in Italian first.
    TBeanMeta m;
    m.setErrore(1, QStringLiteral("campo mancante"));
    // For some codes messaggioErrore puts an Italian text before the English description in
    // parentheses, and it always appends infoErrore after a colon; code 4's description is already
    // Italian and is used as it is.
    EXPECT_EQ(m.messaggioErrore(), QStringLiteral("Errore: Richiesta non valida (Bad request): campo mancante"));
    m.setErrore(6, QStringLiteral("x"));
    EXPECT_EQ(m.messaggioErrore(), QStringLiteral("Errore: Errore interno del server (Internal Server Error): x"));
    m.setErrore(4, QStringLiteral("x"));
    EXPECT_EQ(m.messaggioErrore(), QStringLiteral("Errore: Username o password non validi: x"));
}

TEST(TBeanMeta, BinaryLayout)
{
    TBeanMeta m;
    m.setErrore(4, QStringLiteral("x"));
    CvlStream s;
    m.serializza(s);
    const QByteArray desc = QByteArrayLiteral("Username o password non validi");
    // The code as four bytes, then the 30-character description with its four-byte count, then
    // infoErrore x with a count of 1.
    EXPECT_EQ(s.bytes(), QByteArray::fromHex("04000000") + QByteArray::fromHex("1e000000") + desc
                             + QByteArray::fromHex("0100000078"));
}
