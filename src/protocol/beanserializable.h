#pragma once

#include "foundation/cvlcostanti.h"
#include "foundation/mxesito.h"
#include "model/beanvisit.h"
#include "protocol/jsoncodec.h"

#include <QString>

#include <string>

// Status codes of the server, with their standard descriptions.
enum class TCodiciErrore : int32_t {
    NO_ERRORE = 0,
    BAD_REQUEST = 1,
    ECCEZIONE = 2,
    CONNESSIONE_DATABASE = 3,
    AUTENTICAZIONE_INVALIDA = 4,
    ERRORE_400 = 5,
    ERRORE_500 = 6,
    ERRORE_PRESTASHOP = 7,
    ERRORE_FTP = 8,
    ERRORE_SMTP = 9,
};

QString descrizioneCodiceErrore(int32_t codice);

// The status block that opens every response.
class TBeanMeta {
public:
    int32_t codErrore = 0;
    QString descErrore;
    QString infoErrore;

    void setErrore(int32_t codice, const QString& info);
    // What most callers show for a refused operation: "Errore: desc: info".
    QString messaggioErrore() const;
    void setErrore(TCodiciErrore codice, const QString& info) { setErrore(static_cast<int32_t>(codice), info); }

    void serializza(CvlStream& s) const { cvbean::writeBinary(*this, s); }
    void deserializza(CvlStream& s) { cvbean::readBinary(*this, s); }

    template <class V> void visit(V& v)
    {
        v.field("codErrore", codErrore);
        v.field("descErrore", descErrore);
        v.field("infoErrore", infoErrore);
    }
};

// What the operator reads when the server saved the orders but could not
// update them on the shop (status 7).
QString messaggioErrorePrestaShop();

// A call's outcome as most callers read it: the call's own failure as it is,
// a refusal of the server as "Errore: desc: info", otherwise success.
TMxEsito esitoChiamata(const TMxEsito& chiamata, const TBeanMeta& meta);

// Base of every request and response. A payload text is the encoding's number,
// "_" and the bean: JSON (1), zlib-Base64 JSON (2) or zlib-Base64 binary (3).
class TBeanSerializable {
public:
    virtual ~TBeanSerializable() = default;

    virtual void serializeInternalObjects(CvlStream& stream) const;
    virtual void deserializeInternalObjects(CvlStream& stream);
    // The same bytes as serializeInternalObjects, through a writer that may
    // compress them as they come.
    virtual void writeInternalObjects(cvbean::BinaryWriter& writer) const;
    virtual std::string jsonText() const;
    virtual void fillFromJson(const QString& json);
    virtual const char* className() const = 0;

    QString serializza(TCodifica codifica) const;
    TMxEsito deserializza(const QString& requestString, TCodifica& codifica);
    TMxEsito deserializza(const QString& requestString)
    {
        TCodifica ignored;
        return deserializza(requestString, ignored);
    }

    static TCodifica GetCodifica(const QString& requestString, QString& requestStringSenzaTag);
    static QString AddTagCodifica(const QString& requestString, TCodifica codifica);

    void serializeToJSON(QString& jsonString) const;
    TMxEsito deserializeFromJSON(const QString& jsonString);

private:
    QString binaryZlibBase64() const;
};

// Implements the four codecs of TBeanSerializable from the derived class's
// visit(v), which lists its members in wire order.
template <class Derived> class TBeanSerializableImpl : public TBeanSerializable {
public:
    void serializeInternalObjects(CvlStream& stream) const override { cvbean::writeBinary(self(), stream); }
    void deserializeInternalObjects(CvlStream& stream) override { cvbean::readBinary(self(), stream); }
    void writeInternalObjects(cvbean::BinaryWriter& writer) const override { cvbean::visitWire(self(), writer); }
    std::string jsonText() const override;
    void fillFromJson(const QString& json) override;
    const char* className() const override { return Derived::kClassName; }

private:
    Derived& self() const { return const_cast<Derived&>(static_cast<const Derived&>(*this)); }
};

template <class Derived> std::string TBeanSerializableImpl<Derived>::jsonText() const
{
    return cvjson::toJson(self());
}

template <class Derived> void TBeanSerializableImpl<Derived>::fillFromJson(const QString& json)
{
    cvjson::fromJson(self(), json);
}
