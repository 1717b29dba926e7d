/*
 * Implements the base class's codecs and the server-status helpers. A payload goes out through
 * serializza, which picks JSON, zlib-Base64 JSON or the zlib-Base64 binary stream and prefixes the
 * encoding number. It comes back through deserializza, which reads the prefix, undoes the
 * compression and hands the body to the virtual hooks that TBeanSerializableImpl fills. Failures
 * are caught here in both directions: sending yields a tagged empty body, and receiving yields a
 * failed outcome with its reason logged. Status codes map to fixed descriptions.
 */
#include "protocol/beanserializable.h"

#include "foundation/cvllogger.h"
#include "foundation/zlibbase64.h"
#include "network/trasferimento.h"

QString descrizioneCodiceErrore(int32_t codice)
{
    // A value outside the enum, such as 42, matches no case and falls through to the final text.
    switch (static_cast<TCodiciErrore>(codice)) {
    case TCodiciErrore::NO_ERRORE: return QStringLiteral("OK");
    case TCodiciErrore::BAD_REQUEST: return QStringLiteral("Bad request");
    case TCodiciErrore::ECCEZIONE: return QStringLiteral("Si è verificato un problema");
    case TCodiciErrore::CONNESSIONE_DATABASE: return QStringLiteral("Errore di connessione al database");
    case TCodiciErrore::AUTENTICAZIONE_INVALIDA: return QStringLiteral("Username o password non validi");
    case TCodiciErrore::ERRORE_400: return QStringLiteral("Bad Request");
    case TCodiciErrore::ERRORE_500: return QStringLiteral("Internal Server Error");
    case TCodiciErrore::ERRORE_PRESTASHOP: return QStringLiteral("Errore nell'aggiornamento di PrestaShop");
    case TCodiciErrore::ERRORE_FTP: return QStringLiteral("Errore nel trasferimento di file FTP");
    case TCodiciErrore::ERRORE_SMTP: return QStringLiteral("Errore nell'invio di email");
    }
    return QStringLiteral("Codice errore sconosciuto");
}

void TBeanMeta::setErrore(int32_t codice, const QString& info)
{
    infoErrore = info;
    codErrore = codice;
    // The description is derived from the code, so after this call the two agree.
    descErrore = descrizioneCodiceErrore(codice);
}

QString TBeanMeta::messaggioErrore() const
{
    // The server's English descriptions ("Bad request") reach the operator in Italian first.
    return QStringLiteral("Errore: ") + platform::testoServerInItaliano(descErrore) + QStringLiteral(": ") + infoErrore;
}

QString messaggioErrorePrestaShop()
{
    return QStringLiteral("Si è verificato un errore durante l'aggiornamento degli ordini su PrestaShop.\r\n"
                          "Procedere con l'aggiornamento manuale degli ordini.");
}

TMxEsito esitoChiamata(const TMxEsito& chiamata, const TBeanMeta& meta)
{
    TMxEsito esito = chiamata;
    // A call that already failed keeps its own message. Only a call that succeeded while the
    // server reported a code other than 0 becomes a failure. For example, code 4 with info "x"
    // gives "Errore: ", then the Italian description, then ": x".
    if (esito.isOk && meta.codErrore != 0) {
        esito.isOk = false;
        esito.ResError = meta.messaggioErrore();
    }
    return esito;
}

void TBeanSerializable::serializeInternalObjects(CvlStream&) const {}
void TBeanSerializable::deserializeInternalObjects(CvlStream&) {}

void TBeanSerializable::writeInternalObjects(cvbean::BinaryWriter& writer) const
{
    // The default gathers the whole stream first and then hands its bytes to the writer in one
    // piece. TBeanSerializableImpl overrides this to write straight through.
    CvlStream stream;
    serializeInternalObjects(stream);
    writer.raw(stream.bytes().constData(), size_t(stream.size()));
}
std::string TBeanSerializable::jsonText() const { return "{}"; }
void TBeanSerializable::fillFromJson(const QString&) {}

namespace {

// The JSON mapping is configured once per process.
void ensureJsonConfiguration()
{
    // Initialising a function-local static runs the lambda once, so the log line appears only on
    // the first JSON call.
    static const bool configured = [] {
        Log(QStringLiteral("Creazione della configurazione per la libreria Neon"));
        return true;
    }();
    (void)configured;
}

} // namespace

// What streamToZlibBase64 gives for the bean's stream, compressed while it is
// written: a list of thousands of orders never sits whole in memory.
QString TBeanSerializable::binaryZlibBase64() const
{
    try {
        ZlibCompressor compressor;
        {
            cvbean::BinaryWriter writer(compressor);
            writeInternalObjects(writer);
            writer.flush();
        }
        return QString::fromLatin1(base64EncodeLines(compressor.finish()));
    } catch (const std::exception& e) {
        Log(QStringLiteral("Errore: ") + QString::fromStdString(e.what()));
        return {};
    }
}

QString TBeanSerializable::serializza(TCodifica codifica) const
{
    QString body;
    try {
        switch (codifica) {
        case TCodifica::JSON:
            serializeToJSON(body);
            break;
        case TCodifica::JSON_Zlib_Base64: {
            QString json;
            serializeToJSON(json);
            body = jsonToZlibBase64(json);
            break;
        }
        case TCodifica::Binary_Zlib_Base64:
            body = binaryZlibBase64();
            break;
        // An encoding outside the three leaves the body empty, and the tag is still added.
        default:
            break;
        }
    } catch (const std::exception&) {
        // A failed encoding sends only the tag, for example "2_" for JSON_Zlib_Base64.
        body.clear();
    }
    return AddTagCodifica(body, codifica);
}

TCodifica TBeanSerializable::GetCodifica(const QString& requestString, QString& requestStringSenzaTag)
{
    static const struct {
        QLatin1String tag;
        TCodifica codifica;
    } tags[] = {{QLatin1String("1_"), TCodifica::JSON},
                {QLatin1String("2_"), TCodifica::JSON_Zlib_Base64},
                {QLatin1String("3_"), TCodifica::Binary_Zlib_Base64}};
    for (const auto& t : tags) {
        // Every tag is two characters long, hence mid(2).
        if (requestString.startsWith(t.tag)) {
            requestStringSenzaTag = requestString.mid(2);
            return t.codifica;
        }
    }
    // Text with no known tag is taken whole as plain JSON.
    requestStringSenzaTag = requestString;
    return TCodifica::JSON;
}

QString TBeanSerializable::AddTagCodifica(const QString& requestString, TCodifica codifica)
{
    // The tag is the enum's numeric value, so Binary_Zlib_Base64 gives "3_". GetCodifica's table
    // must use the same numbers.
    return QString::number(static_cast<int>(codifica)) + QLatin1Char('_') + requestString;
}

TMxEsito TBeanSerializable::deserializza(const QString& requestString, TCodifica& codifica)
{
    TMxEsito esito;
    try {
        if (requestString.startsWith(QLatin1String("3_"))) {
            // The binary payload is read where it lies, without a copy of the text.
            codifica = TCodifica::Binary_Zlib_Base64;
            CvlStream stream = zlibBase64ToStream(QStringView(requestString).sliced(2));
            deserializeInternalObjects(stream);
            esito.isOk = true;
            return esito;
        }
        // Otherwise JSON, plain or compressed.
        QString body;
        codifica = GetCodifica(requestString, body);
        if (codifica == TCodifica::JSON_Zlib_Base64)
            body = zlibBase64ToJson(body);
        // A JSON failure is rethrown so that it takes the same logging path as the decoding errors
        // below.
        esito = deserializeFromJSON(body);
        if (!esito.isOk)
            throw CvlDecodeError(esito.ResError.toStdString());
    } catch (const std::exception& e) {
        // On any failure the caller sees Sconosciuta, whatever tag the text carried.
        codifica = TCodifica::Sconosciuta;
        esito.isOk = false;
        esito.ResError = QStringLiteral("Errore nella decodifica: ") + QString::fromUtf8(e.what());
        // Only the start of the received text: an answer may be large, and the
        // log must not fill with it.
        Log(esito.ResError + QStringLiteral(" - ") + requestString.left(200));
    }
    return esito;
}

void TBeanSerializable::serializeToJSON(QString& jsonString) const
{
    ensureJsonConfiguration();
    // fromLatin1 loses nothing for the template's JSON, because its writer escapes every character
    // above 127.
    jsonString = QString::fromLatin1(jsonText());
}

TMxEsito TBeanSerializable::deserializeFromJSON(const QString& jsonString)
{
    ensureJsonConfiguration();
    TMxEsito esito;
    esito.isOk = true;
    // Parse and type errors become a failed outcome here instead of leaving this function.
    try {
        fillFromJson(jsonString);
    } catch (const std::exception& e) {
        esito.isOk = false;
        esito.ResError = QString::fromUtf8(e.what());
    }
    return esito;
}
